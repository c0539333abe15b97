// Holds on the floating window: what a feature window changes while it is open comes back exactly as it was.

#include "mainwindow/FloatingWindowHolds.h"
#include "mainwindow/MainWindowFixture.h"
#include "platform/Runtime.h"
#include "platform/Timer.h"
#include "platform/characters/Character.h"
#include "shell/CommandMenuWindow.h"
#include "shell/UpdateCheck.h"
#include "startup/ModPublic.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>

#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace {

// Everything a hold may change and must put back, as the learner would see it.
struct WindowState
{
    // The window's own enabled flag; the command menu window is not covered by it.
    bool enabled = false;
    bool picSymbolEnabled = false;
    // Read from the session's show step and, for interval below, from its end step. At most one of
    // the two may be armed at a time, which the tests check after a release.
    bool foreign = false;
    bool interval = false;
    bool deferredWork = false;
    bool autoHide = false;
    bool flash = false;
    bool paused = false;
    bool musicOff = false;
    bool musicPlaying = false;
    // The stored setting rather than the switch, so that silencing the music for a while can be
    // told from writing a new setting.
    QString musicEnabledSetting;
    QPoint position;
    double top = 0; // twips, as the program's procedures read the window's place
    int height = 0;
    bool visible = false;
    // This and the next two lists run side by side, with one entry for each character that exists.
    // If character1 is missing, index 0 belongs to character2.
    std::vector<QRect> characterPlaces;
    std::vector<bool> charactersVisible;
    std::vector<quint32> balloonStyles;

    // Compares member by member, the lists by length as well, so a character that is gone after a
    // release counts as a difference. A new field is compared at once, but means something only
    // when state() fills it.
    bool operator==(const WindowState &) const = default;
};

// Google Test prints both sides of a failed comparison with this operator, which it finds because
// it stands in the same namespace as the type. A field left out here could make two states differ
// while their printed texts look the same.
std::ostream &operator<<(std::ostream &out, const WindowState &s)
{
    out << "enabled " << s.enabled << " pic " << s.picSymbolEnabled << " foreign " << s.foreign << " interval "
        << s.interval << " deferred " << s.deferredWork << " autoHide " << s.autoHide << " flash " << s.flash
        << " paused " << s.paused << " musicOff " << s.musicOff << " playing " << s.musicPlaying << " setting '"
        << s.musicEnabledSetting.toStdString() << "' at " << s.position.x() << "," << s.position.y() << " top " << s.top
        << " height " << s.height << " visible " << s.visible;
    // One index serves all three lists, which holds because state() adds to them together.
    for (size_t i = 0; i < s.characterPlaces.size(); ++i)
        out << " character " << s.characterPlaces[i].x() << "," << s.characterPlaces[i].y() << " shown "
            << s.charactersVisible[i] << " style " << s.balloonStyles[i];
    return out;
}

struct HoldTest : MainWindowFixture
{
    // Both pointers are set in SetUp and refer to windows this struct does not own. After
    // main->Unload() the main pointer must not be used again.
    frmMarvolen *main = nullptr;
    CommandMenuWindow *about = nullptr;

    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // Set before the window starts, so that every place is worked out at 1440 / 96 = 15 twips
        // per pixel whatever screen the test runs on.
        Runtime::setLogicalDpiOverride(96);
        // Music and auto-hide are switched on because the holds below are asked to stop them.
        main = &startWithSettings({ { QStringLiteral("Options/DispTips"), QStringLiteral("0") },
                                      { QStringLiteral("Options/AutoVer"), QStringLiteral("0") },
                                      { QStringLiteral("Options/AutoSave"), QStringLiteral("0") },
                                      { QStringLiteral("Options/DispCartoon"), QStringLiteral("1") },
                                      { QStringLiteral("Options/MusicEnabled"), QStringLiteral("1") },
                                      { QStringLiteral("Options/AutoHide"), QStringLiteral("1") } },
            {});
        about = &form<CommandMenuWindow>();
    }
    void TearDown() override
    {
        // The override is static, so it would carry over to the next test; the last hold case
        // leaves it set to true. The DPI goes back only after the fixture has taken its windows
        // down, so their whole life is spent at one DPI.
        FloatingWindowHolds::setPlacementUnsupportedOverride(std::nullopt);
        MainWindowFixture::TearDown();
        Runtime::setLogicalDpiOverride(0);
    }

    // Taking the snapshot is not free of effects: it runs whatever is due on the test clock, so a
    // step already due may fire here.
    WindowState state()
    {
        // Let the characters' queued show and hide requests run.
        clock.advance(0);
        WindowState s;
        s.enabled = main->isEnabled();
        s.picSymbolEnabled = inside(main).PicSymbol->isEnabled();
        s.foreign = main->session().showStep().Enabled();
        s.interval = main->session().endStep().Enabled();
        s.deferredWork = main->updateCheck()->tmrEnglish_Read().Enabled();
        s.autoHide = inside(main).tmrAutoHide->Enabled();
        s.flash = inside(main).tmrFlash->Enabled();
        // The pause and the music switch belong to the command menu window, while the cycle they
        // affect belongs to the main window's session.
        s.paused = about->switches().isOn(StudySwitches::Pause);
        s.musicOff = about->switches().isOn(StudySwitches::MusicOff);
        s.musicPlaying = music.isPlaying();
        s.musicEnabledSetting = ModPublic::ReadIni(QStringLiteral("Options"), QStringLiteral("MusicEnabled"));
        s.position = main->pos();
        s.top = main->Top();
        s.height = main->height();
        s.visible = main->isVisible();
        // Either character may be null; it is then skipped in all three lists, which keeps their
        // indices in step.
        for (Character *c : { main->characters().character1(), main->characters().character2() }) {
            if (!c)
                continue;
            s.characterPlaces.push_back(QRect(c->Left(), c->Top(), c->Width(), c->Height()));
            s.charactersVisible.push_back(c->Visible());
            s.balloonStyles.push_back(c->Balloon().Style());
        }
        return s;
    }
};

