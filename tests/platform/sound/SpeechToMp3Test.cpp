// Text to MP3 through the speech engine and the encoder on two threads joined by a bounded queue.

#include "platform/sound/SpeechToMp3.h"

#include "SoundTestSupport.h"
#include "platform/sound/EspeakEngine.h"
#include "platform/sound/EspeakSpeechVoice.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <numeric>
#include <thread>

namespace {

class SpeechToMp3Test : public ::testing::Test
{
protected:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QStringList filesInFolder() const { return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden); }

    QTemporaryDir m_dir;
    SoundMixer m_mixer;
};

const QString Text =
    QStringLiteral("Good morning. How are you today? I am fine, thank you. Let's read a story together.");

TEST_F(SpeechToMp3Test, StreamedMp3IsCompleteAndDecodesToTheLengthOfTheSpeech)
{
    EspeakSpeechVoice voice(m_mixer);
    const QString wav = path(QStringLiteral("speech.wav"));
    ASSERT_TRUE(voice.speakToWaveFile(Text, wav));
    const auto speech = WaveFile::info(wav);
    ASSERT_TRUE(speech);
    struct Case
    {
        Mp3Settings settings;
        int channels;
    };
    const Case cases[] = {
        { { 56, 22050, Mp3ChannelMode::Mono }, 1 }, // the text-to-MP3 window's encoding
        { { 128, 44100, Mp3ChannelMode::Stereo }, 2 }, // resampled and duplicated on the way
    };
    for (const Case &c : cases) {
        const QString mp3 = path(QStringLiteral("speech.mp3"));
        QString error;
        ASSERT_TRUE(voice.speakToMp3File(Text, mp3, c.settings, nullptr, &error)) << error.toStdString();
        const auto info = WaveFile::info(mp3, &error);
        ASSERT_TRUE(info) << error.toStdString();
        EXPECT_EQ(info->sampleRate, c.settings.sampleRate);
        EXPECT_EQ(info->channels, c.channels);
        // The whole speech to within two MP3 frames: the end is flushed, nothing is cut off or added.
        const double expected = double(speech->frames) * c.settings.sampleRate / speech->sampleRate;
        EXPECT_NEAR(double(info->frames), expected, 2 * 1152) << c.settings.sampleRate;
        // And it decodes: sound, not silence.
        const auto decoded = WaveFile::read(mp3, 0, -1, &error);
        ASSERT_TRUE(decoded) << error.toStdString();
        const float peak =
            std::accumulate(decoded->samples.begin(), decoded->samples.end(), 0.0f, [](float m, float s) {
                return std::max(m, std::abs(s));
            });
        EXPECT_GT(peak, 0.1f);
    }
    EXPECT_EQ(filesInFolder(), (QStringList { QStringLiteral("speech.mp3"), QStringLiteral("speech.wav") }));
}

TEST_F(SpeechToMp3Test, TheEnglishVoiceMakesNoSoundForTheChineseOfALesson)
{
    // Two starter lines as text to MP3 composes them: " English　Chinese". Read aloud, their Chinese made most of
    // the file (5.62 s against 1.59 s for the English alone).
    const QString english = QStringLiteral(" Good morning.\r\n How are you?\r\n");
    const QString lesson = QStringLiteral(" Good morning.　早上好。\r\n How are you?　你好吗？\r\n");
    const auto voiceId = EspeakEngine::resolveVoice(QStringLiteral("en"));
    ASSERT_TRUE(voiceId);
    auto framesOf = [&](const QString &text) -> qint64 {
        SpeechToMp3::Request request;
        request.text = text;
        request.voiceId = *voiceId;
        request.settings = { 56, 22050, Mp3ChannelMode::Mono };
        qint64 lastDone = -1;
        qint64 lastTotal = -1;
        request.progress = [&](qint64 done, qint64 total) {
            EXPECT_GE(done, lastDone) << "progress only goes forward";
            lastDone = done;
            lastTotal = total;
        };
        const QString mp3 = path(QStringLiteral("lesson.mp3"));
        QString error;
        if (!SpeechToMp3::write(request, mp3, nullptr, &error)) {
            ADD_FAILURE() << error.toStdString();
            return 0;
        }
        EXPECT_EQ(lastDone, lastTotal);
        EXPECT_EQ(lastTotal, text.toUcs4().size());
        return WaveFile::info(mp3)->frames;
    };
    const qint64 plain = framesOf(english);
    const qint64 withChinese = framesOf(lesson);
    ASSERT_GT(plain, 0);
    // The same speech to within a few MP3 frames (a pause at most where the Chinese was).
    EXPECT_NEAR(double(withChinese), double(plain), 4 * 1152.0) << plain << " frames against " << withChinese;
}

TEST_F(SpeechToMp3Test, FailuresAndCancellingLeaveNoFile)
{
    EspeakSpeechVoice voice(m_mixer);
    const Mp3Settings settings { 56, 22050, Mp3ChannelMode::Mono };
    const QString mp3 = path(QStringLiteral("out.mp3"));
    QString error;

    // Nothing to speak, and a voice that is not there.
    EXPECT_FALSE(voice.speakToMp3File(QStringLiteral("  "), mp3, settings, nullptr, &error));
    EXPECT_EQ(error, QStringLiteral("没有可朗读的内容。"));
    SpeechToMp3::Request request;
    request.text = Text;
    request.voiceId = QStringLiteral("no-such-voice");
    request.settings = settings;
    EXPECT_FALSE(SpeechToMp3::write(request, mp3, nullptr, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("no-such-voice"))) << error.toStdString();

    // The encoder's side fails (the disk is full) while the speech goes on: the speech stops too.
    {
        FileSizeLimit limit(4096);
        error.clear();
        EXPECT_FALSE(voice.speakToMp3File(Text.repeated(5), mp3, settings, nullptr, &error));
    }
    EXPECT_TRUE(error.contains(QStringLiteral("out.mp3"))) << error.toStdString();

    // Cancelled before it starts, and while it runs (once the encoder has written something).
    std::atomic<bool> cancel { true };
    error.clear();
    EXPECT_FALSE(voice.speakToMp3File(Text, mp3, settings, &cancel, &error));
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    cancel = false;
    std::thread canceller([&] {
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                const QStringList parts = filesInFolder();
                return !parts.isEmpty() && QFileInfo(path(parts.first())).size() > 0;
            },
            30000));
        cancel = true;
    });
    EXPECT_FALSE(voice.speakToMp3File(Text.repeated(40), mp3, settings, &cancel, &error));
    canceller.join();
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_TRUE(filesInFolder().isEmpty()) << filesInFolder().join(u' ').toStdString();
}

} // namespace
