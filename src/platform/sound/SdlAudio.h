#pragma once

#include <QString>

#include <mutex>

struct SdlApi;

// Keeps SDL's audio subsystem initialised while any user holds a reference. Not copyable. Loads SDL on first use;
// when it cannot, the subsystem is not ready and errorText() says why.
class SdlAudioSubsystem
{
public:
    SdlAudioSubsystem();
    ~SdlAudioSubsystem();
    SdlAudioSubsystem(const SdlAudioSubsystem &) = delete;
    SdlAudioSubsystem &operator=(const SdlAudioSubsystem &) = delete;

    bool isReady() const { return m_ready; }
    const QString &errorText() const { return m_error; }
    // SDL's functions; set whenever the subsystem is ready.
    const SdlApi *api() const { return m_api; }

private:
    const SdlApi *m_api = nullptr;
    bool m_ready = false;
    QString m_error;
};

// SDL's audio set-up (initialising the subsystem, its hints, opening and closing devices) is not thread-safe, and
// the output device opens on a worker thread while the program starts: hold this around those calls. Never taken
// by the audio callbacks, so closing a device under it cannot wait for itself.
std::recursive_mutex &sdlAudioLock();
