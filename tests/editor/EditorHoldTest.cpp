// The editor opened from the command menu on the real floating window: what it parks while it is open and what
// comes back when it closes.

#include "editor/frmAddEdit.h"
#include "library/LibrarySchema.h"
#include "mainwindow/FloatingWindowHolds.h"
#include "mainwindow/LibraryTree.h"
#include "mainwindow/MainWindowFixture.h"
#include "platform/RichTextBox.h"
#include "platform/Runtime.h"
#include "platform/Timer.h"
#include "platform/characters/Character.h"
#include "shell/CommandMenuWindow.h"
#include "shell/UpdateCheck.h"
#include "startup/ModPublic.h"
#include "support/Controls.h"

#include <QAction>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// The three positions that parking changes, compared as one value so a single check covers the
// window and both characters.
struct Places
{
    QPoint window;
    QPoint character1;
    QPoint character2;
    bool operator==(const Places &) const = default;
};

// Runs the real main window and command menu with both characters shown. Tests open the editor
// through the menu's handlers and compare positions and settings before, during and after.
class EditorHoldTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        Runtime::setLogicalDpiOverride(96);
        // Forced to false so the result does not depend on what the platform says about placing
        // windows; TearDown takes the override away again.
        FloatingWindowHolds::setPlacementUnsupportedOverride(false);
        main = &startWithSettings({ { QStringLiteral("Options/DispTips"), QStringLiteral("0") },
                                      { QStringLiteral("Options/AutoVer"), QStringLiteral("0") },
                                      { QStringLiteral("Options/AutoSave"), QStringLiteral("0") },
                                      { QStringLiteral("Options/DispCartoon"), QStringLiteral("1") },
                                      { QStringLiteral("Options/AutoHide"), QStringLiteral("0") } },
            {});
        about = &form<CommandMenuWindow>();
        clock.advance(0);
        // The lines below use both pointers unchecked. A fatal failure here also keeps the test
        // body from running.
        ASSERT_TRUE(main->characters().character1() && main->characters().character2());
        // The learner has put the characters somewhere of their own.
        main->characters().character1()->setLeft(210);
        main->characters().character1()->setTop(330);
        main->characters().character2()->setLeft(420);
        main->characters().character2()->setTop(330);
    }
    void TearDown() override
    {
        // A test stopped by a failed ASSERT can leave the editor open, so it is unloaded here,
        // before the base fixture takes down the main window.
        unloadForm<frmAddEdit>();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        FloatingWindowHolds::setPlacementUnsupportedOverride(std::nullopt);
        MainWindowFixture::TearDown();
        Runtime::setLogicalDpiOverride(0);
    }

    Places places() const
    {
        return { main->pos(),
            { main->characters().character1()->Left(), main->characters().character1()->Top() },
            { main->characters().character2()->Left(), main->characters().character2()->Top() } };
    }
    // The slot's pointer is used unchecked, so call this only while the editor is open.
    static frmAddEdit &editor() { return *FormRegistry::slot<frmAddEdit>(); }
    // Settings come back as text, which is why the tests compare with "210" and not 210.
    static QString tts(const char *key) { return ModPublic::ReadIni(QStringLiteral("TTS"), QString::fromLatin1(key)); }

    frmMarvolen *main = nullptr;
    CommandMenuWindow *about = nullptr;
};

