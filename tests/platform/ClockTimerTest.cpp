/*
 * Drives Timer objects from a VirtualClock that moves only when a test advances it, so due times
 * can be compared to the millisecond. Handlers run inside clock.advance() or clock.waitPumping()
 * and note the clock's reading or a count, which the assertions read afterwards. Each timer holds
 * on to the clock it is given by pointer, so the clock has to be made first and go last. The final
 * test leaves Timer out and checks the clock's own task queue.
 */
#include "platform/Runtime.h"
#include "platform/Timer.h"

#include <QList>

#include <gtest/gtest.h>

namespace {

struct TimerFixture : ::testing::Test
{
    VirtualClock clock;
    QList<qint64> ticks;

    void record(Timer &timer)
    {
        // The lambda captures the fixture without a context object, so the connection lasts as
        // long as the timer. The timer therefore has to be gone before the fixture, as a local of
        // the test body is.
        QObject::connect(&timer, &Timer::timeout, [this] {
            ticks.append(clock.msecs());
        });
    }
};

TEST_F(TimerFixture, FiresEveryIntervalWhileEnabled)
{
    Timer timer(nullptr, &clock);
    record(timer);
    // Setting an interval is enough to start a new timer, which is enabled from the start.
    timer.setInterval(100);
    clock.advance(350);
    EXPECT_EQ(ticks, (QList<qint64> { 100, 200, 300 }));
}

TEST_F(TimerFixture, IntervalZeroNeverFiresAndDisabledStaysQuiet)
{
    Timer timer(nullptr, &clock);
    record(timer);
    timer.setInterval(0);
    clock.advance(10'000);
    // Disabling comes before the interval of 50, because a positive interval set on an enabled
    // timer would start it.
    timer.setEnabled(false);
    timer.setInterval(50);
    clock.advance(10'000);
    EXPECT_TRUE(ticks.isEmpty());
    EXPECT_FALSE(timer.isArmed());
}

TEST_F(TimerFixture, SettingEitherPropertyRestartsTheCountdown)
{
    Timer timer(nullptr, &clock);
    record(timer);
    timer.setInterval(100);
    clock.advance(90);
    timer.setInterval(100); // restart at 90
    clock.advance(90);
    // The timer is already enabled, yet setting it again moves the due time from 190 to 280. The
    // clock then stops at 279 without a tick and reaches 280 with the last step.
    timer.setEnabled(true); // restart at 180
    clock.advance(99);
    EXPECT_TRUE(ticks.isEmpty());
    clock.advance(1);
    EXPECT_EQ(ticks, QList<qint64> { 280 });
}

TEST_F(TimerFixture, ReenablingKeepsTheLastInterval)
{
    Timer timer(nullptr, &clock);
    record(timer);
    timer.setInterval(250);
    timer.setEnabled(false);
    clock.advance(1000);
    timer.setEnabled(true);
    clock.advance(250);
    EXPECT_EQ(ticks, QList<qint64> { 1250 });
}

TEST_F(TimerFixture, IntervalsBeyondSixteenBitsRunInFull)
{
    Timer timer(nullptr, &clock);
    record(timer);
    timer.setInterval(200'000);
    // An interval cut to 16 bits would be 200000 - 3 * 65536 = 3392 and would fire within this
    // step.
    clock.advance(65'535);
    EXPECT_TRUE(ticks.isEmpty());
    clock.advance(200'000 - 65'535);
    EXPECT_EQ(ticks, QList<qint64> { 200'000 });
}

TEST_F(TimerFixture, HandlerCanRearmItselfAndOtherTimers)
{
    // The sentence cycle's shape: one timer switches itself off and arms the other with a new interval.
    Timer first(nullptr, &clock);
    Timer second(nullptr, &clock);
    QList<QString> log;
    QObject::connect(&first, &Timer::timeout, [&] {
        log.append(QStringLiteral("first@%1").arg(clock.msecs()));
        first.setEnabled(false);
        second.setInterval(300);
        second.setEnabled(true);
    });
    QObject::connect(&second, &Timer::timeout, [&] {
        log.append(QStringLiteral("second@%1").arg(clock.msecs()));
        second.setEnabled(false);
        first.setInterval(10);
        first.setEnabled(true);
    });
    second.setEnabled(false);
    first.setInterval(2000);
    // One advance also runs what handlers arm on the way, counted from the handler's own moment:
    // 2000 + 300 = 2300, then 2300 + 10 = 2310. The second timer is next due at 2610, past the end
    // at 2320.
    clock.advance(2320);
    EXPECT_EQ(log,
        (QList<QString> { QStringLiteral("first@2000"), QStringLiteral("second@2300"), QStringLiteral("first@2310") }));
}

TEST_F(TimerFixture, TickDueDuringPumpingHandlerIsDeliveredOnceAfterIt)
{
    Timer timer(nullptr, &clock);
    int entered = 0;
    int maxDepth = 0;
    int depth = 0;
    QObject::connect(&timer, &Timer::timeout, [&] {
        ++entered;
        ++depth;
        // Depth exceeds 1 only if the handler is entered again while it is still pumping, and
        // maxDepth keeps that after depth has gone back down.
        maxDepth = std::max(maxDepth, depth);
        if (entered == 1)
            clock.waitPumping(350); // three more ticks fall due meanwhile
        --depth;
    });
    timer.setInterval(100);
    clock.advance(100);
    EXPECT_EQ(maxDepth, 1);
    EXPECT_EQ(entered, 2); // the first tick plus one coalesced tick, not three and not none
}

TEST_F(TimerFixture, DeletingTheTimerInItsHandlerIsSafe)
{
    auto *timer = new Timer(nullptr, &clock);
    int fired = 0;
    QObject::connect(timer, &Timer::timeout, [&] {
        ++fired;
        // The timer goes while its own signal is being emitted, so the code that emits may not
        // touch the timer afterwards. The destructor must also take its task off the clock, which
        // the pending count of 0 shows.
        delete timer;
    });
    timer->setInterval(10);
    clock.advance(100);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(clock.pendingCount(), 0);
}

TEST(VirtualClock, RunsTasksInDueOrderAndHonoursCancel)
{
    VirtualClock clock;
    QList<int> order;
    clock.callAfter(30, [&] {
        order.append(3);
    });
    const auto cancelled = clock.callAfter(20, [&] {
        order.append(2);
    });
    clock.callAfter(10, [&] {
        order.append(1);
    });
    // This has the same due time as the first task, so the expected 3 before 4 fixes that ties run
    // in the order they were queued.
    clock.callAfter(30, [&] {
        order.append(4);
    });
    clock.cancel(cancelled);
    clock.advance(29);
    EXPECT_EQ(order, QList<int> { 1 });
    clock.advance(1);
    EXPECT_EQ(order, (QList<int> { 1, 3, 4 }));
    EXPECT_EQ(clock.msecs(), 30);
}

} // namespace
