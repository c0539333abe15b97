#pragma once

#include <QByteArray>
#include <QString>

// The five shared libraries the sound layer works with. They are opened on first use instead of being linked, so
// that starting the program loads none of them, nor their dozens of dependencies (sound servers, codecs, GLib):
// the first window needs no sound.
enum class SoundLibrary
{
    Sdl,
    Espeak,
    SndFile,
    FluidSynth,
    Lame,
};

namespace SoundLibraries {

// Opens the library and resolves every function the sound layer calls; any thread may call. Once loaded, a library
// stays loaded for the life of the process. A library that cannot be opened, or lacks a function, fails with a
// Chinese message naming it ("无法加载声音库 libfluidsynth.so.3：…"); the failure is kept, so later uses fail the
// same way at once instead of searching the disk again.
bool load(SoundLibrary library, QString *errorMessage = nullptr);

// The name the library is opened under (its soname, as found when the program was built).
QByteArray soname(SoundLibrary library);

// For tests: from the next use on, opens the library under this name (an empty name restores the built-in one)
// and forgets an earlier failure. Refused (false) once the library has loaded, since code may hold its functions.
bool setSonameForTesting(SoundLibrary library, const QByteArray &soname);

} // namespace SoundLibraries
