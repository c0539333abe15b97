/*
 * Opens the sound libraries on demand and hands out tables of their functions. A request goes
 * through loadTable(), which opens the library with dlopen, fills its table with the matching
 * resolve() and then sets the slot's flag, so that other threads see a table only when it is
 * complete. The slot also keeps the outcome of a failed attempt, which is given again until
 * setSonameForTesting() clears it.
 */
#include "platform/sound/SoundLibraries.h"

#include "platform/sound/SoundLibraryApi.h"

#include <QMutex>
#include <QMutexLocker>

#include <atomic>
#include <dlfcn.h>

namespace {

// One library: its table, filled under the lock and published through `loaded`, after which it never changes.
struct Slot
{
    explicit Slot(const char *name)
        : builtInSoname(name)
    { }

    const char *builtInSoname;
    QMutex lock;
    // Stored with release after the table is filled and read with acquire, so a thread that sees
    // true also sees the pointers.
    std::atomic<bool> loaded { false };
    // Set before the attempt, so true while loaded is still false means that it failed and error
    // says why.
    bool tried = false;
    QString error;
    // Empty unless setSonameForTesting() gave another name; guarded by lock, as are tried and
    // error.
    QByteArray soname;
};

SdlApi s_sdl;
EspeakApi s_espeak;
SndFileApi s_sndFile;
FluidSynthApi s_fluidSynth;
LameApi s_lame;

// The enumerator's value is the index, so the array must keep the enum's order:
// SoundLibrary::SndFile is 2 and gets the third slot.
Slot &slotOf(SoundLibrary library)
{
    // Never destroyed: a background start of the sound stack may still be loading while the process exits.
    static Slot *const all = new Slot[5] { Slot(MARVOLEN_SONAME_SDL),
        Slot(MARVOLEN_SONAME_ESPEAK),
        Slot(MARVOLEN_SONAME_SNDFILE),
        Slot(MARVOLEN_SONAME_FLUIDSYNTH),
        Slot(MARVOLEN_SONAME_LAME) };
    return all[static_cast<int>(library)];
}

// Resolves every function of the table; on a missing one returns its name.
#define MARVOLEN_RESOLVE(name)                                                                                         \
    api.name = reinterpret_cast<decltype(api.name)>(dlsym(handle, #name));                                             \
    if (!api.name)                                                                                                     \
        return #name;

// The lookup stops at the first missing name and leaves the table partly filled; loadTable() then
// does not publish it.
const char *resolve(void *handle, SdlApi &api)
{
    MARVOLEN_SDL_FUNCTIONS(MARVOLEN_RESOLVE)
    return nullptr;
}

const char *resolve(void *handle, EspeakApi &api)
{
    MARVOLEN_ESPEAK_FUNCTIONS(MARVOLEN_RESOLVE)
    return nullptr;
}

const char *resolve(void *handle, SndFileApi &api)
{
    MARVOLEN_SNDFILE_FUNCTIONS(MARVOLEN_RESOLVE)
    return nullptr;
}

const char *resolve(void *handle, FluidSynthApi &api)
{
    MARVOLEN_FLUIDSYNTH_FUNCTIONS(MARVOLEN_RESOLVE)
    return nullptr;
}

const char *resolve(void *handle, LameApi &api)
{
    MARVOLEN_LAME_FUNCTIONS(MARVOLEN_RESOLVE)
    return nullptr;
}

#undef MARVOLEN_RESOLVE

QByteArray sonameOf(const Slot &slot)
{
    return slot.soname.isEmpty() ? QByteArray(slot.builtInSoname) : slot.soname;
}

// The library picks the slot and Api the resolve() overload, so each accessor below must pass a
// pair that belongs together.
template <typename Api> const Api *loadTable(SoundLibrary library, Api &api, QString *errorMessage)
{
    Slot &slot = slotOf(library);
    // The common case, from any thread (audio threads included), takes no lock.
    if (slot.loaded.load(std::memory_order_acquire))
        return &api;
    QMutexLocker locker(&slot.lock);
    // Another thread may have finished loading while this one waited; the mutex already orders the
    // memory, so relaxed is enough.
    if (slot.loaded.load(std::memory_order_relaxed))
        return &api;
    if (!slot.tried) {
        slot.tried = true;
        const QByteArray soname = sonameOf(slot);
        const QString shownName = QString::fromUtf8(soname);
        // Local: the libraries' symbols must not stand in for one another's or for the program's.
        void *handle = dlopen(soname.constData(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            // dlerror() clears its message as it returns it, so it is called once and the result
            // kept.
            const char *reason = dlerror();
            slot.error = QStringLiteral("无法加载声音库 %1：%2")
                             .arg(shownName, reason ? QString::fromLocal8Bit(reason) : QStringLiteral("未知错误"));
        } else if (const char *missing = resolve(handle, api)) {
            slot.error = QStringLiteral("无法加载声音库 %1：缺少函数 %2（版本太旧？）")
                             .arg(shownName, QString::fromLatin1(missing));
            dlclose(handle);
        } else {
            // Never closed: threads of the library (SDL's audio thread) and its exit handlers outlive any user.
            slot.loaded.store(true, std::memory_order_release);
            return &api;
        }
    }
    // Reached by the first failure and by later calls alike; on success the caller's string stays
    // untouched.
    if (errorMessage)
        *errorMessage = slot.error;
    return nullptr;
}

} // namespace

namespace SoundLibraries {

bool load(SoundLibrary library, QString *errorMessage)
{
    switch (library) {
    case SoundLibrary::Sdl:
        return sdl(errorMessage) != nullptr;
    case SoundLibrary::Espeak:
        return espeak(errorMessage) != nullptr;
    case SoundLibrary::SndFile:
        return sndFile(errorMessage) != nullptr;
    case SoundLibrary::FluidSynth:
        return fluidSynth(errorMessage) != nullptr;
    case SoundLibrary::Lame:
        return lame(errorMessage) != nullptr;
    }
    return false;
}

QByteArray soname(SoundLibrary library)
{
    Slot &slot = slotOf(library);
    QMutexLocker locker(&slot.lock);
    return sonameOf(slot);
}

bool setSonameForTesting(SoundLibrary library, const QByteArray &soname)
{
    Slot &slot = slotOf(library);
    QMutexLocker locker(&slot.lock);
    if (slot.loaded.load(std::memory_order_relaxed))
        return false;
    slot.soname = soname;
    // Without this the next use would return the old failure instead of trying the new name.
    slot.tried = false;
    slot.error.clear();
    return true;
}

const SdlApi *sdl(QString *errorMessage)
{
    return loadTable(SoundLibrary::Sdl, s_sdl, errorMessage);
}

const EspeakApi *espeak(QString *errorMessage)
{
    return loadTable(SoundLibrary::Espeak, s_espeak, errorMessage);
}

const SndFileApi *sndFile(QString *errorMessage)
{
    return loadTable(SoundLibrary::SndFile, s_sndFile, errorMessage);
}

const FluidSynthApi *fluidSynth(QString *errorMessage)
{
    return loadTable(SoundLibrary::FluidSynth, s_fluidSynth, errorMessage);
}

const LameApi *lame(QString *errorMessage)
{
    return loadTable(SoundLibrary::Lame, s_lame, errorMessage);
}

} // namespace SoundLibraries