// Windows as they take the floating window: what each kind of feature window asks for.
HoldRequest readerLike()
{
    // The widest request here: it stops the cycle, auto-hide and the music, and moves both the
    // window and the characters away, but leaves the window enabled.
    HoldRequest r;
    r.stopCycle = true;
    r.stopAutoHide = true;
    r.silenceMusic = true;
    r.placement = HoldRequest::Placement::Park;
    // In twips. At 15 twips per pixel this is -333.33 pixels, not a whole number, so the test
    // compares the window's place with the value rounded through pixels.
    r.parkTop = -5000;
    r.characters = HoldRequest::Characters::Park;
    // Differs from the style in joinerLike, so that with both holds taken the test can tell which
    // one is in force.
    r.balloonStyle = 0x021C000A;
    return r;
}
HoldRequest joinerLike()
{
    // Shares stopCycle with readerLike, so releasing either of the two must leave the cycle
    // stopped for the other. It asks for no placement and does not silence the music.
    HoldRequest r;
    r.disableWindow = true;
    r.disablePicSymbol = true;
    r.stopCycle = true;
    r.stopDeferredWork = true;
    r.characters = HoldRequest::Characters::Keep;
    r.balloonStyle = 0x0220000D;
    return r;
}
HoldRequest wallpaperLike()
{
    // Names only the window and PicSymbol, neither of which collapseLike asks for. The two are
    // paired to show that releasing one does not disturb the other.
    HoldRequest r;
    r.disableWindow = true;
    r.disablePicSymbol = true;
    return r;
}
HoldRequest collapseLike()
{
    // Gives no balloon style, and collapses the window where readerLike parks it.
    HoldRequest r;
    r.stopCycle = true;
    r.placement = HoldRequest::Placement::Collapse;
    r.characters = HoldRequest::Characters::Hide;
    return r;
}

struct HoldCase
{
    // Shown through SCOPED_TRACE, as all the cases run inside one test.
    const char *name;
    std::function<void(HoldTest &)> before; // the learner's state before the first hold
    std::vector<HoldRequest> holds; // taken in this order
    // Must name each index once, since the hold count has to reach 0 at the end. With two holds, {
    // 1, 0 } releases the later one first and { 0, 1 } the earlier one first.
    std::vector<size_t> releaseOrder; // indices into holds
    // Runs after the checks on the held state, because it may upset them on purpose, and before
    // the first release.
    std::function<void(HoldTest &)> during = {}; // what the holder does while all holds are taken
    // Handed to setPlacementUnsupportedOverride. When true, a parked window is expected to be
    // hidden instead of standing off the screen.
    bool waylandParking = false;
};

void noChange(HoldTest &) { }

