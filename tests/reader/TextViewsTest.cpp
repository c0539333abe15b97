// The reader's text rules: the two views, the runs FormatText gives fonts and colours, keyword matches, speeds.

#include "reader/TextViews.h"

#include <gtest/gtest.h>

namespace {

using FormatRun = TextViews::Run;

struct ViewCase
{
    const char *name;
    QString text;
    QString english;
    QString chinese;
};

TEST(TextViews, EnglishAndChineseViews)
{
    const QList<ViewCase> cases {
        { "library lines",
            QStringLiteral(" Hello!　你好！\r\n How are you?　你好吗？\r\n"),
            QStringLiteral(" Hello!\r\n How are you?\r\n"),
            QStringLiteral("　你好！\r\n　你好吗？\r\n") },
        // Lines without Chinese after the last Chinese one stay in the English view.
        { "English after the last Chinese line",
            QStringLiteral("Title\r\nGood morning. 早上好。\r\nThe end.\r\nReally."),
            QStringLiteral("Title\r\nGood morning. \r\nThe end.\r\nReally.\r\n"),
            QStringLiteral("早上好。\r\n") },
        { "English-only text",
            QStringLiteral("One line.\r\nTwo lines."),
            QStringLiteral("One line.\r\nTwo lines.\r\n"),
            QString() },
        // A Chinese-only paragraph leaves an empty line in the English view.
        { "Chinese-only text",
            QStringLiteral("第一课\r\n你好"),
            QStringLiteral("\r\n"),
            QStringLiteral("第一课\r\n你好\r\n") },
        { "middle dot and curly quotes are double-byte",
            QStringLiteral("Mr·Li said “hi”"),
            QStringLiteral("Mr\r\n"),
            QStringLiteral("·Li said “hi”\r\n") },
        { "empty text", QString(), QStringLiteral("\r\n"), QString() },
    };
    for (const ViewCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TextViews::englishView(c.text), c.english);
        EXPECT_EQ(TextViews::chineseView(c.text), c.chinese);
    }
}

TEST(TextViews, FormattedTextAppendsALineEndAndShowsTheMiddleDotAsAFullStop)
{
    EXPECT_EQ(TextViews::formattedText(QStringLiteral("Mr·Li")), QStringLiteral("Mr.Li\r\n"));
    EXPECT_EQ(TextViews::formattedText(QStringLiteral("a\r\nb")), QStringLiteral("a\r\nb"));
}

TEST(TextViews, FormatRunsOnAMixedText)
{
    // " Hi　嗨\r\n" then a Chinese-only line, then English after the last Chinese part.
    const QString t = QStringLiteral(" Hi　嗨\r\n你好\r\nBye\r\n");
    const QList<FormatRun> expected {
        { 0, 3, false }, // " Hi"
        { 3, 2, true }, // "　嗨"
        { 5, 2, false }, // the CR LF before the Chinese-only line
        { 7, 2, true }, // "你好"
        // "\r\nBye\r\n" keeps the box's own font and colour
    };
    EXPECT_EQ(TextViews::formatRuns(t), expected);
    // Without any Chinese the whole text is one English run.
    EXPECT_EQ(TextViews::formatRuns(QStringLiteral("Only English\r\n")), (QList<FormatRun> { { 0, 14, false } }));
    EXPECT_TRUE(TextViews::formatRuns(QString()).isEmpty());
}

TEST(TextViews, KeywordMatchesFindAdjacentOccurrencesCaseIgnored)
{
    struct Case
    {
        QString text;
        QString keyword;
        QList<qsizetype> starts;
    };
    const QList<Case> cases {
        { QStringLiteral("abab"), QStringLiteral("ab"), { 0, 2 } },
        { QStringLiteral("I don't know. DON'T go."), QStringLiteral("don't"), { 2, 14 } },
        { QStringLiteral("aaa"), QStringLiteral("aa"), { 0 } },
        { QStringLiteral("你好，你好"), QStringLiteral(" 你好 "), { 0, 3 } },
        { QStringLiteral("text"), QStringLiteral("   "), {} },
        { QStringLiteral("text"), QStringLiteral("none"), {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString() + " / " + c.keyword.toStdString());
        EXPECT_EQ(TextViews::keywordMatches(c.text, c.keyword), c.starts);
    }
}

TEST(ReaderSpeeds, IndexRoundsHalfToEvenAndStaysInTheList)
{
    const QList<std::pair<double, int>> cases {
        { 220, 0 },
        { 180, 1 },
        { 140, 2 },
        { 100, 3 },
        { 60, 4 }, // the five speeds
        { 160, 2 },
        { 120, 2 },
        { 80, 4 },
        { 150, 2 },
        { 200, 0 }, // halves to even
        { 250, 0 },
        { 1e9, 0 },
        { 0, 4 },
        { -5e9, 4 }, // any stored speed lands in the list
    };
    for (const auto &[speed, index] : cases) {
        SCOPED_TRACE(speed);
        EXPECT_EQ(ReaderSpeeds::indexOfSpeed(speed), index);
    }
    EXPECT_EQ(ReaderSpeeds::speedOfIndex(2), 140);
}

} // namespace
