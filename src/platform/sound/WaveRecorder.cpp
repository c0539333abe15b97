/*
 * Records from the default capture device into a 16-bit WAV file. A Session holds what one
 * recording needs: SDL runs its callback on an audio thread, which writes each buffer to the file,
 * while atomics carry the frame count and the first error to the other methods. start() keeps the
 * Session only when the device has opened. stop() must close the device, then the file, and only
 * then commit; cancel() drops the Session uncommitted. SDL's device calls are made under
 * sdlAudioLock().
 */
#include "platform/sound/WaveRecorder.h"

#include "platform/AtomicFile.h"
#include "platform/sound/SdlAudio.h"
#include "platform/sound/SoundLibraryApi.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <cerrno>

struct WaveRecorder::Session
{
    explicit Session(const QString &path)
        : output(path)
    { }
    ~Session()
    {
        // The device goes first: the callback may use the file until SDL_CloseAudioDevice() has
        // returned.
        if (device != 0) {
            std::lock_guard locker(sdlAudioLock());
            sdl.api()->SDL_CloseAudioDevice(device);
        }
        if (file)
            sndFile->sf_close(file);
    }

    static void callback(void *userData, unsigned char *stream, int length)
    {
        auto *self = static_cast<Session *>(userData);
        // The length is in bytes: 4096 of them in stereo are 1024 frames of two 2-byte samples.
        const sf_count_t frames = length / static_cast<int>(sizeof(short) * self->channels);
        // After one failed write the rest of the sound is dropped and the count stands still;
        // stop() reports the error.
        if (self->writeError.load() != 0)
            return;
        errno = 0;
        if (self->sndFile->sf_writef_short(self->file, reinterpret_cast<const short *>(stream), frames) != frames)
            self->writeError = errno != 0 ? errno : ENOSPC;
        else
            self->frames += frames;
    }

    // Declared first and so destroyed last, after the output file's owner.
    SdlAudioSubsystem sdl;
    AtomicFile output;
    const SndFileApi *sndFile = nullptr;
    SNDFILE *file = nullptr;
    SDL_AudioDeviceID device = 0;
    int channels = 1;
    int sampleRate = 22050;
    std::atomic<qint64> frames { 0 };
    std::atomic<int> writeError { 0 };
};

namespace {

std::atomic<bool> s_acceptSilentDevice { false };

// Number of capture devices that really record; needs SDL's audio subsystem (ready).
int usableCaptureDevices(const SdlAudioSubsystem &sdl)
{
    std::lock_guard locker(sdlAudioLock());
    const char *driver = sdl.api()->SDL_GetCurrentAudioDriver();
    // SDL's dummy driver captures only silence, so it counts as no device unless
    // setAcceptSilentDevice() allowed it.
    if (!driver || (qstrcmp(driver, "dummy") == 0 && !s_acceptSilentDevice.load()))
        return 0;
    return std::max(sdl.api()->SDL_GetNumAudioDevices(1), 0);
}

// The names of the capture devices there are, monitors included (the first is the default).
QStringList captureNames(const SdlAudioSubsystem &sdl)
{
    QStringList names;
    const int count = usableCaptureDevices(sdl);
    // Taken only after usableCaptureDevices() has let go of the same lock.
    std::lock_guard locker(sdlAudioLock());
    for (int i = 0; i < count; ++i) {
        const char *name = sdl.api()->SDL_GetAudioDeviceName(i, 1);
        // A device without a name still gets an entry, so positions in the list match SDL's device
        // numbers.
        names.append(name ? QString::fromUtf8(name) : QString());
    }
    return names;
}

// The capture devices a voice can be recorded from. The sound server's monitor sources are listed too (the
// scene converter records from them), but they carry what the speakers play, not the learner's voice: a machine
// whose only capture devices are monitors has no microphone.
qsizetype microphones(const SdlAudioSubsystem &sdl)
{
    const QStringList names = captureNames(sdl);
    return std::count_if(names.cbegin(), names.cend(), [](const QString &name) {
        return !name.startsWith(QLatin1String("Monitor of"), Qt::CaseInsensitive);
    });
}

} // namespace

void WaveRecorder::setAcceptSilentDevice(bool accept)
{
    s_acceptSilentDevice = accept;
}

WaveRecorder::WaveRecorder(QObject *parent)
    : QObject(parent)
{ }

