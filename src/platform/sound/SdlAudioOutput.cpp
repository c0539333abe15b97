#include "platform/sound/SdlAudioOutput.h"

#include "platform/sound/SdlAudio.h"
#include "platform/sound/SoundLibraryApi.h"
#include "platform/sound/SoundMixer.h"

SdlAudioOutput::SdlAudioOutput(SoundMixer &mixer)
    : m_mixer(mixer)
{ }

SdlAudioOutput::~SdlAudioOutput()
{
    close();
}

bool SdlAudioOutput::open(QString *errorMessage)
{
    waitForBackgroundOpen();
    if (m_device != 0)
        return true;
    return openDevice(errorMessage);
}

void SdlAudioOutput::openInBackground()
{
    waitForBackgroundOpen();
    if (m_device != 0)
        return;
    // The members are this thread's again once the worker is joined (every reader joins it first).
    m_opening = std::thread([this] {
        openDevice(nullptr);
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
    return m_device != 0;
}

bool SdlAudioOutput::isSilent() const
{
    waitForBackgroundOpen();
    return m_silent;
}

bool SdlAudioOutput::openDevice(QString *errorMessage)
{
    SDL_AudioSpec wanted {};
    wanted.freq = SoundMixer::SampleRate;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = SoundMixer::Channels;
    wanted.samples = 1024;
    wanted.callback = &SdlAudioOutput::callback;
    wanted.userdata = this;
    SDL_AudioSpec obtained {};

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
    if (m_sdl->isReady()) {
        m_device = sdl->SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
        if (m_device == 0)
            reason = QString::fromUtf8(sdl->SDL_GetError());
    }
    if (m_device == 0) {
        // Without a sound device the mix must still advance in real time, or speech would never end and the
        // program's timers would wait for nothing: fall back to SDL's silent driver.
        m_sdl.reset();
        sdl->SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        m_sdl = std::make_unique<SdlAudioSubsystem>();
        sdl->SDL_ResetHint(SDL_HINT_AUDIODRIVER);
        if (m_sdl->isReady())
            m_device = sdl->SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
        m_silent = m_device != 0;
    }
    if (m_device == 0) {
        if (errorMessage)
            *errorMessage = QStringLiteral("无法打开声音设备：%1").arg(reason);
        m_sdl.reset();
        return false;
    }
    sdl->SDL_PauseAudioDevice(m_device, 0);
    return true;
}

void SdlAudioOutput::close()
{
    waitForBackgroundOpen();
    if (m_device != 0) {
        std::lock_guard locker(sdlAudioLock());
        m_sdl->api()->SDL_CloseAudioDevice(m_device);
        m_device = 0;
    }
    m_silent = false;
    m_sdl.reset();
}

void SdlAudioOutput::callback(void *userData, unsigned char *stream, int length)
{
    auto *self = static_cast<SdlAudioOutput *>(userData);
    const int frames = length / static_cast<int>(sizeof(float) * SoundMixer::Channels);
    self->m_mixer.render(reinterpret_cast<float *>(stream), frames);
}
