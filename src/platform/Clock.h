#pragma once

#include <QDateTime>

#include <functional>

// Time and delayed work for the timers and waits of the program. The system clock runs on Qt's event loop;
// a virtual clock lets tests run timer chains without sleeping.
class Clock
{
public:
    using TaskId = quint64;

    virtual ~Clock() = default;

    // Monotonic milliseconds; only differences matter.
    virtual qint64 msecs() const = 0;
    virtual QDateTime now() const = 0;

    // Runs task once after delayMs (0 = as soon as events are processed). The id is never 0.
    virtual TaskId callAfter(qint64 delayMs, std::function<void()> task) = 0;
    virtual void cancel(TaskId id) = 0;

    // Waits delayMs while timers and window events keep running.
    virtual void waitPumping(qint64 delayMs) = 0;

    // The clock every timer and wait uses unless given another. Passing nullptr restores the system clock.
    static Clock &current();
    static void setCurrent(Clock *clock);
};

class SystemClock final : public Clock
{
public:
    SystemClock();
    ~SystemClock() override;

    qint64 msecs() const override;
    QDateTime now() const override;
    TaskId callAfter(qint64 delayMs, std::function<void()> task) override;
    void cancel(TaskId id) override;
    void waitPumping(qint64 delayMs) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// Virtual time: nothing happens until advance() moves the clock, which then runs every task that falls due,
// in order of due time, at that time.
class VirtualClock final : public Clock
{
public:
    explicit VirtualClock(const QDateTime &start = QDateTime(QDate(2026, 1, 5), QTime(9, 0)));
    ~VirtualClock() override;

    qint64 msecs() const override { return m_now; }
    QDateTime now() const override { return m_start.addMSecs(m_now); }
    TaskId callAfter(qint64 delayMs, std::function<void()> task) override;
    void cancel(TaskId id) override;
    void waitPumping(qint64 delayMs) override { advance(delayMs); }

    void advance(qint64 ms);
    // Moves to the next due task and runs it; false when nothing is pending.
    bool runNext();
    qsizetype pendingCount() const;

private:
    struct Task
    {
        qint64 due;
        TaskId id;
        std::function<void()> run;
    };
    std::vector<Task>::iterator earliest();

    QDateTime m_start;
    qint64 m_now = 0;
    TaskId m_nextId = 1;
    std::vector<Task> m_tasks;
};
