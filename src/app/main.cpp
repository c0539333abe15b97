#include "mainwindow/MainServices.h"
#include "mainwindow/frmMarvolen.h"
#include "platform/Clock.h"
#include "platform/DataFolder.h"
#include "platform/ProgramEnd.h"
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

// The options of a run for testing and measuring, taken off the command line; the rest is the program's own.
struct RunOptions
{
    bool selfTest = false;
    QString screenshotFile;
    int screenshotDelay = 1500;
    bool startupBenchmark = false;
    QString commandLine; // what is left, as the program reads it
};

RunOptions readRunOptions(QStringList args)
{
    RunOptions options;
    // --self-test: start, show the window and quit after half a second (the smoke test).
    options.selfTest = args.removeAll(QStringLiteral("--self-test")) > 0;
    // --screenshot <file>: save a picture of the whole screen some seconds after the start-up, then quit (for
    // checking the windows by eye under a virtual display).
    if (const qsizetype i = args.indexOf(QStringLiteral("--screenshot")); i >= 0 && i + 1 < args.size()) {
        options.screenshotFile = args.at(i + 1);
        args.remove(i, 2);
    }
    // --startup-benchmark: quit as soon as the first sentence is shown and print how long the start-up took
    // apart from its built-in waits (the splash, the characters' greeting and the cycle's first delay), and the
    // CPU time the whole process used up to then, which no moving of work can hide.
    options.startupBenchmark = args.removeAll(QStringLiteral("--startup-benchmark")) > 0;
    // --after <ms>: how long after the start-up the screenshot is taken (1500 ms unless given).
    if (const qsizetype i = args.indexOf(QStringLiteral("--after")); i >= 0 && i + 1 < args.size()) {
        options.screenshotDelay = std::max(0, args.at(i + 1).toInt());
        args.remove(i, 2);
    }
    options.commandLine = args.join(QLatin1Char(' '));
    return options;
}

// The first instance lays out the data folder and checks the settings file; false, after saying why, when the
// folder cannot be made.
bool prepareDataFolder()
{
    QString error;
    if (!DataFolder::layOut(&error)) {
        MsgBox(error, MsgBoxStyle::Critical, QStringLiteral("Marvolen-错误提示"));
        return false;
    }
    ModPublic::CheckSettingsFile();
    // Temporaries of writers killed part-way are removed off the main thread: the folders may be large.
    QThreadPool::globalInstance()->start([] {
        DataFolder::removeLeftoverTemporaries();
    });
    return true;
}

// The services the program runs on, made once the data folder is laid out and kept as long as the program runs.
class ProgramServices
{
public:
    ProgramServices()
        : m_output(m_mixer)
        , m_music(m_mixer)
        , m_clips(m_mixer)
        , m_characterVoice(m_mixer)
        , m_characters(ModPublic::GetCharacterDir(), &m_characterVoice)
    {
        m_services.mixer = &m_mixer;
        m_services.music = &m_music;
        m_services.clips = &m_clips;
        m_services.characters = &m_characters;
        m_services.shell = &m_shell;
        m_services.newVoice = [this] {
            return std::make_unique<EspeakSpeechVoice>(m_mixer);
        };
        // The sound libraries and the speech engine start on worker threads while the splash shows: the first
        // window needs no sound, and their loading would slow the main thread down before it. The device itself
        // opens at the first sound: nothing plays during the splash, and a device opened then would only stop for
        // the silence before the first sound came.
        m_services.warmUp = [this] {
            m_output.prepareInBackground();
            EspeakEngine::warmUp();
        };
    }
    ProgramServices(const ProgramServices &) = delete;
    ProgramServices &operator=(const ProgramServices &) = delete;

    MainServices &services() { return m_services; }

private:
    // It remembers the learner's own picture in the data folder.
    const SessionWallpaper m_wallpaper;
    // The sound and character services live as long as the program; the mixer outlives its output.
    SoundMixer m_mixer;
    SdlAudioOutput m_output;
    MusicPlayer m_music;
    ClipPlayer m_clips;
    EspeakSpeechVoice m_characterVoice;
    CharacterService m_characters;
    MainServices m_services;
    ShellWindows m_shell;
};

// Each start-up step with its time since the launch and the CPU time used so far, to see where the start-up goes.
void traceStartupSteps(MainServices &services, const LaunchClock &launchClock, const StopwatchClock &stopwatch)
{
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

// Prints the start-up's figures once the first sentence shows, and quits.
void reportStartupAtFirstSentence(QApplication &app, const LaunchClock &launchClock, const StopwatchClock &stopwatch)
{
    QObject::connect(
        &form<frmMarvolen>(),
        &frmMarvolen::sentenceDisplayed,
        &app,
        [&app, &launchClock, &stopwatch] {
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

    const RunOptions options = readRunOptions(QApplication::arguments().mid(1));
    if (QFileInfo::exists(QStringLiteral(MARVOLEN_SHARE_DIR_BUILD)))
        DataFolder::setSharePath(QStringLiteral(MARVOLEN_SHARE_DIR_BUILD));

    SingleInstance instance;
    if (instance.isFirst() && !prepareDataFolder())
        return 1;

    ProgramServices program;
    MainServices &services = program.services();
    MainServices::setCurrent(&services);

    StopwatchClock stopwatch;
    if (options.startupBenchmark) {
        Clock::setCurrent(&stopwatch);
        traceStartupSteps(services, launchClock, stopwatch);
    }

    const bool goesOn = ModPublic::Main(options.commandLine, !instance.isFirst(), [] {
        form<frmMarvolen>().show();
        return true;
    });
    if (!goesOn)
        return 0;
    if (form<frmMarvolen>().isEnding())
        return 1;
    QObject::connect(&form<frmMarvolen>(), &QObject::destroyed, &app, &QApplication::quit);
    // Log-out, shutdown or Ctrl+C end the program without its question and without any message box: open boxes
    // and dialogs close, every loop ends, and below the windows close before the floating window saves the
    // settings and closes the libraries. A second signal ends the program at once.
    QuitSignals quitSignals;
    QObject::connect(&quitSignals, &QuitSignals::quitRequested, &app, [] {
        ProgramEnd::endOnRequest();
    });
    if (options.selfTest)
        QTimer::singleShot(500, &app, &QApplication::quit);
    if (options.startupBenchmark)
        reportStartupAtFirstSentence(app, launchClock, stopwatch);
    if (!options.screenshotFile.isEmpty()) {
        QTimer::singleShot(options.screenshotDelay, &app, [&app, file = options.screenshotFile] {
            if (QScreen *screen = QGuiApplication::primaryScreen())
                screen->grabWindow(0).save(file);
            app.quit();
        });
    }
    const int code = app.exec();
    if (ProgramEnd::isEndingOnRequest())
        ProgramEnd::unloadWindows(isFormLoaded<frmMarvolen>() ? &form<frmMarvolen>() : nullptr);
    else if (isFormLoaded<frmMarvolen>())
        form<frmMarvolen>().Unload();
    // Windows go before the services they use.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    MainServices::setCurrent(nullptr);
    Clock::setCurrent(nullptr);
    return code;
}
