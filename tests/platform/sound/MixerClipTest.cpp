#include "SoundTestSupport.h"
#include "platform/sound/ClipPlayer.h"
#include "platform/sound/SdlAudioOutput.h"

#include <QCoreApplication>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>

namespace {

class MixerClipTest : public ::testing::Test
{
protected:
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // One second of 44,100 Hz mono whose sample i is (i % 20000) + 1: never zero, and tells where it came from.
    QString rampFile()
    {
        const QString file = path(QStringLiteral("ramp.wav"));
        const PcmAudio audio = makeAudio(44100, 1, 44100, [](qint64 i, int) {
            return int(i % 20000) + 1;
        });
        EXPECT_TRUE(WaveFile::write(file, audio, 44100, 16, 1));
        return file;
    }

    QTemporaryDir m_dir;
    SoundMixer m_mixer;
    PullAudioSink m_sink { m_mixer };
};

TEST_F(MixerClipTest, SegmentPlaysExactlyTheFramesBetweenItsBounds)
{
    const QString file = rampFile();
    ClipPlayer clip(m_mixer);
    QSignalSpy finished(&clip, &ClipPlayer::finished);
    ASSERT_TRUE(clip.play(file, 100, 300));
    const std::vector<float> out = renderUntil(
        m_sink,
        [&] {
            return finished.count() > 0;
        },
        44100);

    ASSERT_EQ(finished.count(), 1);
    std::vector<int> heard;
    for (size_t i = 0; i < out.size(); i += 2) {
        if (out[i] != 0.0f) {
            EXPECT_EQ(out[i], out[i + 1]) << "a mono clip sounds the same on both channels";
            heard.push_back(static_cast<int>(std::lround(out[i] * 32768.0f)));
        }
    }
    // 100 ms to 300 ms at 44,100 Hz: frames 4410 up to (not including) 13230.
    ASSERT_EQ(heard.size(), 8820u);
    EXPECT_EQ(heard.front(), 4410 + 1);
    EXPECT_EQ(heard.back(), 13229 + 1);
    EXPECT_FALSE(clip.isPlaying());
}

TEST_F(MixerClipTest, NewPlayCutsTheClipAndStopGivesNoEndNotification)
{
    const QString file = rampFile();
    ClipPlayer clip(m_mixer);
    QSignalSpy finished(&clip, &ClipPlayer::finished);
    ASSERT_TRUE(clip.play(file));
    m_sink.render(2048);
    ASSERT_TRUE(clip.play(file, 0, 50));
    renderUntil(
        m_sink,
        [&] {
            return finished.count() > 0;
        },
        44100);
    EXPECT_EQ(finished.count(), 1) << "only the second clip ends";

    ASSERT_TRUE(clip.play(file));
    clip.stop();
    const std::vector<float> out = renderUntil(
        m_sink,
        [] {
            return false;
        },
        4096);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float s) {
        return s == 0.0f;
    }));
}

TEST_F(MixerClipTest, BadClipsFailAtOnceWithAMessageAndPlayNothing)
{
    const QString ramp = rampFile();
    const QString garbage = path(QStringLiteral("garbage.wav"));
    ASSERT_TRUE(writeBytes(garbage, QByteArray("RIFF\x10\0\0\0WAVEjunkjunkjunk", 24)));
    struct Case
    {
        const char *name;
        QString file;
        qint64 start;
        qint64 end;
        QString expected;
    };
    const Case cases[] = {
        { "missing file", path(QStringLiteral("none.wav")), 0, -1, QStringLiteral("找不到音频文件") },
        { "malformed file", garbage, 0, -1, QStringLiteral("无法读取音频文件") },
        { "end beyond the file", ramp, 500, 1500, QStringLiteral("超出了音频文件的长度") },
        { "start beyond the file", ramp, 2000, -1, QStringLiteral("超出了音频文件的长度") },
        { "end before start", ramp, 600, 300, QStringLiteral("超出了音频文件的长度") },
    };
    ClipPlayer clip(m_mixer);
    for (const Case &c : cases) {
        QString error;
        EXPECT_FALSE(clip.play(c.file, c.start, c.end, &error)) << c.name;
        EXPECT_TRUE(error.contains(c.expected)) << c.name << ": " << error.toStdString();
        EXPECT_FALSE(clip.isPlaying()) << c.name;
    }
    QString error;
    EXPECT_FALSE(ClipPlayer::lengthMs(path(QStringLiteral("none.wav")), &error));
    EXPECT_EQ(ClipPlayer::lengthMs(ramp), 1000);
}

