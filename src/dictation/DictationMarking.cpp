#include "dictation/DictationMarking.h"

#include "platform/Runtime.h"
#include "platform/database/Connection.h"

#include <algorithm>
#include <cmath>

namespace DictationMarking {

namespace {

bool isLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
}

} // namespace

QString LetterString(QStringView text)
{
    QString letters;
    letters.reserve(text.size());
    for (const QChar c : text) {
        if (isLetter(c))
            letters.append(c.toLower());
    }
    return letters;
}

bool SameLetters(QStringView answer, QStringView sentence)
{
    return LetterString(answer) == LetterString(sentence);
}

std::optional<qsizetype> WrongStart(QStringView answer, QStringView sentence)
{
    const QString given = LetterString(answer);
    const QString wanted = LetterString(sentence);
    const qsizetype shorter = std::min(given.size(), wanted.size());
    qsizetype i = 0;
    while (i < shorter && given.at(i) == wanted.at(i))
        ++i;
    if (i == shorter)
        return std::nullopt;
    // The wrong letter is the k-th of its kind among the answer's letters: find that one in the text as typed.
    const QChar wrong = given.at(i);
    const qsizetype k = std::count(given.cbegin(), given.cbegin() + i + 1, wrong);
    qsizetype seen = 0;
    for (qsizetype p = 0; p < answer.size(); ++p) {
        if (answer.at(p).toLower() != wrong || ++seen < k)
            continue;
        // A wrongly begun word turns red from the blank or mark before it.
        if (p > 0 && !isLetter(answer.at(p - 1)))
            return p - 1;
        return p;
    }
    return std::nullopt;
}

qint64 PassMark(qint64 right, qint64 total)
{
    if (total <= 0)
        return 0;
    return static_cast<qint64>(std::floor((static_cast<double>(right) * 100 + 0.5) / static_cast<double>(total)));
}

qint64 WrongRate(qint64 wrong, qint64 total)
{
    if (total <= 0)
        return 0;
    return wrong * 100 / total;
}

qint64 AverageMarks(qint64 previous, qint64 times, qint64 mark)
{
    if (times <= 0)
        return mark;
    // In floating point: the product of two stored numbers may exceed the whole numbers' range.
    const double earlier = static_cast<double>(times - 1) * static_cast<double>(previous);
    return Runtime::roundHalfEven((earlier + static_cast<double>(mark)) / static_cast<double>(times));
}

void CountPass(DictationScore &score)
{
    if (score.TimesCounted)
        return;
    score.TimesCounted = true;
    score.PassStartAvgMarks = score.AvgMarks;
    ++score.DictationTimes;
}

qint64 MarkSentence(DictationScore &score, bool right)
{
    CountPass(score);
    if (right)
        ++score.RightCount;
    else
        ++score.WrongCount;
    const qint64 mark = PassMark(score.RightCount, score.TotalSentences);
    score.Marks = mark;
    score.AvgMarks = AverageMarks(score.PassStartAvgMarks, score.DictationTimes, mark);
    score.MaxMarks = std::max(score.MaxMarks, mark);
    if (mark > 0 && (score.MinMarks == 0 || score.DictationTimes == 1))
        score.MinMarks = mark;
    return mark;
}

bool PassEnded(const DictationScore &score)
{
    return score.TotalSentences > 0 && score.RightCount + score.WrongCount == score.TotalSentences;
}

void EndPass(DictationScore &score)
{
    score.MinMarks = std::min(score.MinMarks, score.Marks);
}

void Restart(DictationScore &score)
{
    score.RightCount = 0;
    score.WrongCount = 0;
    score.LookCount = 0;
    score.Marks = 0;
    score.Looked = false;
    score.Answered = false;
    score.TimesCounted = false;
}

void Load(DictationScore &score, const std::optional<DictationMarks::Row> &stored, int totalSentences)
{
    DictationMarks::Row row = stored.value_or(DictationMarks::Row());
    // A damaged library may hold any number: marks are percentages, and the passes are counted in the old
    // program's 32-bit range, so that the counting and the averages below never leave the whole numbers' range.
    for (std::optional<qint64> *mark : { &row.marks, &row.maxMarks, &row.minMarks, &row.avgMarks }) {
        if (*mark)
            *mark = std::clamp<qint64>(**mark, 0, 100);
    }
    if (row.times)
        row.times = std::clamp<qint64>(*row.times, 0, MaxStoredTimes);
    score.Marks = row.marks.value_or(0);
    score.MaxMarks = row.maxMarks.value_or(0);
    score.MinMarks = row.minMarks.value_or(0);
    // A best mark without a lowest one: the lowest is the best.
    if (score.MinMarks == 0 && score.MaxMarks != 0)
        score.MinMarks = score.MaxMarks;
    score.AvgMarks = row.avgMarks.value_or(0);
    score.DictationTimes = row.times.value_or(0);
    score.PassStartAvgMarks = score.AvgMarks;
    Restart(score);
    score.Marks = row.marks.value_or(0);
    score.TotalSentences = totalSentences;
}

DictationMarks::Row StoredRow(const DictationScore &score, bool finished, qint64 position)
{
    DictationMarks::Row row;
    row.marks = score.Marks;
    row.maxMarks = score.MaxMarks;
    row.minMarks = score.MinMarks;
    row.avgMarks = score.AvgMarks;
    row.times = score.DictationTimes;
    row.current = finished ? 1 : position;
    row.dictationFinished = finished;
    return row;
}

bool LacksMarkColumns(Connection &connection)
{
    const QStringList columns = connection.columnNames(QStringLiteral("SmallScene"));
    for (const char *name : { "Marks", "MaxMarks", "MinMarks", "AvgMarks", "Times" }) {
        if (!columns.contains(QString::fromLatin1(name), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace DictationMarking
