/*
 * Builds small WAV files byte by byte, joins them, and checks the bytes of the result, first
 * through RecordingJoin alone and then through the joiner window. The plain tests write their
 * inputs to a temporary folder of their own and read back the result and the list of files left
 * there. The window tests open the real form with a fake holder, file chooser and desktop
 * callbacks, press its buttons by calling their click handlers, and queue each answer to a prompt
 * before the click that asks for it. The callbacks log into one list, so the order of opening,
 * pausing and resuming can be compared as a whole.
 */
#include "recording/RecordingJoin.h"

#include "RepeatAfterFakes.h"
#include "platform/DataFolder.h"
#include "recording/frmRecordFile2MP3.h"
#include "support/Controls.h"
#include "support/FakeFileChooser.h"
#include "support/ScriptedPrompt.h"
#include "support/TempDataFolder.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// qToLittleEndian writes into the array's own bytes, so the array must have its four bytes
// beforehand. 22050 (0x5622) becomes 22 56 00 00.
QByteArray le32(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

QByteArray le16(quint16 v)
{
    QByteArray b(2, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

// A 16-bit mono PCM WAV file's bytes; extra chunks go between "fmt " and "data".
QByteArray wav(const QByteArray &data, quint32 rate = 22050, const QByteArray &extraChunks = {})
{
    // The fields after the rate follow from 16-bit mono: two bytes a sample, so 22050 Hz gives
    // 44100 bytes a second and a block of 2. The six fields add up to the 16 bytes that the "fmt "
    // chunk announces.
    QByteArray fmt = le16(1) + le16(1) + le32(rate) + le32(rate * 2) + le16(2) + le16(16);
    // One operand of the first plus must be a QByteArray, since two string literals cannot be
    // added. Without extra chunks the body is 36 bytes plus the data, and the data starts at byte
    // 44 of the file.
    QByteArray body = "WAVE" + QByteArray("fmt ") + le32(16) + fmt + extraChunks + "data" + le32(data.size()) + data;
    return "RIFF" + le32(body.size()) + body;
}

// Steps of 7, cut to a byte, make neighbouring samples differ and repeat only after 256 bytes, so
// lost or shifted data shows. Seed 1 gives 1, 8, 15. The same seed with a smaller count gives the
// beginning of the longer run.
QByteArray samples(int count, char seed)
{
    QByteArray b(count, '\0');
    for (int i = 0; i < count; ++i)
        b[i] = static_cast<char>(seed + i * 7);
    return b;
}

// A file that cannot be opened reads as empty, so a missing result shows up as a failed
// comparison.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The test framework makes a new fixture for each test, so every test starts with an empty folder,
// which is removed together with the fixture.
struct RecordingJoinTest : ::testing::Test
{
    QTemporaryDir dir;
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // Hidden files are listed too, so a work file with a hidden name would also be noticed. The
    // names come sorted, which lets tests compare the whole list.
    QStringList entries() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }
};

} // namespace

TEST_F(RecordingJoinTest, TwoCanonicalRecordingsGiveTheHeaderSizesAndDataInOrder)
{
    const QByteArray a = samples(1000, 1);
    const QByteArray b = samples(2000, 50);
    const QString first = write(QStringLiteral("a.wav"), wav(a));
    const QString second = write(QStringLiteral("b.wav"), wav(b));
    const QString out = dir.filePath(QStringLiteral("out.wav"));
    QString error;
    ASSERT_TRUE(RecordingJoin::join({ first, second }, out, &error)) << error.toStdString();
    const QByteArray joined = readAll(out);
    // 44 header bytes and 1000 + 2000 data bytes. The size at byte 4 leaves out the first 8 bytes
    // of the file, giving 3036, and the size at byte 40 counts the data alone. The later reads at
    // fixed offsets need this length, hence ASSERT.
    ASSERT_EQ(joined.size(), 3044);
    EXPECT_EQ(qFromLittleEndian<qint32>(joined.constData() + 4), 3036);
    EXPECT_EQ(qFromLittleEndian<qint32>(joined.constData() + 40), 3000);
    // Everything else of the header is the first file's, byte for byte.
    const QByteArray header = wav(a).left(44);
    // Bytes 8 to 39 lie between the two size fields, the part of the header that does not depend
    // on how much data follows.
    EXPECT_EQ(joined.mid(8, 32), header.mid(8, 32));
    EXPECT_EQ(joined.mid(44), a + b);
    // No work file is left, and the inputs are untouched.
    EXPECT_EQ(entries(), (QStringList { QStringLiteral("a.wav"), QStringLiteral("b.wav"), QStringLiteral("out.wav") }));
    EXPECT_EQ(readAll(first), wav(a));
}

TEST_F(RecordingJoinTest, ThreeFilesJoinInListOrderAndOtherChunksAreSkipped)
{
    const QByteArray a = samples(10, 1), b = samples(20, 2), c = samples(30, 3);
    // The chunk takes 8 + 5 + 1 = 14 bytes, as an odd-sized chunk is followed by a pad byte that
    // its size does not count. A reader that moved on by 5 only would look for "data" one byte too
    // early.
    const QByteArray list = "LIST" + le32(5) + "INFOx" + QByteArray(1, '\0'); // odd size, padded
    const QString fa = write(QStringLiteral("a.wav"), wav(a));
    const QString fb = write(QStringLiteral("b.wav"), wav(b, 22050, list));
    const QString fc = write(QStringLiteral("c.wav"), wav(c));
    const QString out = dir.filePath(QStringLiteral("out.wav"));
    ASSERT_TRUE(RecordingJoin::join({ fa, fb, fc }, out));
    const QByteArray joined = readAll(out);
    EXPECT_EQ(joined.mid(44), a + b + c);
    EXPECT_EQ(qFromLittleEndian<qint32>(joined.constData() + 40), 60);
    // 36 + 60: the 14 bytes of the second file's LIST chunk are not carried into the result.
    EXPECT_EQ(qFromLittleEndian<qint32>(joined.constData() + 4), 96);
    // One file joins into a copy of itself.
    ASSERT_TRUE(RecordingJoin::join({ fa }, out));
    // The output existed already with 104 bytes. Equality with the 54 bytes of the single file
    // shows that it was replaced whole, with no old tail left.
    EXPECT_EQ(readAll(out), wav(a));
}

TEST_F(RecordingJoinTest, FilesThatCannotBeJoinedAreNamedAndNothingIsWritten)
{
    const QString good = write(QStringLiteral("a.wav"), wav(samples(100, 1)));
    struct Case
    {
        const char *name;
        QByteArray bytes;
        const char *message;
    };
    // The bad file comes second in the join, so the rate message can quote both formats. The short
    // case stops at 40 of the 44 header bytes, before the data size; the last case is long enough
    // for a header but has none of its tags.
    const Case cases[] = {
        { "other rate", wav(samples(100, 1), 44100), "的格式（44100 Hz，16 位，1 声道）与第一个文件的格式（22050 Hz" },
        { "short", wav({}).left(40), "不是有效的WAV录音文件" },
        { "not riff", QByteArray(100, 'x'), "不是有效的WAV录音文件" },
    };
    const QString out = dir.filePath(QStringLiteral("out.wav"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case writes over the same bad.wav, so the expected folder listing is the same for
        // all of them.
        const QString bad = write(QStringLiteral("bad.wav"), c.bytes);
        QString error;
        EXPECT_FALSE(RecordingJoin::join({ good, bad }, out, &error));
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.message))) << error.toStdString();
        EXPECT_TRUE(error.contains(QDir::toNativeSeparators(bad)));
        EXPECT_EQ(entries(), (QStringList { QStringLiteral("a.wav"), QStringLiteral("bad.wav") }));
    }
}

