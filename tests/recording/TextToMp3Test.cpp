// The conversion of a text into an MP3 file: output names, progress texts, the rate setting and real runs.

#include "recording/TextToMp3.h"

#include "library/PathRules.h"
#include "platform/sound/EspeakEngine.h"
#include "platform/sound/WaveFile.h"
#include "startup/ModPublic.h"
#include "support/TempDataFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <future>
#include <gtest/gtest.h>

namespace {

// Checks the conversion from its pure rules up to real runs: first names, progress texts and the
// stored rate, then MP3 files made by the speech engine in a temporary folder. A run takes a
// worker, is given a job through start() and reports by signals, which the tests connect before
// starting. The finished file is judged by its frame header and length, and the folder listing
// shows whether anything was left behind. The run tests need a working English voice.
const QString Folder = QStringLiteral("/home/learner/MarvolenMP3");

TEST(TextToMp3Names, OutputPathRules)
{
    struct Case
    {
        QString typed;
        std::optional<QString> path;
    };
    // Blanks around the name are trimmed, a relative name is put under the folder, and ".mp3" is
    // added unless the name already ends with it in either case. In "/out//a..b?.mp3" the double
    // slash and the double dot each shrink to one and "?" is dropped. ">|" gives two blanks, so
    // replaced characters are not merged. When nothing is left of the file name itself, as with
    // "?.mp3", there is no path at all.
    const Case cases[] = {
        { QStringLiteral("abc"), Folder + QStringLiteral("/abc.mp3") },
        { QStringLiteral("  abc  "), Folder + QStringLiteral("/abc.mp3") },
        { QStringLiteral("/out/abc.MP3"), QStringLiteral("/out/abc.MP3") },
        { QStringLiteral("/out//a..b?.mp3"), QStringLiteral("/out/a.b.mp3") },
        { QStringLiteral("/out/say \"hi\".mp3"), QStringLiteral("/out/say hi.mp3") },
        // Every other character a file name cannot hold on some system becomes a blank.
        { QStringLiteral("/out/a:b*c<d>|e.mp3"), QStringLiteral("/out/a b c d  e.mp3") },
        { QStringLiteral("sub/x"), Folder + QStringLiteral("/sub/x.mp3") },
        { QStringLiteral("my.mp3s/a.mp3"), Folder + QStringLiteral("/my.mp3s/a.mp3") },
        { QString(), std::nullopt },
        { QStringLiteral("   "), std::nullopt },
        { QStringLiteral("/out/"), std::nullopt },
        { QStringLiteral("?.mp3"), std::nullopt },
    };
    for (const Case &c : cases)
        EXPECT_EQ(TextToMp3::outputPath(c.typed, Folder), c.path) << c.typed.toStdString();
}

TEST(TextToMp3Names, LyricNameChangesOnlyTheFilesOwnEnding)
{
    // The ending is recognised in either case but looked for only at the end of the path.
    const std::pair<QString, QString> cases[] = {
        { QStringLiteral("/out/a.mp3"), QStringLiteral("/out/a.lrc") },
        // Upper case: the lyric is still another file, never the MP3 itself.
        { QStringLiteral("/out/粘贴的文本内容.MP3"), QStringLiteral("/out/粘贴的文本内容.lrc") },
        // A folder whose name holds ".mp3" is left alone.
        { QStringLiteral("/x/my.mp3s/a.mp3"), QStringLiteral("/x/my.mp3s/a.lrc") },
    };
    for (const auto &[mp3, lyric] : cases)
        EXPECT_EQ(PathRules::lyricPath(mp3), lyric);
}

TEST(TextToMp3Names, ProposalsForATextFileAndPastedText)
{
    // The file's name is put in capitals, loses its last four characters if it has more than four,
    // and gets ".mp3". "lesson1.txt" gives LESSON1, while "notes.text" loses just "text" and keeps
    // its dot, hence "NOTES..mp3".
    const std::pair<QString, QString> cases[] = {
        { QStringLiteral("/d/texts/lesson1.txt"), Folder + QStringLiteral("/LESSON1.mp3") },
        // The last four characters go whatever they are; the clean-up then makes ".." one dot.
        { QStringLiteral("/d/notes.text"), Folder + QStringLiteral("/NOTES..mp3") },
        // Four characters or fewer: the whole name.
        { QStringLiteral("/d/a.tx"), Folder + QStringLiteral("/A.TX.mp3") },
        { QStringLiteral("/d/abc"), Folder + QStringLiteral("/ABC.mp3") },
    };
    for (const auto &[file, proposed] : cases)
        EXPECT_EQ(TextToMp3::proposedForFile(Folder, file), proposed) << file.toStdString();
    // The proposal is raw, and the double dot disappears only when it passes through outputPath(),
    // as a typed name does.
    EXPECT_EQ(TextToMp3::outputPath(TextToMp3::proposedForFile(Folder, QStringLiteral("/d/notes.text")), Folder),
        Folder + QStringLiteral("/NOTES.mp3"));
    // This proposal ends in capitals, which outputPath() accepts as an MP3 ending without adding a
    // second one.
    EXPECT_EQ(TextToMp3::proposedForPaste(Folder), Folder + QStringLiteral("/粘贴的文本内容.MP3"));
}

TEST(TextToMp3Progress, PercentRoundsHalvesToEvenAndTextsReadAsTheWindowShowsThem)
{
    struct Case
    {
        qint64 done;
        qint64 total;
        int percent;
    };
    // Halves go to the even neighbour: 12.5 becomes 12 but 37.5 becomes 38. A total of zero must
    // give 0 instead of a division, and more done than the total stays at 100. The last pair
    // doesn't fit into 32 bits, so the calculation has to stay in 64.
    const Case cases[] = {
        { 1, 8, 12 }, // 12.5
        { 3, 8, 38 }, // 37.5
        { 1, 2, 50 },
        { 8, 8, 100 },
        { 5, 1000, 0 }, // 0.5
        { 15, 1000, 2 }, // 1.5
        { 7, 0, 0 }, // no total yet
        { 12, 8, 100 }, // never beyond the end
        { 4'000'000'000LL, 8'000'000'000LL, 50 }, // no overflow on long texts
    };
    for (const Case &c : cases)
        EXPECT_EQ(TextToMp3::percent(c.done, c.total), c.percent) << c.done << "/" << c.total;
    EXPECT_EQ(TextToMp3::progressText(12, 3), QStringLiteral("12%   3秒"));
    EXPECT_EQ(TextToMp3::progressText(42, 17), QStringLiteral("42%   17秒"));
    // A negative time, as a clock set back would give, is shown as 0 seconds.
    EXPECT_EQ(TextToMp3::progressText(50, -3), QStringLiteral("50%   0秒"));
    EXPECT_EQ(TextToMp3::completionText(12), QStringLiteral("完成100% 需时12秒 MP3输出完毕"));
}

TEST(TextToMp3Settings, RateIsReadWithAFallbackAndClamped)
{
    // Has to come before the first readRate(), so that the settings read and written below are
    // those of a fresh data folder.
    TempDataFolder temp;
    EXPECT_EQ(TextToMp3::readRate(), 0) << "a fresh settings file";
    // Text that is no whole number, "2.5" included, falls back to 0, while a whole number outside
    // -10 to 10 is moved to the nearer limit. "-99999999999" doesn't fit into 32 bits and must
    // still count as a number, giving -10 and not the fallback.
    const std::pair<QString, int> cases[] = {
        { QStringLiteral("abc"), 0 },
        { QStringLiteral("3"), 3 },
        { QStringLiteral("-10"), -10 },
        { QStringLiteral("25"), 10 },
        { QStringLiteral("-99999999999"), -10 },
        { QStringLiteral("2.5"), 0 },
    };
    for (const auto &[stored, rate] : cases) {
        ASSERT_TRUE(ModPublic::WriteIni(QStringLiteral("Options"), QStringLiteral("MP3_Rate"), stored));
        EXPECT_EQ(TextToMp3::readRate(), rate) << stored.toStdString();
    }
    TextToMp3::writeRate(-10);
    // Reads the stored text directly, so an error shared by writeRate() and readRate() can't hide.
    EXPECT_EQ(ModPublic::ReadIni(QStringLiteral("Options"), QStringLiteral("MP3_Rate")), QStringLiteral("-10"));
}

// The first four bytes of the first MPEG audio frame of a file.
quint32 firstFrameHeader(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray data = f.readAll();
    qsizetype i = 0;
    // An ID3v2 tag is skipped first, because its contents could look like the start of a frame.
    if (data.startsWith("ID3") && data.size() > 10) {
        // The cast to quint8 comes first because char may be signed, and a negative value would
        // spread ones into the higher bits. The mask keeps the seven bits that each size byte
        // carries.
        const auto b = [&](int k) {
            return static_cast<quint32>(static_cast<quint8>(data[k])) & 0x7F;
        };
        // The size leaves out the tag's own ten header bytes, so they are added. Size bytes 0, 0,
        // 2, 1 mean 2 * 128 + 1 = 257, and the search starts at 267.
        i = 10 + ((b(6) << 21) | (b(7) << 14) | (b(8) << 7) | b(9));
    }
    // The bound guarantees four readable bytes. If no frame is found the result is 0, which fails
    // the version check in the caller.
    for (; i + 3 < data.size(); ++i) {
        // A frame starts with eleven set bits: a full 0xFF and the top three bits of the next
        // byte.
        if (static_cast<quint8>(data[i]) == 0xFF && (static_cast<quint8>(data[i + 1]) & 0xE0) == 0xE0)
            return (quint32(quint8(data[i])) << 24) | (quint32(quint8(data[i + 1])) << 16)
                | (quint32(quint8(data[i + 2])) << 8) | quint32(quint8(data[i + 3]));
    }
    return 0;
}

class TextToMp3RunTest : public ::testing::Test
{
protected:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // Hidden files are listed too, so a work file with a leading dot would not go unnoticed.
    QStringList files() const { return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden); }
    static QString englishVoice() { return EspeakEngine::resolveVoice(QStringLiteral("en")).value_or(QString()); }

