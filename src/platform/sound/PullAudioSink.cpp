/*
 * Pulls the mix into a new vector; a zero or negative frame count gives an empty one.
 */
#include "platform/sound/PullAudioSink.h"

#include "platform/sound/SoundMixer.h"

#include <algorithm>

PullAudioSink::PullAudioSink(SoundMixer &mixer)
    : m_mixer(mixer)
{ }

std::vector<float> PullAudioSink::render(int frames)
{
    std::vector<float> out(static_cast<size_t>(std::max(frames, 0)) * SoundMixer::Channels);
    m_mixer.render(out.data(), frames);
    return out;
}
