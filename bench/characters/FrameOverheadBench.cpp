// What one painted frame of a translucent, frameless, always-on-top window costs besides its drawing: the window
// is repainted 25 times a second with one of two prepared pictures copied in, and the process's CPU, the X
// server's CPU and the context switches are measured per painted frame.
//
//   bench_frame_overhead <kind> [seconds] [x-server pid] [compositor pid]
//
// kinds: idle (the timer alone, nothing painted), widget-update, widget-repaint, widget-small (update() of a
// 60x60 area), rasterwindow, backingstore (a QWindow with its own QBackingStore flushed by hand).
// QT_XCB_NO_MITSHM=1 in the environment gives the same kinds without shared memory.

#include <QApplication>
#include <QBackingStore>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPaintEvent>
#include <QPainter>
#include <QRasterWindow>
#include <QSurfaceFormat>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <functional>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr int kWidth = 144;
constexpr int kHeight = 180;
constexpr int kFrameMs = 40;
// Covers x 40 to 99 and y 60 to 119, so it lies wholly inside the 144x180 window: 3,600 of its
// 25,920 pixels, about 14 per cent.
const QRect kSmallArea(40, 60, 60, 60);

const Qt::WindowFlags kFlags =
    Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool | Qt::NoDropShadowWindowHint;

QImage makePicture(const QColor &color)
{
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(color);
    painter.setPen(QPen(Qt::black, 3));
    painter.drawEllipse(QRectF(10, 10, kWidth - 20, kHeight - 20));
    return image;
}

struct Pictures
{
    QImage images[2] = { makePicture(QColor(230, 120, 40, 220)), makePicture(QColor(40, 120, 230, 220)) };
    int next = 0;
    int painted = 0;

    // Paints one frame for whichever window kind is running and counts it. Each rectangle serves
    // as both target and source, so window and picture must share the same size and coordinates.
    void drawOver(QPaintDevice *device, const QRegion &region)
    {
        QPainter painter(device);
        // Source mode replaces the pixels together with their alpha. The default mode would blend
        // the translucent picture over whatever the device already holds.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        for (const QRect &rect : region)
            painter.drawImage(rect, images[next], rect);
        // Flips between 0 and 1, so consecutive paints differ in content. The painted count is
        // what main() divides the costs by, and updates merged into one paint count once.
        next ^= 1;
        ++painted;
    }
};

// Built before main() runs, ahead of QApplication. That works because these are QImage objects; a
// QPixmap would need the application first.
Pictures pictures;

class Widget final : public QWidget
{
public:
    Widget()
        : QWidget(nullptr, kFlags)
    {
        // Asks for a window with an alpha channel; it has to be set before show() creates the
        // native window.
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_ShowWithoutActivating);
        resize(kWidth, kHeight);
    }

protected:
    void paintEvent(QPaintEvent *event) override { pictures.drawOver(this, event->region()); }
};

class RasterWindow final : public QRasterWindow
{
public:
    RasterWindow()
    {
        setFlags(kFlags);
        QSurfaceFormat format;
        format.setAlphaBufferSize(8);
        setFormat(format);
        resize(kWidth, kHeight);
    }

protected:
    void paintEvent(QPaintEvent *event) override { pictures.drawOver(this, event->region()); }
};

class BackingStoreWindow final : public QWindow
{
public:
    BackingStoreWindow()
        : m_store(this)
    {
        setSurfaceType(QSurface::RasterSurface);
        setFlags(kFlags);
        QSurfaceFormat format;
        format.setAlphaBufferSize(8);
        setFormat(format);
        resize(kWidth, kHeight);
    }

    void paint(const QRegion &region)
    {
        // Ticks and expose events that find the window not exposed draw nothing and leave the
        // painted count alone.
        if (!isExposed())
            return;
        if (m_store.size() != size())
            m_store.resize(size());
        // The order matters: paintDevice() is valid only between beginPaint and endPaint, and
        // flush must follow endPaint. drawOver's painter is local, so it has ended before endPaint
        // is called.
        m_store.beginPaint(region);
        pictures.drawOver(m_store.paintDevice(), region);
        m_store.endPaint();
        m_store.flush(region);
    }

protected:
    void exposeEvent(QExposeEvent *) override { paint(QRect(QPoint(), size())); }

private:
    QBackingStore m_store;
};

// Running totals, meaningful only as the difference between two samples. The server and compositor
// fields stay 0 when no pid was given.
struct Usage
{
    double processMs = 0;
    double serverMs = 0;
    long switches = 0;
    long serverSwitches = 0;
    double compositorMs = 0;
};

// Time on a CPU of every thread of a process, in ms, from the scheduler's figures (nanoseconds, where
// /proc/<pid>/stat counts whole clock ticks).
double processCpuMs(const QString &pid)
{
    double total = 0;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // The first number in schedstat is the run time in nanoseconds, so 2500000 adds 2.5 ms. A
        // thread that ends between the listing and the open adds nothing.
        QFile file(tasks.filePath(task + QStringLiteral("/schedstat")));
        if (file.open(QIODevice::ReadOnly))
            total += file.readAll().split(' ').value(0).toDouble() / 1e6;
    }
    return total;
}

