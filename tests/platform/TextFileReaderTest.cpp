/*
 * Checks how text files become plain text: first the RTF converter on its own, then the reader
 * that picks a decoding, applies the size and line limits and reports refusals. The converter
 * tests work on bytes in memory, while most reader tests write real files into a temporary folder
 * and read them back by path. Both sides return an optional, where no value means refused and an
 * error text gives the reason, so an empty file or an empty document is still a success. Expected
 * texts use CR LF for line ends that come from RTF paragraphs.
 */
#include "platform/TextFileReader.h"

#include "platform/CodePage.h"
#include "platform/RtfReader.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(RtfReader, ReadsTheBodyTextOfTable)
{
    struct Case
    {
        const char *name;
        QByteArray rtf;
        QString text;
    };
    const Case cases[] = {
        { "paragraphs, line breaks, tabs",
            R"({\rtf1\ansi\deff0 {\fonttbl{\f0 Arial;}}\f0\fs20 Hello\par World\line two\tab three\par})",
            QStringLiteral("Hello\r\nWorld\r\ntwo\tthree\r\n") },
        { "Chinese through \\'hh in the declared code page",
            R"({\rtf1\ansi\ansicpg936 {\fonttbl{\f0\fnil\fcharset134 SimSun;}}\f0 \'c4\'e3\'ba\'c3 ok\par})",
            QStringLiteral("你好 ok\r\n") },
        { "Chinese through a font charset when the document says 1252",
            R"({\rtf1\ansi\ansicpg1252{\fonttbl{\f0\fswiss Arial;}{\f1\fnil\fcharset134 SimSun;}}\f0 caf\'e9 {\f1 \'ca\'c0\'bd\'e7}})",
            QStringLiteral("café 世界") },
        { "\\uN with its \\ucN fallback skipped",
            R"({\rtf1\ansi\ansicpg936\uc2 \u20320\'c4\'e3\u22909\'ba\'c3!{\uc1\u-28647?}})",
            QStringLiteral("你好!\u9019") },
        { "pictures, objects, info, colour table and \\* destinations skipped",
            R"({\rtf1\ansi{\colortbl;\red255\green0\blue0;}{\stylesheet{\s0 Normal;}}{\info{\title Secret}{\author X}})"
            R"({\*\generator Writer;}A{\pict\pngblip 89504e47}B{\object\objemb{\*\objclass Package}{\*\objdata 0105}{\result C}}D})",
            QStringLiteral("ABD") },
        { "escaped braces and backslash, symbols",
            R"({\rtf1 a\{b\}c\\d \ldblquote q\rdblquote\emdash x\~y})",
            QStringLiteral("a{b}c\\d “q”—x y") },
        { "\\bin data stepped over", QByteArray("{\\rtf1 a{\\bin4 }}}}b}c}"), QStringLiteral("abc") },
        { "field instruction skipped, result kept",
            R"({\rtf1 {\field{\*\fldinst HYPERLINK "http://x"}{\fldrslt link}} end})",
            QStringLiteral("link end") },
    };
    for (const Case &c : cases) {
        // Adds the row's name to each failure inside the loop, since the check itself shows only
        // the two texts.
        SCOPED_TRACE(c.name);
        const auto text = RtfReader::toPlainText(c.rtf);
        // Must stop the test here: dereferencing an empty optional in the next check would be
        // undefined.
        ASSERT_TRUE(text.has_value());
        EXPECT_EQ(*text, c.text);
    }
}