TEST_F(MixerClipTest, EachKindHasItsOwnVolumePerChannel)
{
    const QString file = path(QStringLiteral("const.wav"));
    ASSERT_TRUE(WaveFile::write(file,
        makeAudio(44100,
            1,
            4410,
            [](qint64, int) {
                return 16384;
            }),
        44100,
        16,
        1));
    // The old device value: left level in the low 16 bits, right in the high ones.
    m_mixer.setVolumeValue(SoundKind::Clip, 0x0000FFFFu);
    m_mixer.setVolume(SoundKind::Speech, 0.0, 0.0);
    EXPECT_DOUBLE_EQ(m_mixer.leftVolume(SoundKind::Clip), 1.0);
    EXPECT_DOUBLE_EQ(m_mixer.rightVolume(SoundKind::Clip), 0.0);

    ClipPlayer clip(m_mixer);
    ASSERT_TRUE(clip.play(file));
    std::vector<float> out = m_sink.render(100);
    EXPECT_FLOAT_EQ(out[0], 0.5f);
    EXPECT_FLOAT_EQ(out[1], 0.0f);

    m_mixer.setVolume(SoundKind::Clip, 0.5, 0.25);
    out = m_sink.render(100);
    EXPECT_FLOAT_EQ(out[0], 0.25f);
    EXPECT_FLOAT_EQ(out[1], 0.125f);
}

TEST_F(MixerClipTest, TapReceivesExactlyWhatIsPlayed)
{
    const QString file = rampFile();
    std::vector<float> tapped;
    const auto tap = m_mixer.addTap([&](const float *samples, int frames) {
        tapped.insert(tapped.end(), samples, samples + frames * SoundMixer::Channels);
    });
    ClipPlayer clip(m_mixer);
    QSignalSpy finished(&clip, &ClipPlayer::finished);
    ASSERT_TRUE(clip.play(file, 0, 200));
    const std::vector<float> out = renderUntil(
        m_sink,
        [&] {
            return finished.count() > 0;
        },
        44100);
    m_mixer.removeTap(tap);
    m_sink.render(1024);

    EXPECT_EQ(tapped, out);
    EXPECT_EQ(m_mixer.renderedFrames(), static_cast<qint64>(out.size() / 2) + 1024);
}

TEST_F(MixerClipTest, ClipsOfOtherRatesAreResampledToTheirDuration)
{
    const QString file = path(QStringLiteral("22k.wav"));
    ASSERT_TRUE(WaveFile::write(file,
        makeAudio(22050,
            2,
            22050,
            [](qint64, int c) {
                return c == 0 ? 8000 : -8000;
            }),
        22050,
        16,
        2));
    ClipPlayer clip(m_mixer);
    QSignalSpy finished(&clip, &ClipPlayer::finished);
    ASSERT_TRUE(clip.play(file));
    const std::vector<float> out = renderUntil(
        m_sink,
        [&] {
            return finished.count() > 0;
        },
        3 * 44100);
    const auto sounding = std::count_if(out.begin(), out.end(), [](float s) {
        return s != 0.0f;
    });
    EXPECT_EQ(sounding, 2 * 44100) << "one second at 22,050 Hz lasts one second in the mix";
}

} // namespace

namespace {

// The real output, on SDL's dummy driver: it takes the mix in real time and the clip's end arrives by itself.
TEST(SdlAudioOutputTest, DeviceConsumesTheMixAndClipsEnd)
{
    SoundMixer mixer;
    SdlAudioOutput output(mixer);
    QString error;
    ASSERT_TRUE(output.open(&error)) << error.toStdString();
    EXPECT_TRUE(output.isOpen());

    EXPECT_TRUE(playShortClip(mixer));
    EXPECT_GE(mixer.renderedFrames(), 4410);
    output.close();
    EXPECT_FALSE(output.isOpen());
}

// A fixed number of frames, each asked for once; records where in the mix its first frame went and where it ended.
class MarkedSource final : public MixerSource
{
public:
    MarkedSource(const SoundMixer &mixer, int length)
        : m_mixer(mixer)
        , m_length(length)
    { }

    int render(float *out, int frames) override
    {
        if (m_played == 0)
            startedAt = m_mixer.renderedFrames();
        const int n = std::min(frames, m_length - m_played);
        std::fill(out, out + 2 * n, 0.25f);
        m_played += n;
        if (n < frames)
            endedAt = m_mixer.renderedFrames() + n;
        return n;
    }

    int length() const { return m_length; }

