// The run-time switches: setting and the changed signal, the settings they are stored under, and the command
// menu's check marks mirroring them both ways.

#include "mainwindow/StudySwitches.h"

#include "mainwindow/CommandMenu.h"
#include "startup/Settings.h"
#include "support/TempDataFolder.h"

#include <QAction>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using Switch = StudySwitches::Switch;

// Each signal the spy recorded is a list of arguments: the switch first, its new state second.
// Turning them into typed pairs lets a test compare which switches changed, to what and in which
// order, in one expectation.
QList<std::pair<Switch, bool>> changes(const QSignalSpy &spy)
{
    QList<std::pair<Switch, bool>> out;
    for (const QList<QVariant> &args : spy)
        out.append({ args.at(0).value<Switch>(), args.at(1).toBool() });
    return out;
}

TEST(StudySwitches, StartOffAndSayOnlyRealChanges)
{
    StudySwitches switches;
    QSignalSpy spy(&switches, &StudySwitches::changed);
    // The cast relies on the switches being numbered from 0 to Count - 1 without gaps.
    for (int i = 0; i < StudySwitches::Count; ++i)
        EXPECT_FALSE(switches.isOn(static_cast<Switch>(i))) << i;

    switches.set(StudySwitches::Pause, true);
    switches.set(StudySwitches::Pause, true); // equal: nothing
    switches.set(StudySwitches::ShowPhonetics, false); // equal: nothing
    // Still off after the equal set above, so the toggle turns it on. Five calls thus give three
    // signals.
    switches.toggle(StudySwitches::ShowPhonetics);
    switches.set(StudySwitches::Pause, false);

    EXPECT_FALSE(switches.isOn(StudySwitches::Pause));
    EXPECT_TRUE(switches.isOn(StudySwitches::ShowPhonetics));
    const QList<std::pair<Switch, bool>> expected {
        { StudySwitches::Pause, true }, { StudySwitches::ShowPhonetics, true }, { StudySwitches::Pause, false }
    };
    EXPECT_EQ(changes(spy), expected);
}

TEST(StudySwitches, StoredSwitchesReadAndWriteTheirKeys)
{
    TempDataFolder temp;
    struct Case
    {
        Switch which;
        const Settings::Key *key;
        // True where the key holds the opposite of the switch: MusicOff on is stored as
        // MusicEnabled off.
        bool inverted;
    };
    const Case stored[] = { { StudySwitches::MusicOff, &Settings::MusicEnabled, true },
        { StudySwitches::SequenceMusic, &Settings::SequencePlayMusic, false },
        { StudySwitches::ReadAloud, &Settings::ReadAloud, false },
        { StudySwitches::ShowPhonetics, &Settings::DispPhonetic, false },
        { StudySwitches::ShowTranslation, &Settings::DispTrans, false },
        { StudySwitches::AutoHide, &Settings::AutoHide, false } };
    for (const Case &c : stored) {
        SCOPED_TRACE(c.key->name);
        EXPECT_EQ(StudySwitches::storedKey(c.which), c.key);
        // A fresh object for each case, so the state read comes from the key and not from the case
        // before.
        StudySwitches switches;
        // A missing key is off: MusicEnabled missing means the music is off.
        switches.readStored(c.which);
        EXPECT_EQ(switches.isOn(c.which), c.inverted);

        switches.set(c.which, true);
        ASSERT_TRUE(switches.writeStored(c.which));
        EXPECT_EQ(Settings::isOn(*c.key), !c.inverted);
        // Changed in memory only and not written, so the read that follows has to bring back the
        // stored state, on.
        switches.set(c.which, false);
        switches.readStored(c.which);
        EXPECT_TRUE(switches.isOn(c.which));
    }

    // The switches of the run only touch no key.
    for (Switch which : { StudySwitches::Pause,
             StudySwitches::HideWindow,
             StudySwitches::HideCharacters,
             StudySwitches::Dictionary,
             StudySwitches::ReadChinese }) {
        EXPECT_EQ(StudySwitches::storedKey(which), nullptr);
        StudySwitches switches;
        switches.set(which, true);
        // With no key there is nothing to store, which still counts as success, and the read after
        // it leaves the switch as it was set.
        EXPECT_TRUE(switches.writeStored(which));
        switches.readStored(which);
        EXPECT_TRUE(switches.isOn(which));
    }
}