TEST(RtfReader, MalformedInputEndsWithoutHangingOrCrashing)
{
    // A group left open, a stray closing brace, a cut \'h, a deep nest, an absurd word and number.
    EXPECT_EQ(RtfReader::toPlainText("{\\rtf1 open {\\b bold").value(), QStringLiteral("open bold"));
    // The first closing brace ends the document's outer group, and everything after it is ignored,
    // even where it looks like text.
    EXPECT_EQ(RtfReader::toPlainText("{\\rtf1 a}b}c").value(), QStringLiteral("a"));
    // A \' with no digits, or with only one as in the next case, yields no character, and the text
    // before it is kept.
    EXPECT_EQ(RtfReader::toPlainText("{\\rtf1 x\\'").value(), QStringLiteral("x"));
    EXPECT_EQ(RtfReader::toPlainText("{\\rtf1 y\\'4").value(), QStringLiteral("y"));
    // 100,000 nested groups would exhaust the stack of a parser that recursed once per group. The
    // text before the nest must survive and the text at its bottom must not appear; what becomes
    // of " tail" is left open.
    const QByteArray deep = "{\\rtf1 top" + QByteArray(100000, '{') + "inner" + QByteArray(100000, '}') + " tail}";
    const QString deepText = RtfReader::toPlainText(deep).value();
    EXPECT_TRUE(deepText.startsWith(u"top"));
    EXPECT_FALSE(deepText.contains(u"inner"));
    // The number has 20 digits and exceeds 64 bits, so reading it must cope with overflow. The
    // space after it only ends the control word, so the result is "z" without a leading blank.
    const QByteArray longWord = "{\\rtf1 \\" + QByteArray(5000, 'a') + "99999999999999999999 z}";
    EXPECT_EQ(RtfReader::toPlainText(longWord).value(), QStringLiteral("z"));
    // A \bin count larger than the remaining bytes swallows the rest of the input; the result is
    // an empty text, not a refusal.
    EXPECT_EQ(RtfReader::toPlainText("{\\rtf1 \\bin99999999 lost}").value(), QString());
    QString error;
    // Input that does not begin as RTF is the one case here that returns no value, and it must
    // also fill the error.
    EXPECT_FALSE(RtfReader::toPlainText("plain text", &error).has_value());
    EXPECT_FALSE(error.isEmpty());
}

// Gives each test its own temporary folder, as googletest builds a new fixture object per test.
// Equal file names in different tests therefore never meet, and the folder is deleted with the
// fixture.
class TextFileReaderTest : public ::testing::Test
{
protected:
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        // An ASSERT macro returns without a value, so it cannot be used in a function that returns
        // a QString; a failed open is recorded and the path is returned all the same.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        // The file is closed when f goes out of scope, so its bytes are on disk before the caller
        // can open the path.
        return path;
    }
    QTemporaryDir dir;
};

TEST_F(TextFileReaderTest, DecodesByContentTable)
{
    struct Case
    {
        const char *name;
        QString file;
        QByteArray bytes;
        QString text;
    };
    const QString chinese = QStringLiteral("第一课 Lesson one\r\n你好！");
    // Content decides before the name does: RTF in a .txt file is converted, and plain text in an
    // .rtf file is returned as it is. In the UTF-16 row, utf16() gives units in the machine's byte
    // order, so the FF FE mark fits a little-endian machine; the length is doubled because size()
    // counts two-byte units.
    const Case cases[] = {
        { "UTF-8", QStringLiteral("a.txt"), chinese.toUtf8(), chinese },
        { "UTF-8 with BOM", QStringLiteral("b.txt"), "\xEF\xBB\xBF" + chinese.toUtf8(), chinese },
        { "GBK", QStringLiteral("c.txt"), CodePage::toAnsi(chinese), chinese },
        { "UTF-16 with BOM",
            QStringLiteral("d.txt"),
            QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char *>(chinese.utf16()), chinese.size() * 2),
            chinese },
        { "RTF by extension",
            QStringLiteral("e.rtf"),
            R"({\rtf1\ansi\ansicpg936 \'c4\'e3\'ba\'c3\par})",
            QStringLiteral("你好\r\n") },
        { "RTF in a .txt name", QStringLiteral("f.txt"), R"({\rtf1 plain\par})", QStringLiteral("plain\r\n") },
        { "plain text in an .rtf name", QStringLiteral("g.RTF"), "just text", QStringLiteral("just text") },
        { "empty", QStringLiteral("h.txt"), QByteArray(), QString() },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        const auto text = TextFileReader::read(write(c.file, c.bytes), &error);
        ASSERT_TRUE(text.has_value()) << error.toStdString();
        EXPECT_EQ(*text, c.text);
    }
}

