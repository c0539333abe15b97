// Dictation's marking arithmetic: the letter strings, where the red of a wrong answer begins, the pass mark, the
// rates, the average, the best and the lowest mark over passes, and what is stored.

#include "dictation/DictationMarking.h"

#include "library/LibraryFixtures.h"
#include "platform/database/Connection.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <limits>

using namespace DictationMarking;

TEST(DictationMarkingTest, LettersDecideRightAndWrong)
{
    struct Case
    {
        const char *answer;
        const char *sentence;
        bool right;
    };
    const Case cases[] = {
        { "Hello, WORLD!", "Hello world.", true }, // case, blanks and marks do not count
        { "Room is 3 floors up", "Room 101 is 3 floors up", true }, // nor digits
        { "two", "2", false },
        { "Hello world again", "Hello world.", false }, // an extra word
        { "Hello", "Hello world.", false }, // a missing word
        { "Tom:Hi there", "Tom: Hi there.", true }, // the speaker's name is part of the sentence
        { "Hi there", "Tom: Hi there.", false },
        { "Ｈｅｌｌｏ", "Hello", false }, // full-width letters are no letters
        { "你好 hello", "Hello", true },
    };
    for (const Case &c : cases) {
        const QString answer = QString::fromUtf8(c.answer);
        EXPECT_EQ(SameLetters(answer, QString::fromUtf8(c.sentence)), c.right) << c.answer;
    }
    EXPECT_EQ(LetterString(u"It's 2 O'Clock!"), QStringLiteral("itsoclock"));
}

TEST(DictationMarkingTest, TheRedBeginsAtTheFirstWrongLetter)
{
    struct Case
    {
        const char *answer;
        const char *sentence;
        std::optional<qsizetype> start;
    };
    const Case cases[] = {
        { "The tat sat", "The cat sat", 3 }, // the second "t" of the answer; the blank before it turns red too
        { "The cot sat", "The cat sat", 5 }, // inside a word: from the wrong letter
        { "THE TAT", "the cat", 3 }, // found without regard to case
        { "Xhe cat", "The cat", 0 }, // the first letter has nothing before it
        { "The cat sat down", "The cat sat", std::nullopt }, // extra words: nothing red
        { "The cat", "The cat sat", std::nullopt }, // missing words: nothing red
        { "The, bat", "The cat", 4 }, // the blank before the word; the comma stays black
        { "1 bat", "a cat", 1 },
    };
    for (const Case &c : cases)
        EXPECT_EQ(WrongStart(QString::fromUtf8(c.answer), QString::fromUtf8(c.sentence)), c.start) << c.answer;
}

TEST(DictationMarkingTest, PassMarkAndRates)
{
    struct Case
    {
        qint64 count;
        qint64 total;
        qint64 mark;
        qint64 wrongRate;
    };
    const Case cases[] = {
        { 1, 3, 33, 33 },
        { 2, 3, 66, 66 }, // 200.5 / 3 = 66.83, rounded down
        { 3, 3, 100, 100 },
        { 1, 7, 14, 14 },
        { 1, 200, 0, 0 }, // 100.5 / 200
        { 1, 201, 0, 0 },
        { 9, 10, 90, 90 },
        { 400, 500, 80, 80 }, // far beyond the old 16-bit products
        { 1, 0, 0, 0 }, // no sentences
    };
    for (const Case &c : cases) {
        EXPECT_EQ(PassMark(c.count, c.total), c.mark) << c.count << "/" << c.total;
        EXPECT_EQ(WrongRate(c.count, c.total), c.wrongRate) << c.count << "/" << c.total;
    }
    EXPECT_EQ(PassMark(1, 2), 50); // 100.5 / 2 = 50.25
    EXPECT_EQ(WrongRate(2, 3), 66);
}

TEST(DictationMarkingTest, AveragesRoundHalfToEven)
{
    struct Case
    {
        qint64 previous;
        qint64 times;
        qint64 mark;
        qint64 average;
    };
    const Case cases[] = {
        { 33, 2, 66, 50 }, // 49.5
        { 34, 2, 67, 50 }, // 50.5
        { 100, 2, 33, 66 }, // 66.5
        { 0, 1, 75, 75 },
        { 80, 4, 100, 85 },
        // Numbers no library of the program holds still give a number, never an overflow.
        { std::numeric_limits<qint64>::max(),
            std::numeric_limits<qint64>::max(),
            100,
            std::numeric_limits<qint64>::max() },
        { std::numeric_limits<qint64>::min(),
            2,
            std::numeric_limits<qint64>::min(),
            std::numeric_limits<qint64>::min() },
        { 100, std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::min(), 99 },
    };
    for (const Case &c : cases)
        EXPECT_EQ(AverageMarks(c.previous, c.times, c.mark), c.average) << c.previous << " " << c.mark;
}

namespace {

struct Step
{
    bool right;
    qint64 mark, avg, max, min, times;
};

void play(DictationScore &score, const std::vector<Step> &steps, const char *name)
{
    int i = 0;
    for (const Step &s : steps) {
        EXPECT_EQ(MarkSentence(score, s.right), s.mark) << name << " step " << i;
        EXPECT_EQ(score.Marks, s.mark) << name << " step " << i;
        EXPECT_EQ(score.AvgMarks, s.avg) << name << " step " << i;
        EXPECT_EQ(score.MaxMarks, s.max) << name << " step " << i;
        EXPECT_EQ(score.MinMarks, s.min) << name << " step " << i;
        EXPECT_EQ(score.DictationTimes, s.times) << name << " step " << i;
        ++i;
    }
    if (PassEnded(score))
        EndPass(score);
}

} // namespace

