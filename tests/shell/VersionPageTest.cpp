/*
 * Checks how the text of a web page becomes a message about a newer program version or a notice.
 * The bytes go through decode, which reads at most 1024 of them and settles the character set,
 * then through parse, which cuts the text at its markers into a Content, and then through message,
 * which weighs that against the program's version and the current day. The table of cases runs
 * parse and message together on ready text, while other tests stop after parse or decode to look
 * at single fields and at the byte limit. The day is a parameter, so results do not depend on when
 * the tests run.
 */
#include "shell/VersionPage.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

using VersionPage::Message;

// The notice dates in the table lie around this day: 2026-01-05 is still shown, 2026-01-04 is not.
// Moving it means moving those dates too.
const QDate Today(2026, 1, 5);
const VersionNumber Program { 7, 0, 0 };
// Spells out the version held in Program, so the two must change together. Rows that pass another
// program version write their own tail.
const QString OwnVersionTail = QStringLiteral("    您现在使用的版本是V7.0.0,请按'确定'访问Marvolen主页下载最新版本");
const QString VisitHome = QStringLiteral("按'确定'将访问Marvolen主页");
const QString NewVersionTitle = QStringLiteral("Marvolen——新版本信息");
const QString NoticeTitle = QStringLiteral("Marvolen——重要通知");

// One page text, the version of the running program and the message expected from them. The title,
// text and opens fields count for nothing when shown is false, because the loop leaves the row
// before comparing them.
struct MessageCase
{
    const char *name;
    QString page;
    VersionNumber program;
    bool shown;
    QString title;
    QString text;
    // New-version rows keep this default. Rows that expect a notice alone must name Page::Program,
    // as their message leads to a different page.
    Message::Page opens = Message::Page::Download;
};

TEST(VersionPage, MessageTable)
{
    // Newer than Program by its last field, 7.0.1 against 7.0.0. It is kept apart because a later
    // row appends a notice to it and expects both texts in one message.
    const QString release = QStringLiteral("(V7.0.1)[2026-01-01]{修正了朗读的问题\r\n新增听写}*");
    const QString releaseMessage =
        QStringLiteral("Marvolen最新版本V7.0.1  发布日期2026-01-01\r\n修正了朗读的问题\r\n新增听写\r\n");
    const MessageCase cases[] = {
        { "new version", release, Program, true, NewVersionTitle, releaseMessage + OwnVersionTail },
        { "same version, no notice", QStringLiteral("(V7.0.0)[2025-12-01]{x}*"), Program, false, {}, {} },
        { "older page, future notice",
            QStringLiteral("(V6.9.9)[2025-01-01]{旧}* 其他文字 [*公告(D2026-03-01)重要通知：服务器迁移*]"),
            Program,
            true,
            NoticeTitle,
            QStringLiteral("重要通知：服务器迁移\r\n") + VisitHome,
            Message::Page::Program },
        { "notice dated today is still shown",
            QStringLiteral("(V7.0.0)[d]{t}*[*(D2026-01-05)重要通知：今天*]"),
            Program,
            true,
            NoticeTitle,
            QStringLiteral("重要通知：今天\r\n") + VisitHome,
            Message::Page::Program },
        { "notice dated before today",
            QStringLiteral("(V6.9.9)[d]{t}*[*(D2026-01-04)重要通知：昨天*]"),
            Program,
            false,
            {},
            {} },
        { "notice without the words, up to date",
            QStringLiteral("(V7.0.0)[d]{t}*[*(D2026-12-31)欢迎使用*]"),
            Program,
            false,
            {},
            {} },
        { "both: notice without the words joins the new-version message",
            release + QStringLiteral("[*(D2026-12-31)欢迎使用*]"),
            Program,
            true,
            NewVersionTitle,
            releaseMessage + QStringLiteral("欢迎使用\r\n") + OwnVersionTail },
        { "neither block", QStringLiteral("<html><body>Marvolen</body></html>"), Program, false, {}, {} },
        { "<br> everywhere",
            QStringLiteral("<br>(V7.<br>0.<br>1)<br>[2026-01-01]{第一行<br>第二行}*<br>"),
            Program,
            true,
            NewVersionTitle,
            QStringLiteral("Marvolen最新版本V7.0.1  发布日期2026-01-01\r\n第一行第二行\r\n") + OwnVersionTail },
        { "<br> that forms once another is removed",
            QStringLiteral("(V7.0.<b<br>r>1)[d]{t}*"),
            Program,
            true,
            NewVersionTitle,
            QStringLiteral("Marvolen最新版本V7.0.1  发布日期d\r\nt\r\n") + OwnVersionTail },
        { "garbage version compares as 0.0.0", QStringLiteral("(Vabc)[)]{x"), Program, false, {}, {} },
        { "unterminated version block", QStringLiteral("(V9.9.9 and nothing more"), Program, false, {}, {} },
        { "a \")[\" before the version block leaves the version unread",
            QStringLiteral("说明)[见下文 (V9.9.9)[2026-01-01]{t}*"),
            Program,
            false,
            {},
            {} },
        { "markup in the notice stays text",
            QStringLiteral("(V1.0.0)[d]{t}*[*(D2026-02-01)<b>重要通知</b><script>alert(1)</script>*]"),
            Program,
            true,
            NoticeTitle,
            QStringLiteral("<b>重要通知</b><script>alert(1)</script>\r\n") + VisitHome,
            Message::Page::Program },
        { "fields compare as numbers: 7.0.10 is newer than 7.0.9",
            QStringLiteral("(V7.0.10)[d]{t}*"),
            VersionNumber { 7, 0, 9 },
            true,
            NewVersionTitle,
            QStringLiteral("Marvolen最新版本V7.0.10  发布日期d\r\nt\r\n")
                + QStringLiteral("    您现在使用的版本是V7.0.9,请按'确定'访问Marvolen主页下载最新版本") },
        { "fields compare as numbers: 7.0.9 is older than 7.0.10",
            QStringLiteral("(V7.0.9)[d]{t}*"),
            VersionNumber { 7, 0, 10 },
            false,
            {},
            {} },
        { "a newer major number wins over smaller minor numbers",
            QStringLiteral("(V8.0.0)[d]{t}*"),
            VersionNumber { 7, 9, 9 },
            true,
            NewVersionTitle,
            QStringLiteral("Marvolen最新版本V8.0.0  发布日期d\r\nt\r\n")
                + QStringLiteral("    您现在使用的版本是V7.9.9,请按'确定'访问Marvolen主页下载最新版本") },
    };
    // The rows are independent of each other, as parse and message get everything they use as
    // arguments.
    for (const MessageCase &c : cases) {
        SCOPED_TRACE(c.name);
        const auto message = VersionPage::message(VersionPage::parse(c.page), c.program, Today);
        // An ASSERT leaves the whole test, so after a wrong answer here the later rows do not run.
        // The trace above names the row that failed.
        ASSERT_EQ(message.has_value(), c.shown);
        // A row that rightly gives no message is done; going on would dereference an empty
        // optional.
        if (!message)
            continue;
        EXPECT_EQ(message->title, c.title);
        EXPECT_EQ(message->text, c.text);
        EXPECT_EQ(message->page, c.opens);
    }
}

