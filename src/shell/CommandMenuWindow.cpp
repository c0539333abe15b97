/*
 * Builds the program's popup menu and carries out its commands on the floating window's services.
 * Two-state commands go through StudySwitches: an item mirrors its switch, and a handler ending in
 * Switched or Clicked runs after the switch has changed, while the matching _Click method flips
 * the switch itself and then does the same work. The remaining commands step the session, open
 * feature windows with services gathered from the floating window, or show a message. The
 * constructor must create the items before connectHandlers runs. Hiding the window and hiding the
 * characters share applyWindowPosition, because the resting place of the window depends on both
 * switches.
 */
#include "shell/CommandMenuWindow.h"

#include "desktop/frmDesktopEnglish.h"
#include "dictation/frmDictation.h"
#include "editor/frmAddEdit.h"
#include "mainwindow/BackgroundMusic.h"
#include "mainwindow/MainServices.h"
#include "mainwindow/frmDictionary.h"
#include "mainwindow/frmMarvolen.h"
#include "platform/DataFolder.h"
#include "platform/Prompt.h"
#include "platform/Runtime.h"
#include "platform/SpeechVoice.h"
#include "platform/Timer.h"
#include "platform/characters/Character.h"
#include "reader/frmReadText.h"
#include "recording/RecordingWindows.h"
#include "recording/frmText2MP3.h"
#include "shell/FeatureWindowServices.h"
#include "shell/PageOpener.h"
#include "shell/WebAddresses.h"
#include "shell/frmConfig.h"
#include "shell/frmSplash.h"
#include "shell/frmTips.h"
#include "startup/ModPublic.h"
#include "startup/Settings.h"

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QScreen>

#include <algorithm>
#include <memory>
#include <optional>

namespace {
// Returns the floating window's voice factory, or an empty function when that window is not
// loaded. Code that uses the factory therefore tests it before calling.
CommandMenuWindow::VoiceFactory floatingWindowVoiceMaker()
{
    // The loaded check comes first so that building the menu does not bring the floating window
    // into being.
    return isFormLoaded<frmMarvolen>() ? form<frmMarvolen>().services().newVoice : CommandMenuWindow::VoiceFactory {};
}

// The editor's services as the menu's two ways into it pick them out of the floating window.
EditorServices menuEditorServices()
{
    return FeatureWindowServices::editor(form<frmMarvolen>());
}
} // namespace

// Collects the services and the voice factory from the floating window and hands them to the
// constructor below, which does the building.
CommandMenuWindow::CommandMenuWindow(QWidget *parent)
    : CommandMenuWindow(frmMarvolen::loadedWindowServices(), floatingWindowVoiceMaker(), parent)
{ }

// The base class gets the session's switches, or null when there is no session. The create calls
// run in the order the entries appear in the menu, and mnuPopUp has to exist before the first of
// them.
CommandMenuWindow::CommandMenuWindow(const FloatingWindowServices &window, VoiceFactory newVoice, QWidget *parent)
    : CommandMenu(window.session ? &window.session->switches() : nullptr, parent)
    , m_window(window)
    , m_newVoice(std::move(newVoice))
{
    setObjectName(QStringLiteral("CommandMenuWindow"));
    mnuPopUp = new QMenu(QStringLiteral("Menu"), this);
    mnuPopUp->setObjectName(QStringLiteral("mnuPopUp"));
    createStepAndHideItems();
    createMusicItems();
    createSwitchItems();
    createFeatureItems();
    createHelpAndExitItems();
    // Comes last because it connects actions that the create methods above have just made.
    connectHandlers();
}

// The object name is separate from the caption, so an entry can be found by name whatever its text
// says.
QMenu *CommandMenuWindow::addSubmenu(QMenu *parentMenu, const QString &caption, const char *name)
{
    QMenu *menu = parentMenu->addMenu(caption);
    menu->setObjectName(QString::fromLatin1(name));
    return menu;
}

