// The command menu: its tree, its switches, hiding the window and the characters, reading Chinese aloud, and
// the commands that open windows, pages, help and folders.

#include "shell/CommandMenuWindow.h"

#include "desktop/frmDesktopEnglish.h"
#include "mainwindow/BackgroundMusic.h"
#include "mainwindow/FloatingWindowHold.h"
#include "mainwindow/MainWindowFixture.h"
#include "platform/DataFolder.h"
#include "platform/Runtime.h"
#include "platform/Timer.h"
#include "platform/characters/Character.h"
#include "recording/frmConvert2MP3.h"
#include "recording/frmText2MP3.h"
#include "shell/PageOpener.h"
#include "shell/RecordingPageOpener.h"
#include "shell/WebAddresses.h"
#include "shell/frmSplash.h"
#include "shell/frmTips.h"
#include "startup/ModPublic.h"
#include "support/Controls.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTreeWidget>

#include <algorithm>
#include <gtest/gtest.h>

using ModPublic::ReadIni;

namespace {

const QString Options = QStringLiteral("Options");

// A menu item by its object name, as a learner's click reaches it.
QAction *item(const QObject &menu, const char *name)
{
    // findChild searches the whole object tree below the menu window, so an item in a submenu is
    // found by name alone. A submenu itself is a QMenu, so its name is looked up as QMenu
    // elsewhere in these tests.
    QAction *action = menu.findChild<QAction *>(QString::fromLatin1(name));
    // The expectation reports a wrong name but does not stop the test, and null is returned;
    // callers use the result at once, so they must pass a name that exists.
    EXPECT_NE(action, nullptr) << name;
    return action;
}
// The settings section in which the characters' places are stored, under keys such as Character1x.
const QString TTS = QStringLiteral("TTS");

// Starts the main window from a known set of options, so that a test can say in advance which
// ticks are set and which windows are open.
struct MenuCommandsFixture : MainWindowFixture
{
    // A member rather than a local, so that it exists before the main window is started and until
    // the test is over. Tests read the opened addresses from it in click order.
    RecordingPageOpener opener;

