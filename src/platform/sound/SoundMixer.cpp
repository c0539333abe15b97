/*
 * Mixes the playing sources into one interleaved stereo stream, scaled by the volume of each sound
 * kind. An output pulls it through render() while other threads may add or remove sources; m_lock
 * guards what they share. Adding a source or tap clears m_idle and calls the wake handler, and
 * each render() that produces frames works m_idle out afresh.
 */
#include "platform/sound/SoundMixer.h"

#include <QMetaObject>
#include <QMutexLocker>

#include <algorithm>

namespace {
int kindIndex(SoundKind kind)
{
    return static_cast<int>(kind);
}

float clampVolume(double v)
{
    return static_cast<float>(std::clamp(v, 0.0, 1.0));
}
} // namespace

SoundMixer::SoundMixer(QObject *parent)
    : QObject(parent)
{
    for (auto &v : m_volumes)
        v = { 1.0f, 1.0f };
}

SoundMixer::~SoundMixer() = default;

SoundMixer::SourceId SoundMixer::addSource(SoundKind kind, std::shared_ptr<MixerSource> source)
{
    SourceId id = 0;
    std::function<void()> wake;
    {
        QMutexLocker locker(&m_lock);
        id = m_nextId++;
        m_sources.emplace(id, Entry { kind, std::move(source) });
        m_idle = false;
        wake = m_wakeHandler;
    }
    // Called without the lock, since the handler may open a device whose callback needs m_lock in
    // render().
    if (wake)
        wake();
    return id;
}

void SoundMixer::setWakeHandler(std::function<void()> handler)
{
    QMutexLocker locker(&m_lock);
    m_wakeHandler = std::move(handler);
}

void SoundMixer::removeSource(SourceId id)
{
    std::shared_ptr<MixerSource> keep;
    {
        QMutexLocker locker(&m_lock);
        auto it = m_sources.find(id);
        if (it == m_sources.end())
            return;
        keep = std::move(it->second.source);
        m_sources.erase(it);
    }
    // keep is released here, outside the lock, so a source's destructor may take its time.
}

bool SoundMixer::isPlaying(SourceId id) const
{
    QMutexLocker locker(&m_lock);
    return m_sources.contains(id);
}

int SoundMixer::sourceCount() const
{
    QMutexLocker locker(&m_lock);
    return static_cast<int>(m_sources.size());
}

void SoundMixer::setVolume(SoundKind kind, double left, double right)
{
    QMutexLocker locker(&m_lock);
    m_volumes[kindIndex(kind)] = { clampVolume(left), clampVolume(right) };
}

double SoundMixer::leftVolume(SoundKind kind) const
{
    QMutexLocker locker(&m_lock);
    return m_volumes[kindIndex(kind)][0];
}

double SoundMixer::rightVolume(SoundKind kind) const
{
    QMutexLocker locker(&m_lock);
    return m_volumes[kindIndex(kind)][1];
}

// The low word is left and the high word right: 0xFFFF8000 gives left 32768 / 65535, about 0.5,
// and right 1.0.
void SoundMixer::setVolumeValue(SoundKind kind, quint32 value)
{
    setVolume(kind, (value & 0xFFFFu) / 65535.0, (value >> 16) / 65535.0);
}

SoundMixer::TapId SoundMixer::addTap(Tap tap)
{
    TapId id = 0;
    std::function<void()> wake;
    {
        QMutexLocker locker(&m_lock);
        id = m_nextId++;
        m_taps.emplace(id, std::move(tap));
        m_idle = false;
        wake = m_wakeHandler;
    }
    if (wake)
        wake();
    return id;
}

void SoundMixer::removeTap(TapId id)
{
    QMutexLocker locker(&m_lock);
    m_taps.erase(id);
}

void SoundMixer::render(float *out, int frames)
{
    if (frames <= 0)
        return;
    std::fill(out, out + static_cast<size_t>(frames) * Channels, 0.0f);
    std::vector<SourceId> ended;
    std::vector<std::shared_ptr<MixerSource>> released;
    {
        QMutexLocker locker(&m_lock);
        m_scratch.resize(static_cast<size_t>(frames) * Channels);
        for (auto &[id, entry] : m_sources) {
            // A short result means the source has ended: with 300 of 1024 frames, 300 are mixed
            // and the rest adds nothing. A negative result counts as 0.
            const int produced = std::clamp(entry.source->render(m_scratch.data(), frames), 0, frames);
            const auto &volume = m_volumes[kindIndex(entry.kind)];
            for (int i = 0; i < produced; ++i) {
                out[2 * i] += m_scratch[2 * i] * volume[0];
                out[2 * i + 1] += m_scratch[2 * i + 1] * volume[1];
            }
            if (produced < frames)
                ended.push_back(id);
        }
        // Erasing inside the loop above would invalidate its iterator. The sources move to
        // released, so their destructors run after the lock is gone.
        for (SourceId id : ended) {
            auto it = m_sources.find(id);
            released.push_back(std::move(it->second.source));
            m_sources.erase(it);
        }
        // Two sources at 0.8 add up to 1.6 and are cut to 1.0; the taps run afterwards and receive
        // the clipped mix.
        for (size_t i = 0; i < static_cast<size_t>(frames) * Channels; ++i)
            out[i] = std::clamp(out[i], -1.0f, 1.0f);
        for (auto &[tapId, tap] : m_taps)
            tap(out, frames);
        m_renderedFrames += frames;
        m_idle = m_sources.empty() && m_taps.empty();
    }
    // Queued, so listeners run on the mixer's thread without m_lock and may call the mixer again;
    // isPlaying(id) is already false by then.
    for (SourceId id : ended)
        QMetaObject::invokeMethod(
            this,
            [this, id] {
                emit sourceFinished(id);
            },
            Qt::QueuedConnection);
}
