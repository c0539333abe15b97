// The reader window over the real main window: what it takes of the floating window and gives back, its settings,
// its text views and formatting.

#include "reader/frmReadText.h"

#include "mainwindow/FloatingWindowHolds.h"
#include "mainwindow/MainWindowFixture.h"
#include "mainwindow/StudySwitches.h"
#include "mainwindow/frmDictionary.h"
#include "platform/DataFolder.h"
#include "platform/RichTextBox.h"
#include "platform/Runtime.h"
#include "platform/Timer.h"
#include "platform/characters/Character.h"
#include "reader/ReaderFields.h"
#include "reader/ReaderFixture.h"
#include "reader/TextViews.h"
#include "shell/CommandMenuWindow.h"
#include "shell/FeatureWindowServices.h"
#include "shell/UpdateCheck.h"
#include "startup/ModPublic.h"
#include "support/Controls.h"
#include "support/FramingWindowSystem.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QRadioButton>
#include <QScrollBar>
#include <QTreeWidget>

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// Handed to the reader in place of the real display's size, so the corners expected for the
// characters can be worked out here. A character 200 high would stand with its top at 800 - 200 =
// 600.
const QSize Screen { 1280, 800 };

// What the reader takes of the floating window and must give back.
struct MainState
{
    // Whether the floating window's PicSymbol accepts clicks. The hold taken for the reader
    // disables it.
    bool picSymbolEnabled = false;
    // The session's show step timer. Together with interval it tells whether the sentence cycle is
    // running.
    bool foreign = false;
    // The session's end step timer. The cycle counts as running when either this or foreign is
    // true, since which step is due depends on the moment.
    bool interval = false;
    // The tmrEnglish_Read timer, which belongs to the update check and not to the session.
    bool deferredWork = false;
    bool autoHide = false;
    bool paused = false;
    QPoint position;
    int height = 0;
    bool visible = false;
    // Runs parallel to balloonStyles: entry i of both belongs to the same character. A character
    // that does not exist has no entry, so losing one while the reader is open shows up as a
    // difference in length.
    std::vector<QPoint> characterPlaces;
    std::vector<quint32> balloonStyles;

    // The defaulted comparison takes in each field, so a new field joins the checks by itself. It
    // must still be filled in state() and should be added to the output operator, or a mismatch in
    // it would print two equal-looking states.
    bool operator==(const MainState &) const = default;
};

// GoogleTest finds this operator by argument lookup and uses it when an EXPECT_EQ on two states
// fails. Without it the failure message would show raw bytes.
std::ostream &operator<<(std::ostream &out, const MainState &s)
{
    out << "pic " << s.picSymbolEnabled << " foreign " << s.foreign << " interval " << s.interval << " deferred "
        << s.deferredWork << " autoHide " << s.autoHide << " paused " << s.paused << " at " << s.position.x() << ","
        << s.position.y() << " height " << s.height << " visible " << s.visible;
    // One index serves both vectors. This is sound because state() pushes a place and a style
    // together for each character.
    for (size_t i = 0; i < s.characterPlaces.size(); ++i)
        out << " character " << s.characterPlaces[i].x() << "," << s.characterPlaces[i].y() << " style "
            << s.balloonStyles[i];
    return out;
}

// Starts the real main window with known settings and opens and closes the reader over it. The
// tests call openReader(), look at the controls through child<>, then call closeReader(). state()
// takes comparable snapshots of what the reader borrows from the floating window.
struct ReaderTest : ReaderFixture
{
    CommandMenuWindow *about = nullptr;
    // Read by openReader(), so a test has to set it before opening the reader to have any effect.
    bool dictionaryMenuChecked = true;
    // Kept in the fixture so that a hold taken inside a case's lambda lives on after the lambda
    // returns, until it is released.
    FloatingWindowHold outer; // another window's hold

    void SetUp() override
    {
        // The order matters: the base set-up comes first, then beforeStart() may change the data
        // files, and then startMain() starts the main window on the result.
        MainWindowFixture::SetUp();
        beforeStart();
        // Later tests count on these values. RepeatTimes 4 is the repeat count the reader falls
        // back to when it has no usable one of its own.
        startMain({ { QStringLiteral("Options/DispCartoon"), QStringLiteral("1") },
            { QStringLiteral("Options/AutoHide"), QStringLiteral("1") },
            { QStringLiteral("Options/RepeatTimes"), QStringLiteral("4") },
            { QStringLiteral("TTS/Speed"), QStringLiteral("150") } });
        about = &form<CommandMenuWindow>();
    }

