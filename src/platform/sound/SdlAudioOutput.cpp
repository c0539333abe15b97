#include "platform/sound/SdlAudioOutput.h"

#include "platform/sound/SdlAudio.h"
#include "platform/sound/SoundLibraryApi.h"
#include "platform/sound/SoundMixer.h"

#include <QMetaObject>
#include <QTimer>

namespace {
constexpr int kBufferFrames = 1024;
// Silent buffers in a row (about 0.19 s) after which the device holds nothing but silence: only then may it stop.
constexpr int kSilentCallbacks = 8;
constexpr int kDefaultSuspendDelayMs = 1000;

SDL_AudioSpec wantedSpec(void *userData, SDL_AudioCallback callback)
{
    SDL_AudioSpec wanted {};
    wanted.freq = SoundMixer::SampleRate;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = SoundMixer::Channels;
    wanted.samples = kBufferFrames;
    wanted.callback = callback;
    wanted.userdata = userData;
    return wanted;
}
} // namespace

SdlAudioOutput::SdlAudioOutput(SoundMixer &mixer)
    : m_mixer(mixer)
    , m_suspendTimer(std::make_unique<QTimer>())
{
    m_suspendTimer->setSingleShot(true);
    m_suspendTimer->setInterval(kDefaultSuspendDelayMs);
    QObject::connect(m_suspendTimer.get(), &QTimer::timeout, m_suspendTimer.get(), [this] {
        suspendIfSilent();
    });
}

SdlAudioOutput::~SdlAudioOutput()
{
    close();
}

bool SdlAudioOutput::open(QString *errorMessage)
{
    waitForBackgroundOpen();
    std::lock_guard lock(m_deviceLock);
    if (m_device != 0 || m_suspended)
        return true;
    return openDevice(errorMessage);
}

void SdlAudioOutput::prepareInBackground()
{
    waitForBackgroundOpen();
    {
        std::lock_guard lock(m_deviceLock);
        if (m_device != 0 || m_suspended)
            return;
    }
    // The members are this thread's again once the worker is joined (every reader joins it first).
    m_opening = std::thread([this] {
        prepareStopped();
        // SDL keeps data of its own (the last error's text) for each thread that calls it, and frees it only for
        // threads it made itself: this one gives it back as it ends.
        if (const SdlApi *api = SoundLibraries::sdl(nullptr))
            api->SDL_TLSCleanup();
    });
}

void SdlAudioOutput::waitForBackgroundOpen() const
{
    if (m_opening.joinable())
        m_opening.join();
}

bool SdlAudioOutput::isOpen() const
{
    waitForBackgroundOpen();
    std::lock_guard lock(const_cast<SdlAudioOutput *>(this)->m_deviceLock);
    return m_device != 0 || m_suspended;
}

bool SdlAudioOutput::isSuspended() const
{
    waitForBackgroundOpen();
    std::lock_guard lock(const_cast<SdlAudioOutput *>(this)->m_deviceLock);
    return m_suspended;
}

void SdlAudioOutput::setSuspendDelay(int ms)
{
    m_suspendTimer->setInterval(std::max(0, ms));
}

bool SdlAudioOutput::isSilent() const
{
    waitForBackgroundOpen();
    return m_silent;
}

bool SdlAudioOutput::openDevice(QString *errorMessage)
{
    std::lock_guard lock(m_deviceLock);
    std::lock_guard locker(sdlAudioLock());
    m_sdl = std::make_unique<SdlAudioSubsystem>();
    QString reason = m_sdl->errorText();
    if (!m_sdl->api()) {
        // SDL itself is missing: there is no silent driver to fall back to either.
        if (errorMessage)
            *errorMessage = QStringLiteral("无法打开声音设备：%1").arg(reason);
        m_sdl.reset();
        return false;
    }
    const SdlApi *sdl = m_sdl->api();
    if (m_sdl->isReady() && !startDevice())
        reason = QString::fromUtf8(sdl->SDL_GetError());
    if (m_device == 0) {
        // Without a sound device the mix must still advance in real time, or speech would never end and the
        // program's timers would wait for nothing: fall back to SDL's silent driver.
        m_sdl.reset();
        sdl->SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        m_sdl = std::make_unique<SdlAudioSubsystem>();
        sdl->SDL_ResetHint(SDL_HINT_AUDIODRIVER);
        m_silent = m_sdl->isReady() && startDevice();
    }
    if (m_device == 0) {
        if (errorMessage)
            *errorMessage = QStringLiteral("无法打开声音设备：%1").arg(reason);
        m_sdl.reset();
        return false;
    }
    m_mixer.setWakeHandler([this] {
        wake();
    });
    return true;
}

