/*
 * Clicks through the tips window and calls its handlers directly, checking its texts, the order of
 * the tips, the saved start-up choice and the help link. The fixture's data folder, prompt and
 * page opener exist before form<frmTips>() first loads the window, so the form works on test data.
 * The tip on display is read back from the label's text and the start-up choice from the ini
 * entry. Deferred deletes have to be flushed after a close before a new window can be opened and
 * checked.
 */
#include "RecordingPageOpener.h"
#include "shell/PageOpener.h"
#include "shell/frmTips.h"
#include "startup/ModPublic.h"
#include "support/Controls.h"
#include "support/ScriptedPrompt.h"
#include "support/TempDataFolder.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class TipsWindowTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // TearDown runs before the members are destroyed, so whatever the form does as it unloads
        // still finds the data folder, the prompt and the opener.
        unloadForm<frmTips>();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The number of the tip on display (its text starts with "<n>、").
    static int shownTip()
    {
        const QString text = child<QLabel>(form<frmTips>(), "lblTips")->text();
        // Section 0 is the text before the first "、", so "3、..." gives 3. A label without a
        // leading number gives 0, because toInt() returns 0 on failure.
        return text.section(QStringLiteral("、"), 0, 0).toInt();
    }

    static QString dispTips() { return ModPublic::ReadIni(QStringLiteral("Options"), QStringLiteral("DispTips")); }

    TempDataFolder data;
    ScriptedPrompt prompt;
    RecordingPageOpener opener;
};

TEST_F(TipsWindowTest, LayoutTexts)
{
    frmTips &tips = form<frmTips>();
    EXPECT_EQ(tips.windowTitle(), QStringLiteral("Marvolen——使用技巧提示"));
    EXPECT_EQ(child<QPushButton>(tips, "cmdPrevious")->text(), QStringLiteral("上一个"));
    EXPECT_EQ(child<QPushButton>(tips, "cmdNext")->text(), QStringLiteral("下一个 "));
    EXPECT_EQ(child<QPushButton>(tips, "cmdExit")->text(), QStringLiteral("关闭"));
    EXPECT_EQ(child<QCheckBox>(tips, "Check1")->text(), QStringLiteral("下次启动时不再显示本窗口"));
    EXPECT_EQ(child<QLabel>(tips, "Label2")->text() + child<QLabel>(tips, "Label3")->text(),
        QStringLiteral("更多的使用技巧和问题请察看帮助，点这里"));
    // Eight tips and eight line ends: the last tip is closed by one as well, as the next check
    // shows.
    EXPECT_EQ(tips.txtTips().count(QStringLiteral("\r\n")), 8);
    EXPECT_TRUE(tips.txtTips().endsWith(QStringLiteral("转MP3的驱动程序。\r\n")));
    EXPECT_EQ(child<QLabel>(tips, "lblTips")->text(),
        QStringLiteral(
            "1、鼠标左键点击卡通人物会做不同的动作；鼠标右键点击卡通人物或者悬浮小窗口右边的图标会弹出菜单。"));
}

TEST_F(TipsWindowTest, NextGoesRoundAndPreviousStepsBack)
{
    frmTips &tips = form<frmTips>();
    EXPECT_EQ(shownTip(), 1);
    QList<int> seen;
    for (int i = 0; i < 8; ++i) {
        QTest::mouseClick(child<QPushButton>(tips, "cmdNext"), Qt::LeftButton);
        seen.append(shownTip());
    }
    // Seven clicks go from tip 1 to tip 8, and the eighth wraps to tip 1.
    EXPECT_EQ(seen, (QList<int> { 2, 3, 4, 5, 6, 7, 8, 1 }));

    // Previous on the first tip keeps it; Previous then Next comes back to the same tip.
    tips.cmdPrevious_Click();
    EXPECT_EQ(shownTip(), 1);
    tips.cmdNext_Click();
    EXPECT_EQ(shownTip(), 2);
    for (int i = 0; i < 3; ++i)
        tips.cmdNext_Click();
    ASSERT_EQ(shownTip(), 5);
    seen.clear();
    for (int i = 0; i < 5; ++i) {
        QTest::mouseClick(child<QPushButton>(tips, "cmdPrevious"), Qt::LeftButton);
        seen.append(shownTip());
    }
    // Four clicks lead from tip 5 to tip 1 and the fifth stays there: unlike Next, Previous does
    // not go round.
    EXPECT_EQ(seen, (QList<int> { 4, 3, 2, 1, 1 }));
    tips.cmdNext_Click();
    EXPECT_EQ(shownTip(), 2);
}

