#pragma once

#include "platform/sound/Mp3Settings.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class Mp3StreamWriter;
class SoundMixer;

// One entry of the scene-to-MP3 window's list of recording devices.
struct RecordingInput
{
    QString name; // as the list shows it
    QString device; // the capture device's name; empty for the program's own mix
    bool programMix = false;
};

// What the scene-to-MP3 window records into its MP3 file: the program's own mix (a tap on the mixer, exactly what
// the program plays, with no capture device and nothing of other programs) or one of the system's capture devices,
// the sound server's monitor sources (what the speakers play) among them.
class SceneRecorder : public QObject
{
    Q_OBJECT

public:
    // The names of the system's capture devices; the sound layer's list unless a test gives its own.
    using DeviceLister = std::function<QStringList()>;

    explicit SceneRecorder(SoundMixer &mixer, DeviceLister lister = {}, QObject *parent = nullptr);
    ~SceneRecorder() override;

    static inline const QString ProgramMixName = QStringLiteral("程序混音");

    // The program's own mix first, then the capture devices in the system's order.
    QList<RecordingInput> inputs() const;
    // Whether a capture device records what the speakers play (a monitor source, a "stereo mix" line).
    static bool isMixLine(const QString &deviceName);

    // Starts recording the input into the MP3 file. False, with a Chinese message, when the file cannot be
    // prepared or the device cannot be opened; nothing is recording then and no file is left.
    bool start(const RecordingInput &input, const QString &path, const Mp3Settings &settings, QString *errorMessage);
    // Stops and completes the file with every block recorded so far. False, with a message, when it could not be
    // written; the file is then not there.
    bool finish(QString *errorMessage);
    // Stops and throws the recording away.
    void cancel();
    bool isRecording() const;
    // Frames recorded so far at sampleRate(): the clock the lyric tags are read from.
    qint64 recordedFrames() const;
    static int sampleRate();

signals:
    // About ten times a second while recording: the two channels' levels (0 to 100) and the frames so far.
    void levelsChanged(int left, int right, qint64 frames);

private:
    DeviceLister m_lister;
    std::unique_ptr<Mp3StreamWriter> m_writer;
};
