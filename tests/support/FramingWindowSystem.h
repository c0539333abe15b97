#pragma once

#include "platform/WindowSystem.h"

#include <QMargins>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <utility>
#include <vector>

// A window manager as the tests need one: it frames every window but the frameless ones with a title bar and
// borders, grants every place asked for, and gives shown windows their place only when placeAll() is called (as a
// real one does some time after the window was mapped). Installed for its lifetime.
class FramingWindowSystem final : public WindowSystem
{
public:
    FramingWindowSystem() { WindowSystem::setCurrent(this); }
    ~FramingWindowSystem() override { WindowSystem::setCurrent(nullptr); }
    FramingWindowSystem(const FramingWindowSystem &) = delete;
    FramingWindowSystem &operator=(const FramingWindowSystem &) = delete;

    // A title bar of 19 pixels and borders of 1.
    QMargins margins { 1, 19, 1, 1 };

    void place(QWidget *window, const QPoint &topLeft) override
    {
        window->move(topLeft + QPoint(marginsOf(window).left(), marginsOf(window).top()) - frameOffset(window));
    }
    QPoint pointer() const override { return {}; }
    QRect frame(const QWidget *window) const override { return window->geometry().marginsAdded(marginsOf(window)); }
    void whenPlaced(QWidget *window, std::function<void()> then) override
    {
        m_waiting.emplace_back(window, std::move(then));
    }

    // The window manager places the windows shown so far: what waited for their place runs.
    void placeAll()
    {
        for (auto &[window, then] : std::exchange(m_waiting, {})) {
            if (window)
                then();
        }
    }
    bool waiting() const { return !m_waiting.empty(); }

private:
    QMargins marginsOf(const QWidget *window) const
    {
        return window->windowFlags().testFlag(Qt::FramelessWindowHint) ? QMargins() : margins;
    }
    // What move() adds on its own: Qt's idea of the frame (none offscreen).
    static QPoint frameOffset(const QWidget *window) { return window->geometry().topLeft() - window->pos(); }

    std::vector<std::pair<QPointer<QWidget>, std::function<void()>>> m_waiting;
};
