/*
 * Pins down how the Runtime helpers round, trim, read switches, convert twips and recognise
 * numbers, by comparing their results with fixed expected values. The larger rule sets are tables
 * walked by one loop, so a new rule is one more row, and a failing row prints its own input. The
 * tests share no data of their own; the one setting that reaches beyond a single call is the
 * logical DPI override, which its test sets before converting.
 */
#include "platform/Runtime.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

TEST(Runtime, RoundHalfEven)
{
    // Ties go to the even neighbour: 1.5 and 2.5 both give 2, while 2.5001 is no tie and gives 3.
    // The large values matter because converting a double outside the qint64 range is undefined in
    // C++, so the result has to be clamped first; 9.3e18 lies just above the maximum of about
    // 9.22e18.
    const std::pair<double, qint64> cases[] = { { 0.5, 0 },
        { 1.5, 2 },
        { 2.5, 2 },
        { -0.5, 0 },
        { -1.5, -2 },
        { 2.4999, 2 },
        { 2.5001, 3 },
        { 7.0, 7 },
        // Beyond the range: the nearest end; not a number: 0.
        { 1e300, std::numeric_limits<qint64>::max() },
        { -1e300, std::numeric_limits<qint64>::min() },
        { std::numeric_limits<double>::infinity(), std::numeric_limits<qint64>::max() },
        { std::numeric_limits<double>::quiet_NaN(), 0 },
        { 9.3e18, std::numeric_limits<qint64>::max() },
        { -9223372036854775808.0, std::numeric_limits<qint64>::min() } };
    for (const auto &[value, expected] : cases)
        EXPECT_EQ(Runtime::roundHalfEven(value), expected) << value;
}

TEST(Runtime, TrimRemovesBlanksOnly)
{
    EXPECT_EQ(Runtime::trimBlanks(QStringLiteral("  a b  ")), QStringLiteral("a b"));
    // Only U+0020 is a blank here: a tab stays, and so does the ideographic space in the next
    // case, whose trailing blank is removed.
    EXPECT_EQ(Runtime::trimBlanks(QStringLiteral("\ta\t")), QStringLiteral("\ta\t"));
    EXPECT_EQ(Runtime::trimBlanks(QStringLiteral("\u3000a ")), QStringLiteral("\u3000a"));
    EXPECT_EQ(Runtime::trimBlanks(QStringLiteral("   ")), QString());
}

TEST(Runtime, SwitchRules)
{
    struct Case
    {
        const char *text;
        bool countsAsOne;
        bool isOne;
    };
    // The two functions differ on purpose: isOne accepts the exact text "1" alone, while
    // countsAsOne also takes numbers equal to 1, empty text and text that is no number. "0.5" is a
    // number other than 1, so it fails both.
    const Case cases[] = {
        { "1", true, true },
        { " 1 ", true, false },
        { "1.0", true, false },
        { "01", true, false },
        { "", true, false },
        { "abc", true, false },
        { "0", false, false },
        { "2", false, false },
        { "-1", false, false },
        { "0.5", false, false },
    };
    for (const Case &c : cases) {
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(Runtime::countsAsOne(text), c.countsAsOne) << c.text;
        EXPECT_EQ(Runtime::isOne(text), c.isOne) << c.text;
    }
}

TEST(Runtime, TwipsAt96Dpi)
{
    // With 1440 twips to the inch, 96 dpi gives 15 twips a pixel, so 1500 twips are 100 pixels and
    // 22.5 twips are 1.5 pixels, rounded to 2.
    Runtime::setLogicalDpiOverride(96);
    EXPECT_DOUBLE_EQ(Runtime::twipsPerPixelX(), 15.0);
    EXPECT_EQ(Runtime::twipsToPixelsX(1500), 100);
    EXPECT_EQ(Runtime::twipsToPixelsY(7.5), 0); // half a pixel rounds to even
    EXPECT_EQ(Runtime::twipsToPixelsY(22.5), 2);
    EXPECT_DOUBLE_EQ(Runtime::pixelsToTwipsY(3), 45.0);
    Runtime::setLogicalDpiOverride(120);
    EXPECT_DOUBLE_EQ(Runtime::twipsPerPixelY(), 12.0);
    // The override stays in force between calls, so the test must not end with 120 still set.
    Runtime::setLogicalDpiOverride(0);
}

} // namespace

TEST(Runtime, IsNumericFollowsTheOldRuntimesNumberTest)
{
    const std::pair<const char16_t *, bool> cases[] = {
        // Plain numbers, white space around them.
        { u"2010", true },
        { u" 2010\t", true },
        { u"\u30002010\u3000", true },
        { u"-3.5", true },
        { u"+.5", true },
        { u"5.", true },
        // Full-width digits and signs count as their ASCII letters.
        { u"\uFF12\uFF10\uFF11\uFF10", true },
        { u"\uFF0D\uFF11\uFF0C\uFF10\uFF10\uFF10", true },
        // Group commas after the first digit.
        { u"1,000", true },
        { u"1,2,3", true },
        { u"1,000.25", true },
        { u",100", false },
        // Exponents with E or D.
        { u"1e3", true },
        { u"1d2", true },
        { u"2.5D-3", true },
        { u"1e", false },
        { u"1e+", false },
        { u"e5", false },
        // Hexadecimal and octal.
        { u"&H10", true },
        { u"&hff", true },
        { u"&O17", true },
        { u"&O18", false },
        { u"&H", false },
        { u"&HG", false },
        { u"&10", false },
        // One sign, in front, behind or as parentheses; a currency sign before the digits.
        { u"- 5", true },
        { u"5-", true },
        { u"5 +", true },
        { u"(5)", true },
        { u"(-5)", false },
        { u"-5-", false },
        { u"+-5", false },
        { u"$1,000", true },
        { u"-\uFFE5100", true },
        { u"\u00A5-100", true },
        { u"100$", false },
        // Not numbers.
        { u"", false },
        { u"   ", false },
        { u".", false },
        { u"-", false },
        { u"()", false },
        { u"1.2.3", false },
        { u"1 000", false },
        { u"2010年", false },
        { u"inf", false },
        { u"nan", false },
        { u"0x10", false },
    };
    for (const auto &[text, expected] : cases) {
        // Without a length, fromUtf16 reads up to the terminating zero, so no row may hold an
        // embedded U+0000.
        const QString s = QString::fromUtf16(text);
        EXPECT_EQ(Runtime::isNumeric(s), expected) << s.toStdString();
    }
}
