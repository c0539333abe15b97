#include "mainwindow/MainServices.h"
#include "mainwindow/frmMarvolen.h"
#include "platform/Clock.h"
#include "platform/DataFolder.h"
#include "platform/Prompt.h"
#include "platform/QtChinese.h"
#include "platform/QuitSignals.h"
#include "platform/SingleInstance.h"
#include "platform/characters/CharacterService.h"
#include "platform/sound/ClipPlayer.h"
#include "platform/sound/EspeakEngine.h"
#include "platform/sound/EspeakSpeechVoice.h"
#include "platform/sound/MusicPlayer.h"
#include "platform/sound/SdlAudioOutput.h"
#include "platform/sound/SoundMixer.h"
#include "platform/wallpaper/DesktopWallpaper.h"
#include "shell/ShellWindows.h"
#include "startup/ModPublic.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QScreen>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <sys/resource.h>

namespace {

// The system clock that also counts how long the program waited on purpose (the start-up's waits), to the
// microsecond. A timer's task knows how long it actually waited for its turn while it runs.
class StopwatchClock final : public Clock
{
public:
    StopwatchClock() { m_stopwatch.start(); }

    qint64 msecs() const override { return m_clock.msecs(); }
    QDateTime now() const override { return m_clock.now(); }
    TaskId callAfter(qint64 delayMs, std::function<void()> task) override
    {
        const qint64 armedAt = m_stopwatch.nsecsElapsed();
        return m_clock.callAfter(delayMs, [this, armedAt, task = std::move(task)] {
            const qint64 outer = m_runningTaskWaitNs;
            m_runningTaskWaitNs = m_stopwatch.nsecsElapsed() - armedAt;
            task();
            m_runningTaskWaitNs = outer;
        });
    }
    void cancel(TaskId id) override { m_clock.cancel(id); }
    void waitPumping(qint64 delayMs) override
    {
        const qint64 start = m_stopwatch.nsecsElapsed();
        m_clock.waitPumping(delayMs);
        m_waitedNs += m_stopwatch.nsecsElapsed() - start;
    }

    // The waits of waitPumping so far.
    qint64 waitedNs() const { return m_waitedNs; }
    // How long the running timer task waited from being set to being run (0 outside one): a delay counts as it
    // actually elapsed, as the pumped waits do.
    qint64 runningTaskWaitNs() const { return m_runningTaskWaitNs; }

private:
    SystemClock m_clock;
    QElapsedTimer m_stopwatch;
    qint64 m_waitedNs = 0;
    qint64 m_runningTaskWaitNs = 0;
};

// Time since the launch for the start-up benchmark. The benchmark script hands over the moment it started the
// process (MARVOLEN_BENCH_T0, ms since the epoch, fractions allowed), so that loading the program counts. The wall
// clock serves only for that short stretch up to main(): from there on the time is read from the monotonic clock, as
// the built-in waits are, because the wall clock may be slewed (0.5 % has been seen) and over the seconds of the
// built-in waits that alone would add tens of milliseconds.
class LaunchClock
{
public:
    LaunchClock()
    {
        m_sinceMain.start();
        const double launchedAtMs = qEnvironmentVariable("MARVOLEN_BENCH_T0").toDouble();
        if (launchedAtMs > 0) {
            timespec now {};
            clock_gettime(CLOCK_REALTIME, &now);
            const double nowMs = static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
            m_atMainNs = std::max<qint64>(0, static_cast<qint64>((nowMs - launchedAtMs) * 1e6));
        }
    }

    // When main() was entered, in ns since the launch (0 when the launch time was not given).
    qint64 mainEnteredAtNs() const { return m_atMainNs; }
    qint64 sinceLaunchNs() const { return m_atMainNs + m_sinceMain.nsecsElapsed(); }

private:
    QElapsedTimer m_sinceMain;
    qint64 m_atMainNs = 0;
};

// This session's desktop wallpaper, through the desktop's own tools, as the program's wallpaper service while it
// runs.
class SessionWallpaper
{
public:
    SessionWallpaper()
        : m_service(DesktopWallpaperService::forThisSession())
    {
        WallpaperService::setCurrent(m_service.get());
    }
    ~SessionWallpaper() { WallpaperService::setCurrent(nullptr); }
    SessionWallpaper(const SessionWallpaper &) = delete;
    SessionWallpaper &operator=(const SessionWallpaper &) = delete;

private:
    std::unique_ptr<DesktopWallpaperService> m_service;
};

double toMs(qint64 ns)
{
    return static_cast<double>(ns) / 1e6;
}

// CPU time of the whole process so far (every thread, and any process it started and waited for), in ms.
double processCpuMs()
{
    double ms = 0;
    for (const int who : { RUSAGE_SELF, RUSAGE_CHILDREN }) {
        rusage usage {};
        if (getrusage(who, &usage) == 0) {
            ms += static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
                + static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
        }
    }
    return ms;
}

} // namespace

