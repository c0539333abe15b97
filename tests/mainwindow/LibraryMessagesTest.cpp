/*
 * Checks how a library error is told to the user and when the download page is opened. The first
 * test gets a real error by connecting in an empty folder; the second feeds in errors made by
 * hand, one for each row of a table. ScriptedPrompt answers the message box and records what was
 * shown, and a lambda receives the page's address, so both can be counted.
 */
#include "mainwindow/LibraryMessages.h"

#include "library/LibraryConnections.h"
#include "support/ScriptedPrompt.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Kind = LibraryError::Kind;
using LibrarySchema::Library;

const QString DownloadPage = QStringLiteral("https://download.example/full");

TEST(LibraryMessages, NoMainLibraryShowsTheMessageOpensTheDownloadPageAndFails)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ScriptedPrompt prompt;
    prompt.answerNext(MsgBoxResult::Cancel);
    QList<QUrl> opened;
    LibraryConnections c(dir.path());
    LibraryError error;
    // The folder is empty, so connecting fails and fills in the error that the message is made
    // from.
    EXPECT_FALSE(c.Connect2Mdb(&error));
    LibraryMessages::show(error, DownloadPage, [&](const QUrl &url) {
        opened.append(url);
    });
    EXPECT_FALSE(c.cnMain().isOpen());
    // A failed connection must not leave a newly made file under the main library's name.
    EXPECT_FALSE(QFile::exists(dir.filePath(QString::fromLatin1(LibrarySchema::MainLibraryFile))));
    ASSERT_EQ(prompt.shown().size(), 1);
    const MsgBoxRequest &box = prompt.shown().first();
    EXPECT_EQ(box.title, QStringLiteral("Marvolen错误提示"));
    EXPECT_EQ(box.style, MsgBoxStyle::OkCancel | MsgBoxStyle::Information);
    // The box opens with the cause and closes with the advice; what stands between them is left
    // open.
    EXPECT_TRUE(box.text.startsWith(error.reason));
    EXPECT_TRUE(
        box.text.endsWith(QStringLiteral("\n数据库连接错误！请重新安装Marvolen最新版本。 按'确定'将到下载站下载。\n\n"
                                         "进入下载站页面后，将屏幕拉到最下面，可以看到类似 '本地下载'的字样，\n"
                                         "用鼠标选择一个即可下载，如果某个点无法下载，可以选择另外一个。")));
    ASSERT_EQ(opened.size(), 1); // whichever button was pressed
    EXPECT_EQ(opened.first(), QUrl(DownloadPage));
}

TEST(LibraryMessages, EachErrorHasItsBoxAndOnlyTheMainLibrarysReinstallOpensThePage)
{
    const struct
    {
        Library library;
        Kind kind;
        QString title; // empty: no box
        int style;
        bool page;
    } cases[] = {
        { Library::Main, Kind::None, QString(), 0, false },
        { Library::Main, Kind::Reinstall, QStringLiteral("Marvolen错误提示"), MsgBoxStyle::OkCancel, true },
        { Library::Main, Kind::Cause, QStringLiteral("Marvolen错误提示"), MsgBoxStyle::OkOnly, false },
        { Library::VoiceText, Kind::OldData, QStringLiteral("Marvolen-提示"), MsgBoxStyle::OkOnly, false },
        { Library::MyText, Kind::Reinstall, QStringLiteral("Marvolen"), MsgBoxStyle::OkOnly, false },
        { Library::MyText, Kind::Cause, QStringLiteral("Marvolen"), MsgBoxStyle::OkOnly, false },
    };
    for (const auto &c : cases) {
        // Puts library and kind into one number for the failure text: library 2 with kind 1 reads
        // as 21.
        SCOPED_TRACE(static_cast<int>(c.library) * 10 + static_cast<int>(c.kind));
        // Made anew for each row, so the count of boxes belongs to that row alone.
        ScriptedPrompt prompt;
        int pages = 0;
        LibraryError error;
        error.library = c.library;
        error.kind = c.kind;
        error.reason = QStringLiteral("原因");
        // Differs from the reason, so the check on the box shows that text is displayed and not
        // reason.
        error.text = QStringLiteral("原因和办法");
        LibraryMessages::show(error, DownloadPage, [&](const QUrl &) {
            ++pages;
        });
        EXPECT_EQ(pages, c.page ? 1 : 0);
        if (c.title.isEmpty()) {
            EXPECT_TRUE(prompt.shown().isEmpty());
            continue;
        }
        ASSERT_EQ(prompt.shown().size(), 1);
        EXPECT_EQ(prompt.shown().first().title, c.title);
        // The table holds only the buttons; the information icon is expected in every box.
        EXPECT_EQ(prompt.shown().first().style, c.style | MsgBoxStyle::Information);
        EXPECT_EQ(prompt.shown().first().text, error.text);
    }

    // Without a shell the message still shows; there is no page to open.
    ScriptedPrompt prompt;
    LibraryError error;
    error.kind = Kind::Reinstall;
    error.text = QStringLiteral("原因和办法");
    LibraryMessages::show(error, nullptr);
    EXPECT_EQ(prompt.shown().size(), 1);
}

} // namespace
