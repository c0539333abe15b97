/*
 * Lists the possible recording inputs and records the chosen one through a single MP3 writer that
 * lives as long as this object. The input decides only how the writer is opened; finishing,
 * cancelling and the frame count are the same for both kinds.
 */
#include "recording/SceneRecorder.h"

#include "platform/sound/Mp3StreamWriter.h"
#include "platform/sound/SoundMixer.h"
#include "platform/sound/WaveRecorder.h"

// An empty lister is replaced by the wave recorder's device list, so m_lister can be called
// without a test.
SceneRecorder::SceneRecorder(SoundMixer &mixer, DeviceLister lister, QObject *parent)
    : QObject(parent)
    , m_lister(lister ? std::move(lister) : DeviceLister(&WaveRecorder::captureDeviceNames))
    , m_writer(std::make_unique<Mp3StreamWriter>(mixer))
{
    connect(m_writer.get(), &Mp3StreamWriter::levelsChanged, this, &SceneRecorder::levelsChanged);
}

// Defined here because deleting the writer needs its full type, which the header only declares.
SceneRecorder::~SceneRecorder() = default;

QList<RecordingInput> SceneRecorder::inputs() const
{
    QList<RecordingInput> list { { ProgramMixName, QString(), true } };
    for (const QString &name : m_lister()) {
        // Devices without a name are left out; an empty device name belongs to the program mix
        // entry.
        if (!name.isEmpty())
            list.append({ name, name, false });
    }
    return list;
}

bool SceneRecorder::isMixLine(const QString &deviceName)
{
    // The sound servers name a monitor source "Monitor of ..."; old sound cards named the line "Stereo Mix",
    // "What U Hear", "混音" or "立体声混音".
    for (const char *word : { "monitor", "stereo mix", "mix", "what u hear" }) {
        // A match anywhere in the name counts, in upper or lower case.
        if (deviceName.contains(QLatin1String(word), Qt::CaseInsensitive))
            return true;
    }
    return deviceName.contains(QStringLiteral("混音")) || deviceName.contains(QStringLiteral("立体声"));
}

bool SceneRecorder::start(
    const RecordingInput &input, const QString &path, const Mp3Settings &settings, QString *errorMessage)
{
    // The flag decides, not the device name.
    if (input.programMix)
        return m_writer->open(path, settings, errorMessage);
    return m_writer->openCapture(input.device, path, settings, errorMessage);
}

bool SceneRecorder::finish(QString *errorMessage)
{
    return m_writer->close(errorMessage);
}

void SceneRecorder::cancel()
{
    m_writer->cancel();
}

bool SceneRecorder::isRecording() const
{
    return m_writer->isOpen();
}

qint64 SceneRecorder::recordedFrames() const
{
    return m_writer->recordedFrames();
}

int SceneRecorder::sampleRate()
{
    return SoundMixer::SampleRate;
}
