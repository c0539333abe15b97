// The repeat-after window and the joiner over the running floating window, opened from the command menu.

#include "mainwindow/MainWindowFixture.h"
#include "platform/DataFolder.h"
#include "platform/Timer.h"
#include "platform/characters/Character.h"
#include "platform/database/RecordSet.h"
#include "recording/frmRecord.h"
#include "recording/frmRecordFile2MP3.h"
#include "shell/CommandMenuWindow.h"
#include "support/Controls.h"
#include "support/FakeFileChooser.h"

#include <QLabel>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

struct RepeatAfterOnMainWindow : MainWindowFixture
{
    void TearDown() override
    {
        unloadForm<frmRecordFile2MP3>();
        unloadForm<frmRecord>();
        MainWindowFixture::TearDown();
    }
};

TEST_F(RepeatAfterOnMainWindow, TheMenuOpensItOnTheFirstSentenceAndClosingGivesTheFloatingWindowBack)
{
    frmMarvolen &main = start();
    clock.advance(5000);
    ASSERT_GT(main.session().sentences().RecordCount(), 2);
    main.NextSentence();
    main.NextSentence();
    main.session().setReadRecordFirst(true);
    const bool cycleRan = main.session().showStep().Enabled() || main.session().endStep().Enabled();
    ASSERT_TRUE(cycleRan);
    const quint32 balloon = main.characters().character1()->Balloon().Style();
    const int left = main.characters().character1()->Left();

    form<CommandMenuWindow>().mnuRecord_Click();
    frmRecord *window = frmRecord::instance();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(main.isEnabled());
    EXPECT_FALSE(inside(main).PicSymbol->isEnabledTo(&main));
    EXPECT_FALSE(main.session().showStep().Enabled() || main.session().endStep().Enabled());
    EXPECT_FALSE(main.session().playbackOptions().readRecordFirst);
    EXPECT_EQ(main.characters().character1()->Balloon().Style(), 0u);
    EXPECT_EQ(main.session().sentences().AbsolutePosition(), 1);
    EXPECT_EQ(child<QLabel>(*window, "lblsentence")->text(), main.session().SentenceEnglish());
    // One name for the learner's recording: the window files it where the cycle looks for it.
    EXPECT_EQ(window->CurRecordFile(), main.GetRecordFileName());
    EXPECT_TRUE(window->CurRecordFile().contains(QStringLiteral("/Record/")));

    window->cmdNext_Click();
    window->Unload();
    EXPECT_TRUE(main.isEnabled());
    EXPECT_TRUE(inside(main).PicSymbol->isEnabledTo(&main));
    EXPECT_TRUE(main.session().playbackOptions().readRecordFirst);
    EXPECT_EQ(main.characters().character1()->Balloon().Style(), balloon);
    EXPECT_EQ(main.characters().character1()->Left(), left);
    // The cycle goes on at its show step, on the sentence last shown in the window.
    EXPECT_TRUE(main.session().showStep().Enabled());
    EXPECT_FALSE(main.session().endStep().Enabled());
    EXPECT_EQ(main.session().sentences().AbsolutePosition(), 2);
}

TEST_F(RepeatAfterOnMainWindow, HiddenCharactersGetTheirBalloonStyleBackAndStayHidden)
{
    frmMarvolen &main = start();
    clock.advance(5000);
    CommandMenuWindow &about = form<CommandMenuWindow>();
    about.mnuHideCartoon_Click();
    ASSERT_TRUE(about.switches().isOn(StudySwitches::HideCharacters));
    const quint32 balloon = main.characters().character1()->Balloon().Style();
    const bool visible = main.characters().character1()->Visible();
    about.mnuRecord_Click();
    ASSERT_NE(frmRecord::instance(), nullptr);
    frmRecord::instance()->Unload();
    EXPECT_EQ(main.characters().character1()->Balloon().Style(), balloon);
    EXPECT_EQ(main.characters().character2()->Balloon().Style(), balloon);
    EXPECT_EQ(main.characters().character1()->Visible(), visible);
    about.mnuHideCartoon_Click();
}

