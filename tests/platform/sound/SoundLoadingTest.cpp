// The sound libraries are opened on first use, and the speech engine and the sound device start on worker threads.
// A library that is not there must give a plain message through each feature's usual failure, never a crash; and
// whatever uses the engine or the device while they are still starting must wait for them and work.
#include "SoundTestSupport.h"
#include "platform/sound/ClipPlayer.h"
#include "platform/sound/EspeakEngine.h"
#include "platform/sound/EspeakSpeechVoice.h"
#include "platform/sound/Mp3Encoder.h"
#include "platform/sound/Mp3StreamWriter.h"
#include "platform/sound/MusicPlayer.h"
#include "platform/sound/SdlAudioOutput.h"
#include "platform/sound/SoundLibraries.h"
#include "platform/sound/WaveFile.h"
#include "platform/sound/WaveRecorder.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QString kMidi = QStringLiteral(MARVOLEN_TEST_DATA_DIR "/mary_had_a_little_lamb.mid");

// Makes the given libraries unloadable for one test. ctest runs every test in a process of its own, so they are
// not loaded yet; run in one process with the others, a library another test has loaded cannot be taken away and
// the test is skipped.
class MissingLibraryTest : public ::testing::Test
{
protected:
    bool makeMissing(std::initializer_list<SoundLibrary> libraries)
    {
        for (SoundLibrary library : libraries) {
            if (!SoundLibraries::setSonameForTesting(library, "libmarvolen-not-installed.so.7"))
                return false;
            m_missing.push_back(library);
        }
        return true;
    }

    void TearDown() override
    {
        for (SoundLibrary library : m_missing)
            SoundLibraries::setSonameForTesting(library, {});
        MusicPlayer::setSoundFontSearchPath(m_defaultSearchPath);
    }

    static QString missingMessage() { return QStringLiteral("无法加载声音库 libmarvolen-not-installed.so.7："); }

    QStringList filesInFolder() const { return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden); }

    QTemporaryDir m_dir;
    SoundMixer m_mixer;
    PullAudioSink m_sink { m_mixer };
    std::vector<SoundLibrary> m_missing;
    const QStringList m_defaultSearchPath = MusicPlayer::soundFontSearchPath();
};

TEST_F(MissingLibraryTest, WithoutLibsndfileClipsAndWaveFilesFailAndNothingIsWritten)
{
    if (!makeMissing({ SoundLibrary::SndFile }))
        GTEST_SKIP() << "libsndfile is already loaded in this process";
    const QString existing = m_dir.filePath(QStringLiteral("given.wav"));
    ASSERT_TRUE(writeBytes(existing, canonicalWave(22050, 1, QByteArray(4410, '\0'))));
    const PcmAudio audio = makeAudio(22050, 1, 2205, [](qint64, int) {
        return 1000;
    });

    QString error;
    EXPECT_FALSE(WaveFile::info(existing, &error));
    EXPECT_TRUE(error.startsWith(missingMessage())) << error.toStdString();
    error.clear();
    EXPECT_FALSE(WaveFile::read(existing, 0, -1, &error));
    EXPECT_TRUE(error.startsWith(missingMessage())) << error.toStdString();
    error.clear();
    EXPECT_FALSE(WaveFile::write(m_dir.filePath(QStringLiteral("new.wav")), audio, 22050, 16, 1, &error));
    EXPECT_TRUE(error.startsWith(missingMessage())) << error.toStdString();
    error.clear();
    EXPECT_FALSE(WaveFile::join({ existing, existing }, m_dir.filePath(QStringLiteral("joined.wav")), &error));
    EXPECT_TRUE(error.startsWith(missingMessage())) << error.toStdString();

    ClipPlayer clip(m_mixer);
    error.clear();
    EXPECT_FALSE(clip.play(existing, 0, -1, &error));
    EXPECT_TRUE(error.startsWith(missingMessage())) << error.toStdString();
    EXPECT_EQ(m_mixer.sourceCount(), 0);
    EXPECT_EQ(filesInFolder(), QStringList { QStringLiteral("given.wav") });
}