const std::vector<HoldCase> &holdCases()
{
    // Built on the first call and kept, so the returned reference stays valid for the whole run.
    // The lambdas capture nothing and reach the window only through the HoldTest passed to them.
    static const std::vector<HoldCase> cases {
        { "single", noChange, { readerLike() }, { 0 } },
        { "nested, released inside out", noChange, { readerLike(), joinerLike() }, { 1, 0 } },
        { "nested, the outer released first", noChange, { readerLike(), joinerLike() }, { 0, 1 } },
        { "nested, one with nothing in common", noChange, { collapseLike(), wallpaperLike() }, { 0, 1 } },
        { "a learner's pause before",
            [](HoldTest &t) {
                // The click flips the pause, so a second click ends it; the clean-up at the end of
                // the loop relies on this.
                t.about->mnuPause_Click();
            },
            { readerLike(), joinerLike() },
            { 1, 0 } },
        { "music off before",
            [](HoldTest &t) {
                t.about->mnuCancelMusic_Click();
            },
            { readerLike() },
            { 0 } },
        { "hidden mode",
            [](HoldTest &t) {
                // Auto-hide has tucked the window away: parked, blinking, the characters off the screen.
                t.main->HideWindow();
                // The opposite of the plain state, where auto-hide is on. A release that simply
                // switched auto-hide back on, instead of restoring what it found, would fail here.
                inside(t.main).tmrAutoHide->setEnabled(false);
                inside(t.main).tmrFlash->setEnabled(true);
            },
            { readerLike() },
            { 0 } },
        { "characters hidden",
            [](HoldTest &t) {
                // Hidden before any hold is taken, so the last release must leave them hidden,
                // even though the holder shows one of them in between.
                for (Character *c : { t.main->characters().character1(), t.main->characters().character2() })
                    if (c)
                        c->Hide(true);
            },
            { joinerLike(), collapseLike() },
            { 0, 1 },
            [](HoldTest &t) {
                // The holder brings a character out to speak for it.
                if (t.main->characters().character1()) {
                    // Changes both the place and the visibility of a character, and the snapshot
                    // afterwards must show neither change.
                    t.main->characters().character1()->setLeft(200);
                    t.main->characters().character1()->Show(true);
                }
            } },
        { "the holder moves the window and starts the cycle itself",
            noChange,
            { joinerLike(), readerLike() },
            { 1, 0 },
            [](HoldTest &t) {
                // 600 twips are 40 pixels, away from the parked place. The release has to return
                // to the place from before the holds, not to where the window last stood.
                t.main->setTop(600);
                t.main->session().setCycleSteps(
                    { .showStep = t.main->session().cycleSteps().showStep, .endStep = true });
            } },
        { "parked where windows cannot be placed", noChange, { readerLike() }, { 0 }, {}, true },
    };
    return cases;
}

