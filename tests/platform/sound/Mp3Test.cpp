/*
 * Encodes tones of known length and loudness to MP3, then decodes the result or lists the folder
 * to judge it. Two paths are covered: converting a WAV file, either in one call or on the
 * encoder's own thread, and recording a mix while it is rendered. The threaded encoder needs a
 * running event loop for its signals to reach the test. The recorder goes through open, render and
 * close, or cancel in place of close. Stopped and failed runs are judged by what is left in the
 * folder.
 */
#include "SoundTestSupport.h"
#include "platform/sound/ClipPlayer.h"
#include "platform/sound/Mp3Encoder.h"
#include "platform/sound/Mp3StreamWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <gtest/gtest.h>

namespace {

// Each test gets its own empty folder, which is why the listings can be compared with an exact set
// of names.
class Mp3Test : public ::testing::Test
{
protected:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // Hidden files are listed too, so a temporary with a dot name would not go unnoticed.
    QStringList filesInFolder() const { return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden); }

    // A sine tone, as the speech work file is: 22,050 Hz, 16-bit, mono.
    QString toneFile(const QString &name, int sampleRate, int channels, qint64 frames)
    {
        const QString file = path(name);
        const PcmAudio audio = makeAudio(sampleRate, channels, frames, [&](qint64 i, int) {
            // Dividing by the sample rate keeps the pitch at 440 Hz whatever the rate. The channel
            // is ignored, so all channels carry the same wave, with a peak of 12000 out of 32768.
            return int(std::lround(12000 * std::sin(2 * M_PI * 440.0 * double(i) / sampleRate)));
        });
        EXPECT_TRUE(WaveFile::write(file, audio, sampleRate, 16, channels));
        return file;
    }

    QTemporaryDir m_dir;
};

TEST_F(Mp3Test, EncodedFilesDecodeBackToTheirLengthInTheChosenFormat)
{
    const QString wav = toneFile(QStringLiteral("temp.wav"), 22050, 1, 3 * 22050);
    struct Case
    {
        Mp3Settings settings;
        // The channel count expected after decoding: joint stereo still gives two, although the
        // source is mono.
        int channels;
    };
    const Case cases[] = {
        { { 56, 22050, Mp3ChannelMode::Mono }, 1 }, // the text-to-MP3 window's encoding
        { { 128, 44100, Mp3ChannelMode::Stereo }, 2 }, // the scene window's defaults
        { { 64, 16000, Mp3ChannelMode::JointStereo }, 2 },
        { { 32, 8000, Mp3ChannelMode::Mono }, 1 },
    };
    for (const Case &c : cases) {
        // The name is the same for all cases, so from the second one on the encoder also has to
        // replace an existing MP3.
        const QString mp3 = path(QStringLiteral("out.mp3"));
        QString error;
        ASSERT_TRUE(Mp3Encoder::encodeFile(wav, mp3, c.settings, &error)) << error.toStdString();
        const auto info = WaveFile::info(mp3, &error);
        ASSERT_TRUE(info) << error.toStdString();
        EXPECT_EQ(info->sampleRate, c.settings.sampleRate);
        EXPECT_EQ(info->channels, c.channels);
        // Three seconds, to within one MP3 frame (1,152 samples).
        EXPECT_NEAR(double(info->frames), 3.0 * c.settings.sampleRate, 1152) << c.settings.sampleRate;
        // Kilobits per second to bytes for three seconds: 56 gives 7,000 bytes a second and 21,000
        // in all, with 3,150 allowed either way.
        const qint64 expectedBytes = qint64(c.settings.bitRateKbps) * 1000 / 8 * 3;
        EXPECT_NEAR(double(QFileInfo(mp3).size()), double(expectedBytes), expectedBytes * 0.15);
    }
}

