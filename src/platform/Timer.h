#pragma once

#include "platform/Clock.h"

#include <QObject>

// A form timer with the old forms runtime's semantics: Enabled and Interval properties, setting either restarts
// the countdown, re-enabling keeps the last interval, an interval of 0 never fires. A tick that falls due while
// the handler still runs (because it pumps events) is delivered once, after the handler returns.
// Intervals are full-width milliseconds: there is no 65,535 ms ceiling.
class Timer : public QObject
{
    Q_OBJECT

public:
    explicit Timer(QObject *parent = nullptr, Clock *clock = nullptr);
    ~Timer() override;

    bool Enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    qint64 Interval() const { return m_interval; }
    void setInterval(qint64 ms);

    // True while a tick is counted down.
    bool isArmed() const { return m_task != 0; }

signals:
    void timeout();

private:
    void restart();
    void fire();

    Clock *m_clock;
    bool m_enabled = true;
    qint64 m_interval = 0;
    Clock::TaskId m_task = 0;
    bool m_inHandler = false;
    bool m_tickPending = false;
};
