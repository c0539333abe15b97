#pragma once

#include <QString>

#include <memory>

class SoundMixer;

// The repeat-after window's own recorder and player of the learner's recordings. The program's device records the
// capture device and plays through the mixer; tests pass a fake that writes small files.
class RecordingDevice
{
public:
    virtual ~RecordingDevice() = default;

    // Starts recording into path. False, with a Chinese message, when there is no capture device or it is busy.
    virtual bool startRecording(const QString &path, QString *errorMessage) = 0;
    // Stops and completes the file. False, with a message, when nothing usable was recorded; the file is then not
    // there.
    virtual bool finishRecording(QString *errorMessage) = 0;
    // Stops and throws the recording away.
    virtual void cancelRecording() = 0;
    virtual bool isRecording() const = 0;

    // Plays a recording from its start, cutting what plays.
    virtual bool play(const QString &path) = 0;
    virtual void stopPlaying() = 0;

    // The device over the default capture device and the mixer.
    static std::unique_ptr<RecordingDevice> create(SoundMixer &mixer);
};
