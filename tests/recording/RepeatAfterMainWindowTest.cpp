// The repeat-after window and the joiner over the running floating window, opened from the command menu.

#include "mainwindow/MainWindowFixture.h"
#include "platform/Timer.h"
#include "platform/characters/Character.h"
#include "recording/frmRecord.h"
#include "recording/frmRecordFile2MP3.h"
#include "shell/frmAbout.h"

#include <QLabel>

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
    ASSERT_GT(inside(main).rsSentence.RecordCount(), 2);
    main.NextSentence();
    main.NextSentence();
    inside(main).ReadRecordFirst = true;
    const bool cycleRan = inside(main).tmrForeign->Enabled() || inside(main).tmrForeignInterval->Enabled();
    ASSERT_TRUE(cycleRan);
    const quint32 balloon = inside(main).Character1->Balloon().Style();
    const int left = inside(main).Character1->Left();

    form<frmAbout>().mnuRecord_Click();
    frmRecord *window = frmRecord::instance();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(main.isEnabled());
    EXPECT_FALSE(inside(main).PicSymbol->isEnabledTo(&main));
    EXPECT_FALSE(inside(main).tmrForeign->Enabled() || inside(main).tmrForeignInterval->Enabled());
    EXPECT_FALSE(inside(main).ReadRecordFirst);
    EXPECT_EQ(inside(main).Character1->Balloon().Style(), 0u);
    EXPECT_EQ(inside(main).rsSentence.AbsolutePosition(), 1);
    EXPECT_EQ(window->lblsentence->text(), main.SentenceEnglish());
    // One name for the learner's recording: the window files it where the cycle looks for it.
    EXPECT_EQ(window->CurRecordFile(), main.GetRecordFileName());
    EXPECT_TRUE(window->CurRecordFile().contains(QStringLiteral("/Record/")));

    window->cmdNext_Click();
    window->Unload();
    EXPECT_TRUE(main.isEnabled());
    EXPECT_TRUE(inside(main).PicSymbol->isEnabledTo(&main));
    EXPECT_TRUE(inside(main).ReadRecordFirst);
    EXPECT_EQ(inside(main).Character1->Balloon().Style(), balloon);
    EXPECT_EQ(inside(main).Character1->Left(), left);
    // The cycle goes on at its show step, on the sentence last shown in the window.
    EXPECT_TRUE(inside(main).tmrForeign->Enabled());
    EXPECT_FALSE(inside(main).tmrForeignInterval->Enabled());
    EXPECT_EQ(inside(main).rsSentence.AbsolutePosition(), 2);
}

TEST_F(RepeatAfterOnMainWindow, HiddenCharactersGetTheirBalloonStyleBackAndStayHidden)
{
    frmMarvolen &main = start();
    clock.advance(5000);
    frmAbout &about = form<frmAbout>();
    about.mnuHideCartoon_Click();
    ASSERT_TRUE(about.mnuHideCartoon->isChecked());
    const quint32 balloon = inside(main).Character1->Balloon().Style();
    const bool visible = inside(main).Character1->Visible();
    about.mnuRecord_Click();
    ASSERT_NE(frmRecord::instance(), nullptr);
    frmRecord::instance()->Unload();
    EXPECT_EQ(inside(main).Character1->Balloon().Style(), balloon);
    EXPECT_EQ(inside(main).Character2->Balloon().Style(), balloon);
    EXPECT_EQ(inside(main).Character1->Visible(), visible);
    about.mnuHideCartoon_Click();
}

TEST_F(RepeatAfterOnMainWindow, WhilePausedNothingOpensAndTheJoinerLeavesTheCycleRunning)
{
    frmMarvolen &main = start();
    frmAbout &about = form<frmAbout>();
    about.mnuPause_Click();
    about.mnuRecord_Click();
    EXPECT_FALSE(isFormLoaded<frmRecord>());
    about.mnuPause_Click();

    clock.advance(5000);
    about.mnuRecord2MP3_Click();
    ASSERT_TRUE(isFormLoaded<frmRecordFile2MP3>());
    EXPECT_FALSE(main.isEnabled());
    EXPECT_TRUE(inside(main).tmrForeign->Enabled() || inside(main).tmrForeignInterval->Enabled());
    frmRecordFile2MP3::instance()->Unload();
    EXPECT_TRUE(main.isEnabled());
    EXPECT_FALSE(about.mnuPause->isChecked());
}

} // namespace
