#include "platform/sound/WaveRecorder.h"

#include "platform/sound/WaveFile.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The tests run on SDL's dummy driver, like a machine without a sound card: recording must say so plainly.
TEST(WaveRecorderTest, NoCaptureDeviceGivesAClearErrorAndNoFile)
{
    QTemporaryDir dir;
    WaveRecorder recorder;
    QString error;
    EXPECT_FALSE(WaveRecorder::hasCaptureDevice());
    EXPECT_TRUE(WaveRecorder::captureDeviceNames().isEmpty());
    EXPECT_FALSE(recorder.start(dir.filePath(QStringLiteral("take.wav")), WaveFormat {}, &error));
    EXPECT_EQ(error, QStringLiteral("没有合适的录音设备！"));
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_EQ(recorder.recordedMs(), 0);
    EXPECT_TRUE(recorder.stop());
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// The dummy driver's silent capture device drives the whole recording path in real time.
TEST(WaveRecorderTest, RecordingIsCompleteOnlyWhenStopped)
{
    struct AcceptSilentDevice
    {
        AcceptSilentDevice() { WaveRecorder::setAcceptSilentDevice(true); }
        ~AcceptSilentDevice() { WaveRecorder::setAcceptSilentDevice(false); }
    } accept;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("take.wav"));
    {
        WaveRecorder recorder;
        QString error;
        ASSERT_TRUE(recorder.start(file, WaveFormat {}, &error)) << error.toStdString();
        EXPECT_TRUE(recorder.isRecording());
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return recorder.recordedMs() >= 300;
            },
            10000));
        EXPECT_FALSE(QFileInfo::exists(file)) << "no file under the real name while recording";
        ASSERT_TRUE(recorder.stop(&error)) << error.toStdString();
        EXPECT_FALSE(recorder.isRecording());
        const auto info = WaveFile::info(file);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->sampleRate, 22050);
        EXPECT_EQ(info->channels, 1);
        EXPECT_EQ(info->lengthMs(), recorder.recordedMs());
        EXPECT_GE(info->lengthMs(), 300);

        // A recording thrown away leaves nothing, and the finished one stays as it was.
        const QString other = dir.filePath(QStringLiteral("other.wav"));
        ASSERT_TRUE(recorder.start(other));
        recorder.cancel();
        EXPECT_FALSE(QFileInfo::exists(other));
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { QStringLiteral("take.wav") });
    WaveRecorder::setAcceptSilentDevice(false);
}

} // namespace