TEST_F(MissingLibraryTest, WithoutFluidSynthOrLameMusicAndMp3FailWithTheirMessage)
{
    if (!makeMissing({ SoundLibrary::FluidSynth, SoundLibrary::Lame }))
        GTEST_SKIP() << "FluidSynth or LAME is already loaded in this process";
    // Any readable file passes the sound font search; the synthesiser never gets to read it.
    const QString font = m_dir.filePath(QStringLiteral("font.sf2"));
    ASSERT_TRUE(writeBytes(font, "RIFF"));
    qunsetenv("MARVOLEN_SOUNDFONT");
    MusicPlayer::setSoundFontSearchPath({ font });
    MusicPlayer music(m_mixer);
    QString error;
    EXPECT_FALSE(music.play(kMidi, &error));
    EXPECT_TRUE(error.startsWith(missingMessage())) << error.toStdString();
    EXPECT_FALSE(music.isPlaying());

    const QString wav = m_dir.filePath(QStringLiteral("speech.wav"));
    ASSERT_TRUE(writeSecondOfSound(wav));
    error.clear();
    EXPECT_FALSE(Mp3Encoder::encodeFile(wav, m_dir.filePath(QStringLiteral("speech.mp3")), Mp3Settings {}, &error));
    EXPECT_TRUE(error.startsWith(missingMessage())) << error.toStdString();

    Mp3StreamWriter writer(m_mixer);
    error.clear();
    EXPECT_FALSE(writer.open(m_dir.filePath(QStringLiteral("live.mp3")), Mp3Settings {}, &error));
    EXPECT_TRUE(error.startsWith(missingMessage())) << error.toStdString();
    EXPECT_FALSE(writer.isOpen());

    Mp3Encoder encoder;
    QSignalSpy failed(&encoder, &Mp3Encoder::failed);
    QSignalSpy finished(&encoder, &Mp3Encoder::finished);
    error.clear();
    if (encoder.start(wav, m_dir.filePath(QStringLiteral("later.mp3")), &error)) {
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return failed.count() > 0;
            },
            10000));
        error = failed.value(0).value(0).toString();
    }
    EXPECT_TRUE(error.startsWith(missingMessage())) << error.toStdString();
    EXPECT_EQ(finished.count(), 0);
    EXPECT_EQ(filesInFolder(), (QStringList { QStringLiteral("font.sf2"), QStringLiteral("speech.wav") }));
}

TEST_F(MissingLibraryTest, WithoutSdlTheDeviceAndRecordingFail)
{
    if (!makeMissing({ SoundLibrary::Sdl }))
        GTEST_SKIP() << "SDL is already loaded in this process";
    SdlAudioOutput output(m_mixer);
    output.prepareInBackground();
    EXPECT_FALSE(output.isOpen());
    QString error;
    EXPECT_FALSE(output.open(&error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("无法打开声音设备：") + missingMessage())) << error.toStdString();
    EXPECT_FALSE(output.isSilent());

    EXPECT_FALSE(WaveRecorder::hasCaptureDevice());
    EXPECT_TRUE(WaveRecorder::captureDeviceNames().isEmpty());
    WaveRecorder recorder;
    error.clear();
    EXPECT_FALSE(recorder.start(m_dir.filePath(QStringLiteral("take.wav")), WaveFormat {}, &error));
    EXPECT_EQ(error, QStringLiteral("没有合适的录音设备！"));
    EXPECT_TRUE(filesInFolder().isEmpty());
}

TEST_F(MissingLibraryTest, WithoutEspeakEveryUseOfAVoiceFailsWithTheMessage)
{
    if (!makeMissing({ SoundLibrary::Espeak }))
        GTEST_SKIP() << "espeak-ng is already loaded in this process";
    EspeakSpeechVoice voice(m_mixer);
    EXPECT_TRUE(voice.voices().isEmpty());
    EXPECT_TRUE(voice.voice().isEmpty());
    QSignalSpy finished(&voice, &SpeechVoice::finished);
    for (int attempt = 0; attempt < 2; ++attempt) {
        QString error;
        EXPECT_FALSE(voice.speak(QStringLiteral("Hello there."), &error));
        EXPECT_TRUE(error.startsWith(missingMessage())) << error.toStdString();
        EXPECT_FALSE(voice.isSpeaking());
        error.clear();
        EXPECT_FALSE(voice.speakToWaveFile(
            QStringLiteral("Hello there."), m_dir.filePath(QStringLiteral("hello.wav")), WaveFormat {}, &error));
        EXPECT_TRUE(error.startsWith(missingMessage())) << error.toStdString();
    }
    QString error;
    EXPECT_FALSE(voice.setVoice(QStringLiteral("en"), &error));
    EXPECT_EQ(error, QStringLiteral("找不到语音：en"));
    EXPECT_EQ(finished.count(), 0);
    EXPECT_TRUE(filesInFolder().isEmpty());
}