    QTemporaryDir m_dir;
};

TEST_F(TextToMp3RunTest, ShortTextBecomesA22kMono56kMpeg2Layer3OfTheSpeechsLength)
{
    const QString text = QStringLiteral("Good morning. How are you today?\r\nI am fine, thank you.");
    // The handlers are connected before start(), so no early report is missed.
    TextToMp3Run run(TextToMp3::speechWorker());
    QList<std::pair<qint64, qint64>> progress;
    int completed = 0;
    QObject::connect(&run, &TextToMp3Run::progressed, [&](qint64 done, qint64 total) {
        progress.append({ done, total });
    });
    QObject::connect(&run, &TextToMp3Run::completed, [&] {
        ++completed;
    });
    QObject::connect(&run, &TextToMp3Run::failed, [](const QString &m) {
        ADD_FAILURE() << m.toStdString();
    });

    const QString mp3 = path(QStringLiteral("out.mp3"));
    ASSERT_TRUE(run.start({ text, englishVoice(), 0, mp3 }));
    // The counts are checked right after this call, so it has to deliver the outstanding reports
    // before it returns.
    run.waitForFinished();
    ASSERT_EQ(completed, 1);
    ASSERT_GE(progress.size(), 2);
    EXPECT_EQ(progress.last().first, progress.last().second) << "ends at 100%";
    for (qsizetype i = 1; i < progress.size(); ++i)
        EXPECT_GE(progress[i].first, progress[i - 1].first);

    // MPEG-2 (version bits 10), layer III (01), 56 kbit/s (index 7), 22,050 Hz (index 0), mono (11).
    const quint32 header = firstFrameHeader(mp3);
    // Each check shifts one header field down to bit 0 and masks it. A header of FF F3 70 C0, for
    // example, gives 2, 1, 7, 0 and 3 for the five checks.
    EXPECT_EQ((header >> 19) & 3, 2u);
    EXPECT_EQ((header >> 17) & 3, 1u);
    EXPECT_EQ((header >> 12) & 15, 7u);
    EXPECT_EQ((header >> 10) & 3, 0u);
    EXPECT_EQ((header >> 6) & 3, 3u);
    QString error;
    const auto info = WaveFile::info(mp3, &error);
    ASSERT_TRUE(info) << error.toStdString();
    EXPECT_EQ(info->sampleRate, 22050);
    EXPECT_EQ(info->channels, 1);
    const auto speech = EspeakEngine::synthesise(text, englishVoice(), EspeakEngine::wordsPerMinute(0));
    ASSERT_TRUE(speech);
    // The engine's sample count is converted to the MP3's rate before comparing: 44,100 samples at
    // 44,100 Hz would be 22,050 here. The tolerance of 2,304 samples, about a tenth of a second,
    // leaves room for the encoder's padding.
    const double expected = double(speech->audio.samples.size()) * 22050 / speech->audio.sampleRate;
    EXPECT_NEAR(double(info->frames), expected, 2 * 1152);
    EXPECT_EQ(files(), QStringList { QStringLiteral("out.mp3") }) << "no work file is left";
}

