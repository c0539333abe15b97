/*
 * Describes each library as one list of names, from which both its table and the code that fills
 * it are generated. A list takes a macro as its argument: with the pointer macro below it declares
 * the members, with the resolving macro of SoundLibraries.cpp it looks each name up, so the two
 * cannot drift apart. Callers get a table from the accessors at the end, which load the library
 * when first needed, and must check for nullptr before calling through it.
 */
#pragma once

// The functions of the sound libraries, as tables of pointers filled when each library is first used (see
// SoundLibraries.h). Only the sound layer's own sources include this: it brings in the libraries' headers, which
// are used for their types alone (nothing links the libraries).

#include "platform/sound/SoundLibraries.h"

#include <SDL.h>
#include <espeak-ng/speak_lib.h>
#include <fluidsynth.h>
#include <lame/lame.h>
#include <sndfile.h>

// To use another SDL function, add its name here; member and lookup follow. One absent name fails
// the whole library, so an SDL2 too old to have SDL_ResetHint does not load at all, even where the
// silent driver would not be needed. Constants such as SDL_INIT_AUDIO and the hint names are
// macros of the header and need no entry.
#define MARVOLEN_SDL_FUNCTIONS(F)                                                                                      \
    F(SDL_InitSubSystem)                                                                                               \
    F(SDL_QuitSubSystem)                                                                                               \
    F(SDL_GetError)                                                                                                    \
    F(SDL_SetHintWithPriority)                                                                                         \
    F(SDL_ResetHint)                                                                                                   \
    F(SDL_GetCurrentAudioDriver)                                                                                       \
    F(SDL_GetNumAudioDevices)                                                                                          \
    F(SDL_GetAudioDeviceName)                                                                                          \
    F(SDL_OpenAudioDevice)                                                                                             \
    F(SDL_PauseAudioDevice)                                                                                            \
    F(SDL_CloseAudioDevice)                                                                                            \
    F(SDL_TLSCleanup)

// These functions take no engine handle: eSpeak keeps its state for the whole process, so a voice
// or parameter set by one user also holds for the next. espeak_Initialize has to come first, and
// the callback has to be set before espeak_Synth, which hands its samples to it.
#define MARVOLEN_ESPEAK_FUNCTIONS(F)                                                                                   \
    F(espeak_Initialize)                                                                                               \
    F(espeak_SetSynthCallback)                                                                                         \
    F(espeak_Info)                                                                                                     \
    F(espeak_ListVoices)                                                                                               \
    F(espeak_SetVoiceByName)                                                                                           \
    F(espeak_SetParameter)                                                                                             \
    F(espeak_Synth)

// The readf and writef functions and sf_seek count frames, not single values: reading 100 frames
// of a stereo file fills 200 values, so buffers must be sized by frames times channels. When
// sf_open fails there is no handle, and sf_strerror is asked with a null one for the reason.
#define MARVOLEN_SNDFILE_FUNCTIONS(F)                                                                                  \
    F(sf_open)                                                                                                         \
    F(sf_close)                                                                                                        \
    F(sf_strerror)                                                                                                     \
    F(sf_format_check)                                                                                                 \
    F(sf_seek)                                                                                                         \
    F(sf_readf_float)                                                                                                  \
    F(sf_readf_int)                                                                                                    \
    F(sf_writef_int)                                                                                                   \
    F(sf_writef_short)

// The objects build on one another: settings first, then the synth made from them, then the player
// made from the synth; they are deleted in the reverse order. The list has no audio driver, so
// nothing runs by itself: the player moves on as fluid_synth_write_float pulls samples out of the
// synth.
#define MARVOLEN_FLUIDSYNTH_FUNCTIONS(F)                                                                               \
    F(fluid_set_log_function)                                                                                          \
    F(new_fluid_settings)                                                                                              \
    F(delete_fluid_settings)                                                                                           \
    F(fluid_settings_setnum)                                                                                           \
    F(fluid_settings_setstr)                                                                                           \
    F(fluid_settings_setint)                                                                                           \
    F(new_fluid_synth)                                                                                                 \
    F(delete_fluid_synth)                                                                                              \
    F(fluid_synth_sfload)                                                                                              \
    F(fluid_synth_write_float)                                                                                         \
    F(new_fluid_player)                                                                                                \
    F(delete_fluid_player)                                                                                             \
    F(fluid_player_add_mem)                                                                                            \
    F(fluid_player_play)                                                                                               \
    F(fluid_player_stop)                                                                                               \
    F(fluid_player_get_status)

