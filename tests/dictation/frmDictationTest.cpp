// The dictation window over the real main window: opened from the menu through the hold, its options from the
// settings file, the close question, everything given back on closing, and the reading timer in virtual time.

#include "dictation/frmDictation.h"

#include "dictation/DictationFixture.h"
#include "dictation/DictationReading.h"
#include "mainwindow/LibraryTree.h"
#include "mainwindow/MainWindowFixture.h"
#include "mainwindow/SentenceSpeech.h"
#include "mainwindow/frmDictionary.h"
#include "platform/RichTextBox.h"
#include "platform/Runtime.h"
#include "platform/Timer.h"
#include "platform/characters/Character.h"
#include "platform/database/Connection.h"
#include "shell/CommandMenuWindow.h"
#include "shell/frmConfig.h"
#include "startup/ModPublic.h"
#include "support/Controls.h"
#include "support/FramingWindowSystem.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSlider>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// An unset key and an empty value both satisfy a comparison with QString(), because Qt treats a
// null and an empty string as equal.
QString ini(const QString &key, const QString &section = QStringLiteral("Options"))
{
    return ModPublic::ReadIni(section, key);
}

// A test works through the pair open() and close(): the first takes the same route as the user's
// menu click, the second asks the window to unload and reports whether it agreed. What a test
// writes to the settings must be there before open(), since the window reads its options while
// opening.
struct DictationTest : DictationFixture
{
    CommandMenuWindow *about = nullptr;

    void SetUp() override
    {
        // The qualified call runs MainWindowFixture's version directly. It has to come before
        // startMain, and the menu window is fetched last, once the main window is up.
        MainWindowFixture::SetUp();
        // The stored speed of 100 is what the speed slider test expects the main window to return
        // to when dictation closes.
        startMain({ { QStringLiteral("Options/DispCartoon"), QStringLiteral("1") },
            { QStringLiteral("TTS/Speed"), QStringLiteral("100") } });
        about = &form<CommandMenuWindow>();
    }

    // Returns null when the click led to no loaded window, as during a pause, so callers check the
    // pointer before using it. advance(0) lets no virtual time pass but gives work that is due at
    // once its turn.
    frmDictation *open()
    {
        about->mnuDictation_Click();
        clock.advance(0);
        return isFormLoaded<frmDictation>() ? FormRegistry::slot<frmDictation>().data() : nullptr;
    }
    // Needs a loaded window, because the registry slot is dereferenced without a check. False
    // means that the close question was answered with Cancel and the window is still there; a test
    // that goes on after that has to close it again.
    bool close()
    {
        const bool closed = FormRegistry::slot<frmDictation>()->Unload();
        clock.advance(0);
        return closed;
    }
};

} // namespace

TEST_F(DictationTest, NothingOpensWhilePaused)
{
    // The click toggles: this one switches the pause on, and the same call further down switches
    // it off again, after which opening works.
    about->mnuPause_Click();
    ASSERT_TRUE(about->switches().isOn(StudySwitches::Pause));
    EXPECT_EQ(open(), nullptr);
    // The key is a second way in besides the menu, so the pause has to hold there as well.
    inside(main).Form_KeyPress(4); // Ctrl+D
    EXPECT_FALSE(isFormLoaded<frmDictation>());
    // The refusal is silent: neither attempt may leave a message box behind.
    EXPECT_TRUE(prompt.shown().isEmpty());

    about->mnuPause_Click();
    frmDictation *window = open();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Marvolen——听写"));
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->holdsMainWindow());
    // Opening does not start the reading; the timer stays off until something calls for a reading.
    EXPECT_FALSE(child<Timer>(*window, "tmrRead")->Enabled());
    EXPECT_TRUE(prompt.shown().isEmpty());

    // Ctrl+D again brings the same window to the front.
    ASSERT_TRUE(close());
    // The window was unloaded just before, so this key press has to load it by itself, which shows
    // that the key works once the pause is off.
    inside(main).Form_KeyPress(4);
    EXPECT_TRUE(isFormLoaded<frmDictation>());
}

