/*
 * Lets several holders change parts of the floating window at the same time and puts each part
 * back when the last of them lets go. A request is split into aspects (input, cycle, timers,
 * music, place, characters, balloons), and each aspect has its own count. take() records an aspect
 * in m_saved when its count leaves zero, then applies the request. releaseHold() either restores
 * the aspect or applies the newest remaining request that names it. The move-only handle carries
 * the id from take() to releaseHold().
 */
#include "mainwindow/FloatingWindowHolds.h"

#include "mainwindow/BackgroundMusic.h"
#include "mainwindow/MainServices.h"
#include "mainwindow/ShellHost.h"
#include "mainwindow/StudySwitches.h"
#include "mainwindow/frmMarvolen.h"
#include "platform/SpeechVoice.h"
#include "platform/Timer.h"
#include "platform/characters/Character.h"
#include "platform/sound/MusicPlayer.h"

#include <QAction>
#include <QGuiApplication>
#include <QLabel>

#include <utility>

namespace {

// An empty value leaves the decision to the platform check in placementUnsupported(); a set one,
// true or false, replaces it.
std::optional<bool> &placementOverride()
{
    static std::optional<bool> value;
    return value;
}

} // namespace

// ---- The handle ----

FloatingWindowHold::FloatingWindowHold(FloatingWindowHolder *holder, quint64 id)
    : m_holder(holder)
    , m_id(id)
{ }

// The source handle ends with id 0, so its destructor releases nothing and the hold is released
// once.
FloatingWindowHold::FloatingWindowHold(FloatingWindowHold &&other) noexcept
    : m_holder(std::move(other.m_holder))
    , m_id(std::exchange(other.m_id, 0))
{
    other.m_holder.clear();
}

FloatingWindowHold &FloatingWindowHold::operator=(FloatingWindowHold &&other) noexcept
{
    if (this != &other) {
        // The hold this handle already has is given back first; overwriting m_id would leave that
        // hold in the holder's map with no handle to release it.
        release();
        m_holder = std::move(other.m_holder);
        other.m_holder.clear();
        m_id = std::exchange(other.m_id, 0);
    }
    return *this;
}

void FloatingWindowHold::release()
{
    // The handle is emptied before the holder is called, so a second release(), or the destructor
    // after an explicit one, finds id 0 and does nothing.
    const quint64 id = std::exchange(m_id, 0);
    FloatingWindowHolder *holder = m_holder.data();
    m_holder.clear();
    if (id != 0 && holder)
        holder->releaseHold(id);
}

// ---- The holds ----

FloatingWindowHolds::FloatingWindowHolds(frmMarvolen &window)
    : FloatingWindowHolder(&window)
    , m_window(window)
{ }

FloatingWindowHolds::~FloatingWindowHolds() = default;

void FloatingWindowHolds::setPlacementUnsupportedOverride(std::optional<bool> unsupported)
{
    placementOverride() = unsupported;
}

