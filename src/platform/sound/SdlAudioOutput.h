#pragma once

#include "platform/sound/AudioOutput.h"

#include <memory>
#include <thread>

class SoundMixer;
class SdlAudioSubsystem;

// The default sound device through SDL2; its callback pulls the mixer on SDL's audio thread. When no device can
// be opened it falls back to SDL's silent driver, so playback still takes its time and ends.
class SdlAudioOutput final : public AudioOutput
{
public:
    // The mixer must outlive the output.
    explicit SdlAudioOutput(SoundMixer &mixer);
    ~SdlAudioOutput() override;

    bool open(QString *errorMessage = nullptr) override;
    // Opens the device as open() does, but on a worker thread: loading SDL and reaching the sound server take
    // long enough to be felt at the program's start. Sources added to the mixer meanwhile sound once the device
    // runs. Every other member waits for the worker first; an open() after a failed one tries again.
    void openInBackground();
    void close() override;
    bool isOpen() const override;
    // True when no sound device could be opened and the output runs on SDL's silent driver: everything plays,
    // in real time, but nothing is heard.
    bool isSilent() const;

private:
    static void callback(void *userData, unsigned char *stream, int length);
    bool openDevice(QString *errorMessage);
    // Joins the worker of openInBackground(), if any; its results are then visible to this thread.
    void waitForBackgroundOpen() const;

    SoundMixer &m_mixer;
    std::unique_ptr<SdlAudioSubsystem> m_sdl;
    unsigned int m_device = 0;
    bool m_silent = false;
    mutable std::thread m_opening;
};
