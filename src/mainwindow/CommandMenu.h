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
// The handlers the floating window's keys and toolbar run are named here. The shell's CommandMenuWindow builds the
// items and implements the handlers.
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

    // Pops the command menu up at globalPos.
    void popUp(const QPoint &globalPos);
    // "英语语法汇编" is offered only when its page is there.
    void setGrammarAvailable(bool available);
    // The dictionary and the phonetics need the word list, which old voice data lacks: their items are disabled.
    void disableWordListItems();
    // Whether the previous (direction -1) or next (1) scene step is offered; the window's keys follow it.
    bool sceneStepEnabled(int direction) const;
    // The music items: element 0 is the empty template that the music list hides; 1..n are the music files.
    const QList<QAction *> &musicItems() const { return mnuDynamic; }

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
    // The popup menu (the root "Menu" is never shown; its items are the command menu).
    QMenu *mnuPopUp = nullptr;

    // The items the named operations above work on and the switches' items (which mirror switches() through
    // StudySwitches::mirror). Every item has its field's name as its object name, by which tests find it; the
    // shell's CommandMenuWindow builds them.
    QAction *mnuPreScene = nullptr;
    QAction *mnuNextScene = nullptr;
    QAction *mnuHideWindow = nullptr;
    QAction *mnuHideCartoon = nullptr;
    QAction *mnuCancelMusic = nullptr;
    QAction *mnuSequencePlayMusic = nullptr;
    // Element 0 is the empty template that the music list hides; 1..n are the music files.
    QList<QAction *> mnuDynamic;
    QAction *mnuDictionary = nullptr;
    QAction *mnuReadAloud = nullptr;
    QAction *mnuReadChinese = nullptr;
    QAction *mnuShowPhonetics = nullptr;
    QAction *mnuDispLocal = nullptr;
    QAction *mnuPause = nullptr;
    QAction *mnuGrammar = nullptr;

private:
    mutable std::unique_ptr<StudySwitches> m_ownSwitches;
    mutable QPointer<StudySwitches> m_switches;
};
