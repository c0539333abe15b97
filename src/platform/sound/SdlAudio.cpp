#include "platform/sound/SdlAudio.h"

#include <SDL.h>

SdlAudioSubsystem::SdlAudioSubsystem()
{
    // SDL counts subsystem initialisations itself, so each user pairs its own init with a quit.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0)
        m_ready = true;
    else
        m_error = QString::fromUtf8(SDL_GetError());
}

SdlAudioSubsystem::~SdlAudioSubsystem()
{
    if (m_ready)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
}