// Voluntary and involuntary context switches of every thread of a process.
long processSwitches(const QString &pid)
{
    long total = 0;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file(tasks.filePath(task + QStringLiteral("/status")));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : file.readAll().split('\n')) {
            // Two tests are needed because the second name does not start with the first. The text
            // after the colon is trimmed before conversion, as a tab precedes the number.
            if (line.startsWith("voluntary_ctxt_switches") || line.startsWith("nonvoluntary_ctxt_switches"))
                total += line.mid(line.indexOf(':') + 1).trimmed().toLong();
        }
    }
    return total;
}

Usage sample(const QString &serverPid, const QString &compositorPid)
{
    rusage own {};
    getrusage(RUSAGE_SELF, &own);
    Usage usage;
    usage.processMs = static_cast<double>(own.ru_utime.tv_sec + own.ru_stime.tv_sec) * 1000.0
        + static_cast<double>(own.ru_utime.tv_usec + own.ru_stime.tv_usec) / 1000.0;
    usage.switches = own.ru_nvcsw + own.ru_nivcsw;
    if (!serverPid.isEmpty()) {
        usage.serverMs = processCpuMs(serverPid);
        usage.serverSwitches = processSwitches(serverPid);
    }
    if (!compositorPid.isEmpty())
        usage.compositorMs = processCpuMs(compositorPid);
    return usage;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString kind = args.value(1, QStringLiteral("widget-update"));
    const int seconds = args.value(2, QStringLiteral("30")).toInt();
    const QString serverPid = args.value(3);
    const QString compositorPid = args.value(4);

    std::unique_ptr<Widget> widget;
    std::unique_ptr<RasterWindow> rasterWindow;
    std::unique_ptr<BackingStoreWindow> storeWindow;
    std::function<void()> frame;
    if (kind == QLatin1String("rasterwindow")) {
        rasterWindow = std::make_unique<RasterWindow>();
        rasterWindow->setPosition(300, 300);
        rasterWindow->show();
        // update() marks the window dirty and asks for an update request; requestUpdate() alone paints nothing.
        frame = [&] {
            rasterWindow->update();
        };
    } else if (kind == QLatin1String("backingstore")) {
        storeWindow = std::make_unique<BackingStoreWindow>();
        storeWindow->setPosition(300, 300);
        storeWindow->show();
        frame = [&] {
            storeWindow->paint(QRect(0, 0, kWidth, kHeight));
        };
    } else {
        // Every remaining kind uses the plain widget. A name that matches none of the tests below
        // runs with update(), as widget-update does, but is printed as typed.
        widget = std::make_unique<Widget>();
        widget->move(300, 300);
        widget->show();
        if (kind == QLatin1String("widget-repaint"))
            frame = [&] {
                // repaint() paints inside the timer's call, whereas update() only posts a request
                // that the event loop handles later and may merge with others.
                widget->repaint();
            };
        else if (kind == QLatin1String("widget-small"))
            frame = [&] {
                widget->update(kSmallArea);
            };
        else if (kind == QLatin1String("idle"))
            frame = [] {};
        else
            frame = [&] {
                widget->update();
            };
    }

    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(kFrameMs);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        frame();
    });

    Usage start;
    int paintedAtStart = 0;
    int ticks = 0;
    QElapsedTimer wall;
    // A second to settle (the window mapped, the first exposes painted), then the measured span.
    QTimer::singleShot(1000, [&] {
        // The baseline is taken before the timer starts, so the first frame is inside the measured
        // span and the earlier exposes are not.
        start = sample(serverPid, compositorPid);
        paintedAtStart = pictures.painted;
        wall.start();
        timer.start();
        // Connected in the same call that starts the timer, so no tick goes uncounted: the event
        // loop runs again only after this returns.
        QObject::connect(&timer, &QTimer::timeout, [&] {
            ++ticks;
        });
    });
    QTimer::singleShot(1000 + seconds * 1000, [&] {
        timer.stop();
        // An update() from the last tick may still be waiting; handling it here gets its paint
        // counted before the closing sample.
        app.processEvents();
        const Usage end = sample(serverPid, compositorPid);
        const int painted = pictures.painted - paintedAtStart;
        // With idle nothing is painted, so the tick count divides instead: 30 seconds at 40 ms are
        // about 750 ticks.
        const double per = painted > 0 ? painted : ticks;
        // Milliseconds become microseconds per frame: 150 ms over 750 frames print as 200.0. The
        // mitshm field tells only whether the variable is set.
        std::printf("kind=%s mitshm=%s ticks=%d painted=%d wall_ms=%lld proc_us=%.1f x_us=%.1f sum_us=%.1f "
                    "csw=%.2f x_csw=%.2f comp_us=%.1f\n",
            qPrintable(kind),
            qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM") ? "no" : "yes",
            ticks,
            painted,
            static_cast<long long>(wall.elapsed()),
            (end.processMs - start.processMs) * 1000.0 / per,
            (end.serverMs - start.serverMs) * 1000.0 / per,
            (end.processMs - start.processMs + end.serverMs - start.serverMs) * 1000.0 / per,
            static_cast<double>(end.switches - start.switches) / per,
            static_cast<double>(end.serverSwitches - start.serverSwitches) / per,
            (end.compositorMs - start.compositorMs) * 1000.0 / per);
        app.quit();
    });
    return app.exec();
}