    // The given keys win over the defaults below: a test that passes DispCartoon=0 starts with the
    // characters hidden although the default here is 1.
    frmMarvolen &startWith(const std::map<QString, QString> &keys)
    {
        // Keys have the form section/key. The display and reading switches start on, and the
        // automatic extras start off. With AutoShowDesktopEnglish at 1, for example, the wallpaper
        // dialog would already be loaded when the test begins.
        const std::map<QString, QString> all { { QStringLiteral("Options/DispTrans"), QStringLiteral("1") },
            { QStringLiteral("Options/DispCartoon"), QStringLiteral("1") },
            { QStringLiteral("Options/DispPhonetic"), QStringLiteral("1") },
            { QStringLiteral("Options/ReadAloud"), QStringLiteral("1") },
            { QStringLiteral("Options/AutoHide"), QStringLiteral("0") },
            { QStringLiteral("Options/DispTips"), QStringLiteral("0") },
            { QStringLiteral("Options/AutoSave"), QStringLiteral("0") },
            { QStringLiteral("Options/AutoShowDesktopEnglish"), QStringLiteral("0") } };
        return startWithSettings(all, keys);
    }
    frmMarvolen &startDefault() { return startWith({}); }
};

// ---- The menu tree ----

// One line per entry in display order: depth, object name (empty for a separator), caption, checkable.
struct TreeEntry
{
    int depth;
    QString name;
    QString caption;
    bool checkable;
};

// Walks the menu depth first: a submenu writes its own line and then its children, one level
// deeper, directly after it. The flat list therefore has the order a reader sees with all submenus
// unfolded.
void collect(const QMenu *menu, int depth, QList<TreeEntry> &out)
{
    for (const QAction *action : menu->actions()) {
        // Separators are sorted out first. They have no name to compare, so the entry is left
        // blank and only its position counts.
        if (action->isSeparator()) {
            out.append({ depth, QString(), QString(), false });
        } else if (action->menu()) {
            // The name comes from the submenu and the caption from the action that opens it. The
            // entry is recorded as not checkable without asking that action.
            out.append({ depth, action->menu()->objectName(), action->text(), false });
            collect(action->menu(), depth + 1, out);
        } else if (action->isVisible()) {
            // A plain item that is hidden is left out, so the expected list holds only what is
            // shown. Visibility is not asked for separators and submenus.
            out.append({ depth, action->objectName(), action->text(), action->isCheckable() });
        }
    }
}

// The expected list is put together in three parts, because the number of music items in the
// middle depends on the files in the data folder.
TEST_F(MenuCommandsFixture, MenuTreeHasEveryItemInOrderWithItsCaption)
{
    frmMarvolen &main = startDefault();
    CommandMenuWindow &about = form<CommandMenuWindow>();
    QList<TreeEntry> tree;
    collect(about.findChild<QMenu *>(QStringLiteral("mnuPopUp")), 0, tree);

    QList<TreeEntry> expected {
        { 0, "mnuSelect", "上下句选择", false },
        { 1, "mnuPrevious", "上一句　　　　　　　Up", false },
        { 1, "mnuNext", "下一句　　　　　　　Down", false },
        { 1, "mnuPreScene", "上一组情景　　　　　PageUp", false },
        { 1, "mnuNextScene", "下一组情景　　　　　PageDown", false },
        { 0, "mnuHide", "隐藏　　　　　　　　", false },
        { 1, "mnuHideWindow", "隐藏悬浮窗口", true },
        { 1, "mnuHideCartoon", "隐藏卡通Marvolen", true },
        { 0, "mnuMusic", "背景音乐", false },
        { 1, "mnuCancelMusic", "取消背景音乐", true },
        { 1, "mnuSequencePlayMusic", "顺序播放背景音乐", true },
        { 1, "mnuSetMusic", "选择背景音乐", false },
    };
    // Music items are numbered from 1: with two pieces this adds mnuDynamic1 and mnuDynamic2 at
    // depth 2, below mnuSetMusic. Their captions are taken from the window itself, so for these
    // entries the comparison proves place, name and checkability, not the wording.
    for (int i = 1; i <= main.music().MusicCount(); ++i)
        expected.append({ 2, QStringLiteral("mnuDynamic%1").arg(i), about.musicItems()[i]->text(), true });
    expected += QList<TreeEntry> {
        { 0, "mnuDictionary", "英汉小字典", true },
        { 0, "mnuDesktopEnglish", "桌面英语", false },
        { 0, "", "", false },
        { 0, "mnuConfig", "系统设置/选择情景  　Ctrl+S", false },
        { 0, "mnuReadAloud", "打开英语朗读　　　　Ctrl+R", true },
        { 0, "mnuReadChinese", "打开中文朗读", true },
        { 0, "mnuShowPhonetics", "显示音标", true },
        { 0, "mnuDispLocal", "显示中文　　　　　　Ctrl+Z", true },
        { 0, "mnuPause", "暂停显示　　　　　　空格", true },
        { 0, "", "", false },
        { 0, "mnuRecord1", "复读跟读　　　　　　", false },
        { 1, "mnuRecord", "复读和跟读", false },
        { 1, "mnuRecord2MP3", "录音文件转MP3", false },
        { 0, "mnuDictation", "听写　　　　　　　　Ctrl+D", false },
        { 0, "mnuReadText", "整篇朗读/查找/打印 　Ctrl+A", false },
        { 0, "mnuConvert2MP3_1", "转换MP3功能　　　　　　", false },
        { 1, "mnuConvert2MP3", "语音转MP3", false },
        { 1, "mnuTextMP3", "文本转MP3", false },
        { 1, "mnuViewTrueVoiceMP3", "查看真人语音MP3", false },
        { 0, "mnuAddEdit", "自定义情景", false },
        { 1, "mnuAddNew", "新增情景库", false },
        { 1, "mnuEditMyText", "修改情景库", false },
        { 0, "", "", false },
        { 0, "mnuAbout1", "关于本软件", false },
        { 1, "mnuAbout", "软件版本", false },
        { 1, "mnuEmail", "给作者写信", false },
        { 1, "mnuHome", "Marvolen主页", false },
        { 1, "mnuTTS", "安装TTS引擎", false },
        { 1, "mnuPhonetic", "安装音标", false },
        { 0, "mnuHelp1", "帮助　　　　　　　　", false },
        { 1, "mnuTips", "提示", false },
        { 1, "mnuHelp", "使用帮助", false },
        { 0, "mnuGrammar", "英语语法汇编", false },
        { 0, "mnuSonivex", "Sonivex", false },
        { 0, "", "", false },
        { 0, "mnuExit", "退出Marvolen　　　　　Ctrl+X", false },
        { 0, "mnuCloseMnu", "关闭菜单", false },
    };
    // Without any music the loop above adds nothing, and the depth 2 entries would go untested
    // without notice.
    ASSERT_GT(main.music().MusicCount(), 0) << "the starter music is in the data folder";
    // A fatal check, since the loop below uses one index for both lists and must not run past the
    // shorter one.
    ASSERT_EQ(tree.size(), expected.size());
    for (qsizetype i = 0; i < tree.size(); ++i) {
        SCOPED_TRACE(expected[i].name.toStdString());
        EXPECT_EQ(tree[i].depth, expected[i].depth);
        EXPECT_EQ(tree[i].name, expected[i].name);
        EXPECT_EQ(tree[i].caption, expected[i].caption);
        EXPECT_EQ(tree[i].checkable, expected[i].checkable);
    }
    // The grammar item follows its page; nothing else is disabled.
    EXPECT_EQ(about.findChild<QAction *>(QStringLiteral("mnuGrammar"))->isEnabled(),
        QFile::exists(DataFolder::filePath(QStringLiteral("engGrammar.html"))));
    // An entry may be an item or a submenu, so both lookups are made and the item is preferred. A
    // name that matches neither gives false, which counts as a failure too.
    for (const TreeEntry &entry : tree) {
        if (!entry.name.isEmpty() && entry.name != QLatin1String("mnuGrammar")) {
            const QAction *action = about.findChild<QAction *>(entry.name);
            const QMenu *menu = about.findChild<QMenu *>(entry.name);
            EXPECT_TRUE(action ? action->isEnabled() : menu && menu->isEnabled()) << entry.name.toStdString();
        }
    }
    // A submenu's tick sits on its menuAction, not on the menu, hence the longer way for mnuHide
    // than for the plain items below.
    EXPECT_FALSE(about.findChild<QMenu *>(QStringLiteral("mnuHide"))->menuAction()->isChecked());
    EXPECT_FALSE(about.findChild<QAction *>(QStringLiteral("mnuPause"))->isChecked());
    EXPECT_FALSE(about.findChild<QAction *>(QStringLiteral("mnuReadChinese"))->isChecked());
    EXPECT_FALSE(about.findChild<QAction *>(QStringLiteral("mnuDictionary"))->isChecked());
}

// Compares what a command could have changed: messages, opened pages, the window's Top and, as a
// sample of the switches, the pause tick.
TEST_F(MenuCommandsFixture, ClosingTheMenuChangesNothing)
{
    frmMarvolen &main = startDefault();
    CommandMenuWindow &about = form<CommandMenuWindow>();
    const double top = main.Top();
    item(about, "mnuCloseMnu")->trigger();
    EXPECT_TRUE(prompt.shown().isEmpty());
    EXPECT_TRUE(opener.opened().isEmpty());
    EXPECT_EQ(main.Top(), top);
    EXPECT_FALSE(about.findChild<QAction *>(QStringLiteral("mnuPause"))->isChecked());
}

// ---- Switches ----

TEST_F(MenuCommandsFixture, EveryItemHasAnObjectNameToBeFoundBy)
{
    startDefault();
    const CommandMenuWindow &about = form<CommandMenuWindow>();
    // Serves as list and work queue in one: submenus found on the way are appended and visited
    // later by the same loop.
    QList<const QMenu *> menus { about.findChild<QMenu *>(QStringLiteral("mnuPopUp")) };
    // Runs by index and asks for the size again each round, because the body appends to the list;
    // an iterator could become invalid when the list grows.
    for (qsizetype i = 0; i < menus.size(); ++i) {
        EXPECT_FALSE(menus[i]->objectName().isEmpty()) << menus[i]->title().toStdString();
        for (const QAction *action : menus[i]->actions()) {
            if (action->menu()) {
                menus.append(action->menu());
            } else if (!action->isSeparator()) {
                // Hidden items are checked here as well, unlike in the tree comparison, which
                // skips them.
                EXPECT_FALSE(action->objectName().isEmpty()) << action->text().toStdString();
            }
        }
    }
    // Keeps the test from passing on a nearly empty menu. The tree listed above has ten menus,
    // counting the top one.
    EXPECT_GT(menus.size(), 5);
}

// A click changes its switch once, as a key or another window does; the switch set elsewhere moves the tick.
TEST_F(MenuCommandsFixture, ClicksKeysAndOtherWindowsSetTheSameSwitchesOnce)
{
    frmMarvolen &main = startDefault();
    CommandMenuWindow &about = form<CommandMenuWindow>();
    StudySwitches &switches = main.session().switches();
    // Addresses are compared, not values: the menu and the session must share one set of switches,
    // otherwise a change made through one would not be seen by the other.
    ASSERT_EQ(&about.switches(), &switches);
    // Counts the change signals. The count runs on through the first half of the test, from 1
    // after the pause click to 3 after the phonetics click.
    QSignalSpy changed(&switches, &StudySwitches::changed);

    about.findChild<QAction *>(QStringLiteral("mnuPause"))->trigger();
    EXPECT_TRUE(switches.isOn(StudySwitches::Pause));
    ASSERT_EQ(changed.count(), 1);
    // The signal's first argument says which switch moved, so a listener can tell pause from the
    // others.
    EXPECT_EQ(changed.at(0).at(0).value<StudySwitches::Switch>(), StudySwitches::Pause);
    about.mnuPause_Click(); // the space key
    EXPECT_FALSE(switches.isOn(StudySwitches::Pause));
    EXPECT_FALSE(about.findChild<QAction *>(QStringLiteral("mnuPause"))->isChecked());
    EXPECT_EQ(changed.count(), 2);

    // The starting value is read rather than assumed; the click must reverse it, and the direct
    // set() afterwards must bring the tick back to it.
    const bool phonetics = switches.isOn(StudySwitches::ShowPhonetics);
    about.findChild<QAction *>(QStringLiteral("mnuShowPhonetics"))->trigger();
    EXPECT_EQ(switches.isOn(StudySwitches::ShowPhonetics), !phonetics);
    EXPECT_EQ(changed.count(), 3);
    switches.set(StudySwitches::ShowPhonetics, phonetics);
    EXPECT_EQ(about.findChild<QAction *>(QStringLiteral("mnuShowPhonetics"))->isChecked(), phonetics);

    // Reading aloud follows the window's reading choice, so a click that agrees with it changes the switch once.
    const bool readAloud = switches.isOn(StudySwitches::ReadAloud);
    // Reading aloud is held in two places, the switch and the playback options. They have to agree
    // before the click, or the check that both have flipped would mean nothing.
    ASSERT_EQ(readAloud, main.session().playbackOptions().readAloud);
    // Starts the count afresh, so that the signals of the steps above do not mix with the single
    // one expected from the click below.
    changed.clear();
    about.findChild<QAction *>(QStringLiteral("mnuReadAloud"))->trigger();
    EXPECT_EQ(switches.isOn(StudySwitches::ReadAloud), !readAloud);
    EXPECT_EQ(main.session().playbackOptions().readAloud, !readAloud);
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(MenuCommandsFixture, EachSwitchMirrorsItsStateAndIsSavedWhereItBelongs)
{
    // One menu item together with the settings key that remembers it and the moment at which that
    // key is written.
    struct Case
    {
        const char *item;
        const char *savedKey; // [Options] key written by the handler or by SaveConfig; nullptr: not saved
        bool savedByHandler;
    };
    // All rows run in order on the same window, and each item is clicked once and not clicked
    // back. The checks after the loop rely on this.
    const Case cases[] = {
        { "mnuReadAloud", "ReadAloud", false },
        { "mnuDispLocal", "DispTrans", false },
        { "mnuShowPhonetics", "DispPhonetic", false },
        { "mnuSequencePlayMusic", "SequencePlayMusic", true },
        { "mnuCancelMusic", "MusicEnabled", true },
        { "mnuHideCartoon", "DispCartoon", true },
        { "mnuHideWindow", nullptr, false },
    };
    frmMarvolen &main = startDefault();
    CommandMenuWindow &about = form<CommandMenuWindow>();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.item);
        QAction *action = about.findChild<QAction *>(QString::fromLatin1(c.item));
        ASSERT_NE(action, nullptr);
        const bool before = action->isChecked();
        // Read before the click, so that the comparison after it shows the value was really
        // rewritten and was not already right.
        const QString savedBefore = c.savedKey ? ReadIni(Options, QString::fromLatin1(c.savedKey)) : QString();
        action->trigger();
        EXPECT_EQ(action->isChecked(), !before);
        if (!c.savedKey)
            continue;
        // SaveConfig is called only for items whose handler does not save. For the others the key
        // must already be written at this point, so a handler that leaves it out is caught.
        if (!c.savedByHandler)
            main.SaveConfig();
        const QString saved = ReadIni(Options, QString::fromLatin1(c.savedKey));
        EXPECT_NE(saved, savedBefore);
        // Music and the characters are saved as "on"/"shown", the inverse of their menu's check mark.
        const bool inverse = QByteArray(c.item) == "mnuCancelMusic" || QByteArray(c.item) == "mnuHideCartoon";
        // Two examples: mnuReadAloud starts ticked, the click clears it, false != false is false,
        // so "0" is expected. mnuHideCartoon starts clear, the click ticks it, true != true is
        // false, so "0" again, meaning the characters are not shown.
        EXPECT_EQ(saved, (action->isChecked() != inverse) ? QStringLiteral("1") : QStringLiteral("0"));
    }
    // These three began switched on and were clicked once each, so all are now off. This confirms
    // that the session followed the menu and not just the ticks.
    EXPECT_FALSE(main.session().readAloud());
    EXPECT_FALSE(main.session().showsTranslation());
    EXPECT_FALSE(main.session().charactersShown());
    EXPECT_TRUE(prompt.shown().isEmpty());
}

