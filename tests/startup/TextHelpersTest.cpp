#include "platform/CodePage.h"
#include "startup/ModPublic.h"

#include <gtest/gtest.h>

using namespace ModPublic;

namespace {

TEST(FixQuote, DoublesEveryApostrophe)
{
    EXPECT_EQ(FixQuote(QStringLiteral("It's Tom's")), QStringLiteral("It''s Tom''s"));
    EXPECT_EQ(FixQuote(QString()), QString());
    EXPECT_EQ(FixQuote(QStringLiteral("'")), QStringLiteral("''"));
    EXPECT_EQ(FixQuote(QStringLiteral("no quote")), QStringLiteral("no quote"));
}

TEST(ReplaceHelpers, Table)
{
    struct Case
    {
        bool all;
        QString text, find, replacement, expected;
    };
    const Case cases[] = {
        { true, QStringLiteral("a  b  c"), QStringLiteral("  "), QStringLiteral(" "), QStringLiteral("a b c") },
        { true, QStringLiteral("aaa"), QStringLiteral("aa"), QStringLiteral("b"), QStringLiteral("ba") },
        { true,
            QStringLiteral("Mr. Xiao and Mrs. Xiao"),
            QStringLiteral(" Xiao"),
            QStringLiteral(" Siau"),
            QStringLiteral("Mr. Siau and Mrs. Siau") },
        { true, QStringLiteral("abc"), QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("abc") },
        { true, QStringLiteral("Abc abc"), QStringLiteral("abc"), QStringLiteral("X"), QStringLiteral("Abc X") },
        { true, QStringLiteral("你好你好"), QStringLiteral("好"), QStringLiteral("们"), QStringLiteral("你们你们") },
        { false, QStringLiteral("a<br>b<br>"), QStringLiteral("<br>"), QString(), QStringLiteral("ab<br>") },
        { false, QStringLiteral("ab<br>"), QStringLiteral("<br>"), QStringLiteral("!"), QStringLiteral("ab!") },
        { false, QStringLiteral("abc"), QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("abc") },
        { false, QStringLiteral("<BR>"), QStringLiteral("<br>"), QString(), QStringLiteral("<BR>") },
    };
    for (const Case &c : cases) {
        const QString got =
            c.all ? ReplaceAll(c.text, c.find, c.replacement) : ReplaceFirst(c.text, c.find, c.replacement);
        EXPECT_EQ(got, c.expected) << c.text.toStdString() << (c.all ? " all" : " first");
    }
}

TEST(ScrambleText, EmptyAndRoundTripOverMixedLibraryText)
{
    EXPECT_TRUE(ScrambleText(QByteArrayView()).isEmpty());
    const QString texts[] = {
        QStringLiteral("How do you do? 你好！"),
        QStringLiteral("UNIT 1 Hello! Nice to meet you!\r\n第一单元 你好！很高兴见到你！"),
        QStringLiteral("It's 9:30 a.m. — “Let's go,” said Tom. 我们走吧。"),
        QStringLiteral("\t|_~`[]{}\\^ tab and bars"),
        QStringLiteral("中"),
        QStringLiteral("a"),
    };
    for (const QString &text : texts) {
        const QByteArray stored = ScrambleText(text);
        EXPECT_NE(stored, CodePage::toAnsi(text)) << text.toStdString();
        EXPECT_FALSE(stored.contains('\0')) << text.toStdString();
        EXPECT_EQ(UnscrambleText(stored), text) << text.toStdString();
        // The same call undoes itself on the bytes.
        EXPECT_EQ(ScrambleText(QByteArrayView(stored)), CodePage::toAnsi(text));
    }
}

TEST(ScrambleText, KeepsTheHighBitSoLeadBytesStayLeadBytes)
{
    // Every byte but key 1 itself, which scrambles to 0 and is read back as a lead byte (no text holds it).
    QByteArray all;
    for (int c = 1; c < 256; ++c) {
        if (c != SentenceKey1)
            all.append(static_cast<char>(c));
    }
    const QByteArray scrambled = ScrambleText(QByteArrayView(all));
    EXPECT_EQ(ScrambleText(QByteArrayView(scrambled)), all);
    for (qsizetype i = 0; i < 126; ++i) // the ASCII part keeps its high bit clear
        EXPECT_LT(static_cast<unsigned char>(scrambled[i]), 0x80);
}

TEST(ScrambleText, NoTextCharacterScramblesToZero)
{
    // Every printable ASCII character plus tab, CR and LF, and every GBK double-byte character.
    QByteArray ascii("\t\r\n");
    for (int c = 0x20; c < 0x7F; ++c)
        ascii.append(static_cast<char>(c));
    EXPECT_FALSE(ScrambleText(QByteArrayView(ascii)).contains('\0'));
    QByteArray gbk;
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F)
                continue;
            gbk.append(static_cast<char>(lead));
            gbk.append(static_cast<char>(trail));
        }
    }
    EXPECT_FALSE(ScrambleText(QByteArrayView(gbk)).contains('\0'));
}

