#pragma once

#include "platform/sound/AudioOutput.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

class QTimer;
class SoundMixer;
class SdlAudioSubsystem;

// The default sound device through SDL2; its callback pulls the mixer on SDL's audio thread. When no device can
// be opened it falls back to SDL's silent driver, so playback still takes its time and ends.
//
// A device that runs wakes its thread for every buffer, sound or not (SDL's own pause still does), so when the mix
// has stayed silent for a while the output closes the device and keeps only SDL's subsystem; the next source or
// tap added to the mixer opens it again before the mix is pulled, so a sound's start is never lost. Silence has
// then filled the device's buffers for some time, so stopping cuts no sound short. The timer that stops the device
// runs on the thread that made the output.
class SdlAudioOutput final : public AudioOutput
{
public:
    // The mixer must outlive the output.
    explicit SdlAudioOutput(SoundMixer &mixer);
    ~SdlAudioOutput() override;

    bool open(QString *errorMessage = nullptr) override;
    // Loads SDL and starts its audio subsystem on a worker thread (loading SDL and reaching the sound server take
    // long enough to be felt at the program's start), but leaves the device stopped, as after a silence: the first
    // sound opens it, and a sound added while the worker runs sounds once it is done. Without SDL, or without a
    // driver it can start, the device is opened as open() opens it (the silent driver then stands in). Every other
    // member waits for the worker first; an open() after a failed one tries again.
    void prepareInBackground();
    void close() override;
    // Also true while the device is stopped for silence: the output is open and starts on the next sound.
    bool isOpen() const override;
    // True while the device is stopped for silence.
    bool isSuspended() const;
    // How long the mix must stay silent, after its buffers have filled with silence, before the device stops.
    void setSuspendDelay(int ms);
    // True when no sound device could be opened and the output runs on SDL's silent driver: everything plays,
    // in real time, but nothing is heard.
    bool isSilent() const;

private:
    static void callback(void *userData, unsigned char *stream, int length);
    bool openDevice(QString *errorMessage);
    // The subsystem started and the device left stopped, waiting for the first sound; openDevice() when that fails.
    bool prepareStopped();
    // Opens the device on the subsystem already held and starts it; false when SDL refuses.
    bool startDevice();
    // Called by the mixer when a sound is added: opens the device again if it was stopped.
    void wake();
    // Stops the device if the mix has stayed silent since the stop was planned.
    void suspendIfSilent();
    // Joins the worker of prepareInBackground(), if any; its results are then visible to this
    // thread.
    void waitForBackgroundOpen() const;

    SoundMixer &m_mixer;
    std::unique_ptr<SdlAudioSubsystem> m_sdl;
    unsigned int m_device = 0;
    bool m_silent = false;
    bool m_suspended = false;
    mutable std::thread m_opening;
    // Guards m_device and m_suspended between the wake handler and the stop; never taken by the audio callback.
    std::recursive_mutex m_deviceLock;
    // Callbacks in a row that found the mix idle; the stop is planned when they reach a threshold.
    std::atomic<int> m_silentCallbacks { 0 };
    std::unique_ptr<QTimer> m_suspendTimer;
};
