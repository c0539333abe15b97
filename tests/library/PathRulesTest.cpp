/*
 * Checks the rules that turn scene names, lesson titles, sentence text and typed names into file
 * paths, mostly with tables of inputs and expected results. Names are cleaned one path part at a
 * time, so a slash or a step up inside a name does not lead to another folder. Most tests compare
 * strings alone; those for links, long MP3 names and folder making work in a temporary folder,
 * because there the file system itself has to answer.
 */
#include "library/PathRules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <tuple>

namespace {

using namespace PathRules;

TEST(PathRules, CleansNameComponents)
{
    struct Case
    {
        QString name;
        QString replacement;
        QString expected;
    };
    // Each forbidden character gives one replacement: the seven between w and x become seven
    // blanks, or nothing if the replacement is empty. Control characters vanish without one. An
    // empty result, "." and ".." become "_", so there is always a usable path part. The length 12
    // is passed because the NUL would otherwise end the string early.
    const Case cases[] = {
        { QStringLiteral("a/b\\c"), QStringLiteral(" "), QStringLiteral("a b c") },
        { QStringLiteral("w:*?\"<>|x"), QStringLiteral(" "), QStringLiteral("w       x") },
        { QStringLiteral("w?\"x"), QString(), QStringLiteral("wx") },
        { QString::fromUtf8("nul\0ctl\x01\ttab", 12), QStringLiteral(" "), QStringLiteral("nulctltab") },
        { QStringLiteral("."), QStringLiteral(" "), QStringLiteral("_") },
        { QStringLiteral(".."), QStringLiteral(" "), QStringLiteral("_") },
        { QStringLiteral("\x01"), QStringLiteral(" "), QStringLiteral("_") },
        { QString(), QStringLiteral(" "), QStringLiteral("_") },
        { QStringLiteral("...a"), QStringLiteral(" "), QStringLiteral("...a") }, // a name, not a step up
        { QStringLiteral("日常对话 It's me!"), QStringLiteral(" "), QStringLiteral("日常对话 It's me!") },
    };
    for (const Case &c : cases)
        EXPECT_EQ(cleanNameComponent(c.name, c.replacement), c.expected) << c.name.toStdString();
}

TEST(PathRules, CutsLongComponentsTo255BytesOnACharacterBoundary)
{
    const QString chinese = QString(200, QChar(0x4F60)); // 600 bytes in UTF-8
    const QString cut = cleanNameComponent(chinese);
    // The limit counts bytes, not characters: 85 characters of 3 bytes fill it exactly.
    EXPECT_EQ(cut.toUtf8().size(), 255);
    EXPECT_EQ(cut, QString(85, QChar(0x4F60)));
    QString emojis;
    for (int i = 0; i < 100; ++i)
        emojis += QStringLiteral("😀");
    const QString emojiCut = cleanNameComponent(QStringLiteral("abc") + emojis);
    // The 3 bytes of abc and 63 emojis of 4 bytes would also make 255. An emoji is two QChars, and
    // a cut between them would leave a high surrogate at the end.
    EXPECT_LE(emojiCut.toUtf8().size(), 255);
    EXPECT_FALSE(emojiCut.back().isHighSurrogate());
}

TEST(PathRules, SwapsOnlyTheFilesOwnExtension)
{
    struct Case
    {
        QString path;
        QString expected;
    };
    // Just a final .mp3, in upper or lower case, is replaced. Another extension stays and gets
    // .lrc behind it, and the folder x.mp3s must remain untouched.
    const Case cases[] = {
        { QStringLiteral("/m/lesson1.mp3"), QStringLiteral("/m/lesson1.lrc") },
        { QStringLiteral("/m/粘贴的文本内容.MP3"), QStringLiteral("/m/粘贴的文本内容.lrc") },
        { QStringLiteral("/m/x.mp3s/a.Mp3"), QStringLiteral("/m/x.mp3s/a.lrc") },
        { QStringLiteral("/m/x.mp3s/a"), QStringLiteral("/m/x.mp3s/a.lrc") },
        { QStringLiteral("/m/a.mp3.wav"), QStringLiteral("/m/a.mp3.wav.lrc") },
        { QStringLiteral("/m/.mp3"), QStringLiteral("/m/.mp3.lrc") }, // a name that is only the extension
    };
    for (const Case &c : cases)
        EXPECT_EQ(lyricPath(c.path), c.expected) << c.path.toStdString();
}

TEST(PathRules, AbsolutePathsAndPathsThatStayInside)
{
    // Neither a drive letter nor a Qt resource path counts as absolute here, although QDir takes
    // the latter for absolute.
    EXPECT_TRUE(isAbsolutePath(QStringLiteral("/home/a.mp3")));
    EXPECT_FALSE(isAbsolutePath(QStringLiteral("a.mp3")));
    EXPECT_FALSE(isAbsolutePath(QStringLiteral("C:\\MarvolenMP3\\a.mp3")));
    EXPECT_FALSE(isAbsolutePath(QStringLiteral(":/resource")));

    QTemporaryDir dir;
    const QString record = dir.filePath(QStringLiteral("Record"));
    ASSERT_TRUE(QDir().mkpath(record));
    struct Case
    {
        QString path;
        bool inside;
    };
    // The ".." steps are worked out before the path is judged: a/../b.wav stays in Record,
    // ../voice leaves it. The folder does not count as inside itself.
    const Case cases[] = {
        { record + QStringLiteral("/课文/Book 1/001.wav"), true },
        { record + QStringLiteral("/a/../b.wav"), true },
        { record + QStringLiteral("/../voice/x.wav"), false },
        { record, false },
        { record + QStringLiteral("s/x.wav"), false }, // a sibling whose name starts alike
        { QStringLiteral("/etc/passwd"), false },
    };
    for (const Case &c : cases)
        EXPECT_EQ(staysInside(record, c.path), c.inside) << c.path.toStdString();
    // A link inside the folder that points out of it does not count as inside.
    ASSERT_TRUE(QFile::link(dir.path(), record + QStringLiteral("/out")));
    // As text this path lies under Record, but out leads to the parent folder, so links have to be
    // followed even where the file at the end does not exist.
    EXPECT_FALSE(staysInside(record, record + QStringLiteral("/out/x.wav")));
}

TEST(PathRules, RecordingFilePathTable)
{
    const QString record = QStringLiteral("/data/Record");
    struct Case
    {
        QString big;
        QString small;
        qint64 orderNo;
        QString english;
        QString expected;
    };
    // A backslash in the big scene starts a new folder. The file name is the order number, filled
    // up to three digits (7 gives 007, 1234 stays), and the first 30 characters of the sentence
    // with "." and "?" turned into blanks; "Is this your handbag  Yes, it " is 30 long with its
    // last blank. Titles are trimmed as well, and one with nothing left, such as "...", becomes
    // "_". An empty sentence leaves just the number.
    const Case cases[] = {
        { QStringLiteral("日常生活"),
            QStringLiteral(" 问路? "),
            7,
            QStringLiteral("Excuse me. Where is it?"),
            QStringLiteral("/data/Record/日常生活/问路/007Excuse me  Where is it .wav") },
        { QStringLiteral("课文\\新概念英语 1"),
            QStringLiteral("Lesson 1. Excuse me!"),
            1234,
            QStringLiteral("Is this your handbag? Yes, it is! It's a very long one."),
            QStringLiteral(
                "/data/Record/课文/新概念英语 1/Lesson 1  Excuse me/1234Is this your handbag  Yes, it .wav") },
        // A lesson title keeps its colon (Linux holds it), loses its "!" and its outer blanks.
        { QStringLiteral("课文\\Book 1"),
            QStringLiteral(" Lesson 1: Hi! "),
            7,
            QStringLiteral("Hello. How are you? I'm fine, thank you."),
            QStringLiteral("/data/Record/课文/Book 1/Lesson 1: Hi/007Hello  How are you  I'm fine, .wav") },
        // Traps: a step up in the big scene, a slash and dots in the title, a NUL and a colon in the text.
        { QStringLiteral("..\\..\\etc"),
            QStringLiteral("../x"),
            2,
            QString::fromUtf8("a\0b:c", 5),
            QStringLiteral("/data/Record/_/_/etc/x/002ab:c.wav") },
        { QStringLiteral("自定义\\My"),
            QStringLiteral("..."),
            3,
            QString(),
            QStringLiteral("/data/Record/自定义/My/_/003.wav") },
    };
    for (const Case &c : cases) {
        const auto path = recordingFilePath(record, c.big, c.small, c.orderNo, c.english);
        ASSERT_TRUE(path.has_value()) << c.big.toStdString();
        EXPECT_EQ(path->toStdString(), c.expected.toStdString());
    }
}

TEST(PathRules, RecordingNumberTakesThePositionOnlyForOrderNoZero)
{
    // Lessons and own scenes number every sentence 0: two that begin alike get their own files by position.
    EXPECT_EQ(recordingNumber(7, 3), 7);
    EXPECT_EQ(recordingNumber(0, 3), 3);
    EXPECT_EQ(recordingNumber(0, 12), 12);
    const QString record = QStringLiteral("/data/Record");
    const QString same = QStringLiteral("I would like to book a table for two, please.");
    // Text and order number are the same, so the position alone separates the files: one name
    // starts with 001, the other with 002. Without it the second recording would take the path of
    // the first.
    EXPECT_NE(
        recordingFilePath(record, QStringLiteral("自定义\\我的"), QStringLiteral("对话"), recordingNumber(0, 1), same),
        recordingFilePath(record, QStringLiteral("自定义\\我的"), QStringLiteral("对话"), recordingNumber(0, 2), same));
}

TEST(PathRules, VoiceClipPathStaysInsideTheVoiceFolder)
{
    const QString voice = QStringLiteral("/data/voice");
    // The leading 真人语音 is dropped and the rest of the big scene becomes folders. A backslash
    // splits the file name too, and each ".." part becomes "_": two from the scene and one from
    // the file in the second case. A forward slash turns into a blank instead, so ../../x.wav
    // stays a single name.
    const std::tuple<QString, QString, QString> cases[] = {
        { QStringLiteral("真人语音\\Set A"), QStringLiteral("a.wav"), QStringLiteral("/Set A/a.wav") },
        { QStringLiteral("真人语音\\..\\.."), QStringLiteral("..\\x.wav"), QStringLiteral("/_/_/_/x.wav") },
        { QStringLiteral("真人语音\\Set"), QStringLiteral("../../x.wav"), QStringLiteral("/Set/.. .. x.wav") },
    };
    for (const auto &[big, file, expected] : cases)
        EXPECT_EQ(voiceClipPath(voice, big, file), voice + expected) << qPrintable(file);
}

TEST(PathRules, Mp3OutputAndProposedNames)
{
    const QString folder = QStringLiteral("/home/u/MarvolenMP3");
    struct Case
    {
        QString typed;
        std::optional<QString> expected;
    };
    // Outer blanks go, a bare name is put into the MP3 folder, and .mp3 is added unless it is
    // there in either case. Double dots and slashes shrink to one and "?" is dropped, as in
    // /out//a..b?.mp3. Blank input gives no path, while a folder without a name gives a file
    // called just .mp3.
    const Case cases[] = {
        { QStringLiteral("abc"), QStringLiteral("/home/u/MarvolenMP3/abc.mp3") },
        { QStringLiteral("  abc  "), QStringLiteral("/home/u/MarvolenMP3/abc.mp3") },
        { QStringLiteral("/out/abc.MP3"), QStringLiteral("/out/abc.MP3") },
        { QStringLiteral("/out//a..b?.mp3"), QStringLiteral("/out/a.b.mp3") },
        { QStringLiteral("NOTES..mp3"), QStringLiteral("/home/u/MarvolenMP3/NOTES.mp3") },
        { QStringLiteral("   "), std::nullopt },
        { QStringLiteral("/out/"), QStringLiteral("/out/.mp3") },
    };
    for (const Case &c : cases)
        EXPECT_EQ(mp3OutputPath(c.typed, folder), c.expected) << c.typed.toStdString();

    // Backslashes become hyphens here, so the group and the item make one file name and no
    // folders.
    EXPECT_EQ(proposedMp3Path(folder, QStringLiteral(" 真人语音\\旅游 "), QStringLiteral("问路?")),
        QStringLiteral("/home/u/MarvolenMP3/真人语音-旅游-问路.mp3"));
    // The two dots shrink to one and the slashes become blanks, which keeps the item in the
    // folder.
    EXPECT_EQ(proposedMp3Path(folder, QStringLiteral("Book \"1\""), QStringLiteral("../a/b")),
        QStringLiteral("/home/u/MarvolenMP3/Book 1-. a b.mp3"));
    EXPECT_EQ(defaultMp3Folder(QStringLiteral("/home/u/")), folder);
}

// A proposed MP3 name too long for the file system is cut before its extension, which stays whole, and the cut name
// (its lyric file's too) can be written.
TEST(PathRules, ALongProposedMp3NameKeepsItsExtension)
{
    QTemporaryDir folder;
    const struct
    {
        QString group;
        QString item;
    } cases[] = {
        { QString(60, QChar(0x82F1)), QString(40, QChar(0x8BED)) }, // 100 Chinese characters
        { QStringLiteral("Book"), QString(251, u'x') }, // "Book-" and 251 letters: 256 bytes before ".mp3"
        { QString(84, QChar(0x573A)), QString() }, // "-" makes it 253 bytes, the extension 257
        { QStringLiteral("a"), QStringLiteral("e") + QString(300, QChar(0x0301)) }, // one character of 602 bytes
    };
    for (const auto &c : cases) {
        const QString path = proposedMp3Path(folder.path(), c.group, c.item);
        const QString name = QFileInfo(path).fileName();
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(name.endsWith(QStringLiteral(".mp3")));
        // The extension takes 4 of the 255 bytes, which leaves at most 251 for the name before it.
        // As .lrc is just as long, the lyric file fits too.
        EXPECT_LE(name.toUtf8().size(), 255);
        // The cut has to come off the end, so the beginning of the group is still there; a group
        // shorter than 20 characters survives whole.
        EXPECT_TRUE(name.startsWith(c.group.left(20)));
        EXPECT_EQ(QFileInfo(path).absolutePath(), QDir(folder.path()).absolutePath());
        for (const QString &file : { path, lyricPath(path) }) {
            QFile f(file);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << f.errorString().toStdString();
        }
    }
}

TEST(PathRules, MakesTheMp3FolderOnDemand)
{
    QTemporaryDir home;
    const QString folder = defaultMp3Folder(home.path());
    EXPECT_FALSE(QFileInfo::exists(folder));
    // defaultMp3Folder only names the folder; this call creates it on the way to the deeper one.
    EXPECT_TRUE(makeFolders(folder + QStringLiteral("/deeper")));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    // An ordinary file now stands where the next call needs a folder, so that call has to fail.
    ASSERT_TRUE(QFile(home.filePath(QStringLiteral("file"))).open(QIODevice::WriteOnly));
    EXPECT_FALSE(makeFolders(home.filePath(QStringLiteral("file/sub"))));
    EXPECT_FALSE(makeFolders(QString()));
}

} // namespace