TEST(ScrambleText, DifferentKeysGiveDifferentBytes)
{
    const QString text = QStringLiteral("Good morning 早上好");
    EXPECT_NE(ScrambleText(text, 0x11, 0x22), ScrambleText(text, 0x12, 0x22));
    EXPECT_EQ(UnscrambleText(ScrambleText(text, 0x11, 0x2222), 0x11, 0x2222), text);
}

TEST(IsWordDelimiter, Table)
{
    for (char c : QByteArray(" <>(),.!:/;-\"?\r\n0123456789"))
        EXPECT_TRUE(IsWordDelimiter(static_cast<quint8>(c))) << c;
    for (char c : QByteArray("aZ'_\t[*="))
        EXPECT_FALSE(IsWordDelimiter(static_cast<quint8>(c))) << c;
    EXPECT_TRUE(IsWordDelimiter(0x80));
    EXPECT_TRUE(IsWordDelimiter(0xFF));
}

TEST(GetWordAtPos, Table)
{
    struct Case
    {
        QString text;
        qsizetype pos;
        QString expected;
    };
    const QString sample = QStringLiteral("I'm here, Tom.");
    const Case cases[] = {
        { sample, 4, QStringLiteral("here") }, // the h
        { sample, 6, QStringLiteral("here") }, // inside the word
        { sample, 0, QStringLiteral("I'm") }, // the I
        { sample, 9, QString() }, // the blank after "here,"
        { sample, 12, QStringLiteral("Tom") }, // the m
        { QStringLiteral("I have a pen"), 7, QString() }, // a one-letter word
        { QStringLiteral("我 爱 you"), 3, QString() }, // a byte of a Chinese character
        { QStringLiteral("我 爱 you"), 7, QStringLiteral("you") }, // after Chinese text, by byte position
        { QStringLiteral("snake_case x"), 2, QStringLiteral("snake_case") },
        { QStringLiteral("abc"), 3, QString() }, // past the end
        { QString(), 0, QString() },
    };
    for (const Case &c : cases)
        EXPECT_EQ(GetWordAtPos(c.text, c.pos), c.expected) << c.text.toStdString() << " @" << c.pos;
}

TEST(GetWordAtPos, WordAfterCurlyQuotesFoundThroughTheByteOffset)
{
    const QString text = QStringLiteral("“Hello” said Tom");
    const qsizetype charPos = text.indexOf(QStringLiteral("said")) + 1;
    EXPECT_EQ(GetWordAtPos(text, CodePage::ansiOffset(text, charPos)), QStringLiteral("said"));
}

// The character-index form: the same words as the byte form, except that a delimiter under the pointer gives none.
TEST(GetWordAtChar, Table)
{
    struct Case
    {
        QString text;
        qsizetype pos;
        QString expected;
        qsizetype start;
    };
    const QString sample = QStringLiteral("I'm here, Tom.");
    const QString mixed = QStringLiteral("“Hello” 你好 said·Tom\r\nnext");
    const Case cases[] = {
        { sample, 4, QStringLiteral("here"), 4 },
        { sample, 7, QStringLiteral("here"), 4 }, // the last letter
        { sample, 0, QStringLiteral("I'm"), 0 },
        { sample, 8, QString(), 0 }, // the comma right after "here": a delimiter gives no word
        { sample, 9, QString(), 0 }, // the blank
        { sample, 13, QString(), 0 }, // the full stop
        { QStringLiteral("I have a pen"), 7, QString(), 0 }, // a one-letter word
        { mixed, 1, QStringLiteral("Hello"), 1 }, // after a curly quote, by character
        { mixed, 0, QString(), 0 }, // on the curly quote
        { mixed, 8, QString(), 0 }, // on a Chinese character
        { mixed, 12, QStringLiteral("said"), 11 }, // "·" ends the word like any double-byte character
        { mixed, 17, QStringLiteral("Tom"), 16 },
        { mixed, 21, QStringLiteral("next"), 21 }, // after CR LF
        { QStringLiteral("abc"), 3, QString(), 0 }, // past the end
        { QStringLiteral("abc"), -1, QString(), 0 },
        { QString(), 0, QString(), 0 },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(GetWordAtChar(c.text, c.pos), c.expected) << c.text.toStdString() << " @" << c.pos;
        const WordSpan span = GetWordSpanAtChar(c.text, c.pos);
        EXPECT_EQ(span.length, c.expected.size());
        if (span.length > 0) {
            EXPECT_EQ(span.start, c.start);
        }
    }
}

TEST(GetWordAtChar, TakesTheFloatingWindowsDelimiters)
{
    // Digits, "/" and Chinese belong to the word when only the 13 sentence delimiters end it.
    const auto fewer = [](quint8 c) {
        return QByteArrayView(" (),.!:;-\"?\r\n").contains(char(c));
    };
    EXPECT_EQ(GetWordAtChar(u"say abc123 and/or 你好 now", 5, fewer), QStringLiteral("abc123"));
    EXPECT_EQ(GetWordAtChar(u"say abc123 and/or 你好 now", 12, fewer), QStringLiteral("and/or"));
    EXPECT_EQ(GetWordAtChar(u"say abc123 and/or 你好 now", 18, fewer), QStringLiteral("你好"));
    EXPECT_EQ(GetWordAtChar(u"say abc123", 5), QStringLiteral("abc")); // the default set ends words at digits
}

} // namespace