// A recording's name may hold "%1" or "%2" (a sentence's text): the message names it as it stands.
TEST_F(RecordingJoinTest, AFileNamedWithPercentPlacesIsNamedAsItStands)
{
    const QString good = write(QStringLiteral("a.wav"), wav(samples(100, 1)));
    const QString bad = write(QStringLiteral("001 50%2 off %1.wav"), wav(samples(100, 1), 44100));
    QString error;
    EXPECT_FALSE(RecordingJoin::join({ good, bad }, dir.filePath(QStringLiteral("out.wav")), &error));
    // Chained arg() calls would also fill the places inside a name inserted earlier. The full
    // expected text, with the name directly before both formats, shows that neither the name nor
    // the numbers were changed.
    EXPECT_TRUE(error.contains(u'\'' + QDir::toNativeSeparators(bad)
        + QStringLiteral("' 的格式（44100 Hz，16 位，1 声道）与第一个文件的格式（22050 Hz，16 位，1 声道）不同")))
        << error.toStdString();
}

// Only the last two folder names enter the file name; 课文 above them does not. The result lies in
// the recordings' own folder.
TEST(RecordingJoinName, ProposedNameIsTheFolderAndItsParent)
{
    EXPECT_EQ(RecordingJoin::proposedName(QStringLiteral("/d/Record/课文/Book 1/Lesson 1")),
        QStringLiteral("/d/Record/课文/Book 1/Lesson 1/录音-Book 1-Lesson 1.wav"));
}

