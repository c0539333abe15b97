// The arithmetic of dictation's reading timer, the letter mask, the settings' values and the reading order.

#include "dictation/DictationReading.h"

#include <QRandomGenerator>
#include <QSet>

#include <gtest/gtest.h>
#include <limits>
#include <map>

using namespace DictationReading;

TEST(DictationReading, LetterMaskHidesLettersOnly)
{
    const std::pair<QString, QString> cases[] = {
        { QStringLiteral("I'm OK, 2 times."), QStringLiteral("#'# ##, 2 #####.") },
        { QString(), QString() },
        { QStringLiteral("Tom: 你好！　a/b"), QStringLiteral("###: 你好！　#/#") },
        // A letter outside A to Z stays, upper-cased.
        { QStringLiteral("café"), QStringLiteral("###É") },
    };
    for (const auto &[text, mask] : cases)
        EXPECT_EQ(LetterMask(text), mask) << text.toStdString();
}

TEST(DictationReading, SpeakingTimeAndIntervalInFullWidth)
{
    struct Case
    {
        qint64 length;
        int speed;
        qint64 readInterval;
        qint64 estimate;
        qint64 interval;
    };
    const Case cases[] = {
        { 7, 140, 3, 900, 3900 },
        { 0, 140, 2, 0, 2000 },
        // A long lesson sentence at the slowest speed: 90,000 ms, beyond any 16-bit field.
        { 300, 60, 3, 90000, 93000 },
        { 11, 220, 0, 900, 900 },
        // Half-way values round to even: 18000 / 160 = 112.5 gives 112, 3 × 18000 / 160 = 337.5 gives 338.
        { 1, 160, 1, 112, 1112 },
        { 3, 160, 0, 338, 338 },
        // Speed 0 cannot divide: no speaking time.
        { 7, 0, 1, 0, 1000 },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(SpeakingEstimate(c.length, c.speed), c.estimate) << c.length << " at " << c.speed;
        EXPECT_EQ(ReadingInterval(c.readInterval, c.estimate), c.interval) << c.length << " at " << c.speed;
    }
    // A huge pause or speaking time is capped; a negative one counts as none.
    EXPECT_EQ(ReadingInterval(100000, 0), MaximumIntervalMs);
    EXPECT_EQ(ReadingInterval(2, qint64(1) << 40), MaximumIntervalMs);
    EXPECT_EQ(ReadingInterval(-5, -5), 0);
}

TEST(DictationReading, ClipBoundsGiveTheSpeakingTime)
{
    struct Case
    {
        qint64 estimate;
        qint64 start;
        qint64 end;
        qint64 length;
    };
    const Case cases[] = {
        { 900, 1000, 2000, 4000 }, // 1000 ms apart: at least 4000
        { 900, 1000, 6000, 5000 }, // 5000 apart: the distance
        { 4500, 3000, 3000, 4500 }, // end not after start: the estimate
        { 900, 5000, 1000, 4000 }, // end before start: the estimate, at least 4000
        { 70000, 0, 0, 70000 },
        // Bounds at the ends of the range: the longest length, never an overflow.
        { 900,
            std::numeric_limits<qint64>::min(),
            std::numeric_limits<qint64>::max(),
            std::numeric_limits<qint64>::max() },
        { 900, -1, std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::max() },
        { 900, std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::min(), 4000 },
    };
    for (const Case &c : cases)
        EXPECT_EQ(ClipVoiceLength(c.estimate, c.start, c.end), c.length) << c.start << ".." << c.end;
}

TEST(DictationReading, SpeakerPrefixTypedIntoAnEmptyInput)
{
    struct Case
    {
        QString line;
        QString input;
        QString prefix;
    };
    const Case cases[] = {
        { QStringLiteral("Tom: Hello."), QString(), QStringLiteral("Tom:") },
        { QStringLiteral("Tom: Hello."), QStringLiteral("x"), QString() },
        { QStringLiteral("A:B"), QString(), QStringLiteral("A:") },
        { QStringLiteral(":Hi"), QString(), QStringLiteral(":") },
        { QStringLiteral("Mrs Smith: Hi"), QString(), QString() }, // colon at position 10
        { QStringLiteral("Mr Smith: Hi"), QString(), QStringLiteral("Mr Smith:") }, // colon at position 9
        { QStringLiteral("Hello."), QString(), QString() },
    };
    for (const Case &c : cases)
        EXPECT_EQ(SpeakerPrefix(c.line, c.input), c.prefix) << c.line.toStdString();
}

TEST(DictationReading, SpeedSettings)
{
    EXPECT_EQ(SpeedFromSlider(-10), 60);
    EXPECT_EQ(SpeedFromSlider(0), 140);
    EXPECT_EQ(SpeedFromSlider(10), 220);
    EXPECT_EQ(SpeedTag(140), QStringLiteral("\\Spd=140\\"));

    const std::map<QString, std::optional<int>> sliders { { QStringLiteral("-10"), -10 },
        { QStringLiteral("10"), 10 },
        { QStringLiteral(" 3 "), 3 },
        { QStringLiteral("11"), std::nullopt },
        { QStringLiteral("-11"), std::nullopt },
        { QStringLiteral(""), std::nullopt },
        { QStringLiteral("fast"), std::nullopt },
        { QStringLiteral("2.5"), std::nullopt } };
    for (const auto &[stored, value] : sliders)
        EXPECT_EQ(SliderFromSetting(stored), value) << stored.toStdString();
}

TEST(DictationReading, ReadOrderInOrderAndForEdgeSizes)
{
    QRandomGenerator generator(1);
    EXPECT_TRUE(MakeReadOrder(0, false, generator).isEmpty());
    EXPECT_TRUE(MakeReadOrder(0, true, generator).isEmpty());
    EXPECT_EQ(MakeReadOrder(1, true, generator), QList<int>({ 1 }));
    EXPECT_EQ(MakeReadOrder(5, false, generator), QList<int>({ 1, 2, 3, 4, 5 }));
}

TEST(DictationReading, ShuffleReachesEveryOrderEvenly)
{
    // Two sentences can come in either order, and every order of three comes up about equally often.
    std::map<QList<int>, int> seen;
    const int rounds = 6000;
    for (int seed = 0; seed < rounds; ++seed) {
        QRandomGenerator generator(static_cast<quint32>(seed));
        ++seen[MakeReadOrder(3, true, generator)];
    }
    ASSERT_EQ(seen.size(), 6u);
    for (const auto &[order, count] : seen) {
        EXPECT_EQ(QSet<int>(order.begin(), order.end()), QSet<int>({ 1, 2, 3 }));
        EXPECT_NEAR(count, rounds / 6, rounds / 6 / 5) << order[0] << order[1] << order[2];
    }

    std::map<QList<int>, int> pairs;
    for (int seed = 0; seed < 200; ++seed) {
        QRandomGenerator generator(static_cast<quint32>(seed));
        ++pairs[MakeReadOrder(2, true, generator)];
    }
    EXPECT_EQ(pairs.size(), 2u);

    // Two shuffles seeded a moment apart differ.
    EXPECT_NE(FineClockSeed(), FineClockSeed());
}