TEST_F(HoldTest, EveryHoldPutsBackExactlyWhatWasThere)
{
    // The cases share one window, so each depends on the clean-up at the end of the loop for its
    // starting state.
    for (const HoldCase &c : holdCases()) {
        SCOPED_TRACE(c.name);
        // Set before any hold is taken, as parking depends on it. Each round overwrites the value
        // of the round before.
        FloatingWindowHolds::setPlacementUnsupportedOverride(c.waylandParking);
        c.before(*this);
        const WindowState before = state();
        // The check on a parked window's visibility would mean nothing if the window were hidden
        // to begin with.
        ASSERT_TRUE(before.visible);

        // The vector may relocate its handles as it grows, so a handle must keep its hold when it
        // is moved.
        std::vector<FloatingWindowHold> holds;
        for (const HoldRequest &request : c.holds)
            holds.push_back(main->holds().take(request));
        EXPECT_EQ(main->holds().holdCount(), static_cast<int>(c.holds.size()));

        // While held: no cycle, no music, the window where the holds put it, the setting untouched.
        bool stopsCycle = false;
        bool parks = false;
        // The cycle counts as stopped, and the window as parked, as soon as one of the requests
        // asks for it, wherever it stands in the order.
        for (const HoldRequest &request : c.holds) {
            stopsCycle = stopsCycle || request.stopCycle;
            parks = parks || request.placement == HoldRequest::Placement::Park;
        }
        if (stopsCycle) {
            EXPECT_FALSE(main->session().showStep().Enabled());
            EXPECT_FALSE(main->session().endStep().Enabled());
        }
        if (c.holds.front().silenceMusic) {
            EXPECT_FALSE(music.isPlaying());
        }
        EXPECT_EQ(state().musicEnabledSetting, before.musicEnabledSetting);
        if (parks) {
            // A window stands on whole pixels, so the expected value goes from twips to pixels and
            // back. This is also checked where the window is hidden instead: Top() still reports
            // the parked place.
            EXPECT_DOUBLE_EQ(main->Top(), Runtime::pixelsToTwipsY(Runtime::twipsToPixelsY(-5000)));
            EXPECT_EQ(main->isVisible(), !c.waylandParking);
        }
        // The latest hold's characters and balloon style are in force.
        clock.advance(0);
        // Walks from the latest hold back to the first one that does not leave the characters
        // untouched, and stops there. With readerLike then joinerLike, Keep is met first, so the
        // characters are not expected to be parked.
        for (auto it = c.holds.rbegin(); it != c.holds.rend(); ++it) {
            if (it->characters == HoldRequest::Characters::Untouched)
                continue;
            for (Character *ch : { main->characters().character1(), main->characters().character2() }) {
                if (ch && it->characters == HoldRequest::Characters::Park) {
                    EXPECT_LT(ch->Left(), 0);
                }
                if (ch && it->characters == HoldRequest::Characters::Hide) {
                    EXPECT_FALSE(ch->Visible());
                }
            }
            break;
        }
        // The same walk for the balloon style: with readerLike then joinerLike, both characters
        // must carry 0x0220000D, and the earlier style is not looked at.
        for (auto it = c.holds.rbegin(); it != c.holds.rend(); ++it) {
            if (!it->balloonStyle)
                continue;
            for (Character *ch : { main->characters().character1(), main->characters().character2() }) {
                if (ch) {
                    EXPECT_EQ(ch->Balloon().Style(), *it->balloonStyle);
                }
            }
            break;
        }
        if (c.during)
            c.during(*this);

        // Every release but the last leaves what the remaining holds still name in place.
        for (size_t i = 0; i + 1 < c.releaseOrder.size(); ++i) {
            holds[c.releaseOrder[i]].release();
            EXPECT_FALSE(holds[c.releaseOrder[i]].isHeld());
            // The hold released last. As no case takes more than two, it is also the only one left
            // at this point.
            const HoldRequest &rest = c.holds[c.releaseOrder.back()];
            // Left out when the case has a during step, since that step may have armed the cycle
            // itself. For the order { 0, 1 } with readerLike and joinerLike, joinerLike remains
            // and must keep the cycle stopped and the window disabled.
            if (rest.stopCycle && !c.during) {
                EXPECT_FALSE(main->session().showStep().Enabled());
                EXPECT_FALSE(main->session().endStep().Enabled());
            }
            if (rest.disableWindow) {
                EXPECT_FALSE(main->isEnabled());
            }
        }
        holds[c.releaseOrder.back()].release();
        EXPECT_EQ(main->holds().holdCount(), 0);

        WindowState after = state();
        // Picks out the case whose holder starts the end step. The other case with a during step
        // has collapseLike as its second hold and is compared in full.
        if (c.during && c.holds.size() == 2 && c.holds[1].placement == HoldRequest::Placement::Park) {
            // The cycle the holder started runs on; it is the only one.
            EXPECT_TRUE(after.interval);
            EXPECT_FALSE(after.foreign);
            // These two fields have just been checked on their own, so they are set to the earlier
            // values to let the comparison below cover all the others.
            after.foreign = before.foreign;
            after.interval = before.interval;
        }
        EXPECT_EQ(after, before);
        // Never two steps of the cycle armed at once.
        EXPECT_FALSE(after.foreign && after.interval);

        // Back to the plain state for the next case.
        if (about->switches().isOn(StudySwitches::Pause))
            about->mnuPause_Click();
        // These clicks flip their switches, so they are made only while the switch is on; an
        // unconditional click would pause or mute the next case.
        if (about->switches().isOn(StudySwitches::MusicOff))
            about->mnuCancelMusic_Click();
        for (Character *ch : { main->characters().character1(), main->characters().character2() })
            if (ch && !ch->Visible())
                ch->Show(true);
        // Needed after the hidden mode case, which leaves the window tucked away, blinking and
        // with auto-hide off, since that is the state its hold restored.
        main->setTop(0);
        inside(main).tmrFlash->setEnabled(false);
        inside(main).tmrAutoHide->setEnabled(true);
    }
}

