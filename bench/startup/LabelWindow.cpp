// The reference for the start-up benchmark: start Qt, show a window with one label (a line of text, so the first
// frame draws text as the program's first sentence does), quit as soon as it is shown. Prints the time since the
// benchmark script started the process and the process's CPU time (all threads) up to the end of its first frame.

#include <QApplication>
#include <QLabel>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <sys/resource.h>

namespace {

double processCpuMs()
{
    rusage usage {};
    if (getrusage(RUSAGE_SELF, &usage) != 0)
        return 0;
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
        + static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// Reports once its first frame has been drawn and handed to the window system.
class LabelWindow : public QLabel
{
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QLabel::paintEvent(event);
        if (m_painted)
            return;
        m_painted = true;
        // After this event the frame is flushed; the next turn of the loop reports.
        QTimer::singleShot(0, qApp, [] {
            const double cpu = processCpuMs();
            const double launchedAtMs = qEnvironmentVariable("MARVOLEN_BENCH_T0").toDouble();
            if (launchedAtMs > 0) {
                timespec now {};
                clock_gettime(CLOCK_REALTIME, &now);
                const double nowMs = static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
                std::printf("shown after %.1f ms\n", nowMs - launchedAtMs);
            }
            std::printf("cpu %.1f ms\n", cpu);
            QApplication::quit();
        });
    }

private:
    bool m_painted = false;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    LabelWindow window(QStringLiteral("Nice to meet you."));
    window.resize(400, 25);
    window.show();
    return app.exec();
}
