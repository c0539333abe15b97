#pragma once

#include "mainwindow/MainServices.h"
#include "platform/characters/CharacterService.h"
#include "platform/sound/ClipPlayer.h"
#include "platform/sound/EspeakSpeechVoice.h"
#include "platform/sound/MusicPlayer.h"
#include "platform/sound/SoundMixer.h"
#include "shell/ShellWindows.h"

#include <QTemporaryDir>

#include <functional>
#include <memory>

class frmMarvolen;

// The floating window started as the program starts it: a fresh data folder laid out from the starter library,
// the real sound services (without a sound device), speech and characters, and the whole start-up with its splash.
// The sentence cycle is then stopped, so that a benchmark drives the window itself. Needs a QApplication.
class ProgramWindow
{
public:
    ProgramWindow();
    ~ProgramWindow();
    ProgramWindow(const ProgramWindow &) = delete;
    ProgramWindow &operator=(const ProgramWindow &) = delete;

    // Null when the data folder could not be laid out or the start-up ended the program.
    frmMarvolen *window() const { return m_window; }
    const QString &error() const { return m_error; }

private:
    QTemporaryDir m_home;
    SoundMixer m_mixer;
    MusicPlayer m_music { m_mixer };
    ClipPlayer m_clips { m_mixer };
    EspeakSpeechVoice m_characterVoice { m_mixer };
    std::unique_ptr<CharacterService> m_characters;
    ShellWindows m_shell;
    MainServices m_services;
    frmMarvolen *m_window = nullptr;
    QString m_error;
};

// The main() of a benchmark on the program's window, after its QApplication: starts the window, lets prepare ready
// it (when it started), runs the registered benchmarks and closes the window. The benchmarks reach the window
// through benchmarkWindow(), null (they skip) when it did not start.
int runBenchmarksOnProgramWindow(int &argc, char **argv, const std::function<void(frmMarvolen &)> &prepare);
frmMarvolen *benchmarkWindow();