TEST_F(TextToMp3RunTest, MarkupInTheTextIsSpokenAsText)
{
    // Were the tags obeyed, the words inside them would not be heard and the file would be as long as "Hello".
    const QString plain = QStringLiteral("Hello.");
    const QString markup =
        QStringLiteral("<speak><prosody rate=\"x-slow\">Hello.</prosody><break time=\"20s\"/></speak>");
    qint64 frames[2] = {};
    const QString texts[2] = { plain, markup };
    for (int i = 0; i < 2; ++i) {
        // A new run for each text, so the second starts with no state from the first.
        TextToMp3Run run(TextToMp3::speechWorker());
        const QString mp3 = path(QStringLiteral("t%1.mp3").arg(i));
        ASSERT_TRUE(run.start({ texts[i], englishVoice(), 0, mp3 }));
        run.waitForFinished();
        const auto info = WaveFile::info(mp3);
        ASSERT_TRUE(info);
        frames[i] = info->frames;
    }
    EXPECT_GT(frames[1], 3 * frames[0]) << "the tags' words are spoken";
    // Fifteen seconds are 330,750 samples, whereas an obeyed break alone would take 441,000.
    // Together with the lower limit above, this rules out both obeying the tags and swallowing
    // them.
    EXPECT_LT(frames[1], 22050 * 15) << "the twenty-second break is not obeyed";
}