TEST_F(Mp3Test, EncoderReportsProgressThenCompletionOnItsThread)
{
    // Twenty seconds of sound, so that there is enough work for more than one progress report.
    const QString wav = toneFile(QStringLiteral("temp.wav"), 22050, 1, 20 * 22050);
    Mp3Encoder encoder;
    encoder.setSettings({ 56, 22050, Mp3ChannelMode::Mono });
    QSignalSpy progress(&encoder, &Mp3Encoder::progress);
    QSignalSpy finished(&encoder, &Mp3Encoder::finished);
    const QString mp3 = path(QStringLiteral("out.mp3"));
    ASSERT_TRUE(encoder.start(wav, mp3));
    EXPECT_TRUE(encoder.isRunning());
    // The total is counted in frames of the source: 441,000 here.
    EXPECT_EQ(encoder.total(), 20 * 22050);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return finished.count() > 0;
        },
        30000));
    EXPECT_FALSE(encoder.isRunning());
    ASSERT_GE(progress.count(), 2);
    // Starting at -1 lets the first report be 0. After that each must be greater than the one
    // before, so a repeated value fails too.
    qint64 last = -1;
    for (const QList<QVariant> &args : progress) {
        EXPECT_GT(args.at(0).toLongLong(), last);
        last = args.at(0).toLongLong();
        EXPECT_EQ(args.at(1).toLongLong(), encoder.total());
    }
    EXPECT_EQ(last, encoder.total());
    EXPECT_TRUE(QFileInfo::exists(mp3));
}

TEST_F(Mp3Test, StoppedOrFailedEncodingLeavesNoMp3)
{
    // A minute of sound makes it unlikely that the encoding is over before stop is called.
    const QString wav = toneFile(QStringLiteral("temp.wav"), 22050, 1, 60 * 22050);
    Mp3Encoder encoder;
    QSignalSpy finished(&encoder, &Mp3Encoder::finished);
    QSignalSpy progress(&encoder, &Mp3Encoder::progress);
    const QString mp3 = path(QStringLiteral("out.mp3"));
    ASSERT_TRUE(encoder.start(wav, mp3));
    encoder.stop();
    EXPECT_FALSE(encoder.isRunning());
    // Delivers whatever the worker may have queued before it stopped; the zero counts below would
    // prove little without this.
    QCoreApplication::processEvents();
    EXPECT_EQ(finished.count(), 0);
    EXPECT_EQ(progress.count(), 0) << "nothing is reported after the stop";
    EXPECT_EQ(filesInFolder(), QStringList { QStringLiteral("temp.wav") }) << "the work file stays, no MP3 part";

    QString error;
    // The same encoder is used again after the stop. A missing input is refused by start itself,
    // through error, while the full disk further down is reported later by the failed signal.
    EXPECT_FALSE(encoder.start(path(QStringLiteral("none.wav")), mp3, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("找不到音频文件"))) << error.toStdString();

    QSignalSpy failed(&encoder, &Mp3Encoder::failed);
    {
        // Even at 8 kbit/s a minute of MP3 takes 60,000 bytes, so the limit is reached whatever
        // the default settings are. It has to stay in force until the failure arrives, hence the
        // wait inside the block.
        FileSizeLimit limit(10000);
        ASSERT_TRUE(encoder.start(wav, mp3));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return failed.count() > 0;
            },
            30000));
    }
    EXPECT_TRUE(failed.first().first().toString().contains(QStringLiteral("out.mp3")));
    EXPECT_EQ(finished.count(), 0);
    EXPECT_EQ(filesInFolder(), QStringList { QStringLiteral("temp.wav") });
}

