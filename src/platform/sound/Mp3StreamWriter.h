#pragma once

#include "platform/sound/Mp3Settings.h"
#include "platform/sound/SoundMixer.h"

#include <QObject>
#include <QString>

#include <memory>

// Records what the program itself plays (a tap on the mixer, the old sound card's "mix input"), or one of the
// system's capture devices, straight into an MP3 file, with a level per channel for the level meters. The mixer's
// tap works without any capture device. The file appears under its name only when close() completes it.
class Mp3StreamWriter : public QObject
{
    Q_OBJECT

public:
    explicit Mp3StreamWriter(SoundMixer &mixer, QObject *parent = nullptr);
    ~Mp3StreamWriter() override;

    // Prepares the file and starts taking the mixer's output.
    bool open(const QString &path, const Mp3Settings &settings, QString *errorMessage = nullptr);
    // The same, taking the sound of the capture device of that name (one of WaveRecorder::captureDeviceNames(),
    // the sound server's monitor sources among them) instead of the mixer's. Fails with a Chinese message when the
    // device is gone or busy; no file is left then.
    bool openCapture(
        const QString &deviceName, const QString &path, const Mp3Settings &settings, QString *errorMessage = nullptr);
    // Stops taking the output, writes what is left and completes the file.
    bool close(QString *errorMessage = nullptr);
    // Stops and throws the file away.
    void cancel();
    bool isOpen() const { return m_state != nullptr; }

    // Frames of the mixer's output (at SoundMixer::SampleRate) recorded so far.
    qint64 recordedFrames() const;
    // Peak level of the last block per channel, 0 to 100: 100 + the peak in dB of full scale, so 100 is full
    // scale, 40 is -60 dB and 0 is silence.
    int leftLevel() const;
    int rightLevel() const;

signals:
    // About ten times a second while recording, on the owner's thread.
    void levelsChanged(int left, int right, qint64 recordedFrames);

private:
    struct State;
    struct Capture;
    bool prepare(const QString &path, const Mp3Settings &settings, QString *errorMessage);
    // Encodes one block of interleaved stereo at SoundMixer::SampleRate; runs on the mixer's or the device's thread.
    void consume(State *state, const float *samples, int frames);
    void publishLevels(int left, int right, qint64 frames);

    SoundMixer &m_mixer;
    std::shared_ptr<State> m_state;
    SoundMixer::TapId m_tap = 0;
    std::unique_ptr<Capture> m_capture;
    qint64 m_lastFrames = 0;
};