bool FloatingWindowHolds::placementUnsupported()
{
    if (placementOverride())
        return *placementOverride();
    // Matching the prefix also covers platform names such as "wayland-egl". A Wayland client
    // cannot choose its own screen position, so parking by coordinates has no effect there.
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

FloatingWindowHold FloatingWindowHolds::take(const HoldRequest &request)
{
    return handle(takeHold(request));
}

quint64 FloatingWindowHolds::takeHold(const HoldRequest &request)
{
    const quint64 id = ++m_lastId;
    m_holds.emplace(id, request);
    // Everything is recorded before anything changes: disabling the window, for one, would hide whether its
    // menu symbol was enabled.
    for (int a = 0; a < AspectCount; ++a) {
        // The count rises only for aspects the request names, and only the first hold saves. If
        // hold 1 and hold 2 both disable the window, the count goes 0, 1, 2 and the saved state is
        // still the one from before hold 1.
        if (covers(request, static_cast<Aspect>(a)) && m_count[a]++ == 0)
            save(static_cast<Aspect>(a));
    }
    for (int a = 0; a < AspectCount; ++a) {
        if (covers(request, static_cast<Aspect>(a)))
            apply(request, static_cast<Aspect>(a));
    }
    return id;
}

void FloatingWindowHolds::releaseHold(quint64 id)
{
    // An id that is not in the map, such as one already released, changes no counts.
    const auto found = m_holds.find(id);
    if (found == m_holds.end())
        return;
    // Copied because erasing invalidates the iterator. The erase comes before the search below, so
    // the hold being released cannot be picked as the one in force.
    const HoldRequest request = found->second;
    m_holds.erase(found);
    // The cycle comes back last, once the window, the characters and the music are as they were.
    for (int a = 0; a < AspectCount; ++a) {
        const auto aspect = static_cast<Aspect>(a);
        if (aspect == Cycle || !covers(request, aspect))
            continue;
        // With holds 1 and 2 both parking the window, releasing 2 takes the count from 2 to 1 and
        // applies hold 1's parkTop again; releasing 1 then reaches 0 and restores the saved place.
        if (--m_count[a] == 0) {
            restore(aspect);
            continue;
        }
        // Another hold still names this part: the latest of them is the one in force again.
        for (auto it = m_holds.rbegin(); it != m_holds.rend(); ++it) {
            if (covers(it->second, aspect)) {
                apply(it->second, aspect);
                break;
            }
        }
    }
    // When other holds still stop the cycle nothing is applied again: it is stopped already, and
    // apply() would also cut off speech once more.
    if (covers(request, Cycle) && --m_count[Cycle] == 0)
        restore(Cycle);
}

// The single test of whether a request names an aspect. Taking and releasing both count by it, so
// the two must agree for the same request or a count would never return to zero.
bool FloatingWindowHolds::covers(const HoldRequest &request, Aspect aspect)
{
    switch (aspect) {
    case WindowInput:
        return request.disableWindow;
    case PicSymbolInput:
        return request.disablePicSymbol;
    case Cycle:
        return request.stopCycle;
    case DeferredWork:
        return request.stopDeferredWork;
    case AutoHide:
        return request.stopAutoHide;
    case Music:
        return request.silenceMusic;
    case Placement:
        return request.placement != HoldRequest::Placement::Untouched;
    case CharacterPlaces:
        return request.characters != HoldRequest::Characters::Untouched;
    case Balloon:
        return request.balloonStyle.has_value();
    case AspectCount:
        break;
    }
    return false;
}

// Runs only when an aspect goes from unheld to held, so m_saved needs just one slot for each
// aspect however many holds nest.
void FloatingWindowHolds::save(Aspect aspect)
{
    frmMarvolen &w = m_window;
    const std::array<Character *, 2> characters { w.m_characters->character1(), w.m_characters->character2() };
    switch (aspect) {
    case WindowInput:
        m_saved.windowEnabled = w.isEnabled();
        break;
    case PicSymbolInput:
        // Asks about the symbol relative to the window, so a window already disabled by an earlier
        // hold does not make the symbol itself read as disabled.
        m_saved.picSymbolEnabled = w.PicSymbol->isEnabledTo(&w);
        break;
    case Cycle:
        m_saved.cycle = w.session().cycleSteps();
        break;
    case DeferredWork:
        m_saved.deferredWork = w.updateCheck() && w.updateCheck()->tmrEnglish_Read().Enabled();
        break;
    case AutoHide:
        m_saved.autoHide = w.tmrAutoHide->Enabled();
        m_saved.flash = w.tmrFlash->Enabled();
        m_saved.bottomLine = w.LineBottom.BorderColor;
        break;
    case Music:
        // The learner's choice, not the device: a track that just ended plays again on release all the same.
        m_saved.music = !w.session().switches().isOn(StudySwitches::MusicOff);
        break;
    case Placement:
        // The place the program gave the window, which its Left and Top read, not where a window manager put it.
        m_saved.position = w.place();
        m_saved.size = w.size();
        m_saved.visible = w.isVisible();
        // Cleared for each new series of holds; apply() sets it when one of them collapses the
        // window.
        m_saved.collapsed = false;
        break;
    case CharacterPlaces:
    case Balloon:
        for (size_t i = 0; i < characters.size(); ++i) {
            CharacterState &state = m_saved.characters[i];
            Character *c = characters[i];
            if (aspect == CharacterPlaces) {
                state.present = c != nullptr;
                state.left = c ? c->Left() : 0;
                state.top = c ? c->Top() : 0;
                state.visible = c && c->Visible();
            } else {
                // Style 0 stands for "no character to read from"; restore() skips it.
                state.balloonStyle = c ? c->Balloon().Style() : 0;
            }
        }
        break;
    case AspectCount:
        break;
    }
}

// Also runs on release, to bring an older hold's request back into force, so each branch must bear
// being repeated.
void FloatingWindowHolds::apply(const HoldRequest &request, Aspect aspect)
{
    frmMarvolen &w = m_window;
    const std::array<Character *, 2> characters { w.m_characters->character1(), w.m_characters->character2() };
    switch (aspect) {
    case WindowInput:
        w.setEnabled(false);
        break;
    case PicSymbolInput:
        w.PicSymbol->setEnabled(false);
        break;
    case Cycle:
        w.session().stopCycle();
        for (Character *c : characters) {
            if (c)
                c->Stop();
        }
        if (w.EngVoice())
            w.EngVoice()->stop();
        break;
    case DeferredWork:
        if (w.updateCheck())
            w.updateCheck()->tmrEnglish_Read().setEnabled(false);
        break;
    case AutoHide:
        w.tmrAutoHide->setEnabled(false);
        w.tmrFlash->setEnabled(false);
        break;
    case Music:
        w.music().StopMusic();
        break;
    case Placement:
        switch (request.placement) {
        case HoldRequest::Placement::Park:
            // The top is set even where the platform ignores it; hiding the window then does the
            // job of moving it away.
            w.setTop(request.parkTop);
            if (placementUnsupported())
                w.hide();
            break;
        case HoldRequest::Placement::Collapse:
            // Stays set until the placement is saved anew, so the height comes back with the last
            // hold even if the collapsing one was released earlier.
            m_saved.collapsed = true;
            w.resize(w.width(), 0);
            w.hide();
            break;
        case HoldRequest::Placement::Untouched:
        case HoldRequest::Placement::Keep:
            break;
        }
        break;
    case CharacterPlaces:
        for (Character *c : characters) {
            if (!c)
                continue;
            // Parking changes only the left edge. Keep matches neither branch: the holder moves
            // the characters, and restore() undoes it.
            if (request.characters == HoldRequest::Characters::Park)
                c->setLeft(frmMarvolen::ParkedCharacterPlace);
            else if (request.characters == HoldRequest::Characters::Hide)
                c->Hide(true);
        }
        break;
    case Balloon:
        for (Character *c : characters) {
            // The style is present here because callers apply this aspect only after covers() has
            // found a value.
            if (c)
                c->Balloon().setStyle(*request.balloonStyle);
        }
        break;
    case AspectCount:
        break;
    }
}

// Called once the last hold on an aspect is gone. Characters, the update check and the music
// player are looked up afresh, since they may have come or gone during the hold.
void FloatingWindowHolds::restore(Aspect aspect)
{
    frmMarvolen &w = m_window;
    const std::array<Character *, 2> characters { w.m_characters->character1(), w.m_characters->character2() };
    switch (aspect) {
    case WindowInput:
        w.setEnabled(m_saved.windowEnabled);
        break;
    case PicSymbolInput:
        w.PicSymbol->setEnabled(m_saved.picSymbolEnabled);
        break;
    case Cycle: {
        // A pause (set before the hold or during it) keeps the cycle stopped; its own resume starts it again.
        // A cycle that the holder already started again is not started a second time.
        const bool paused = w.session().switches().isOn(StudySwitches::Pause);
        const CycleSteps now = w.session().cycleSteps();
        if (paused || now.showStep || now.endStep)
            break;
        // The step that was counting goes on; when both were, the show step.
        w.session().setCycleSteps({ m_saved.cycle.showStep, !m_saved.cycle.showStep && m_saved.cycle.endStep });
        break;
    }
    case DeferredWork:
        // Only switches the timer on: if it was off when saved, its present state is left alone.
        if (w.updateCheck() && m_saved.deferredWork)
            w.updateCheck()->tmrEnglish_Read().setEnabled(true);
        break;
    case AutoHide:
        w.tmrAutoHide->setEnabled(m_saved.autoHide);
        w.tmrFlash->setEnabled(m_saved.flash);
        // The border line is drawn by the window and is no widget, so its colour needs the
        // update() below to appear.
        w.LineBottom.BorderColor = m_saved.bottomLine;
        w.update();
        break;
    case Music: {
        MusicPlayer *music = w.services().music;
        const bool stillOn = !w.session().switches().isOn(StudySwitches::MusicOff);
        // Music returns only if it was switched on before the hold and still is, and is not
        // already playing; a missing player counts as not playing.
        if (m_saved.music && stillOn && !(music && music->isPlaying()))
            w.music().PlayMusic();
        break;
    }
    case Placement:
        // Only the height was taken away by collapsing, so the present width is kept.
        if (m_saved.collapsed)
            w.resize(w.width(), m_saved.size.height());
        w.setPlace(m_saved.position);
        if (m_saved.visible && !w.isVisible())
            w.show();
        break;
    case CharacterPlaces:
        for (size_t i = 0; i < characters.size(); ++i) {
            const CharacterState &state = m_saved.characters[i];
            Character *c = characters[i];
            // A character that was absent when the places were saved has no recorded place, so one
            // loaded during the hold stays where it is.
            if (!c || !state.present)
                continue;
            c->setLeft(state.left);
            c->setTop(state.top);
            // Showing and hiding are queued requests: the visibility now may not yet be the one queued, so the
            // recorded one is asked for in any case (asking a shown character to show does nothing).
            if (state.visible)
                c->Show(true);
            else
                c->Hide(true);
        }
        break;
    case Balloon:
        for (size_t i = 0; i < characters.size(); ++i) {
            if (characters[i] && m_saved.characters[i].balloonStyle != 0)
                characters[i]->Balloon().setStyle(m_saved.characters[i].balloonStyle);
        }
        break;
    case AspectCount:
        break;
    }
}

// ---- The floating window's side ----

FloatingWindowHolder &frmMarvolen::holds()
{
    // Made on first use and then shared with the session. The window is its QObject parent and
    // deletes it, after which handles still held find a null holder.
    if (!m_holds) {
        m_holds = new FloatingWindowHolds(*this);
        m_session->setHolds(m_holds);
    }
    return *m_holds;
}
