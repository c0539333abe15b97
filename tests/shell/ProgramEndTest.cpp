// The program's end: on a signal with a message box open and a full disk, and through the menu's exit on a full
// disk.

#include "platform/ProgramEnd.h"

#include "mainwindow/MainWindowFixture.h"
#include "platform/QuitSignals.h"
#include "platform/database/Connection.h"
#include "shell/CommandMenuWindow.h"
#include "shell/frmTips.h"
#include "startup/ModPublic.h"
#include "support/FullDisk.h"

#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <gtest/gtest.h>
#include <optional>

namespace {

// A window of the program that reads the main library as it closes, as the editor and the reader do.
class LibraryReadingWindow final : public Form
{
public:
    LibraryReadingWindow(frmMarvolen &main, bool &libraryOpenAtUnload)
        : m_main(main)
        , m_libraryOpenAtUnload(libraryOpenAtUnload)
    { }

protected:
    void Form_QueryUnload(bool &cancel) override
    {
        // The window asks first (as dictation does half-way); the answer that nobody gives keeps it.
        cancel = MsgBox(QStringLiteral("确定要关闭吗？"), MsgBoxStyle::OkCancel) != MsgBoxResult::Ok;
    }
    void Form_Unload(bool &) override { m_libraryOpenAtUnload = m_main.session().cnMain().isOpen(); }

private:
    frmMarvolen &m_main;
    bool &m_libraryOpenAtUnload;
};

struct ProgramEndTest : MainWindowFixture
{
    frmMarvolen &startSaving()
    {
        ModPublic::ForgetSettingsWriteFailure();
        return startWithSettings({ { QStringLiteral("Options/AutoSave"), QStringLiteral("1") },
                                     { QStringLiteral("Options/DispTips"), QStringLiteral("1") },
                                     { QStringLiteral("Options/AutoShowDesktopEnglish"), QStringLiteral("0") } },
            {});
    }
    void TearDown() override
    {
        ProgramEnd::forget();
        MainWindowFixture::TearDown();
        ModPublic::ForgetSettingsWriteFailure();
    }
};

// A SIGTERM arrives while a question of the program waits in its box, on a full disk: the box closes with its
// cancelling answer and the code that asked goes on with the libraries open; then the windows close (a refusal
// does not keep them), then the floating window, which saves what it can and closes the libraries. No message
// box is shown on the way: the failed saves go to the log.
TEST_F(ProgramEndTest, ASignalClosesTheOpenBoxThenTheWindowsThenTheLibrariesWithoutShowingABox)
{
    frmMarvolen &main = startSaving();
    form<frmTips>().show();
    bool libraryOpenAtUnload = false;
    auto *window = new LibraryReadingWindow(main, libraryOpenAtUnload);
    window->show();
    QuitSignals quitSignals;
    ASSERT_TRUE(quitSignals.isInstalled());
    QObject::connect(&quitSignals, &QuitSignals::quitRequested, [] {
        ProgramEnd::endOnRequest();
    });
    FullDisk disk(FullDisk::Kind::FileSizeLimit);
    ASSERT_TRUE(disk.fill());
    steps.clear();

    std::optional<MsgBoxResult> answer;
    bool libraryOpenAfterTheAnswer = false;
    QTimer::singleShot(0, [&] {
        // The signal comes while the box waits for its answer.
        QTimer::singleShot(0, [] {
            std::raise(SIGTERM);
        });
        QtPrompt real;
        answer = real.show({ QStringLiteral("添加到新的大情景和小情景中？"),
            MsgBoxStyle::OkCancel | MsgBoxStyle::Question,
            QStringLiteral("Marvolen") });
        libraryOpenAfterTheAnswer = main.session().cnMain().isOpen();
        // A box the code asks after the signal is not shown.
        MsgBox(QStringLiteral("数据库没有打开"));
    });
    // The program's main loop, and what follows it in main().
    const bool quitsOnLastWindow = QApplication::quitOnLastWindowClosed();
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::exec();
    QApplication::setQuitOnLastWindowClosed(quitsOnLastWindow);
    ProgramEnd::unloadWindows(&main);
    disk.release();

    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, MsgBoxResult::Cancel);
    EXPECT_TRUE(libraryOpenAfterTheAnswer);
    EXPECT_TRUE(libraryOpenAtUnload) << "the libraries closed under an open window";
    EXPECT_FALSE(isFormLoaded<frmTips>());
    EXPECT_TRUE(main.isUnloaded());
    EXPECT_TRUE(steps.contains(QStringLiteral("close")));
    EXPECT_FALSE(main.session().cnMain().isOpen());
    for (const MsgBoxRequest &shown : prompt.shown())
        ADD_FAILURE() << "shown: " << shown.text.toStdString();
    for (const QWidget *open : QApplication::topLevelWidgets()) {
        EXPECT_FALSE(open->isVisible() && open->isModal())
            << "still open: " << open->metaObject()->className() << " " << open->windowTitle().toStdString();
    }
}

// The menu's exit on a full disk with the tips window open: the learner hears once that the settings were not
// saved, not again from the tips window as it closes.
TEST_F(ProgramEndTest, TheMenusExitOnAFullDiskSaysOnceThatTheSettingsWereNotSaved)
{
    startSaving();
    form<frmTips>().show();
    FullDisk disk(FullDisk::Kind::FileSizeLimit);
    ASSERT_TRUE(disk.fill());
    form<CommandMenuWindow>().mnuExit_Click();
    // The floating window's end quits the loop, which closes the windows left open.
    unloadForm<frmTips>();
    disk.release();

    QStringList shown;
    for (const MsgBoxRequest &request : prompt.shown())
        shown.append(request.text);
    ASSERT_EQ(shown.size(), 2) << shown.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(shown.at(0), QStringLiteral("确认退出Marvolen吗？"));
    EXPECT_TRUE(shown.at(1).startsWith(QStringLiteral("设置未能保存。"))) << shown.at(1).toStdString();
}

} // namespace
