/*
 * Runs the main window's start-up, settings, music, character, voice, menu and shutdown code
 * against a temporary data folder and replaceable services. Tests generally write the settings
 * they need, call start(), then compare three things: the step names gathered in steps, the state
 * of the window and its session, and what ReadIni finds in the settings file afterwards. Settings,
 * installed voices, hooks and folder contents that the start-up itself reads have to be in place
 * before start(). Tests that need several start-ups call TearDown() and SetUp() themselves, and
 * the window reference from the earlier pass must not be used after that.
 */
#include "desktop/frmDesktopEnglish.h"
#include "mainwindow/BackgroundMusic.h"
#include "mainwindow/MainWindowFixture.h"
#include "platform/DataFolder.h"
#include "platform/IniFile.h"
#include "platform/Runtime.h"
#include "platform/Timer.h"
#include "platform/database/Connection.h"
#include "platform/sound/MusicPlayer.h"
#include "shell/CommandMenuWindow.h"
#include "shell/frmConfig.h"
#include "shell/frmSplash.h"
#include "shell/frmTips.h"
#include "startup/ModPublic.h"
#include "support/FakeWallpaperService.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>

#include <gtest/gtest.h>

using ModPublic::ReadIni;

namespace {

// Pins the whole start-up sequence and the state it leaves behind. The other tests lean on these
// step names: "splash" and "show" bracket the splash wait, and "enabled" is the last entry of a
// completed start.
TEST_F(MainWindowFixture, StartsStepByStepInOrder)
{
    writeConfig({ { QStringLiteral("Options/DispTips"), QStringLiteral("1") } });
    frmMarvolen &main = start();
    const QStringList expected { QStringLiteral("topmost"),
        QStringLiteral("LoadMusicList"),
        QStringLiteral("splash"),
        QStringLiteral("show"),
        QStringLiteral("tips"),
        QStringLiteral("Connect2Mdb"),
        QStringLiteral("Connect2Mvl2"),
        QStringLiteral("Connect2MyText"),
        QStringLiteral("ReadConfig"),
        QStringLiteral("characters"),
        QStringLiteral("voices"),
        QStringLiteral("OpenCurrentScene"),
        QStringLiteral("update check"),
        QStringLiteral("enabled") };
    // Compares the complete list, so an added, dropped, repeated or swapped step fails here, even
    // if the final state comes out the same.
    EXPECT_EQ(steps, expected);
    EXPECT_TRUE(main.isVisible());
    EXPECT_TRUE(main.isEnabled());
    EXPECT_TRUE(inside(main).PicSymbol->isEnabled());
    EXPECT_TRUE(main.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(isFormLoaded<frmSplash>());
    EXPECT_TRUE(main.session().cnMain().isOpen());
    // The cycle is armed two seconds on, and nothing else ran it.
    EXPECT_TRUE(main.session().showStep().isArmed());
    // The interval is in milliseconds, so 2000 is the two seconds. Only the display step is armed
    // at this point; the end step must still be idle.
    EXPECT_EQ(main.session().showStep().Interval(), 2000);
    EXPECT_FALSE(main.session().endStep().isArmed());
    // State after start.
    EXPECT_EQ(main.session().repeatCount(), 0);
    EXPECT_EQ(main.session().PlayOrderPos(), 0);
    EXPECT_TRUE(main.characters().currentSpeaker().isEmpty());
    EXPECT_FALSE(main.readerOpen());
    EXPECT_FALSE(main.Character1Enlarged());
    EXPECT_EQ(
        main.characters().englishVoiceCharacters(), QStringLiteral(",monkey king,saeko sensei,f1,rover,clippit,"));
    EXPECT_TRUE(inside(main).Label1->text().isEmpty());
}

TEST_F(MainWindowFixture, WidensForTheExpandButtonAndSitsAtAFifthOfTheScreen)
{
    frmMarvolen &main = start();
    // The line coordinates are in twips while the button's width is in pixels, so the width is
    // converted first. With 15 twips to a pixel, a button 20 pixels wide gives w = 300, which puts
    // LineTop.X1 at 300 and LineRight.X1 at 5970 + 300 = 6270.
    const double w = Runtime::pixelsToTwipsX(inside(main).cmdExpand->width());
    EXPECT_DOUBLE_EQ(inside(main).LineTop.X1, w);
    EXPECT_DOUBLE_EQ(inside(main).LineRight.X1, 5970 + w);
    EXPECT_EQ(main.y(), 0);
}

// A stored DispTips (nullptr: missing) and whether the start-up shows the tips window.
class TipsAtStartTest : public MainWindowFixture, public ::testing::WithParamInterface<std::pair<const char *, bool>>
{ };

// The stored text is judged by its numeric value, not its spelling: "1.0" shows the tips just as
// "1" does, while "2" does not, although it isn't zero. A missing key and an empty value both
// count as on.
TEST_P(TipsAtStartTest, TipsWindowFollowsDispTipsReadAsANumber)
{
    const auto &[value, shown] = GetParam();
    std::map<QString, QString> keys { { QStringLiteral("Options/AutoSave"), QStringLiteral("0") } };
    // A null pointer leaves the key out of the file, while "" writes the key with an empty value.
    // These are separate cases, so the test must be on the pointer and not on the length of the
    // text.
    if (value)
        keys[QStringLiteral("Options/DispTips")] = QString::fromLatin1(value);
    writeConfig(keys);
    // Empties the record so that a "tips" entry can only come from the start-up on the next line.
    steps.clear();
    start();
    EXPECT_EQ(steps.contains(QStringLiteral("tips")), shown) << (value ? value : "(missing)");
}

INSTANTIATE_TEST_SUITE_P(StoredValues,
    TipsAtStartTest,
    ::testing::Values(std::pair<const char *, bool> { nullptr, true },
        std::pair<const char *, bool> { "", true },
        std::pair<const char *, bool> { "1", true },
        std::pair<const char *, bool> { "1.0", true },
        std::pair<const char *, bool> { "0", false },
        std::pair<const char *, bool> { "2", false }));

// Covers two independent conditions: whether the setting asks for the wallpaper, and whether the
// service is able to set it. A missing setting counts as asking, and values other than 1, such as
// 2, do not.
TEST_F(MainWindowFixture, TheStartUpWritesTheWallpaperWhenAutoShowDesktopEnglishCountsAsOne)
{
    FakeWallpaperService wallpaper;
    // Registers the fake for the length of the test and withdraws it on the way out, even when a
    // failed assertion returns early. It is declared after wallpaper and so destroyed before it,
    // which means the registered pointer never outlives the object it points to.
    struct Installed
    {
        explicit Installed(WallpaperService *service) { WallpaperService::setCurrent(service); }
        ~Installed() { WallpaperService::setCurrent(nullptr); }
    } installed(&wallpaper);
    const struct
    {
        const char *value; // nullptr: missing
        bool canSet;
        bool asked;
    } cases[] = {
        { nullptr, true, true },
        { "1", true, true },
        { "0", true, false },
        { "2", true, false },
        { "1", false, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(missing)");
        wallpaper.canSet = c.canSet;
        // The fake is shared by all passes and collects what it was given, so the record is
        // emptied for the count below to be 0 or 1 per start-up.
        wallpaper.shown.clear();
        // AutoSave 0 keeps a shutdown from running SaveConfig, and DispTips 0 keeps the tips
        // window out of these start-ups.
        std::map<QString, QString> keys { { QStringLiteral("Options/AutoSave"), QStringLiteral("0") },
            { QStringLiteral("Options/DispTips"), QStringLiteral("0") } };
        if (c.value)
            keys[QStringLiteral("Options/AutoShowDesktopEnglish")] = QString::fromLatin1(c.value);
        writeConfig(keys);
        prompt.clear();
        frmMarvolen &main = start();
        // In the last case the setting is "1" but canSet is false. Then asked is true and written
        // is false: the form is loaded and the layout stored, yet no wallpaper arrives and the
        // date stays empty, so the day is not used up.
        const bool written = c.asked && c.canSet;
        EXPECT_EQ(isFormLoaded<frmDesktopEnglish>(), c.asked);
        EXPECT_EQ(wallpaper.shown.size(), written ? 1 : 0);
        // The day counts as written only when the wallpaper was set; the layout is stored by every write.
        EXPECT_EQ(ReadIni(QStringLiteral("Desktop"), QStringLiteral("LastDesktopEnglishDate")).isEmpty(), !written);
        EXPECT_EQ(ReadIni(QStringLiteral("Desktop"), QStringLiteral("Width")).isEmpty(), !c.asked);
        // Silent at start-up, and the floating window is given back.
        for (const MsgBoxRequest &shown : prompt.shown())
            EXPECT_NE(shown.text, NoWallpaperService::CannotSetText);
        EXPECT_TRUE(main.isEnabled());
        if (c.asked) {
            // The form stays loaded after its silent work, but it must be neither on screen nor
            // still holding the main window, otherwise the user would start with a blocked
            // program.
            EXPECT_FALSE(FormRegistry::slot<frmDesktopEnglish>()->isVisible());
            EXPECT_FALSE(FormRegistry::slot<frmDesktopEnglish>()->isHoldingMainWindow());
        }
        // GoogleTest calls these only around the whole test, so each case gets its fresh window
        // and data folder by hand. The order matters: SetUp() comes last, so the final pass leaves
        // a complete fixture for the framework's own TearDown().
        TearDown();
        SetUp();
    }
}

// The splash wait must keep delivering events rather than block. A timer on the fixture's own
// clock shows this: its tick has to be recorded between "splash" and "show".
TEST_F(MainWindowFixture, ATimerTickArrivesDuringTheSplashWait)
{
    Timer other(nullptr, &clock);
    QObject::connect(&other, &Timer::timeout, [this, &other] {
        steps.append(QStringLiteral("tick"));
        // Switches itself off after the first tick, so steps holds a single "tick" and indexOf()
        // refers to the one inside the wait.
        other.setEnabled(false);
    });
    // Setting the interval is all that gets this timer going here. The 700 ms have to be shorter
    // than the splash wait, or the tick would come after "show" or not at all.
    other.setInterval(700);
    start();
    const qsizetype tick = steps.indexOf(QStringLiteral("tick"));
    // indexOf() gives -1 for a missing entry, and -1 would satisfy the "before show" check below.
    // The test therefore stops here if no tick came.
    ASSERT_GE(tick, 0);
    EXPECT_GT(tick, steps.indexOf(QStringLiteral("splash")));
    EXPECT_LT(tick, steps.indexOf(QStringLiteral("show")));
}

TEST_F(MainWindowFixture, TheSoundServicesAreWarmedUpWhileTheSplashShows)
{
    int warmUps = 0;
    // The hook both counts and records: the count shows that the warm-up ran exactly once, and its
    // place in steps shows when.
    services.warmUp = [this, &warmUps] {
        ++warmUps;
        steps.append(QStringLiteral("warm-up"));
    };
    frmMarvolen &main = start();
    EXPECT_EQ(warmUps, 1);
    const qsizetype warmUp = steps.indexOf(QStringLiteral("warm-up"));
    EXPECT_GT(warmUp, steps.indexOf(QStringLiteral("splash")));
    EXPECT_LT(warmUp, steps.indexOf(QStringLiteral("show")));
    // The hidden copy of the English line, made meanwhile, is there for the cycle.
    ASSERT_NE(inside(main).txtlblSentence0, nullptr);
    EXPECT_FALSE(inside(main).txtlblSentence0->isVisible());
}

// Preparing the tips window early only pays off if it is going to be shown, so with DispTips 0 it
// must not be loaded at all, neither at "show" nor after the start.
TEST_F(MainWindowFixture, TheTipsAreMadeReadyWhileTheSplashShowsOnlyWhenTheyWillBeShown)
{
    for (const bool tips : { true, false }) {
        writeConfig({ { QStringLiteral("Options/DispTips"), tips ? QStringLiteral("1") : QStringLiteral("0") },
            { QStringLiteral("Options/AutoSave"), QStringLiteral("0") } });
        bool loadedWhenShown = false;
        // Samples the state at the very moment the main window is shown. Checking only after
        // start() could not tell a window prepared during the splash from one first loaded at the
        // later "tips" step. The hook replaces whatever was set before, so it appends to steps
        // itself.
        services.trace = [this, &loadedWhenShown](const QString &step) {
            steps.append(step);
            if (step == QLatin1String("show"))
                loadedWhenShown = isFormLoaded<frmTips>();
        };
        start();
        EXPECT_EQ(loadedWhenShown, tips);
        EXPECT_EQ(isFormLoaded<frmTips>(), tips);
        if (tips) {
            EXPECT_TRUE(form<frmTips>().isVisible());
        }
        TearDown();
        SetUp();
    }
}

// Each row gives the stored keys and the values ReadConfig must settle on. An unusable value is
// not always treated as missing: RepeatTimes 0 or -4 is raised to 1 while a missing one gives 3,
// but Speed 0 or "abc" falls back to the default 140. Speed 9999 is cut to 220. DispTrans "yes"
// counts as off.
TEST_F(MainWindowFixture, ReadConfigOverMissingAndOddValues)
{
    struct Case
    {
        std::map<QString, QString> keys;
        int repeatTimes;
        int readInterval;
        int speed;
        bool dispTrans;
        QString big;
        QString small;
    };
    const QString nine = QStringLiteral("英语九百句");
    const QString greet = QStringLiteral("问候语");
    // The scene names stand or fall as a pair: in the fifth row the small scene is blank, so the
    // big one is dropped as well and both defaults are used.
    const Case cases[] = {
        { {}, 3, 2, 140, false, nine, greet },
        { { { QStringLiteral("Options/RepeatTimes"), QStringLiteral("0") },
              { QStringLiteral("TTS/Speed"), QStringLiteral("0") } },
            1,
            2,
            140,
            false,
            nine,
            greet },
        { { { QStringLiteral("Options/RepeatTimes"), QStringLiteral("-4") },
              { QStringLiteral("TTS/Speed"), QStringLiteral("abc") } },
            1,
            2,
            140,
            false,
            nine,
            greet },
        { { { QStringLiteral("Options/RepeatTimes"), QStringLiteral("5") },
              { QStringLiteral("Options/ReadInterval"), QStringLiteral("7") },
              { QStringLiteral("TTS/Speed"), QStringLiteral("9999") },
              { QStringLiteral("Options/DispTrans"), QStringLiteral("1") } },
            5,
            7,
            220,
            true,
            nine,
            greet },
        { { { QStringLiteral("Options/DispTrans"), QStringLiteral("yes") },
              { QStringLiteral("Scene/Big"), QStringLiteral("课文\\初一课文") },
              { QStringLiteral("Scene/Small"), QStringLiteral("  ") } },
            3,
            2,
            140,
            false,
            nine,
            greet },
        { { { QStringLiteral("Scene/Big"), QStringLiteral("生活") },
              { QStringLiteral("Scene/Small"), QStringLiteral("购物") } },
            3,
            2,
            140,
            false,
            QStringLiteral("生活"),
            QStringLiteral("购物") },
    };
    // One window serves all rows, so a value left over from the previous row would show up. After
    // the fourth row has set 5, 7 and 220, the fifth must come back to 3, 2 and 140.
    frmMarvolen &main = start();
    for (const Case &c : cases) {
        writeConfig(c.keys);
        main.ReadConfig();
        EXPECT_EQ(main.session().playbackOptions().repeatTimes, c.repeatTimes);
        EXPECT_EQ(main.session().playbackOptions().readInterval, c.readInterval);
        EXPECT_EQ(main.session().playbackOptions().speed, c.speed);
        EXPECT_EQ(main.session().showsTranslation(), c.dispTrans);
        EXPECT_EQ(main.session().bigScene(), c.big);
        EXPECT_EQ(main.session().smallScene(), c.small);
        // The joined scene names must reach the label in the same call: the last row gives
        // "生活-购物".
        EXPECT_EQ(inside(main).lblsentence[1]->text(), c.big + QLatin1Char('-') + c.small);
    }
}

// Reads two different settings files into the same window, to show which menu marks follow the
// file in both directions and which do not.
TEST_F(MainWindowFixture, ReadConfigSetsTheMenuSwitches)
{
    frmMarvolen &main = start();
    CommandMenuWindow &about = form<CommandMenuWindow>();

    // Sets only two keys, so the music mark is decided by the default for a missing MusicEnabled.
    writeConfig({ { QStringLiteral("Options/AutoHide"), QStringLiteral("1") },
        { QStringLiteral("Options/DispCartoon"), QStringLiteral("1") } });
    main.ReadConfig();
    EXPECT_TRUE(inside(main).tmrAutoHide->Enabled());
    EXPECT_TRUE(about.findChild<QAction *>(QStringLiteral("mnuHideWindow"))->isChecked());
    EXPECT_TRUE(about.findChild<QAction *>(QStringLiteral("mnuHideCartoon"))->isChecked());
    EXPECT_TRUE(
        about.findChild<QAction *>(QStringLiteral("mnuCancelMusic"))->isChecked()); // MusicEnabled missing: music off

    writeConfig({ { QStringLiteral("Options/AutoHide"), QStringLiteral("0") },
        { QStringLiteral("Options/DispCartoon"), QStringLiteral("0") },
        { QStringLiteral("Options/ReadAloud"), QStringLiteral("1") },
        { QStringLiteral("Options/DispPhonetic"), QStringLiteral("1") } });
    main.ReadConfig();
    EXPECT_FALSE(inside(main).tmrAutoHide->Enabled());
    EXPECT_FALSE(about.findChild<QAction *>(QStringLiteral("mnuHideWindow"))->isChecked());
    // DispCartoon is now 0, yet the mark set by the first reading stays. ReadConfig does not clear
    // this one, unlike mnuHideWindow, which goes off again with AutoHide 0.
    EXPECT_TRUE(about.findChild<QAction *>(QStringLiteral("mnuHideCartoon"))->isChecked());
    EXPECT_TRUE(about.findChild<QAction *>(QStringLiteral("mnuReadAloud"))->isChecked());
    EXPECT_TRUE(about.findChild<QAction *>(QStringLiteral("mnuShowPhonetics"))->isChecked());
    EXPECT_FALSE(about.findChild<QAction *>(QStringLiteral("mnuReadChinese"))->isChecked());
}

// A single missing name resets the pair. Keeping the valid Birdie.acs in first place would clash
// with the default for the second, which is the same file, so both defaults are taken and written
// back at once.
TEST_F(MainWindowFixture, ReadConfigRewritesBothCharactersWhenOneIsMissing)
{
    frmMarvolen &main = start();
    writeConfig({ { QStringLiteral("TTS/Character1"), QStringLiteral("Birdie.acs") } });
    main.ReadConfig();
    EXPECT_EQ(main.session().characterFile(1), QStringLiteral("Benoit.acs"));
    EXPECT_EQ(main.session().characterFile(2), QStringLiteral("Birdie.acs"));
    EXPECT_EQ(ReadIni(QStringLiteral("TTS"), QStringLiteral("Character1")), QStringLiteral("Benoit.acs"));
    EXPECT_EQ(ReadIni(QStringLiteral("TTS"), QStringLiteral("Character2")), QStringLiteral("Birdie.acs"));
}

// Puts values into the session, the menu and the music list, then checks that one SaveConfig
// gathers them all. Most differ from the defaults, such as 4 repeats instead of 3, so a setting
// that was skipped or saved from a default shows up.
TEST_F(MainWindowFixture, SaveConfigWritesTheSettingsWithoutLoadingTheSettingsDialog)
{
    frmMarvolen &main = start();
    main.session().setRepeatTimes(4);
    main.session().setSpeed(180);
    main.session().setReadInterval(6);
    main.session().setShowTranslation(true);
    main.session().setCharactersShown(false);
    main.session().setReadAloud(true);
    main.session().setReadRandom(true);
    main.session().setReadRecordFirst(true);
    // The apostrophe and the Chinese text check that scene names survive the trip through the
    // settings file unchanged.
    main.session().setScene(QStringLiteral("O'Brien's 情景"), QStringLiteral("全部"));
    CommandMenuWindow &about = form<CommandMenuWindow>();
    about.findChild<QAction *>(QStringLiteral("mnuShowPhonetics"))->setChecked(true);
    about.findChild<QAction *>(QStringLiteral("mnuSequencePlayMusic"))->setChecked(true);
    about.findChild<QAction *>(QStringLiteral("mnuHideWindow"))->setChecked(true);
    about.findChild<QAction *>(QStringLiteral("mnuHideCartoon"))->setChecked(true);
    main.music().setMusicIndex(2);
    // Arms the display step and passes the end step through as it is, so that the check after
    // saving can tell that SaveConfig left a running cycle alone.
    main.session().setCycleSteps({ .showStep = true, .endStep = main.session().cycleSteps().endStep });

    main.SaveConfig();
    EXPECT_FALSE(isFormLoaded<frmConfig>());
    EXPECT_TRUE(main.isEnabled());
    EXPECT_TRUE(main.session().showStep().isArmed());
    const std::pair<const char *, QString> expected[] = {
        { "Options/RepeatTimes", QStringLiteral("4") },
        { "TTS/Speed", QStringLiteral("180") },
        { "Options/ReadInterval", QStringLiteral("6") },
        { "Options/DispTrans", QStringLiteral("1") },
        { "Options/DispCartoon", QStringLiteral("0") },
        { "Options/AutoHide", QStringLiteral("1") },
        { "Scene/Big", QStringLiteral("O'Brien's 情景") },
        { "Scene/Small", QStringLiteral("全部") },
        { "TTS/Character1", QStringLiteral("Benoit.acs") },
        { "TTS/Character2", QStringLiteral("Birdie.acs") },
        { "Options/ReadAloud", QStringLiteral("1") },
        { "Options/ReadRandom", QStringLiteral("1") },
        { "Options/DispPhonetic", QStringLiteral("1") },
        { "Options/ReadRecordFirst", QStringLiteral("1") },
        { "Options/SequencePlayMusic", QStringLiteral("1") },
        { "Options/Music", about.musicItems()[2]->text() },
    };
    for (const auto &[key, value] : expected) {
        // Splits "TTS/Speed" into the section "TTS" and the key "Speed", the two arguments ReadIni
        // takes.
        const QStringList parts = QString::fromLatin1(key).split(QLatin1Char('/'));
        EXPECT_EQ(ReadIni(parts[0], parts[1]), value) << key;
    }
    // A missing key reads as empty text, so an empty menu text would have matched an unsaved tune
    // in the loop above. This rules that out.
    EXPECT_FALSE(about.musicItems()[2]->text().isEmpty());
}

// The limits apply to the value in use, not to the one on disk. Speed 250 is used as MaxSpeed,
// ReadInterval 5000 as 3600 and RepeatTimes 0 as 1, but saving without a change must write back
// 250, 5000 and 0.
TEST_F(MainWindowFixture, SaveConfigKeepsStoredNumbersThatReadConfigBoundedForUse)
{
    struct Case
    {
        const char *key;
        QString stored;
        int used;
        // A plain function pointer is enough because the lambdas in the table capture nothing;
        // each one fetches the bounded value that belongs to its key.
        int (*member)(frmMarvolen &);
    };
    const Case cases[] = {
        { "TTS/Speed",
            QStringLiteral("250"),
            frmMarvolen::MaxSpeed,
            [](frmMarvolen &w) {
                return w.session().playbackOptions().speed;
            } },
        { "Options/ReadInterval",
            QStringLiteral("5000"),
            3600,
            [](frmMarvolen &w) {
                return w.session().playbackOptions().readInterval;
            } },
        { "Options/RepeatTimes",
            QStringLiteral("0"),
            1,
            [](frmMarvolen &w) {
                return w.session().playbackOptions().repeatTimes;
            } },
    };
    std::map<QString, QString> keys;
    for (const Case &c : cases)
        keys[QString::fromLatin1(c.key)] = c.stored;
    // All three out-of-range values go into one file and are read by a single start-up, so keeping
    // one stored number must not disturb the others.
    writeConfig(keys);
    frmMarvolen &main = start();
    const auto stored = [](const char *key) {
        const QStringList parts = QString::fromLatin1(key).split(QLatin1Char('/'));
        return ReadIni(parts[0], parts[1]);
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.member(main), c.used) << c.key;
    main.SaveConfig();
    for (const Case &c : cases)
        EXPECT_EQ(stored(c.key), c.stored) << c.key;
    // A value the program changes is written as it is; the next reading takes it.
    main.session().setSpeed(180);
    main.SaveConfig();
    EXPECT_EQ(stored("TTS/Speed"), QStringLiteral("180"));
    // Reading again makes 180 the stored number to keep. If the old 250 were still remembered, the
    // save that follows would bring it back.
    main.ReadConfig();
    main.SaveConfig();
    EXPECT_EQ(stored("TTS/Speed"), QStringLiteral("180"));
    // The interval was never changed by the program, so its stored 5000 has to survive all three
    // saves, including those made after the speed was changed.
    EXPECT_EQ(stored("Options/ReadInterval"), QStringLiteral("5000"));
}

TEST_F(MainWindowFixture, MusicListHoldsTheMusicFolderAndChecksTheChosenFile)
{
    writeConfig({ { QStringLiteral("Options/Music"), QStringLiteral("ode_to_joy.mid") } });
    frmMarvolen &main = start();
    CommandMenuWindow &about = form<CommandMenuWindow>();
    EXPECT_EQ(main.music().MusicCount(), 5);
    // Item 0 is a hidden entry and real tunes start at 1. MusicIndex() 0 therefore means that no
    // tune is chosen, which is why the index must be above 0 before it is used below.
    EXPECT_FALSE(about.musicItems()[0]->isVisible());
    ASSERT_GT(main.music().MusicIndex(), 0);
    EXPECT_EQ(about.musicItems()[main.music().MusicIndex()]->text(), QStringLiteral("ode_to_joy.mid"));
    EXPECT_TRUE(about.musicItems()[main.music().MusicIndex()]->isChecked());
}

// The stored name is compared exactly. "Ode_To_Joy.mid" does not match the file "ode_to_joy.mid",
// so the index stays 0.
TEST_F(MainWindowFixture, MusicChoiceDifferingOnlyInLetterCaseChecksNothing)
{
    writeConfig({ { QStringLiteral("Options/Music"), QStringLiteral("Ode_To_Joy.mid") } });
    frmMarvolen &main = start();
    EXPECT_EQ(main.music().MusicIndex(), 0);
}

// Starts twice, first with the characters shown and then with them hidden. Shown characters stand
// on screen and have a request under way, and no position is stored. Hidden ones are still loaded
// but moved off screen to -320, while the place they would have on screen goes into the settings
// file.
TEST_F(MainWindowFixture, CharactersGreetWhenShownAndAreParkedOtherwise)
{
    writeConfig({ { QStringLiteral("Options/DispCartoon"), QStringLiteral("1") } });
    frmMarvolen &main = start();
    ASSERT_TRUE(main.characters().character1());
    ASSERT_TRUE(main.characters().character2());
    EXPECT_GE(main.characters().character1()->Left(), 0);
    EXPECT_TRUE(main.characters().character1Request());
    EXPECT_TRUE(ReadIni(QStringLiteral("TTS"), QStringLiteral("Character1x")).isEmpty());
    TearDown();
    SetUp();

    writeConfig({ { QStringLiteral("Options/DispCartoon"), QStringLiteral("0") } });
    frmMarvolen &parked = start();
    ASSERT_TRUE(parked.characters().character1());
    EXPECT_EQ(parked.characters().character1()->Left(), -320);
    EXPECT_EQ(parked.characters().character2()->Top(), -320);
    EXPECT_EQ(parked.characters().character1()->Balloon().Style(), FloatingCharacters::BalloonStyleParked);
    EXPECT_FALSE(ReadIni(QStringLiteral("TTS"), QStringLiteral("Character2y")).isEmpty());
    // The on-screen place is stored as the old runtime wrote single-precision numbers: 7 significant digits
    // ("533.3333" on a screen 800 pixels wide).
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Half the screen width plus 2000 twips, turned back into pixels. For 800 pixels at 15 twips
    // each: 12000 / 2 + 2000 = 8000, and 8000 / 15 = 533.3333.
    const double x = (Runtime::pixelsToTwipsX(screen.width()) / 2 + 2000) / Runtime::twipsPerPixelX();
    EXPECT_EQ(ReadIni(QStringLiteral("TTS"), QStringLiteral("Character1x")), ModPublic::SingleText(x));
    // Drops the sign and the decimal point so that only digits are counted: "533.3333" leaves
    // 5333333, which is 7. This guards the expected text itself, as the comparison above would
    // accept any format that both sides share.
    EXPECT_EQ(ModPublic::SingleText(x).remove(QLatin1Char('-')).remove(QLatin1Char('.')).size(), 7);
}

// A bad choice for either character brings back both defaults, and the start-up still runs to its
// end. Two requests for Birdie.acs thus become Benoit.acs and Birdie.acs.
TEST_F(MainWindowFixture, CharacterFallbackLoadsTheDefaultsAndNeverStopsTheStart)
{
    struct Case
    {
        const char *first;
        const char *second;
    };
    // A missing file, a name that is not a bare file name, and one file asked for twice.
    const Case cases[] = {
        { "Benoit.acs", "Nobody.acs" }, { "../Benoit.acs", "Birdie.acs" }, { "Birdie.acs", "Birdie.acs" }
    };
    for (const Case &c : cases) {
        writeConfig({ { QStringLiteral("TTS/Character1"), QString::fromLatin1(c.first) },
            { QStringLiteral("TTS/Character2"), QString::fromLatin1(c.second) },
            { QStringLiteral("Options/AutoSave"), QStringLiteral("0") } });
        frmMarvolen &main = start();
        // "enabled" is the last start-up step, so its presence shows that the fallback neither
        // stopped the start nor left the window disabled.
        EXPECT_TRUE(steps.contains(QStringLiteral("enabled"))) << c.first << " " << c.second;
        EXPECT_EQ(main.session().characterFile(1), QStringLiteral("Benoit.acs"));
        EXPECT_EQ(main.session().characterFile(2), QStringLiteral("Birdie.acs"));
        ASSERT_TRUE(main.characters().character1());
        ASSERT_TRUE(main.characters().character2());
        EXPECT_EQ(main.characters().character1()->Name(), QStringLiteral("Benoit"));
        EXPECT_EQ(main.characters().character2()->Name(), QStringLiteral("Birdie"));
        // The corrected name must also reach the file; otherwise the next start would meet the
        // same bad choice again.
        EXPECT_EQ(ReadIni(QStringLiteral("TTS"), QStringLiteral("Character2")), QStringLiteral("Birdie.acs"));
        TearDown();
        SetUp();
    }
}

// The two voices are picked by opposite rules. Of the two Chinese voices "b" and "c" the first one
// wins; of the two names containing "mary" in any letter case, "a" and "d", the last one wins. The
// rates differ too: 0 for the Chinese voice and 2 for the English one.
TEST_F(MainWindowFixture, VoiceChoice)
{
    installedVoices = { { QStringLiteral("a"), QStringLiteral("English (Mary)"), QStringLiteral("en") },
        { QStringLiteral("b"), QStringLiteral("Chinese (Mandarin)"), QStringLiteral("cmn") },
        { QStringLiteral("c"), QStringLiteral("Chinese (Cantonese)"), QStringLiteral("yue") },
        { QStringLiteral("d"), QStringLiteral("MARY the second"), QStringLiteral("en") } };
    frmMarvolen &main = start();
    ASSERT_TRUE(main.Voice());
    ASSERT_TRUE(main.EngVoice());
    EXPECT_EQ(main.Voice()->voice(), QStringLiteral("b")); // the first Chinese voice
    EXPECT_EQ(main.Voice()->rate(), 0);
    EXPECT_FALSE(main.characters().noChineseVoice());
    EXPECT_EQ(main.EngVoice()->voice(), QStringLiteral("d")); // the last "mary"
    EXPECT_EQ(main.EngVoice()->rate(), 2);
}

TEST_F(MainWindowFixture, NoChineseVoiceOnlyWhenVoicesExistAndNoneIsChinese)
{
    frmMarvolen &main = start();
    EXPECT_TRUE(main.characters().noChineseVoice()); // only an English voice is installed
    EXPECT_EQ(main.EngVoice()->voice(), QStringLiteral("en")); // no "mary": the default stays
    TearDown();
    // Emptied while no window exists, so the next start finds no voices at all. That must not be
    // reported as a missing Chinese voice, since the flag is meant for a list that has voices but
    // no Chinese one.
    installedVoices.clear();
    SetUp();
    EXPECT_FALSE(start().characters().noChineseVoice());
}

// With AutoSave 0, leaving discards the session's changes: the 9 set here is lost and the file
// keeps 5. Unload still writes Options/Current as 1, closes the database and releases the
// character.
TEST_F(MainWindowFixture, ShutdownWithAutoSaveOffWritesTheFirstPositionOnly)
{
    writeConfig({ { QStringLiteral("Options/AutoSave"), QStringLiteral("0") },
        { QStringLiteral("Options/RepeatTimes"), QStringLiteral("5") } });
    frmMarvolen &main = start();
    main.session().setRepeatTimes(9);
    // Forgets the start-up's entries, so the check for "SaveConfig" below speaks of the shutdown
    // alone.
    steps.clear();
    main.Unload();
    EXPECT_FALSE(steps.contains(QStringLiteral("SaveConfig")));
    EXPECT_EQ(ReadIni(QStringLiteral("Options"), QStringLiteral("Current")), QStringLiteral("1"));
    EXPECT_EQ(ReadIni(QStringLiteral("Options"), QStringLiteral("RepeatTimes")), QStringLiteral("5"));
    EXPECT_FALSE(main.session().cnMain().isOpen());
    EXPECT_FALSE(agent->character(QStringLiteral("Character1")));
}

// A missing AutoSave counts as on, so the 9 set during the session replaces the stored 5.
TEST_F(MainWindowFixture, ShutdownWithAutoSaveMissingSavesTheSettings)
{
    writeConfig({ { QStringLiteral("Options/RepeatTimes"), QStringLiteral("5") } });
    frmMarvolen &main = start();
    main.session().setRepeatTimes(9);
    main.Unload();
    EXPECT_EQ(ReadIni(QStringLiteral("Options"), QStringLiteral("RepeatTimes")), QStringLiteral("9"));
}

TEST_F(MainWindowFixture, MissingMainLibraryEndsTheProgramAfterItsMessage)
{
    // Removed before start(), because the library is opened during the start-up itself. The
    // connection steps come before "ReadConfig", so that entry must be absent once the start gives
    // up, and the user must have been shown a message.
    QFile::remove(DataFolder::filePath(QStringLiteral("Marvolen.mdb")));
    frmMarvolen &main = start();
    EXPECT_TRUE(main.isEnding());
    EXPECT_FALSE(steps.contains(QStringLiteral("ReadConfig")));
    EXPECT_FALSE(prompt.shown().isEmpty());
}

} // namespace

namespace {

using MenuFixture = MainWindowFixture;

// MenuFixture is an alias for the same class; it only makes GoogleTest list these tests under a
// suite name of their own. This one pauses while the end step is counting and checks that resuming
// arms that step again and no other.
TEST_F(MenuFixture, PauseStopsTheCycleAndResumesTheStepThatWasCounting)
{
    frmMarvolen &main = start();
    CommandMenuWindow &about = form<CommandMenuWindow>();
    // The start-up leaves the display step armed. Stopping the cycle first makes the end step the
    // only one counting when the pause comes.
    main.session().stopCycle();
    main.session().startEndStep(3000);

    about.mnuPause_Click();
    EXPECT_TRUE(about.findChild<QAction *>(QStringLiteral("mnuPause"))->isChecked());
    EXPECT_FALSE(main.session().showStep().isArmed());
    EXPECT_FALSE(main.session().endStep().isArmed());
    // isHidden() tells whether the label itself was hidden, whatever the state of its parents, so
    // it shows directly what the pause did to it.
    EXPECT_FALSE(inside(main).lblDispPause->isHidden());
    EXPECT_LT(inside(main).lblDispPause->x(), inside(main).PicSymbol->x());

    about.mnuPause_Click();
    EXPECT_FALSE(about.findChild<QAction *>(QStringLiteral("mnuPause"))->isChecked());
    EXPECT_FALSE(main.session().showStep().isArmed()); // the display step was not counting: it does not run twice
    EXPECT_TRUE(main.session().endStep().isArmed());
    EXPECT_EQ(main.session().endStep().Interval(), 3000);
    EXPECT_TRUE(inside(main).lblDispPause->isHidden());
}

// Cancel must leave the window loaded and the file without the new 7, so nothing may be saved
// before the question is answered. With OK the settings are saved and the window goes away, so
// main must not be used after the second click.
TEST_F(MenuFixture, ExitAsksAndCancelKeepsEverything)
{
    frmMarvolen &main = start();
    CommandMenuWindow &about = form<CommandMenuWindow>();
    main.session().setRepeatTimes(7);
    // The answer has to be queued before the click, because the question is asked and answered
    // inside mnuExit_Click().
    prompt.answerNext(MsgBoxResult::Cancel);
    about.mnuExit_Click();
    ASSERT_FALSE(prompt.shown().isEmpty());
    EXPECT_EQ(prompt.shown().last().text, QStringLiteral("确认退出Marvolen吗？"));
    EXPECT_EQ(prompt.shown().last().title, QStringLiteral("Marvolen-提示"));
    EXPECT_EQ(prompt.shown().last().style, 65);
    EXPECT_TRUE(isFormLoaded<frmMarvolen>());
    EXPECT_NE(ReadIni(QStringLiteral("Options"), QStringLiteral("RepeatTimes")), QStringLiteral("7"));

    prompt.answerNext(MsgBoxResult::Ok);
    about.mnuExit_Click();
    EXPECT_FALSE(isFormLoaded<frmMarvolen>());
    EXPECT_EQ(ReadIni(QStringLiteral("Options"), QStringLiteral("RepeatTimes")), QStringLiteral("7"));
}

// Calls the click handlers directly and checks that the menu mark, the session and the settings
// file agree after each one.
TEST_F(MenuFixture, SwitchesMirrorTheMainWindowAndTheSettingsFile)
{
    frmMarvolen &main = start();
    CommandMenuWindow &about = form<CommandMenuWindow>();
    main.session().setReadAloud(true);
    about.findChild<QAction *>(QStringLiteral("mnuReadAloud"))->setChecked(true);
    about.findChild<QAction *>(QStringLiteral("mnuReadChinese"))->setChecked(true);
    about.mnuReadAloud_Click();
    EXPECT_FALSE(main.session().readAloud());
    // Turning reading aloud off also clears the Chinese reading mark. Turning it on again does not
    // restore that mark, as the second click shows.
    EXPECT_FALSE(about.findChild<QAction *>(QStringLiteral("mnuReadChinese"))->isChecked());
    about.mnuReadAloud_Click();
    EXPECT_TRUE(main.session().readAloud());
    EXPECT_FALSE(about.findChild<QAction *>(QStringLiteral("mnuReadChinese"))->isChecked());

    const bool trans = main.session().showsTranslation();
    about.mnuDispLocal_Click();
    EXPECT_EQ(main.session().showsTranslation(), !trans);
    EXPECT_EQ(about.findChild<QAction *>(QStringLiteral("mnuDispLocal"))->isChecked(), !trans);

    about.findChild<QAction *>(QStringLiteral("mnuSequencePlayMusic"))->setChecked(false);
    // Called directly, the handler flips the mark itself, from off to on, and writes "1" at once
    // without waiting for SaveConfig.
    about.mnuSequencePlayMusic_Click();
    EXPECT_EQ(ReadIni(QStringLiteral("Options"), QStringLiteral("SequencePlayMusic")), QStringLiteral("1"));

    // Choosing a tune while the music is off switches it on.
    about.findChild<QAction *>(QStringLiteral("mnuCancelMusic"))->setChecked(true);
    about.mnuDynamic_Click(3);
    EXPECT_FALSE(about.findChild<QAction *>(QStringLiteral("mnuCancelMusic"))->isChecked());
    EXPECT_EQ(ReadIni(QStringLiteral("Options"), QStringLiteral("MusicEnabled")), QStringLiteral("1"));
    EXPECT_EQ(ReadIni(QStringLiteral("Options"), QStringLiteral("Music")), about.musicItems()[3]->text());
    EXPECT_EQ(main.music().MusicIndex(), 3);
    EXPECT_TRUE(music.isPlaying());
    // The tunes exclude one another, so exactly item 3 may carry the mark. Counting starts at 1 to
    // pass over the hidden item 0.
    for (int i = 1; i < about.musicItems().size(); ++i)
        EXPECT_EQ(about.musicItems()[i]->isChecked(), i == 3);
    about.mnuCancelMusic_Click();
    EXPECT_FALSE(music.isPlaying());
    EXPECT_EQ(ReadIni(QStringLiteral("Options"), QStringLiteral("MusicEnabled")), QStringLiteral("0"));
}

// A checkable QAction flips its own mark on trigger() before its handler runs, and the handlers
// flip the mark as well when called directly. Both together would cancel out, so one trigger must
// end in exactly one change of mark and state.
TEST_F(MenuFixture, MenuTriggerFlipsACheckMarkOnceLikeAKey)
{
    frmMarvolen &main = start();
    CommandMenuWindow &about = form<CommandMenuWindow>();
    const bool before = main.session().showsTranslation();
    about.findChild<QAction *>(QStringLiteral("mnuDispLocal"))->trigger();
    EXPECT_EQ(main.session().showsTranslation(), !before);
    EXPECT_EQ(about.findChild<QAction *>(QStringLiteral("mnuDispLocal"))->isChecked(), !before);
    about.findChild<QAction *>(QStringLiteral("mnuPause"))->trigger();
    EXPECT_TRUE(about.findChild<QAction *>(QStringLiteral("mnuPause"))->isChecked());
    about.findChild<QAction *>(QStringLiteral("mnuPause"))->trigger();
    EXPECT_FALSE(about.findChild<QAction *>(QStringLiteral("mnuPause"))->isChecked());
}

// The music menu lists the folder's MIDI files by name, whatever the letter case of their ending, and nothing else.
TEST_F(MainWindowFixture, MusicMenuListsTheMidiFilesOfTheFolder)
{
    // This local folder hides the fixture member of the same name, which the menu test asks
    // whether music is playing. The folder is emptied first, so that only the files written below
    // can be counted.
    QDir music(temp.filePath(QStringLiteral("music")));
    for (const QString &name : music.entryList(QDir::Files))
        ASSERT_TRUE(music.remove(name));
    // Of the five files only "a.mid" and "b.MID" qualify: "notes.txt" and "c.midi" have other
    // endings, and ".hidden.mid" is left out despite its fitting one. They are written out of
    // order, so the sorting is tested too, and before start(), which reads the folder.
    for (const char *name : { "b.MID", "a.mid", "notes.txt", "c.midi", ".hidden.mid" })
        ASSERT_TRUE(TempDataFolder::writeFile(music.filePath(QString::fromLatin1(name)), "tune"));
    frmMarvolen &main = start();
    CommandMenuWindow &about = form<CommandMenuWindow>();
    // The count takes in the two tunes but not the hidden item 0, so the last valid index equals
    // the count. The test stops here on a wrong count, because items 1 and 2 are read next.
    ASSERT_EQ(main.music().MusicCount(), 2);
    EXPECT_EQ(about.musicItems()[1]->text(), QStringLiteral("a.mid"));
    EXPECT_EQ(about.musicItems()[2]->text(), QStringLiteral("b.MID"));
}

} // namespace