// ---- Reading Chinese aloud ----

const VoiceInfo English { QStringLiteral("en"), QStringLiteral("English (en)"), QStringLiteral("en") };
// Recognisable both by its description and by its language, so the start-up's search and the
// menu's own both find it.
const VoiceInfo Mandarin { QStringLiteral("cmn"), QStringLiteral("Chinese_(Mandarin) (cmn)"), QStringLiteral("cmn") };

// Needs no main window, because the decision is a static function of the voice's description and
// language.
TEST(ChineseVoice, MandarinByLanguageOrDescription)
{
    // The rows separate the two clues. "Putonghua" with zh can match only through its language,
    // and "Some CHINESE voice" only through its description, as its language is empty. The
    // upper-case rows show that case does not matter, and CMN-latn-pinyin and zh-CN that a longer
    // tag counts too. Cantonese and Hakka are refused.
    const std::pair<VoiceInfo, bool> cases[] = {
        { Mandarin, true },
        { { "x", "Mandarin", "cmn" }, true },
        { { "x", "Mandarin", "CMN-latn-pinyin" }, true },
        { { "x", "Putonghua", "zh" }, true },
        { { "x", "Putonghua", "zh-CN" }, true },
        { { "x", "Some CHINESE voice", "" }, true },
        { English, false },
        { { "x", "Cantonese", "yue" }, false },
        { { "x", "Hakka", "hak" }, false },
        { { "x", "", "" }, false },
    };
    for (const auto &[voice, chinese] : cases)
        EXPECT_EQ(CommandMenuWindow::isChineseVoice(voice), chinese) << voice.description.toStdString();
}

