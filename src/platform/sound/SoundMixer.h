#pragma once

#include <QMutex>
#include <QObject>

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <vector>

// What kind of sound a source is: each kind has its own volume, as the old wave and MIDI output volumes did.
enum class SoundKind
{
    Speech,
    Clip,
    Music
};

// One producer of sound in the mixer. render() is called on the output's thread with the mixer locked.
class MixerSource
{
public:
    virtual ~MixerSource() = default;
    // Writes up to frames interleaved stereo frames at SoundMixer::SampleRate into out. Returning fewer frames
    // than asked means the source has ended; it is then removed and its end reported.
    virtual int render(float *out, int frames) = 0;
};

// The program's one output stream: mixes every playing source, applies the volume of its kind and hands the result
// to the output device and to any taps. Thread-safe; the device pulls render() from its own thread.
class SoundMixer : public QObject
{
    Q_OBJECT

public:
    static constexpr int SampleRate = 44100;
    static constexpr int Channels = 2;

    using SourceId = quint64;
    using TapId = quint64;
    // Receives the mixed output, interleaved stereo at SampleRate, on the output's thread with the mixer locked:
    // it must not call back into the mixer.
    using Tap = std::function<void(const float *samples, int frames)>;

    explicit SoundMixer(QObject *parent = nullptr);
    ~SoundMixer() override;

    SourceId addSource(SoundKind kind, std::shared_ptr<MixerSource> source);
    // Removes a source without reporting an end. Once this returns the source is no longer rendered.
    void removeSource(SourceId id);
    bool isPlaying(SourceId id) const;
    // Number of sources playing now.
    int sourceCount() const;

    // Volume of one kind of sound, 0.0 (silent) to 1.0 (full), per channel.
    void setVolume(SoundKind kind, double left, double right);
    double leftVolume(SoundKind kind) const;
    double rightVolume(SoundKind kind) const;
    // The old device volume value: the low 16 bits are the left level, the high 16 bits the right one, 0 to 65535.
    void setVolumeValue(SoundKind kind, quint32 value);

    TapId addTap(Tap tap);
    void removeTap(TapId id);

    // True when the mix has nothing to play: no source and no tap since the last render. An output may then
    // stop pulling until the wake handler runs.
    bool isIdle() const { return m_idle.load(); }
    // Runs after each addSource() and addTap(), on the adding thread and outside the mixer's lock, so an output
    // that stopped for silence starts again for the new sound. Empty to remove.
    void setWakeHandler(std::function<void()> handler);

    // Mixes the next frames into out (interleaved stereo). Called by the output device.
    void render(float *out, int frames);
    // Frames handed to the output so far: the playback position.
    qint64 renderedFrames() const { return m_renderedFrames.load(); }

signals:
    // A source played to its end (queued to the mixer's thread).
    void sourceFinished(SoundMixer::SourceId id);

private:
    struct Entry
    {
        SoundKind kind;
        std::shared_ptr<MixerSource> source;
    };

    mutable QMutex m_lock;
    std::map<SourceId, Entry> m_sources;
    std::map<TapId, Tap> m_taps;
    std::array<std::array<float, 2>, 3> m_volumes {};
    std::vector<float> m_scratch;
    SourceId m_nextId = 1;
    std::atomic<qint64> m_renderedFrames { 0 };
    std::atomic<bool> m_idle { true };
    std::function<void()> m_wakeHandler;
};