TEST(VersionPage, ParsesTheFieldsWhereTheMarkersSay)
{
    // The second version block at the end proves that the first one counts: 12.3.45 is read, not
    // 1.0.0. The words between "[*" and "(D" belong to neither the notice date nor its text.
    const VersionPage::Content c = VersionPage::parse(
        QStringLiteral("前言 (V12.3.45)[2026-02-01]{说明}* 中间 [*标题(D2026-02-02)通知正文*] (V1.0.0)[x]{y}*"));
    EXPECT_TRUE(c.hasVersionBlock);
    EXPECT_EQ(c.versionText, QStringLiteral("12.3.45"));
    EXPECT_EQ(c.version, (VersionNumber { 12, 3, 45 }));
    EXPECT_EQ(c.releaseDate, QStringLiteral("2026-02-01"));
    EXPECT_EQ(c.releaseText, QStringLiteral("说明"));
    EXPECT_TRUE(c.hasNotice);
    EXPECT_EQ(c.noticeDate, QStringLiteral("2026-02-02"));
    EXPECT_EQ(c.noticeText, QStringLiteral("通知正文"));
}

TEST(VersionPage, IncompleteBlocksReadAsEmpty)
{
    // No end of the release text: the date is read, the text and the notice are not.
    VersionPage::Content c = VersionPage::parse(QStringLiteral("(V7.1)[2026-01-01]{no end"));
    // A missing field counts as 0, so 7.1 reads as 7.1.0.
    EXPECT_EQ(c.version, (VersionNumber { 7, 1, 0 }));
    EXPECT_EQ(c.releaseDate, QStringLiteral("2026-01-01"));
    EXPECT_TRUE(c.releaseText.isEmpty());
    EXPECT_FALSE(c.hasNotice);
    // The date and the text lie between the first markers of their kind on the page.
    c = VersionPage::parse(QStringLiteral("]{ (V7.0.1)[2026-01-01]{t}*"));
    // The first "]{" stands at the very start, before the first ")[", so no date can lie between
    // them and it stays empty. The release text starts right behind that same "]{" and runs to the
    // first "}*", which takes in the whole version block.
    EXPECT_EQ(c.version, (VersionNumber { 7, 0, 1 }));
    EXPECT_TRUE(c.releaseDate.isEmpty());
    EXPECT_EQ(c.releaseText, QStringLiteral(" (V7.0.1)[2026-01-01]{t"));
    // A notice without its end marker is no notice.
    c = VersionPage::parse(QStringLiteral("(V7.0.0)[d]{t}*[*(D2099-01-01)重要通知"));
    EXPECT_FALSE(c.hasNotice);
}

