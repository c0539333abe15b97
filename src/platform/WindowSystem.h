#pragma once

#include <QPoint>
#include <QSize>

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
