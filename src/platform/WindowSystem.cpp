#include "platform/WindowSystem.h"

#include "platform/ProcessWide.h"

#include <QCursor>
#include <QEvent>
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

QRect WindowSystem::frame(const QWidget *window) const
{
    return window->frameGeometry();
}

namespace {

// Runs its function once, after the first exposure of the window it watches, and then goes.
class ExposureWatch final : public QObject
{
public:
    ExposureWatch(QWindow *window, QObject *owner, std::function<void()> then)
        : QObject(owner)
        , m_window(window)
        , m_then(std::move(then))
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::Expose && !m_done) {
            m_done = true;
            // After the exposure is handled: the place and frame the window manager gave are Qt's by then.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_then();
                    deleteLater();
                },
                Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWindow *m_window;
    std::function<void()> m_then;
    bool m_done = false;
};

} // namespace

void WindowSystem::whenPlaced(QWidget *window, std::function<void()> then)
{
    QWindow *handle = window->windowHandle();
    if (!window->isVisible() || !handle || handle->isExposed()) {
        then();
        return;
    }
    new ExposureWatch(handle, window, std::move(then));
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
