/*
 * Raises real signals in the test process to check that a live QuitSignals turns them into
 * quitRequested once the event loop runs, and that destroying it restores the default handling.
 */
#include "platform/QuitSignals.h"

#include <QSignalSpy>
#include <QTest>

#include <csignal>
#include <gtest/gtest.h>

namespace {

void (*currentHandler(int signalNumber))(int)
{
    // A null new action makes sigaction only report the current one, so looking does not change
    // the handling.
    struct sigaction action = {};
    sigaction(signalNumber, nullptr, &action);
    return action.sa_handler;
}

TEST(QuitSignalsTest, ASignalBecomesAQuitRequestOnTheEventLoop)
{
    for (const int signalNumber : { SIGTERM, SIGINT, SIGHUP }) {
        QuitSignals quit;
        ASSERT_TRUE(quit.isInstalled());
        QSignalSpy requested(&quit, &QuitSignals::quitRequested);
        std::raise(signalNumber);
        // Nothing happens inside the handler: the request arrives through the event loop.
        EXPECT_EQ(requested.count(), 0);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return requested.count() == 1;
            },
            5000));
        EXPECT_EQ(requested.at(0).at(0).toInt(), signalNumber);
    }
    // Gone, the default handling is back.
    EXPECT_EQ(currentHandler(SIGTERM), SIG_DFL);
}

TEST(QuitSignalsDeathTest, ASecondSignalBeforeTheFirstIsHandledEndsAtOnce)
{
    // The statement runs in a child process, which the signal can kill without ending the tests;
    // reaching exit(0) fails the check.
    EXPECT_EXIT(
        {
            QuitSignals quit;
            std::raise(SIGTERM);
            std::raise(SIGTERM);
            std::exit(0);
        },
        ::testing::KilledBySignal(SIGTERM),
        "");
}

} // namespace
