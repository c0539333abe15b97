#include "platform/Runtime.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

TEST(Runtime, RoundHalfEven)
{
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
    Runtime::setLogicalDpiOverride(96);
    EXPECT_DOUBLE_EQ(Runtime::twipsPerPixelX(), 15.0);
    EXPECT_EQ(Runtime::twipsToPixelsX(1500), 100);
    EXPECT_EQ(Runtime::twipsToPixelsY(7.5), 0); // half a pixel rounds to even
    EXPECT_EQ(Runtime::twipsToPixelsY(22.5), 2);
    EXPECT_DOUBLE_EQ(Runtime::pixelsToTwipsY(3), 45.0);
    Runtime::setLogicalDpiOverride(120);
    EXPECT_DOUBLE_EQ(Runtime::twipsPerPixelY(), 12.0);
    Runtime::setLogicalDpiOverride(0);
}

} // namespace
