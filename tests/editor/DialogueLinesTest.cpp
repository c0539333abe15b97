// The line a click on a shown dialogue selects.

#include "editor/DialogueLines.h"

#include <gtest/gtest.h>

namespace {

using DialogueLines::lineAt;

struct Case
{
    const char *name;
    QString text;
    // The line expected at each caret position from 0 to the text's length, as its start and length.
    std::vector<std::pair<qsizetype, qsizetype>> lines;
};

TEST(DialogueLinesTest, TheCaretsOwnLineAtEveryPosition)
{
    // "Hi　嗨" is 4 positions, "Bye　再见" 6; each line ends in CR LF.
    const QString two = QStringLiteral("Hi\u3000嗨\r\nBye\u3000再见\r\n");
    const std::pair<qsizetype, qsizetype> first { 0, 4 };
    const std::pair<qsizetype, qsizetype> second { 6, 6 };
    const Case cases[] = {
        { "two lines with the final break",
            two,
            // 0..4 first line (4 is just before its CR), 5 lies between CR and LF, 6..12 the second line, 13
            // between its CR and LF, 14 past the final break: the last line.
            { first,
                first,
                first,
                first,
                first,
                first,
                second,
                second,
                second,
                second,
                second,
                second,
                second,
                second,
                second } },
        { "no final break", QStringLiteral("a\r\nbc"), { { 0, 1 }, { 0, 1 }, { 0, 1 }, { 3, 2 }, { 3, 2 }, { 3, 2 } } },
        { "one line", QStringLiteral("ab"), { { 0, 2 }, { 0, 2 }, { 0, 2 } } },
        { "empty line in the middle",
            QStringLiteral("a\r\n\r\nb"),
            { { 0, 1 }, { 0, 1 }, { 0, 1 }, { 3, 0 }, { 3, 0 }, { 5, 1 }, { 5, 1 } } },
        { "nothing", QString(), { { 0, 0 } } },
    };
    for (const Case &c : cases) {
        ASSERT_EQ(c.lines.size(), static_cast<size_t>(c.text.size() + 1)) << c.name;
        for (qsizetype caret = 0; caret <= c.text.size(); ++caret) {
            const DialogueLines::Span span = lineAt(c.text, caret);
            EXPECT_EQ(std::make_pair(span.start, span.length), c.lines[static_cast<size_t>(caret)])
                << c.name << " caret " << caret;
        }
    }
}

TEST(DialogueLinesTest, CaretsOutsideTheTextAreClamped)
{
    const QString text = QStringLiteral("ab\r\ncd\r\n");
    EXPECT_EQ(lineAt(text, -5).start, 0);
    EXPECT_EQ(lineAt(text, 99).start, 4);
    EXPECT_EQ(lineAt(text, 99).length, 2);
}

TEST(DialogueLinesTest, LinesByNumberAndTheNumberOfAPosition)
{
    const QString text = QStringLiteral("ab\r\n\r\ncd\r\n");
    // Line 1 is the empty line between the two; a number past the last line means the last line.
    const std::pair<qsizetype, qsizetype> spans[] = { { 0, 2 }, { 4, 0 }, { 6, 2 }, { 6, 2 } };
    for (qsizetype n = 0; n < 4; ++n) {
        const DialogueLines::Span span = DialogueLines::lineSpan(text, n);
        EXPECT_EQ(std::make_pair(span.start, span.length), spans[n]) << "line " << n;
    }
    EXPECT_EQ(DialogueLines::lineSpan(QString(), 3).length, 0);
    const qsizetype numbers[] = { 0, 0, 0, 0, 1, 1, 2, 2, 2, 2, 2 };
    for (qsizetype pos = 0; pos <= text.size(); ++pos)
        EXPECT_EQ(DialogueLines::lineNumberAt(text, pos), numbers[pos]) << "position " << pos;
}

} // namespace
