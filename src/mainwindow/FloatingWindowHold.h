#pragma once

#include <QObject>
#include <QPointer>

#include <optional>

// What a window that works on top of the floating window changes of it while it is open. Everything named here
// is recorded when the hold is taken and put back, exactly as it was, when the last hold that names it is
// released; what a request leaves out is neither touched nor restored.
struct HoldRequest
{
    // Where the floating window goes while the hold lasts.
    enum class Placement
    {
        Untouched, // neither moved nor restored
        Keep, // left where it is, but its place is restored on release (the holder moves it itself)
        Park, // moved to parkTop (twips, above the top of the screen); hidden where windows cannot be placed
        Collapse // Height 0: hidden, its height restored on release
    };
    // What happens to the two cartoon characters.
    enum class Characters
    {
        Untouched,
        Keep, // left as they are; their places and visibility are restored on release (the holder moves them)
        Park, // moved off the left edge of the screen
        Hide // hidden at once
    };

    bool disableWindow = false; // the floating window takes no mouse or key input
    bool disablePicSymbol = false; // the menu symbol and clicks on the characters do nothing
    bool stopCycle = false; // the cycle's show and end steps off; the characters and the English voice stop
    bool stopDeferredWork = false; // tmrEnglish_Read (the update check's retry) off
    bool stopAutoHide = false; // tmrAutoHide and the blinking of tmrFlash off
    bool silenceMusic = false; // the background music stops; MusicEnabled and the menu keep their state
    Placement placement = Placement::Untouched;
    double parkTop = -10000; // twips, for Placement::Park
    Characters characters = Characters::Untouched;
    std::optional<quint32> balloonStyle; // both characters' balloon style while the hold lasts
};

class FloatingWindowHolder;

// A taken hold: released by release() or when the handle goes out of scope. Move-only. A handle whose floating
// window is already gone releases nothing.
class [[nodiscard]] FloatingWindowHold
{
public:
    FloatingWindowHold() = default;
    ~FloatingWindowHold() { release(); }
    FloatingWindowHold(const FloatingWindowHold &) = delete;
    FloatingWindowHold &operator=(const FloatingWindowHold &) = delete;
    FloatingWindowHold(FloatingWindowHold &&other) noexcept;
    FloatingWindowHold &operator=(FloatingWindowHold &&other) noexcept;

    bool isHeld() const { return m_id != 0 && m_holder; }
    void release();

private:
    friend class FloatingWindowHolder;
    FloatingWindowHold(FloatingWindowHolder *holder, quint64 id);

    QPointer<FloatingWindowHolder> m_holder;
    quint64 m_id = 0;
};

// What the feature windows use of the floating window while they are open: they take a hold naming what they
// change and keep the handle for their life. Holds nest: the floating window comes back only when the last hold is
// released, and releases in any order leave it as it was before the first.
class FloatingWindowHolder : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~FloatingWindowHolder() override = default;

    virtual FloatingWindowHold take(const HoldRequest &request) = 0;
    // Number of holds not yet released.
    virtual int holdCount() const = 0;

protected:
    // Makes the handle of hold id (ids are the holder's own, never 0).
    FloatingWindowHold handle(quint64 id) { return FloatingWindowHold(this, id); }
    virtual void releaseHold(quint64 id) = 0;

private:
    friend class FloatingWindowHold;
};
