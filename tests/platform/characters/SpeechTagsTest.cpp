/*
 * Pins down how SpeechTags::parse splits leading backslash tags from a text and how rateForSpeed
 * turns a speed into a rate. Each TagCase row runs as its own test through one parameterised body,
 * while the rates are checked separately for rising order, for their bounds of -10 and 10, and for
 * their zero.
 */
#include "platform/characters/SpeechTags.h"

#include <gtest/gtest.h>

namespace {

struct TagCase
{
    const char *input;
    const char *text;
    int speed; // -1: none
    int volume; // -1: none
};

class SpeechTagsTest : public ::testing::TestWithParam<TagCase>
{ };

TEST_P(SpeechTagsTest, LeadingTagsAreReadAndNeverLeftInTheText)
{
    const TagCase c = GetParam();
    const SpeechTags tags = SpeechTags::parse(QString::fromUtf8(c.input));
    EXPECT_EQ(tags.text, QString::fromUtf8(c.text));
    // A missing value folds to -1 here and so matches the table's mark for none. A volume of 0 is
    // a real value: Vol=1 out of 65535 comes to 0 percent.
    EXPECT_EQ(tags.speed.value_or(-1), c.speed);
    EXPECT_EQ(tags.volumePercent.value_or(-1), c.volume);
}

// The forms the program puts before a text: the speech prefix with and without silence, and the balloon-only
// tags with the engine's volume markup (with and without its closing backslash).
INSTANTIATE_TEST_SUITE_P(Prefixes,
    SpeechTagsTest,
    ::testing::Values(TagCase { "\\Spd=140\\Hello there.", "Hello there.", 140, -1 },
        TagCase { "\\Spd=220\\\\Vol=1\\Good morning", "Good morning", 220, 0 },
        TagCase { "\\Spd=140\\\\<volume level='0'>How are you?", "How are you?", 140, 0 },
        TagCase { "\\Spd=140\\\\<volume level='0'>\\Fine.", "Fine.", 140, 0 },
        TagCase { "\\Spd=140\\\\<volume level='0'>\\\\Vol=1\\Thanks", "Thanks", 140, 0 },
        TagCase { "\\Vol=65535\\Loud", "Loud", -1, 100 },
        TagCase { "\\Pit=120\\\\Spd=60\\Slow", "Slow", 60, -1 },
        TagCase { "No tags \\Spd=140\\ inside", "No tags \\Spd=140\\ inside", -1, -1 },
        TagCase { "\\Spd=abc\\Odd", "Odd", -1, -1 },
        TagCase { "", "", -1, -1 },
        TagCase { "\\Spd=140\\你好，Tom。", "你好，Tom。", 140, -1 }),
    [](const ::testing::TestParamInfo<TagCase> &param) {
        // The index serves as the test's name because Google Test accepts only letters, digits and
        // underscores there, which these texts break.
        return std::to_string(param.index);
    });

TEST(SpeechTagsRate, SpeedsOfTheSettingsDialogMapToRisingRates)
{
    const int speeds[] = { 60, 100, 140, 180, 220 };
    // One below the lowest rate, so that even -10 for the first speed counts as a rise.
    int previous = -11;
    for (int speed : speeds) {
        const int rate = SpeechTags::rateForSpeed(speed);
        EXPECT_GT(rate, previous) << speed;
        EXPECT_GE(rate, -10);
        EXPECT_LE(rate, 10);
        previous = rate;
    }
    EXPECT_EQ(SpeechTags::rateForSpeed(150), 0);
    EXPECT_EQ(SpeechTags::rateForSpeed(100000), 10);
    EXPECT_EQ(SpeechTags::rateForSpeed(0), -10);
}

} // namespace
