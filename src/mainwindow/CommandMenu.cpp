/*
 * Gives the floating window its calls on the popup menu and settles which switches the menu
 * mirrors: the caller's while they live, else its own.
 */
#include "mainwindow/CommandMenu.h"

#include <QAction>
#include <QMenu>

CommandMenu::CommandMenu(StudySwitches *switches, QWidget *parent)
    : Form(parent)
    , m_ownSwitches(switches ? nullptr : std::make_unique<StudySwitches>())
    , m_switches(switches ? switches : m_ownSwitches.get())
{ }

CommandMenu::~CommandMenu() = default;

// The QPointer turns null when the outside switches are destroyed; the next call then makes a
// replacement, hence the mutable members.
StudySwitches &CommandMenu::switches() const
{
    if (!m_switches) {
        m_ownSwitches = std::make_unique<StudySwitches>();
        m_switches = m_ownSwitches.get();
    }
    return *m_switches;
}

void CommandMenu::popUp(const QPoint &globalPos)
{
    mnuPopUp->popup(globalPos);
}

void CommandMenu::setGrammarAvailable(bool available)
{
    mnuGrammar->setEnabled(available);
}

void CommandMenu::disableWordListItems()
{
    mnuDictionary->setEnabled(false);
    mnuShowPhonetics->setEnabled(false);
}

// Zero counts as next; an unbuilt item gives false.
bool CommandMenu::sceneStepEnabled(int direction) const
{
    const QAction *step = direction < 0 ? mnuPreScene : mnuNextScene;
    return step && step->isEnabled();
}