    std::atomic<qint64> startedAt { -1 };
    std::atomic<qint64> endedAt { -1 };

private:
    const SoundMixer &m_mixer;
    const int m_length;
    int m_played = 0;
};

// Waits until the mixer reports the sound finished; it started in the device's buffer at startsAt (frames the mixer
// had rendered) and played whole.
void expectPlayedWhole(QSignalSpy &finished, const MarkedSource &sound, qint64 startsAt)
{
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return finished.count() > 0;
        },
        10000));
    EXPECT_EQ(sound.startedAt.load(), startsAt) << "the sound starts in the first buffer the device takes for it";
    EXPECT_EQ(sound.endedAt.load(), startsAt + sound.length()) << "and plays whole";
}

// With nothing to play the device stops once its buffers hold only silence, and the next sound starts it again:
// that sound goes into the first buffer the device takes, plays to its end, and the device stops after it again.
TEST(SdlAudioOutputTest, DeviceStopsWhileSilentAndTheNextSoundLosesNoStart)
{
    SoundMixer mixer;
    SdlAudioOutput output(mixer);
    output.setSuspendDelay(0);
    QString error;
    ASSERT_TRUE(output.open(&error)) << error.toStdString();
    const auto stopped = [&] {
        return output.isSuspended();
    };
    ASSERT_TRUE(QTest::qWaitFor(stopped, 10000)) << "a silent device stops";
    EXPECT_TRUE(output.isOpen());
    const qint64 stoppedAt = mixer.renderedFrames();
    QCoreApplication::processEvents();
    EXPECT_EQ(mixer.renderedFrames(), stoppedAt) << "a stopped device takes nothing";

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const qint64 before = mixer.renderedFrames();
        auto sound = std::make_shared<MarkedSource>(mixer, 8820);
        QSignalSpy finished(&mixer, &SoundMixer::sourceFinished);
        mixer.addSource(SoundKind::Clip, sound);
        EXPECT_FALSE(output.isSuspended());
        ASSERT_NO_FATAL_FAILURE(expectPlayedWhole(finished, *sound, before)) << "the first buffer after the stop";
        ASSERT_TRUE(QTest::qWaitFor(stopped, 10000));
        // Only after silence has filled the device's buffers (no sound cut off at its end).
        EXPECT_GE(mixer.renderedFrames(), sound->endedAt.load() + 4 * 1024);
    }

    // A tap keeps the device running (an export records what it plays).
    const SoundMixer::TapId tap = mixer.addTap([](const float *, int) {});
    EXPECT_FALSE(output.isSuspended());
    const qint64 tapped = mixer.renderedFrames();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return mixer.renderedFrames() > tapped + 20 * 1024;
        },
        10000));
    EXPECT_FALSE(output.isSuspended());
    mixer.removeTap(tap);
    EXPECT_TRUE(QTest::qWaitFor(stopped, 10000));
    output.close();
    EXPECT_FALSE(output.isOpen());
}

// The start-up's preparation loads SDL and leaves the device stopped: the output counts as open, no device runs
// before the first sound, and that sound opens it, starts in its first buffer and plays whole.
TEST(SdlAudioOutputTest, APreparedOutputOpensTheDeviceAtTheFirstSound)
{
    SoundMixer mixer;
    SdlAudioOutput output(mixer);
    output.prepareInBackground();
    EXPECT_TRUE(output.isOpen());
    EXPECT_TRUE(output.isSuspended()) << "no device runs before a sound";

    auto sound = std::make_shared<MarkedSource>(mixer, 8820);
    QSignalSpy finished(&mixer, &SoundMixer::sourceFinished);
    mixer.addSource(SoundKind::Clip, sound);
    EXPECT_FALSE(output.isSuspended());
    ASSERT_NO_FATAL_FAILURE(expectPlayedWhole(finished, *sound, 0)) << "the device's first buffer";
    output.close();
    EXPECT_FALSE(output.isOpen());
}

// A sound that comes while SDL is still starting on the worker (here: before the preparation even begins, when no
// device is there to wake) plays once the preparation is done, and ends.
TEST(SdlAudioOutputTest, ASoundAddedWhileTheOutputIsPreparedPlaysWhenItIsReady)
{
    SoundMixer mixer;
    auto sound = std::make_shared<MarkedSource>(mixer, 8820);
    QSignalSpy finished(&mixer, &SoundMixer::sourceFinished);
    mixer.addSource(SoundKind::Clip, sound);

    SdlAudioOutput output(mixer);
    output.prepareInBackground();
    EXPECT_TRUE(output.isOpen());
    EXPECT_FALSE(output.isSuspended()) << "the waiting sound opened the device";
    ASSERT_NO_FATAL_FAILURE(expectPlayedWhole(finished, *sound, 0));
    output.close();
}

} // namespace
