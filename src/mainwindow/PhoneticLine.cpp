/*
 * Works in two stages that meet in a hash keyed by lower-case word. First a line is split into
 * words and their transcriptions are read from mydict, either directly or through
 * TranscriptionCache, which asks only for words it does not hold. Then build walks the same line
 * again, splitting it by the same letter rule, and lays transcriptions under words by comparing
 * running widths. Both stages must agree on isWordLetter, the two-letter minimum and the
 * lower-case key, or words that were read are not found again.
 */
#include "mainwindow/PhoneticLine.h"

#include "mainwindow/TextAdvances.h"
#include "platform/Runtime.h"
#include "platform/database/Connection.h"
#include "platform/database/RecordSet.h"

#include <QFontMetricsF>
#include <QSet>
#include <QStringList>
#include <QVariant>

#include <algorithm>

namespace PhoneticLine {

// Only the lower-case form is tested against a to z, so an accented letter separates words: "café"
// yields "caf".
bool isWordLetter(QChar c)
{
    const QChar lower = c.toLower();
    return lower >= QLatin1Char('a') && lower <= QLatin1Char('z');
}

namespace {

// The words of a line to look up (runs of two or more letters), in lower case, each once, in order.
QStringList wordsOf(const QString &line)
{
    QStringList lineWords;
    QSet<QString> seen;
    for (qsizetype i = 0; i < line.size();) {
        if (!isWordLetter(line.at(i))) {
            ++i;
            continue;
        }
        // The run is taken whole before its length is judged, so "don't" gives "don" and "t", and
        // the single "t" is dropped.
        qsizetype end = i;
        while (end < line.size() && isWordLetter(line.at(end)))
            ++end;
        const QString word = line.mid(i, end - i).toLower();
        if (word.size() >= 2 && !seen.contains(word)) {
            seen.insert(word);
            lineWords.append(word);
        }
        i = end;
    }
    return lineWords;
}

// Reads the first entry of each of the words (lower case, each once) into phonetics, keyed by the word.
bool lookUp(Connection &words, const QStringList &lineWords, QHash<QString, QString> &phonetics, QString *errorMessage)
{
    // Each word falls into exactly one slice, because the caller passes each once, so the
    // first-entry rule below also holds across slices.
    constexpr qsizetype kSlice = 500;
    for (qsizetype from = 0; from < lineWords.size(); from += kSlice) {
        const QStringList slice = lineWords.mid(from, kSlice);
        // The list is padded with NULLs (which match nothing) to one of a few lengths, so that the same query text
        // comes back and the connection runs its statement again without preparing it.
        qsizetype length = 8;
        // Doubling from 8 and capping at the slice size gives 8, 16, 32, 64, 128, 256 or 500: nine
        // words run with 16 placeholders, seven of them NULL, and 300 words run with 500.
        while (length < slice.size())
            length *= 2;
        length = std::min(length, kSlice);
        QStringList placeholders;
        QVariantList parameters;
        for (qsizetype k = 0; k < length; ++k) {
            placeholders.append(QStringLiteral("?%1").arg(k + 1));
            parameters.append(k < slice.size() ? QVariant(slice.at(k)) : QVariant());
        }
        std::optional<RecordSet> rows =
            words.query(QStringLiteral("SELECT english, engflag FROM mydict WHERE english IN (%1) ORDER BY rowid")
                            .arg(placeholders.join(QLatin1Char(','))),
                parameters,
                errorMessage);
        // Slices read before the failure stay in phonetics, so callers must discard it when this
        // returns false.
        if (!rows)
            return false;
        for (; !rows->Eof(); rows->MoveNext()) {
            const QString key = rows->text(QStringLiteral("english")).toLower();
            // Rows come in rowid order, so the first one seen for a word is its first entry and
            // later duplicates must not overwrite it.
            if (!phonetics.contains(key))
                phonetics.insert(key, rows->text(QStringLiteral("engflag")));
        }
    }
    return true;
}

} // namespace

std::optional<QHash<QString, QString>> transcriptionsOf(Connection &words, const QString &line, QString *errorMessage)
{
    QHash<QString, QString> phonetics;
    // A line without words runs no query and gives an empty hash; no value is returned only for a
    // failed read.
    if (!lookUp(words, wordsOf(line), phonetics, errorMessage))
        return std::nullopt;
    return phonetics;
}

std::optional<QHash<QString, QString>> TranscriptionCache::transcriptionsOf(
    Connection &words, const QString &line, QString *errorMessage)
{
    // The mark is taken before any word is read, so a change made during the read shows as a
    // different mark at the next call instead of going unnoticed.
    const std::optional<Connection::ContentMark> mark = words.contentMark();
    if (!mark || &words != m_words || *mark != m_mark) {
        // Another word list, or this one may have changed since the words were kept.
        m_known.clear();
        // Without a mark the connection is forgotten too, so the next call that gets a mark starts
        // from an empty store.
        m_words = mark ? &words : nullptr;
        m_mark = mark.value_or(Connection::ContentMark {});
    }
    if (!mark)
        return PhoneticLine::transcriptionsOf(words, line, errorMessage);

    QHash<QString, QString> phonetics;
    QStringList unknown;
    for (const QString &word : wordsOf(line)) {
        const auto found = m_known.constFind(word);
        // Three cases: a word not in the store must be read, one stored without a value is known
        // to have no entry and is skipped, and one with a value is used at once.
        if (found == m_known.cend())
            unknown.append(word);
        else if (*found)
            phonetics.insert(word, **found);
    }
    if (unknown.isEmpty())
        return phonetics;
    QHash<QString, QString> read;
    // A failed read returns before anything is stored, so no word is wrongly remembered as having
    // no entry.
    if (!lookUp(words, unknown, read, errorMessage))
        return std::nullopt;
    // With 4090 words kept and 10 new ones the total would be 4100, above 4096, so the store is
    // emptied and then holds just the 10. The answers already copied into phonetics are not
    // affected.
    if (m_known.size() + unknown.size() > kLimit)
        m_known.clear();
    for (const QString &word : std::as_const(unknown)) {
        const auto found = read.constFind(word);
        const std::optional<QString> phonetic = found == read.cend() ? std::nullopt : std::optional<QString>(*found);
        if (phonetic)
            phonetics.insert(word, *phonetic);
        // A single line with more new words than the limit is answered but not stored, which keeps
        // the store within kLimit.
        if (unknown.size() <= kLimit)
            m_known.insert(word, phonetic);
    }
    return phonetics;
}

Lines build(const QString &english,
    const QFont &englishFont,
    const QFont &phoneticFont,
    const std::optional<QHash<QString, QString>> &transcriptions)
{
    // These advances live for this call only; a caller that lays out many lines can pass its own
    // to the other overload.
    TextAdvances englishAdvances(englishFont);
    TextAdvances phoneticAdvances(phoneticFont);
    return build(english, englishAdvances, phoneticAdvances, transcriptions);
}

Lines build(const QString &english,
    TextAdvances &englishAdvances,
    TextAdvances &phoneticAdvances,
    const std::optional<QHash<QString, QString>> &transcriptions)
{
    using Runtime::pixelsToTwipsX;
    const QString &s = english;
    // The padding is counted in blanks of each line's own font.
    const double englishBlank = std::max(1.0, pixelsToTwipsX(englishAdvances.blank()));
    // At least one twip, so that a blank measured as zero cannot cause a division by zero in the
    // padding.
    const double phoneticBlank = std::max(1.0, pixelsToTwipsX(phoneticAdvances.blank()));
    Lines lines;
    double englishWidth = 0; // twips
    double phoneticWidth = 0;
    LineAdvance englishLine(englishAdvances);
    LineAdvance phoneticLine(phoneticAdvances);
    // Text, LineAdvance and width in twips must grow together, so every addition to the line,
    // padding included, goes through this lambda.
    const auto appendEnglish = [&](const QString &piece) {
        lines.english += piece;
        const qreal advance = englishAdvances.of(piece);
        englishLine.append(piece, advance);
        englishWidth += pixelsToTwipsX(advance);
    };
    const auto appendPhonetic = [&](const QString &piece) {
        lines.phonetic += piece;
        const qreal advance = phoneticAdvances.of(piece);
        phoneticLine.append(piece, advance);
        phoneticWidth += pixelsToTwipsX(advance);
    };
    qsizetype i = 0;
    while (i < s.size()) {
        if (!isWordLetter(s.at(i))) {
            appendEnglish(s.at(i));
            ++i;
        } else {
            qsizetype end = i;
            while (end < s.size() && isWordLetter(s.at(end)))
                ++end;
            const QString word = s.mid(i, end - i);
            appendEnglish(word);
            i = end;
            if (word.size() >= 2 && transcriptions) {
                if (const auto found = transcriptions->constFind(word.toLower()); found != transcriptions->cend()) {
                    QString flag = *found;
                    // Only the part before the first comma is shown; if that part is empty, the
                    // word gets padding alone.
                    if (const qsizetype comma = flag.indexOf(QLatin1Char(',')); comma >= 0)
                        flag.truncate(comma);
                    if (!flag.isEmpty())
                        appendPhonetic(flag);
                }
            }
        }
        // Each piece's transcription starts under its word: the shorter line is padded with blanks.
        const qint64 n = Runtime::roundHalfEven(englishWidth - phoneticWidth);
        if (n > 0)
            appendPhonetic(
                QString(Runtime::roundHalfEven(static_cast<double>(n) / phoneticBlank + 1), QLatin1Char(' ')));
        else if (n < 0)
            appendEnglish(QString(Runtime::roundHalfEven(static_cast<double>(-n) / englishBlank), QLatin1Char(' ')));
    }
    lines.englishAdvance = englishLine.value();
    lines.phoneticAdvance = phoneticLine.value();
    return lines;
}

} // namespace PhoneticLine
