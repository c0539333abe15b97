/*
 * Runs a repeating countdown on a Clock with at most one scheduled task, its id in m_task. Both
 * setters cancel that task and start afresh; fire() schedules the next one before it emits
 * timeout().
 */
#include "platform/Timer.h"

#include <QPointer>

Timer::Timer(QObject *parent, Clock *clock)
    : QObject(parent)
    , m_clock(clock ? clock : &Clock::current())
{ }

Timer::~Timer()
{
    if (m_task)
        m_clock->cancel(m_task);
}

void Timer::setEnabled(bool enabled)
{
    m_enabled = enabled;
    restart();
}

void Timer::setInterval(qint64 ms)
{
    m_interval = ms < 0 ? 0 : ms;
    restart();
}

void Timer::restart()
{
    if (m_task) {
        m_clock->cancel(m_task);
        m_task = 0;
    }
    m_tickPending = false;
    if (m_enabled && m_interval > 0)
        m_task = m_clock->callAfter(m_interval, [this] {
            fire();
        });
}

void Timer::fire()
{
    m_task = 0;
    if (!m_enabled || m_interval <= 0)
        return;
    m_task = m_clock->callAfter(m_interval, [this] {
        fire();
    });
    // A tick inside the running handler only leaves a mark for the outer loop, so several collapse
    // into one.
    if (m_inHandler) {
        m_tickPending = true;
        return;
    }
    QPointer<Timer> self(this);
    do {
        m_tickPending = false;
        m_inHandler = true;
        emit timeout();
        // The handler may have deleted this timer, so no member can be touched.
        if (!self)
            return;
        m_inHandler = false;
    } while (m_tickPending && m_enabled && m_interval > 0);
}
