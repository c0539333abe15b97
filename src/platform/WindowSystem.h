#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <functional>

class QWidget;

// Where windows go on the screen and where the pointer is. Window managers that keep windows on screen put a
// window asked for a place partly or wholly off screen somewhere else, so the program keeps the place it asked
// for (its logical place) apart from where the window really is, and asks the pointer, not a window's position,
// whether the learner is at a window. Tests install a double that clamps as such window managers do.
class WindowSystem
{
public:
    virtual ~WindowSystem() = default;

    // Asks for the window's top-left corner at topLeft (frame included); the window manager has the last word.
    virtual void place(QWidget *window, const QPoint &topLeft) = 0;
    // The pointer's position on the screen.
    virtual QPoint pointer() const = 0;

    // The window's outer frame on the screen (title bar and borders included) as the window manager framed and
    // placed it; its own geometry while it has no frame.
    virtual QRect frame(const QWidget *window) const;
    // Runs then once the window manager has given the shown window its place: at the window's first exposure on
    // the screen (a window manager frames, places and sizes a window before it maps it), at once when the window
    // is exposed already or not shown. then does not run when the window goes away first.
    virtual void whenPlaced(QWidget *window, std::function<void()> then);

    // The window system in use; nullptr restores the real one.
    static WindowSystem &current();
    static void setCurrent(WindowSystem *system);

    // True when a window of this size at topLeft would show at least one pixel on some screen.
    static bool reachesAScreen(const QPoint &topLeft, const QSize &size);
};

// Moves Qt's windows and reads Qt's pointer.
class QtWindowSystem final : public WindowSystem
{
public:
    void place(QWidget *window, const QPoint &topLeft) override;
    QPoint pointer() const override;
};
