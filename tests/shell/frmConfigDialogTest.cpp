// The settings dialog over the running main window: every option through OK into the window and config.ini,
// Cancel, the defaults, the scene choice, the character swap and the volumes.

#include "library/PlayOrder.h"
#include "mainwindow/FloatingWindowHold.h"
#include "mainwindow/MainWindowFixture.h"
#include "platform/AutoStart.h"
#include "platform/DataFolder.h"
#include "platform/Timer.h"
#include "platform/characters/Character.h"
#include "shell/CommandMenuWindow.h"
#include "shell/SoundVolume.h"
#include "shell/frmConfig.h"
#include "shell/frmConfigControls.h"
#include "startup/ModPublic.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QScrollBar>
#include <QSlider>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <string_view>

using ModPublic::ReadIni;

namespace {

// The section names for ReadIni. The keys given to startWith carry the same names before their
// slash, as in "Options/AutoHide".
const QString Options = QStringLiteral("Options");
const QString TTS = QStringLiteral("TTS");
// A big scene; Greet, Thanks and Whole are used as small scenes within it.
const QString Nine = QStringLiteral("英语九百句");
const QString Greet = QStringLiteral("问候语");
const QString Thanks = QStringLiteral("感谢与道歉");
const QString Whole = QStringLiteral("全部");
// The doubled backslash is a single one in the name itself.
const QString Book1 = QStringLiteral("课文\\初一课文");
const QString Lesson1 = QStringLiteral("UNIT 1 Hello! Nice to meet you!");
const QString Samples = QStringLiteral("自定义\\Dorvan经典口号");

// Gives the empty string when nothing is current, the same empty name the dialog is tested with
// when no small scene is chosen.
QString selected(const QListWidget *list)
{
    const QListWidgetItem *item = list->currentItem();
    return item ? item->text() : QString();
}

// The raw bytes show that nothing at all was written, where reading single keys could miss a
// change elsewhere. A file that cannot be opened reads as empty.
QByteArray settingsBytes()
{
    QFile file(ModPublic::SettingsFilePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Adds to the main window fixture a private place for the autostart entry and a character service
// over a folder the tests fill themselves. A test calls startWith first, then open, and reads the
// results from the session, the settings file, the mixer or the prompt.
struct ConfigDialogTest : MainWindowFixture
{
    QTemporaryDir autostartHome;
    // Null when the variable was not set at all, which TearDown tells apart from set but empty.
    QByteArray oldConfigHome;
    // A character folder of the tests' own: the two starter characters, a third one and a file that is no
    // character at all.
    QTemporaryDir characterFolder;

    void SetUp() override
    {
        // The base goes first, so that the character service assigned at the end of this method is
        // the one that stands when a test starts the window.
        MainWindowFixture::SetUp();
        oldConfigHome = qgetenv("XDG_CONFIG_HOME");
        // Desktop autostart entries live below this folder, so ticking the box in a test does not
        // touch the login session of whoever runs it.
        qputenv("XDG_CONFIG_HOME", autostartHome.path().toUtf8());
        // File names are appended directly, so the path has to end with a separator.
        const QString starter = ModPublic::GetCharacterDir();
        // A fatal failure during SetUp keeps the test body from running, so no test starts with
        // half a folder.
        for (const char *name : { "Benoit.acs", "Birdie.acs" })
            ASSERT_TRUE(QFile::copy(starter + QLatin1String(name), characterFolder.filePath(QLatin1String(name))));
        // A copy of Benoit.acs under another name: the service sees a different file although the
        // character inside, and so its greeting, is the same. Tests therefore also compare fileOf.
        ASSERT_TRUE(QFile::copy(starter + QStringLiteral("Benoit.acs"), characterFolder.filePath("Third.acs")));
        ASSERT_TRUE(TempDataFolder::writeFile(characterFolder.filePath("Broken.acs"), "not a character"));
        // Runs on the fixture's clock and voice, so the characters move on only when a test
        // advances the time and lets the lines finish.
        agent = std::make_unique<CharacterService>(characterFolder.path(), &characterVoice, &clock);
        // services gets a plain pointer while agent keeps the ownership.
        services.characters = agent.get();
    }

    void TearDown() override
    {
        // The windows go while the variable still points to the temporary folder; the old value
        // comes back after that.
        MainWindowFixture::TearDown();
        if (oldConfigHome.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", oldConfigHome);
    }

    // Starts the main window from a quiet baseline, with no auto-hide, tips or version check.
    // Entries in keys win over the ones below: AutoHide is 0 here, but a test that passes 1 gets
    // its timer running.
    frmMarvolen &startWith(const std::map<QString, QString> &keys)
    {
        const std::map<QString, QString> all { { QStringLiteral("Options/DispTrans"), QStringLiteral("1") },
            { QStringLiteral("Options/DispCartoon"), QStringLiteral("1") },
            { QStringLiteral("Options/ReadAloud"), QStringLiteral("1") },
            { QStringLiteral("Options/AutoHide"), QStringLiteral("0") },
            { QStringLiteral("Options/DispTips"), QStringLiteral("0") },
            { QStringLiteral("Options/AutoVer"), QStringLiteral("0") },
            { QStringLiteral("Options/RepeatTimes"), QStringLiteral("2") },
            { QStringLiteral("Options/ReadInterval"), QStringLiteral("4") },
            { QStringLiteral("TTS/Speed"), QStringLiteral("180") },
            { QStringLiteral("Scene/Big"), Nine },
            { QStringLiteral("Scene/Small"), Greet } };
        return startWithSettings(all, keys);
    }

    // Lets the characters work through their queues for a while, noting every balloon text and speaking
    // every line to its end.
    QStringList drain()
    {
        QStringList balloons;
        // 300 steps of 100 ms are 30 seconds on the test clock.
        for (int step = 0; step < 300; ++step) {
            clock.advance(100);
            characterVoice.finishSpeaking();
            for (const char *id : { "Character1", "Character2" }) {
                // Looked up again in every step, because a swap can replace the character, or
                // leave none for a while, as the time passes.
                const Character *c = agent->character(QLatin1String(id));
                if (c && c->isBalloonShown() && !balloons.contains(c->balloonText()))
                    balloons.append(c->balloonText());
            }
        }
        return balloons;
    }

    // A character greets with "我是" and its name. A missing character counts as not greeting, so
    // callers need no check of their own.
    static bool greets(const QStringList &balloons, const Character *c)
    {
        return c && balloons.contains(QStringLiteral("我是") + c->Name());
    }

    // Goes through the menu command, as the learner would, so the taking over of the main window
    // is part of it. The reference ends with the dialog: after OK, Cancel or the close box, call
    // open again.
    frmConfig &open()
    {
        form<CommandMenuWindow>().mnuConfig_Click();
        return form<frmConfig>();
    }

    // Picks a file in a character list as the learner does (the entry is added when the folder listing lacks it).
    static void choose(QComboBox *box, const QString &file)
    {
        // A fixed-string match ignores case unless told otherwise, and "birdie.acs" would then
        // pick the entry "Birdie.acs" instead of being added as a name of its own.
        int index = box->findText(file, Qt::MatchFixedString | Qt::MatchCaseSensitive);
        if (index < 0) {
            box->addItem(file);
            index = box->count() - 1;
        }
        // Selects the entry without relying on it to start the swap; the tests call the box's
        // Click method themselves afterwards.
        box->setCurrentIndex(index);
    }
};

// ---- Opening and closing ----

TEST_F(ConfigDialogTest, OpeningTakesTheWindowOverAndClosingGivesItBack)
{
    // Auto-hide is switched on so that its timer is running and the dialog has something to stop.
    frmMarvolen &main = startWith({ { QStringLiteral("Options/AutoHide"), QStringLiteral("1") } });
    EXPECT_TRUE(inside(main).tmrAutoHide->Enabled());
    frmConfig &config = open();
    EXPECT_TRUE(config.isVisible());
    EXPECT_EQ(config.windowTitle(), QStringLiteral("Marvolen--系统设置"));
    // The window and its symbol are disabled separately, so both are checked here and again after
    // closing.
    EXPECT_FALSE(main.isEnabled());
    EXPECT_FALSE(inside(main).PicSymbol->isEnabled());
    EXPECT_FALSE(main.session().showStep().Enabled());
    EXPECT_FALSE(main.session().endStep().Enabled());
    EXPECT_FALSE(inside(main).tmrAutoHide->Enabled());
    EXPECT_TRUE(controls(config).chkAutoHide->isChecked());

    // The close box stores nothing and leaves the auto-hide stopped; the cycle resumes 10 ms later.
    const QByteArray before = settingsBytes();
    config.close();
    EXPECT_FALSE(isFormLoaded<frmConfig>());
    EXPECT_EQ(settingsBytes(), before);
    EXPECT_TRUE(main.isEnabled());
    EXPECT_TRUE(inside(main).PicSymbol->isEnabled());
    EXPECT_TRUE(main.session().showStep().Enabled());
    EXPECT_EQ(main.session().showStep().Interval(), 10);
    EXPECT_FALSE(inside(main).tmrAutoHide->Enabled());
}

TEST_F(ConfigDialogTest, ClosingEndsAPause)
{
    frmMarvolen &main = startWith({});
    CommandMenuWindow &about = form<CommandMenuWindow>();
    for (const char *way : { "OK", "Cancel", "close box" }) {
        SCOPED_TRACE(way);
        // Paused while the end step of a sentence was counting down.
        main.session().stopCycle();
        // With the cycle stopped first, the end step is the one timer running when the pause
        // begins, with three seconds to go.
        main.session().startEndStep(3000);
        about.mnuPause_Click();
        ASSERT_TRUE(about.switches().isOn(StudySwitches::Pause));
        frmConfig &config = open();
        // The string_view makes this compare the characters; two plain C strings would compare
        // their addresses.
        if (way == std::string_view("OK"))
            config.cmdConfirm_Click();
        else if (way == std::string_view("Cancel"))
            config.cmdCancel_Click();
        else
            config.close();
        EXPECT_FALSE(about.switches().isOn(StudySwitches::Pause));
        EXPECT_TRUE(inside(main).lblDispPause->isHidden());
        EXPECT_TRUE(main.session().showStep().isArmed());
        EXPECT_EQ(main.session().showStep().Interval(), 10);
        // The end step that was interrupted must not come back, or it would run beside the newly
        // armed show step.
        EXPECT_FALSE(main.session().endStep().Enabled());
        EXPECT_TRUE(main.isEnabled());
    }
    // The pause command works on as before.
    about.mnuPause_Click();
    EXPECT_TRUE(about.switches().isOn(StudySwitches::Pause));
    EXPECT_FALSE(main.session().showStep().Enabled());
    about.mnuPause_Click();
    EXPECT_TRUE(main.session().showStep().isArmed());
}

TEST_F(ConfigDialogTest, ASceneChosenDuringAPauseStartsWithEveryRepeatOfItsFirstSentence)
{
    frmMarvolen &main = startWith({ { QStringLiteral("Options/RepeatTimes"), QStringLiteral("3") } });
    CommandMenuWindow &about = form<CommandMenuWindow>();
    QStringList shown;
    // Each firing of the show step adds the sentence that is current then, so a sentence shown
    // three times stands in the list three times.
    QObject::connect(&main.session().showStep(), &Timer::timeout, &main, [&main, &shown] {
        shown.append(main.session().SentenceEnglish());
    });
    // The count is the total length of the list, not a number of further showings. The limit of
    // 1200 steps, two minutes of test time, ends the loop if the cycle stands still, and the size
    // check after the call then fails.
    const auto runUntilShown = [this, &shown](qsizetype count) {
        for (int step = 0; step < 1200 && shown.size() < count; ++step) {
            clock.advance(100);
            characterVoice.finishSpeaking();
        }
    };
    // Paused while the second showing of the first sentence is being spoken.
    runUntilShown(2);
    ASSERT_EQ(shown.size(), 2);
    // Makes sure the pause falls between two showings, with a repeat count already begun that must
    // not carry over into the new scene.
    ASSERT_TRUE(main.session().endStep().isArmed());
    about.mnuPause_Click();

    frmConfig &config = open();
    // This just selects in the lists; the session changes scene with the OK below.
    config.selectScene(Nine, Thanks);
    config.cmdConfirm_Click();
    ASSERT_EQ(main.session().smallScene(), Thanks);
    // Read before the clock moves again, so it is the sentence the new scene opens with.
    const QString first = main.session().SentenceEnglish();
    EXPECT_FALSE(about.switches().isOn(StudySwitches::Pause));

    // Emptied so that the count below starts with the new scene.
    shown.clear();
    runUntilShown(4);
    ASSERT_EQ(shown.size(), 4);
    // Three repeats are set, so entries 0 to 2 are the first sentence and entry 3 is the next one.
    // A count left over from the old scene would bring the second sentence sooner.
    EXPECT_EQ(shown.mid(0, 3), QStringList({ first, first, first }));
    EXPECT_NE(shown[3], first);
}

TEST_F(ConfigDialogTest, OkKeepsStoredNumbersTheLearnerDidNotChange)
{
    // Neither number can be chosen in the dialog: the list's rates run from 220 down to 60 in
    // steps of 40. Storing what the controls can express would therefore overwrite both.
    startWith({ { QStringLiteral("TTS/Speed"), QStringLiteral("250") },
        { QStringLiteral("Options/ReadInterval"), QStringLiteral("5000") } });
    open().cmdConfirm_Click();
    EXPECT_EQ(ReadIni(TTS, QStringLiteral("Speed")), QStringLiteral("250"));
    EXPECT_EQ(ReadIni(Options, QStringLiteral("ReadInterval")), QStringLiteral("5000"));
    // A rate chosen in the list is stored.
    frmConfig &config = open();
    // Entry 1 is 220 - 40 * 1 = 180.
    controls(config).cmbSpeed->setCurrentIndex(1);
    config.cmdConfirm_Click();
    EXPECT_EQ(ReadIni(TTS, QStringLiteral("Speed")), QStringLiteral("180"));
}

TEST_F(ConfigDialogTest, ANewSetWhilePausedResumesWithItsShowStep)
{
    frmMarvolen &main = startWith({});
    main.NextScene();
    // Fetched without the menu command, so the dialog does not take over the main window and the
    // pause set below lasts until the test lifts it.
    frmConfig &config = form<frmConfig>();
    CommandMenuWindow &about = form<CommandMenuWindow>();
    // Leaves a repeat behind, which makes the count of 0 checked further down mean something.
    main.session().runEndStep(); // one repeat of the sentence is over
    main.session().stopCycle();
    main.session().startEndStep(3000);
    about.mnuPause_Click();
    config.selectScene(Nine, Whole);
    // Called directly instead of through OK, because closing the dialog would end the pause and
    // the resume by command could not be tested.
    config.ApplySceneChoice();
    EXPECT_EQ(main.session().repeatCount(), 0);
    // Lifts the pause. The end step with its three seconds belonged to the old set, so the cycle
    // has to go on with the show step instead.
    about.mnuPause_Click();
    EXPECT_TRUE(main.session().showStep().isArmed());
    EXPECT_FALSE(main.session().endStep().Enabled());
}

TEST_F(ConfigDialogTest, TheDialogOpenedAfterSceneStepsShowsTheCurrentSettings)
{
    frmMarvolen &main = startWith({});
    main.NextScene();
    // A scene step must not leave a loaded dialog behind; one filled at that time would later show
    // old settings.
    ASSERT_FALSE(isFormLoaded<frmConfig>());
    ASSERT_TRUE(main.isEnabled());
    // The settings change after the first step.
    main.session().setReadAloud(false);
    main.session().setRepeatTimes(5);
    main.NextScene();
    const QString small = main.session().smallScene();

    form<CommandMenuWindow>().mnuConfig_Click();
    frmConfig &config = form<frmConfig>();
    EXPECT_TRUE(config.isVisible());
    EXPECT_FALSE(controls(config).chkReadEnglish->isChecked());
    EXPECT_EQ(controls(config).lblRptTimes->text(), QStringLiteral("5"));
    EXPECT_EQ(selected(controls(config).lstSmallScene), small);
    EXPECT_FALSE(main.isEnabled());
    EXPECT_FALSE(main.session().showStep().Enabled());
    config.cmdCancel_Click();
    EXPECT_TRUE(main.isEnabled());
    EXPECT_EQ(main.session().showStep().Interval(), 10);
}

TEST_F(ConfigDialogTest, GivingTheWindowBackLeavesWhatAnotherWindowsHoldDisabled)
{
    frmMarvolen &main = startWith({});
    CommandMenuWindow &about = form<CommandMenuWindow>();
    // A lambda because the symbol is asked for its state at several moments in each round.
    const auto symbolEnabled = [&main] {
        return inside(main).PicSymbol->isEnabled();
    };
    // Another window's hold: one that disables the window and its symbol (as repeat-after's does) and one that
    // disables only the symbol (as dictation's does).
    struct Kind
    {
        const char *name;
        bool disableWindow;
    };
    const Kind kinds[] = { { "window and symbol", true }, { "symbol only", false } };
    // Each way the window is given back while such a hold lasts.
    struct Way
    {
        const char *name;
        // Whether a scene step is made before the other window takes its hold, so that what an
        // earlier step leaves behind is covered too.
        bool stepBefore;
        // Runs while the hold lasts and ends with the main window given back by the dialog or the
        // step.
        std::function<void()> run;
    };
    const Way ways[] = {
        { "a scene step from the menu",
            false,
            [&] {
                about.findChild<QAction *>(QStringLiteral("mnuNextScene"))->trigger();
            } },
        { "a step back by key after another step",
            true,
            [&] {
                inside(main).Form_KeyDown(33); // PageUp
            } },
        { "the dialog opened and cancelled",
            false,
            [&] {
                open().cmdCancel_Click();
            } },
        { "the dialog opened after a step and confirmed",
            true,
            [&] {
                open().cmdConfirm_Click();
            } },
        { "a scene step while the dialog is open, then the close box",
            false,
            [&] {
                frmConfig &config = open();
                // The step gives back what it took itself, but the dialog's own hold is still
                // there, so window and symbol stay disabled until the dialog closes.
                main.NextScene();
                EXPECT_FALSE(main.isEnabled()) << "the open dialog keeps the window";
                EXPECT_FALSE(symbolEnabled());
                config.close();
            } },
    };
    for (const Kind &kind : kinds) {
        for (const Way &way : ways) {
            SCOPED_TRACE(std::string(kind.name) + ", " + way.name);
            // A dialog left over from an earlier round would spoil the starting state that the
            // three checks below demand.
            if (isFormLoaded<frmConfig>())
                unloadForm<frmConfig>();
            if (way.stepBefore)
                main.NextScene();
            ASSERT_FALSE(isFormLoaded<frmConfig>());
            ASSERT_TRUE(main.isEnabled());
            ASSERT_TRUE(symbolEnabled());

            HoldRequest request;
            // The symbol is disabled for both kinds; the window is what tells them apart.
            request.disableWindow = kind.disableWindow;
            request.disablePicSymbol = true;
            // Taken after the optional step and before the way runs, so the two holds overlap and
            // are released in a different order than they were taken where the way opened its own
            // before.
            FloatingWindowHold hold = main.holds().take(request);
            way.run();
            // For the kind that holds just the symbol, the window has to be enabled again at this
            // point while the symbol still waits.
            EXPECT_EQ(main.isEnabled(), !kind.disableWindow);
            EXPECT_FALSE(symbolEnabled());

            hold.release();
            EXPECT_TRUE(main.isEnabled());
            EXPECT_TRUE(symbolEnabled());
            // Shows that no way left a hold of its own behind, which would keep a later round
            // disabled.
            EXPECT_EQ(main.holds().holdCount(), 0);
        }
    }
}

// ---- OK, Cancel and the defaults ----

TEST_F(ConfigDialogTest, EveryOptionGoesThroughOkIntoTheWindowAndTheSettingsFile)
{
    // One set of inputs for the dialog. The spinner fields are positions and not the numbers
    // shown: position 4 means 5 repeats.
    struct Choice
    {
        bool on;
        int speedEntry;
        int repeatSpinner;
        int intervalSpinner;
        int wave;
        int midi;
        quint32 colour;
    };
    // The second row clears what the first one set, so storing an "off" is tested as well. Its
    // pause position of 1 is the lowest the spinner takes and gives 2 seconds.
    const Choice choices[] = { { true, 4, 4, 5, 7, 2, 0x123456 }, { false, 0, 0, 1, 0, 10, 0x00FF00 } };
    frmMarvolen &main = startWith({});
    for (const Choice &c : choices) {
        SCOPED_TRACE(c.on ? "all on" : "all off");
        frmConfig &config = open();
        // The boxes for auto-hide and for showing the characters are left out, as they act on
        // switches and have tests of their own.
        for (QCheckBox *box : { controls(config).chkReadEnglish,
                 controls(config).chkDisplayLocal,
                 controls(config).chkReadRandom,
                 controls(config).chkReadRecordFirst,
                 controls(config).chkAutoStart,
                 controls(config).chkSaveWhileExit,
                 controls(config).chkAutoDetectVersion,
                 controls(config).chkAutoShowDesktopEnglish,
                 controls(config).chkAutoChangeDesktopEnglish })
            box->setChecked(c.on);
        controls(config).cmbSpeed->setCurrentIndex(c.speedEntry);
        controls(config).VScrollRptTimes->setValue(c.repeatSpinner);
        controls(config).VScrollReadInterval->setValue(c.intervalSpinner);
        controls(config).sldCartoon->setValue(c.wave);
        controls(config).sldBackground->setValue(c.midi);
        // Goes up by one with each pick, so the three colours differ and a mix-up between them
        // would show: English text gets the colour, Chinese text the colour plus 1, the background
        // the colour plus 2.
        quint32 next = c.colour;
        // Stands in for the colour picker, so no window waits for an answer. It refers to next,
        // which lives until the end of this round, longer than the dialog.
        config.chooseColor = [&next](const QColor &) -> std::optional<QColor> {
            const QColor colour = frmMarvolen::colorFromBgr(next);
            next += 1;
            return colour;
        };
        config.lblEngFontColor_Click();
        config.lblChnFontColor_Click();
        config.lblBackColor_Click();
        EXPECT_EQ(
            controls(config).lblEngSample->palette().color(QPalette::WindowText), frmMarvolen::colorFromBgr(c.colour));
        EXPECT_EQ(
            controls(config).lblChnSample->palette().color(QPalette::Window), frmMarvolen::colorFromBgr(c.colour + 2));
        config.cmdConfirm_Click();
        // From here on config refers to a dialog that is gone, so the results are read from the
        // session, the file and a new dialog.
        ASSERT_FALSE(isFormLoaded<frmConfig>());

        EXPECT_EQ(main.session().readAloud(), c.on);
        EXPECT_EQ(main.session().showsTranslation(), c.on);
        EXPECT_EQ(main.session().playbackOptions().readRandom, c.on);
        EXPECT_EQ(main.session().playbackOptions().readRecordFirst, c.on);
        // Entry 4 gives 220 - 160 = 60 and entry 0 gives 220.
        EXPECT_EQ(main.session().playbackOptions().speed, 220 - 40 * c.speedEntry);
        EXPECT_EQ(main.session().playbackOptions().repeatTimes, c.repeatSpinner + 1);
        EXPECT_EQ(main.session().playbackOptions().readInterval, c.intervalSpinner + 1);
        EXPECT_EQ(AutoStart::isEnabled(), c.on);
        const QString on = c.on ? QStringLiteral("1") : QStringLiteral("0");
        for (const char *key : { "ReadAloud",
                 "DispTrans",
                 "ReadRandom",
                 "ReadRecordFirst",
                 "AutoStart",
                 "AutoSave",
                 "AutoVer",
                 "AutoShowDesktopEnglish",
                 "AutoChangeDesktopEnglish" })
            EXPECT_EQ(ReadIni(Options, QLatin1String(key)), on) << key;
        // The file holds the values themselves, 60 or 220, and not the positions in the controls,
        // except for the two volumes, which are stored as slider positions.
        EXPECT_EQ(ReadIni(TTS, QStringLiteral("Speed")), QString::number(220 - 40 * c.speedEntry));
        EXPECT_EQ(ReadIni(Options, QStringLiteral("RepeatTimes")), QString::number(c.repeatSpinner + 1));
        EXPECT_EQ(ReadIni(Options, QStringLiteral("ReadInterval")), QString::number(c.intervalSpinner + 1));
        EXPECT_EQ(ReadIni(Options, QStringLiteral("WaveVol")), QString::number(c.wave));
        EXPECT_EQ(ReadIni(Options, QStringLiteral("MidiVol")), QString::number(c.midi));
        EXPECT_EQ(ReadIni(Options, QStringLiteral("SmallWinEngFontColor")), QString::number(c.colour));
        EXPECT_EQ(ReadIni(Options, QStringLiteral("SmallWinChnFontColor")), QString::number(c.colour + 1));
        EXPECT_EQ(ReadIni(Options, QStringLiteral("SmallWinBackColor")), QString::number(c.colour + 2));
        // Reading the settings back put the colours on the floating window.
        EXPECT_EQ(main.BackColor(), frmMarvolen::colorFromBgr(c.colour + 2));
        EXPECT_EQ(
            inside(main).lblsentence[0]->palette().color(QPalette::WindowText), frmMarvolen::colorFromBgr(c.colour));

        // The next opening shows what was stored.
        frmConfig &again = open();
        EXPECT_EQ(controls(again).chkReadRandom->isChecked(), c.on);
        EXPECT_EQ(controls(again).chkAutoStart->isChecked(), c.on);
        EXPECT_EQ(controls(again).cmbSpeed->currentIndex(), c.speedEntry);
        EXPECT_EQ(controls(again).lblRptTimes->text(), QString::number(c.repeatSpinner + 1));
        EXPECT_EQ(controls(again).VScrollReadInterval->value(), c.intervalSpinner);
        EXPECT_EQ(controls(again).sldCartoon->value(), c.wave);
        EXPECT_EQ(controls(again).sldBackground->value(), c.midi);
        EXPECT_EQ(again.backColor(), c.colour + 2);
        // Cancelled so that the next round can open a dialog of its own.
        again.cmdCancel_Click();
    }
}

TEST_F(ConfigDialogTest, CancelAndTheDefaultsStoreNothingUntilOk)
{
    frmMarvolen &main = startWith({ { QStringLiteral("Options/SmallWinBackColor"), QStringLiteral("255") },
        { QStringLiteral("Options/WaveVol"), QStringLiteral("4") },
        { QStringLiteral("Options/MidiVol"), QStringLiteral("8") } });
    // Taken after the start, so that anything written while starting up is not blamed on the
    // dialog.
    const QByteArray before = settingsBytes();
    frmConfig &config = open();
    EXPECT_EQ(config.backColor(), 255U);
    // Kept for comparison after the reset. A moved slider normally changes the music at once, and
    // the reset moves it from 8 to 3, so an unchanged volume shows that it was held back.
    const double musicVolume = mixer.leftVolume(SoundKind::Music);
    controls(config).chkReadEnglish->setChecked(false);
    controls(config).chkReadRandom->setChecked(true);
    controls(config).chkAutoStart->setChecked(true);
    config.cmdReset_Click();
    EXPECT_EQ(config.engFontColor(), 65535U);
    EXPECT_EQ(config.chnFontColor(), 16777215U);
    EXPECT_EQ(config.backColor(), 12582912U);
    EXPECT_EQ(controls(config).lblRptTimes->text(), QStringLiteral("3"));
    EXPECT_EQ(controls(config).lblReadInterval->text(), QStringLiteral("2"));
    // The middle one of the five rates, stored further down as 220 - 40 * 2 = 140.
    EXPECT_EQ(controls(config).cmbSpeed->currentText(), QStringLiteral("中"));
    EXPECT_EQ(controls(config).sldCartoon->value(), 10);
    EXPECT_EQ(controls(config).sldBackground->value(), 3);
    // The defaults move the sliders only.
    EXPECT_NEAR(mixer.leftVolume(SoundKind::Music), musicVolume, 1e-9);
    config.cmdCancel_Click();
    EXPECT_EQ(settingsBytes(), before);
    // The boxes were changed before the reset as well, so these checks cover both the learner's
    // changes and the defaults.
    EXPECT_TRUE(main.session().readAloud());
    EXPECT_FALSE(main.session().playbackOptions().readRandom);
    EXPECT_EQ(main.session().playbackOptions().speed, 180);
    EXPECT_FALSE(AutoStart::isEnabled());

    frmConfig &again = open();
    EXPECT_TRUE(controls(again).chkReadEnglish->isChecked());
    EXPECT_EQ(controls(again).sldBackground->value(), 8);
    again.cmdReset_Click();
    // The spinners agree with the numbers shown: one step down shows 4 and 3.
    controls(again).VScrollRptTimes->setValue(controls(again).VScrollRptTimes->value() + 1);
    controls(again).VScrollReadInterval->setValue(controls(again).VScrollReadInterval->value() + 1);
    EXPECT_EQ(controls(again).lblRptTimes->text(), QStringLiteral("4"));
    EXPECT_EQ(controls(again).lblReadInterval->text(), QStringLiteral("3"));
    // Brings back 3 and 2, which the steps above had changed to 4 and 3, so that OK stores the
    // defaults.
    again.cmdReset_Click();
    again.cmdConfirm_Click();
    EXPECT_EQ(ReadIni(Options, QStringLiteral("SmallWinEngFontColor")), QStringLiteral("65535"));
    EXPECT_EQ(ReadIni(Options, QStringLiteral("SmallWinChnFontColor")), QStringLiteral("16777215"));
    EXPECT_EQ(ReadIni(Options, QStringLiteral("SmallWinBackColor")), QStringLiteral("12582912"));
    EXPECT_EQ(ReadIni(Options, QStringLiteral("RepeatTimes")), QStringLiteral("3"));
    EXPECT_EQ(ReadIni(Options, QStringLiteral("ReadInterval")), QStringLiteral("2"));
    EXPECT_EQ(ReadIni(TTS, QStringLiteral("Speed")), QStringLiteral("140"));
    EXPECT_EQ(ReadIni(Options, QStringLiteral("WaveVol")), QStringLiteral("10"));
    EXPECT_EQ(ReadIni(Options, QStringLiteral("MidiVol")), QStringLiteral("3"));
}

TEST_F(ConfigDialogTest, AStoredValueThatIsNoColourShowsTheDefaultColourOnTheWindowAndInTheDialog)
{
    // Above the largest colour, below 0, and not a number: before, the window showed the first as black (its high
    // bits dropped) while the dialog kept its grey swatch, and OK stored the grey.
    frmMarvolen &main = startWith({ { QStringLiteral("Options/SmallWinBackColor"), QStringLiteral("16777216") },
        { QStringLiteral("Options/SmallWinEngFontColor"), QStringLiteral("-1") },
        { QStringLiteral("Options/SmallWinChnFontColor"), QStringLiteral("12abc") } });
    // 16777216 is 0x1000000, one more than the largest colour 0xFFFFFF. Text that merely begins
    // with digits, like "12abc", is no number either, so it is not taken as 12.
    EXPECT_EQ(main.BackColor(), frmMarvolen::colorFromBgr(frmMarvolen::DefaultBackColor));
    EXPECT_EQ(inside(main).lblsentence[0]->palette().color(QPalette::WindowText),
        frmMarvolen::colorFromBgr(frmMarvolen::DefaultEngFontColor));
    EXPECT_EQ(inside(main).lblsentence[1]->palette().color(QPalette::WindowText),
        frmMarvolen::colorFromBgr(frmMarvolen::DefaultChnFontColor));

    frmConfig &config = open();
    EXPECT_EQ(config.backColor(), frmMarvolen::DefaultBackColor);
    EXPECT_EQ(config.engFontColor(), frmMarvolen::DefaultEngFontColor);
    EXPECT_EQ(config.chnFontColor(), frmMarvolen::DefaultChnFontColor);
    config.cmdConfirm_Click();
    // OK replaces the unusable text by the colour that was shown, so window, dialog and file agree
    // from then on.
    EXPECT_EQ(ReadIni(Options, QStringLiteral("SmallWinBackColor")), QString::number(frmMarvolen::DefaultBackColor));
}

TEST_F(ConfigDialogTest, NumbersOutsideTheControlsRangesAreKeptUntilTouched)
{
    // A rate near an entry selects it, as 148 selects the 140 of entry 2, and OK stores that
    // entry's rate. Rates further out, 250 and 20, select nothing and end as 220 and 60, the two
    // ends of the range.
    const struct
    {
        int speed;
        int entry; // -1: nothing selected
        int stored;
    } speeds[] = { { 148, 2, 140 }, { 240, 0, 220 }, { 60, 4, 60 }, { 250, -1, 220 }, { 20, -1, 60 } };
    frmMarvolen &main = startWith({});
    for (const auto &row : speeds) {
        SCOPED_TRACE(row.speed);
        // Set in the session after the start, so the dialog opens on these numbers without the
        // settings file having held them.
        main.session().setSpeed(row.speed);
        main.session().setRepeatTimes(8);
        main.session().setReadInterval(1);
        frmConfig &config = open();
        EXPECT_EQ(controls(config).cmbSpeed->currentIndex(), row.entry);
        EXPECT_EQ(controls(config).lblRptTimes->text(), QStringLiteral("8"));
        // The spinner has no position for 8 and rests at 0, while the label shows the real count.
        // OK must therefore not compute the count from the position, which would give 1.
        EXPECT_EQ(controls(config).VScrollRptTimes->value(), 0);
        EXPECT_EQ(controls(config).lblReadInterval->text(), QStringLiteral("1"));
        config.cmdConfirm_Click();
        // No rate chosen keeps the rate; the settings file then holds the one that plays.
        EXPECT_EQ(main.session().playbackOptions().speed, row.stored);
        EXPECT_EQ(ReadIni(TTS, QStringLiteral("Speed")).toInt(), row.stored);
        EXPECT_EQ(main.session().playbackOptions().repeatTimes, 8);
        EXPECT_EQ(main.session().playbackOptions().readInterval, 1);
    }
    frmConfig &config = open();
    // Once the spinner moves, its position counts again: 1 gives 2, and the 8 is forgotten.
    controls(config).VScrollRptTimes->setValue(1);
    EXPECT_EQ(controls(config).lblRptTimes->text(), QStringLiteral("2"));
    // The pause spinner cannot go below 2 seconds.
    controls(config).VScrollReadInterval->setValue(2);
    EXPECT_EQ(controls(config).lblReadInterval->text(), QStringLiteral("3"));
    // Position 2 goes to 1, which shows 2 seconds; the second step is stopped there by the lower
    // end of the spinner's range.
    controls(config).VScrollReadInterval->triggerAction(QAbstractSlider::SliderSingleStepSub);
    controls(config).VScrollReadInterval->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(controls(config).lblReadInterval->text(), QStringLiteral("2"));
    config.cmdCancel_Click();
}

// "自动隐藏" shows the switch, ticked when the window and the characters are both hidden, and sets it.
TEST_F(ConfigDialogTest, AutoHideBoxMirrorsItsSwitch)
{
    frmMarvolen &main = startWith({ { QStringLiteral("Options/AutoHide"), QStringLiteral("1") } });
    StudySwitches &switches = main.session().switches();
    // Both switches have to be on for the box to open ticked, so this checks the ground for the
    // rest of the test.
    ASSERT_TRUE(switches.isOn(StudySwitches::HideWindow) && switches.isOn(StudySwitches::HideCharacters));
    frmConfig &config = open();
    EXPECT_TRUE(controls(config).chkAutoHide->isChecked());
    EXPECT_TRUE(switches.isOn(StudySwitches::AutoHide));

    // From the box to the switch; the block after it goes the other way, from the switch to the
    // box, while the dialog is open.
    controls(config).chkAutoHide->setChecked(false);
    EXPECT_FALSE(switches.isOn(StudySwitches::AutoHide));
    EXPECT_FALSE(config.isAutoHideTicked());
    switches.set(StudySwitches::AutoHide, true);
    EXPECT_TRUE(controls(config).chkAutoHide->isChecked());
    config.cmdCancel_Click();

    // With the window shown the box opens unticked.
    form<CommandMenuWindow>().mnuHideWindow_Click();
    frmConfig &again = open();
    EXPECT_FALSE(controls(again).chkAutoHide->isChecked());
    EXPECT_FALSE(switches.isOn(StudySwitches::AutoHide));
    again.cmdCancel_Click();
}

TEST_F(ConfigDialogTest, ShowingTheCharactersIsKeptAlsoWithAutoHide)
{
    frmMarvolen &main = startWith({ { QStringLiteral("Options/DispCartoon"), QStringLiteral("0") },
        { QStringLiteral("Options/AutoHide"), QStringLiteral("1") } });
    CommandMenuWindow &about = form<CommandMenuWindow>();
    ASSERT_TRUE(about.switches().isOn(StudySwitches::HideCharacters));
    ASSERT_TRUE(main.characters().character1());
    // A negative position left of the screen is what these tests take as parked. Both are put
    // there so that the move back by OK can be seen.
    main.characters().character1()->setLeft(-3200);
    main.characters().character2()->setLeft(-3200);
    frmConfig &config = open();
    EXPECT_FALSE(controls(config).chkCartoon->isChecked());
    // The choice of a character is open only while the characters are to be shown, and it follows
    // the box at once, before OK.
    EXPECT_FALSE(controls(config).cmbCharacter1->isEnabled());
    controls(config).chkCartoon->setChecked(true);
    EXPECT_TRUE(controls(config).cmbCharacter1->isEnabled());
    config.cmdConfirm_Click();
    EXPECT_TRUE(main.session().charactersShown());
    EXPECT_EQ(ReadIni(Options, QStringLiteral("DispCartoon")), QStringLiteral("1"));
    // Showing the characters does not switch auto-hide off; both are stored side by side.
    EXPECT_EQ(ReadIni(Options, QStringLiteral("AutoHide")), QStringLiteral("1"));
    EXPECT_GE(main.characters().character1()->Left(), 0);
    EXPECT_GE(main.characters().character2()->Left(), 0);
    EXPECT_TRUE(inside(main).tmrAutoHide->Enabled());

    // Clearing the box parks them and stores it.
    frmConfig &again = open();
    EXPECT_TRUE(controls(again).chkCartoon->isChecked());
    controls(again).chkCartoon->setChecked(false);
    again.cmdConfirm_Click();
    EXPECT_FALSE(main.session().charactersShown());
    EXPECT_TRUE(about.switches().isOn(StudySwitches::HideCharacters));
    EXPECT_EQ(ReadIni(Options, QStringLiteral("DispCartoon")), QStringLiteral("0"));
    EXPECT_LT(main.characters().character1()->Left(), 0);
    EXPECT_EQ(main.characters().character2()->Left(), main.characters().character1()->Left());
    // Parked by the dialog, OK or Cancel, their balloons are off.
    const auto balloonsOff = [&main] {
        for (Character *c : { main.characters().character1(), main.characters().character2() }) {
            EXPECT_EQ(c->Balloon().Style(), 0x031C000Au);
            // Puts the shown style back, so that the next call proves that its own closing of the
            // dialog switched the balloons off and does not just find the old state.
            c->Balloon().setStyle(frmMarvolen::BalloonStyleShown);
        }
    };
    balloonsOff();
    open().cmdCancel_Click();
    balloonsOff();
}

TEST_F(ConfigDialogTest, AnAutoStartEntryThatCannotBeWrittenIsNotShownAsOn)
{
    // The entry's folder cannot be made: a file stands where it would be.
    ASSERT_TRUE(TempDataFolder::writeFile(autostartHome.filePath("autostart"), "x"));
    startWith({});
    frmConfig &config = open();
    // The box names the system it runs on.
    EXPECT_EQ(controls(config).chkAutoStart->text(), QStringLiteral("随系统启动"));
    controls(config).chkAutoStart->setChecked(true);
    config.cmdConfirm_Click();
    ASSERT_EQ(prompt.shown().size(), 1);
    EXPECT_EQ(prompt.shown()[0].title, QStringLiteral("Marvolen--错误提示"));
    // What is stored is the outcome and not the tick: the entry was not written, so the setting is
    // 0.
    EXPECT_EQ(ReadIni(Options, QStringLiteral("AutoStart")), QStringLiteral("0"));
    // This opens a new dialog, which the next line fetches again to cancel it.
    EXPECT_FALSE(controls(open()).chkAutoStart->isChecked());
    form<frmConfig>().cmdCancel_Click();
}

// ---- The scene choice ----

TEST_F(ConfigDialogTest, TheSceneChosenOfEachKindPlaysAfterOk)
{
    // Covers a small scene, a whole big scene, a lesson from a book and a scene without a given
    // small name, with and without random order.
    const struct
    {
        QString big;
        QString small; // empty: the first small scene listed
        bool random;
    } rows[] = { { Nine, Thanks, false }, { Nine, Whole, true }, { Book1, Lesson1, false }, { Samples, {}, true } };
    frmMarvolen &main = startWith({});
    for (const auto &row : rows) {
        SCOPED_TRACE(row.big.toStdString());
        frmConfig &config = open();
        controls(config).chkReadRandom->setChecked(row.random);
        config.selectScene(row.big, row.small);
        // For the row without a name, the expected scene is whatever the dialog selected by
        // itself. It is read before OK, because the list goes with the dialog.
        const QString small = row.small.isEmpty() ? selected(controls(config).lstSmallScene) : row.small;
        ASSERT_EQ(selected(controls(config).lstBigScene), row.big);
        ASSERT_EQ(selected(controls(config).lstSmallScene), small);
        config.cmdConfirm_Click();
        EXPECT_EQ(main.session().bigScene(), row.big);
        EXPECT_EQ(main.session().smallScene(), small);
        EXPECT_GT(main.session().sentences().RecordCount(), 0);
        EXPECT_EQ(ReadIni(QStringLiteral("Scene"), QStringLiteral("Big")), row.big);
        EXPECT_EQ(ReadIni(QStringLiteral("Scene"), QStringLiteral("Small")), small);
        // In random order the current sentence cannot be foretold, but the order must have one
        // place for each sentence. Otherwise the scene starts at position 1, as positions count
        // from 1.
        if (row.random)
            EXPECT_EQ(main.session().playOrder().size(), main.session().sentences().RecordCount());
        else
            EXPECT_EQ(main.session().sentences().AbsolutePosition(), 1);
    }
}

TEST_F(ConfigDialogTest, AnEmptyOrMissingSmallSceneFallsBackToTheDefaultScene)
{
    // Starts in a different big scene, so that landing on the default scene is a visible change.
    frmMarvolen &main =
        startWith({ { QStringLiteral("Scene/Big"), Book1 }, { QStringLiteral("Scene/Small"), Lesson1 } });
    frmConfig &config = open();
    config.selectScene(Nine, Thanks);
    // Clears the selection that selectScene has just made, while the big scene stays selected.
    controls(config).lstSmallScene->setCurrentRow(-1); // nothing chosen: the empty name
    config.cmdConfirm_Click();
    EXPECT_EQ(main.session().bigScene(), Nine);
    EXPECT_EQ(main.session().smallScene(), Greet);
    EXPECT_EQ(main.session().sentences().RecordCount(), 15);
    EXPECT_EQ(ReadIni(QStringLiteral("Scene"), QStringLiteral("Small")), Greet);

    // The scene already playing is not opened again; only the play order starts anew.
    frmConfig &again = open();
    // Moves away from the first sentence, so that position 1 after OK shows the order was started
    // anew and not merely left alone.
    main.session().sentences().MoveLast();
    again.cmdConfirm_Click();
    EXPECT_EQ(main.session().smallScene(), Greet);
    EXPECT_EQ(main.session().sentences().AbsolutePosition(), 1);
}

// ---- The characters ----

TEST_F(ConfigDialogTest, ChoosingACharacterSwapsItAtOnceAndStoresIt)
{
    frmMarvolen &main = startWith({});
    frmConfig &config = open();
    choose(controls(config).cmbCharacter1, QStringLiteral("Third.acs"));
    config.cmbCharacter1_Click();
    // The swap puts its moves and its greeting into the character's queue, so time has to pass
    // before they can be seen.
    const QStringList balloons = drain();
    EXPECT_TRUE(prompt.shown().isEmpty());
    EXPECT_EQ(main.session().characterFile(1), QStringLiteral("Third.acs"));
    EXPECT_EQ(agent->fileOf(QStringLiteral("Character1")), QStringLiteral("Third.acs"));
    ASSERT_TRUE(main.characters().character1());
    // The swap creates a new character object; the main window has to take over the service's
    // pointer and not keep the one from before.
    EXPECT_EQ(main.characters().character1(), agent->character(QStringLiteral("Character1")));
    // Stored by the choice itself, with the dialog still open and no OK given.
    EXPECT_EQ(ReadIni(TTS, QStringLiteral("Character1")), QStringLiteral("Third.acs"));
    EXPECT_TRUE(greets(balloons, main.characters().character1())) << balloons.join(QLatin1Char('|')).toStdString();
    EXPECT_GE(main.characters().character1()->Left(), 0);
    EXPECT_FALSE(main.characters().character1()->AutoPopupMenu());
    EXPECT_FALSE(main.characters().character1()->SoundEffectsOn());
    EXPECT_FALSE(main.Character1Enlarged());

    // Cancel keeps a choice that was stored.
    config.cmdCancel_Click();
    EXPECT_EQ(main.session().characterFile(1), QStringLiteral("Third.acs"));
    EXPECT_EQ(agent->fileOf(QStringLiteral("Character1")), QStringLiteral("Third.acs"));
}

TEST_F(ConfigDialogTest, AFileInUseIsRefusedQuietly)
{
    frmMarvolen &main = startWith({});
    frmConfig &config = open();
    // Compared at the end of the test: the same pointer means that the character was neither
    // unloaded nor loaded again.
    Character *before = main.characters().character1();
    // First the file the other character uses, then the one this character already has. Neither
    // starts a swap, and neither brings up a message.
    for (const QString &file : { main.session().characterFile(2), main.session().characterFile(1) }) {
        choose(controls(config).cmbCharacter1, file);
        config.cmbCharacter1_Click();
        // The box goes back to the stored file, so it does not go on showing a choice that was
        // refused.
        EXPECT_EQ(controls(config).cmbCharacter1->currentText(), ReadIni(TTS, QStringLiteral("Character1")));
    }
    EXPECT_TRUE(prompt.shown().isEmpty());
    EXPECT_EQ(main.characters().character1(), before);
    EXPECT_EQ(main.session().characterFile(1), QStringLiteral("Benoit.acs"));
    config.cmdCancel_Click();
}

TEST_F(ConfigDialogTest, ASwapThatFailsRestoresTheStoredCharacter)
{
    frmMarvolen &main = startWith({});
    frmConfig &config = open();
    // Three reasons for a load to fail: a file that is no character, a file that does not exist,
    // and a name differing just in case. All of them lead to the same kind of message.
    const struct
    {
        int which;
        QString file;
        QString message;
    } rows[] = {
        { 2, QStringLiteral("Broken.acs"), QStringLiteral("卡通2的角色和卡通1的角色有冲突，按'确定'恢复原来的角色") },
        { 1, QStringLiteral("Missing.acs"), QStringLiteral("卡通1的角色和卡通2的角色有冲突，按'确定'恢复原来的角色") },
        // Only the case differs from the other character's file: a different name, and a file that is not there.
        { 1, QStringLiteral("birdie.acs"), QStringLiteral("卡通1的角色和卡通2的角色有冲突，按'确定'恢复原来的角色") }
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.file.toStdString());
        // Cleared for each row, so that the count of one message below belongs to this swap alone.
        prompt.clear();
        const QString id = row.which == 1 ? QStringLiteral("Character1") : QStringLiteral("Character2");
        // Read before the choice, as this is the file that must be back afterwards in the
        // settings, the session, the box and the service.
        const QString stored = ReadIni(TTS, id);
        QComboBox *box = row.which == 1 ? controls(config).cmbCharacter1 : controls(config).cmbCharacter2;
        choose(box, row.file);
        if (row.which == 1)
            config.cmbCharacter1_Click();
        else
            config.cmbCharacter2_Click();
        const QStringList balloons = drain();
        ASSERT_EQ(prompt.shown().size(), 1);
        EXPECT_EQ(prompt.shown()[0].text, row.message);
        EXPECT_EQ(prompt.shown()[0].title, QStringLiteral("Marvolen-提示"));
        EXPECT_EQ(ReadIni(TTS, id), stored);
        EXPECT_EQ(row.which == 1 ? main.session().characterFile(1) : main.session().characterFile(2), stored);
        EXPECT_EQ(box->currentText(), stored);
        EXPECT_EQ(agent->fileOf(id), stored);
        // Fetched after the restore, since a pointer taken earlier could belong to the character
        // that the swap unloaded.
        Character *restored = row.which == 1 ? main.characters().character1() : main.characters().character2();
        ASSERT_TRUE(restored);
        EXPECT_EQ(restored, agent->character(id));
        EXPECT_TRUE(restored->Visible());
        EXPECT_TRUE(greets(balloons, restored)) << balloons.join(QLatin1Char('|')).toStdString();
    }
    config.cmdCancel_Click();
}

TEST_F(ConfigDialogTest, CancelReloadsCharactersThatDifferFromTheSettingsFile)
{
    frmMarvolen &main = startWith({});
    frmConfig &config = open();
    // Swapped behind the settings file's back: both files change hands.
    agent->Unload(QStringLiteral("Character1"));
    // Both are unloaded before either is loaded again, because each file is in use by the other
    // character until then.
    agent->Unload(QStringLiteral("Character2"));
    ASSERT_TRUE(agent->Load(QStringLiteral("Character1"), QStringLiteral("Birdie.acs")));
    ASSERT_TRUE(agent->Load(QStringLiteral("Character2"), QStringLiteral("Benoit.acs")));
    // The session is told as well, so the settings file is the one place that still names the old
    // files, and Cancel has to go by it.
    main.session().setCharacterFile(1, QStringLiteral("Birdie.acs"));
    main.session().setCharacterFile(2, QStringLiteral("Benoit.acs"));
    config.cmdCancel_Click();
    EXPECT_EQ(main.session().characterFile(1), QStringLiteral("Benoit.acs"));
    EXPECT_EQ(main.session().characterFile(2), QStringLiteral("Birdie.acs"));
    EXPECT_EQ(agent->fileOf(QStringLiteral("Character1")), QStringLiteral("Benoit.acs"));
    EXPECT_EQ(agent->fileOf(QStringLiteral("Character2")), QStringLiteral("Birdie.acs"));
    ASSERT_TRUE(main.characters().character1());
    EXPECT_EQ(main.characters().character1(), agent->character(QStringLiteral("Character1")));
    EXPECT_GE(main.characters().character1()->Left(), 0);
}

// ---- Volumes ----

TEST(SoundVolumeTest, PercentagesMapToLevelsInBothChannels)
{
    // The device value holds the same 16-bit level twice, one for each channel; multiplying by
    // 65537 does that, as it is the level plus the level shifted by 16 bits. Up to 50 the level is
    // 32767 / 50 * percent, so 10 gives 6553.4 and, rounded, 6553. Values outside 0 to 100 have no
    // level.
    const struct
    {
        int percent;
        std::optional<quint32> value;
    } table[] = { { 0, 0U },
        { 10, 6553U * 65537U },
        { 30, 19660U * 65537U }, // r(19660.2)
        { 50, 32767U * 65537U },
        { 51, (65536U - 32112U) * 65537U },
        { 60, (65536U - 26214U) * 65537U }, // 65536 - r(26213.6)
        { 99, (65536U - 655U) * 65537U },
        { 100, 0xFFFFFFFFU },
        { 101, std::nullopt },
        { -1, std::nullopt } };
    for (const auto &row : table) {
        SCOPED_TRACE(row.percent);
        EXPECT_EQ(SoundVolume::deviceValueOf(row.percent), row.value);
    }
    // Halves round to even: 32767 / 50 * 25 = 16383.5.
    EXPECT_EQ(SoundVolume::levelOf(25), std::optional<quint16>(16384));
    // Above half the levels mirror those below.
    for (int p = 51; p < 100; ++p)
        EXPECT_EQ(*SoundVolume::levelOf(p), 65536 - *SoundVolume::levelOf(100 - p)) << p;

    EXPECT_EQ(SoundVolume::storedPosition(QStringLiteral("7")), 7);
    EXPECT_EQ(SoundVolume::storedPosition(QString()), std::nullopt);
    EXPECT_EQ(SoundVolume::storedPosition(QStringLiteral("abc")), std::nullopt);
    // Slider positions end at 10, so 11 is refused as a whole and not cut down to 10.
    EXPECT_EQ(SoundVolume::storedPosition(QStringLiteral("11")), std::nullopt);
}

TEST_F(ConfigDialogTest, TheSlidersSetTheVolumesAtOnceAndStartUpAppliesTheStoredOnes)
{
    frmMarvolen &main = startWith({ { QStringLiteral("Options/WaveVol"), QStringLiteral("6") },
        { QStringLiteral("Options/MidiVol"), QStringLiteral("3") } });
    // Position 3 stands for 30 percent and position 6 for 60. The mixer works with fractions, so
    // the levels from the table are divided by the full 65535.
    const double level30 = 19660 / 65535.0;
    const double level60 = (65536 - 26214) / 65535.0;
    EXPECT_NEAR(mixer.leftVolume(SoundKind::Music), level30, 1e-6);
    EXPECT_NEAR(mixer.rightVolume(SoundKind::Music), level30, 1e-6);
    // One stored number drives both speech and clips, so one channel of each is checked here
    // against the same level.
    EXPECT_NEAR(mixer.leftVolume(SoundKind::Speech), level60, 1e-6);
    EXPECT_NEAR(mixer.rightVolume(SoundKind::Clip), level60, 1e-6);

    frmConfig &config = open();
    EXPECT_EQ(controls(config).sldCartoon->value(), 6);
    EXPECT_EQ(controls(config).sldBackground->value(), 3);
    controls(config).sldBackground->setValue(10);
    EXPECT_NEAR(mixer.leftVolume(SoundKind::Music), 1.0, 1e-6);
    ASSERT_TRUE(main.characters().character2());
    main.characters().character2()->setLeft(-3200); // parked, it still speaks
    controls(config).sldCartoon->setValue(0);
    // The test line is spoken through the character's queue, so the clock has to run before it can
    // be found among the spoken texts.
    drain();
    EXPECT_NEAR(mixer.leftVolume(SoundKind::Speech), 0.0, 1e-6);
    EXPECT_NEAR(mixer.leftVolume(SoundKind::Clip), 0.0, 1e-6);
    EXPECT_TRUE(characterVoice.spoken().contains(QStringLiteral("Testing Volume")));

    // Cancel keeps the volumes set and the positions stored.
    config.cmdCancel_Click();
    EXPECT_NEAR(mixer.leftVolume(SoundKind::Music), 1.0, 1e-6);
    EXPECT_EQ(ReadIni(Options, QStringLiteral("MidiVol")), QStringLiteral("3"));
    // The slider is set from the stored position and not from what is playing, so it shows 3 while
    // the music is still at full volume.
    EXPECT_EQ(controls(open()).sldBackground->value(), 3);
    form<frmConfig>().cmdCancel_Click();
}

TEST_F(ConfigDialogTest, UnreadableStoredVolumesLeaveTheVolumesAndTheSlidersAtRest)
{
    // One position is no number, and startWith itself sets none for the music.
    startWith({ { QStringLiteral("Options/WaveVol"), QStringLiteral("loud") } });
    EXPECT_NEAR(mixer.leftVolume(SoundKind::Speech), 1.0, 1e-6);
    EXPECT_NEAR(mixer.leftVolume(SoundKind::Music), 1.0, 1e-6);
    frmConfig &config = open();
    EXPECT_EQ(controls(config).sldCartoon->value(), 0);
    EXPECT_EQ(controls(config).sldBackground->value(), 0);
    // Opening put both sliders at 0 without passing that on to the mixer, or the sound would now
    // be silent.
    EXPECT_NEAR(mixer.leftVolume(SoundKind::Speech), 1.0, 1e-6);
    config.cmdCancel_Click();
}

} // namespace