namespace {

// The services point to members of this fixture and their callbacks capture it, so the window has
// to be closed before the fixture is destroyed.
struct JoinerWindowTest : ::testing::Test
{
    TempDataFolder temp;
    ScriptedPrompt prompt;
    FakeHolder holder;
    FakeFileChooser chooser;
    QStringList desktopCalls;
    bool learnerPaused = false; // the cycle was paused by the learner before the join
    frmRecordFile2MP3 *window = nullptr;

    void SetUp() override
    {
        frmRecordFile2MP3::Services services;
        services.holder = &holder;
        services.files = &chooser;
        services.desktop.openFolder = [this](const QString &f) {
            desktopCalls.append(QStringLiteral("folder ") + f);
            return true;
        };
        services.desktop.openFile = [this](const QString &f) {
            desktopCalls.append(QStringLiteral("file ") + f);
            return true;
        };
        services.desktop.pauseCycle = [this] {
            desktopCalls.append(QStringLiteral("pause"));
            // The answer tells the joiner whether this call set the pause. False means that the
            // learner's pause was there first, and the joiner must not end it.
            return !learnerPaused;
        };
        services.desktop.resumePausedCycle = [this] {
            desktopCalls.append(QStringLiteral("resume"));
        };
        window = &frmRecordFile2MP3::open(services);
    }
    void TearDown() override
    {
        // A test may have closed the window itself, so the current instance is asked for instead
        // of using the stored pointer.
        if (frmRecordFile2MP3::instance())
            frmRecordFile2MP3::instance()->Unload();
    }
    // All recordings share seed 3 and differ in length, so it is the lengths that show their order
    // in a joined result.
    QString recording(const QString &name, int bytes)
    {
        const QString path = DataFolder::filePath(QStringLiteral("Record/课文/Book 1/Lesson 1/") + name);
        EXPECT_TRUE(TempDataFolder::writeFile(path, wav(samples(bytes, 3))));
        return path;
    }
};

} // namespace

TEST_F(JoinerWindowTest, ChoosingListsTheFilesProposesANameAndJoinsAfterAsking)
{
    EXPECT_EQ(holder.holdCount(), 1);
    EXPECT_TRUE(holder.requests.first().disableWindow && holder.requests.first().disablePicSymbol);
    EXPECT_FALSE(holder.requests.first().stopCycle);
    const QString folder = DataFolder::filePath(QStringLiteral("Record/课文/Book 1/Lesson 1"));
    const QString b = recording(QStringLiteral("002B.wav"), 20);
    const QString a = recording(QStringLiteral("001A.wav"), 10);
    // The later name is chosen first. The list and the joined data must keep this order and not
    // sort by name.
    chooser.queueAnswer(QStringList { b, a });
    window->cmdOpenRecordFiles_Click();
    EXPECT_EQ(chooser.requests().first().options.filterIndex, 2);
    EXPECT_EQ(child<QListWidget>(*window, "lstRecordFiles")->count(), 2);
    EXPECT_EQ(child<QListWidget>(*window, "lstRecordFiles")->item(0)->text(), b);
    EXPECT_EQ(child<QLabel>(*window, "lblCurDir")->text(), folder);
    const QString result = folder + QStringLiteral("/录音-Book 1-Lesson 1.wav");
    EXPECT_EQ(child<QLineEdit>(*window, "txtSaveto")->text(), result);

    // An existing result is replaced only after the learner agrees.
    ASSERT_TRUE(TempDataFolder::writeFile(result, "keep me"));
    prompt.answerNext(MsgBoxResult::Cancel);
    window->cmdRecordFile2MP3_Click();
    EXPECT_EQ(readAll(result), "keep me");
    // Clearing drops the question of the cancelled run, so the count below covers the second run
    // alone: one question about replacing and one message at the end.
    prompt.clear();
    prompt.answerNext(MsgBoxResult::Ok);
    prompt.answerNext(MsgBoxResult::Ok);
    window->cmdRecordFile2MP3_Click();
    ASSERT_EQ(prompt.shown().size(), 2);
    EXPECT_EQ(prompt.shown().last().text, QStringLiteral("完成录音文件的合并。点'确定'查看并打开合并好的音频文件。"));
    EXPECT_EQ(readAll(result).mid(44), samples(20, 3) + samples(10, 3));
    // The whole log is compared, so it also proves that the cancelled run opened and paused
    // nothing. The pause must come before the file is opened.
    EXPECT_EQ(desktopCalls,
        (QStringList {
            QStringLiteral("folder ") + folder, QStringLiteral("pause"), QStringLiteral("file ") + result }));
    EXPECT_TRUE(child<QPushButton>(*window, "cmdRecordFile2MP3")->isEnabled());

    window->Unload();
    EXPECT_EQ(holder.holdCount(), 0);
    EXPECT_EQ(desktopCalls.last(), QStringLiteral("resume"));
}