TEST(VersionPage, OnlyTheFirst1024BytesAreRead)
{
    // The block is 24 bytes of plain ASCII, so the paddings below place it to the byte.
    const QByteArray block = QByteArrayLiteral("(V9.0.0)[2026-01-01]{t}*");
    // Only the "(" of the version block lies within the limit: not seen.
    QByteArray late = QByteArray(1023, ' ') + block;
    EXPECT_FALSE(VersionPage::parse(VersionPage::decode(late)).hasVersionBlock);
    // Straddling the limit: the version is seen, the end of the block is not.
    QByteArray straddling = QByteArray(1024 - 12, ' ') + block;
    const VersionPage::Content c = VersionPage::parse(VersionPage::decode(straddling));
    EXPECT_TRUE(c.hasVersionBlock);
    EXPECT_EQ(c.version, (VersionNumber { 9, 0, 0 }));
    EXPECT_TRUE(c.releaseText.isEmpty());
    // A Chinese character cut at the limit is dropped, not turned into a stray sign.
    const QByteArray cut = QByteArray(1023, 'a') + QStringLiteral("中").toUtf8();
    const QString text = VersionPage::decode(cut);
    EXPECT_EQ(text, QString(1023, QLatin1Char('a')));
}

TEST(VersionPage, DecodesTheChineseCodePage)
{
    // Six bytes at two per character, written in hex because the source file itself is UTF-8.
    const QByteArray gbk = QByteArray("(V7.0.1)[2026-01-01]{") + QByteArray::fromHex("d0c2b0e6b1be") + "}*";
    // Named by the content type, and recognised when the bytes are no UTF-8.
    for (const QByteArray &type : { QByteArray("text/plain; charset=GB2312"), QByteArray("text/html") }) {
        const VersionPage::Content c = VersionPage::parse(VersionPage::decode(gbk, type));
        EXPECT_EQ(c.releaseText, QStringLiteral("新版本")) << type.constData();
    }
    // A GBK character cut at the limit is dropped.
    const QByteArray cut = QByteArray(1023, 'a') + QByteArray::fromHex("d0c2");
    EXPECT_EQ(VersionPage::decode(cut, "text/plain; charset=gbk"), QString(1023, QLatin1Char('a')));
}

TEST(VersionPage, GarbageNeverBreaksTheParser)
{
    QByteArray noise;
    // A fixed seed gives the same noise on every run, so a failure can be repeated.
    quint32 state = 12345;
    for (int i = 0; i < 4000; ++i) {
        // Unsigned arithmetic wraps at 32 bits by definition, which this generator relies on.
        state = state * 1103515245u + 12345u;
        // The top byte is taken because the low bits of such a generator repeat after short
        // periods.
        noise.append(static_cast<char>(state >> 24));
    }
    // The starts run from 0 to 2910, so even the last slice has 1090 bytes and fills the 1024 that
    // are read.
    for (qsizetype start = 0; start < 3000; start += 97) {
        // Nothing is compared here; getting through every slice without a crash is the result.
        const VersionPage::Content c = VersionPage::parse(VersionPage::decode(noise.mid(start)));
        (void)VersionPage::message(c, Program, Today);
    }
    // Markers whose ends come before their beginnings: the first ")[" precedes the first "(V", so
    // a length taken as end minus start would be negative.
    const VersionPage::Content markers = VersionPage::parse(QStringLiteral(")[(V]{}*[*(D)*]*]}*)[(V"));
    EXPECT_TRUE(markers.hasVersionBlock);
}

TEST(VersionPage, LeadingNumber)
{
    EXPECT_EQ(VersionPage::leadingNumber(u"7"), 7);
    // Leading spaces are skipped and reading stops at the first character that is no digit.
    EXPECT_EQ(VersionPage::leadingNumber(u"  12abc"), 12);
    EXPECT_EQ(VersionPage::leadingNumber(u"abc"), 0);
    EXPECT_EQ(VersionPage::leadingNumber(u""), 0);
    // A sign is no digit, so the number ends before it starts and the result is 0, not -3 or 3.
    EXPECT_EQ(VersionPage::leadingNumber(u"-3"), 0);
    // A number far beyond 16 bits is read whole; beyond 64 bits it saturates instead of wrapping.
    EXPECT_EQ(VersionPage::leadingNumber(u"70000"), 70000);
    // Wrapping could make a huge version field look small or negative and so older than the
    // program's; the largest value keeps the order right.
    EXPECT_EQ(VersionPage::leadingNumber(u"99999999999999999999999"), std::numeric_limits<qint64>::max());
}

} // namespace