// Takes the state of the main window before opening, checks that dictation has put each part
// aside, then compares with the same values after closing. A part that dictation newly changes
// needs a line in all three places.
TEST_F(DictationTest, OpeningHoldsTheMainWindowAndClosingGivesEverythingBack)
{
    // 123 differs from the stored 100 and from dictation's 140, so the check after closing passes
    // only if the live value was remembered; reading the setting again would give 100.
    main->session().setSpeed(123); // an unsaved change of the main window's speed
    // Switched on by hand so that giving it back can be told from leaving it off.
    inside(main).tmrFlash->setEnabled(true);
    clock.advance(0);
    // Kept as found, on or off, because the test requires the earlier state back rather than a
    // running timer.
    const bool autoHide = inside(main).tmrAutoHide->Enabled();
    const double top = main->Top();
    const int left1 = main->characters().character1()->Left();
    const quint32 style = main->characters().character1()->Balloon().Style();

    frmDictation *window = open();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(main->session().showStep().Enabled());
    EXPECT_FALSE(main->session().endStep().Enabled());
    EXPECT_FALSE(inside(main).tmrAutoHide->Enabled());
    EXPECT_FALSE(inside(main).tmrFlash->Enabled());
    EXPECT_FALSE(inside(main).PicSymbol->isEnabled());
    EXPECT_LE(main->Top(), frmDictation::ParkTop);
    EXPECT_LT(main->Top() + main->Height(), 0); // wholly above the screen
    EXPECT_LT(main->characters().character1()->Left(), 0);
    EXPECT_EQ(main->characters().character1()->Balloon().Style(), frmDictation::BalloonStyleOff);
    // The speed follows 140 + 8 × slider position, as the figures in the slider test show, so
    // position 0 gives 140.
    EXPECT_EQ(main->session().playbackOptions().speed, 140); // the slider in the middle

    ASSERT_TRUE(close());
    EXPECT_EQ(main->session().playbackOptions().speed, 123);
    EXPECT_TRUE(inside(main).tmrFlash->Enabled());
    EXPECT_EQ(inside(main).tmrAutoHide->Enabled(), autoHide);
    EXPECT_TRUE(inside(main).PicSymbol->isEnabled());
    // Which of the two timers runs depends on where the cycle stands, so either one counts as the
    // cycle being back.
    EXPECT_TRUE(main->session().showStep().Enabled() || main->session().endStep().Enabled());
    EXPECT_EQ(main->Top(), top);
    EXPECT_EQ(main->characters().character1()->Left(), left1);
    EXPECT_EQ(main->characters().character1()->Balloon().Style(), style);
    // Closing without loading material stores an empty last scene.
    EXPECT_EQ(ini(QStringLiteral("LastDictationScene")), QString());
}

TEST_F(DictationTest, SceneStepsAndTheSettingsDialogLeaveTheSymbolToTheHold)
{
    // What restarts the floating window's cycle or gives the window back while dictation is open: stepping to
    // another scene and the settings dialog closing. Neither may enable the menu symbol that dictation's hold
    // disables, nor start the cycle under it.
    ASSERT_NE(open(), nullptr);
    ASSERT_FALSE(inside(main).PicSymbol->isEnabled());
    // Remembered to prove that the step really happens; if the scene stayed the same, the check on
    // the symbol would say nothing.
    const QString firstScene = main->session().smallScene();

    about->findChild<QAction *>(QStringLiteral("mnuNextScene"))->trigger();
    EXPECT_NE(main->session().smallScene(), firstScene) << "the step itself is made";
    EXPECT_FALSE(inside(main).PicSymbol->isEnabled()) << "after a step from the menu";
    inside(main).Form_KeyDown(33); // PageUp
    EXPECT_FALSE(inside(main).PicSymbol->isEnabled()) << "after a step by key";

    about->mnuConfig_Click();
    ASSERT_TRUE(form<frmConfig>().isVisible());
    // The dialog takes the main window in its own right, on top of dictation's hold. The two are
    // given back separately: cancelling ends the first while the second goes on.
    EXPECT_FALSE(main->isEnabled());
    form<frmConfig>().cmdCancel_Click();
    clock.advance(0);
    // In Qt a child of a disabled window reads as disabled too, so the main window must be enabled
    // again before the symbol's state says anything about the hold.
    EXPECT_TRUE(main->isEnabled()) << "the dialog gives back what it took";
    EXPECT_FALSE(inside(main).PicSymbol->isEnabled()) << "after the settings dialog";
    // A long stretch of virtual time, so that a cycle restarted with a delay would show up as
    // well.
    clock.advance(20000);
    EXPECT_FALSE(main->session().showStep().Enabled() || main->session().endStep().Enabled());

    // Closing dictation gives the symbol and the cycle back.
    ASSERT_TRUE(close());
    EXPECT_TRUE(inside(main).PicSymbol->isEnabled());
    EXPECT_TRUE(main->isEnabled());
    EXPECT_TRUE(main->session().showStep().Enabled() || main->session().endStep().Enabled());
}

