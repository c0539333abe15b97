#pragma once

#include "platform/sound/AudioOutput.h"

#include <vector>

class SoundMixer;

// An output without a device or a clock: the caller pulls the mix when it wants it. Used to render faster than
// real time (exports, tests).
class PullAudioSink final : public AudioOutput
{
public:
    explicit PullAudioSink(SoundMixer &mixer);

    bool open(QString * = nullptr) override
    {
        m_open = true;
        return true;
    }
    void close() override { m_open = false; }
    bool isOpen() const override { return m_open; }

    // Renders the next frames of the mix (interleaved stereo at SoundMixer::SampleRate).
    std::vector<float> render(int frames);

private:
    SoundMixer &m_mixer;
    bool m_open = false;
};