TEST_F(MenuCommandsFixture, ReadChineseWithoutAChineseVoiceOffersTheDownloadPageAndStaysOff)
{
    // Set before the start, because the main window looks for its Chinese voice while starting.
    installedVoices = { English };
    startDefault();
    CommandMenuWindow &about = form<CommandMenuWindow>();
    // A precondition for the first two clicks: they show what happens with reading aloud on, and
    // the last part of the test repeats it with reading aloud off.
    ASSERT_TRUE(about.findChild<QAction *>(QStringLiteral("mnuReadAloud"))->isChecked());

    // The answer has to be queued before the click, since the message is asked and answered inside
    // trigger().
    prompt.answerNext(MsgBoxResult::Cancel);
    about.findChild<QAction *>(QStringLiteral("mnuReadChinese"))->trigger();
    ASSERT_EQ(prompt.shown().size(), 1);
    EXPECT_EQ(prompt.shown()[0].text,
        QStringLiteral("您的电脑尚未安装中文朗读驱动程序。\r\n\r\n"
                       "按 '确定' 到Marvolen主页下载并安装所需要的驱动程序。"));
    EXPECT_EQ(prompt.shown()[0].title, QStringLiteral("Marvolen-提示"));
    EXPECT_EQ(prompt.shown()[0].style, 65);
    EXPECT_TRUE(opener.opened().isEmpty());
    EXPECT_FALSE(about.findChild<QAction *>(QStringLiteral("mnuReadChinese"))->isChecked());

    prompt.answerNext(MsgBoxResult::Ok);
    about.findChild<QAction *>(QStringLiteral("mnuReadChinese"))->trigger();
    ASSERT_EQ(opener.opened().size(), 1);
    EXPECT_EQ(opener.opened()[0], QUrl(QString::fromLatin1(WebAddresses::DefaultChineseVoicePage)));
    // Accepting opens the page but puts no voice on the computer, so the tick must stay off here
    // as well.
    EXPECT_FALSE(about.findChild<QAction *>(QStringLiteral("mnuReadChinese"))->isChecked());

    // Reading aloud off: the message still comes.
    about.mnuReadAloud_Click();
    prompt.answerNext(MsgBoxResult::Cancel);
    about.mnuReadChinese_Click();
    // The messages add up over the test: Cancel, Ok and now Cancel again make three.
    EXPECT_EQ(prompt.shown().size(), 3);
    EXPECT_FALSE(about.findChild<QAction *>(QStringLiteral("mnuReadChinese"))->isChecked());
}

TEST_F(MenuCommandsFixture, ReadChineseTogglesOnlyWhileReadingAloud)
{
    installedVoices = { English, Mandarin };
    frmMarvolen &main = startDefault();
    CommandMenuWindow &about = form<CommandMenuWindow>();
    ASSERT_FALSE(main.characters().noChineseVoice());
    // Remembered to show at the end that none of the clicks replaced the voice object.
    SpeechVoice *voice = main.Voice();

    about.findChild<QAction *>(QStringLiteral("mnuReadChinese"))->trigger();
    EXPECT_TRUE(about.findChild<QAction *>(QStringLiteral("mnuReadChinese"))->isChecked());
    about.findChild<QAction *>(QStringLiteral("mnuReadChinese"))->trigger();
    EXPECT_FALSE(about.findChild<QAction *>(QStringLiteral("mnuReadChinese"))->isChecked());

    // Reading aloud off: nothing changes, and reading aloud back on leaves Chinese reading off.
    about.mnuReadChinese_Click();
    // Chinese reading is on at this moment, so this click also shows that turning reading aloud
    // off takes Chinese reading with it.
    about.mnuReadAloud_Click();
    EXPECT_FALSE(about.findChild<QAction *>(QStringLiteral("mnuReadChinese"))->isChecked());
    // With reading aloud off this click has no effect, and it is not remembered either: turning
    // reading aloud on again below leaves the tick clear.
    about.mnuReadChinese_Click();
    EXPECT_FALSE(about.findChild<QAction *>(QStringLiteral("mnuReadChinese"))->isChecked());
    about.mnuReadAloud_Click();
    EXPECT_FALSE(about.findChild<QAction *>(QStringLiteral("mnuReadChinese"))->isChecked());

    EXPECT_TRUE(prompt.shown().isEmpty());
    EXPECT_EQ(main.Voice(), voice) << "a voice found at start is kept";
    // Not a saved switch.
    main.SaveConfig();
    EXPECT_TRUE(ReadIni(Options, QStringLiteral("ReadChinese")).isEmpty());
}

TEST_F(MenuCommandsFixture, ReadChineseLooksForTheChineseVoiceAgainWhenStartUpFoundNone)
{
    // Named only by its language, so the start-up's look for "chinese" in the description misses it.
    installedVoices = { English, { QStringLiteral("zh-voice"), QStringLiteral("Putonghua"), QStringLiteral("cmn") } };
    frmMarvolen &main = startDefault();
    CommandMenuWindow &about = form<CommandMenuWindow>();
    ASSERT_TRUE(main.characters().noChineseVoice());
    // The start makes voices of its own, so only the growth from this number is compared.
    const qsizetype made = createdVoices.size();

    about.mnuReadChinese_Click();
    // One click makes exactly one new voice object, and that object takes over as the main
    // window's voice.
    ASSERT_EQ(createdVoices.size(), made + 1);
    EXPECT_EQ(main.Voice(), createdVoices.last());
    EXPECT_EQ(main.Voice()->voice(), QStringLiteral("zh-voice"));
    EXPECT_EQ(main.Voice()->rate(), 2);
    EXPECT_TRUE(about.findChild<QAction *>(QStringLiteral("mnuReadChinese"))->isChecked());
    // The finding made at start-up is not updated when the menu finds a voice. That is why the
    // next click searches again, although it only turns Chinese reading off.
    EXPECT_TRUE(main.characters().noChineseVoice());

    about.mnuReadChinese_Click();
    EXPECT_EQ(createdVoices.size(), made + 2) << "the look is repeated on every click";
    EXPECT_FALSE(about.findChild<QAction *>(QStringLiteral("mnuReadChinese"))->isChecked());
}

// ---- Hiding the window and the characters ----

int pixelsY(double twips)
{
    // Positions are calculated in twips, but the window reports its y in pixels. Expected values
    // go through the same conversion, so both sides are rounded alike.
    return Runtime::twipsToPixelsY(twips);
}