WaveRecorder::~WaveRecorder()
{
    cancel();
}

bool WaveRecorder::hasCaptureDevice()
{
    SdlAudioSubsystem sdl;
    return sdl.isReady() && microphones(sdl) > 0;
}

QStringList WaveRecorder::captureDeviceNames()
{
    SdlAudioSubsystem sdl;
    return sdl.isReady() ? captureNames(sdl) : QStringList();
}

bool WaveRecorder::start(const QString &path, const WaveFormat &format, QString *errorMessage)
{
    // A running recording is dropped unsaved, even if the new one then fails to start.
    cancel();
    auto session = std::make_unique<Session>(path);
    if (!session->sdl.isReady() || microphones(session->sdl) <= 0) {
        if (errorMessage)
            *errorMessage = QStringLiteral("没有合适的录音设备！");
        return false;
    }
    // Channel counts other than 2 are recorded as mono.
    session->channels = format.channels == 2 ? 2 : 1;
    session->sampleRate = format.sampleRate > 0 ? format.sampleRate : 22050;

    SF_INFO info {};
    info.samplerate = session->sampleRate;
    info.channels = session->channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    QString libraryError;
    session->sndFile = SoundLibraries::sndFile(&libraryError);
    if (!session->sndFile) {
        if (errorMessage)
            *errorMessage = libraryError;
        return false;
    }
    errno = 0;
    session->file =
        session->sndFile->sf_open(QFile::encodeName(session->output.temporaryPath()).constData(), SFM_WRITE, &info);
    if (!session->file) {
        if (errorMessage)
            *errorMessage = writeFailureMessage(path, errno != 0 ? errno : EIO);
        return false;
    }

    SDL_AudioSpec wanted {};
    wanted.freq = session->sampleRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = static_cast<Uint8>(session->channels);
    // At 22050 Hz this is about 46 ms, the step in which recordedMs() grows.
    wanted.samples = 1024;
    wanted.callback = &Session::callback;
    // The Session keeps this address when the unique_ptr moves into m_session, so the pointer
    // stays valid.
    wanted.userdata = session.get();
    SDL_AudioSpec obtained {};
    // No change allowed: SDL converts whatever the device delivers into the file's format.
    std::unique_lock locker(sdlAudioLock());
    session->device = session->sdl.api()->SDL_OpenAudioDevice(nullptr, 1, &wanted, &obtained, 0);
    if (session->device == 0) {
        locker.unlock();
        if (errorMessage)
            *errorMessage = QStringLiteral("录音装置正在被其他程序使用中，请检查！");
        return false;
    }
    // SDL opens a device paused; capture begins here, with the file and channel count already set
    // for the callback.
    session->sdl.api()->SDL_PauseAudioDevice(session->device, 0);
    locker.unlock();
    m_lastLengthMs = 0;
    m_session = std::move(session);
    return true;
}

bool WaveRecorder::stop(QString *errorMessage)
{
    if (!m_session)
        return true;
    std::unique_ptr<Session> session = std::move(m_session);
    {
        std::lock_guard locker(sdlAudioLock());
        session->sdl.api()->SDL_CloseAudioDevice(session->device);
    }
    // Zero tells the destructor that the device is already closed.
    session->device = 0;
    // With the device closed the count is final: 33075 frames at 22050 Hz give 1500 ms.
    m_lastLengthMs = session->frames.load() * 1000 / session->sampleRate;
    const int writeError = session->writeError.load();
    errno = 0;
    const bool closed = session->sndFile->sf_close(session->file) == 0;
    session->file = nullptr;
    if (writeError != 0 || !closed) {
        if (errorMessage)
            *errorMessage = writeFailureMessage(
                session->output.targetPath(), writeError != 0 ? writeError : (errno != 0 ? errno : EIO));
        return false;
    }
    return session->output.commit(errorMessage);
}

void WaveRecorder::cancel()
{
    m_session.reset();
}

bool WaveRecorder::isRecording() const
{
    return m_session != nullptr;
}

qint64 WaveRecorder::recordedMs() const
{
    if (m_session)
        return m_session->frames.load() * 1000 / m_session->sampleRate;
    // start() set this to zero, so a cancelled recording reads 0 and a stopped one its length.
    return m_lastLengthMs;
}
