#pragma once

#include "mainwindow/CommandMenu.h"
#include "mainwindow/FloatingWindowServices.h"

#include <functional>
#include <memory>

class QAction;
class QMenu;
class SpeechVoice;
struct RecordingDesktop;
struct VoiceInfo;

// The hidden window that owns the command popup menu: it builds the items (CommandMenu), whose check marks mirror
// the run-time switches, and runs the commands on the floating window's operations.
class CommandMenuWindow : public CommandMenu
{
    Q_OBJECT

public:
    // The shell makes the menu with the floating window's operations when that window first asks for it. Made
    // without them (the menu on its own, as its preview shows it), it has its items only: its commands need them.
    // The learner's study and the floating window's groups, and the maker of a speech voice the Chinese-reading
    // switch asks the installed voices of when the window has none.
    using VoiceFactory = std::function<std::unique_ptr<SpeechVoice>()>;
    CommandMenuWindow(const FloatingWindowServices &window, VoiceFactory newVoice, QWidget *parent = nullptr);
    // Made on first use elsewhere: over the floating window when it is loaded, else without it (the menu then only
    // shows its items and runs no command).
    explicit CommandMenuWindow(QWidget *parent = nullptr);
    ~CommandMenuWindow() override;

    QAction *addMusicItem(const QString &caption) override;

public slots:
    void mnuPrevious_Click() override;
    void mnuNext_Click() override;
    void mnuPreScene_Click() override;
    void mnuNextScene_Click() override;
    void mnuPause_Click() override;
    void mnuExit_Click();
    void mnuReadAloud_Click();
    void mnuDispLocal_Click();
    void mnuSequencePlayMusic_Click();
    void mnuCancelMusic_Click();
    void mnuDynamic_Click(int index);
    void mnuReadChinese_Click();
    void mnuHideWindow_Click();
    void mnuHideCartoon_Click();

    // Feature windows, help and outside programs.
    void mnuDesktopEnglish_Click();
    void mnuConfig_Click();
    void mnuRecord_Click();
    void mnuRecord2MP3_Click();
    void mnuDictation_Click();
    void mnuReadText_Click();
    void mnuConvert2MP3_Click();
    void mnuTextMP3_Click();
    void mnuViewTrueVoiceMP3_Click();
    void mnuAddNew_Click();
    void mnuEditMyText_Click();
    void mnuAbout_Click();
    void mnuEmail_Click();
    void mnuHome_Click();
    void mnuTTS_Click();
    void mnuPhonetic_Click();
    void mnuTips_Click();
    void mnuHelp_Click();
    void mnuGrammar_Click();
    void mnuSonivex_Click();

public:
    // True when the voice is a Mandarin Chinese one (its language or its description says so).
    static bool isChineseVoice(const VoiceInfo &voice);
    // Where the floating window goes by the hide switches: its Top in twips.
    double hiddenWindowTop() const;
    // Takes the pause command's check mark and the floating window's pause marker away and forgets the paused
    // step; the caller starts the cycle.
    void endPause();
    // What the recording windows use of the desktop and of this menu: the shell's openers and the pause command.
    static RecordingDesktop recordingDesktop();
    // The recording joiner; initialFolder (when given) is where its file dialog starts.
    static void openJoiner(const QString &initialFolder = QString());

private:
    // The menu's items top to bottom, in the groups the separators mark, and their handlers.
    void createStepAndHideItems();
    void createMusicItems();
    void createSwitchItems();
    void createFeatureItems();
    void createHelpAndExitItems();
    void connectHandlers();
    QMenu *addSubmenu(QMenu *parentMenu, const QString &caption, const char *name);
    QAction *addNamedItem(QMenu *menu, const QString &caption, const char *name, bool checkable = false);

    // The window position rule of the hide switches; a slide moves the window there in ten steps.
    void applyWindowPosition(bool slide);

    QAction *addItem(QMenu *menu, const QString &caption, bool checkable = false);
    void connectItem(QAction *action, void (CommandMenuWindow::*handler)());
    // The item mirrors the switch; a click runs the handler (none: the switch is all the item does).
    void connectSwitchItem(QAction *action, StudySwitches::Switch which, void (CommandMenuWindow::*handler)());

    // What follows a switch that has changed: the menu's clicks run these after their tick has set the switch,
    // the key and toolbar handlers after they have flipped it.
    void pauseSwitched();
    void hideWindowSwitched();
    void hideCharactersSwitched();
    void musicOffSwitched();
    void sequenceMusicSwitched();
    void readAloudSwitched();
    void dictionarySwitched();
    void readChineseClicked();
    // Reading Chinese changes only while reading aloud and with a Chinese voice installed; without one the learner
    // is offered its download page. A Chinese voice that start-up did not find is looked for again.
    bool readingChineseMayChange();

    FloatingWindowServices m_window;
    VoiceFactory m_newVoice;

    // The items only the menu itself uses; tests find them by their object names, which are these names.
    QMenu *mnuSelect = nullptr;
    QAction *mnuPrevious = nullptr;
    QAction *mnuNext = nullptr;
    QMenu *mnuHide = nullptr;
    QMenu *mnuMusic = nullptr;
    QMenu *mnuSetMusic = nullptr;
    QAction *mnuDesktopEnglish = nullptr;
    QAction *mnuConfig = nullptr;
    QMenu *mnuRecord1 = nullptr;
    QAction *mnuRecord = nullptr;
    QAction *mnuRecord2MP3 = nullptr;
    QAction *mnuDictation = nullptr;
    QAction *mnuReadText = nullptr;
    QMenu *mnuConvert2MP3_1 = nullptr;
    QAction *mnuConvert2MP3 = nullptr;
    QAction *mnuTextMP3 = nullptr;
    QAction *mnuViewTrueVoiceMP3 = nullptr;
    QMenu *mnuAddEdit = nullptr;
    QAction *mnuAddNew = nullptr;
    QAction *mnuEditMyText = nullptr;
    QMenu *mnuAbout1 = nullptr;
    QAction *mnuAbout = nullptr;
    QAction *mnuEmail = nullptr;
    QAction *mnuHome = nullptr;
    QAction *mnuTTS = nullptr;
    QAction *mnuPhonetic = nullptr;
    QMenu *mnuHelp1 = nullptr;
    QAction *mnuTips = nullptr;
    QAction *mnuHelp = nullptr;
    QAction *mnuSonivex = nullptr;
    QAction *mnuExit = nullptr;
    QAction *mnuCloseMnu = nullptr;
};
