#include "platform/sound/SdlAudio.h"

#include "platform/sound/SoundLibraryApi.h"

SdlAudioSubsystem::SdlAudioSubsystem()
{
    m_api = SoundLibraries::sdl(&m_error);
    if (!m_api)
        return;
    // SDL counts subsystem initialisations itself, so each user pairs its own init with a quit.
    std::lock_guard locker(sdlAudioLock());
    // The audio subsystem brings SDL's event subsystem along, which would catch SIGINT and SIGTERM for a quit
    // event nobody reads: the program could then no longer be ended by a signal (at log-out, say).
    m_api->SDL_SetHintWithPriority(SDL_HINT_NO_SIGNAL_HANDLERS, "1", SDL_HINT_OVERRIDE);
    // The sound server's monitor sources (what another output plays, the old sound card's "stereo mix") are
    // listed among the capture devices; the default capture device stays the server's default source.
    m_api->SDL_SetHintWithPriority(SDL_HINT_AUDIO_INCLUDE_MONITORS, "1", SDL_HINT_NORMAL);
    if (m_api->SDL_InitSubSystem(SDL_INIT_AUDIO) == 0)
        m_ready = true;
    else
        m_error = QString::fromUtf8(m_api->SDL_GetError());
}

SdlAudioSubsystem::~SdlAudioSubsystem()
{
    if (m_ready) {
        std::lock_guard locker(sdlAudioLock());
        m_api->SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

std::recursive_mutex &sdlAudioLock()
{
    static std::recursive_mutex lock;
    return lock;
}
