// The reference for the start-up benchmark: start Qt, show an empty window, quit as soon as it is shown.

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <ctime>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(400, 25);
    window.show();
    QTimer::singleShot(0, &app, [&app] {
        // Shown: the time since the benchmark script started the process.
        const double launchedAtMs = qEnvironmentVariable("MARVOLEN_BENCH_T0").toDouble();
        if (launchedAtMs > 0) {
            timespec now {};
            clock_gettime(CLOCK_REALTIME, &now);
            const double nowMs = static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
            std::printf("shown after %.1f ms\n", nowMs - launchedAtMs);
        }
        app.quit();
    });
    return app.exec();
}
