#include "reader/ReadingEngine.h"

#include "library/DictationMarks.h"
#include "library/MaterialKind.h"
#include "mainwindow/SentenceSpeech.h"
#include "platform/Runtime.h"
#include "platform/database/Connection.h"
#include "reader/TextViews.h"
#include "startup/ModPublic.h"

#include <QFileInfo>
#include <QtNumeric>

#include <algorithm>
#include <limits>

namespace ReadingEngine {

namespace {

const QString LineEnd = QStringLiteral("\r\n");

// num / den rounded to the nearest whole number, halves to the even one; num ≥ 0, den > 0. Whole numbers keep
// the halves exact (27 / 1.2 is 22.5, not a hair above it).
qint64 roundRatio(qint64 num, qint64 den)
{
    qint64 quotient = num / den;
    const qint64 twiceRest = 2 * (num % den);
    if (twiceRest > den || (twiceRest == den && quotient % 2 != 0))
        ++quotient;
    return quotient;
}

int toWait(qint64 ticks)
{
    return static_cast<int>(std::clamp<qint64>(ticks, MinimumWait, std::numeric_limits<int>::max()));
}

// Leading blanks (U+0020) removed.
QStringView trimLeadingBlanks(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    return text.sliced(i);
}

// The 1-based characters from first to last, inclusive; empty when last < first.
QString span(QStringView text, qint64 first, qint64 last)
{
    if (last < first || first > text.size())
        return {};
    first = std::max<qint64>(first, 1);
    last = std::min<qint64>(last, text.size());
    return text.sliced(first - 1, last - first + 1).toString();
}

// The 0-based start of the last CR LF pair that starts at or before the 0-based position from; -1 when none.
qsizetype lastLineEndAtOrBefore(QStringView text, qint64 from)
{
    if (from < 0 || text.size() < 2)
        return -1;
    return text.lastIndexOf(LineEnd, std::min<qint64>(from, text.size() - 2));
}

QString withoutLineEnds(QString text)
{
    text.remove(u'\r');
    text.remove(u'\n');
    return text;
}

} // namespace

// ---- Waits ----

int lineWait(qint64 length, int speed)
{
    if (speed <= 0 || length <= 0)
        return MinimumWait;
    qint64 wait = roundRatio(length * 18, speed);
    if (wait > 17)
        wait = roundRatio(wait * 5, 6); // ÷ 1.2
    if (wait > 28)
        wait = roundRatio(wait * 5, 7); // ÷ 1.4
    return toWait(wait);
}

int clipWait(int lineWait, qint64 fromMs, qint64 endMs)
{
    if (endMs > fromMs) {
        // Bounds from far ends of the range would overflow the length: the longest wait instead.
        qint64 lengthMs = 0;
        if (qSubOverflow(endMs, fromMs, &lengthMs) || qAddOverflow(lengthMs, qint64 { 1000 }, &lengthMs))
            lengthMs = std::numeric_limits<qint64>::max();
        return toWait(roundRatio(lengthMs, 1000));
    }
    return toWait(static_cast<qint64>(lineWait) + 1);
}

// ---- Preparing a line ----

QString speedTag(int speed)
{
    return QStringLiteral("\\Spd=%1\\").arg(speed);
}

QString englishPart(const QString &line)
{
    const qsizetype i = TextViews::firstDoubleByte(line);
    return i < 0 ? line : line.left(i);
}

QString cutSpeaker(const QString &line)
{
    const qsizetype colon = line.indexOf(u':');
    if (colon < 0 || colon + 1 > 14)
        return line;
    const QString speaker = line.left(colon);
    QString rest = line.mid(colon + 1);
    const qsizetype tailLength = speaker.size() + (rest.endsWith(u':') ? 1 : 0);
    const QString tail = rest.right(tailLength);
    if (!tail.isEmpty() && tail.contains(speaker))
        rest.chop(tail.size());
    return rest;
}

QString respell(const QString &line)
{
    static const std::pair<QString, QString> respellings[] {
        { QStringLiteral("."), QStringLiteral(". ") },
        { QStringLiteral(","), QStringLiteral(". ") },
        { QStringLiteral(" -"), QStringLiteral(".") },
        { QStringLiteral("- "), QStringLiteral(".") },
        { QStringLiteral(" Hua."), QStringLiteral(" Hooar.") },
        { QStringLiteral(" Xiao"), QStringLiteral(" Siau") },
        { QStringLiteral(" Gao"), QStringLiteral(" Gau") },
        { QStringLiteral(" Lei "), QStringLiteral(" Lay ") },
    };
    QString out = line;
    for (const auto &[from, to] : respellings)
        out = ModPublic::ReplaceAll(out, from, to);
    return out;
}

std::optional<qint64> orderNumber(const QString &line)
{
    const qsizetype mark = line.indexOf(QStringLiteral(".) "));
    if (mark < 0)
        return std::nullopt;
    const QString digits = Runtime::trimBlanks(line.left(mark));
    if (digits.isEmpty())
        return std::nullopt;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    bool ok = false;
    const qint64 number = digits.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return number;
}

QString cutOrderNumber(const QString &line)
{
    if (!line.contains(QStringLiteral(".) ")))
        return line;
    return line.mid(line.indexOf(QStringLiteral(".)")) + 2);
}

QString speechText(const QString &preparedLine)
{
    QString text = preparedLine;
    text.replace(u'\\', u' ');
    return text;
}

bool PreparedLine::isEmpty() const
{
    // Blanks and line ends only: a line taken with its CR, or with its CR LF by the walk back, holds nothing more.
    return std::all_of(line.cbegin(), line.cend(), [](QChar c) {
        return c == u' ' || c == u'\r' || c == u'\n';
    });
}

PreparedLine prepare(const QString &takenLine)
{
    PreparedLine prepared;
    QString line = takenLine;
    const qsizetype chinese = TextViews::firstDoubleByte(line);
    if (chinese >= 0) {
        prepared.chinese = line.mid(chinese);
        line = Runtime::trimBlanks(line.left(chinese));
    }
    prepared.orderSource = line;
    prepared.line = cutSpeaker(line);
    return prepared;
}

// ---- Walking the lines ----

Walk nextParagraph(QStringView text, qint64 pos)
{
    const qint64 length = text.size();
    qint64 p = std::max<qint64>(pos, 1);
    for (;;) {
        if (p > length)
            return { QString(), p, std::nullopt };
        const qsizetype lineEnd = text.indexOf(LineEnd, p - 1);
        const qint64 n = lineEnd >= 0 ? lineEnd + 1 - p : length - p;
        // The line and its CR.
        const QStringView selected = text.sliced(p - 1, std::min<qint64>(n + 1, length - p + 1));
        const qint64 start = p;
        p += n + 2;
        // Lines of fewer than two characters, and lines of blanks, are passed over.
        if (n >= 2 && trimLeadingBlanks(selected).size() > 1)
            return { selected.toString(), p, start - 1 };
    }
}

Walk previousParagraph(QStringView text, qint64 pos)
{
    const qsizetype lineEnd = lastLineEndAtOrBefore(text, pos - 4);
    if (lineEnd < 0)
        return { QString(), 1, std::nullopt };
    const qint64 start = lineEnd + 3; // 1-based start of the line after that line end
    return { span(text, start, pos - 1), start, start - 1 };
}

Taking takeLine(QStringView text, qint64 &readPos, int &repeatCount, int repeatTimes, bool continuous)
{
    const qint64 length = text.size();
    if (readPos < length) {
        if (continuous) {
            ++repeatCount;
            if (repeatCount < repeatTimes)
                return {};
            repeatCount = 0;
            const Walk walk = nextParagraph(text, readPos);
            readPos = walk.pos;
            // One position before the line's start, where the highlight search begins; the first line has none.
            const qint64 before = readPos - walk.line.size() - 3;
            return { true, walk.line, before >= 0 ? std::optional<qint64>(before) : walk.caret };
        }
        if (readPos != 1)
            return {};
    } else if (!continuous) {
        return {};
    }
    // The first line: manual reading's first tick, or continuous reading from the start again after the end.
    const Walk walk = nextParagraph(text, 1);
    readPos = walk.pos;
    return { true, walk.line, 0 };
}

namespace {

// Walks once, and once more when the line found still agrees with the line being read.
template <class Walker, class Agrees> Move walkToLine(QStringView text, qint64 readPos, Walker walker, Agrees agrees)
{
    Walk walk = walker(text, readPos);
    QString line = englishPart(walk.line);
    std::optional<qint64> caret = walk.caret;
    if (agrees(line)) {
        walk = walker(text, walk.pos);
        line = englishPart(walk.line);
        caret = walk.caret ? walk.caret : caret;
    }
    return { false, line, walk.pos, caret };
}

} // namespace

Move moveToNext(QStringView text, qint64 readPos, const QString &oldLine)
{
    if (readPos >= text.size())
        return { true, {}, readPos, std::nullopt };
    return walkToLine(text, readPos, nextParagraph, [&oldLine](const QString &line) {
        return oldLine.startsWith(line);
    });
}

Move moveToPrevious(QStringView text, qint64 readPos, const QString &oldLine)
{
    return walkToLine(text, readPos, previousParagraph, [&oldLine](const QString &line) {
        return line.startsWith(oldLine);
    });
}

qint64 positionAfterClickedLine(QStringView text, qint64 caret)
{
    const qsizetype lineEnd = text.indexOf(LineEnd, std::clamp<qint64>(caret, 0, text.size()));
    return lineEnd >= 0 ? lineEnd + 3 : 2;
}

std::optional<QString> clickedChinese(QStringView chineseView, qint64 caret)
{
    const qint64 from = std::clamp<qint64>(caret, 0, chineseView.size());
    // 1-based positions, 0 when not found: the end of the Chinese text is before a "(" or at the line end.
    const qint64 paren = chineseView.indexOf(u'(', from) + 1;
    const qint64 lineEnd = chineseView.indexOf(LineEnd, from) + 1;
    qint64 p = paren - 1;
    if (lineEnd < p || p < 1)
        p = lineEnd;
    if (p < 2)
        return std::nullopt;
    const qsizetype before = lastLineEndAtOrBefore(chineseView, p - 2);
    const QString chinese =
        Runtime::trimBlanks(before >= 0 ? span(chineseView, before + 3, p + 1) : span(chineseView, 1, p));
    if (chinese.isEmpty())
        return std::nullopt;
    return chinese;
}

std::optional<EnglishLine> englishOfChinese(QStringView text, const QString &chinese)
{
    if (chinese.isEmpty())
        return std::nullopt;
    const qsizetype found = text.indexOf(chinese);
    if (found < 0)
        return std::nullopt;
    const qsizetype lineEnd = lastLineEndAtOrBefore(text, found - 1);
    const qint64 lineStart = lineEnd >= 0 ? lineEnd + 2 : 0; // 0-based
    const QString raw = text.sliced(lineStart, found - lineStart).toString();
    EnglishLine english;
    english.english = Runtime::trimBlanks(raw);
    english.start = lineStart + (raw.size() - trimLeadingBlanks(raw).size());
    english.pos = lineStart + 1;
    return english;
}

std::optional<QString> chineseOfEnglish(QStringView fullText, const QString &englishLine)
{
    const QString english = Runtime::trimBlanks(withoutLineEnds(englishLine));
    if (english.size() < 2)
        return std::nullopt;
    const QString key = english.mid(1);
    const qsizetype found = fullText.indexOf(key, 0, Qt::CaseInsensitive);
    if (found < 0)
        return std::nullopt;
    const qsizetype from = found + key.size();
    const qsizetype lineEnd = fullText.indexOf(LineEnd, from);
    const QStringView rest = fullText.sliced(from, (lineEnd >= 0 ? lineEnd : fullText.size()) - from);
    return Runtime::trimBlanks(rest.toString());
}

// ---- Recorded voice ----

std::optional<Clip> findClip(
    Connection &main, Connection &voiceText, const Material &material, const QString &orderSource)
{
    if (material.kind != Material::Kind::RecordedVoice)
        return std::nullopt;
    const std::optional<qint64> number = orderNumber(orderSource);
    if (!number)
        return std::nullopt;
    const QString &big = material.bigScene;
    const QString &small = material.smallScene;
    const std::optional<RecordSet> scene = main.query(
        QStringLiteral("select voicefile from SmallScene where ChineseSmallScene = ? and ChineseBigScene = ?"),
        { small, big });
    if (!scene || scene->Eof())
        return std::nullopt;
    const QString voiceFile = scene->text(QStringLiteral("voicefile"));
    if (Runtime::trimBlanks(voiceFile).isEmpty())
        return std::nullopt;
    // Every component of the path stays inside the voice folder.
    const QString path = SentenceSpeech::VoiceClipPathOf(big, voiceFile);
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    // The main library holds the sample scenes' sentences; the voice-and-text library every other set's.
    Connection &sentences = DictationMarks::isSampleVoiceScene(big, small) ? main : voiceText;
    const std::optional<RecordSet> row =
        sentences.query(QStringLiteral("select * from Sentences where OrderNo = ? "
                                       "and ChineseBigScene = ? and ChineseSmallScene = ?"),
            { *number, big, small });
    if (!row || row->Eof())
        return std::nullopt;
    const SentenceSpeech::ClipRange range = SentenceSpeech::ClipBoundsOf(*row);
    return Clip { path, range.start, range.end };
}

} // namespace ReadingEngine
