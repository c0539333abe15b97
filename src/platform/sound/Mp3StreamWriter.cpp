/*
 * Encodes live sound to MP3 as it arrives, either from a mixer tap or from an SDL capture device.
 * prepare() sets up the shared state, then the chosen source calls consume() on its audio thread,
 * which measures peaks, then encodes and writes under the state's lock. Level updates go back to
 * the owner's thread as queued calls. close() and cancel() detach the source before touching the
 * state, so no block arrives while the file is being completed or dropped.
 */
#include "platform/sound/Mp3StreamWriter.h"

#include "platform/AtomicFile.h"
#include "platform/sound/LameEncoder.h"
#include "platform/sound/SdlAudio.h"
#include "platform/sound/SoundLibraryApi.h"

#include <QFile>
#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <vector>

struct Mp3StreamWriter::State
{
    explicit State(const QString &path)
        : output(path)
    { }

    QMutex lock;
    AtomicFile output;
    LameEncoder lame;
    int channels = 2;
    QByteArray buffer;
    std::vector<float> mono;
    // Written by the audio thread and read by the getters on the owner's thread without taking the
    // lock, hence atomic.
    std::atomic<qint64> frames { 0 };
    std::atomic<int> left { 0 };
    std::atomic<int> right { 0 };
    qint64 framesSinceReport = 0;
};

namespace {

int levelOf(float peak)
{
    if (peak <= 0.0f)
        return 0;
    const double db = 20.0 * std::log10(static_cast<double>(peak));
    // A peak of 0.5 is about -6.02 dB, so 93.98 rounds to 94. Peaks above 1.0 stay at 100, and
    // -100 dB or less gives 0.
    return static_cast<int>(std::lround(std::clamp(100.0 + db, 0.0, 100.0)));
}

} // namespace

Mp3StreamWriter::Mp3StreamWriter(SoundMixer &mixer, QObject *parent)
    : QObject(parent)
    , m_mixer(mixer)
{ }

Mp3StreamWriter::~Mp3StreamWriter()
{
    cancel();
}

// A capture device open for a recording: closed before the state it writes into goes.
struct Mp3StreamWriter::Capture
{
    // This body runs before the members are destroyed, so sdl is still up when the device closes.
    // No callback runs after SDL_CloseAudioDevice returns, and the state can then go.
    ~Capture()
    {
        if (device != 0) {
            std::lock_guard locker(sdlAudioLock());
            sdl.api()->SDL_CloseAudioDevice(device);
        }
    }
    static void callback(void *userData, unsigned char *stream, int length)
    {
        auto *self = static_cast<Capture *>(userData);
        // SDL passes a length in bytes: with two 4-byte channels 8192 bytes are 1024 frames.
        const int frames = length / static_cast<int>(sizeof(float) * SoundMixer::Channels);
        self->writer->consume(self->state, reinterpret_cast<const float *>(stream), frames);
    }

    SdlAudioSubsystem sdl;
    SDL_AudioDeviceID device = 0;
    Mp3StreamWriter *writer = nullptr;
    State *state = nullptr;
};

bool Mp3StreamWriter::prepare(const QString &path, const Mp3Settings &settings, QString *errorMessage)
{
    cancel();
    auto state = std::make_shared<State>(path);
    state->channels = settings.channels();
    if (!state->lame.init(SoundMixer::SampleRate, settings, errorMessage))
        return false;
    if (!state->output.open(errorMessage))
        return false;
    // The state is published only once encoder and file are both ready, so a failed prepare()
    // leaves the writer not open.
    m_state = state;
    m_lastFrames = 0;
    return true;
}

bool Mp3StreamWriter::open(const QString &path, const Mp3Settings &settings, QString *errorMessage)
{
    if (!prepare(path, settings, errorMessage))
        return false;
    State *raw = m_state.get();
    // The tap runs on the output's thread; close() and cancel() remove it (under the mixer's lock) before the
    // state goes, so raw stays valid for every call.
    m_tap = m_mixer.addTap([this, raw](const float *samples, int frames) {
        consume(raw, samples, frames);
    });
    return true;
}