// With the window hidden from the menu, closing must not simply put the old position back. The top
// edge ends above the screen and the bottom edge below its upper border, unlike the parked place
// during dictation, where the bottom edge is negative too.
TEST_F(DictationTest, WithTheWindowHiddenFromTheMenuClosingTucksItAway)
{
    about->switches().set(StudySwitches::HideWindow, true);
    ASSERT_NE(open(), nullptr);
    ASSERT_TRUE(close());
    // The move into the tucked position may take some virtual time, so the position is read after
    // it.
    clock.advance(1000);
    EXPECT_LT(main->Top(), 0);
    EXPECT_GT(main->Top() + main->Height(), 0); // tucked away, a strip still on the screen
    EXPECT_TRUE(inside(main).PicSymbol->isEnabled());
}

// A pause blocks opening but can still be switched on while the window is open. Closing normally
// sets the cycle going again; here the switch has to win over the state remembered at opening, so
// both step timers stay off.
TEST_F(DictationTest, APauseTakenWhileOpenIsKept)
{
    ASSERT_NE(open(), nullptr);
    about->mnuPause_Click();
    ASSERT_TRUE(close());
    EXPECT_TRUE(about->switches().isOn(StudySwitches::Pause));
    EXPECT_FALSE(main->session().showStep().Enabled());
    EXPECT_FALSE(main->session().endStep().Enabled());
}

TEST_F(DictationTest, SpeedSliderFromTheSettings)
{
    struct Case
    {
        // No value stands for a setting that holds nothing usable; it is written as an empty
        // string.
        std::optional<QString> stored;
        int speed;
        // What the settings hold right after opening: a usable value stays, while a missing,
        // out-of-range or non-numeric one is replaced by 0.
        QString written;
    };
    const Case cases[] = {
        { QStringLiteral("-10"), 60, QStringLiteral("-10") },
        { QStringLiteral("10"), 220, QStringLiteral("10") },
        { QStringLiteral("5"), 180, QStringLiteral("5") },
        { std::nullopt, 140, QStringLiteral("0") },
        { QStringLiteral("99"), 140, QStringLiteral("0") },
        { QStringLiteral("fast"), 140, QStringLiteral("0") },
    };
    for (const Case &c : cases) {
        // Needed in each pass, also for the case without a value: the slider move below leaves -5
        // in the settings, and the next window would otherwise start from that.
        ModPublic::WriteIni(QStringLiteral("Options"), QStringLiteral("DictationSpeed"), c.stored.value_or(QString()));
        frmDictation *window = open();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(main->session().playbackOptions().speed, c.speed) << c.written.toStdString();
        EXPECT_EQ(ini(QStringLiteral("DictationSpeed")), c.written);
        // Moving the slider changes the speed and the setting at once.
        child<QSlider>(*window, "RateSldr")->setValue(-5);
        // 140 + 8 × -5 = 100.
        EXPECT_EQ(main->session().playbackOptions().speed, 100);
        EXPECT_EQ(ini(QStringLiteral("DictationSpeed")), QStringLiteral("-5"));
        ASSERT_TRUE(close());
        EXPECT_EQ(
            main->session().playbackOptions().speed, 100); // the main window's own speed ([TTS] Speed 100) is back
    }
}

