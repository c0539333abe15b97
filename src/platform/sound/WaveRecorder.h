#pragma once

#include "platform/SpeechVoice.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

// Records a WAV file from the default capture device (SDL2). The file appears under its name only when the
// recording is stopped and complete; a failed recording leaves nothing behind.
class WaveRecorder : public QObject
{
    Q_OBJECT

public:
    explicit WaveRecorder(QObject *parent = nullptr);
    ~WaveRecorder() override;

    // Starts recording into path (22,050 Hz, 16-bit, mono unless format says otherwise). Fails with a Chinese
    // message when there is no capture device or it cannot be opened (busy).
    bool start(const QString &path, const WaveFormat &format = {}, QString *errorMessage = nullptr);
    // Stops and completes the file. False, with a message, when the file could not be written; the file is then
    // not there. Stopping when not recording does nothing and succeeds.
    bool stop(QString *errorMessage = nullptr);
    // Stops and throws the recording away.
    void cancel();
    bool isRecording() const;
    // Length of the sound recorded so far, in milliseconds.
    qint64 recordedMs() const;

    // Whether a device a voice can be recorded from exists (the sound server's monitor sources do not count), and
    // the names of every capture device there is, monitors included (the first is the default).
    static bool hasCaptureDevice();
    static QStringList captureDeviceNames();
    // SDL's silent "dummy" driver offers a capture device that only ever delivers silence; it counts as no
    // device unless accepted here (headless checks of the recording path do).
    static void setAcceptSilentDevice(bool accept);

private:
    struct Session;
    std::unique_ptr<Session> m_session;
    qint64 m_lastLengthMs = 0;
};