TEST(DictationMarkingTest, MarksOverOnePassAndTheNext)
{
    DictationScore score;
    Load(score, std::nullopt, 3);
    EXPECT_EQ(score.DictationTimes, 0);
    // The first pass: the lowest follows the mark.
    play(score, { { true, 33, 33, 33, 33, 1 }, { true, 66, 66, 66, 66, 1 }, { true, 100, 100, 100, 100, 1 } }, "first");
    EXPECT_TRUE(PassEnded(score));
    // A second perfect pass averages 100 (each average is taken from the one before the pass).
    Restart(score);
    play(score,
        { { true, 33, 66, 100, 100, 2 }, { true, 66, 83, 100, 100, 2 }, { true, 100, 100, 100, 100, 2 } },
        "second");
    // A third pass with one wrong: the mark stays that of the right ones, and the lowest drops at the end.
    Restart(score);
    play(score,
        { { true, 33, 78, 100, 100, 3 }, { false, 33, 78, 100, 100, 3 }, { true, 66, 89, 100, 100, 3 } },
        "third");
    EXPECT_EQ(score.MinMarks, 66);
    EXPECT_EQ(score.RightCount, 2);
    EXPECT_EQ(score.WrongCount, 1);
}

TEST(DictationMarkingTest, SevenSentencesAndAWrongLastOne)
{
    DictationScore score;
    Load(score, std::nullopt, 7);
    play(score, { { true, 14, 14, 14, 14, 1 } }, "seven");

    // Nine right, then the last of ten wrong: the pass ends with 90, not 0.
    DictationScore ten;
    Load(ten, std::nullopt, 10);
    for (int i = 0; i < 9; ++i)
        MarkSentence(ten, true);
    EXPECT_EQ(MarkSentence(ten, false), 90);
    ASSERT_TRUE(PassEnded(ten));
    EndPass(ten);
    EXPECT_EQ(ten.MinMarks, 90);
    const DictationMarks::Row row = StoredRow(ten, true, 10);
    EXPECT_EQ(row.marks, 90);
    EXPECT_EQ(row.current, 1);
    EXPECT_EQ(row.dictationFinished, true);

    // All wrong: the pass ends at 0 and so does the lowest mark.
    DictationScore wrong;
    Load(wrong, DictationMarks::Row { 70, 80, 60, 70, 2, 1, true }, 2);
    MarkSentence(wrong, false);
    MarkSentence(wrong, false);
    EndPass(wrong);
    EXPECT_EQ(wrong.Marks, 0);
    EXPECT_EQ(wrong.MinMarks, 0);
    EXPECT_EQ(wrong.MaxMarks, 80);
    EXPECT_EQ(wrong.AvgMarks, 47); // (2 × 70 + 0) / 3 = 46.67
    EXPECT_EQ(wrong.DictationTimes, 3);
}

TEST(DictationMarkingTest, LoadingTakesTheStoredMarks)
{
    constexpr qint64 kMin = std::numeric_limits<qint64>::min();
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    struct Case
    {
        std::optional<DictationMarks::Row> stored;
        qint64 marks, max, min, avg, times;
    };
    const Case cases[] = {
        { DictationMarks::Row { 75, 80, 0, 70, 3, 5, false }, 75, 80, 80, 70, 3 }, // no lowest yet: the best
        { DictationMarks::Row { 0, 0, 0, 0, 0, {}, {} }, 0, 0, 0, 0, 0 },
        { DictationMarks::Row {}, 0, 0, 0, 0, 0 }, // every column empty
        { std::nullopt, 0, 0, 0, 0, 0 }, // no row
        // A damaged library: marks outside 0-100 and passes outside the counted range read as the nearest end.
        { DictationMarks::Row { kMax, kMax, kMin, kMax, kMax, kMax, true }, 100, 100, 100, 100, MaxStoredTimes },
        { DictationMarks::Row { -5, kMin, -1, kMin, kMin, kMin, false }, 0, 0, 0, 0, 0 },
        { DictationMarks::Row { 101, 250, 40, 3000, -7, 0, false }, 100, 100, 40, 100, 0 },
    };
    for (const Case &c : cases) {
        DictationScore score;
        score.RightCount = 4;
        score.TimesCounted = true;
        score.Answered = true;
        Load(score, c.stored, 12);
        EXPECT_EQ(score.Marks, c.marks);
        EXPECT_EQ(score.MaxMarks, c.max);
        EXPECT_EQ(score.MinMarks, c.min);
        EXPECT_EQ(score.AvgMarks, c.avg);
        EXPECT_EQ(score.DictationTimes, c.times);
        EXPECT_EQ(score.TotalSentences, 12);
        EXPECT_EQ(score.RightCount, 0);
        EXPECT_FALSE(score.TimesCounted);
        EXPECT_FALSE(score.Answered);
    }
    // A scene left half way is stored at the position reached.
    DictationScore score;
    Load(score, std::nullopt, 5);
    MarkSentence(score, true);
    const DictationMarks::Row row = StoredRow(score, false, 2);
    EXPECT_EQ(row, (DictationMarks::Row { 20, 20, 20, 20, 1, 2, false }));
}

TEST(DictationMarkingTest, OldLibrariesLackTheMarkColumns)
{
    QTemporaryDir dir;
    LibraryFixtures::TrapLibraries paths;
    ASSERT_TRUE(LibraryFixtures::makeTrapLibraries(dir.path(), &paths));
    Connection current;
    Connection old;
    ASSERT_TRUE(current.open(paths.voiceText));
    ASSERT_TRUE(old.open(paths.oldVoiceText));
    EXPECT_FALSE(LacksMarkColumns(current));
    EXPECT_TRUE(LacksMarkColumns(old));
}