TEST_F(DictationTest, SwitchesFromTheSettings)
{
    struct Case
    {
        QString tips;
        QString random;
        bool tipsTicked;
        bool randomTicked;
    };
    const Case cases[] = {
        { QStringLiteral("0"), QStringLiteral("1"), false, true },
        { QStringLiteral("1"), QStringLiteral("0"), true, false },
        { QStringLiteral("x"), QStringLiteral("7"), true, false }, // not a switch: the initial state
    };
    for (const Case &c : cases) {
        // The first case turns random reading on. The reset keeps that from carrying over, so that
        // the last case, whose \"7\" is no switch value, falls back to a known state of off.
        main->session().setReadRandom(false);
        ModPublic::WriteIni(QStringLiteral("Options"), QStringLiteral("DictationTips"), c.tips);
        ModPublic::WriteIni(QStringLiteral("Options"), QStringLiteral("ReadRandom"), c.random);
        frmDictation *window = open();
        ASSERT_NE(window, nullptr);
        // The hint's initial state is ticked, so \"x\" gives a ticked box, whereas the unusable
        // value for random reading gives an unticked one.
        EXPECT_EQ(child<QCheckBox>(*window, "chkTips")->isChecked(), c.tipsTicked) << c.tips.toStdString();
        EXPECT_EQ(child<QCheckBox>(*window, "chkReadRandom")->isChecked(), c.randomTicked) << c.random.toStdString();
        EXPECT_EQ(main->session().playbackOptions().readRandom, c.randomTicked);
        // The box says the opposite of the switch: ticked means music, while the switch being on
        // means none.
        EXPECT_EQ(child<QCheckBox>(*window, "chkMusic")->isChecked(), !about->switches().isOn(StudySwitches::MusicOff));
        ASSERT_TRUE(close());
    }
}

// The question belongs to a pass that has begun and is not finished. On the first sentence nothing
// is under way and on the last one the pass is over, so the window closes there without asking.
TEST_F(DictationTest, TheCloseQuestionOnlyInsideAPass)
{
    const int total = main->session().sentences().RecordCount();
    // With at least three records, position 2 is neither the first nor the last, which the asking
    // case relies on.
    ASSERT_GE(total, 3);
    struct Case
    {
        int position;
        bool asks;
    };
    for (const Case c : { Case { 1, false }, Case { 2, true }, Case { total, false } }) {
        frmDictation *window = open();
        ASSERT_NE(window, nullptr);
        main->session().sentences().setAbsolutePosition(c.position);
        // Drops messages from earlier passes so that the counts below belong to this case.
        prompt.clear();
        if (c.asks) {
            // Cancel keeps the window open and starts the reading.
            prompt.answerNext(MsgBoxResult::Cancel);
            EXPECT_FALSE(close());
            ASSERT_EQ(prompt.shown().size(), 1);
            EXPECT_EQ(prompt.shown().at(0).text, frmDictation::QuitQuestion);
            EXPECT_EQ(prompt.shown().at(0).title, QStringLiteral("Marvolen-提示"));
            EXPECT_EQ(prompt.shown().at(0).style, MsgBoxStyle::OkCancel | MsgBoxStyle::Information);
            EXPECT_TRUE(child<Timer>(*window, "tmrRead")->Enabled());
            // The refused close left the window at the same position, so the next close asks again
            // and needs its own answer. That makes two questions in all for this case.
            prompt.answerNext(MsgBoxResult::Ok);
        }
        EXPECT_TRUE(close()) << c.position;
        EXPECT_FALSE(isFormLoaded<frmDictation>());
        EXPECT_EQ(prompt.shown().size(), c.asks ? 2 : 0) << c.position;
    }
}

