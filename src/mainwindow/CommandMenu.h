#pragma once

#include "mainwindow/StudySwitches.h"
#include "platform/Form.h"

#include <QList>
#include <QPointer>

#include <memory>

class QAction;
class QMenu;

// The command popup menu as the floating window sees it. Its checkable items mirror the program's run-time
// switches (StudySwitches) both ways: ticking an item sets its switch, and a switch set elsewhere moves the tick.
// The handlers the floating window's keys and toolbar run are named here. The shell's frmAbout builds the items
// and implements the handlers.
class CommandMenu : public Form
{
    Q_OBJECT

public:
    // The menu mirrors switches, which outlive it (the floating window's); made without them, as the menu on its
    // own, it keeps switches of its own.
    explicit CommandMenu(StudySwitches *switches, QWidget *parent = nullptr);
    ~CommandMenu() override;

    // The switches the menu mirrors; once the floating window's are gone (the window unloaded first at the end),
    // switches of the menu's own, which nothing else sees.
    StudySwitches &switches() const;

    // The popup menu (the root "Menu" is never shown; its items are the command menu).
    QMenu *mnuPopUp = nullptr;

    QMenu *mnuSelect = nullptr;
    QAction *mnuPrevious = nullptr;
    QAction *mnuNext = nullptr;
    QAction *mnuPreScene = nullptr;
    QAction *mnuNextScene = nullptr;
    QMenu *mnuHide = nullptr;
    QAction *mnuHideWindow = nullptr;
    QAction *mnuHideCartoon = nullptr;
    QMenu *mnuMusic = nullptr;
    QAction *mnuCancelMusic = nullptr;
    QAction *mnuSequencePlayMusic = nullptr;
    QMenu *mnuSetMusic = nullptr;
    // Element 0 is the empty template that the music list hides; 1..n are the music files.
    QList<QAction *> mnuDynamic;
    QAction *mnuDictionary = nullptr;
    QAction *mnuDesktopEnglish = nullptr;
    QAction *mnuConfig = nullptr;
    QAction *mnuReadAloud = nullptr;
    QAction *mnuReadChinese = nullptr;
    QAction *mnuDispYinBiao = nullptr;
    QAction *mnuDispLocal = nullptr;
    QAction *mnuPause = nullptr;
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
    QAction *mnuGrammar = nullptr;
    QAction *mnuSonivex = nullptr;
    QAction *mnuExit = nullptr;
    QAction *mnuCloseMnu = nullptr;

    // Adds the next music item (index = its position in mnuDynamic) and returns it.
    virtual QAction *addMusicItem(const QString &caption) = 0;

    // The handlers the floating window's toolbar and keys run directly; the keys reach the others by name
    // (KeyCommands::KeyHandlerName), through the menu's slots.
    virtual void mnuPrevious_Click() = 0;
    virtual void mnuNext_Click() = 0;
    virtual void mnuPreScene_Click() = 0;
    virtual void mnuNextScene_Click() = 0;
    virtual void mnuPause_Click() = 0;

    // Balloon style of characters parked by the menu, the settings dialog or the floating window (balloon off).
    static constexpr quint32 BalloonStyleHidden = 0x031C000A;

protected:
    // The item's check mark takes the switch's state and from then on follows it, and the switch follows the
    // check mark.
    void mirror(QAction *action, StudySwitches::Switch which);

private:
    mutable std::unique_ptr<StudySwitches> m_ownSwitches;
    mutable QPointer<StudySwitches> m_switches;
};
