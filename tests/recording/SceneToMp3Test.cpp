// The scene-to-MP3 conversion without its window: settings, the scene tree and the chosen scene's set, the lyric
// lines, the loop's arithmetic and the list of recording devices.

#include "recording/SceneToMp3.h"

#include "library/LibraryWriter.h"
#include "mainwindow/SentenceSpeech.h"
#include "platform/database/Connection.h"
#include "platform/sound/SoundMixer.h"
#include "recording/SceneRecorder.h"
#include "startup/ModPublic.h"
#include "startup/Settings.h"
#include "support/TempDataFolder.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

using LibrarySchema::Library;

namespace {

// Minutes are not carried into hours: 3723000 ms is 62 * 60000 + 3000, so the tag reads 62:03.00,
// and from 100 minutes on it grows by a digit.
TEST(SceneToMp3, TimeTagsCountMinutesPastTheHour)
{
    const struct
    {
        qint64 ms;
        const char *tag;
    } cases[] = { { 0, "00:00.00" },
        { 83000, "01:23.00" },
        { 83999, "01:23.99" }, // hundredths are cut
        { 3723000, "62:03.00" },
        { 6000000, "100:00.00" } };
    for (const auto &c : cases)
        EXPECT_EQ(SceneToMp3::timeTag(c.ms), QString::fromUtf8(c.tag)) << c.ms;
    // Square brackets in a sentence stay as they are, unlike those in the header's names.
    EXPECT_EQ(SceneToMp3::lrcLine(83000, QStringLiteral("A: Hi [there]")), QStringLiteral("[01:23.00]A: Hi [there]"));
}

// The title is the last part of the path and the album the part before it, so the roots 真人语音 and
// 自定义情景库 do not appear. Square brackets in names turn into their full-width forms, because a plain
// one would close the tag.
TEST(SceneToMp3, LyricHeaderForEachKindOfScene)
{
    const QString home = QStringLiteral("https://marvolen.example/");
    const struct
    {
        QString path;
        QString title;
        QString album;
    } cases[] = {
        { QStringLiteral("英语九百句\\问候语"), QStringLiteral("问候语"), QStringLiteral("英语九百句") },
        { QStringLiteral("真人语音\\新概念\\第1课"), QStringLiteral("第1课"), QStringLiteral("新概念") },
        // The learner's big scene keeps the blank its node carries.
        { QStringLiteral("自定义情景库\\情景对话\\日记 \\Mary's note"),
            QStringLiteral("Mary's note"),
            QStringLiteral("日记 ") },
        // A bracket in a name cannot end the tag.
        { QStringLiteral("Songs [1]\\Track]2"), QStringLiteral("Track］2"), QStringLiteral("Songs ［1］") },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(SceneToMp3::lrcHeader(c.path, home),
            QStringList({ QStringLiteral("[ti:") + c.title + u']',
                QStringLiteral("[ar:]"),
                QStringLiteral("[al:") + c.album + u']',
                QStringLiteral("[by:Marvolen]"),
                QStringLiteral("[by:https://marvolen.example/]"),
                QStringLiteral("[offset:500]") }));
    }
}

// The last line gets its CR LF too, so pieces converted separately can be written one after the
// other. An empty list gives no bytes rather than a blank line.
TEST(SceneToMp3, LyricLinesEndInCrLf)
{
    EXPECT_EQ(SceneToMp3::lrcBytes({ QStringLiteral("[ti:问候]"), QStringLiteral("[ar:]") })
            + SceneToMp3::lrcBytes({ QStringLiteral("[00:01.00]Hi") }),
        QStringLiteral("[ti:问候]\r\n[ar:]\r\n[00:01.00]Hi\r\n").toUtf8());
    EXPECT_TRUE(SceneToMp3::lrcBytes({}).isEmpty());
}

// A line break in a scene name, the home page or a sentence would start a line of its own in the lyric file: each
// CR and LF becomes a blank.
TEST(SceneToMp3, LineBreaksInsideLyricLinesBecomeBlanks)
{
    // CR and LF are replaced one by one, so the pair in the big scene's name leaves two blanks,
    // and the CR at the end of the small scene's name leaves one before the bracket.
    const QStringList header = SceneToMp3::lrcHeader(
        QStringLiteral("Big\r\n[x]\\Small\nname\r"), QStringLiteral("https://marvolen.example/\n[offset:9]"));
    EXPECT_EQ(header,
        QStringList({ QStringLiteral("[ti:Small name ]"),
            QStringLiteral("[ar:]"),
            QStringLiteral("[al:Big  ［x］]"),
            QStringLiteral("[by:Marvolen]"),
            QStringLiteral("[by:https://marvolen.example/ ［offset:9］]"),
            QStringLiteral("[offset:500]") }));
    // The second time tag keeps its brackets but no longer starts a line, so it remains part of
    // the sentence's text.
    EXPECT_EQ(SceneToMp3::lrcLine(1000, QStringLiteral("A: Hi.\r\n[00:00.00]B: Bye.\n")),
        QStringLiteral("[00:01.00]A: Hi.  [00:00.00]B: Bye. "));
    const QByteArray bytes =
        SceneToMp3::lrcBytes(header + QStringList { SceneToMp3::lrcLine(0, QStringLiteral("a\rb")) });
    // Six header lines and one lyric line. Equal counts of seven show that no CR or LF from the
    // text itself got through.
    EXPECT_EQ(bytes.count('\n'), 7);
    EXPECT_EQ(bytes.count('\r'), 7);
}

// The wait is the estimate of the reading time, at least 2000 ms, plus 500: 20 characters at speed
// 60 give 6000 + 500. With 3000 characters it reaches 900500 ms, far beyond 16 bits.
TEST(SceneToMp3, WaitsInFullWidth)
{
    const struct
    {
        qint64 length;
        int speed;
        qint64 wait;
    } cases[] = { { 20, 180, 2500 }, { 20, 60, 6500 }, { 0, 140, 2500 }, { 300, 60, 90500 }, { 3000, 60, 900500 } };
    for (const auto &c : cases)
        EXPECT_EQ(SceneToMp3::speechWaitMs(c.length, c.speed), c.wait) << c.length << " at " << c.speed;
    // A clip waits half the interval and at least its own length.
    EXPECT_EQ(SceneToMp3::clipWaitMs(1000, 2, 2500), 3500);
    // The longer of the clip and the speech wait, plus half of the 2 s interval: max(1000, 2500) +
    // 1000 = 3500 above, and max(9000, 2500) + 1000 = 10000 here.
    EXPECT_EQ(SceneToMp3::clipWaitMs(9000, 2, 2500), 10000);
}

// With the last argument false the pause is the interval alone, 2 s. With true, the eight
// characters of the line lengthen it to 5875 ms. Interval 0 and an empty line still give 2000.
TEST(SceneToMp3, PauseAfterAReading)
{
    const QString line = QStringLiteral("你好，我是学生。");
    EXPECT_EQ(SceneToMp3::pauseMs(2, line, true), 5875);
    EXPECT_EQ(SceneToMp3::pauseMs(2, line, false), 2000);
    EXPECT_EQ(SceneToMp3::pauseMs(0, QString(), true), 2000);
    // Opening brackets of both widths become a comma, while closing brackets and the hyphen are
    // dropped.
    EXPECT_EQ(SentenceSpeech::ChineseSpeechText(QStringLiteral("书（book）-本(s)")), QStringLiteral("书,book本,s"));
}

// Halves go to the even number: 1 of 8 is 12.5 and gives 12, 3 of 8 is 37.5 and gives 38. Code
// that always rounds halves up would fail on the first.
TEST(SceneToMp3, ProgressAndMeters)
{
    EXPECT_EQ(SceneToMp3::progressPercent(2, 4), 50);
    EXPECT_EQ(SceneToMp3::progressPercent(1, 8), 12);
    EXPECT_EQ(SceneToMp3::progressPercent(3, 8), 38);
    EXPECT_EQ(SceneToMp3::progressPercent(3, 3), 100);
    // The levels from 40 to 100 are spread over the whole meter: (70 - 40) / 60 gives 50. Lower
    // results are raised to 2, so the meter is never quite empty.
    const std::pair<int, int> meters[] = { { 70, 50 }, { 100, 100 }, { 41, 2 }, { 40, 2 }, { 0, 2 } };
    for (const auto &[level, value] : meters)
        EXPECT_EQ(SceneToMp3::meterValue(level), value) << level;
}

// The temporary data folder brings its own config.ini, so the settings start out empty and the
// learner's own file is not touched.
struct SceneSettingsTest : ::testing::Test
{
    TempDataFolder temp;
};

TEST_F(SceneSettingsTest, DefaultsOrderAndBadValues)
{
    // Nothing stored: the window's defaults.
    EXPECT_EQ(SceneToMp3::readOptions(), SceneToMp3::defaults());
    const SceneToMp3::Options d = SceneToMp3::defaults();
    EXPECT_EQ(d.channels, QStringLiteral("立体声"));
    EXPECT_EQ(d.sampling, QStringLiteral("44100"));
    EXPECT_EQ(d.bitRate, QStringLiteral("128"));
    EXPECT_EQ(d.repeatTimes, 1);
    EXPECT_EQ(d.readInterval, 2);
    EXPECT_TRUE(d.songWords);
    EXPECT_TRUE(d.chineseTts);

    // Six of the seven values differ from the defaults, so a setting that was not stored would
    // come back as its default and be noticed.
    SceneToMp3::Options o {
        QStringLiteral("单声道"), QStringLiteral("22050"), QStringLiteral("64"), 3, 5, false, true
    };
    SceneToMp3::writeOptions(o);
    EXPECT_EQ(SceneToMp3::readOptions(), o);
    QFile ini(temp.filePath(QStringLiteral("config.ini")));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(ini.readAll());
    // Starts at -1 because the first key may stand at position 0. A missing key also gives -1,
    // which is not greater than the position before it, so the one comparison catches both a lost
    // and a misplaced entry.
    qsizetype at = -1;
    for (const char *key : { "MP3_Channels=单声道",
             "MP3_Sampling=22050",
             "MP3_RepeatTimes=3",
             "MP3_ReadInterval=5",
             "MP3_BitRate=64",
             "MP3_SongWords=0",
             "MP3_ChineseTTS=1" }) {
        const qsizetype next = text.indexOf(QString::fromUtf8(key));
        EXPECT_GT(next, at) << key;
        at = next;
    }
    // The stored texts become the encoder's values here: 单声道 turns into one channel, and the
    // digits into numbers.
    const Mp3Settings s = SceneToMp3::mp3Settings(o);
    EXPECT_EQ(s.channels(), 1);
    EXPECT_EQ(s.sampleRate, 22050);
    EXPECT_EQ(s.bitRateKbps, 64);
    EXPECT_EQ(SceneToMp3::mp3Settings({ .channels = QStringLiteral("混合立体声") }).mode, Mp3ChannelMode::JointStereo);

    // Entries the lists do not offer and counts out of range fall back to their defaults, one by one.
    Settings::write(Settings::Mp3Sampling, QStringLiteral("44000"));
    Settings::write(Settings::Mp3RepeatTimes, QStringLiteral("0"));
    Settings::write(Settings::Mp3ReadInterval, QStringLiteral("x"));
    // Three kinds of bad value: a sampling rate that is not in the list, a count below the range
    // and a text that is no number.
    const SceneToMp3::Options bad = SceneToMp3::readOptions();
    EXPECT_EQ(bad.sampling, d.sampling);
    EXPECT_EQ(bad.repeatTimes, d.repeatTimes);
    EXPECT_EQ(bad.readInterval, d.readInterval);
    // The good value written earlier survives, so one bad entry does not reset the others.
    EXPECT_EQ(bad.channels, QStringLiteral("单声道"));
}

// The device list is passed in as a function, so the result does not depend on the machine that
// runs the test. The program's own mix needs no device and stands before them.
TEST(SceneRecorderInputs, ProgramMixFirstThenTheSystemsDevices)
{
    SoundMixer mixer;
    SceneRecorder recorder(mixer, [] {
        return QStringList { QStringLiteral("Built-in Audio Analog Stereo"),
            QStringLiteral("Monitor of Built-in Audio Analog Stereo") };
    });
    const QList<RecordingInput> inputs = recorder.inputs();
    ASSERT_EQ(inputs.size(), 3);
    EXPECT_EQ(inputs[0].name, QStringLiteral("程序混音"));
    EXPECT_TRUE(inputs[0].programMix);
    EXPECT_EQ(inputs[2].device, QStringLiteral("Monitor of Built-in Audio Analog Stereo"));
    EXPECT_FALSE(inputs[2].programMix);
    // A line that carries the computer's own output is told by its name, either the "Monitor of"
    // form or 立体声混音; an ordinary input is not one.
    EXPECT_FALSE(SceneRecorder::isMixLine(inputs[1].device));
    EXPECT_TRUE(SceneRecorder::isMixLine(inputs[2].device));
    EXPECT_TRUE(SceneRecorder::isMixLine(QStringLiteral("立体声混音")));

    // Without any capture device the program mix is still offered, so the list is never empty.
    SceneRecorder none(mixer, [] {
        return QStringList();
    });
    ASSERT_EQ(none.inputs().size(), 1);
    EXPECT_TRUE(none.inputs()[0].programMix);
}

// The start has to fail with a reason and leave the recorder idle. Hidden files are listed too, so
// a work file left under a dotted name would be found.
TEST(SceneRecorderInputs, AGoneCaptureDeviceRefusesTheStartAndLeavesNoFile)
{
    QTemporaryDir dir;
    SoundMixer mixer;
    SceneRecorder recorder(mixer);
    const QString path = dir.filePath(QStringLiteral("x.mp3"));
    QString error;
    EXPECT_FALSE(recorder.start({ QStringLiteral("gone"), QStringLiteral("No such device"), false }, path, {}, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// Builds three small libraries on disk and loads the scene tree from them. Members are destroyed
// in reverse order, so the connections are closed before dir removes the folder with their files.
class SceneTreeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto main = LibraryWriter::createLibrary(dir.filePath(QStringLiteral("main.db")), Library::Main, QString());
        auto voice =
            LibraryWriter::createLibrary(dir.filePath(QStringLiteral("voice.db")), Library::VoiceText, QString());
        auto own = LibraryWriter::createLibrary(dir.filePath(QStringLiteral("own.db")), Library::MyText, QString());
        // Checked before the results are dereferenced below. A fatal failure in SetUp also keeps
        // the test body from running on a half-built tree.
        ASSERT_TRUE(main && voice && own);
        cnMain = std::move(*main);
        cnVoiceText = std::move(*voice);
        cnMyText = std::move(*own);
        // The name holds a question mark, quotation marks and two dots in a row, which the
        // proposed file name has to clean up.
        const QString big = QStringLiteral("Why?..\"Me\"");
        ASSERT_TRUE(LibraryWriter::addBigScene(cnMain, big));
        ASSERT_TRUE(LibraryWriter::addSmallScene(cnMain, big, QStringLiteral("One")));
        ASSERT_TRUE(LibraryWriter::addSmallScene(cnMain, big, QStringLiteral("Empty")));
        // Stored out of order: the set keeps the stored order.
        ASSERT_TRUE(LibraryWriter::addSentence(cnMain, Library::Main, 2, big, QStringLiteral("One"), "B.", "乙"));
        ASSERT_TRUE(LibraryWriter::addSentence(cnMain, Library::Main, 1, big, QStringLiteral("One"), "A.", "甲"));
        ASSERT_TRUE(LibraryWriter::addBigScene(cnMain, Voice));
        // The scenes with recorded voice stand in the main library, with the clip's name, while
        // their sentences go to the voice library. The second lesson gets no clip, for the case
        // that must be refused.
        ASSERT_TRUE(LibraryWriter::addSmallScene(cnMain, Voice, QStringLiteral("第1课"), QStringLiteral("l1.mp3")));
        ASSERT_TRUE(LibraryWriter::addSmallScene(cnMain, Voice, QStringLiteral("第2课")));
        ASSERT_TRUE(LibraryWriter::addVoiceSentence(cnVoiceText,
            1,
            Voice,
            QStringLiteral("第1课"),
            QStringLiteral("Hello."),
            QStringLiteral("你好。"),
            0,
            900));
        // The apostrophes check that names reach the database intact, since one in a quoted SQL
        // text would end it.
        ASSERT_TRUE(LibraryWriter::addBigScene(cnMyText, QStringLiteral("Tom's")));
        ASSERT_TRUE(LibraryWriter::addSmallScene(cnMyText, QStringLiteral("Tom's"), QStringLiteral("Day's end")));
        ASSERT_TRUE(LibraryWriter::addSentence(cnMyText,
            Library::MyText,
            0,
            QStringLiteral("Tom's"),
            QStringLiteral("Day's end"),
            "I'm Tom.",
            "我是汤姆。"));
        // The tree is loaded last, when the libraries are filled, and the sources point at the
        // members and not at the moved-from locals.
        sources = { &cnMain, &cnVoiceText, &cnMyText };
        ASSERT_TRUE(SceneToMp3::loadSceneTree(tree, sources));
    }

    QTreeWidgetItem *byPath(const QString &path) { return LibraryTree::findByPath(tree, path); }

    const QString Voice = QStringLiteral("真人语音\\新概念");
    QTemporaryDir dir;
    Connection cnMain;
    Connection cnVoiceText;
    Connection cnMyText;
    LibraryTree::Sources sources;
    QTreeWidget tree;
};

TEST_F(SceneTreeTest, RootsLeavesAndOneCounter)
{
    QStringList roots;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        roots << tree.topLevelItem(i)->text(0);
    // The voice root is a single top-level node although its text contains a backslash, the same
    // sign that separates the parts of a path.
    EXPECT_EQ(roots, QStringList({ QStringLiteral("Why?..\"Me\""), Voice, QStringLiteral("自定义情景库") }));
    EXPECT_EQ(LibraryTree::key(byPath(QStringLiteral("Why?..\"Me\"\\One"))), QStringLiteral("Child1"));
    // One count runs through all three roots: One, Empty, 第1课 and 第2课 take 1 to 4, so the
    // learner's scene is the fifth. The nodes above it use up no number.
    EXPECT_EQ(LibraryTree::key(byPath(QStringLiteral("自定义情景库\\情景对话\\Tom's \\Day's end"))),
        QStringLiteral("Child5"));
    // No lessons or articles.
    EXPECT_EQ(tree.topLevelItem(2)->childCount(), 1);
}

TEST_F(SceneTreeTest, EachKindLoadsFromItsLibrary)
{
    const Material main = SceneToMp3::sceneOf(byPath(QStringLiteral("Why?..\"Me\"\\One")));
    EXPECT_EQ(main.kind, Material::Kind::MainScene);
    auto set = SceneToMp3::loadScene(main, sources, &cnVoiceText, false);
    ASSERT_TRUE(set);
    ASSERT_EQ(set->sentences.RecordCount(), 2);
    // The text comes from the current record, and a fresh set stands on its first one: B., which
    // was stored before A. despite its higher number.
    EXPECT_EQ(SceneToMp3::englishOf(main, set->sentences), QStringLiteral("B."));
    EXPECT_EQ(SceneToMp3::chineseOf(main, set->sentences), QStringLiteral("乙"));
    EXPECT_TRUE(set->voiceFile.isEmpty());
    // The question mark and the quotation marks go and the two dots become one; a hyphen joins the
    // big and the small scene.
    EXPECT_EQ(SceneToMp3::proposedPath(QStringLiteral("/m"), main), QStringLiteral("/m/Why.Me-One.mp3"));

    const Material voice = SceneToMp3::sceneOf(byPath(Voice + QStringLiteral("\\第1课")));
    EXPECT_EQ(voice.kind, Material::Kind::RecordedVoice);
    set = SceneToMp3::loadScene(voice, sources, &cnVoiceText, false);
    ASSERT_TRUE(set);
    EXPECT_EQ(set->voiceFile, QStringLiteral("l1.mp3"));
    EXPECT_TRUE(set->sentences.hasField(QStringLiteral("VoiceEnd")));
    EXPECT_EQ(SceneToMp3::englishOf(voice, set->sentences), QStringLiteral("Hello."));
    // The backslash inside the big scene's name becomes a hyphen, so it cannot act as a folder
    // separator.
    EXPECT_EQ(SceneToMp3::proposedPath(QStringLiteral("/m"), voice), QStringLiteral("/m/真人语音-新概念-第1课.mp3"));
    // Refused while the voice data is old, and when the set names no clip.
    QString error;
    EXPECT_FALSE(SceneToMp3::loadScene(voice, sources, &cnVoiceText, true, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(SceneToMp3::loadScene(
        SceneToMp3::sceneOf(byPath(Voice + QStringLiteral("\\第2课"))), sources, &cnVoiceText, false));

    const Material own = SceneToMp3::sceneOf(byPath(QStringLiteral("自定义情景库\\情景对话\\Tom's \\Day's end")));
    EXPECT_EQ(own.kind, Material::Kind::OwnDialogue);
    // The node's text ends in a blank, but the scene carries the name without it, as it is stored
    // in the library.
    EXPECT_EQ(own.bigScene, QStringLiteral("Tom's"));
    set = SceneToMp3::loadScene(own, sources, &cnVoiceText, false);
    ASSERT_TRUE(set);
    EXPECT_EQ(SceneToMp3::englishOf(own, set->sentences), QStringLiteral("I'm Tom."));
    EXPECT_EQ(SceneToMp3::proposedPath(QStringLiteral("/m"), own), QStringLiteral("/m/Tom's-Day's end.mp3"));

    // A small scene without rows loads an empty set; a group node is no scene.
    set = SceneToMp3::loadScene(
        SceneToMp3::sceneOf(byPath(QStringLiteral("Why?..\"Me\"\\Empty"))), sources, &cnVoiceText, false);
    ASSERT_TRUE(set);
    EXPECT_EQ(set->sentences.RecordCount(), 0);
    // With no current record the text is empty rather than an error, so a caller need not test for
    // an empty set first.
    EXPECT_TRUE(SceneToMp3::englishOf(main, set->sentences).isEmpty());
    EXPECT_EQ(SceneToMp3::sceneOf(byPath(QStringLiteral("自定义情景库\\情景对话"))).kind, Material::Kind::None);
}

} // namespace