TEST_F(DictationTest, TheSceneDictatedLastIsSelectedWithoutLoading)
{
    QTreeWidgetItem *leaf = nullptr;
    {
        frmDictation *window = open();
        ASSERT_NE(window, nullptr);
        ASSERT_GT(child<QTreeWidget>(*window, "TreeViewText")->topLevelItemCount(), 0);
        // The second entry rather than the first, so that a tree which merely selects its first
        // scene would not pass.
        leaf = child<QTreeWidget>(*window, "TreeViewText")->topLevelItem(0)->child(1);
        ASSERT_NE(leaf, nullptr);
        // The tree owns the item, so its path is taken as text while the window is still open; the
        // pointer must not be used after closing.
        const QString path = LibraryTree::fullPath(leaf);
        ASSERT_TRUE(close());
        // Written after closing, because closing without material stores an empty last scene and
        // would wipe out a value written earlier.
        ModPublic::WriteIni(QStringLiteral("Options"), QStringLiteral("LastDictationScene"), path);
    }
    const QString path = ini(QStringLiteral("LastDictationScene"));
    frmDictation *window = open();
    ASSERT_NE(window, nullptr);
    ASSERT_NE(child<QTreeWidget>(*window, "TreeViewText")->currentItem(), nullptr);
    EXPECT_EQ(LibraryTree::fullPath(child<QTreeWidget>(*window, "TreeViewText")->currentItem()), path);
    EXPECT_TRUE(child<QLabel>(*window, "lbltext")->text().isEmpty());
    // Selecting the entry must not count as choosing it: no material is set, the text label stays
    // empty and no reading is armed.
    EXPECT_EQ(window->fields().material.kind, Material::Kind::None);
    EXPECT_FALSE(child<Timer>(*window, "tmrRead")->Enabled());
}

// The run's fields are reached without a window, so they can be filled before one exists and are
// still there when the next one opens.
TEST_F(DictationTest, FieldsOutliveTheControls)
{
    frmDictation::runFields().MaxMarks = 90;
    frmDictation::runFields().AvgMarks = 70;
    // Set to 4 to show the difference between the fields: the marks come through the opening,
    // while the count of right answers starts again at 0.
    frmDictation::runFields().RightCount = 4;
    frmDictation *window = open();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(child<QLabel>(*window, "lblMaxMarks")->text(), QStringLiteral("最高分 90"));
    EXPECT_EQ(child<QLabel>(*window, "lblMinMarks")->text(), QStringLiteral("最低分 90"));
    EXPECT_EQ(child<QLabel>(*window, "lblAvgMarks")->text(), QStringLiteral("平均分 70"));
    EXPECT_EQ(window->fields().RightCount, 0);
    // The question number starts at 1 and the total comes from the sentences that the main window
    // has loaded.
    EXPECT_EQ(child<QLabel>(*window, "lblTotal")->text(),
        QStringLiteral("第 1/%1 题").arg(main->session().sentences().RecordCount()));
}

