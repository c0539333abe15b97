#include "shell/PageOpener.h"

#include "RecordingPageOpener.h"
#include "support/ScriptedPrompt.h"
#include "support/TempDataFolder.h"

#include <QDir>
#include <QFile>

#include <functional>
#include <gtest/gtest.h>

// A desktop without a launcher (no xdg-open, or none that finds a program) cannot hand over the program's own
// files and folders: the learner is told that no program to open them is set up, not that the file is wrong.
TEST(PageOpenerTest, OwnFilesAndFoldersWithoutALauncherSayThatNoProgramIsSetUp)
{
    TempDataFolder folder;
    const QString file = folder.filePath(QStringLiteral("help.html"));
    ASSERT_TRUE(TempDataFolder::writeFile(file, "<html></html>"));
    const QString subfolder = folder.filePath(QStringLiteral("voice"));
    ASSERT_TRUE(QDir().mkpath(subfolder));

    const struct
    {
        const char *what;
        std::function<bool()> open;
        QString path;
    } cases[] = {
        { "file",
            [&] {
                return ShellOpen::openLocalFile(file);
            },
            file },
        { "folder",
            [&] {
                return ShellOpen::openFolder(subfolder);
            },
            subfolder },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        RecordingPageOpener opener;
        opener.setRefusing(true);
        ScriptedPrompt prompt;
        EXPECT_FALSE(c.open());
        ASSERT_EQ(opener.opened().size(), 1);
        ASSERT_EQ(prompt.shown().size(), 1);
        const QString text = prompt.shown().first().text;
        EXPECT_TRUE(text.contains(QStringLiteral("没有设置用来打开文件的程序"))) << text.toStdString();
        EXPECT_TRUE(text.contains(c.path)) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("找不到"))) << text.toStdString();
    }

    // With a launcher the same calls open quietly; a file that is really missing still says so.
    RecordingPageOpener opener;
    ScriptedPrompt prompt;
    EXPECT_TRUE(ShellOpen::openLocalFile(file));
    EXPECT_TRUE(ShellOpen::openFolder(subfolder));
    EXPECT_TRUE(prompt.shown().isEmpty());
    EXPECT_FALSE(ShellOpen::openLocalFile(folder.filePath(QStringLiteral("missing.html"))));
    ASSERT_EQ(prompt.shown().size(), 1);
    EXPECT_TRUE(prompt.shown().first().text.contains(QStringLiteral("找不到文件")));
    EXPECT_EQ(opener.opened().size(), 2);
}
