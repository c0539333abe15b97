#pragma once

#include <QString>

// Keeps SDL's audio subsystem initialised while any user holds a reference. Not copyable.
class SdlAudioSubsystem
{
public:
    SdlAudioSubsystem();
    ~SdlAudioSubsystem();
    SdlAudioSubsystem(const SdlAudioSubsystem &) = delete;
    SdlAudioSubsystem &operator=(const SdlAudioSubsystem &) = delete;

    bool isReady() const { return m_ready; }
    const QString &errorText() const { return m_error; }

private:
    bool m_ready = false;
    QString m_error;
};