TEST_F(DictationTest, EachReadingShowsSpeaksAndArmsTheNext)
{
    frmDictation *window = open();
    ASSERT_NE(window, nullptr);
    const QString english = main->session().SentenceEnglish();
    ASSERT_FALSE(english.isEmpty());
    // Something switched the main cycle on: the reading switches it off.
    main->session().setCycleSteps({ .showStep = true, .endStep = main->session().cycleSteps().endStep });
    // One call carries the whole chain: it stops the main cycle, shows the sentence in the
    // floating window, speaks it, puts up the mask and arms the timer for the next round.
    window->StartReading();
    clock.advance(10);
    EXPECT_FALSE(main->session().showStep().Enabled());
    // Trimmed because the floating window may pad its line; the sentence itself has to match
    // exactly.
    EXPECT_EQ(inside(main).lblsentence[0]->text().trimmed(), english);
    EXPECT_EQ(window->fields().SpeedTag, QStringLiteral("\\Spd=140\\"));
    EXPECT_EQ(window->fields().VoiceLength, DictationReading::SpeakingEstimate(english.size(), 140));
    // The wait is the estimated speaking time plus a fixed 3000, so a longer sentence or a slower
    // speed pushes the next reading back and speech is not cut short by it.
    EXPECT_EQ(child<Timer>(*window, "tmrRead")->Interval(), 3000 + window->fields().VoiceLength);
    EXPECT_TRUE(child<Timer>(*window, "tmrRead")->Enabled());
    EXPECT_EQ(child<QLabel>(*window, "lblsentence")->text(), DictationReading::LetterMask(english));

    // Unticking the hint removes the mask; ticking it again rebuilds it.
    child<QCheckBox>(*window, "chkTips")->click();
    EXPECT_TRUE(child<QLabel>(*window, "lblsentence")->text().isEmpty());
    EXPECT_EQ(ini(QStringLiteral("DictationTips")), QStringLiteral("0"));
    child<QCheckBox>(*window, "chkTips")->click();
    EXPECT_EQ(child<QLabel>(*window, "lblsentence")->text(), DictationReading::LetterMask(english));

    // Without a current record the reading stops quietly.
    main->session().sentences().MoveLast();
    // One step past the last record leaves the set without a current one, the state that the next
    // reading must cope with.
    main->session().sentences().MoveNext();
    // Advancing by exactly the armed interval makes the timer fire, so the stop is reached through
    // the timer and not through a direct call.
    clock.advance(child<Timer>(*window, "tmrRead")->Interval());
    EXPECT_FALSE(child<Timer>(*window, "tmrRead")->Enabled());
}

TEST_F(DictationTest, TheHintMasksTheSentenceAsReadNotTheFloatingWindowsPaddedLine)
{
    frmDictation *window = open();
    ASSERT_NE(window, nullptr);
    const QString english = main->session().SentenceEnglish();
    ASSERT_FALSE(english.isEmpty());
    // A transcription far wider than its word: the phonetic line pads the floating window's English line.
    const QString word = english.section(u' ', 0, 0).remove(QRegularExpression(QStringLiteral("[^A-Za-z]")));
    ASSERT_FALSE(word.isEmpty());
    Connection &words = main->session().cnVoiceText();
    // Any existing row for the word goes first, so that the wide transcription is the one found.
    ASSERT_TRUE(words.execute(QStringLiteral("DELETE FROM mydict WHERE english = ?1"), { word.toLower() }));
    ASSERT_TRUE(words.execute(QStringLiteral("INSERT INTO mydict (english, chinese, engflag) VALUES (?1, '', ?2)"),
        { word.toLower(), QStringLiteral("ˈwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww") }));
    about->findChild<QAction *>(QStringLiteral("mnuShowPhonetics"))->setEnabled(true);
    about->switches().set(StudySwitches::ShowPhonetics, true);

    window->StartReading();
    clock.advance(10);
    // Confirms that the setup took effect: if the line were not padded, the mask would come out
    // the same from either source and the next check would prove nothing.
    ASSERT_NE(inside(main).lblsentence[0]->text(), english); // padded
    EXPECT_EQ(child<QLabel>(*window, "lblsentence")->text(), DictationReading::LetterMask(english));
    // Off and on again: rebuilding the mask is a separate route from the reading, and it too must
    // start from the sentence and not from the padded line.
    child<QCheckBox>(*window, "chkTips")->click();
    child<QCheckBox>(*window, "chkTips")->click();
    EXPECT_EQ(child<QLabel>(*window, "lblsentence")->text(), DictationReading::LetterMask(english));
}