TEST_F(TextToMp3RunTest, StopLeavesNoPartialFileAndTheOldFileAsItWas)
{
    const QString mp3 = path(QStringLiteral("old.mp3"));
    {
        // The inner block closes the file, so its contents are on disk before the run starts.
        QFile old(mp3);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("the learner's old file");
    }
    // The worker below uses these by reference, so they are declared before the run and outlive
    // it.
    std::promise<void> started;
    std::atomic<bool> told { false };
    const TextToMp3::Worker real = TextToMp3::speechWorker();
    // Wraps the real worker only to learn when its first progress report comes; job, cancel flag
    // and error go through unchanged.
    TextToMp3Run run([&](const TextToMp3::Job &job,
                         const std::atomic<bool> &cancel,
                         const std::function<void(qint64, qint64)> &progress,
                         QString *error) {
        return real(
            job,
            cancel,
            [&](qint64 done, qint64 total) {
                // A promise may be set once and throws the second time, and progress is reported
                // repeatedly, so the exchange lets only the first report through.
                if (!told.exchange(true))
                    started.set_value();
                progress(done, total);
            },
            error);
    });
    int reports = 0;
    QObject::connect(&run, &TextToMp3Run::completed, [&] {
        ++reports;
    });
    QObject::connect(&run, &TextToMp3Run::failed, [&] {
        ++reports;
    });
    // Long enough that the worker is still busy when stop() comes.
    const QString longText =
        QStringLiteral("This sentence is read again and again until it is stopped. ").repeated(300);
    ASSERT_TRUE(run.start({ longText, englishVoice(), 0, mp3 }));
    // Waits for the first report, so that the stop hits a conversion in progress and not one that
    // has yet to begin.
    started.get_future().wait();
    run.stop();
    // Delivers any report still queued for the run, so that one slipping through after the stop
    // would be counted.
    QCoreApplication::sendPostedEvents(&run, QEvent::MetaCall);
    EXPECT_FALSE(run.isRunning());
    EXPECT_EQ(reports, 0) << "a stop is no completion and no failure";
    EXPECT_EQ(files(), QStringList { QStringLiteral("old.mp3") });
    QFile old(mp3);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    // The old contents are intact, so a run must not write to the target before it has succeeded.
    EXPECT_EQ(old.readAll(), QByteArray("the learner's old file"));
}

TEST_F(TextToMp3RunTest, FailureIsReportedInChineseAndLeavesNoFile)
{
    TextToMp3Run run(TextToMp3::speechWorker());
    QString message;
    QObject::connect(&run, &TextToMp3Run::failed, [&](const QString &m) {
        message = m;
    });
    // start() accepts the job even though the voice doesn't exist; the error comes later through
    // failed().
    ASSERT_TRUE(
        run.start({ QStringLiteral("Hello."), QStringLiteral("no-such-voice"), 0, path(QStringLiteral("x.mp3")) }));
    run.waitForFinished();
    // Only the part of the message that names the cause is checked, so the wording around it may
    // change.
    EXPECT_TRUE(message.contains(QStringLiteral("找不到语音"))) << message.toStdString();
    EXPECT_TRUE(files().isEmpty());
    EXPECT_FALSE(run.isRunning());
}

} // namespace