// The order of calls matters: lame_init, the setters, lame_init_params, then encoding, and
// lame_encode_flush for the frames still held back. The tag frame is complete only after the flush
// and belongs over the one written at the start of the stream. Of the two encoding functions, the
// first takes left and right in separate buffers, the second takes them interleaved.
#define MARVOLEN_LAME_FUNCTIONS(F)                                                                                     \
    F(lame_init)                                                                                                       \
    F(lame_close)                                                                                                      \
    F(lame_set_in_samplerate)                                                                                          \
    F(lame_set_out_samplerate)                                                                                         \
    F(lame_set_num_channels)                                                                                           \
    F(lame_set_mode)                                                                                                   \
    F(lame_set_VBR)                                                                                                    \
    F(lame_set_brate)                                                                                                  \
    F(lame_set_quality)                                                                                                \
    F(lame_set_bWriteVbrTag)                                                                                           \
    F(lame_init_params)                                                                                                \
    F(lame_encode_buffer_ieee_float)                                                                                   \
    F(lame_encode_buffer_interleaved_ieee_float)                                                                       \
    F(lame_encode_flush)                                                                                               \
    F(lame_get_lametag_frame)                                                                                          \
    F(lame_get_frameNum)                                                                                               \
    F(lame_get_framesize)                                                                                              \
    F(lame_get_encoder_delay)                                                                                          \
    F(lame_get_encoder_padding)

// Each member has the type and the name of the library's function: `api->sf_open(...)`.
#define MARVOLEN_SOUND_FUNCTION_POINTER(name) decltype(&::name) name = nullptr;

// An entry becomes, for example, decltype(&::SDL_GetError) SDL_GetError = nullptr. The leading ::
// names the library's function rather than the member being declared, and decltype does not
// evaluate its operand, so no reference to the library is left for the linker.
struct SdlApi
{
    MARVOLEN_SDL_FUNCTIONS(MARVOLEN_SOUND_FUNCTION_POINTER)
};

// The null defaults let the loader tell nothing by themselves: whether a table is usable is
// decided by its slot's flag, not by testing single members.
struct EspeakApi
{
    MARVOLEN_ESPEAK_FUNCTIONS(MARVOLEN_SOUND_FUNCTION_POINTER)
};

// Calls must go through the table: a plain sf_open(...) would compile, since the header declares
// it, but would need the library at link time.
struct SndFileApi
{
    MARVOLEN_SNDFILE_FUNCTIONS(MARVOLEN_SOUND_FUNCTION_POINTER)
};

// The accessors return tables as const, so only the loader, which holds the table itself, writes
// the pointers.
struct FluidSynthApi
{
    MARVOLEN_FLUIDSYNTH_FUNCTIONS(MARVOLEN_SOUND_FUNCTION_POINTER)
};

// The member types come from the installed header, so a call that does not fit its signature is an
// error when compiling, not at run time.
struct LameApi
{
    MARVOLEN_LAME_FUNCTIONS(MARVOLEN_SOUND_FUNCTION_POINTER)
};

#undef MARVOLEN_SOUND_FUNCTION_POINTER

// The library's table, complete, or nullptr with the Chinese message of SoundLibraries::load(). Tables never change
// once returned, so callers keep the pointer (audio threads use it without locking).
namespace SoundLibraries {

// The first call may block while the library and its dependencies are read from disk; once it has
// succeeded, a call costs one atomic load.
const SdlApi *sdl(QString *errorMessage = nullptr);
// After a failure each call takes the slot's lock and returns nullptr with the stored message.
const EspeakApi *espeak(QString *errorMessage = nullptr);
// Callers that do not report the reason can leave the argument out; a failure is then seen by the
// nullptr alone.
const SndFileApi *sndFile(QString *errorMessage = nullptr);
const FluidSynthApi *fluidSynth(QString *errorMessage = nullptr);
const LameApi *lame(QString *errorMessage = nullptr);

} // namespace SoundLibraries
