#pragma once

#include <QString>

#include <functional>
#include <memory>

class CharacterService;
class ClipPlayer;
class MusicPlayer;
class ShellHost;
class SoundMixer;
class SpeechVoice;

// The services the main window drives for the whole run: the sound devices, the character service and the
// speech voices. main() builds the real ones; tests build them over a silent mixer with fake voices. They must
// outlive the main window.
struct MainServices
{
    SoundMixer *mixer = nullptr;
    MusicPlayer *music = nullptr; // the background-music device
    ClipPlayer *clips = nullptr; // the wave-audio device for recorded voice and recordings
    CharacterService *characters = nullptr; // the character-animation service
    ShellHost *shell = nullptr; // the command menu, the settings dialog and the other windows above the main window
    // Creates a new speech voice object (the Chinese and the English voice are two of them).
    std::function<std::unique_ptr<SpeechVoice>()> newVoice;
    // Starts, on worker threads, what the services need soon after the start (the sound device, the speech
    // engine). The main window calls it once the splash shows: before that the main thread needs the machine to
    // itself, and everything also starts by itself at its first use.
    std::function<void()> warmUp;
    // Called with the name of each start-up and shutdown step as it runs; tests record the order.
    std::function<void(const QString &step)> trace;

    static MainServices &current();
    static void setCurrent(MainServices *services);
};
