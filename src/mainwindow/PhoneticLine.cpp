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

bool isWordLetter(QChar c)
{
    const QChar lower = c.toLower();
    return lower >= QLatin1Char('a') && lower <= QLatin1Char('z');
}

std::optional<QHash<QString, QString>> transcriptionsOf(Connection &words, const QString &line, QString *errorMessage)
{
    QStringList lineWords;
    QSet<QString> seen;
    for (qsizetype i = 0; i < line.size();) {
        if (!isWordLetter(line.at(i))) {
            ++i;
            continue;
        }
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
    QHash<QString, QString> phonetics;
    constexpr qsizetype kSlice = 500;
    for (qsizetype from = 0; from < lineWords.size(); from += kSlice) {
        const QStringList slice = lineWords.mid(from, kSlice);
        // The list is padded with NULLs (which match nothing) to one of a few lengths, so that the same query text
        // comes back and the connection runs its statement again without preparing it.
        qsizetype length = 8;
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
        if (!rows)
            return std::nullopt;
        for (; !rows->Eof(); rows->MoveNext()) {
            const QString key = rows->text(QStringLiteral("english")).toLower();
            if (!phonetics.contains(key))
                phonetics.insert(key, rows->text(QStringLiteral("engflag")));
        }
    }
    return phonetics;
}

Lines build(const QString &english,
    const QFont &englishFont,
    const QFont &phoneticFont,
    const std::optional<QHash<QString, QString>> &transcriptions)
{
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
    const double phoneticBlank = std::max(1.0, pixelsToTwipsX(phoneticAdvances.blank()));
    Lines lines;
    double englishWidth = 0; // twips
    double phoneticWidth = 0;
    const auto appendEnglish = [&](const QString &piece) {
        lines.english += piece;
        englishWidth += pixelsToTwipsX(englishAdvances.of(piece));
    };
    const auto appendPhonetic = [&](const QString &piece) {
        lines.phonetic += piece;
        phoneticWidth += pixelsToTwipsX(phoneticAdvances.of(piece));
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
    return lines;
}

} // namespace PhoneticLine