TEST_F(TextFileReaderTest, RefusesWithAChineseMessage)
{
    struct Case
    {
        const char *name;
        QString path;
        QString messagePart;
    };
    // The length is passed because the data holds zero bytes; without it the array would end at
    // the first one, after eight bytes.
    const QByteArray png("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16);
    // The files are written while the table is built, before the first read. A folder gets the
    // same message as a missing file, and the big file is one byte over the limit.
    const Case cases[] = {
        { "missing", dir.filePath(QStringLiteral("none.txt")), QStringLiteral("没有找到") },
        { "a folder", dir.path(), QStringLiteral("没有找到") },
        { "too big",
            write(QStringLiteral("big.txt"), QByteArray(TextFileReader::MaxBytes + 1, 'a')),
            QStringLiteral("太大") },
        { "binary", write(QStringLiteral("pic.txt"), png), QStringLiteral("不是文本文件") },
        { "binary named rtf", write(QStringLiteral("pic.rtf"), png), QStringLiteral("不是文本文件") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        EXPECT_FALSE(TextFileReader::read(c.path, &error).has_value());
        EXPECT_TRUE(error.contains(c.messagePart)) << error.toStdString();
    }
    // Exactly the limit is still read.
    EXPECT_TRUE(
        TextFileReader::read(write(QStringLiteral("max.txt"), QByteArray(TextFileReader::MaxBytes, 'a'))).has_value());
}

TEST_F(TextFileReaderTest, CountsLinesAsATextBoxBreaksThem)
{
    const qsizetype max = TextFileReader::MaxLines;
    // Repeats a line with its ending n times, so n is also the number of breaks in the text.
    const auto lines = [](qsizetype n, const QString &line, const QString &end) {
        QString text;
        for (qsizetype i = 0; i < n; ++i)
            text += line + end;
        return text;
    };
    struct Case
    {
        const char *name;
        QString text;
        bool tooMany;
    };
    // An ending break opens no extra line: exactly MaxLines lines with CR LF pass, but a single
    // "b" after them makes one too many. The last row would fail if CR and LF were counted
    // separately: with a limit of 1000 it has 501 breaks but 1002 break characters.
    const Case cases[] = {
        { "empty", QString(), false },
        { "one line without a break", QStringLiteral("one"), false },
        { "the most lines, each ending in CR LF", lines(max, QStringLiteral("a"), QStringLiteral("\r\n")), false },
        { "the most lines and a last one without a break",
            lines(max, QStringLiteral("a"), QStringLiteral("\r\n")) + QStringLiteral("b"),
            true },
        { "one break more, each a lone LF", lines(max + 1, QString(), QStringLiteral("\n")), true },
        { "lone CRs", lines(max + 1, QStringLiteral("a"), QStringLiteral("\r")), true },
        { "paragraph separators", lines(max + 1, QStringLiteral("a"), QString(QChar::ParagraphSeparator)), true },
        // A line separator breaks a line inside its paragraph, not the paragraph.
        { "line separators", lines(max + 1, QStringLiteral("a"), QString(QChar::LineSeparator)), false },
        { "CR LF counts once", lines(max / 2 + 1, QStringLiteral("a"), QStringLiteral("\r\n")), false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TextFileReader::hasTooManyLines(c.text), c.tooMany);
    }
}

TEST_F(TextFileReaderTest, AFileOfTooManyLinesIsRefusedLikeOneTooBig)
{
    // Short lines far inside the size limit, as a plain text and as an RTF of as many paragraphs.
    const qsizetype max = TextFileReader::MaxLines;
    QByteArray plain;
    QByteArray rtf = "{\\rtf1\\ansi ";
    // The loop runs up to and including max, so both files hold one line more than the limit.
    for (qsizetype i = 0; i <= max; ++i) {
        plain += "Go\r\n";
        rtf += "A\\par ";
    }
    rtf += '}';
    for (const QString &path :
        { write(QStringLiteral("lines.txt"), plain), write(QStringLiteral("paragraphs.rtf"), rtf) }) {
        SCOPED_TRACE(path.toStdString());
        QString error;
        EXPECT_FALSE(TextFileReader::read(path, &error).has_value());
        // Compares the whole message, so a refusal for size or for any other reason would not
        // pass.
        EXPECT_EQ(error, TextFileReader::TooManyLinesText);
    }
    // One line fewer is read.
    plain.chop(4);
    // The four bytes chopped off are one "Go" with its CR LF, which leaves exactly max lines.
    const std::optional<QString> text = TextFileReader::read(write(QStringLiteral("most.txt"), plain));
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(text->count(QStringLiteral("\r\n")), max);
}

} // namespace