TEST_F(DictationTest, DictionaryWindowGoesLeftOfTheCountersFromTheOuterFrameOnceTheWindowHasItsPlace)
{
    // Has to exist before the window opens, because the test compares outer frames, which this
    // window system supplies for the windows shown under it.
    FramingWindowSystem windowManager;
    frmDictation *window = open();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(isFormLoaded<frmDictionary>());
    frmDictionary &dictionary = form<frmDictionary>();
    EXPECT_TRUE(dictionary.isVisible());
    // While it accompanies dictation, the dictionary does not offer its own close button.
    EXPECT_FALSE(child<QPushButton>(dictionary, "cmdClose")->isVisible());
    // Left of the counters frame, its lower edge at the outer top plus the first counter's top in the frame.
    const auto beside = [&] {
        const QRect frame = windowManager.frame(window);
        const QSize own = windowManager.frame(&dictionary).size();
        // With the outer frame at (500, 300), Frame1 at x 400, lblTotal at y 20 and a dictionary
        // of 300 × 200 outside, this gives x = 500 + 400 - 300 = 600 and y = 300 + 20 - 200 = 120.
        return QPoint(frame.x() + child<QGroupBox>(*window, "Frame1")->x() - own.width(),
            frame.y() + child<QLabel>(*window, "lblTotal")->y() - own.height());
    };
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The computed place must lie wholly on the screen, so that the comparison tests the plain
    // formula with no screen edge in play.
    ASSERT_TRUE(screen.contains(QRect(beside(), windowManager.frame(&dictionary).size())));
    EXPECT_EQ(windowManager.frame(&dictionary).topLeft(), beside());

    // The window manager puts the window elsewhere after it was shown: the dictionary follows it there.
    window->move(window->pos() + QPoint(-30, 40));
    // The move is still pending at this point; placeAll() carries it out, and beside() is then
    // worked out afresh from the new frame.
    ASSERT_TRUE(windowManager.waiting());
    windowManager.placeAll();
    EXPECT_EQ(windowManager.frame(&dictionary).topLeft(), beside());
    EXPECT_EQ(dictionary.place(), beside());
}

// One reading per kind of material, each from a record set with a single row, so the expected
// texts depend on the kind and the row alone.
TEST_F(DictationTest, EachKindOfMaterialIsShownItsWay)
{
    frmDictation *window = open();
    ASSERT_NE(window, nullptr);
    // The values in each row below follow this order; the two voice columns stay null because no
    // case here has a clip position.
    const QStringList columns {
        QStringLiteral("English"), QStringLiteral("Chinese"), QStringLiteral("Voicefrom"), QStringLiteral("VoiceEnd")
    };
    struct Case
    {
        Material::Kind kind;
        QVariantList row;
        QString english;
        QString chinese;
        QString typed; // the speaker prefix typed into the empty input
    };
    // An own dialogue is stored as plain text and its double space is shown as one. The English of
    // the other kinds is stored scrambled and must come out readable. A lesson's Chinese column is
    // not shown; a fixed notice takes its place. Main scene and recorded voice both start with
    // \"Tom:\", but only the latter puts that prefix into the input.
    const Case cases[] = {
        { Material::Kind::OwnDialogue,
            { QStringLiteral("Ann: Hi  there."), QStringLiteral("你好。"), QVariant(), QVariant() },
            QStringLiteral("Ann: Hi there."),
            QStringLiteral("你好。"),
            QString() },
        { Material::Kind::Lesson,
            { ModPublic::ScrambleText(QStringLiteral("Good morning.")), QStringLiteral("l"), QVariant(), QVariant() },
            QStringLiteral("Good morning."),
            QStringLiteral("< 课文不显示中文 >"),
            QString() },
        { Material::Kind::MainScene,
            { ModPublic::ScrambleText(QStringLiteral("Tom: Go a/b.")),
                ModPublic::ScrambleText(QStringLiteral("去。")),
                QVariant(),
                QVariant() },
            QStringLiteral("Tom: Go a/b."),
            QStringLiteral("去。"),
            QString() },
        { Material::Kind::RecordedVoice,
            { ModPublic::ScrambleText(QStringLiteral("Tom: Hello.")),
                ModPublic::ScrambleText(QStringLiteral("你好。")),
                QVariant(),
                QVariant() },
            QStringLiteral("Tom: Hello."),
            QStringLiteral("你好。"),
            QStringLiteral("Tom:") },
    };
    for (const Case &c : cases) {
        // Replaces the sentences loaded by the main window; MoveFirst then makes the single row
        // the current record that the reading takes.
        main->session().sentences() = RecordSet(columns, { c.row });
        main->session().sentences().MoveFirst();
        window->fields().material = Material::scene(c.kind, QStringLiteral("真人语音\\没有"), QStringLiteral("没有"));
        // Input and mask are emptied for each case, since the speaker prefix goes into an empty
        // input and text from the case before would hide the result.
        child<RichTextBox>(*window, "rtbDictation")->setText(QString());
        child<QLabel>(*window, "lblsentence")->clear();
        window->StartReading();
        clock.advance(10);
        EXPECT_EQ(inside(main).lblsentence[0]->text().trimmed(), c.english) << c.english.toStdString();
        EXPECT_EQ(inside(main).lblsentence[1]->text().trimmed(), c.chinese) << c.english.toStdString();
        EXPECT_EQ(child<RichTextBox>(*window, "rtbDictation")->toPlainText(), c.typed) << c.english.toStdString();
        // Each reading arms the next one; switching the timer off leaves nothing pending when the
        // following case swaps the records.
        child<Timer>(*window, "tmrRead")->setEnabled(false);
    }
}