int main(int argc, char *argv[])
{
    const LaunchClock launchClock;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Marvolen"));
    QApplication::setQuitOnLastWindowClosed(false);
    installQtChineseTexts();
    // Qt's raster engine hands the spans of every larger fill to the global thread pool, one task per core, and
    // waits for them: each repaint of a character or the window then wakes every core. The program's windows are
    // small, so one helper thread draws them as fast and wakes one core instead of all.
    QThreadPool::globalInstance()->setMaxThreadCount(1);

    QStringList args = QApplication::arguments().mid(1);
    // --self-test: start, show the window and quit after half a second (the smoke test).
    const bool selfTest = args.removeAll(QStringLiteral("--self-test")) > 0;
    // --screenshot <file>: save a picture of the whole screen some seconds after the start-up, then quit (for
    // checking the windows by eye under a virtual display).
    QString screenshotFile;
    if (const qsizetype i = args.indexOf(QStringLiteral("--screenshot")); i >= 0 && i + 1 < args.size()) {
        screenshotFile = args.at(i + 1);
        args.remove(i, 2);
    }
    // --startup-benchmark: quit as soon as the first sentence is shown and print how long the start-up took
    // apart from its built-in waits (the splash, the characters' greeting and the cycle's first delay), and the
    // CPU time the whole process used up to then, which no moving of work can hide.
    const bool startupBenchmark = args.removeAll(QStringLiteral("--startup-benchmark")) > 0;
    // --after <ms>: how long after the start-up the screenshot is taken (1500 ms unless given).
    int screenshotDelay = 1500;
    if (const qsizetype i = args.indexOf(QStringLiteral("--after")); i >= 0 && i + 1 < args.size()) {
        screenshotDelay = std::max(0, args.at(i + 1).toInt());
        args.remove(i, 2);
    }

    if (QFileInfo::exists(QStringLiteral(MARVOLEN_SHARE_DIR_BUILD)))
        DataFolder::setSharePath(QStringLiteral(MARVOLEN_SHARE_DIR_BUILD));

    SingleInstance instance;
    const QString commandLine = args.join(QLatin1Char(' '));
    if (instance.isFirst()) {
        QString error;
        if (!DataFolder::layOut(&error)) {
            MsgBox(error, MsgBoxStyle::Critical, QStringLiteral("Marvolen-错误提示"));
            return 1;
        }
        ModPublic::CheckSettingsFile();
        // Temporaries of writers killed part-way are removed off the main thread: the folders may be large.
        QThreadPool::globalInstance()->start([] {
            DataFolder::removeLeftoverTemporaries();
        });
    }

    // It remembers the learner's own picture in the data folder, laid out above.
    const SessionWallpaper wallpaper;
    // The sound and character services live as long as the program; the mixer outlives its output.
    SoundMixer mixer;
    SdlAudioOutput output(mixer);
    MusicPlayer music(mixer);
    ClipPlayer clips(mixer);
    EspeakSpeechVoice characterVoice(mixer);
    CharacterService characters(ModPublic::GetCharacterDir(), &characterVoice);
    MainServices services;
    services.mixer = &mixer;
    services.music = &music;
    services.clips = &clips;
    services.characters = &characters;
    ShellWindows shell;
    services.shell = &shell;
    services.newVoice = [&mixer] {
        return std::make_unique<EspeakSpeechVoice>(mixer);
    };
    // The device and the speech engine start on worker threads while the splash shows: the first window needs
    // no sound, and their loading would slow the main thread down before it.
    services.warmUp = [&output] {
        output.openInBackground();
        EspeakEngine::warmUp();
    };
    MainServices::setCurrent(&services);

    StopwatchClock stopwatch;
    if (startupBenchmark) {
        Clock::setCurrent(&stopwatch);
        // Each start-up step with its time since the launch and the CPU time used so far, to see where the start-up
        // goes.
        services.trace = [&launchClock, &stopwatch](const QString &step) {
            std::fprintf(stderr,
                "step %-18s at %9.3f ms (waited %.3f ms, cpu %.3f ms)\n",
                qPrintable(step),
                toMs(launchClock.sinceLaunchNs()),
                toMs(stopwatch.waitedNs()),
                processCpuMs());
        };
        std::fprintf(stderr, "step %-18s at %9.3f ms\n", "main entered", toMs(launchClock.mainEnteredAtNs()));
        services.trace(QStringLiteral("services ready"));
    }

    const bool goesOn = ModPublic::Main(commandLine, !instance.isFirst(), [] {
        form<frmMarvolen>().show();
        return true;
    });
    if (!goesOn)
        return 0;
    if (form<frmMarvolen>().isEnding())
        return 1;
    QObject::connect(&form<frmMarvolen>(), &QObject::destroyed, &app, &QApplication::quit);
    // Log-out, shutdown or Ctrl+C end the program as its exit does, with the settings saved.
    QuitSignals quitSignals;
    QObject::connect(&quitSignals, &QuitSignals::quitRequested, &app, &QApplication::quit);
    if (selfTest)
        QTimer::singleShot(500, &app, &QApplication::quit);
    if (startupBenchmark) {
        QObject::connect(
            &form<frmMarvolen>(),
            &frmMarvolen::sentenceDisplayed,
            &app,
            [&] {
                // The first sentence shows in the cycle's first tick, the built-in delay after the scene opened.
                const double cpu = processCpuMs();
                const qint64 total = launchClock.sinceLaunchNs();
                const qint64 waits = stopwatch.waitedNs() + stopwatch.runningTaskWaitNs();
                std::printf("startup: total %.1f ms, built-in waits %.1f ms, work %.1f ms, cpu %.1f ms\n",
                    toMs(total),
                    toMs(waits),
                    toMs(total - waits),
                    cpu);
                std::fflush(stdout);
                // Quit once the running tick has finished, as a learner's exit would.
                QTimer::singleShot(0, &app, &QApplication::quit);
            },
            Qt::SingleShotConnection);
    }
    if (!screenshotFile.isEmpty()) {
        QTimer::singleShot(screenshotDelay, &app, [&app, screenshotFile] {
            if (QScreen *screen = QGuiApplication::primaryScreen())
                screen->grabWindow(0).save(screenshotFile);
            app.quit();
        });
    }
    const int code = app.exec();
    if (isFormLoaded<frmMarvolen>())
        form<frmMarvolen>().Unload();
    // Windows go before the services they use.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    MainServices::setCurrent(nullptr);
    Clock::setCurrent(nullptr);
    return code;
}