TEST_F(Mp3Test, StreamWriterRecordsTheMixWithLevels)
{
    SoundMixer mixer;
    PullAudioSink sink(mixer);
    const QString tone = toneFile(QStringLiteral("tone.wav"), 44100, 1, 44100);
    ClipPlayer clip(mixer);
    Mp3StreamWriter writer(mixer);
    QSignalSpy levels(&writer, &Mp3StreamWriter::levelsChanged);
    const QString mp3 = path(QStringLiteral("scene.mp3"));
    QString error;
    // Opened before the clip plays, so the recording starts with the tone's first frame.
    ASSERT_TRUE(writer.open(mp3, { 128, 44100, Mp3ChannelMode::Stereo }, &error)) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(mp3)) << "the file appears only when complete";

    ASSERT_TRUE(clip.play(tone));
    sink.render(44100);
    // Gives queued level reports a chance to arrive before the spy is read.
    QCoreApplication::processEvents();
    ASSERT_FALSE(levels.isEmpty());
    // 12000 / 32768 is about -8.7 dB of full scale: level 91.
    EXPECT_NEAR(levels.last().at(0).toInt(), 91, 2);
    // The mono tone goes to both sides at the same volume, so the two levels must agree.
    EXPECT_EQ(levels.last().at(0).toInt(), levels.last().at(1).toInt());
    sink.render(44100); // a second of silence after the tone
    EXPECT_EQ(writer.leftLevel(), 0);
    // Silence is recorded like sound: one second of each makes 88,200 frames.
    EXPECT_EQ(writer.recordedFrames(), 2 * 44100);

    ASSERT_TRUE(writer.close(&error)) << error.toStdString();
    EXPECT_EQ(writer.recordedFrames(), 2 * 44100);
    const auto info = WaveFile::info(mp3, &error);
    ASSERT_TRUE(info) << error.toStdString();
    EXPECT_EQ(info->channels, 2);
    EXPECT_NEAR(double(info->frames), 2.0 * 44100, 1152);
    // What was recorded is the tone, then silence.
    const auto decoded = WaveFile::read(mp3);
    ASSERT_TRUE(decoded);
    float peakFirst = 0;
    float peakLast = 0;
    for (qint64 i = 0; i < decoded->frames(); ++i) {
        // Samples are interleaved in pairs, so index 2 * i is the left one of frame i.
        const float s = std::abs(decoded->samples[size_t(2 * i)]);
        // The tone ends at frame 44,100. The frames from 40,000 to 50,000 are left out because MP3
        // coding can shift and smear that edge. The tone's peak is about 0.37, above the 0.3 asked
        // for below.
        if (i < 40000)
            peakFirst = std::max(peakFirst, s);
        else if (i > 50000)
            peakLast = std::max(peakLast, s);
    }
    EXPECT_GT(peakFirst, 0.3f);
    EXPECT_LT(peakLast, 0.01f);

    // Nothing is taken after the close.
    sink.render(4096);
    EXPECT_EQ(writer.recordedFrames(), 2 * 44100);
}

TEST_F(Mp3Test, StreamWriterThatCannotWriteLeavesNothing)
{
    SoundMixer mixer;
    Mp3StreamWriter writer(mixer);
    QString error;
    // The folder does not exist, so open itself must fail. The same writer then has to open
    // normally, which shows that a failed open does not block later ones.
    EXPECT_FALSE(writer.open(path(QStringLiteral("no/folder/x.mp3")), {}, &error));
    EXPECT_FALSE(error.isEmpty());

    PullAudioSink sink(mixer);
    ASSERT_TRUE(writer.open(path(QStringLiteral("cancelled.mp3")), {}));
    sink.render(44100);
    writer.cancel();
    // Empty after both attempts: neither the failed open nor the cancelled recording left a file.
    EXPECT_TRUE(filesInFolder().isEmpty());

    // A disk that fills up while recording: the close reports it and no part of the file stays.
    ClipPlayer clip(mixer);
    // Written before the limit is set, since the WAV takes over 88,000 bytes and would hit it
    // itself.
    const QString tone = toneFile(QStringLiteral("tone.wav"), 44100, 1, 44100);
    {
        FileSizeLimit limit(20000);
        // At 320 kbit/s one second needs 40,000 bytes, twice the limit, so opening succeeds and
        // the space runs out later.
        ASSERT_TRUE(writer.open(path(QStringLiteral("full.mp3")), { 320, 44100, Mp3ChannelMode::Stereo }));
        ASSERT_TRUE(clip.play(tone));
        sink.render(44100);
        EXPECT_FALSE(writer.close(&error));
        EXPECT_TRUE(error.contains(QStringLiteral("full.mp3"))) << error.toStdString();
    }
    EXPECT_EQ(filesInFolder(), QStringList { QStringLiteral("tone.wav") });
}

} // namespace