// A menu with two mirrored items, as the shell's menu mirrors its switches.
class MirrorMenu : public CommandMenu
{
public:
    // The pointer may be null; the menu then works on switches of its own.
    explicit MirrorMenu(StudySwitches *switches)
        : CommandMenu(switches)
    {
        pause = new QAction(this);
        pause->setCheckable(true);
        phonetics = new QAction(this);
        phonetics->setCheckable(true);
        // The parameter hides the member function of the same name, hence the qualified call. The
        // items are made checkable first, since a QAction emits toggled only when it is checkable.
        CommandMenu::switches().mirror(pause, StudySwitches::Pause);
        CommandMenu::switches().mirror(phonetics, StudySwitches::ShowPhonetics);
    }
    // The commands do nothing, so in these tests only the mirroring links check marks and
    // switches.
    QAction *addMusicItem(const QString &) override { return nullptr; }
    void mnuPrevious_Click() override { }
    void mnuNext_Click() override { }
    void mnuPreScene_Click() override { }
    void mnuNextScene_Click() override { }
    void mnuPause_Click() override { }

    // The initialisers run before the constructor's body, so they don't undo its assignments. The
    // menu is the parent of both actions and deletes them.
    QAction *pause = nullptr;
    QAction *phonetics = nullptr;
};

TEST(StudySwitches, MenuItemsMirrorTheSwitchesBothWays)
{
    StudySwitches switches;
    // Set before the menu exists, so its tick can only come from the state taken over when
    // mirroring starts.
    switches.set(StudySwitches::ShowPhonetics, true);
    MirrorMenu menu(&switches);
    // A new menu shows the switches as they stand.
    EXPECT_FALSE(menu.pause->isChecked());
    EXPECT_TRUE(menu.phonetics->isChecked());
    EXPECT_EQ(&menu.switches(), &switches);

    // Both spies start after the menu is built, so the counts below leave out its setup.
    QSignalSpy changed(&switches, &StudySwitches::changed);
    QSignalSpy toggled(menu.pause, &QAction::toggled);

    // The switch moves the check mark, once.
    switches.set(StudySwitches::Pause, true);
    EXPECT_TRUE(menu.pause->isChecked());
    EXPECT_EQ(toggled.count(), 1);
    EXPECT_EQ(changed.count(), 1);

    // The check mark, set or clicked, moves the switch, once.
    menu.pause->setChecked(false);
    EXPECT_FALSE(switches.isOn(StudySwitches::Pause));
    // Triggering a checkable action flips its check mark, here from on to off.
    menu.phonetics->trigger();
    EXPECT_FALSE(switches.isOn(StudySwitches::ShowPhonetics));
    // One change from the switch itself and two from the check marks. The other spy watches only
    // the pause item, which went on and off again: two.
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(toggled.count(), 2);
    EXPECT_FALSE(menu.phonetics->isChecked());
}

TEST(StudySwitches, MenuWithoutSwitchesKeepsItsOwn)
{
    MirrorMenu menu(nullptr);
    menu.switches().set(StudySwitches::Pause, true);
    EXPECT_TRUE(menu.pause->isChecked());
    menu.phonetics->setChecked(true);
    EXPECT_TRUE(menu.switches().isOn(StudySwitches::ShowPhonetics));
}

TEST(StudySwitches, MenuOutlivingTheSwitchesFallsBackToItsOwn)
{
    // Held by pointer so that the switches can be destroyed while the menu is still alive.
    auto switches = std::make_unique<StudySwitches>();
    switches->set(StudySwitches::Pause, true);
    MirrorMenu menu(switches.get());
    switches.reset();
    // The items keep their ticks but no longer reach the switches that are gone.
    menu.pause->setChecked(false);
    EXPECT_TRUE(menu.pause->isCheckable());
    // The destroyed switches had Pause on, while the menu's own have it off.
    EXPECT_FALSE(menu.switches().isOn(StudySwitches::Pause));
}

} // namespace
