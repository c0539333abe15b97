/*
 * Reads a stretch of a WAV file, converts it whole to the mixer's format and adds it to the mixer
 * as a source. m_source holds that source's id, 0 when no clip plays, and ties the mixer's end
 * signal to the current clip.
 */
#include "platform/sound/ClipPlayer.h"

#include "platform/sound/WaveFile.h"

#include <algorithm>
#include <memory>

namespace {

// Plays audio already converted to the mixer's format.
class BufferSource final : public MixerSource
{
public:
    explicit BufferSource(PcmAudio audio)
        : m_audio(std::move(audio))
    { }

    int render(float *out, int frames) override
    {
        // With 1000 frames held and 900 played, a request for 256 copies and returns 100, and the
        // next call returns 0.
        const int n = static_cast<int>(std::min<qint64>(frames, m_audio.frames() - m_position));
        std::copy_n(m_audio.samples.data() + m_position * SoundMixer::Channels, n * SoundMixer::Channels, out);
        m_position += n;
        return n;
    }

private:
    PcmAudio m_audio;
    qint64 m_position = 0;
};

} // namespace

ClipPlayer::ClipPlayer(SoundMixer &mixer, QObject *parent)
    : QObject(parent)
    , m_mixer(mixer)
{
    connect(&m_mixer, &SoundMixer::sourceFinished, this, &ClipPlayer::mixerSourceFinished);
}

ClipPlayer::~ClipPlayer()
{
    stop();
}

bool ClipPlayer::play(const QString &path, qint64 startMs, qint64 endMs, QString *errorMessage)
{
    // Comes before the read, so a file that fails to load still cuts the previous clip.
    stop();
    auto audio = WaveFile::read(path, startMs, endMs, errorMessage);
    if (!audio)
        return false;
    m_source = m_mixer.addSource(SoundKind::Clip,
        std::make_shared<BufferSource>(WaveFile::convert(*audio, SoundMixer::SampleRate, SoundMixer::Channels)));
    return true;
}

void ClipPlayer::stop()
{
    if (m_source != 0) {
        m_mixer.removeSource(m_source);
        m_source = 0;
    }
}

std::optional<qint64> ClipPlayer::lengthMs(const QString &path, QString *errorMessage)
{
    return WaveFile::lengthMs(path, errorMessage);
}

void ClipPlayer::mixerSourceFinished(SoundMixer::SourceId id)
{
    // The end of another source, or a late one for a clip that stop() has dropped, does not match
    // m_source.
    if (id == 0 || id != m_source)
        return;
    // Cleared before the signal, so that a directly connected slot calling play() keeps its new
    // id.
    m_source = 0;
    emit finished();
}