TEST_F(MenuCommandsFixture, WindowPositionRuleFollowsBothHideSwitchesAndTheLines)
{
    // Four switches as input, then the wanted Top in twips, before it is limited to leave a strip
    // on screen, and whether the bottom line should blink.
    struct Case
    {
        bool hideWindow;
        bool hideCartoon;
        bool chinese;
        bool phonetic;
        double top;
        bool blinking;
    };
    // The rule behind the rows: a shown window is at 0. A hidden one is at -980 as long as the
    // characters are shown, whatever lines are on. With the characters hidden too, the lines
    // decide: -1000 for both, -640 for one of them, -340 for none. Blinking needs both to be
    // hidden.
    const Case cases[] = {
        { true, true, true, true, -1000, true },
        { true, true, true, false, -640, true },
        { true, true, false, true, -640, true },
        { true, true, false, false, -340, true },
        { true, false, true, true, -980, false },
        { true, false, false, false, -980, false },
        { false, true, true, true, 0, false },
        { false, false, false, false, 0, false },
    };
    frmMarvolen &main = startDefault();
    CommandMenuWindow &about = form<CommandMenuWindow>();
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.hideWindow << c.hideCartoon << c.chinese << c.phonetic);
        // The lines are switched before the sentence is displayed, because the window's height
        // goes into the expected position further down.
        main.session().setShowTranslation(c.chinese);
        about.findChild<QAction *>(QStringLiteral("mnuShowPhonetics"))->setChecked(c.phonetic);
        // A sentence laid out for the lines now switched on.
        ++n;
        // The number makes the text different in each round, so no row shows the same sentence as
        // the one before.
        main.DisplaySentence(QStringLiteral("Sentence number %1 is here.").arg(n), QStringLiteral("第%1句。").arg(n));
        // setChecked, unlike trigger(), does not emit triggered(); the tick is only prepared here,
        // and the position is worked out by the single handler call below.
        about.findChild<QAction *>(QStringLiteral("mnuHideWindow"))->setChecked(c.hideWindow);
        about.findChild<QAction *>(QStringLiteral("mnuHideCartoon"))
            ->setChecked(!c.hideCartoon); // the handler toggles it to the wanted state
        // The timers and the line colour are first put into the state the handler has to change:
        // blinking off, auto-hide on, another colour. Otherwise a handler that did nothing could
        // pass on values left over from the row before.
        inside(main).tmrFlash->setEnabled(false);
        inside(main).tmrAutoHide->setEnabled(true);
        inside(main).LineBottom.BorderColor = frmMarvolen::colorFromBgr(0xFFFF);
        about.mnuHideCartoon_Click();
        // Tucked away, the window always leaves a strip of itself on the screen, also while the characters are shown.
        const double expected = c.top < 0 ? std::max(c.top, frmMarvolen::ParkedStrip - main.Height()) : c.top;
        // An example with invented sizes: with a strip of 100 and a height of 900, the limit is
        // 100 - 900 = -800. A wanted -980 is then raised to -800, while -640 stays as it is.
        EXPECT_DOUBLE_EQ(about.hiddenWindowTop(), expected) << main.Height();
        EXPECT_EQ(main.y(), pixelsY(expected));
        EXPECT_EQ(inside(main).tmrFlash->Enabled(), c.blinking);
        // Auto-hide and the line colour are checked only for a shown window; for the rows with a
        // hidden one the test makes no statement about them.
        if (!c.hideWindow) {
            EXPECT_FALSE(inside(main).tmrAutoHide->Enabled());
            EXPECT_EQ(inside(main).LineBottom.BorderColor, frmMarvolen::colorFromBgr(0xFF));
        }
    }
}