TEST_F(MissingLibraryTest, EachLibraryNamesItselfAndStaysFailedUntilItIsThere)
{
    if (!makeMissing({ SoundLibrary::Lame }))
        GTEST_SKIP() << "LAME is already loaded in this process";
    for (int attempt = 0; attempt < 2; ++attempt) {
        QString error;
        EXPECT_FALSE(SoundLibraries::load(SoundLibrary::Lame, &error));
        EXPECT_TRUE(error.startsWith(missingMessage())) << error.toStdString();
        EXPECT_GT(error.size(), missingMessage().size()) << "the loader's reason follows";
    }
    // The real library, once there, loads; then it can no longer be swapped.
    ASSERT_TRUE(SoundLibraries::setSonameForTesting(SoundLibrary::Lame, {}));
    QString error;
    EXPECT_TRUE(SoundLibraries::load(SoundLibrary::Lame, &error)) << error.toStdString();
    EXPECT_FALSE(SoundLibraries::setSonameForTesting(SoundLibrary::Lame, "libother.so.1"));
    m_missing.clear();

    for (SoundLibrary library : { SoundLibrary::Sdl,
             SoundLibrary::Espeak,
             SoundLibrary::SndFile,
             SoundLibrary::FluidSynth,
             SoundLibrary::Lame }) {
        const QByteArray name = SoundLibraries::soname(library);
        EXPECT_TRUE(name.startsWith("lib") && name.contains(".so")) << name.constData();
    }
}

// The engine starts on a worker thread when the program asks for it; a voice used meanwhile must wait for that
// start rather than start the engine a second time or find no voices.
TEST(SoundWarmUpTest, VoicesUsedWhileTheEngineStartsWaitAndSpeak)
{
    SoundMixer mixer;
    PullAudioSink sink(mixer);
    EspeakEngine::warmUp();
    EspeakSpeechVoice first(mixer);
    EspeakSpeechVoice second(mixer);
    EXPECT_EQ(first.voice(), QStringLiteral("gmw/en-US"));
    EXPECT_EQ(second.voice(), first.voice());
    const auto voices = second.voices();
    EXPECT_TRUE(std::any_of(voices.begin(), voices.end(), [](const VoiceInfo &v) {
        return v.language == QStringLiteral("cmn");
    }));

    QSignalSpy finished(&first, &SpeechVoice::finished);
    QString error;
    ASSERT_TRUE(first.speak(QStringLiteral("Good morning."), &error)) << error.toStdString();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return mixer.sourceCount() > 0;
        },
        20000));
    renderUntil(
        sink,
        [&] {
            return finished.count() > 0;
        },
        10LL * SoundMixer::SampleRate);
    EXPECT_EQ(finished.count(), 1);

    // A later warm-up request does nothing more.
    EspeakEngine::warmUp();
    EXPECT_EQ(EspeakEngine::voices().size(), voices.size());
}

// SDL starts on a worker thread at start-up; a program that quits at once, or asks about the device at
// once, must find it either opened or not, never half-opened.
TEST(SoundWarmUpTest, DeviceOpeningInTheBackgroundCanBeClosedOrUsedAtOnce)
{
    SoundMixer mixer;
    for (int i = 0; i < 10; ++i) {
        SdlAudioOutput output(mixer);
        output.prepareInBackground();
        // SDL's set-up is shared with recording, which asks on this thread meanwhile.
        EXPECT_FALSE(WaveRecorder::hasCaptureDevice());
        if (i % 2 == 0) {
            EXPECT_TRUE(output.isOpen());
        }
    }

    SdlAudioOutput output(mixer);
    output.prepareInBackground();
    output.prepareInBackground();
    EXPECT_TRUE(playShortClip(mixer));
    EXPECT_TRUE(output.isOpen());
    QString error;
    EXPECT_TRUE(output.open(&error)) << error.toStdString();
    output.close();
    EXPECT_FALSE(output.isOpen());
}

} // namespace
