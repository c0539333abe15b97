#pragma once

#include "platform/sound/Mp3Settings.h"
#include "platform/sound/SoundMixer.h"

#include <QObject>
#include <QString>

#include <memory>

// Records what the program itself plays (a tap on the mixer, the old sound card's "mix input") straight into an
// MP3 file, with a level per channel for the level meters. Works without any capture device. The file appears
// under its name only when close() completes it.
class Mp3StreamWriter : public QObject
{
    Q_OBJECT

public:
    explicit Mp3StreamWriter(SoundMixer &mixer, QObject *parent = nullptr);
    ~Mp3StreamWriter() override;

    // Prepares the file and starts taking the mixer's output.
    bool open(const QString &path, const Mp3Settings &settings, QString *errorMessage = nullptr);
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
    void publishLevels(int left, int right, qint64 frames);

    SoundMixer &m_mixer;
    std::shared_ptr<State> m_state;
    SoundMixer::TapId m_tap = 0;
    qint64 m_lastFrames = 0;
};