// Uses a setup in which hiding slides: both lines off and the characters hidden. The test after
// this one covers the case that jumps to its place at once.
TEST_F(MenuCommandsFixture, HidingTheWindowSlidesInTenStepsWithoutFreezing)
{
    frmMarvolen &main = startDefault();
    CommandMenuWindow &about = form<CommandMenuWindow>();
    main.session().setShowTranslation(false);
    about.findChild<QAction *>(QStringLiteral("mnuShowPhonetics"))->setChecked(false);
    about.findChild<QAction *>(QStringLiteral("mnuHideCartoon"))->setChecked(true);
    ASSERT_EQ(main.y(), 0);

    // Watch the window's place every virtual millisecond: the waits between the steps run in virtual time.
    QList<int> seen;
    const qint64 startMs = clock.msecs();
    // A position is noted only when it differs from the last one, so waiting leaves no duplicates.
    // The first look, after 1 ms, must already find the window moved; if it still stood at 0, that
    // 0 would be noted and the list would have eleven entries.
    for (int ms = 1; ms <= 300; ++ms) {
        clock.callAfter(ms, [&] {
            if (seen.isEmpty() || seen.last() != main.y())
                seen.append(main.y());
        });
    }
    // The whole slide runs inside this call. Its waits move the virtual clock on, and this is what
    // lets the observers above run between the steps.
    about.findChild<QAction *>(QStringLiteral("mnuHideWindow"))->trigger();
    EXPECT_TRUE(about.findChild<QAction *>(QStringLiteral("mnuHideWindow"))->isChecked());
    EXPECT_GT(clock.msecs(), startMs) << "the slide waits between its steps";
    // Runs the rest of the 300 ms: had the slide taken 90 ms, 210 would remain. Observers still
    // pending would otherwise fire during later steps, and they hold references to locals of this
    // test.
    clock.advance(300 - (clock.msecs() - startMs));
    const double target = main.ParkedTop();
    // A tenth of the way in whole twips. For a target of -340 the step is 34, and the stops are
    // -34, -68 and so on down to -340.
    const double step = static_cast<double>(Runtime::roundHalfEven(-target / 10));
    ASSERT_EQ(seen.size(), 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(seen[i], pixelsY(-step * (i + 1))) << i;
    // Checked against the target itself and not against ten times the rounded step, so rounding
    // must not leave the window short of its place.
    EXPECT_EQ(main.y(), pixelsY(target));
    EXPECT_TRUE(inside(main).tmrFlash->Enabled());

    // Showing it again is at once.
    const qint64 shownAt = clock.msecs();
    about.findChild<QAction *>(QStringLiteral("mnuHideWindow"))->trigger();
    // An unchanged virtual clock proves that showing the window has no waits in it.
    EXPECT_EQ(clock.msecs(), shownAt);
    EXPECT_EQ(main.y(), 0);
    EXPECT_FALSE(inside(main).tmrFlash->Enabled());
    EXPECT_EQ(inside(main).LineBottom.BorderColor, frmMarvolen::colorFromBgr(0xFF));
}

TEST_F(MenuCommandsFixture, PhoneticLineOnlyHidesTheWindowAtOnceAndAShowStopsASlide)
{
    frmMarvolen &main = startDefault();
    CommandMenuWindow &about = form<CommandMenuWindow>();
    about.findChild<QAction *>(QStringLiteral("mnuHideCartoon"))->setChecked(true);
    main.session().setShowTranslation(false);
    // With the characters hidden and only the phonetic line on, the window goes to its parked
    // place without a slide; the unchanged clock below shows this.
    about.findChild<QAction *>(QStringLiteral("mnuShowPhonetics"))->setChecked(true);
    const qint64 before = clock.msecs();
    about.mnuHideWindow_Click();
    EXPECT_EQ(clock.msecs(), before);
    EXPECT_EQ(main.y(), pixelsY(main.ParkedTop()));
    about.mnuHideWindow_Click();
    EXPECT_EQ(main.y(), 0);

    // A show that comes in while the window slides away wins: the slide stops and the window stays shown.
    main.session().setShowTranslation(true);
    // Queued before the hide, so that it fires in one of the slide's waits. The second click
    // therefore runs nested inside the first one, which has to notice on its return that the
    // window is to be shown again.
    clock.callAfter(40, [&] {
        about.mnuHideWindow_Click();
    });
    about.mnuHideWindow_Click();
    EXPECT_FALSE(about.findChild<QAction *>(QStringLiteral("mnuHideWindow"))->isChecked());
    EXPECT_EQ(main.y(), 0);
    EXPECT_FALSE(inside(main).tmrFlash->Enabled());
    // Gives any step still waiting the time to run; the window must not move once it has been
    // shown.
    clock.advance(1000);
    EXPECT_EQ(main.y(), 0);
}

TEST_F(MenuCommandsFixture, HidingAndShowingTheCharactersKeepsTheirPlaces)
{
    frmMarvolen &main = startDefault();
    CommandMenuWindow &about = form<CommandMenuWindow>();
    Character *first = main.characters().character1();
    Character *second = main.characters().character2();
    ASSERT_TRUE(first && second);
    ASSERT_FALSE(about.findChild<QAction *>(QStringLiteral("mnuHideCartoon"))->isChecked());
    // The two Tops differ on purpose, 200 and 260. Only so can the later check tell that the
    // second character comes back at the first one's height.
    first->setLeft(300);
    first->setTop(200);
    second->setLeft(90);
    second->setTop(260);

    // The window hidden while the characters are shown: Top -980 (never past its last strip), no blinking.
    main.session().setShowTranslation(true);
    about.findChild<QAction *>(QStringLiteral("mnuShowPhonetics"))->setChecked(true);
    about.mnuHideWindow_Click();
    const double tucked = std::max(-980.0, frmMarvolen::ParkedStrip - main.Height());
    EXPECT_EQ(main.y(), pixelsY(tucked));
    EXPECT_FALSE(inside(main).tmrFlash->Enabled());

    // Switched on by hand, so that finding it off after the click shows that the handler stopped
    // it.
    inside(main).tmrAutoHide->setEnabled(true);
    about.findChild<QAction *>(QStringLiteral("mnuHideCartoon"))->trigger();
    EXPECT_TRUE(about.findChild<QAction *>(QStringLiteral("mnuHideCartoon"))->isChecked());
    // The window was already hidden, but its place depends on the characters as well: once they
    // are gone it moves from the tucked position to the parked one and starts to blink.
    EXPECT_EQ(main.y(), pixelsY(main.ParkedTop()));
    EXPECT_TRUE(inside(main).tmrFlash->Enabled());
    EXPECT_FALSE(inside(main).tmrAutoHide->Enabled());
    // Both characters are moved to the same place left of the screen. Their own places must have
    // been saved before that, as the settings checked below hold 300 and 90 and not -3200.
    EXPECT_EQ(first->Left(), -3200);
    EXPECT_EQ(second->Left(), -3200);
    EXPECT_EQ(first->Balloon().Style(), CommandMenuWindow::BalloonStyleHidden);
    EXPECT_EQ(second->Balloon().Style(), CommandMenuWindow::BalloonStyleHidden);
    EXPECT_FALSE(main.session().charactersShown());
    EXPECT_EQ(ReadIni(Options, QStringLiteral("DispCartoon")), QStringLiteral("0"));
    EXPECT_EQ(ReadIni(TTS, QStringLiteral("Character1x")), QStringLiteral("300"));
    EXPECT_EQ(ReadIni(TTS, QStringLiteral("Character1y")), QStringLiteral("200"));
    EXPECT_EQ(ReadIni(TTS, QStringLiteral("Character2x")), QStringLiteral("90"));
    EXPECT_EQ(ReadIni(TTS, QStringLiteral("Character2y")), QStringLiteral("260"));

    // Shown again: the first where it was, the second at its own Left but on the first one's Top.
    about.findChild<QAction *>(QStringLiteral("mnuHideCartoon"))->trigger();
    EXPECT_EQ(first->Left(), 300);
    EXPECT_EQ(first->Top(), 200);
    EXPECT_EQ(second->Left(), 90);
    EXPECT_EQ(second->Top(), 200);
    EXPECT_EQ(first->Balloon().Style(), frmMarvolen::BalloonStyleShown);
    EXPECT_TRUE(main.session().charactersShown());
    EXPECT_EQ(ReadIni(Options, QStringLiteral("DispCartoon")), QStringLiteral("1"));
    EXPECT_EQ(main.y(), pixelsY(tucked)) << "the window stays tucked away";

    // While the window is shown, toggling the characters keeps it at 0 with a red, steady bottom line.
    about.mnuHideWindow_Click();
    // Two rounds, so that the characters are hidden once and shown once. The colour is spoilt
    // before each click to see it being set again.
    for (int i = 0; i < 2; ++i) {
        inside(main).LineBottom.BorderColor = frmMarvolen::colorFromBgr(0xFFFF);
        about.mnuHideCartoon_Click();
        EXPECT_EQ(main.y(), 0);
        EXPECT_FALSE(inside(main).tmrFlash->Enabled());
        EXPECT_EQ(inside(main).LineBottom.BorderColor, frmMarvolen::colorFromBgr(0xFF));
    }
}

TEST_F(MenuCommandsFixture, CharactersComeBackOnScreenWhenTheirSavedPlaceIsLostOrParked)
{
    // Hidden at start: the characters were parked without a place of their own.
    frmMarvolen &main = startWith({ { QStringLiteral("Options/DispCartoon"), QStringLiteral("0") } });
    CommandMenuWindow &about = form<CommandMenuWindow>();
    Character *first = main.characters().character1();
    Character *second = main.characters().character2();
    ASSERT_TRUE(first && second);
    ASSERT_TRUE(about.findChild<QAction *>(QStringLiteral("mnuHideCartoon"))->isChecked());
    ASSERT_LT(first->Left(), 0);
    // Index 10 is the last letter of the key: in "Character1x" it is the x. The x keys get the
    // parked value and the y keys an empty one, which covers a parked and a lost coordinate
    // together.
    for (const char *key : { "Character1x", "Character1y", "Character2x", "Character2y" })
        ModPublic::WriteIni(TTS, QString::fromLatin1(key), key[10] == 'x' ? QStringLiteral("-3200") : QString());

    about.mnuHideCartoon_Click();
    // No exact place is expected, only one that is not left of or above the screen's origin, since
    // no usable saved place remains. The second character again takes the first one's Top.
    EXPECT_GE(first->Left(), 0);
    EXPECT_GE(first->Top(), 0);
    EXPECT_GE(second->Left(), 0);
    EXPECT_EQ(second->Top(), first->Top());
    EXPECT_TRUE(first->Visible());

    // Parked by something else and hidden again from the menu: the place saved before is kept.
    first->setLeft(400);
    first->setTop(100);
    // Hiding saves 400 and 100, and the next click brings the character back there. It is then
    // parked by hand and hidden again, and this time its negative Left must not overwrite the
    // saved 400.
    about.mnuHideCartoon_Click();
    about.mnuHideCartoon_Click();
    first->setLeft(-3200);
    about.mnuHideCartoon_Click();
    EXPECT_EQ(ReadIni(TTS, QStringLiteral("Character1x")), QStringLiteral("400"));
    about.mnuHideCartoon_Click();
    EXPECT_EQ(first->Left(), 400);
    EXPECT_EQ(first->Top(), 100);
}

// ---- Feature windows, help and outside programs ----

TEST_F(MenuCommandsFixture, PagesMailAndHelpOpenThroughTheDesktop)
{
    startDefault();
    CommandMenuWindow &about = form<CommandMenuWindow>();

    item(about, "mnuHome")->trigger();
    item(about, "mnuEmail")->trigger();
    item(about, "mnuHelp")->trigger();
    ASSERT_EQ(opener.opened().size(), 3);
    EXPECT_EQ(opener.opened()[0], QUrl(QString::fromLatin1(WebAddresses::DefaultHomePage)));
    EXPECT_EQ(opener.opened()[1].toString(), QStringLiteral("mailto:support@marvolen.example?subject=Marvolen"));
    EXPECT_TRUE(opener.opened()[2].isLocalFile());
    // Both sides are made absolute, so the comparison does not depend on whether the help path is
    // given relative to the working directory.
    EXPECT_EQ(opener.opened()[2].toLocalFile(), QFileInfo(ShellOpen::helpFilePath()).absoluteFilePath());
    EXPECT_TRUE(QFileInfo(ShellOpen::helpFilePath()).isFile()) << "the build copies the help page";
    EXPECT_TRUE(prompt.shown().isEmpty());

    // Addresses are settings; a mail address that could smuggle in header fields is refused.
    ModPublic::WriteIni(QStringLiteral("Web"), QStringLiteral("HomePage"), QStringLiteral("https://example.org/m"));
    ModPublic::WriteIni(QStringLiteral("Web"), QStringLiteral("SupportMail"), QStringLiteral("a@b.org?bcc=c@d.org"));
    // The settings were changed after the menu window had been created and still take effect, so
    // the address is read at the click and not kept from the start.
    about.mnuHome_Click();
    about.mnuEmail_Click();
    // Four, not five: the home page was opened, while the mail address led only to a message that
    // names it.
    ASSERT_EQ(opener.opened().size(), 4);
    EXPECT_EQ(opener.opened()[3], QUrl(QStringLiteral("https://example.org/m")));
    ASSERT_EQ(prompt.shown().size(), 1);
    EXPECT_TRUE(prompt.shown()[0].text.contains(QStringLiteral("a@b.org?bcc=c@d.org")));

    // A home page setting that is no web address is never handed to the desktop.
    ModPublic::WriteIni(QStringLiteral("Web"), QStringLiteral("HomePage"), QStringLiteral("file:///etc/passwd"));
    about.mnuHome_Click();
    // Both counts matter: still four openings, and one more message, so the refusal is not silent.
    EXPECT_EQ(opener.opened().size(), 4);
    EXPECT_EQ(prompt.shown().size(), 2);
}

TEST_F(MenuCommandsFixture, GrammarAndVoiceFolderOpenWhenPresentAndAreReportedWhenMissing)
{
    startDefault();
    CommandMenuWindow &about = form<CommandMenuWindow>();
    const QString grammar = DataFolder::filePath(QStringLiteral("engGrammar.html"));
    const QString voice = DataFolder::filePath(QStringLiteral("voice"));

    // Both are removed first, so the test does not depend on what the data folder held at the
    // start.
    QFile::remove(grammar);
    QDir(voice).removeRecursively();
    // The handlers are called directly because the grammar item is disabled when its page is
    // missing at the start, and a disabled action ignores trigger().
    about.mnuGrammar_Click();
    about.mnuViewTrueVoiceMP3_Click();
    EXPECT_TRUE(opener.opened().isEmpty());
    ASSERT_EQ(prompt.shown().size(), 2);
    EXPECT_TRUE(prompt.shown()[0].text.contains(grammar));
    EXPECT_TRUE(prompt.shown()[1].text.contains(voice));

    // An empty file is enough: the command asks whether the page exists, not what is in it.
    QFile file(grammar);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ASSERT_TRUE(QDir().mkpath(voice));
    about.mnuGrammar_Click();
    item(about, "mnuViewTrueVoiceMP3")->trigger();
    ASSERT_EQ(opener.opened().size(), 2);
    EXPECT_EQ(opener.opened()[0], QUrl::fromLocalFile(QFileInfo(grammar).absoluteFilePath()));
    EXPECT_EQ(opener.opened()[1], QUrl::fromLocalFile(QFileInfo(voice).absoluteFilePath()));
    // Still the two messages from the first half, so a successful opening says nothing.
    EXPECT_EQ(prompt.shown().size(), 2);
}

TEST_F(MenuCommandsFixture, WindowsProgramsExplainThemselvesAndStartNothing)
{
    // A handler together with the title its message must carry and a word its text must contain.
    struct Case
    {
        void (CommandMenuWindow::*handler)();
        const char *title;
        const char *mentions;
    };
    const Case cases[] = {
        { &CommandMenuWindow::mnuTTS_Click, "Marvolen--安装TTS语音引擎", "espeak-ng" },
        { &CommandMenuWindow::mnuPhonetic_Click, "Marvolen-提示", "音标" },
        { &CommandMenuWindow::mnuSonivex_Click, "Marvolen提示", "Marvolen-Sonivex" },
    };
    frmMarvolen &main = startDefault();
    CommandMenuWindow &about = form<CommandMenuWindow>();
    for (const Case &c : cases) {
        // Cleared in each round, so that the message at index 0 belongs to the handler just
        // called.
        prompt.clear();
        (about.*c.handler)();
        ASSERT_EQ(prompt.shown().size(), 1);
        EXPECT_EQ(prompt.shown()[0].title, QString::fromUtf8(c.title));
        EXPECT_EQ(prompt.shown()[0].style, 64);
        EXPECT_TRUE(prompt.shown()[0].text.contains(QString::fromUtf8(c.mentions)));
    }
    EXPECT_TRUE(opener.opened().isEmpty());
    // The commands must leave the main window alone as well: it is still registered and has not
    // been unloaded.
    EXPECT_TRUE(isFormLoaded<frmMarvolen>());
    EXPECT_FALSE(main.isUnloaded());
}

TEST_F(MenuCommandsFixture, VersionAndTipsWindowsOpenModeless)
{
    startDefault();
    CommandMenuWindow &about = form<CommandMenuWindow>();
    ASSERT_FALSE(isFormLoaded<frmSplash>());
    item(about, "mnuAbout")->trigger();
    ASSERT_TRUE(isFormLoaded<frmSplash>());
    EXPECT_TRUE(form<frmSplash>().isVisible());
    // Being modeless lets trigger() return while the window is still open, so the tips command
    // below can run with the version window on screen.
    EXPECT_FALSE(form<frmSplash>().isModal());
    item(about, "mnuTips")->trigger();
    ASSERT_TRUE(isFormLoaded<frmTips>());
    EXPECT_TRUE(form<frmTips>().isVisible());
    EXPECT_FALSE(form<frmTips>().isModal());
    EXPECT_TRUE(prompt.shown().isEmpty());
}

TEST_F(MenuCommandsFixture, SceneToMp3OpensItsWindowAndPausedCommandsOpenNothing)
{
    startDefault();
    CommandMenuWindow &about = form<CommandMenuWindow>();
    item(about, "mnuConvert2MP3")->trigger();
    ASSERT_TRUE(isFormLoaded<frmConvert2MP3>());
    EXPECT_TRUE(FormRegistry::slot<frmConvert2MP3>()->isVisible());
    EXPECT_FALSE(FormRegistry::slot<frmConvert2MP3>()->isModal());
    // Its only message asks to stop other sound first.
    ASSERT_EQ(prompt.shown().size(), 1);
    EXPECT_TRUE(prompt.shown()[0].text.contains(QStringLiteral("请先停止播放")));
    // Closed before the second part, which deals only with commands given while paused.
    unloadForm<frmConvert2MP3>();

    // While paused, repeat-after and dictation open nothing at all.
    about.mnuPause_Click();
    // Drops the message from the first part, so that an empty list below speaks for the two paused
    // commands alone.
    prompt.clear();
    about.mnuRecord_Click();
    about.mnuDictation_Click();
    EXPECT_TRUE(prompt.shown().isEmpty());
    about.mnuPause_Click();
}

TEST_F(MenuCommandsFixture, TextToMp3OpensItsWindowOnlyWithAnEnglishVoice)
{
    // Only a Chinese voice is installed, so speech as such is available and just the English voice
    // is lacking.
    installedVoices = { { QStringLiteral("cmn"), QStringLiteral("Chinese (Mandarin)"), QStringLiteral("cmn") } };
    startDefault();
    CommandMenuWindow &about = form<CommandMenuWindow>();
    item(about, "mnuTextMP3")->trigger();
    ASSERT_EQ(prompt.shown().size(), 1);
    EXPECT_TRUE(prompt.shown()[0].text.contains(QStringLiteral("espeak-ng")));
    EXPECT_FALSE(isFormLoaded<frmText2MP3>());

    installedVoices = { { QStringLiteral("en"), QStringLiteral("English"), QStringLiteral("en") } };
    // The main window already owns its English voice object, so the new list is handed to that
    // object directly. The cast is unchecked and holds only as long as the fixture supplies
    // FakeSpeechVoice objects.
    static_cast<FakeSpeechVoice *>(form<frmMarvolen>().EngVoice())->setVoices(installedVoices);
    prompt.clear();
    item(about, "mnuTextMP3")->trigger();
    EXPECT_TRUE(prompt.shown().isEmpty());
    ASSERT_TRUE(isFormLoaded<frmText2MP3>());
    EXPECT_TRUE(FormRegistry::slot<frmText2MP3>()->isVisible());
    EXPECT_FALSE(FormRegistry::slot<frmText2MP3>()->isModal());
    EXPECT_FALSE(form<frmMarvolen>().isEnabled()) << "held while the window is open";
    unloadForm<frmText2MP3>();
    // Closing the window has to release the main window, which would otherwise stay disabled.
    EXPECT_TRUE(form<frmMarvolen>().isEnabled());
}

TEST_F(MenuCommandsFixture, DesktopEnglishOpensTheWallpaperDialogOverADisabledWindow)
{
    frmMarvolen &main = startDefault();
    item(form<CommandMenuWindow>(), "mnuDesktopEnglish")->trigger();
    ASSERT_TRUE(isFormLoaded<frmDesktopEnglish>());
    EXPECT_TRUE(FormRegistry::slot<frmDesktopEnglish>()->isVisible());
    EXPECT_GT(child<QTreeWidget>(*FormRegistry::slot<frmDesktopEnglish>(), "TreeViewText")->topLevelItemCount(), 0);
    // Exactly one hold is taken by opening the dialog; the floating window gets it back when the
    // dialog is unloaded.
    EXPECT_EQ(main.holds().holdCount(), 1);
    EXPECT_TRUE(prompt.shown().isEmpty());
    // A second command shows the same dialog; closing it gives the floating window back.
    item(form<CommandMenuWindow>(), "mnuDesktopEnglish")->trigger();
    // A repeated command must not add a second hold, because closing the dialog once would then
    // leave the floating window disabled.
    EXPECT_EQ(main.holds().holdCount(), 1);
    unloadForm<frmDesktopEnglish>();
    EXPECT_EQ(main.holds().holdCount(), 0);

    // After the start-up's write the dialog is already loaded and has given the floating window back: the menu
    // shows it, and the floating window stays enabled.
    TearDown();
    // Repeats the fixture's cycle by hand to get a second start within one test. The reference
    // taken from the first start must not be used from here on, hence the new one below.
    SetUp();
    frmMarvolen &written = startWith({ { QStringLiteral("Options/AutoShowDesktopEnglish"), QStringLiteral("1") } });
    ASSERT_TRUE(isFormLoaded<frmDesktopEnglish>());
    EXPECT_FALSE(FormRegistry::slot<frmDesktopEnglish>()->isVisible());
    item(form<CommandMenuWindow>(), "mnuDesktopEnglish")->trigger();
    EXPECT_TRUE(FormRegistry::slot<frmDesktopEnglish>()->isVisible());
    // Here the menu shows a dialog that was loaded by the start, and no hold is taken, unlike when
    // the menu command itself loads it.
    EXPECT_EQ(written.holds().holdCount(), 0);
    EXPECT_TRUE(written.isEnabled());
}

TEST_F(MenuCommandsFixture, VoiceToMp3IsRefusedOnTheOldSystems)
{
    startDefault();
    CommandMenuWindow &about = form<CommandMenuWindow>();
    // The version is a global, so the old value is kept and put back after the test's own has been
    // used.
    const QString saved = ModPublic::OSVersionCode;
    ModPublic::OSVersionCode = QStringLiteral("8");
    about.mnuConvert2MP3_Click();
    // Restored straight after the call and before the first ASSERT, which could leave the test
    // early and pass the changed version on to later tests.
    ModPublic::OSVersionCode = saved;
    ASSERT_EQ(prompt.shown().size(), 1);
    EXPECT_EQ(prompt.shown()[0].text,
        QStringLiteral(
            "对不起，您的操作系统是Windows98，不支持语音转MP3功能。\r\n\r\n请将操作系统升级到Windows2000/XP/2003。"));
    EXPECT_EQ(prompt.shown()[0].title, QStringLiteral("Marvolen-错误提示"));
    EXPECT_EQ(prompt.shown()[0].style, 64);
}

} // namespace
