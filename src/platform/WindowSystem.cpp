#include "platform/WindowSystem.h"

#include "platform/ProcessWide.h"

#include <QCursor>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>
#include <QWindow>

WindowSystem &WindowSystem::current()
{
    return ProcessWide<WindowSystem>::current<QtWindowSystem>();
}

void WindowSystem::setCurrent(WindowSystem *system)
{
    ProcessWide<WindowSystem>::setCurrent(system);
}

bool WindowSystem::reachesAScreen(const QPoint &topLeft, const QSize &size)
{
    const QRect rect(topLeft, size);
    const QList<QScreen *> screens = QGuiApplication::screens();
    if (screens.isEmpty())
        return true;
    for (const QScreen *screen : screens) {
        if (screen->geometry().intersects(rect))
            return true;
    }
    return false;
}

void QtWindowSystem::place(QWidget *window, const QPoint &topLeft)
{
    // Qt skips a move to where it believes the window is; a window manager may have put it elsewhere without Qt
    // hearing of it, so a shown window is asked again through its window-system window.
    if (window->pos() == topLeft && window->isVisible() && window->windowHandle())
        window->windowHandle()->setFramePosition(topLeft);
    else
        window->move(topLeft);
}

QPoint QtWindowSystem::pointer() const
{
    return QCursor::pos();
}