    // Hook for a derived fixture that has to change the data before the main window starts.
    virtual void beforeStart() { }

    // Opens the reader the way the feature windows do, but with the fixed screen size. The
    // returned reference must not be used after closeReader().
    frmReadText &openReader()
    {
        ReaderServices services = FeatureWindowServices::reader(*main);
        // The switch is set before the open because the reader follows it when it loads and again
        // when it closes.
        main->session().switches().set(StudySwitches::Dictionary, dictionaryMenuChecked);
        services.screenSize = Screen;
        frmReadText::open(services);
        return *frmReadText::instance();
    }
    void closeReader()
    {
        // Unload() can leave the window's deletion posted as a deferred event. No event loop runs
        // between the steps of a test, so the next line delivers those deletions by hand.
        // Otherwise an old window could still be there when the next one opens.
        frmReadText::instance()->Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Takes a snapshot of the floating window, its timers and its characters. It advances the test
    // clock by zero first, so no time passes between two snapshots taken in a row.
    MainState state()
    {
        clock.advance(0);
        MainState s;
        s.picSymbolEnabled = inside(main).PicSymbol->isEnabled();
        s.foreign = main->session().showStep().Enabled();
        s.interval = main->session().endStep().Enabled();
        s.deferredWork = main->updateCheck()->tmrEnglish_Read().Enabled();
        s.autoHide = inside(main).tmrAutoHide->Enabled();
        s.paused = about->switches().isOn(StudySwitches::Pause);
        s.position = main->pos();
        s.height = main->height();
        s.visible = main->isVisible();
        for (Character *c : { main->characters().character1(), main->characters().character2() }) {
            // Either character may be missing. It is skipped, which leaves the vectors shorter but
            // still in step with each other.
            if (!c)
                continue;
            s.characterPlaces.push_back(QPoint(c->Left(), c->Top()));
            s.balloonStyles.push_back(c->Balloon().Style());
        }
        return s;
    }
};

// ---- Loading and unloading through the hold ----

struct HoldCase
{
    const char *name;
    // Runs after the first snapshot and before the reader opens, so its effect is part of the
    // state the close must bring back. An empty function is skipped.
    std::function<void(ReaderTest &)> before = {};
    // Runs while the reader is open. What it changes is meant to outlast the close, so the
    // comparison of the whole state is left out for such a case.
    std::function<void(ReaderTest &)> during = {};
    bool cycleAfter = true; // the sentence cycle runs again after the close
};

TEST_F(ReaderTest, LoadTakesTheFloatingWindowAndUnloadGivesItBack)
{
    // The pause cases expect no cycle after the close because the learner's pause outlasts the
    // reader, whether it came before or during the reading. In the last case the other window's
    // hold still stops the cycle once the reader's own hold is gone.
    const std::vector<HoldCase> cases {
        { "plain" },
        { "paused before",
            [](ReaderTest &t) {
                t.about->mnuPause_Click();
            },
            {},
            false },
        { "paused while reading",
            {},
            [](ReaderTest &t) {
                t.about->mnuPause_Click();
            },
            false },
        { "inside another window's hold",
            [](ReaderTest &t) {
                HoldRequest other;
                other.disablePicSymbol = true;
                other.stopCycle = true;
                t.outer = t.main->holds().take(other);
            },
            {},
            false },
    };
    for (const HoldCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one main window, so the cycle and both timers are started again for
        // each. Otherwise a timer already off would pass the checks below without the reader
        // having stopped it.
        main->session().setCycleSteps({ .showStep = true, .endStep = main->session().cycleSteps().endStep });
        inside(main).tmrAutoHide->setEnabled(true);
        main->updateCheck()->tmrEnglish_Read().setEnabled(true);
        // Two snapshots are needed. This one precedes the case's own change and gives the place,
        // height, visibility and character layout that must return in each case. The second one
        // includes that change and is what the whole state is compared with.
        const MainState before = state();
        if (c.before)
            c.before(*this);
        const MainState expectedAfter = state();

        frmReadText &reader = openReader();
        EXPECT_TRUE(main->readerOpen());
        EXPECT_EQ(reader.windowTitle(), QStringLiteral("Marvolen——英文整篇朗读"));
        const MainState during = state();
        EXPECT_FALSE(during.visible);
        EXPECT_FALSE(during.picSymbolEnabled);
        EXPECT_FALSE(during.foreign || during.interval || during.deferredWork || during.autoHide);
        Character *first = main->characters().character1();
        Character *second = main->characters().character2();
        ASSERT_TRUE(first && second);
        // The second character goes to the bottom left corner and the first to the bottom right.
        // Both are measured from their own size, so their lower edges meet the bottom of the
        // screen.
        EXPECT_EQ(QPoint(second->Left(), second->Top()), QPoint(0, Screen.height() - second->Height()));
        EXPECT_EQ(QPoint(first->Left(), first->Top()),
            QPoint(Screen.width() - first->Width(), Screen.height() - first->Height()));
        EXPECT_EQ(first->Balloon().Style(), 0x0220000Du);
        EXPECT_EQ(second->Balloon().Style(), 0x0220000Du);
        EXPECT_EQ(first->LanguageID(), 0x409);
        EXPECT_GT(child<QTreeWidget>(reader, "TreeViewText")->topLevelItemCount(), 0);
        if (c.during)
            c.during(*this);

        closeReader();
        EXPECT_FALSE(main->readerOpen());
        const MainState after = state();
        // With a during step the expected state was taken before that step, so a pause made while
        // reading would count as a difference. The separate checks below still cover what must
        // come back.
        if (!c.during) {
            EXPECT_EQ(after, expectedAfter);
        }
        EXPECT_EQ(after.position, before.position);
        EXPECT_EQ(after.height, before.height);
        EXPECT_EQ(after.visible, before.visible);
        EXPECT_EQ(after.characterPlaces, before.characterPlaces);
        EXPECT_EQ(after.balloonStyles, before.balloonStyles);
        EXPECT_EQ(after.foreign || after.interval, c.cycleAfter);

        // Back to the learner's state for the next case.
        outer.release();
        // mnuPause_Click() toggles, so it is called just when the pause is on. An unconditional
        // click would pause the cases that ended unpaused and spoil the next one.
        if (about->switches().isOn(StudySwitches::Pause))
            about->mnuPause_Click();
    }
}

TEST_F(ReaderTest, MenuItemAndCtrlAOpenTheReaderModelessOnce)
{
    about->findChild<QAction *>(QStringLiteral("mnuReadText"))->trigger();
    ASSERT_TRUE(isFormLoaded<frmReadText>());
    frmReadText *reader = frmReadText::instance();
    EXPECT_TRUE(reader->isVisible());
    EXPECT_FALSE(reader->isModal());
    // Opening from the menu must not put up a message.
    EXPECT_TRUE(prompt.shown().isEmpty());
    EXPECT_EQ(main->holds().holdCount(), 1);
    // Again while it is open (Ctrl+A on the floating window): the same window, no second hold.
    inside(main).Form_KeyPress(1);
    EXPECT_EQ(frmReadText::instance(), reader);
    EXPECT_EQ(main->holds().holdCount(), 1);
    closeReader();
    EXPECT_EQ(main->holds().holdCount(), 0);
    // With the first reader gone the same key opens a new one, so the earlier close left nothing
    // behind that blocks it.
    inside(main).Form_KeyPress(1);
    EXPECT_TRUE(isFormLoaded<frmReadText>());
}

TEST_F(ReaderTest, DictionaryWindowGoesBesideTheTextAndFollowsTheMenuAtClose)
{
    for (const bool menuChecked : { true, false }) {
        SCOPED_TRACE(menuChecked);
        dictionaryMenuChecked = menuChecked;
        frmReadText &reader = openReader();
        ASSERT_TRUE(isFormLoaded<frmDictionary>());
        frmDictionary &dictionary = form<frmDictionary>();
        EXPECT_TRUE(dictionary.isVisible());
        // Compares right edges: the dictionary's left plus its frame width must equal the reader's
        // left plus its frame width.
        EXPECT_EQ(dictionary.place().x() + dictionary.frameGeometry().width(),
            reader.frameGeometry().x() + reader.frameGeometry().width());

        // It goes with the reader when it is minimised and comes back with it.
        reader.showMinimized();
        EXPECT_FALSE(dictionary.isVisible());
        reader.showNormal();
        EXPECT_TRUE(dictionary.isVisible());

        // Unticking the switch hides it; the dictionary's own close button unticks the switch.
        child<QCheckBox>(reader, "chkDictionary")->setChecked(false);
        EXPECT_FALSE(dictionary.isVisible());
        child<QCheckBox>(reader, "chkDictionary")->setChecked(true);
        EXPECT_TRUE(dictionary.isVisible());
        // This closes the dictionary for good, and the next line delivers its deletion. The
        // dictionary reference is therefore not used again in this round.
        dictionary.cmdClose_Click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(child<QCheckBox>(reader, "chkDictionary")->isChecked());
        child<QCheckBox>(reader, "chkDictionary")->setChecked(true);

        // The close button unticked the menu's switch too; the learner ticks it again or leaves it.
        main->session().switches().set(StudySwitches::Dictionary, menuChecked);
        closeReader();
        // The check for a loaded form comes first, so form<> is asked only for a window that
        // exists. With the menu switch off, a hidden dictionary and an unloaded one are both
        // accepted.
        EXPECT_EQ(isFormLoaded<frmDictionary>() && form<frmDictionary>().isVisible(), menuChecked);
    }
}

TEST_F(ReaderTest, DictionaryWindowIsPlacedFromTheReadersOuterFrameOnceTheReaderHasItsPlace)
{
    // Created before the reader opens, so that both windows get their frames from it. The expected
    // places below are read from those frames.
    FramingWindowSystem windowManager;
    frmReadText &reader = openReader();
    ASSERT_TRUE(isFormLoaded<frmDictionary>());
    frmDictionary &dictionary = form<frmDictionary>();
    // Right edge on the reader's right edge, top at the reader's outer top plus the text box's top plus 50 twips.
    const auto beside = [&] {
        // The lambda works from the frames at the moment of the call, so each later comparison
        // uses the reader's newest place and not the one it had at the start.
        const QRect frame = windowManager.frame(&reader);
        return QPoint(frame.x() + frame.width() - windowManager.frame(&dictionary).width(),
            frame.y() + child<RichTextBox>(reader, "rtbtext")->y() + Runtime::twipsToPixelsY(50));
    };
    EXPECT_EQ(dictionary.place(), beside());
    EXPECT_EQ(windowManager.frame(&dictionary).topLeft(), beside());

    // The window manager gives the reader another place after it was shown: the dictionary goes with it.
    reader.setGeometry(reader.geometry().translated(-40, 30));
    // Makes sure a placement is really outstanding. Otherwise placeAll() would have nothing to do
    // and the next check would prove nothing about following the reader.
    ASSERT_TRUE(windowManager.waiting());
    windowManager.placeAll();
    EXPECT_EQ(dictionary.place(), beside());

    // Ticking the switch again places it anew from the reader's frame.
    child<QCheckBox>(reader, "chkDictionary")->setChecked(false);
    // The reader moves while the dictionary is hidden, so a place remembered from before the
    // untick would now be off by 10 pixels each way.
    reader.setGeometry(reader.geometry().translated(10, -10));
    child<QCheckBox>(reader, "chkDictionary")->setChecked(true);
    windowManager.placeAll();
    EXPECT_EQ(dictionary.place(), beside());
}

// Without the voice-and-text data there is no dictionary: the switch is off limits and the window left alone.
struct OldDataReaderTest : ReaderTest
{
    // The file has to go before startMain(), so that the main window already starts without it.
    void beforeStart() override { ASSERT_TRUE(QFile::remove(DataFolder::filePath(QStringLiteral("Mvl2.mdb")))); }
};

TEST_F(OldDataReaderTest, OldVoiceAndTextDataLeaveTheDictionaryWindowAlone)
{
    ASSERT_TRUE(main->VoiceTextDataOld());
    frmReadText &reader = openReader();
    EXPECT_FALSE(child<QCheckBox>(reader, "chkDictionary")->isEnabled());
    EXPECT_FALSE(isFormLoaded<frmDictionary>());
    // Minimising and restoring normally hides and shows the dictionary. Here that path must not
    // load one.
    reader.showMinimized();
    reader.showNormal();
    EXPECT_FALSE(isFormLoaded<frmDictionary>());
    closeReader();
    EXPECT_FALSE(isFormLoaded<frmDictionary>());
}

// ---- Settings ----

TEST_F(ReaderTest, ReadingSpeedComesFromTheSettingsOrTheMainSpeedAndIsOneOfTheFive)
{
    struct Case
    {
        QString stored;
        int mainSpeed;
        int index;
        int readSpeed;
        // Left empty where the load must not change the setting. The loop then expects the stored
        // text itself.
        QString written; // TextReadSpeed after the load
    };
    // The list runs 220, 180, 140, 100, 60, and the expected rows fit (220 - speed) / 40 rounded
    // half to even and kept within 0 to 4. So 160 gives 1.5, row 2, speed 140, while 80 gives 3.5,
    // row 4, speed 60. Text that is no number falls back to the main speed.
    const std::vector<Case> cases {
        { QStringLiteral("180"), 150, 1, 180, QStringLiteral("180") },
        { QStringLiteral("160"), 150, 2, 140, QStringLiteral("140") },
        { QStringLiteral("120"), 150, 2, 140, QStringLiteral("140") },
        { QStringLiteral("80"), 150, 4, 60, QStringLiteral("60") },
        { QString(), 150, 2, 140, QStringLiteral("140") },
        { QString(), 220, 0, 220, QString() },
        // Stored speeds that are none of the five never end the program: index and speed are kept in the list.
        { QStringLiteral("250"), 150, 0, 220, QStringLiteral("220") },
        { QStringLiteral("-40"), 150, 4, 60, QStringLiteral("60") },
        { QStringLiteral("fast"), 100, 3, 100, QStringLiteral("100") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored.toStdString() + " main " + std::to_string(c.mainSpeed));
        // Both speeds are set before the open because the reader takes its speed while loading.
        // That is also why each case opens and closes a reader of its own.
        ModPublic::WriteIni(QStringLiteral("TTS"), QStringLiteral("TextReadSpeed"), c.stored);
        main->session().setSpeed(c.mainSpeed);
        frmReadText &reader = openReader();
        EXPECT_EQ(child<QListWidget>(reader, "lstSpeed")->currentRow(), c.index);
        EXPECT_EQ(child<QScrollBar>(reader, "VScrollSpeed")->value(), c.index);
        EXPECT_EQ(reader.fields().ReadSpeed, c.readSpeed);
        const QString expectedWritten = c.written.isEmpty() ? c.stored : c.written;
        EXPECT_EQ(ModPublic::ReadIni(QStringLiteral("TTS"), QStringLiteral("TextReadSpeed")), expectedWritten);
        closeReader();
    }
}

TEST_F(ReaderTest, RepeatCountComesFromTheSettingsOrTheMainRepeatTimes)
{
    // A number above the range is cut to the top value, so 12 becomes 7. Text that is no number
    // counts like a missing setting and gives the main window's 4.
    const std::vector<std::pair<QString, int>> cases {
        { QStringLiteral("5"), 5 },
        { QString(), 4 }, // the main window's RepeatTimes
        { QStringLiteral("many"), 4 },
        { QStringLiteral("12"), 7 },
    };
    for (const auto &[stored, expected] : cases) {
        SCOPED_TRACE(stored.toStdString());
        ModPublic::WriteIni(QStringLiteral("TTS"), QStringLiteral("TextRepeatTimes"), stored);
        frmReadText &reader = openReader();
        EXPECT_EQ(reader.fields().ReadRepeatTimes, expected);
        EXPECT_EQ(child<QComboBox>(reader, "cmbRptTimes")->currentText(), QString::number(expected));
        closeReader();
    }
}

TEST_F(ReaderTest, FieldsOutliveACloseWhileTheControlsStartAgain)
{
    frmReadText &first = openReader();
    // The values differ from what the second window would start with, so finding them there shows
    // that the fields do not belong to one window object.
    first.fields().ReadRepeatCount = 3;
    first.fields().CurrentLine = QStringLiteral("Hello!");
    child<QCheckBox>(first, "chkChinese")->setChecked(false);
    child<QRadioButton>(first, "OptFontSize2")->setChecked(true);
    closeReader();

    frmReadText &second = openReader();
    EXPECT_EQ(second.fields().ReadRepeatCount, 3);
    EXPECT_EQ(second.fields().CurrentLine, QStringLiteral("Hello!"));
    EXPECT_TRUE(child<QCheckBox>(second, "chkChinese")->isChecked());
    EXPECT_TRUE(child<QCheckBox>(second, "chkEnglish")->isChecked());
    EXPECT_TRUE(child<QRadioButton>(second, "OptFontSize0")->isChecked());
    EXPECT_EQ(child<RichTextBox>(second, "rtbtext")->font().pointSize(), 11);
    EXPECT_TRUE(child<QCheckBox>(second, "chkDictionary")->isChecked());
}

// ---- Views and formatting ----

const QString Mixed = QStringLiteral(" Hello!　你好！\r\n How are you?　你好吗？\r\nThe end.\r\n");

TEST_F(ReaderTest, ViewSwitchesShowOneLanguageAndKeepTheFullText)
{
    frmReadText &reader = openReader();
    reader.showText(Mixed, QStringLiteral("test"));
    // The tree's height is the measure for the text box: equal to it in the full view, and shorter
    // by the dictation box in the English view.
    const int treeHeight = child<QTreeWidget>(reader, "TreeViewText")->height();
    EXPECT_EQ(child<RichTextBox>(reader, "rtbtext")->text(), Mixed);
    EXPECT_EQ(child<RichTextBox>(reader, "rtbtext")->height(), treeHeight);

    // English only: the English parts, English lines after the last Chinese one kept.
    child<QCheckBox>(reader, "chkChinese")->setChecked(false);
    EXPECT_EQ(
        child<RichTextBox>(reader, "rtbtext")->text(), QStringLiteral(" Hello!\r\n How are you?\r\nThe end.\r\n"));
    EXPECT_EQ(reader.fullText(), Mixed);
    EXPECT_EQ(child<RichTextBox>(reader, "rtbtext")->height(),
        treeHeight - child<RichTextBox>(reader, "rtbDictation")->height());
    // The dictation box begins exactly where the shortened text box ends, so together they fill
    // the height the text box had alone.
    EXPECT_EQ(child<RichTextBox>(reader, "rtbDictation")->y(),
        child<RichTextBox>(reader, "rtbtext")->y() + child<RichTextBox>(reader, "rtbtext")->height());

    // Chinese only from the English view: the full text comes back first, so both languages are never hidden.
    child<QCheckBox>(reader, "chkEnglish")->setChecked(false);
    EXPECT_TRUE(child<QCheckBox>(reader, "chkChinese")->isChecked());
    EXPECT_EQ(child<RichTextBox>(reader, "rtbtext")->text(), Mixed);
    // The Chinese view has a box of its own. The main text box holds the full text meanwhile,
    // which is why both are checked.
    EXPECT_EQ(child<RichTextBox>(reader, "rtbChinese")->text(), QStringLiteral("　你好！\r\n　你好吗？\r\n"));
    // Position 0 is the full-width space, so position 1 is the first Chinese character.
    EXPECT_EQ(child<RichTextBox>(reader, "rtbChinese")->formatAt(1).foreground().color(), QColor(Qt::blue));

    // And back to the English view, and to the full text: the full text is kept throughout.
    child<QCheckBox>(reader, "chkChinese")->setChecked(false);
    EXPECT_TRUE(child<QCheckBox>(reader, "chkEnglish")->isChecked());
    EXPECT_EQ(
        child<RichTextBox>(reader, "rtbtext")->text(), QStringLiteral(" Hello!\r\n How are you?\r\nThe end.\r\n"));
    child<QCheckBox>(reader, "chkChinese")->setChecked(true);
    EXPECT_EQ(child<RichTextBox>(reader, "rtbtext")->text(), Mixed);
    EXPECT_EQ(reader.fullText(), Mixed);
    EXPECT_EQ(child<RichTextBox>(reader, "rtbtext")->height(), treeHeight);

    // An English-only text keeps all its lines in the English view.
    reader.showText(QStringLiteral("One.\r\nTwo."), QStringLiteral("file"));
    child<QCheckBox>(reader, "chkChinese")->setChecked(false);
    EXPECT_EQ(child<RichTextBox>(reader, "rtbtext")->text(), QStringLiteral("One.\r\nTwo.\r\n"));
    // Brings both languages back, so the next text is loaded in the full view and the switch below
    // really changes state.
    child<QCheckBox>(reader, "chkChinese")->setChecked(true);

    // A Chinese-only text: the English view has its empty lines, the Chinese view every line.
    reader.showText(QStringLiteral("第一课\r\n你好"), QStringLiteral("file"));
    child<QCheckBox>(reader, "chkEnglish")->setChecked(false);
    EXPECT_EQ(child<RichTextBox>(reader, "rtbChinese")->text(), QStringLiteral("第一课\r\n你好\r\n"));
    child<QCheckBox>(reader, "chkChinese")->setChecked(false);
    EXPECT_EQ(child<RichTextBox>(reader, "rtbtext")->text(), QStringLiteral("\r\n"));
}

TEST_F(ReaderTest, HidingTheChineseMovesTheReadingPositionToTheLineBeingRead)
{
    frmReadText &reader = openReader();
    reader.showText(Mixed, QStringLiteral("test"));
    // The line as the reading took it from the text; the line prepared for speech is another text.
    reader.fields().TakenLine = QStringLiteral(" How are you?　你好吗？");
    // This wording does not occur in the English view. A search for it would fail and give
    // position 1, so the results below can come only from TakenLine.
    reader.fields().CurrentLine = QStringLiteral("How are you. ");
    child<QCheckBox>(reader, "chkChinese")->setChecked(false);
    // " Hello!\r\n How are you?": the line starts at 10.
    EXPECT_EQ(child<RichTextBox>(reader, "rtbtext")->caretPosition(), 10);
    // " Hello!" has 7 characters, so counted from one the CR behind it is character 8. The reading
    // position thus sits on the line end just before the line being read.
    EXPECT_EQ(reader.fields().ReadPos, 8);
    child<QCheckBox>(reader, "chkChinese")->setChecked(true);
    reader.fields().TakenLine = QStringLiteral("not there");
    child<QCheckBox>(reader, "chkChinese")->setChecked(false);
    // A line that cannot be found sends the reading back to the start of the text.
    EXPECT_EQ(reader.fields().ReadPos, 1);
}

TEST_F(ReaderTest, TheBoxesTheLearnerSeesAreReadOnlyAndKeepNoUndo)
{
    frmReadText &reader = openReader();
    reader.showText(Mixed, QStringLiteral("test"));
    // Going through the Chinese view and back fills rtbChinese, so the loop below checks a box
    // that has had text put in it.
    child<QCheckBox>(reader, "chkEnglish")->setChecked(false);
    child<QCheckBox>(reader, "chkEnglish")->setChecked(true);
    for (RichTextBox *box : { child<RichTextBox>(reader, "rtbtext"),
             child<RichTextBox>(reader, "rtbChinese"),
             child<RichTextBox>(reader, "rtbDictation") }) {
        SCOPED_TRACE(box->objectName().toStdString());
        EXPECT_TRUE(box->isReadOnly());
        EXPECT_FALSE(box->textInteractionFlags() & Qt::TextEditable); // no middle-click paste, no drop
        EXPECT_TRUE(box->textInteractionFlags() & Qt::TextSelectableByMouse);
        // Qt hands the standard context menu to the caller, who must delete it. Its actions carry
        // the object names compared below.
        std::unique_ptr<QMenu> menu(box->createStandardContextMenu());
        for (const QAction *a : menu->actions()) {
            for (const char *editing : { "edit-undo", "edit-redo", "edit-cut", "edit-paste", "edit-delete" })
                EXPECT_NE(a->objectName(), QLatin1String(editing));
        }
        EXPECT_FALSE(box->document()->isUndoAvailable());
    }
    // An undo, however it is asked for, cannot strip the formatting of the loaded text.
    const qsizetype chinese = child<RichTextBox>(reader, "rtbtext")->text().indexOf(QStringLiteral("你好"));
    // indexOf() gives -1 when nothing is found, which would make the format check below
    // meaningless, so the test stops here in that case.
    ASSERT_GT(chinese, 0);
    child<RichTextBox>(reader, "rtbtext")->undo();
    EXPECT_EQ(child<RichTextBox>(reader, "rtbtext")->formatAt(chinese).foreground().color(), QColor(Qt::blue));
    EXPECT_EQ(child<RichTextBox>(reader, "rtbtext")->text(), Mixed);
}

TEST_F(ReaderTest, FormatTextGivesEachPartItsFontAndColour)
{
    frmReadText &reader = openReader();
    reader.showText(QStringLiteral(" Mr·Li:　李先生\r\nBye"), QStringLiteral("test"));
    RichTextBox &box = *child<RichTextBox>(reader, "rtbtext");
    // The middle dot is replaced one for one, so positions stay the same. The text already
    // contains a line end, so none is added after "Bye".
    EXPECT_EQ(box.text(), QStringLiteral(" Mr.Li:　李先生\r\nBye"));
    const auto family = [&](qsizetype pos) {
        return box.formatAt(pos).fontFamilies().toStringList().value(0);
    };
    const auto colourAt = [&](qsizetype pos) {
        return box.formatAt(pos).foreground().color();
    };
    EXPECT_EQ(family(1), QStringLiteral("Arial"));
    EXPECT_EQ(colourAt(1), QColor(Qt::black));
    // In " Mr.Li:" and the full-width space after it, positions 0 to 7 are used up, so 8 is the
    // first Chinese character.
    EXPECT_EQ(family(8), QStringLiteral("宋体"));
    EXPECT_EQ(colourAt(8), QColor(Qt::blue));
    EXPECT_EQ(box.caretPosition(), 1);

    // A search keyword is red, adjacent occurrences too, also after a view switch.
    reader.showText(
        QStringLiteral("abab don't　不要\r\n"), QStringLiteral("关键词为'don't'的句子"), QStringLiteral("ab"));
    EXPECT_EQ(colourAt(0), QColor(Qt::red));
    EXPECT_EQ(colourAt(2), QColor(Qt::red));
    // Position 5 is the d of "don't". It stays black although the title quotes that word, because
    // the keyword is the third argument, here "ab".
    EXPECT_EQ(colourAt(5), QColor(Qt::black));
    reader.showText(
        QStringLiteral("abab don't　不要\r\n"), QStringLiteral("关键词为'don't'的句子"), QStringLiteral("don't"));
    child<QCheckBox>(reader, "chkChinese")->setChecked(false);
    EXPECT_EQ(colourAt(5), QColor(Qt::red));
    // Position 9 is the closing t, so the red covers the whole keyword, apostrophe included. The
    // Chinese was hidden just before, so the English view must be coloured afresh.
    EXPECT_EQ(colourAt(9), QColor(Qt::red));
}

TEST_F(ReaderTest, FontSizesAndBoldApplyToTheWholeBox)
{
    frmReadText &reader = openReader();
    reader.showText(Mixed, QStringLiteral("test"));
    // Size 0 comes last because it is already chosen when the reader opens, and checking a checked
    // button changes nothing. At the end it shows the way back to 11 points.
    const std::vector<std::pair<int, int>> sizes { { 1, 15 }, { 2, 20 }, { 0, 11 } };
    for (const auto &[index, points] : sizes) {
        child<QRadioButton>(reader, QStringLiteral("OptFontSize%1").arg(index))->setChecked(true);
        EXPECT_EQ(child<RichTextBox>(reader, "rtbtext")->font().pointSize(), points);
        // The new size must leave the fonts of the single runs alone: English text stays in Arial.
        EXPECT_EQ(child<RichTextBox>(reader, "rtbtext")->formatAt(1).fontFamilies().toStringList().value(0),
            QStringLiteral("Arial"));
    }
    child<QCheckBox>(reader, "chkFont")->setChecked(true);
    EXPECT_TRUE(child<RichTextBox>(reader, "rtbtext")->font().bold());
    // Bold reaches the Chinese box even while the full view is showing, so it is already right
    // when that box appears.
    EXPECT_TRUE(child<RichTextBox>(reader, "rtbChinese")->font().bold());

    // In the Chinese view the size goes to the Chinese box as well.
    child<QCheckBox>(reader, "chkEnglish")->setChecked(false);
    child<QRadioButton>(reader, "OptFontSize1")->setChecked(true);
    EXPECT_EQ(child<RichTextBox>(reader, "rtbChinese")->font().pointSize(), 15);
    // The size change must keep the bold set earlier, and the next check shows that it keeps the
    // Chinese font too.
    EXPECT_TRUE(child<RichTextBox>(reader, "rtbChinese")->font().bold());
    EXPECT_EQ(child<RichTextBox>(reader, "rtbChinese")->formatAt(1).fontFamilies().toStringList().value(0),
        QStringLiteral("宋体"));
}

} // namespace
