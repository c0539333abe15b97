#include "platform/characters/PoolDrawing.h"

#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace {

// A drawing runs on the pool's thread and is done when drawAndWait returns; while other work holds the pool's one
// thread, the drawing is not run there and the caller draws it itself; once the thread is free again, it is.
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

    // Drawings one right after the other (two characters' frames in one turn) all go to the pool's thread.
    for (int i = 0; i < 50; ++i) {
        drewOn = nullptr;
        ASSERT_TRUE(PoolDrawing::drawAndWait([&] {
            drewOn = QThread::currentThread();
        })) << i;
        ASSERT_NE(drewOn, QThread::currentThread());
    }
    pool->setMaxThreadCount(threads);
}

} // namespace
