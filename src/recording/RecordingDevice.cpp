/*
 * Implements the recording device with a wave recorder and a clip player of its own, the player
 * working through the given mixer. A recording is started, then either finished or cancelled,
 * while playing is separate from it.
 */
#include "recording/RecordingDevice.h"

#include "platform/sound/ClipPlayer.h"
#include "platform/sound/WaveRecorder.h"

namespace {

class SoundRecordingDevice final : public RecordingDevice
{
public:
    explicit SoundRecordingDevice(SoundMixer &mixer)
        : m_player(mixer)
    { }

    bool startRecording(const QString &path, QString *errorMessage) override
    {
        return m_recorder.start(path, {}, errorMessage);
    }
    bool finishRecording(QString *errorMessage) override
    {
        // A running recording that holds no sound yet is cancelled and reported as a failure. When
        // nothing is being recorded, the call goes on to stop() and returns its result.
        if (m_recorder.isRecording() && m_recorder.recordedMs() <= 0) {
            m_recorder.cancel();
            if (errorMessage)
                *errorMessage = QStringLiteral("没有录到声音。");
            return false;
        }
        return m_recorder.stop(errorMessage);
    }
    void cancelRecording() override { m_recorder.cancel(); }
    bool isRecording() const override { return m_recorder.isRecording(); }
    bool play(const QString &path) override { return m_player.play(path); }
    void stopPlaying() override { m_player.stop(); }

private:
    WaveRecorder m_recorder;
    ClipPlayer m_player;
};

} // namespace

std::unique_ptr<RecordingDevice> RecordingDevice::create(SoundMixer &mixer)
{
    return std::make_unique<SoundRecordingDevice>(mixer);
}