TEST_F(HoldTest, APauseBeforeIsNeverLiftedAndItsResumeStartsOneCycle)
{
    // Arms a known step first, so that the step coming back after the pause and the hold can be
    // named.
    main->session().setCycleSteps({ .showStep = true, .endStep = false });
    about->mnuPause_Click();
    {
        // Taken while the pause is on, so the hold finds the cycle already stopped. The closing
        // brace releases it through the destructor.
        FloatingWindowHold hold = main->holds().take(readerLike());
        // The learner lifts the pause while the window is held: the pause ends, but the cycle stays stopped under
        // the window that holds it; the release starts it, once.
        about->mnuPause_Click();
        ASSERT_FALSE(about->switches().isOn(StudySwitches::Pause));
        ASSERT_FALSE(main->session().showStep().Enabled() || main->session().endStep().Enabled());
    }
    // The show step was the one armed before the pause, so it is the one expected back, and not
    // the end step.
    EXPECT_TRUE(main->session().showStep().Enabled());
    EXPECT_FALSE(main->session().endStep().Enabled());

    // Paused during the hold: the release leaves the cycle stopped, the resume starts one step.
    main->session().setCycleSteps({ .showStep = true, .endStep = false });
    {
        // Here the pause is set second and outlasts the hold, so the release must leave the
        // restart to the learner.
        FloatingWindowHold hold = main->holds().take(joinerLike());
        about->mnuPause_Click();
    }
    EXPECT_TRUE(about->switches().isOn(StudySwitches::Pause));
    EXPECT_FALSE(main->session().showStep().Enabled());
    EXPECT_FALSE(main->session().endStep().Enabled());
    about->mnuPause_Click();
    // Two bools that differ mean that exactly one step is armed; neither or both would fail.
    EXPECT_NE(main->session().showStep().Enabled(), main->session().endStep().Enabled());
}

TEST_F(HoldTest, NothingStartsTheCycleUnderAHoldThatStopsIt)
{
    struct Case
    {
        // Each case tries another way of starting the cycle against the same hold, readerLike,
        // which asks for the cycle to be stopped.
        const char *name;
        std::function<void(HoldTest &)> before; // before the hold is taken
        std::function<void(HoldTest &)> during; // what would start the cycle while it is held
    };
    const Case cases[] = {
        { "the learner's pause ends",
            [](HoldTest &t) {
                t.about->mnuPause_Click();
            },
            [](HoldTest &t) {
                t.about->mnuPause_Click();
            } },
        { "a pause set and ended by another window",
            noChange,
            [](HoldTest &t) {
                // On and off again, so the pause ends as it began. Ending a pause would normally
                // restart the cycle, which the hold must prevent.
                t.about->mnuPause_Click();
                t.about->mnuPause_Click();
            } },
        { "a step to the next sentence",
            noChange,
            [](HoldTest &t) {
                t.main->NextSentence();
            } },
        { "a step to the previous sentence",
            noChange,
            [](HoldTest &t) {
                t.main->PreviousSentence();
            } },
        { "a dialog gives the window back",
            noChange,
            [](HoldTest &t) {
                // What the settings dialog does when it gives the window back: the show step in 10 ms.
                t.main->session().startShowStep(10);
            } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        clock.advance(3000);
        c.before(*this);
        {
            FloatingWindowHold hold = main->holds().take(readerLike());
            c.during(*this);
            // The pause has to be off by now in each case; otherwise the release would rightly
            // start nothing and the last check would fail.
            EXPECT_FALSE(about->switches().isOn(StudySwitches::Pause));
            EXPECT_FALSE(main->session().showStep().Enabled() || main->session().endStep().Enabled());
            // Read after the during step, because stepping to another sentence may move the
            // position itself; only movement after that counts.
            const int position = main->session().sentences().AbsolutePosition();
            // Far beyond the delay of 10 used in the last case, so a step that was armed unnoticed
            // would have fired or moved the position by now.
            clock.advance(20000);
            EXPECT_FALSE(main->session().showStep().Enabled() || main->session().endStep().Enabled());
            EXPECT_EQ(main->session().sentences().AbsolutePosition(), position) << "the set stands while held";
        }
        // The release starts it, one step of it.
        EXPECT_NE(main->session().showStep().Enabled(), main->session().endStep().Enabled());
    }
}

TEST_F(HoldTest, HandlesMoveAndOutliveTheWindow)
{
    FloatingWindowHold outer = main->holds().take(wallpaperLike());
    // The hold passes to the new handle without being released, so the window stays disabled and
    // the old handle is empty. Using the old one afterwards is intended here.
    FloatingWindowHold moved = std::move(outer);
    EXPECT_FALSE(outer.isHeld());
    EXPECT_TRUE(moved.isHeld());
    EXPECT_FALSE(main->isEnabled());
    outer.release(); // releases nothing
    EXPECT_FALSE(main->isEnabled());
    moved = FloatingWindowHold(); // assigning releases the hold it had
    EXPECT_TRUE(main->isEnabled());

    // A hold still taken when the window goes away releases nothing and does not crash.
    FloatingWindowHold late = main->holds().take(readerLike());
    main->Unload();
    // Carries out deletions posted with deleteLater now, as no event loop runs here to do so. The
    // late handle is then released with the window already gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    late.release();
    EXPECT_FALSE(late.isHeld());
}

} // namespace