TEST_F(DictationTest, ARecordedVoiceSentenceWithItsClipPlaysIt)
{
    frmDictation *window = open();
    ASSERT_NE(window, nullptr);
    const QString set = QStringLiteral("真人语音\\测试");
    // The apostrophe is deliberate test data: the scene name has to survive the lookup of its
    // clip, which a name pasted unquoted into an SQL text would not.
    const QString scene = QStringLiteral("Tom's 场景");
    ASSERT_TRUE(main->session().cnMain().execute(
        QStringLiteral("INSERT INTO SmallScene (ChineseBigScene, ChineseSmallScene, voicefile) VALUES (?1, ?2, ?3)"),
        { set, scene, QStringLiteral("clip.wav") }));
    // The path comes from the same function that the speech code offers, so the test puts the file
    // where that function says it belongs.
    const QString clip = SentenceSpeech::VoiceClipPathOf(set, QStringLiteral("clip.wav"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(clip).path()));
    const QStringList columns {
        QStringLiteral("English"), QStringLiteral("Chinese"), QStringLiteral("Voicefrom"), QStringLiteral("VoiceEnd")
    };
    main->session().sentences() = RecordSet(columns,
        { { ModPublic::ScrambleText(QStringLiteral("Tom: Hello.")),
            ModPublic::ScrambleText(QStringLiteral("你好。")),
            QVariant(),
            QVariant() } });
    main->session().sentences().MoveFirst();
    window->fields().material = Material::scene(Material::Kind::RecordedVoice, set, scene);
    // \"Tom: Hello.\" has 11 characters, and 140 is the speed with the slider in the middle.
    const qint64 estimate = DictationReading::SpeakingEstimate(11, 140);

    // Without the clip file the character speaks and the estimate stands; with it the clip gives at least 4000.
    for (const bool present : { false, true }) {
        if (present) {
            // Opening for writing creates an empty file, and the object closes it at the end of
            // the block. Its presence is enough to switch to the clip; having no sound in it, it
            // yields the minimum of 4000.
            QFile file(clip);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        window->StartReading();
        clock.advance(10);
        // The scene's clip name is found in both passes; whether the file exists decides only
        // between the clip and the speaking character.
        EXPECT_EQ(main->session().voiceFile(), QStringLiteral("clip.wav"));
        EXPECT_EQ(window->fields().VoiceLength, present ? 4000 : estimate) << present;
        // With the clip this is 3000 + 4000 = 7000.
        EXPECT_EQ(child<Timer>(*window, "tmrRead")->Interval(), 3000 + window->fields().VoiceLength) << present;
        child<Timer>(*window, "tmrRead")->setEnabled(false);
    }
}