TEST_F(TipsWindowTest, PreviousAfterNextWrappedShowsTheFirstTip)
{
    frmTips &tips = form<frmTips>();
    for (int i = 0; i < 7; ++i)
        tips.cmdNext_Click();
    ASSERT_EQ(shownTip(), 8);
    // pos() is the tip that Next will show, not the one on display, so with tip 8 showing it has
    // already wrapped to 1. Previous from this state lands on tip 1, not on tip 7.
    EXPECT_EQ(tips.pos(), 1) << "the next tip is the first";
    tips.cmdPrevious_Click();
    EXPECT_EQ(shownTip(), 1);
    // Next goes on with the second tip, and Previous steps back one tip again.
    tips.cmdNext_Click();
    EXPECT_EQ(shownTip(), 2);
    tips.cmdNext_Click();
    tips.cmdPrevious_Click();
    EXPECT_EQ(shownTip(), 2);
}

TEST_F(TipsWindowTest, TheBoxFollowsDispTipsAndIsSavedOnClose)
{
    // Ticked exactly when start-up would not show the window.
    const std::pair<const char *, bool> cases[] = {
        { "1", false }, { "0", true }, { "2", true }, { nullptr, false }, { "", false }, { "abc", false }
    };
    for (const auto &[value, ticked] : cases) {
        if (value)
            ModPublic::WriteIni(QStringLiteral("Options"), QStringLiteral("DispTips"), QString::fromLatin1(value));
        EXPECT_EQ(child<QCheckBox>(form<frmTips>(), "Check1")->isChecked(), ticked) << (value ? value : "(missing)");
        // Closing unchanged keeps the choice the learner sees.
        form<frmTips>().cmdExit_Click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Closing writes a plain "0" or "1" whatever stood there before: "2" comes back as "0" and
        // "abc" as "1".
        EXPECT_EQ(dispTips(), ticked ? QStringLiteral("0") : QStringLiteral("1")) << (value ? value : "(missing)");
        // Wipes the choice just saved. The nullptr case writes nothing itself, so it depends on
        // this to find no value.
        ModPublic::WriteIni(QStringLiteral("Options"), QStringLiteral("DispTips"), QString());
    }

    // Ticking it and closing through the close box writes "0"; the next opening shows it ticked.
    ModPublic::WriteIni(QStringLiteral("Options"), QStringLiteral("DispTips"), QStringLiteral("1"));
    child<QCheckBox>(form<frmTips>(), "Check1")->setChecked(true);
    form<frmTips>().close();
    // Once this has run the old form is gone, and form<frmTips>() below builds a new one that
    // reads the ini entry afresh.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(isFormLoaded<frmTips>());
    EXPECT_EQ(dispTips(), QStringLiteral("0"));
    EXPECT_TRUE(child<QCheckBox>(form<frmTips>(), "Check1")->isChecked());
    EXPECT_EQ(shownTip(), 1) << "a new opening starts at the first tip";
}

TEST_F(TipsWindowTest, HelpLinkOpensOurHelpOrSaysItIsMissing)
{
    frmTips &tips = form<frmTips>();
    QTest::mouseClick(child<QLabel>(tips, "Label3"), Qt::LeftButton);
    EXPECT_TRUE(opener.opened().isEmpty());
    ASSERT_EQ(prompt.shown().size(), 1);
    EXPECT_EQ(prompt.shown().at(0).title, QStringLiteral("Marvolen-提示"));
    EXPECT_TRUE(prompt.shown().at(0).text.contains(ShellOpen::helpFilePath()));

    // The window stays open while the file appears, so this also shows that the file is looked for
    // at each click and not once at loading.
    ASSERT_TRUE(TempDataFolder::writeFile(ShellOpen::helpFilePath(), "<html></html>"));
    QTest::mouseClick(child<QLabel>(tips, "Label2"), Qt::LeftButton);
    ASSERT_EQ(opener.opened().size(), 1);
    EXPECT_EQ(opener.opened().at(0), QUrl::fromLocalFile(ShellOpen::helpFilePath()));
}

} // namespace
