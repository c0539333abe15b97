#pragma once

#include "mainwindow/FloatingWindowHold.h"
#include "mainwindow/StudySession.h"

#include <QColor>
#include <QPoint>
#include <QSize>

#include <array>
#include <map>
#include <optional>

class frmMarvolen;

// The holds on the floating window, owned by it. Each part of the window's state (input, menu symbol, sentence
// cycle, deferred work, auto-hide, music, placement, characters' places, balloon style) is recorded when the first
// hold that names it is taken and put back when the last hold that names it is released. Meanwhile the latest
// hold's placement and balloon style are the ones in force.
//
// Putting back never undoes the learner: a pause set before or during a hold keeps the cycle stopped (the pause's
// own resume restarts it), a cycle that already runs again is not started a second time, music that the learner
// switched off stays off, and timers that were off stay off.
class FloatingWindowHolds : public FloatingWindowHolder, public CycleHolds
{
    Q_OBJECT

public:
    explicit FloatingWindowHolds(frmMarvolen &window);
    ~FloatingWindowHolds() override;

    FloatingWindowHold take(const HoldRequest &request) override;
    int holdCount() const override { return static_cast<int>(m_holds.size()); }

    // Whether a hold keeps the sentence cycle stopped now.
    bool stopsCycle() const override { return m_count[Cycle] > 0; }
    // The steps the cycle goes on with when the last hold that stops it is released (unless a pause then keeps
    // it stopped). Whatever would start the cycle while a hold stops it hands its steps over here instead, so
    // that the cycle starts when the window that holds it lets it go, never under that window.
    CycleSteps cycleAfterHolds() const override { return m_saved.cycle; }
    void setCycleAfterHolds(CycleSteps steps) override { m_saved.cycle = steps; }

    // Whether "parked" means hidden because the window system does not let a program place its windows
    // (Wayland); the logical Left, Top and Height are kept either way. Tests force it; nullopt asks the platform.
    static void setPlacementUnsupportedOverride(std::optional<bool> unsupported);
    static bool placementUnsupported();

protected:
    void releaseHold(quint64 id) override;

private:
    enum Aspect
    {
        WindowInput,
        PicSymbolInput,
        Cycle,
        DeferredWork,
        AutoHide,
        Music,
        Placement,
        CharacterPlaces,
        Balloon,
        AspectCount
    };
    struct CharacterState
    {
        bool present = false;
        int left = 0;
        int top = 0;
        bool visible = false;
        quint32 balloonStyle = 0;
    };
    struct Saved
    {
        bool windowEnabled = true;
        bool picSymbolEnabled = true;
        CycleSteps cycle;
        bool deferredWork = false;
        bool autoHide = false;
        bool flash = false;
        QColor bottomLine;
        bool music = false;
        QPoint position;
        QSize size;
        bool visible = false;
        bool collapsed = false; // a hold collapsed the window: its height comes back too
        std::array<CharacterState, 2> characters;
    };

    quint64 takeHold(const HoldRequest &request);
    static bool covers(const HoldRequest &request, Aspect aspect);
    void save(Aspect aspect);
    void apply(const HoldRequest &request, Aspect aspect);
    void restore(Aspect aspect);

    frmMarvolen &m_window;
    std::map<quint64, HoldRequest> m_holds; // in the order taken
    std::array<int, AspectCount> m_count {};
    Saved m_saved;
    quint64 m_lastId = 0;
};
