/*
 * Runs delayed tasks in two ways: with one QTimer each on the Qt event loop, or from a plain list
 * whenever virtual time is moved on. In the system clock callAfter() stores an entry and arms its
 * timer, and each timeout goes through fired(), which arms the next step or runs the task. In both
 * clocks a task leaves the store before it runs, so it may schedule or cancel others.
 */
#include "platform/Clock.h"

#include "platform/ProcessWide.h"
#include "platform/Runtime.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QHash>
#include <QTimer>

#include <algorithm>
#include <climits>

Clock &Clock::current()
{
    return ProcessWide<Clock>::current<SystemClock>();
}

void Clock::setCurrent(Clock *clock)
{
    ProcessWide<Clock>::setCurrent(clock);
}

struct SystemClock::Private
{
    struct Pending
    {
        QTimer *timer;
        // Milliseconds left after the step now running; above 0 at a timeout, another step
        // follows.
        qint64 remaining;
        std::function<void()> task;
    };

    QElapsedTimer elapsed;
    QHash<TaskId, Pending> pending;
    TaskId nextId = 1;

    // QTimer counts in int milliseconds; a longer delay is reached in steps.
    static void startStep(Pending &p)
    {
        // 3,000,000,000 ms starts a step of 2,147,483,647 and leaves 852,516,353 for the next one.
        const qint64 step = std::clamp<qint64>(p.remaining, 0, INT_MAX);
        p.remaining -= step;
        p.timer->start(static_cast<int>(step));
    }

    void fired(TaskId id)
    {
        auto it = pending.find(id);
        if (it == pending.end())
            return;
        if (it->remaining > 0) {
            startStep(*it);
            return;
        }
        // The task may change the hash and so invalidate the iterator, hence the entry goes first.
        // The timer is still emitting its signal here, so its deletion is put off.
        std::function<void()> task = std::move(it->task);
        it->timer->deleteLater();
        pending.erase(it);
        task();
    }
};

SystemClock::SystemClock()
    : d(std::make_unique<Private>())
{
    d->elapsed.start();
}

SystemClock::~SystemClock()
{
    for (const Private::Pending &p : std::as_const(d->pending))
        delete p.timer;
}

qint64 SystemClock::msecs() const
{
    return d->elapsed.elapsed();
}

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTime();
}

Clock::TaskId SystemClock::callAfter(qint64 delayMs, std::function<void()> task)
{
    const TaskId id = d->nextId++;
    auto *timer = new QTimer;
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, timer, [this, id] {
        d->fired(id);
    });
    auto it = d->pending.insert(id, { timer, std::max<qint64>(delayMs, 0), std::move(task) });
    Private::startStep(*it);
    return id;
}

// An id that is unknown or has already run is ignored, so waitPumping() can cancel its wake-up
// however its loop ended.
void SystemClock::cancel(TaskId id)
{
    auto it = d->pending.find(id);
    if (it == d->pending.end())
        return;
    it->timer->stop();
    it->timer->deleteLater();
    d->pending.erase(it);
}

void SystemClock::waitPumping(qint64 delayMs)
{
    Runtime::PumpScope pumping;
    QEventLoop loop;
    const TaskId wake = callAfter(delayMs, [&loop] {
        loop.quit();
    });
    loop.exec();
    // The loop may end early (the program ends on a signal): the wake-up must not find it gone.
    cancel(wake);
}

VirtualClock::VirtualClock(const QDateTime &start)
    : m_start(start)
{ }

VirtualClock::~VirtualClock() = default;

Clock::TaskId VirtualClock::callAfter(qint64 delayMs, std::function<void()> task)
{
    const TaskId id = m_nextId++;
    m_tasks.push_back({ m_now + std::max<qint64>(delayMs, 0), id, std::move(task) });
    return id;
}

void VirtualClock::cancel(TaskId id)
{
    std::erase_if(m_tasks, [id](const Task &t) {
        return t.id == id;
    });
}

qsizetype VirtualClock::pendingCount() const
{
    return static_cast<qsizetype>(m_tasks.size());
}

std::vector<VirtualClock::Task>::iterator VirtualClock::earliest()
{
    // Earliest due first; tasks due at the same time run in the order they were made.
    return std::min_element(m_tasks.begin(), m_tasks.end(), [](const Task &a, const Task &b) {
        return a.due != b.due ? a.due < b.due : a.id < b.id;
    });
}

bool VirtualClock::runNext()
{
    if (m_tasks.empty())
        return false;
    auto it = earliest();
    Task task = std::move(*it);
    m_tasks.erase(it);
    m_now = std::max(m_now, task.due);
    task.run();
    return true;
}

void VirtualClock::advance(qint64 ms)
{
    const qint64 target = m_now + std::max<qint64>(ms, 0);
    for (;;) {
        // Looked up afresh on each pass, because a task may add or cancel others: from 0,
        // advance(200) runs a task due at 100 and also one it adds with a delay of 50, at 150.
        auto it = earliest();
        if (it == m_tasks.end() || it->due > target)
            break;
        runNext();
    }
    // A task that itself waits can pass target: in advance(10) from 0, one due at 5 that waits 100
    // leaves the time at 105.
    m_now = std::max(m_now, target);
}
