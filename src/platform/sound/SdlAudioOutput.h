#pragma once

#include "platform/sound/AudioOutput.h"

#include <memory>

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
    void close() override;
    bool isOpen() const override { return m_device != 0; }
    // True when no sound device could be opened and the output runs on SDL's silent driver: everything plays,
    // in real time, but nothing is heard.
    bool isSilent() const { return m_silent; }

private:
    static void callback(void *userData, unsigned char *stream, int length);

    SoundMixer &m_mixer;
    std::unique_ptr<SdlAudioSubsystem> m_sdl;
    unsigned int m_device = 0;
    bool m_silent = false;
};
