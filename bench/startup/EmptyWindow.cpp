// The reference for the start-up benchmark: start Qt, show an empty window, quit as soon as it is shown.

#include <QApplication>
#include <QDateTime>
#include <QTimer>
#include <QWidget>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(400, 25);
    window.show();
    QTimer::singleShot(0, &app, [&app] {
        // Shown: the time since the benchmark script started the process.
        const qint64 launchedAt = qEnvironmentVariable("MARVOLEN_BENCH_T0").toLongLong();
        if (launchedAt > 0)
            std::printf(
                "shown after %lld ms\n", static_cast<long long>(QDateTime::currentMSecsSinceEpoch() - launchedAt));
        app.quit();
    });
    return app.exec();
}
