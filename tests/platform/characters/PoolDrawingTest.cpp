#include "platform/characters/PoolDrawing.h"

#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace {

// A drawing runs on the pool's thread and is done when drawAndWait returns; while other work holds the pool's one
// thread, the drawing is not run there and the caller draws it itself. (How soon the thread comes back from a drawing
// depends on the scheduler, so the moment it is waited for is not tested.)
TEST(PoolDrawing, DrawsOnThePoolsThreadOrLeavesTheDrawingToTheCallerWhileThePoolIsBusy)
{
    QThreadPool *pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    pool->setMaxThreadCount(1);

    QThread *drewOn = nullptr;
    EXPECT_TRUE(PoolDrawing::drawAndWait([&] {
        drewOn = QThread::currentThread();
    }));
    EXPECT_NE(drewOn, nullptr) << "done on return";
    EXPECT_NE(drewOn, QThread::currentThread());

    // Long work holds the pool's thread until it is let go.
    QSemaphore holding;
    QSemaphore letGo;
    pool->start([&] {
        holding.release();
        letGo.acquire();
    });
    holding.acquire();
    bool ran = false;
    EXPECT_FALSE(PoolDrawing::drawAndWait([&] {
        ran = true;
    }));
    EXPECT_FALSE(ran);
    letGo.release();
    pool->waitForDone();

    pool->setMaxThreadCount(threads);
}

} // namespace