TEST_F(RepeatAfterOnMainWindow, WhilePausedNothingOpensAndTheJoinerLeavesTheCycleRunning)
{
    frmMarvolen &main = start();
    CommandMenuWindow &about = form<CommandMenuWindow>();
    about.mnuPause_Click();
    about.mnuRecord_Click();
    EXPECT_FALSE(isFormLoaded<frmRecord>());
    about.mnuPause_Click();

    clock.advance(5000);
    about.mnuRecord2MP3_Click();
    ASSERT_TRUE(isFormLoaded<frmRecordFile2MP3>());
    EXPECT_FALSE(main.isEnabled());
    EXPECT_TRUE(main.session().showStep().Enabled() || main.session().endStep().Enabled());
    frmRecordFile2MP3::instance()->Unload();
    EXPECT_TRUE(main.isEnabled());
    EXPECT_FALSE(about.switches().isOn(StudySwitches::Pause));
}

// A short 16-bit mono PCM WAV file, as the repeat-after window records them.
QByteArray shortWav()
{
    auto le = [](quint32 v, int bytes) {
        QByteArray b(4, '\0');
        qToLittleEndian(v, b.data());
        return b.left(bytes);
    };
    const QByteArray data(400, '\x10');
    const QByteArray body = "WAVE" + QByteArray("fmt ") + le(16, 4) + le(1, 2) + le(1, 2) + le(22050, 4) + le(44100, 4)
        + le(2, 2) + le(16, 2) + "data" + le(static_cast<quint32>(data.size()), 4) + data;
    return "RIFF" + le(static_cast<quint32>(body.size()), 4) + body;
}

TEST_F(RepeatAfterOnMainWindow, TheJoinerClosingUnderTheRepeatAfterWindowLeavesTheCycleStopped)
{
    frmMarvolen &main = start();
    clock.advance(5000);
    CommandMenuWindow &about = form<CommandMenuWindow>();
    about.mnuRecord_Click();
    frmRecord *window = frmRecord::instance();
    ASSERT_NE(window, nullptr);
    window->cmdNext_Click();
    const int position = main.session().sentences().AbsolutePosition();
    const QString caption = window->windowTitle();
    auto cycleStopped = [&] {
        return !main.session().showStep().Enabled() && !main.session().endStep().Enabled();
    };
    ASSERT_TRUE(cycleStopped());

    // The joiner as the repeat-after window opens it, with the menu's own pause command: two recordings are
    // joined, the learner says OK, and the joined file plays while the cycle is paused.
    const QString folder = DataFolder::filePath(QStringLiteral("Record/join"));
    QStringList files;
    for (const QString &name : { QStringLiteral("001A.wav"), QStringLiteral("002B.wav") }) {
        files << folder + u'/' + name;
        ASSERT_TRUE(TempDataFolder::writeFile(files.last(), shortWav()));
    }
    FakeFileChooser chooser;
    chooser.queueAnswer(files);
    QStringList opened;
    frmRecordFile2MP3::Services services;
    services.holder = &main.holds();
    services.files = &chooser;
    services.desktop = CommandMenuWindow::recordingDesktop();
    services.desktop.openFolder = [&](const QString &path) {
        opened << path;
        return true;
    };
    services.desktop.openFile = services.desktop.openFolder;
    frmRecordFile2MP3 &joiner = frmRecordFile2MP3::open(services);
    joiner.cmdOpenRecordFiles_Click();
    prompt.answerNext(MsgBoxResult::Ok);
    joiner.cmdRecordFile2MP3_Click();
    ASSERT_EQ(opened.size(), 2) << "the folder and the joined file";
    EXPECT_TRUE(about.switches().isOn(StudySwitches::Pause));
    joiner.Unload();

    // Its pause is over, but the repeat-after window still holds the cycle: nothing is shown or spoken and the
    // shared set stays on the repeat-after window's sentence.
    EXPECT_FALSE(about.switches().isOn(StudySwitches::Pause));
    EXPECT_TRUE(cycleStopped());
    clock.advance(20000);
    EXPECT_TRUE(cycleStopped());
    EXPECT_EQ(main.session().sentences().AbsolutePosition(), position);
    EXPECT_EQ(window->windowTitle(), caption);
    EXPECT_EQ(window->CurRecordFile(), main.GetRecordFileName());

    // Closing the repeat-after window starts the cycle once, at its show step on that sentence.
    window->Unload();
    EXPECT_TRUE(main.session().showStep().Enabled());
    EXPECT_FALSE(main.session().endStep().Enabled());
    EXPECT_EQ(main.session().sentences().AbsolutePosition(), position);
}

} // namespace