QAction *CommandMenuWindow::addNamedItem(QMenu *menu, const QString &caption, const char *name, bool checkable)
{
    QAction *action = addItem(menu, caption, checkable);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

// Stepping through sentences and scenes, and the two hide switches.
void CommandMenuWindow::createStepAndHideItems()
{
    mnuSelect = addSubmenu(mnuPopUp, QStringLiteral("上下句选择"), "mnuSelect");
    mnuPrevious = addNamedItem(mnuSelect, QStringLiteral("上一句　　　　　　　Up"), "mnuPrevious");
    mnuNext = addNamedItem(mnuSelect, QStringLiteral("下一句　　　　　　　Down"), "mnuNext");
    mnuPreScene = addNamedItem(mnuSelect, QStringLiteral("上一组情景　　　　　PageUp"), "mnuPreScene");
    mnuNextScene = addNamedItem(mnuSelect, QStringLiteral("下一组情景　　　　　PageDown"), "mnuNextScene");
    mnuHide = addSubmenu(mnuPopUp, QStringLiteral("隐藏　　　　　　　　"), "mnuHide");
    mnuHideWindow = addNamedItem(mnuHide, QStringLiteral("隐藏悬浮窗口"), "mnuHideWindow", true);
    mnuHideCartoon = addNamedItem(mnuHide, QStringLiteral("隐藏卡通Marvolen"), "mnuHideCartoon", true);
}

// The music switches and the list of tunes, which starts with an empty item and grows as the tunes load.
void CommandMenuWindow::createMusicItems()
{
    mnuMusic = addSubmenu(mnuPopUp, QStringLiteral("背景音乐"), "mnuMusic");
    mnuCancelMusic = addNamedItem(mnuMusic, QStringLiteral("取消背景音乐"), "mnuCancelMusic", true);
    mnuSequencePlayMusic = addNamedItem(mnuMusic, QStringLiteral("顺序播放背景音乐"), "mnuSequencePlayMusic", true);
    mnuSetMusic = addSubmenu(mnuMusic, QStringLiteral("选择背景音乐"), "mnuSetMusic");
    // The empty item takes index 0 of mnuDynamic, so the tunes count from 1. mnuDynamic_Click
    // relies on this and ignores index 0.
    addMusicItem(QString());
}

// The dictionary and the wallpaper, then the settings and the switches of reading and showing.
void CommandMenuWindow::createSwitchItems()
{
    mnuDictionary = addNamedItem(mnuPopUp, QStringLiteral("英汉小字典"), "mnuDictionary", true);
    mnuDesktopEnglish = addNamedItem(mnuPopUp, QStringLiteral("桌面英语"), "mnuDesktopEnglish");
    mnuPopUp->addSeparator();
    mnuConfig = addNamedItem(mnuPopUp, QStringLiteral("系统设置/选择情景  　Ctrl+S"), "mnuConfig");
    mnuReadAloud = addNamedItem(mnuPopUp, QStringLiteral("打开英语朗读　　　　Ctrl+R"), "mnuReadAloud", true);
    mnuReadChinese = addNamedItem(mnuPopUp, QStringLiteral("打开中文朗读"), "mnuReadChinese", true);
    mnuShowPhonetics = addNamedItem(mnuPopUp, QStringLiteral("显示音标"), "mnuShowPhonetics", true);
    mnuDispLocal = addNamedItem(mnuPopUp, QStringLiteral("显示中文　　　　　　Ctrl+Z"), "mnuDispLocal", true);
    mnuPause = addNamedItem(mnuPopUp, QStringLiteral("暂停显示　　　　　　空格"), "mnuPause", true);
}

// The feature windows: repeat-after, dictation, the reader, the MP3 conversions and the learner's own library.
void CommandMenuWindow::createFeatureItems()
{
    mnuPopUp->addSeparator();
    mnuRecord1 = addSubmenu(mnuPopUp, QStringLiteral("复读跟读　　　　　　"), "mnuRecord1");
    mnuRecord = addNamedItem(mnuRecord1, QStringLiteral("复读和跟读"), "mnuRecord");
    mnuRecord2MP3 = addNamedItem(mnuRecord1, QStringLiteral("录音文件转MP3"), "mnuRecord2MP3");
    mnuDictation = addNamedItem(mnuPopUp, QStringLiteral("听写　　　　　　　　Ctrl+D"), "mnuDictation");
    mnuReadText = addNamedItem(mnuPopUp, QStringLiteral("整篇朗读/查找/打印 　Ctrl+A"), "mnuReadText");
    mnuConvert2MP3_1 = addSubmenu(mnuPopUp, QStringLiteral("转换MP3功能　　　　　　"), "mnuConvert2MP3_1");
    mnuConvert2MP3 = addNamedItem(mnuConvert2MP3_1, QStringLiteral("语音转MP3"), "mnuConvert2MP3");
    mnuTextMP3 = addNamedItem(mnuConvert2MP3_1, QStringLiteral("文本转MP3"), "mnuTextMP3");
    mnuViewTrueVoiceMP3 = addNamedItem(mnuConvert2MP3_1, QStringLiteral("查看真人语音MP3"), "mnuViewTrueVoiceMP3");
    mnuAddEdit = addSubmenu(mnuPopUp, QStringLiteral("自定义情景"), "mnuAddEdit");
    mnuAddNew = addNamedItem(mnuAddEdit, QStringLiteral("新增情景库"), "mnuAddNew");
    mnuEditMyText = addNamedItem(mnuAddEdit, QStringLiteral("修改情景库"), "mnuEditMyText");
}

// About the program, help and outside programs, then exit and closing the menu.
void CommandMenuWindow::createHelpAndExitItems()
{
    mnuPopUp->addSeparator();
    mnuAbout1 = addSubmenu(mnuPopUp, QStringLiteral("关于本软件"), "mnuAbout1");
    mnuAbout = addNamedItem(mnuAbout1, QStringLiteral("软件版本"), "mnuAbout");
    mnuEmail = addNamedItem(mnuAbout1, QStringLiteral("给作者写信"), "mnuEmail");
    mnuHome = addNamedItem(mnuAbout1, QStringLiteral("Marvolen主页"), "mnuHome");
    mnuTTS = addNamedItem(mnuAbout1, QStringLiteral("安装TTS引擎"), "mnuTTS");
    mnuPhonetic = addNamedItem(mnuAbout1, QStringLiteral("安装音标"), "mnuPhonetic");
    mnuHelp1 = addSubmenu(mnuPopUp, QStringLiteral("帮助　　　　　　　　"), "mnuHelp1");
    mnuTips = addNamedItem(mnuHelp1, QStringLiteral("提示"), "mnuTips");
    mnuHelp = addNamedItem(mnuHelp1, QStringLiteral("使用帮助"), "mnuHelp");
    mnuGrammar = addNamedItem(mnuPopUp, QStringLiteral("英语语法汇编"), "mnuGrammar");
    mnuGrammar->setEnabled(false);
    mnuSonivex = addNamedItem(mnuPopUp, QStringLiteral("Sonivex"), "mnuSonivex");
    mnuPopUp->addSeparator();
    mnuExit = addNamedItem(mnuPopUp, QStringLiteral("退出Marvolen　　　　　Ctrl+X"), "mnuExit");
    mnuCloseMnu = addNamedItem(mnuPopUp, QStringLiteral("关闭菜单"), "mnuCloseMnu");
}

void CommandMenuWindow::connectHandlers()
{
    // The switches' items: a click has ticked or unticked the item, and so set its switch, when the handler runs.
    connectSwitchItem(mnuPause, StudySwitches::Pause, &CommandMenuWindow::pauseSwitched);
    connectSwitchItem(mnuHideWindow, StudySwitches::HideWindow, &CommandMenuWindow::hideWindowSwitched);
    connectSwitchItem(mnuHideCartoon, StudySwitches::HideCharacters, &CommandMenuWindow::hideCharactersSwitched);
    connectSwitchItem(mnuCancelMusic, StudySwitches::MusicOff, &CommandMenuWindow::musicOffSwitched);
    connectSwitchItem(mnuSequencePlayMusic, StudySwitches::SequenceMusic, &CommandMenuWindow::sequenceMusicSwitched);
    connectSwitchItem(mnuDictionary, StudySwitches::Dictionary, &CommandMenuWindow::dictionarySwitched);
    // Without a handler the item still shows and sets its switch through mirror(); the menu itself
    // has nothing further to do when phonetics are switched. The item for the translation works
    // the same way.
    connectSwitchItem(mnuShowPhonetics, StudySwitches::ShowPhonetics, nullptr);
    connectSwitchItem(mnuReadAloud, StudySwitches::ReadAloud, &CommandMenuWindow::readAloudSwitched);
    connectSwitchItem(mnuDispLocal, StudySwitches::ShowTranslation, nullptr);
    // Reading Chinese decides the switch itself: it needs reading aloud and a Chinese voice.
    connectSwitchItem(mnuReadChinese, StudySwitches::ReadChinese, &CommandMenuWindow::readChineseClicked);

    connectItem(mnuPrevious, &CommandMenuWindow::mnuPrevious_Click);
    connectItem(mnuNext, &CommandMenuWindow::mnuNext_Click);
    connectItem(mnuPreScene, &CommandMenuWindow::mnuPreScene_Click);
    connectItem(mnuNextScene, &CommandMenuWindow::mnuNextScene_Click);
    connectItem(mnuExit, &CommandMenuWindow::mnuExit_Click);
    connectItem(mnuDesktopEnglish, &CommandMenuWindow::mnuDesktopEnglish_Click);
    connectItem(mnuConfig, &CommandMenuWindow::mnuConfig_Click);
    connectItem(mnuRecord, &CommandMenuWindow::mnuRecord_Click);
    connectItem(mnuRecord2MP3, &CommandMenuWindow::mnuRecord2MP3_Click);
    connectItem(mnuDictation, &CommandMenuWindow::mnuDictation_Click);
    connectItem(mnuReadText, &CommandMenuWindow::mnuReadText_Click);
    connectItem(mnuConvert2MP3, &CommandMenuWindow::mnuConvert2MP3_Click);
    connectItem(mnuTextMP3, &CommandMenuWindow::mnuTextMP3_Click);
    connectItem(mnuViewTrueVoiceMP3, &CommandMenuWindow::mnuViewTrueVoiceMP3_Click);
    connectItem(mnuAddNew, &CommandMenuWindow::mnuAddNew_Click);
    connectItem(mnuEditMyText, &CommandMenuWindow::mnuEditMyText_Click);
    connectItem(mnuAbout, &CommandMenuWindow::mnuAbout_Click);
    connectItem(mnuEmail, &CommandMenuWindow::mnuEmail_Click);
    connectItem(mnuHome, &CommandMenuWindow::mnuHome_Click);
    connectItem(mnuTTS, &CommandMenuWindow::mnuTTS_Click);
    connectItem(mnuPhonetic, &CommandMenuWindow::mnuPhonetic_Click);
    connectItem(mnuTips, &CommandMenuWindow::mnuTips_Click);
    connectItem(mnuHelp, &CommandMenuWindow::mnuHelp_Click);
    connectItem(mnuGrammar, &CommandMenuWindow::mnuGrammar_Click);
    connectItem(mnuSonivex, &CommandMenuWindow::mnuSonivex_Click);
}

CommandMenuWindow::~CommandMenuWindow() = default;

// Follows the switch in both directions. The loaded check keeps switching off from creating the
// dictionary window just to hide it.
void CommandMenuWindow::dictionarySwitched()
{
    if (switches().isOn(StudySwitches::Dictionary))
        form<frmDictionary>().show();
    else if (isFormLoaded<frmDictionary>())
        form<frmDictionary>().hide();
}

QAction *CommandMenuWindow::addItem(QMenu *menu, const QString &caption, bool checkable)
{
    QAction *action = menu->addAction(caption);
    action->setCheckable(checkable);
    return action;
}

// Listens to triggered, which Qt emits for a user's choice but not for setChecked(). Ticks that
// code changes to match a switch therefore do not run the handler. With this object as context,
// the connection ends when the menu is destroyed.
void CommandMenuWindow::connectItem(QAction *action, void (CommandMenuWindow::*handler)())
{
    connect(action, &QAction::triggered, this, [this, handler] {
        (this->*handler)();
    });
}

void CommandMenuWindow::connectSwitchItem(
    QAction *action, StudySwitches::Switch which, void (CommandMenuWindow::*handler)())
{
    // The mirror is set up before the handler is connected, because the handlers read the switch
    // and depend on the click having changed it already.
    switches().mirror(action, which);
    if (handler)
        connectItem(action, handler);
}

// Appends one tune to the submenu. The index is the list's size before the append, so the first
// item is mnuDynamic0 and the next mnuDynamic1, and the name and the number passed to
// mnuDynamic_Click agree.
QAction *CommandMenuWindow::addMusicItem(const QString &caption)
{
    QAction *action = addItem(mnuSetMusic, caption, true);
    const int index = static_cast<int>(mnuDynamic.size());
    action->setObjectName(QStringLiteral("mnuDynamic%1").arg(index));
    mnuDynamic.append(action);
    connect(action, &QAction::triggered, this, [this, action, index] {
        // Undoes the tick that Qt has just flipped, leaving mnuDynamic_Click to decide the ticks.
        // Clicking the tune already chosen would otherwise untick it, and clicking the empty item
        // would leave a tick behind.
        action->setChecked(!action->isChecked());
        mnuDynamic_Click(index);
    });
    return action;
}

// This and the three methods after it do nothing while the cycle is paused, so the place where the
// learner stopped is kept.
void CommandMenuWindow::mnuPrevious_Click()
{
    if (!switches().isOn(StudySwitches::Pause))
        m_window.session->PreviousSentence();
}

void CommandMenuWindow::mnuNext_Click()
{
    if (!switches().isOn(StudySwitches::Pause))
        m_window.session->NextSentence();
}

void CommandMenuWindow::mnuPreScene_Click()
{
    if (!switches().isOn(StudySwitches::Pause))
        m_window.session->PreviousScene();
}

void CommandMenuWindow::mnuNextScene_Click()
{
    if (!switches().isOn(StudySwitches::Pause))
        m_window.session->NextScene();
}

// Flips the switch and then does what a click on the item does. The item's own click must not come
// through here, since it has changed the switch already and would flip it back.
void CommandMenuWindow::mnuPause_Click()
{
    switches().toggle(StudySwitches::Pause);
    pauseSwitched();
}

void CommandMenuWindow::pauseSwitched()
{
    // The switch already holds the new state, so on means the pause begins now. Resuming starts
    // the cycle first and then lets endPause tidy up the display.
    if (switches().isOn(StudySwitches::Pause)) {
        m_window.playback->pauseCycle();
    } else {
        m_window.playback->resumeCycle();
        endPause();
    }
}

void CommandMenuWindow::endPause()
{
    // Sets the switch instead of flipping it, so the call is also right when the switch is off
    // already, as it is when pauseSwitched comes here.
    switches().set(StudySwitches::Pause, false);
    m_window.playback->showPauseEnded();
}

void CommandMenuWindow::mnuExit_Click()
{
    if (MsgBox(QStringLiteral("确认退出Marvolen吗？"),
            MsgBoxStyle::OkCancel | MsgBoxStyle::Information,
            QStringLiteral("Marvolen-提示"))
        != MsgBoxResult::Ok)
        return;
    // The configuration has to be saved before the unload below, after which the program ends. Any
    // answer other than OK leaves without saving or closing.
    m_window.session->SaveConfig();
    // The floating window's unload ends the program.
    unloadForm<frmMarvolen>();
}

void CommandMenuWindow::mnuReadAloud_Click()
{
    switches().toggle(StudySwitches::ReadAloud);
    readAloudSwitched();
}

// Switching reading aloud off takes Chinese reading with it. Switching it on again does not bring
// Chinese reading back; the learner has to choose that anew.
void CommandMenuWindow::readAloudSwitched()
{
    // The Chinese line is read only while the English is.
    if (!switches().isOn(StudySwitches::ReadAloud))
        switches().set(StudySwitches::ReadChinese, false);
}

// Needs no follow-up call: the menu item follows the switch by itself, and connectHandlers gives
// this switch no handler.
void CommandMenuWindow::mnuDispLocal_Click()
{
    switches().toggle(StudySwitches::ShowTranslation);
}

void CommandMenuWindow::mnuSequencePlayMusic_Click()
{
    switches().toggle(StudySwitches::SequenceMusic);
    sequenceMusicSwitched();
}

// This switch is written to the settings as soon as it changes; the music itself is not touched
// here.
void CommandMenuWindow::sequenceMusicSwitched()
{
    switches().writeStored(StudySwitches::SequenceMusic);
}

void CommandMenuWindow::mnuCancelMusic_Click()
{
    switches().toggle(StudySwitches::MusicOff);
    musicOffSwitched();
}

// The switch is a negative one: on means silence. Its new state is stored after the music has been
// stopped or started.
void CommandMenuWindow::musicOffSwitched()
{
    if (switches().isOn(StudySwitches::MusicOff))
        m_window.playback->music().StopMusic();
    else
        m_window.playback->music().PlayMusic();
    switches().writeStored(StudySwitches::MusicOff);
}

// Chooses a tune from the submenu. Valid indexes run from 1 to one below the list's size: with
// four entries, 1 to 3 are tunes, while 0, the empty item, and 4 are ignored.
void CommandMenuWindow::mnuDynamic_Click(int index)
{
    if (index < 1 || index >= mnuDynamic.size())
        return;
    // The tune is stored by its caption, not by its index.
    Settings::write(Settings::Music, mnuDynamic[index]->text());
    // Ticks the chosen tune and unticks the others, which makes the items behave like radio
    // buttons. The empty item at 0 is skipped.
    for (int i = 1; i < mnuDynamic.size(); ++i)
        mnuDynamic[i]->setChecked(i == index);
    BackgroundMusic &music = m_window.playback->music();
    // Must come before the check on the music switch: turning the music back on starts playing at
    // once and needs the new index by then.
    music.setMusicIndex(index);
    if (switches().isOn(StudySwitches::MusicOff))
        mnuCancelMusic_Click();
    music.PlayMusic();
}

// Accepts "cmn", "cmn-" tags, "zh", "zh-cn" and tags that begin with "zh-cmn", whatever their
// case. "zh-tw" or "yue" fails on the tag and counts only if the description contains "chinese".
bool CommandMenuWindow::isChineseVoice(const VoiceInfo &voice)
{
    const QString language = voice.language.toLower();
    const bool mandarin = language == QLatin1String("cmn") || language.startsWith(QLatin1String("cmn-"))
        || language == QLatin1String("zh") || language == QLatin1String("zh-cn")
        || language.startsWith(QLatin1String("zh-cmn"));
    return mandarin || voice.description.toLower().contains(QLatin1String("chinese"));
}

// The counterpart for callers that have not touched the switch: it asks first and flips
// afterwards, where readChineseClicked flips back after the fact.
void CommandMenuWindow::mnuReadChinese_Click()
{
    if (readingChineseMayChange())
        switches().toggle(StudySwitches::ReadChinese);
}

void CommandMenuWindow::readChineseClicked()
{
    // The click has flipped the switch already; a click that may not change it puts it back.
    if (!readingChineseMayChange())
        switches().toggle(StudySwitches::ReadChinese);
}

// Decides whether Chinese reading may be switched, and may do two things on the way: offer the
// download page when no Chinese voice is installed, and give the characters a fresh voice object.
// It does not touch the switch itself; both callers do that according to the answer.
bool CommandMenuWindow::readingChineseMayChange()
{
    CharactersAndVoices &voices = *m_window.characters;
    const VoiceFactory &factory = m_newVoice;

    // The voice list is the same for every voice object; a new one is asked only when the window has none.
    QList<VoiceInfo> installed;
    // Stays empty unless neither voice object exists. The factory is called inside the last
    // condition below, so a voice is not created when an existing one can supply the list.
    std::unique_ptr<SpeechVoice> probe;
    if (voices.Voice()) {
        installed = voices.Voice()->voices();
    } else if (voices.EngVoice()) {
        installed = voices.EngVoice()->voices();
    } else if (factory && (probe = factory())) {
        installed = probe->voices();
    }
    // An empty list also lands here, since none_of is true for it. Opening the page does not
    // change the answer: the switch stays as it was.
    if (std::none_of(installed.cbegin(), installed.cend(), isChineseVoice)) {
        if (MsgBox(QStringLiteral("您的电脑尚未安装中文朗读驱动程序。\r\n\r\n"
                                  "按 '确定' 到Marvolen主页下载并安装所需要的驱动程序。"),
                MsgBoxStyle::OkCancel | MsgBoxStyle::Information,
                QStringLiteral("Marvolen-提示"))
            == MsgBoxResult::Ok)
            ShellOpen::openWebPage(WebAddresses::chineseVoicePage());
        return false;
    }

    // Start-up found no Chinese voice: look for one again on every click, in a fresh voice object.
    if (voices.noChineseVoice() && factory) {
        if (std::unique_ptr<SpeechVoice> voice = factory()) {
            for (const VoiceInfo &info : voice->voices()) {
                // Takes the first Chinese voice in the engine's order and stops looking, so the
                // choice is the same as long as the list is.
                if (isChineseVoice(info)) {
                    voice->setVoice(info.id);
                    voice->setRate(2);
                    break;
                }
            }
            // The characters take over ownership of the new voice object; the local pointer must
            // not be used after this.
            voices.setVoice(std::move(voice));
        }
    }

    // With reading aloud off the answer is no, even if a Chinese voice exists. A click then goes
    // from off to on and is put straight back to off by readChineseClicked.
    return switches().isOn(StudySwitches::ReadAloud);
}

// Works out where the window's top belongs from the two hide switches: 0 when the window is shown,
// ParkedTop() when both are hidden, and a limited move upwards when only the window is hidden.
double CommandMenuWindow::hiddenWindowTop() const
{
    const WindowPlacement &window = *m_window.placement;
    // The nearer of the two limits wins in the last case. With a strip of 60, say, a window 1500
    // high could go to -1440 and stops at -980, while one 900 high stops at 60 - 900 = -840.
    const bool hideWindow = switches().isOn(StudySwitches::HideWindow);
    // Both hidden: the window's own parking place, which always leaves its blinking strip on the screen.
    if (switches().isOn(StudySwitches::HideCharacters) && hideWindow)
        return window.ParkedTop();
    // With the characters still shown the window goes to -980, but never so far that no strip is left to bring
    // it back (a window laid out for the English line only is shorter than that).
    return hideWindow ? std::max(-980.0, frmMarvolen::ParkedStrip - window.Height()) : 0;
}

// Brings flashing and position in line with the switches. Flashing starts when both are hidden and
// stops when the window is shown; with the window hidden and the characters shown it is left as it
// is. The slide argument asks for a gradual move but does not guarantee one.
void CommandMenuWindow::applyWindowPosition(bool slide)
{
    const double target = hiddenWindowTop();
    const StudySwitches &on = switches();
    if (on.isOn(StudySwitches::HideCharacters) && on.isOn(StudySwitches::HideWindow))
        m_window.placement->startFlashing();
    else if (!on.isOn(StudySwitches::HideWindow))
        m_window.placement->stopFlashing();
    // Two cases skip the slide: bringing the window back, where hiddenWindowTop returns exactly 0,
    // and the state with hidden characters, phonetics on and no translation shown. In both the top
    // is set in one step.
    const bool atOnce = target == 0
        || (on.isOn(StudySwitches::HideCharacters) && on.isOn(StudySwitches::ShowPhonetics)
            && !m_window.session->playbackOptions().showTranslation);
    // The slide lets events run between its steps; a move that comes in meanwhile (the other switch, the pointer
    // bringing the window back) stops it where that move put the window. The steps are rounded, so a slide that
    // ran through ends exactly at its place.
    if (!slide || atOnce || m_window.placement->SlideWindowUp(target))
        m_window.placement->setTop(target);
}

void CommandMenuWindow::mnuHideWindow_Click()
{
    switches().toggle(StudySwitches::HideWindow);
    hideWindowSwitched();
}

void CommandMenuWindow::hideWindowSwitched()
{
    // Asks for a slide, unlike hideCharactersSwitched, where the window jumps to its place before
    // the characters are handled.
    applyWindowPosition(true);
}

namespace {
// A saved character position in screen pixels; nullopt when the key is missing, not a number or off screen.
std::optional<int> savedPosition(const Settings::Key &key)
{
    const std::optional<double> value = Settings::decimalNumber(key);
    // A parked character has a negative position, which must not come back as a place to show it.
    // The upper limit also keeps the number well inside the range of int for the cast below.
    if (!value || *value < 0 || *value > 1000000)
        return std::nullopt;
    // Halves go to the even neighbour: 100.5 becomes 100 and 101.5 becomes 102.
    return static_cast<int>(Runtime::roundHalfEven(*value));
}

// The characters' usual places near the middle of the screen, in screen pixels.
QPoint defaultCharacterPosition(int which)
{
    // Without a primary screen a size of 1024 by 768 is assumed, so that there is still a place to
    // return.
    const QRect screen =
        QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry() : QRect(0, 0, 1024, 768);
    const double widthTwips = Runtime::pixelsToTwipsX(screen.width());
    const double heightTwips = Runtime::pixelsToTwipsY(screen.height());
    // The offsets are in twips, which is why the screen size is converted first. At 15 twips to
    // the pixel a screen 1024 wide is 15360 twips: the first character goes to 7680 + 2000 = 9680,
    // about pixel 645, the second to 3680, about pixel 245.
    const double left = which == 1 ? widthTwips / 2 + 2000 : widthTwips / 2 - 4000;
    return { Runtime::twipsToPixelsX(left), Runtime::twipsToPixelsY(heightTwips / 2 + 1500) };
}
} // namespace

// Flips the switch for callers other than the menu item, then runs the same steps as a click.
void CommandMenuWindow::mnuHideCartoon_Click()
{
    switches().toggle(StudySwitches::HideCharacters);
    hideCharactersSwitched();
}

// Hides or shows both characters according to the switch. Hiding saves their places first and then
// parks them; showing reads the saved places and falls back on the default ones. Either character
// may be missing, so each is checked before use.
void CommandMenuWindow::hideCharactersSwitched()
{
    CharactersAndVoices &characters = *m_window.characters;
    // Comes first, since the window's place depends on this switch as well. No slide is asked for,
    // so no events run between the steps and the characters are handled in the same go.
    applyWindowPosition(false);

    Character *first = characters.character1();
    Character *second = characters.character2();
    if (switches().isOn(StudySwitches::HideCharacters)) {
        // A character that is already parked (the auto-hide put it away) keeps the place saved before, so that
        // showing it again brings it back on screen.
        if (first && first->Left() >= 0) {
            Settings::write(Settings::Character1X, QString::number(first->Left()));
            Settings::write(Settings::Character1Y, QString::number(first->Top()));
        }
        if (second && second->Left() >= 0) {
            Settings::write(Settings::Character2X, QString::number(second->Left()));
            Settings::write(Settings::Character2Y, QString::number(second->Top()));
        }
        // Has to follow the saving above: parking moves the characters, and their parked positions
        // would be stored in place of the real ones.
        characters.parkCharactersOffScreen();
        m_window.placement->setAutoHide(false);
        characters.setCharactersShown(false);
    } else {
        const QPoint place1 = defaultCharacterPosition(1);
        const QPoint place2 = defaultCharacterPosition(2);
        // Worked out once, outside the check on the first character, because the second uses it
        // too when there is no first.
        const int top = savedPosition(Settings::Character1Y).value_or(place1.y());
        if (first) {
            first->setLeft(savedPosition(Settings::Character1X).value_or(place1.x()));
            first->setTop(top);
        }
        if (second) {
            second->setLeft(savedPosition(Settings::Character2X).value_or(place2.x()));
            // The second character stands level with the first. Reading the height back from the
            // first keeps them level even if that character ended up somewhere else than asked.
            second->setTop(first ? first->Top() : top);
        }
        for (Character *c : { first, second }) {
            if (!c)
                continue;
            // The balloon style is set before the character is shown and also for a character that
            // is already visible; Show is called only for one that is not.
            c->Balloon().setStyle(frmMarvolen::BalloonStyleShown);
            if (!c->Visible())
                c->Show(true);
        }
        characters.setCharactersShown(true);
    }
    // Reads the flag that both branches have just set, so hiding stores "0" and showing stores
    // "1".
    Settings::write(Settings::DispCartoon, characters.charactersShown() ? QStringLiteral("1") : QStringLiteral("0"));
}

void CommandMenuWindow::mnuDesktopEnglish_Click()
{
    frmDesktopEnglish &desktop = FeatureWindowServices::desktopEnglishWindow(form<frmMarvolen>());
    // An open desktop window may lie behind others, and show() alone does not bring it forward;
    // raise and activateWindow do that.
    desktop.show();
    desktop.raise();
    desktop.activateWindow();
}

void CommandMenuWindow::mnuConfig_Click()
{
    frmConfig::showDialog();
}

// Bundles what the recording windows need from the desktop and the cycle. The callbacks look up
// the menu window when they are called and capture no object, so they do not depend on the one
// that existed when the bundle was made.
RecordingDesktop CommandMenuWindow::recordingDesktop()
{
    RecordingDesktop desktop;
    desktop.openFolder = &ShellOpen::openFolder;
    desktop.openFile = &ShellOpen::openLocalFile;
    // The result tells whether this call began the pause: false means the learner had paused
    // already. A window has to remember the answer and resume only after true, or it would end the
    // learner's own pause.
    desktop.pauseCycle = [] {
        if (form<CommandMenuWindow>().switches().isOn(StudySwitches::Pause))
            return false;
        form<CommandMenuWindow>().mnuPause_Click();
        return true;
    };
    // Checks the switch first because mnuPause_Click flips it: if the pause has already been ended
    // by other means, a blind call would start a new one.
    desktop.resumePausedCycle = [] {
        if (form<CommandMenuWindow>().switches().isOn(StudySwitches::Pause))
            form<CommandMenuWindow>().mnuPause_Click();
    };
    return desktop;
}

// Not available while the cycle is paused; the click is ignored without a message.
void CommandMenuWindow::mnuRecord_Click()
{
    if (switches().isOn(StudySwitches::Pause))
        return;
    // The repeat-after window gets a callback for opening the joiner and passes a folder to it, so
    // the joining window can start where the recordings are.
    frmRecord::open(
        FeatureWindowServices::repeatAfter(form<frmMarvolen>(), recordingDesktop(), [](const QString &folder) {
            openJoiner(folder);
        }));
}

void CommandMenuWindow::openJoiner(const QString &initialFolder)
{
    frmRecordFile2MP3 &window =
        frmRecordFile2MP3::open(FeatureWindowServices::joiner(form<frmMarvolen>(), recordingDesktop()));
    // An empty folder, as when the menu opens the joiner directly, leaves the window's own
    // starting folder in place.
    if (!initialFolder.isEmpty())
        window.setInitialFolder(initialFolder);
}

void CommandMenuWindow::mnuRecord2MP3_Click()
{
    openJoiner();
}

// Like the repeat-after window, dictation does not open during a pause.
void CommandMenuWindow::mnuDictation_Click()
{
    if (switches().isOn(StudySwitches::Pause))
        return;
    DictationServices services = FeatureWindowServices::dictation(form<frmMarvolen>());
    // Lets the dictation window switch the music through the menu, which keeps the tick and the
    // stored setting right. The callback holds this object, so it must not be called once the menu
    // window is gone.
    services.toggleMusic = [this] {
        mnuCancelMusic_Click();
    };
    frmDictation::Open(services);
}

void CommandMenuWindow::mnuReadText_Click()
{
    frmReadText::open(FeatureWindowServices::reader(form<frmMarvolen>()));
}

void CommandMenuWindow::mnuConvert2MP3_Click()
{
    // The code completes the system's name in the message: "5" gives Windows95 and "8" gives
    // Windows98. Any other value goes on to the window.
    const QString &code = ModPublic::OSVersionCode;
    if (code == QLatin1String("5") || code == QLatin1String("8")) {
        MsgBox(QStringLiteral("对不起，您的操作系统是Windows9%1，不支持语音转MP3功能。\r\n\r\n"
                              "请将操作系统升级到Windows2000/XP/2003。")
                   .arg(code),
            MsgBoxStyle::OkOnly | MsgBoxStyle::Information,
            QStringLiteral("Marvolen-错误提示"));
        return;
    }
    // A function is passed instead of finished services, so gathering them is left to open().
    frmConvert2MP3::open([] {
        return FeatureWindowServices::sceneToMp3(form<frmMarvolen>(), recordingDesktop());
    });
}

void CommandMenuWindow::mnuTextMP3_Click()
{
    const SpeechVoice *englishVoice = m_window.characters->EngVoice();
    // Uses the same filter as the window's own voice list. Checking here gives a full explanation
    // with the package to install instead of a window whose start button is disabled. A missing
    // English voice object counts as no voice.
    if (!englishVoice || frmText2MP3::englishVoices(englishVoice->voices()).isEmpty()) {
        MsgBox(QStringLiteral("没有找到英文朗读语音，无法把文本转成MP3。\r\n\r\n"
                              "请用系统的软件包管理器安装 espeak-ng（例如：sudo apt install espeak-ng），"
                              "然后重新运行Marvolen。"),
            MsgBoxStyle::OkOnly | MsgBoxStyle::Information,
            QStringLiteral("Marvolen--提示"));
        return;
    }
    frmText2MP3::showWindow([] {
        return FeatureWindowServices::textToMp3(form<frmMarvolen>(), recordingDesktop());
    });
}

void CommandMenuWindow::mnuViewTrueVoiceMP3_Click()
{
    ShellOpen::openFolder(DataFolder::filePath(QStringLiteral("voice")));
}

void CommandMenuWindow::mnuAddNew_Click()
{
    // menuEditorServices is passed as a function, not called here. This entry and the one for
    // editing differ in the layout they ask for.
    frmAddEdit::openFromMenu(frmAddEdit::Layout::Add, menuEditorServices);
}

void CommandMenuWindow::mnuEditMyText_Click()
{
    frmAddEdit::openFromMenu(frmAddEdit::Layout::Edit, menuEditorServices);
}

void CommandMenuWindow::mnuAbout_Click()
{
    // The start-up picture doubles as the window that tells about the program.
    form<frmSplash>().show();
}

void CommandMenuWindow::mnuEmail_Click()
{
    ShellOpen::openMail(WebAddresses::supportMail(), QStringLiteral("Marvolen"));
}

void CommandMenuWindow::mnuHome_Click()
{
    ShellOpen::openHomePage();
}

void CommandMenuWindow::mnuTTS_Click()
{
    // The installer of the old speech engine is a Windows program; here the voices come from espeak-ng.
    MsgBox(QStringLiteral("Linux 版 Marvolen 用 espeak-ng 语音引擎朗读，不需要安装TTS语音引擎。\r\n\r\n"
                          "如果您的Marvolen不能发声朗读英文，请用系统的软件包管理器安装 espeak-ng"
                          "（例如：sudo apt install espeak-ng），然后重新运行Marvolen。"),
        MsgBoxStyle::OkOnly | MsgBoxStyle::Information,
        QStringLiteral("Marvolen--安装TTS语音引擎"));
}

void CommandMenuWindow::mnuPhonetic_Click()
{
    MsgBox(QStringLiteral("Linux 版 Marvolen 用系统自带的 Unicode 字体显示音标，不需要安装音标。\r\n\r\n"
                          "如果音标显示为方框，请用系统的软件包管理器安装 DejaVu 或 Noto 字体。"),
        MsgBoxStyle::OkOnly | MsgBoxStyle::Information,
        QStringLiteral("Marvolen-提示"));
}

void CommandMenuWindow::mnuTips_Click()
{
    form<frmTips>().show();
}

void CommandMenuWindow::mnuHelp_Click()
{
    ShellOpen::openLocalFile(ShellOpen::helpFilePath());
}

void CommandMenuWindow::mnuGrammar_Click()
{
    ShellOpen::openLocalFile(DataFolder::filePath(QStringLiteral("engGrammar.html")));
}

void CommandMenuWindow::mnuSonivex_Click()
{
    MsgBox(QStringLiteral("Marvolen-Sonivex 是 Windows 软件，没有 Linux 版本，Linux 版 Marvolen 不能启动它。"),
        MsgBoxStyle::OkOnly | MsgBoxStyle::Information,
        QStringLiteral("Marvolen提示"));
}
