/*
 * Joins small hand-made wave files and compares the result byte for byte, or sample by sample
 * where channels are converted. The inputs hold samples that count up from different starts, so a
 * swapped order or a lost sample shows in the values. Tests write into a temporary folder of their
 * own, and two of them list it afterwards, so a work file left behind is noticed too.
 */
#include "SoundTestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class WaveFileTest : public ::testing::Test
{
protected:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // Hidden names are included, and QDir sorts by name by default, so the result can be compared
    // with a plain list.
    QStringList filesInFolder() const { return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden); }

    // Data bytes whose 16-bit samples count up from start.
    static QByteArray samples(int count, int start)
    {
        QByteArray data;
        for (int i = 0; i < count; ++i) {
            // Stored low byte first, as wave data is: samples(2, 1) gives 01 00 02 00. Values
            // above 32767 keep their bits and read back as negative samples, which samples(40000,
            // 0) makes use of.
            const quint16 v = static_cast<quint16>(start + i);
            data.append(static_cast<char>(v & 0xFF));
            data.append(static_cast<char>(v >> 8));
        }
        return data;
    }

    QTemporaryDir m_dir;
};

TEST_F(WaveFileTest, JoiningTwoRecordingsGivesOneValidFileOfTheSummedLength)
{
    const QByteArray a = samples(500, 1);
    const QByteArray b = samples(1000, 2000);
    ASSERT_TRUE(writeBytes(path(QStringLiteral("a.wav")), canonicalWave(22050, 1, a)));
    ASSERT_TRUE(writeBytes(path(QStringLiteral("b.wav")), canonicalWave(22050, 1, b)));
    const QString joined = path(QStringLiteral("joined.wav"));
    QString error;
    ASSERT_TRUE(WaveFile::join({ path(QStringLiteral("a.wav")), path(QStringLiteral("b.wav")) }, joined, &error))
        << error.toStdString();

    const QByteArray out = readBytes(joined);
    // 44 bytes of header and 1000 + 2000 bytes of data. The size field at offset 4 leaves out the
    // first 8 bytes, hence 3036, and the data size at offset 40 is 3000.
    ASSERT_EQ(out.size(), 3044);
    EXPECT_EQ(out.left(4), "RIFF");
    EXPECT_EQ(le32(out, 4), 3036);
    EXPECT_EQ(out.mid(36, 4), "data");
    EXPECT_EQ(le32(out, 40), 3000);
    EXPECT_EQ(out.mid(44), a + b) << "sample for sample, in list order";
    const auto info = WaveFile::info(joined);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->frames, 1500);
    EXPECT_EQ(info->sampleRate, 22050);
    EXPECT_EQ(filesInFolder(),
        (QStringList { QStringLiteral("a.wav"), QStringLiteral("b.wav"), QStringLiteral("joined.wav") }))
        << "no work file is left";
}

TEST_F(WaveFileTest, JoinKeepsOrderAndTheFirstFilesFormat)
{
    ASSERT_TRUE(writeBytes(path(QStringLiteral("a.wav")), canonicalWave(22050, 1, samples(10, 100))));
    ASSERT_TRUE(writeBytes(path(QStringLiteral("b.wav")), canonicalWave(11025, 1, samples(20, 200))));
    // A stereo file among mono ones is mixed down, not read as twice as many frames.
    ASSERT_TRUE(writeBytes(path(QStringLiteral("c.wav")), canonicalWave(22050, 2, samples(30, 300))));
    const QString joined = path(QStringLiteral("joined.wav"));
    ASSERT_TRUE(WaveFile::join(
        { path(QStringLiteral("a.wav")), path(QStringLiteral("b.wav")), path(QStringLiteral("c.wav")) }, joined));
    const auto audio = WaveFile::read(joined);
    ASSERT_TRUE(audio);
    EXPECT_EQ(audio->sampleRate, 22050) << "the first file's rate, as the recordings are assumed alike";
    EXPECT_EQ(audio->channels, 1);
    // The second file keeps its 20 frames although it is marked 11025 Hz; resampling it to 22050
    // Hz would give about 40. The 30 samples of the stereo file are 15 frames.
    ASSERT_EQ(audio->frames(), 10 + 20 + 15);
    EXPECT_EQ(std::lround(audio->samples[0] * 32768), 100);
    EXPECT_EQ(std::lround(audio->samples[10] * 32768), 200);
    // Index 30 is the first frame of the third file. Its channels are 300 and 301, whose mean
    // 300.5 can be rounded either way.
    EXPECT_NEAR(audio->samples[30] * 32768, (300 + 301) / 2.0, 1.0);

    // One file alone gives a copy of it.
    ASSERT_TRUE(WaveFile::join({ path(QStringLiteral("a.wav")) }, path(QStringLiteral("one.wav"))));
    EXPECT_EQ(readBytes(path(QStringLiteral("one.wav"))), readBytes(path(QStringLiteral("a.wav"))));
}

TEST_F(WaveFileTest, BadInputsOrAFullDiskLeaveNoOutput)
{
    ASSERT_TRUE(writeBytes(path(QStringLiteral("a.wav")), canonicalWave(22050, 1, samples(40000, 0))));
    ASSERT_TRUE(writeBytes(path(QStringLiteral("bad.wav")), QByteArray(100, 'x')));
    const QString joined = path(QStringLiteral("joined.wav"));
    struct Case
    {
        const char *name;
        QStringList inputs;
        QString expected;
    };
    const Case cases[] = {
        { "no files", {}, QStringLiteral("尚未选择录音文件") },
        { "missing second",
            { path(QStringLiteral("a.wav")), path(QStringLiteral("none.wav")) },
            QStringLiteral("找不到音频文件") },
        { "malformed second",
            { path(QStringLiteral("a.wav")), path(QStringLiteral("bad.wav")) },
            QStringLiteral("无法读取音频文件") },
    };
    for (const Case &c : cases) {
        QString error;
        EXPECT_FALSE(WaveFile::join(c.inputs, joined, &error)) << c.name;
        // Compared by its start, so the message may go on with details such as the path.
        EXPECT_TRUE(error.startsWith(c.expected)) << c.name << ": " << error.toStdString();
        EXPECT_FALSE(QFileInfo::exists(joined)) << c.name;
    }

    QString error;
    EXPECT_FALSE(
        WaveFile::join({ path(QStringLiteral("a.wav")) }, path(QStringLiteral("no/such/folder/j.wav")), &error));
    EXPECT_FALSE(error.isEmpty());

    // An old file of the same name survives a failed join whole.
    ASSERT_TRUE(writeBytes(joined, "old"));
    {
        // Two copies of a.wav need about 160000 bytes, so the join fails part-way through writing.
        // The old contents survive only if the new file is built elsewhere and takes the name once
        // it is complete.
        FileSizeLimit limit(20000);
        EXPECT_FALSE(WaveFile::join({ path(QStringLiteral("a.wav")), path(QStringLiteral("a.wav")) }, joined, &error));
    }
    EXPECT_TRUE(error.contains(QStringLiteral("joined.wav"))) << error.toStdString();
    EXPECT_EQ(readBytes(joined), "old");
    EXPECT_EQ(filesInFolder(),
        (QStringList { QStringLiteral("a.wav"), QStringLiteral("bad.wav"), QStringLiteral("joined.wav") }));
}

} // namespace
