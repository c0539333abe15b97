/*
 * Plays a MIDI file into a SoundMixer and pulls the mix out by hand through a PullAudioSink, so
 * the tests judge the music by its samples. The end of the track reaches the signal spy while
 * renderUntil delivers events between blocks. The sound font search path is static state shared by
 * all players, so the fixture saves it before a test body runs and puts it back afterwards.
 */
#include "platform/sound/MusicPlayer.h"

#include "SoundTestSupport.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cmath>
#include <gtest/gtest.h>

namespace {

const QString kMidi = QStringLiteral(MARVOLEN_TEST_DATA_DIR "/mary_had_a_little_lamb.mid");

class MusicPlayerTest : public ::testing::Test
{
protected:
    void TearDown() override { MusicPlayer::setSoundFontSearchPath(m_defaultSearchPath); }

    QTemporaryDir m_dir;
    SoundMixer m_mixer;
    // Declared after the mixer because it is built from it; members are destroyed in reverse
    // order, so the sink goes first.
    PullAudioSink m_sink { m_mixer };
    const QStringList m_defaultSearchPath = MusicPlayer::soundFontSearchPath();
};

TEST_F(MusicPlayerTest, MidiFileRendersAudibleMusicToItsEnd)
{
    ASSERT_TRUE(MusicPlayer::findSoundFont()) << "the General MIDI sound font is installed";
    MusicPlayer music(m_mixer);
    QSignalSpy finished(&music, &MusicPlayer::finished);
    QString error;
    ASSERT_TRUE(music.play(kMidi, &error)) << error.toStdString();
    EXPECT_TRUE(music.isPlaying());
    // The cap is 120 seconds' worth of frames. A track that never reports its end stops there with
    // no signal counted, so the checks below fail instead of the loop running on.
    const std::vector<float> out = renderUntil(
        m_sink,
        [&] {
            return finished.count() > 0;
        },
        120LL * SoundMixer::SampleRate,
        4096);
    EXPECT_EQ(finished.count(), 1) << "the end of the track is reported";
    EXPECT_FALSE(music.isPlaying());
    double energy = 0;
    for (float s : out)
        energy += double(s) * s;
    const double rms = std::sqrt(energy / double(out.size()));
    EXPECT_GT(rms, 0.005) << "the track is audible";
    // Interleaved stereo holds two samples per frame, so half the size is the frame count.
    EXPECT_GT(out.size() / 2, size_t(5 * SoundMixer::SampleRate)) << "a song lasts longer than a few seconds";
}

TEST_F(MusicPlayerTest, MusicHasItsOwnVolume)
{
    MusicPlayer music(m_mixer);
    ASSERT_TRUE(music.play(kMidi));
    m_mixer.setVolume(SoundKind::Music, 0.0, 0.0);
    const std::vector<float> out = m_sink.render(2 * SoundMixer::SampleRate);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float s) {
        return s == 0.0f;
    }));
    music.stop();
    EXPECT_FALSE(music.isPlaying());
}

TEST_F(MusicPlayerTest, BadFilesOrNoSoundFontFailWithAMessage)
{
    const QByteArray midi = readBytes(kMidi);
    ASSERT_GT(midi.size(), 100);
    const QString cut = m_dir.filePath(QStringLiteral("cut.mid"));
    // Half the file keeps its opening bytes, so this case tests a missing end, while the text case
    // is wrong from its first byte.
    ASSERT_TRUE(writeBytes(cut, midi.left(midi.size() / 2)));
    const QString text = m_dir.filePath(QStringLiteral("text.mid"));
    ASSERT_TRUE(writeBytes(text, "This is not music at all."));

    MusicPlayer music(m_mixer);
    struct Case
    {
        const char *name;
        QString file;
        QString expected;
    };
    const Case cases[] = {
        { "missing", m_dir.filePath(QStringLiteral("none.mid")), QStringLiteral("找不到音乐文件") },
        { "cut off", cut, QStringLiteral("音乐文件已损坏") },
        { "not MIDI", text, QStringLiteral("音乐文件已损坏") },
    };
    for (const Case &c : cases) {
        QString error;
        EXPECT_FALSE(music.play(c.file, &error)) << c.name;
        EXPECT_TRUE(error.startsWith(c.expected)) << c.name << ": " << error.toStdString();
        EXPECT_FALSE(music.isPlaying());
    }

    // Cleared so that only the search path set next decides whether a font is found.
    qunsetenv("MARVOLEN_SOUNDFONT");
    MusicPlayer::setSoundFontSearchPath({ m_dir.filePath(QStringLiteral("nowhere")) });
    QString error;
    EXPECT_FALSE(music.play(kMidi, &error));
    EXPECT_EQ(error, QStringLiteral("找不到 General MIDI 音色库（.sf2 文件），无法播放背景音乐。"));

    // The search list takes folders too.
    const QString fonts = m_dir.filePath(QStringLiteral("fonts"));
    ASSERT_TRUE(QDir().mkpath(fonts));
    // The first default entry must be a font file, not a folder, because QFile::copy copies single
    // files.
    ASSERT_TRUE(QFile::copy(m_defaultSearchPath.first(), fonts + QStringLiteral("/gm.sf2")));
    MusicPlayer::setSoundFontSearchPath({ fonts });
    EXPECT_EQ(MusicPlayer::findSoundFont(), fonts + QStringLiteral("/gm.sf2"));
    EXPECT_TRUE(music.play(kMidi));
}

} // namespace
