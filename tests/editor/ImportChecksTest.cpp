// The checks a new dialogue or article passes: their order, the line split and the pair rules.

#include "editor/ImportChecks.h"

#include <gtest/gtest.h>

namespace {

using namespace ImportChecks;

// Turns a check's result into printable text. The tables' nullptr is mapped to the same
// "(passes)", so a row that should pass and one that should fail go through one comparison.
std::string text(const std::optional<QString> &message)
{
    return message ? message->toStdString() : std::string("(passes)");
}

// Rows that break two rules at once fix which message wins; the others cover each rule alone and
// its limits.
TEST(ImportChecksTest, SceneNamesInTheOrderTheyAreChecked)
{
    // The limit counts characters, not bytes: fifty of these pass although they take 150 bytes in
    // UTF-8, and one more is refused.
    const QString fifty(50, QChar(u'长'));
    const QString fiftyOne(51, QChar(u'长'));
    struct Case
    {
        QString big;
        QString small;
        const char *expected; // nullptr: passes
    };
    // Names are trimmed before they are compared, so a prompt or the reserved name is caught with
    // blanks around it. The reserved name must match whole: with one more character it passes.
    const Case cases[] = {
        { QStringLiteral("日常"), QStringLiteral("问候"), nullptr },
        { QStringLiteral("  日常 "), QStringLiteral(" 问候  "), nullptr }, // blanks are trimmed away
        { QString(), QStringLiteral("问候"), "大小情景不能为空" },
        { QStringLiteral("日常"), QStringLiteral("   "), "大小情景不能为空" },
        // The boxes' prompts are no names.
        { QStringLiteral("请输入或选择大情景"), QStringLiteral("问候"), "大小情景不能为空" },
        { QStringLiteral("日常"), QStringLiteral("请输入或选择小情景"), "大小情景不能为空" },
        { QStringLiteral("日常"), QStringLiteral("请输入小情景"), "大小情景不能为空" },
        { QStringLiteral("日常"), QStringLiteral("请输入或选择大情景"), "大小情景不能为空" },
        // Empty before numeric, numeric before too long.
        { QStringLiteral("2010"), QString(), "大小情景不能为空" },
        { QStringLiteral("2010"), QStringLiteral("问候"), "大情景不能全为数字" },
        { QStringLiteral(" -3.5 "), QStringLiteral("问候"), "大情景不能全为数字" },
        { QStringLiteral("1e3"), fiftyOne, "大情景不能全为数字" },
        // The old runtime's wider number test: group commas, hexadecimal, D exponents, full-width digits.
        { QStringLiteral("1,000"), QStringLiteral("问候"), "大情景不能全为数字" },
        { QStringLiteral("&H10"), QStringLiteral("问候"), "大情景不能全为数字" },
        { QStringLiteral("1d2"), QStringLiteral("问候"), "大情景不能全为数字" },
        { QStringLiteral("２０１０"), QStringLiteral("问候"), "大情景不能全为数字" },
        { QStringLiteral("2010年"), QStringLiteral("2010"), nullptr }, // only the big scene must not be a number
        { fifty, fifty, nullptr },
        { fiftyOne, QStringLiteral("问候"), "大小情景字符不能超过50个" },
        { QStringLiteral("日常"), fiftyOne, "大小情景字符不能超过50个" },
        // The version row's name is the library's own.
        { QStringLiteral(" 版本号 "), QStringLiteral("4.5.0"), "“版本号”是情景库的保留名称，请更换大情景" },
        { QStringLiteral("版本号二"), QStringLiteral("问候"), nullptr },
    };
    for (const Case &c : cases) {
        // The rows have no names of their own, so the trace shows the inputs.
        SCOPED_TRACE(c.big.toStdString() + " / " + c.small.toStdString());
        EXPECT_EQ(text(sceneNamesProblem(c.big, c.small)), c.expected ? c.expected : "(passes)");
    }
}

// Both checks run on every row, whatever the first one says. A row can therefore expect two
// messages: a title of 51 characters with no type fails the length check for its title and the
// emptiness check for its type.
TEST(ImportChecksTest, ArticleNamesLengthsFirstThenEmptiness)
{
    const QString fiftyOne(51, QChar(u'题'));
    struct Case
    {
        QString title;
        QString type;
        const char *lengths; // checked before the text is touched
        const char *empties; // checked after
    };
    // In both checks the title comes before the type: with two long names, or two empty ones, the
    // message is about the title. A box still showing its prompt counts as empty.
    const Case cases[] = {
        { QStringLiteral("A Mistake"), QStringLiteral("样例"), nullptr, nullptr },
        // A long title is refused before anything else, even with the type still empty.
        { fiftyOne, QString(), "标题字符不能超过50个", "请填写文档的类型" },
        { QStringLiteral("A"), fiftyOne, "类型字符不能超过50个", nullptr },
        { fiftyOne, fiftyOne, "标题字符不能超过50个", nullptr },
        { QStringLiteral("  "), QStringLiteral("样例"), nullptr, "请填写文档的标题" },
        { QStringLiteral("请输入标题"), QStringLiteral("样例"), nullptr, "请填写文档的标题" },
        { QString(), QString(), nullptr, "请填写文档的标题" },
        { QStringLiteral("A"), QString(), nullptr, "请填写文档的类型" },
        { QStringLiteral("A"), QStringLiteral(" 请输入或选择文档类型 "), nullptr, "请填写文档的类型" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title.toStdString() + " / " + c.type.toStdString());
        EXPECT_EQ(text(articleLengthProblem(c.title, c.type)), c.lengths ? c.lengths : "(passes)");
        EXPECT_EQ(text(articleEmptyProblem(c.title, c.type)), c.empties ? c.empties : "(passes)");
    }
    // Each full-width space becomes two plain ones, so the indent of two turns into four and the
    // single one into two; the line break stays.
    EXPECT_EQ(articleText(QStringLiteral("\u3000\u3000Once.\r\n\u3000It's.")), QStringLiteral("    Once.\r\n  It's."));
}

// Builds alternating English and Chinese lines, numbered from 0 and with no final break. An even
// count gives complete pairs; an odd count ends in an English line numbered count - 1.
QString lines(qsizetype count)
{
    QStringList all;
    for (qsizetype i = 0; i < count; ++i)
        all << (i % 2 == 0 ? QStringLiteral("Line %1.").arg(i) : QStringLiteral("第%1行。").arg(i));
    return all.join(QStringLiteral("\r\n"));
}

// The table covers what is kept and where each line starts; the generated texts after it cover the
// limit on the number of lines.
TEST(ImportChecksTest, TheSplitCutsTrailingBreaksSkipsBlankLinesAndStopsAt499)
{
    struct Case
    {
        const char *name;
        QString text;
        QString kept; // the text left in the box
        QStringList lines;
        // Offsets into the kept text, CR and LF counted as one position each.
        QList<qsizetype> starts;
        const char *problem;
    };
    // Only trailing breaks are cut; leading blank lines stay in the text and push the offsets on.
    // In the third row "Hi." starts at 6, after a break, two blanks and another break (2 + 2 + 2),
    // and "你好。" at 11, after three characters and a break.
    const Case cases[] = {
        { "one line only",
            QStringLiteral("Hello."),
            QStringLiteral("Hello."),
            {},
            {},
            "不能只有一句话，要求一句英文一句中文" },
        { "one line and its breaks",
            QStringLiteral("Hello.\r\n\r\n"),
            QStringLiteral("Hello."),
            {},
            {},
            "不能只有一句话，要求一句英文一句中文" },
        { "blank lines between and around pairs",
            QStringLiteral("\r\n  \r\nHi.\r\n你好。\r\n\t\r\n\u3000\r\nBye.\r\n再见。\r\n\r\n"),
            QStringLiteral("\r\n  \r\nHi.\r\n你好。\r\n\t\r\n\u3000\r\nBye.\r\n再见。"),
            { QStringLiteral("Hi."), QStringLiteral("你好。"), QStringLiteral("Bye."), QStringLiteral("再见。") },
            { 6, 11, 22, 28 },
            nullptr },
        { "lines are taken as they stand; the last one whole",
            QStringLiteral(" It's. \r\n 是的 \r\n\r\nx"),
            QStringLiteral(" It's. \r\n 是的 \r\n\r\nx"),
            { QStringLiteral(" It's. "), QStringLiteral(" 是的 "), QStringLiteral("x") },
            { 0, 9, 17 },
            nullptr },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Split split = splitTextLines(c.text);
        EXPECT_EQ(split.text, c.kept);
        EXPECT_EQ(text(split.problem), c.problem ? c.problem : "(passes)");
        QStringList texts;
        QList<qsizetype> starts;
        for (const Line &line : split.lines) {
            texts << line.text;
            starts << line.start;
            // Checks each offset against the text itself, since a mark placed by start and length
            // must cover exactly this line.
            EXPECT_EQ(split.text.mid(line.start, line.text.size()), line.text);
        }
        EXPECT_EQ(texts, c.lines);
        EXPECT_EQ(starts, c.starts);
    }

    // 498 lines make 249 pairs; 499 lines pass the split and leave the last English line alone; a 500th line,
    // even after blank lines, is too many.
    const Split full = splitTextLines(lines(498));
    ASSERT_FALSE(full.problem);
    EXPECT_EQ(checkPairs(full.lines).pairs.size(), 249);
    const Split odd = splitTextLines(lines(499) + QStringLiteral("\r\n\r\n  \r\n"));
    ASSERT_FALSE(odd.problem);
    // The 499 lines fill 249 pairs with numbers 0 to 497, which leaves number 498 without its
    // Chinese.
    const Pairs oddPairs = checkPairs(odd.lines);
    ASSERT_TRUE(oddPairs.problem);
    EXPECT_EQ(oddPairs.problem->message, QStringLiteral("该行英文之后缺少中文"));
    EXPECT_EQ(odd.text.mid(oddPairs.problem->start, oddPairs.problem->length), QStringLiteral("Line 498."));
    // The blank lines are not counted, but the "x" after them is the 500th line with text.
    EXPECT_EQ(text(splitTextLines(lines(499) + QStringLiteral("\r\n\r\nx")).problem),
        "文档过长，已超出处理能力，请减少一些文本");
}

// A problem carries a position as well as a message, so the tests check where the mark goes and
// not just which rule failed.
TEST(ImportChecksTest, PairRulesMarkTheOffendingLineAtItsOwnPlace)
{
    struct Case
    {
        const char *name;
        QString text;
        const char *message; // nullptr: every pair passes
        qsizetype start; // of the marked line
        qsizetype length;
    };
    // In the row with "Hi." three times, the last one starts at 15: 3 + 2 for the first line, 3 +
    // 2 for the Chinese, 3 + 2 for the second "Hi.". Looking the text up again would find position
    // 0 and mark a good line.
    const Case cases[] = {
        { "two good pairs", QStringLiteral("It's me.\r\n是我。\r\nOK\r\n好"), nullptr, 0, 0 },
        { "a full-width comma in English", QStringLiteral("Hi，Tom.\r\n嗨，汤姆。"), "该行应该是英文", 0, 7 },
        { "curly quotes are double-byte", QStringLiteral("“Hi.”\r\n嗨。"), "该行应该是英文", 0, 5 },
        { "a Chinese line in ASCII", QStringLiteral("Hi.\r\nni hao."), "该行应该是中文", 5, 7 },
        { "an odd last line", QStringLiteral("Hi.\r\n嗨。\r\nBye."), "该行英文之后缺少中文", 9, 4 },
        // The same text stands earlier in a good pair: the mark goes to the offending line itself.
        { "an identical earlier line", QStringLiteral("Hi.\r\n你好。\r\nHi.\r\nHi."), "该行应该是中文", 15, 3 },
        { "an identical earlier English line",
            QStringLiteral("Hi.\r\n你好。\r\n\r\nHi."),
            "该行英文之后缺少中文",
            12,
            3 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Split split = splitTextLines(c.text);
        // The pair rules get only lines that the split has accepted, so a row must have at least
        // two lines with text.
        ASSERT_FALSE(split.problem);
        const Pairs pairs = checkPairs(split.lines);
        if (!c.message) {
            EXPECT_FALSE(pairs.problem);
            EXPECT_EQ(pairs.pairs.size(), split.lines.size() / 2);
            // The expected first pair is written out for the single passing row; another passing
            // row would have to begin with the same pair or bring its own.
            EXPECT_EQ(
                pairs.pairs.first(), (DialogueLines::Pair { QStringLiteral("It's me."), QStringLiteral("是我。") }));
            continue;
        }
        // Stops the test before an empty problem is read below.
        ASSERT_TRUE(pairs.problem);
        EXPECT_EQ(pairs.problem->message, QString::fromUtf8(c.message));
        EXPECT_EQ(pairs.problem->start, c.start);
        EXPECT_EQ(pairs.problem->length, c.length);
    }
}

} // namespace
