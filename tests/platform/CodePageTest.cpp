/*
 * Converts sample text to and from GBK bytes and compares the outcome with exact bytes or strings.
 * What cannot be converted becomes one question mark, and the width test relies on this when it
 * checks isDoubleByte against the length of toAnsi's output. Offsets are QString positions on one
 * side and byte positions on the other.
 */
#include "platform/CodePage.h"

#include <gtest/gtest.h>

namespace {

TEST(CodePage, AsciiAndChineseBytes)
{
    EXPECT_EQ(CodePage::toAnsi(u"Hello"), QByteArray("Hello"));
    // 你好 in GBK
    EXPECT_EQ(CodePage::toAnsi(u"你好"), QByteArray("\xC4\xE3\xBA\xC3"));
    EXPECT_EQ(CodePage::fromAnsi(QByteArray("\xC4\xE3\xBA\xC3")), QStringLiteral("你好"));
    EXPECT_TRUE(CodePage::toAnsi(u"").isEmpty());
}

TEST(CodePage, RoundTripsMixedTextWithCurlyQuotesAndFullWidthPunctuation)
{
    const QString text = QStringLiteral("“It’s fine,” he said. 没关系！（真的）");
    EXPECT_EQ(CodePage::fromAnsi(CodePage::toAnsi(text)), text);
}

TEST(CodePage, CharactersOutsideGbkBecomeQuestionMarks)
{
    // An emoji and a Korean syllable have no GBK form; the text around them survives.
    EXPECT_EQ(CodePage::toAnsi(QStringLiteral("a😀b한c")), QByteArray("a?b?c"));
}

TEST(CodePage, InvalidBytesDoNotStopTheConversion)
{
    // 0xFF cannot begin a GBK character, so it alone turns into a question mark and "cd" is kept.
    // The literal is in two parts because "\xFFcd" would take c and d as further hex digits.
    EXPECT_EQ(CodePage::fromAnsi(QByteArray("ab\xFF") + QByteArray("cd")), QStringLiteral("ab?cd"));
}

TEST(CodePage, OffsetsBetweenCharactersAndBytes)
{
    // The bytes are 0-1 for the first character, 2-3 for the second, 4 for the space and 5 onwards
    // for "hello". Byte 3 is the second half of a character and maps to that character's index, 1,
    // while a byte past the end gives the text's length, 8.
    const QString text = QStringLiteral("我说 hello");
    EXPECT_EQ(CodePage::ansiOffset(text, 0), 0);
    EXPECT_EQ(CodePage::ansiOffset(text, 2), 4);
    EXPECT_EQ(CodePage::ansiOffset(text, 3), 5);
    EXPECT_EQ(CodePage::charIndex(text, 1), 0);
    EXPECT_EQ(CodePage::charIndex(text, 3), 1);
    EXPECT_EQ(CodePage::charIndex(text, 5), 3);
    EXPECT_EQ(CodePage::charIndex(text, 100), text.size());
}

} // namespace

namespace {

TEST(CodePage, DoubleByteIsTwoBytesInGbk)
{
    struct Case
    {
        char32_t c;
        bool doubleByte;
    };
    const Case cases[] = {
        { U'a', false },
        { U' ', false },
        { U'~', false },
        { U'你', true },
        { U'（', true },
        { U'Ａ', true },
        { U'\u3000', true },
        { U'·', true },
        { U'é', true },
        { U'ǚ', true },
        { U'“', true },
        { U'’', true },
        { U'…', true },
        { U'€', false }, // 0x80 in code page 936
        { U'한', false },
        { U'😀', false },
        { U'\u00A0', false }, // no GBK form: "?"
    };
    for (const Case &c : cases) {
        EXPECT_EQ(CodePage::isDoubleByte(c.c), c.doubleByte) << int(c.c);
        // fromUcs4 makes a surrogate pair of the emoji, which still has to convert to a single "?"
        // and so counts as one byte.
        EXPECT_EQ(CodePage::isDoubleByte(c.c), CodePage::toAnsi(QString::fromUcs4(&c.c, 1)).size() == 2);
    }
    // Each half of a surrogate pair is no character of its own.
    const QString emoji = QStringLiteral("😀");
    EXPECT_FALSE(CodePage::isDoubleByte(emoji[0]));
    EXPECT_FALSE(CodePage::isDoubleByte(emoji[1]));
}

} // namespace