TEST_F(JoinerWindowTest, ClosingEndsOnlyAPauseTheJoinerSet)
{
    // Closed without joining: the joiner paused nothing and ends nothing.
    window->Unload();
    EXPECT_TRUE(desktopCalls.isEmpty());

    // A join while the learner's own pause is set: that pause stays when the joiner closes.
    struct Case
    {
        const char *name;
        bool learnerPaused;
        bool resumed;
    };
    for (const Case c : { Case { "the joiner paused", false, true }, Case { "the learner paused", true, false } }) {
        SCOPED_TRACE(c.name);
        learnerPaused = c.learnerPaused;
        desktopCalls.clear();
        // The result of the previous case would bring up the question about replacing, which would
        // use up the single answer queued for the closing message.
        QFile::remove(DataFolder::filePath(QStringLiteral("Record/课文/Book 1/Lesson 1/录音-Book 1-Lesson 1.wav")));
        frmRecordFile2MP3::Services services;
        services.holder = &holder;
        services.files = &chooser;
        // These two log nothing, so the list holds pauses and resumes only.
        services.desktop.openFolder = services.desktop.openFile = [](const QString &) {
            return true;
        };
        services.desktop.pauseCycle = [this] {
            desktopCalls.append(QStringLiteral("pause"));
            return !learnerPaused;
        };
        services.desktop.resumePausedCycle = [this] {
            desktopCalls.append(QStringLiteral("resume"));
        };
        window = &frmRecordFile2MP3::open(services);
        chooser.queueAnswer(QStringList { recording(QStringLiteral("001A.wav"), 10) });
        window->cmdOpenRecordFiles_Click();
        prompt.answerNext(MsgBoxResult::Ok);
        window->cmdRecordFile2MP3_Click();
        // The joiner asks for the pause in both cases; only the returned value differs, and it
        // decides whether closing resumes the cycle.
        ASSERT_EQ(desktopCalls, QStringList { QStringLiteral("pause") });
        window->Unload();
        EXPECT_EQ(desktopCalls.contains(QStringLiteral("resume")), c.resumed);
    }
}

TEST_F(JoinerWindowTest, MessagesForNoFilesAWrongNameAndACancelledChoice)
{
    window->cmdRecordFile2MP3_Click();
    const QString a = recording(QStringLiteral("001A.wav"), 10);
    chooser.queueAnswer(QStringList { a });
    window->cmdOpenRecordFiles_Click();
    // Cutting off 4 characters removes ".wav". The upper-case ending must be refused, so the check
    // of the name is case-sensitive.
    child<QLineEdit>(*window, "txtSaveto")
        ->setText(child<QLineEdit>(*window, "txtSaveto")->text().chopped(4) + QStringLiteral(".WAV"));
    window->cmdRecordFile2MP3_Click();
    ASSERT_EQ(prompt.shown().size(), 2);
    EXPECT_EQ(prompt.shown()[0].text, QStringLiteral("尚未选择录音文件，请点'选择录音'进行选择。"));
    EXPECT_EQ(prompt.shown()[1].text, QStringLiteral("保存的录音文件名错误，应该以.wav结尾。"));
    EXPECT_EQ(prompt.shown()[1].title, QStringLiteral("Marvolen-提示"));

    // Cancelling empties the list; the name box gets the dialog's folder.
    window->cmdOpenRecordFiles_Click();
    // No answer was queued for this second choice, which the fake chooser treats as a cancelled
    // dialog.
    EXPECT_EQ(child<QListWidget>(*window, "lstRecordFiles")->count(), 0);
    EXPECT_EQ(child<QLineEdit>(*window, "txtSaveto")->text(),
        DataFolder::filePath(QStringLiteral("Record/课文/Book 1/Lesson 1/")));
}