bool Mp3StreamWriter::openCapture(
    const QString &deviceName, const QString &path, const Mp3Settings &settings, QString *errorMessage)
{
    if (!prepare(path, settings, errorMessage))
        return false;
    auto capture = std::make_unique<Capture>();
    capture->writer = this;
    capture->state = m_state.get();
    if (!capture->sdl.isReady()) {
        cancel();
        if (errorMessage)
            *errorMessage = QStringLiteral("没有合适的录音设备！");
        return false;
    }
    SDL_AudioSpec wanted {};
    wanted.freq = SoundMixer::SampleRate;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = SoundMixer::Channels;
    wanted.samples = 1024;
    wanted.callback = &Capture::callback;
    wanted.userdata = capture.get();
    SDL_AudioSpec obtained {};
    const QByteArray name = deviceName.toUtf8();
    std::unique_lock locker(sdlAudioLock());
    // No change allowed: SDL converts whatever the device delivers into the mixer's format.
    capture->device = capture->sdl.api()->SDL_OpenAudioDevice(name.constData(), 1, &wanted, &obtained, 0);
    if (capture->device == 0) {
        locker.unlock();
        cancel();
        if (errorMessage)
            *errorMessage = QStringLiteral("录音装置正在被其他程序使用中，请检查！");
        return false;
    }
    // A device opens paused; the callback starts from here, when writer and state are already
    // filled in.
    capture->sdl.api()->SDL_PauseAudioDevice(capture->device, 0);
    locker.unlock();
    // Moving the pointer keeps the Capture at its address, which SDL holds as userdata.
    m_capture = std::move(capture);
    return true;
}

void Mp3StreamWriter::consume(State *raw, const float *samples, int frames)
{
    // Peaks are taken from the stereo input before the lock, so both meters work even when the
    // file is mono.
    float peakL = 0.0f;
    float peakR = 0.0f;
    for (int i = 0; i < frames; ++i) {
        peakL = std::max(peakL, std::abs(samples[2 * i]));
        peakR = std::max(peakR, std::abs(samples[2 * i + 1]));
    }
    QMutexLocker locker(&raw->lock);
    const float *data = samples;
    if (raw->channels == 1) {
        raw->mono.resize(static_cast<size_t>(frames));
        for (int i = 0; i < frames; ++i)
            raw->mono[static_cast<size_t>(i)] = 0.5f * (samples[2 * i] + samples[2 * i + 1]);
        data = raw->mono.data();
    }
    raw->buffer.clear();
    // After a failure nothing more is written; close() reports it.
    if (raw->output.error() == 0) {
        // An encoder failure has no errno of its own, so EIO is recorded on the file and the check
        // above stops further blocks.
        if (!raw->lame.encode(data, frames, raw->buffer))
            raw->output.fail(EIO);
        else
            raw->output.write(raw->buffer);
    }
    const qint64 total = raw->frames += frames;
    const int l = levelOf(peakL);
    const int r = levelOf(peakR);
    raw->left = l;
    raw->right = r;
    raw->framesSinceReport += frames;
    // A tenth of a second: at 44100 Hz the limit would be 4410 frames, so blocks of 1024 would
    // report on every fifth. The values sent are those of the latest block, not the highest since
    // the last report.
    if (raw->framesSinceReport >= SoundMixer::SampleRate / 10) {
        raw->framesSinceReport = 0;
        QMetaObject::invokeMethod(
            this,
            [this, l, r, total] {
                publishLevels(l, r, total);
            },
            Qt::QueuedConnection);
    }
}

bool Mp3StreamWriter::close(QString *errorMessage)
{
    if (!m_state)
        return true;
    // Once the tap is removed or the device closed, no block is being written: everything taken is in the state.
    m_mixer.removeTap(m_tap);
    m_tap = 0;
    m_capture.reset();
    // Taking the state out makes isOpen() false at once, while the local pointer keeps it alive
    // until the commit.
    std::shared_ptr<State> state = std::move(m_state);
    m_lastFrames = state->frames.load();
    QByteArray tail;
    state->lame.flush(tail);
    state->output.write(tail);
    const QByteArray tag = state->lame.tagFrame();
    if (!tag.isEmpty())
        state->output.writeAt(0, tag);
    // commit() refuses to replace anything after a failed write, and names the failure.
    return state->output.commit(errorMessage);
}

void Mp3StreamWriter::cancel()
{
    if (m_tap != 0) {
        m_mixer.removeTap(m_tap);
        m_tap = 0;
    }
    m_capture.reset();
    // The state's AtomicFile removes the unfinished file.
    m_state.reset();
}

qint64 Mp3StreamWriter::recordedFrames() const
{
    return m_state ? m_state->frames.load() : m_lastFrames;
}

int Mp3StreamWriter::leftLevel() const
{
    return m_state ? m_state->left.load() : 0;
}

int Mp3StreamWriter::rightLevel() const
{
    return m_state ? m_state->right.load() : 0;
}

void Mp3StreamWriter::publishLevels(int left, int right, qint64 frames)
{
    // An update still queued when recording ends finds no state and is dropped.
    if (m_state)
        emit levelsChanged(left, right, frames);
}