// Pausing may happen before the editor opens, while it is open, or not at all. The places come
// back in each case, but the show cycle restarts only if Pause is off when the editor closes.
TEST_F(EditorHoldTest, OpenParksTheWindowAndTheCharactersAndCloseBringsBackWhatWasThere)
{
    struct Case
    {
        const char *name;
        bool pausedBefore;
        bool pauseWhileOpen;
        // Whether one of the two cycle steps must be running after the close.
        bool expectCycle;
    };
    const Case cases[] = {
        { "playing", false, false, true },
        { "paused before", true, false, false },
        { "paused while open", false, true, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cycle and the reading timer are started by hand, so that the checks below can see
        // them stop and come back.
        main->session().setCycleSteps({ .showStep = true, .endStep = false });
        main->updateCheck()->tmrEnglish_Read().setEnabled(true);
        if (c.pausedBefore)
            about->mnuPause_Click();
        // Taken after the optional pause and before the editor opens, so it holds what the close
        // must restore.
        const Places before = places();

        about->mnuAddNew_Click();
        ASSERT_TRUE(isFormLoaded<frmAddEdit>());
        // The settings hold the places from before the park.
        EXPECT_EQ(tts("Character1x"), QStringLiteral("210"));
        EXPECT_EQ(tts("Character1y"), QStringLiteral("330"));
        EXPECT_EQ(tts("Character2x"), QStringLiteral("420"));
        EXPECT_EQ(tts("Character2y"), QStringLiteral("330"));
        // Parking moves the characters sideways out of view; the first one's top stays at 330.
        EXPECT_EQ(main->characters().character1()->Left(), -300);
        EXPECT_EQ(main->characters().character2()->Left(), -300);
        EXPECT_EQ(main->characters().character1()->Top(), 330);
        EXPECT_EQ(main->characters().character1()->LanguageID(), 1033);
        // Top is in twips, but the window sits on whole pixels. At 96 DPI a pixel is 15 twips, and
        // -1100 / 15 is about -73.3, so -1100 itself cannot come back; the expected value makes
        // the same round trip.
        EXPECT_DOUBLE_EQ(main->Top(), Runtime::pixelsToTwipsY(Runtime::twipsToPixelsY(-1100)));
        // Only the symbol is disabled; the window itself must stay enabled.
        EXPECT_FALSE(inside(main).PicSymbol->isEnabled());
        EXPECT_TRUE(main->isEnabled());
        EXPECT_FALSE(main->session().showStep().Enabled());
        EXPECT_FALSE(main->session().endStep().Enabled());
        EXPECT_FALSE(main->updateCheck()->tmrEnglish_Read().Enabled());
        if (c.pauseWhileOpen)
            about->mnuPause_Click();

        child<QPushButton>(editor(), "cmdClose")->click();
        clock.advance(0);
        EXPECT_FALSE(isFormLoaded<frmAddEdit>());
        EXPECT_EQ(places(), before);
        EXPECT_TRUE(inside(main).PicSymbol->isEnabled());
        // Unlike the cycle, the reading timer comes back in all three cases, paused or not.
        EXPECT_TRUE(main->updateCheck()->tmrEnglish_Read().Enabled());
        // Either step counts as a running cycle, so the check does not depend on which one the
        // close resumes.
        EXPECT_EQ(main->session().showStep().Enabled() || main->session().endStep().Enabled(), c.expectCycle);
        EXPECT_EQ(about->switches().isOn(StudySwitches::Pause), c.pausedBefore || c.pauseWhileOpen);
        // The click toggles Pause, so it is undone only when on. The next case shares this window
        // and must start unpaused.
        if (about->switches().isOn(StudySwitches::Pause))
            about->mnuPause_Click();
    }
}

// A window already above the screen is still parked further up, and closing must return it to its
// own hidden place, not to a visible one.
TEST_F(EditorHoldTest, AHiddenWindowGoesBackToItsHiddenPlace)
{
    main->setTop(-640);
    const Places before = places();
    about->mnuEditMyText_Click();
    EXPECT_LT(main->Top(), -1000);
    child<QPushButton>(editor(), "cmdClose")->click();
    EXPECT_EQ(places(), before);
    EXPECT_DOUBLE_EQ(main->Top(), Runtime::pixelsToTwipsY(Runtime::twipsToPixelsY(-640)));
}

// While parked, the characters stand at -300. If closing the main window saved the places as they
// are then, the 210 and 420 written at opening would be lost.
TEST_F(EditorHoldTest, TheMainWindowClosingWhileTheEditorIsOpenLeavesThePlacesFromBeforeThePark)
{
    about->mnuAddNew_Click();
    ASSERT_EQ(main->characters().character1()->Left(), -300);
    main->Unload();
    EXPECT_EQ(tts("Character1x"), QStringLiteral("210"));
    EXPECT_EQ(tts("Character2x"), QStringLiteral("420"));
    EXPECT_EQ(tts("Character2y"), QStringLiteral("330"));
    // The editor closes after its floating window without touching it.
    child<QPushButton>(editor(), "cmdClose")->click();
    EXPECT_FALSE(isFormLoaded<frmAddEdit>());
}

TEST_F(EditorHoldTest, TheCommandMenuOpensEitherLayoutOverTheStarterLibrary)
{
    about->mnuEditMyText_Click();
    frmAddEdit &w = editor();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("修改自定义情景库"));
    EXPECT_TRUE(w.isVisible());
    // Tree paths join the node texts with backslashes, starting at the root node.
    const QString scene = QStringLiteral("情景对话\\") + LibrarySchema::SampleBigScene + QStringLiteral("\\")
        + LibrarySchema::SampleSmallScene;
    QTreeWidgetItem *leaf = LibraryTree::findByPath(*child<QTreeWidget>(w, "TreeViewText"), scene);
    ASSERT_TRUE(leaf);
    // The handler is called directly with the leaf, as a click on the node would do; it fills the
    // text box and sets what is shown.
    w.TreeViewText_NodeClick(leaf);
    EXPECT_FALSE(child<RichTextBox>(w, "rtbtext")->text().isEmpty());
    EXPECT_EQ(w.shown(), frmAddEdit::Shown::Dialogue);
    QTreeWidgetItem *article = LibraryTree::findByPath(*child<QTreeWidget>(w, "TreeViewText"),
        QStringLiteral("文章集锦\\") + LibrarySchema::SampleBookType + QStringLiteral(" \\")
            + LibrarySchema::SampleTopic);
    ASSERT_TRUE(article);

    // The add layout on the window already open: one hold still.
    about->mnuAddNew_Click();
    // The second menu command reuses the window and changes its layout. A second hold would leave
    // the count at 1 after the close below.
    EXPECT_EQ(&editor(), &w);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("新增自定义情景库"));
    EXPECT_EQ(main->holds().holdCount(), 1);
    child<QPushButton>(w, "cmdClose")->click();
    EXPECT_EQ(main->holds().holdCount(), 0);
}

} // namespace