bool SdlAudioOutput::prepareStopped()
{
    std::lock_guard lock(m_deviceLock);
    std::lock_guard locker(sdlAudioLock());
    m_sdl = std::make_unique<SdlAudioSubsystem>();
    if (!m_sdl->api() || !m_sdl->isReady()) {
        // The open reports a missing SDL, or falls back to the silent driver, as it always does.
        m_sdl.reset();
        return openDevice(nullptr);
    }
    m_silentCallbacks = 0;
    m_suspended = true;
    m_mixer.setWakeHandler([this] {
        wake();
    });
    // A sound added while SDL was starting found no one to wake: it opens the device now.
    if (!m_mixer.isIdle())
        wake();
    return true;
}

bool SdlAudioOutput::startDevice()
{
    SDL_AudioSpec wanted = wantedSpec(this, &SdlAudioOutput::callback);
    SDL_AudioSpec obtained {};
    std::lock_guard locker(sdlAudioLock());
    const SdlApi *sdl = m_sdl->api();
    m_device = sdl->SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (m_device == 0)
        return false;
    m_silentCallbacks = 0;
    m_suspended = false;
    sdl->SDL_PauseAudioDevice(m_device, 0);
    return true;
}

void SdlAudioOutput::wake()
{
    std::lock_guard lock(m_deviceLock);
    m_silentCallbacks = 0;
    if (!m_suspended)
        return;
    if (!startDevice()) {
        // The device went away while stopped (the sound server ended, say): open afresh, with the silent driver
        // if need be, so the new sound still plays and ends.
        m_suspended = false;
        m_sdl.reset();
        openDevice(nullptr);
    }
}

void SdlAudioOutput::suspendIfSilent()
{
    waitForBackgroundOpen();
    std::lock_guard lock(m_deviceLock);
    if (m_device == 0 || !m_mixer.isIdle() || m_silentCallbacks.load() < kSilentCallbacks)
        return;
    {
        std::lock_guard locker(sdlAudioLock());
        m_sdl->api()->SDL_CloseAudioDevice(m_device);
    }
    m_device = 0;
    m_suspended = true;
}

void SdlAudioOutput::close()
{
    waitForBackgroundOpen();
    m_suspendTimer->stop();
    m_mixer.setWakeHandler({});
    std::lock_guard lock(m_deviceLock);
    if (m_device != 0) {
        std::lock_guard locker(sdlAudioLock());
        m_sdl->api()->SDL_CloseAudioDevice(m_device);
        m_device = 0;
    }
    m_suspended = false;
    m_silent = false;
    m_sdl.reset();
}

void SdlAudioOutput::callback(void *userData, unsigned char *stream, int length)
{
    auto *self = static_cast<SdlAudioOutput *>(userData);
    const int frames = length / static_cast<int>(sizeof(float) * SoundMixer::Channels);
    self->m_mixer.render(reinterpret_cast<float *>(stream), frames);
    if (!self->m_mixer.isIdle()) {
        self->m_silentCallbacks = 0;
        return;
    }
    // Plan the stop once, when the device's buffers have just filled with silence.
    if (self->m_silentCallbacks.fetch_add(1) + 1 == kSilentCallbacks) {
        QTimer *timer = self->m_suspendTimer.get();
        QMetaObject::invokeMethod(
            timer,
            [timer] {
                timer->start();
            },
            Qt::QueuedConnection);
    }
}
