/*
 * Runs the program's main window on a temporary data folder and lends it to the registered
 * benchmarks. The constructor lays out the folder, fills in the services and makes them current
 * before it asks for the form. If either step fails, the window stays null and the benchmarks
 * still run.
 */
#include "ProgramWindow.h"

#include "mainwindow/frmMarvolen.h"
#include "platform/DataFolder.h"
#include "shell/ShellWindows.h"
#include "startup/ModPublic.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>
#include <cstdio>

ProgramWindow::ProgramWindow()
{
    qputenv("MARVOLEN_HOME", m_home.path().toUtf8());
    qputenv("MARVOLEN_SHARE", MARVOLEN_SHARE_DIR_BUILD);
    if (!DataFolder::layOut(&m_error))
        return;
    m_characters = std::make_unique<CharacterService>(ModPublic::GetCharacterDir(), &m_characterVoice);
    m_services.mixer = &m_mixer;
    m_services.music = &m_music;
    m_services.clips = &m_clips;
    m_services.characters = m_characters.get();
    m_services.shell = &m_shell;
    m_services.newVoice = [this] {
        return std::make_unique<EspeakSpeechVoice>(m_mixer);
    };
    MainServices::setCurrent(&m_services);
    frmMarvolen &main = form<frmMarvolen>();
    // m_window stays null on this path even if the form is still loaded, so the destructor asks
    // isFormLoaded instead of testing m_window.
    if (main.isEnding()) {
        m_error = QStringLiteral("the start-up ended the program");
        return;
    }
    main.session().stopCycle();
    main.setAutoHide(false);
    m_window = &main;
}

// No event loop is running here to carry out deleteLater calls, so the pending deletions are sent
// by hand while the services still exist.
ProgramWindow::~ProgramWindow()
{
    if (isFormLoaded<frmMarvolen>())
        form<frmMarvolen>().Unload();
    // Windows go before the services they use.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    MainServices::setCurrent(nullptr);
}

namespace {
frmMarvolen *s_benchmarkWindow = nullptr;
} // namespace

frmMarvolen *benchmarkWindow()
{
    return s_benchmarkWindow;
}

int runBenchmarksOnProgramWindow(int &argc, char **argv, const std::function<void(frmMarvolen &)> &prepare)
{
    benchmark::Initialize(&argc, argv);
    {
        ProgramWindow program;
        if (frmMarvolen *main = program.window())
            prepare(*main);
        else
            std::fprintf(stderr, "the window did not start: %s\n", qPrintable(program.error()));
        // Cleared again before program leaves its scope, so benchmarkWindow() does not return a
        // destroyed window.
        s_benchmarkWindow = program.window();
        benchmark::RunSpecifiedBenchmarks();
        s_benchmarkWindow = nullptr;
    }
    benchmark::Shutdown();
    return 0;
}
