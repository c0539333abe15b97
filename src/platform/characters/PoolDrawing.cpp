#include "platform/characters/PoolDrawing.h"

#include <QElapsedTimer>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <memory>

namespace {

// How long the pool's thread is waited for before the drawing is done elsewhere: far longer than it takes to return
// from a drawing, far shorter than a frame.
constexpr qint64 kWaitNs = 200'000;

} // namespace

bool PoolDrawing::drawAndWait(const std::function<void()> &draw)
{
    // The semaphore is shared with the task: release() may still touch it after the wait below has ended.
    const auto drawn = std::make_shared<QSemaphore>();
    const std::function<void()> task = [&draw, drawn] {
        draw();
        drawn->release();
    };
    QThreadPool *pool = QThreadPool::globalInstance();
    bool started = pool->tryStart(task);
    if (!started) {
        QElapsedTimer waited;
        waited.start();
        while (!started && waited.nsecsElapsed() < kWaitNs) {
            QThread::yieldCurrentThread();
            started = pool->tryStart(task);
        }
    }
    if (started)
        drawn->acquire();
    return started;
}
