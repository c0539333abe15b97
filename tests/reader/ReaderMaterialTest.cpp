// The reader's library material against the trap libraries: which material a tree node stands for, the exact
// text each kind lays into the box, missing values, names with quotes, and libraries that cannot be read.

#include "reader/ReaderMaterial.h"

#include "library/LibraryFixtures.h"
#include "library/LibrarySchema.h"
#include "library/LibraryWriter.h"
#include "library/TrapLibraryTest.h"
#include "mainwindow/LibraryTree.h"
#include "platform/database/Connection.h"
#include "startup/ModPublic.h"

#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

using Kind = Material::Kind;
using namespace LibraryFixtures;
using namespace ReaderMaterial;

namespace {

// loadText puts these five line breaks after every kind of material, even a scene without rows.
// Only a Material that names nothing comes back without them.
const QString Closing = QStringLiteral("\r\n\r\n\r\n\r\n\r\n");

// Tests reach the loader in two ways: with a Material made by hand, or from a tree path that
// nodeTextsOf turns into node texts and materialOf into a Material.
class ReaderMaterialTest : public TrapLibraryTest
{
protected:
    // Passes pointers to the fixture's own connections, so rows a test adds, or a connection it
    // closes, affect the next load. The old flag moves recorded sets and lessons from the voice
    // text library to the main one.
    Connections connections(bool old = false) { return { &cnMain, &cnVoiceText, &cnMyText, old }; }

    QString load(const Material &material, bool old = false)
    {
        QString error;
        const std::optional<QString> text = loadText(material, connections(old), &error);
        EXPECT_TRUE(text.has_value()) << error.toStdString();
        // After a failure the marker makes the caller's comparison fail as well, without reading
        // an empty optional.
        return text.value_or(QStringLiteral("<failed>"));
    }

    // The node texts of the leaf with this full path in the reader's tree over the trap libraries.
    QStringList nodeTextsOf(const QString &path)
    {
        QTreeWidget tree;
        const LibraryTree::Sources sources = LibraryTree::sources(cnMain, cnVoiceText, cnMyText, false);
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and this
        // function has to return a list.
        EXPECT_TRUE(LibraryTree::build(tree, sources, LibraryTree::defaultImages()));
        const QTreeWidgetItem *leaf = LibraryTree::findByPath(tree, path);
        EXPECT_NE(leaf, nullptr) << path.toStdString();
        QStringList texts;
        // Walks from the leaf to the root and prepends, so the list runs root first, as materialOf
        // needs it. A missing leaf gives an empty list, which names no material.
        for (const QTreeWidgetItem *n = leaf; n; n = n->parent())
            texts.prepend(n->text(0));
        return texts;
    }
};

TEST(ReaderMaterialLines, KeepEachKindsForm)
{
    // A scene line has a leading blank and one ideographic space between the languages; a voice
    // line has its number and two such spaces. An article gets the blank before its first line
    // only.
    EXPECT_EQ(sceneLine(QStringLiteral("Hi."), QStringLiteral("你好。")), QStringLiteral(" Hi.\u3000你好。\r\n"));
    EXPECT_EQ(voiceLine(12, QStringLiteral("Hi."), QStringLiteral("你好。")),
        QStringLiteral("12.) Hi.\u3000\u3000你好。\r\n"));
    // Empty strings still make a line here, so leaving out rows with missing values is up to the
    // loader.
    EXPECT_EQ(voiceLine(7, QString(), QString()), QStringLiteral("7.) \u3000\u3000\r\n"));
    EXPECT_EQ(articleText(QStringLiteral("One\r\nTwo\r\nThree")), QStringLiteral(" One\r\nTwo\r\nThree"));
    // The break is added only where it is missing, so a second call changes nothing.
    EXPECT_EQ(endWithLineBreak(QStringLiteral("a")), QStringLiteral("a\r\n"));
    EXPECT_EQ(endWithLineBreak(QStringLiteral("a\r\n")), QStringLiteral("a\r\n"));
    EXPECT_EQ(endWithLineBreak(QString()), QStringLiteral("\r\n"));
}

TEST(ReaderMaterialNodes, NameTheMaterialOfALeaf)
{
    struct Case
    {
        // Root first, one entry per node. A joined path could not be split again at its
        // backslashes, since a node's own text may contain one.
        QStringList nodes;
        Kind kind;
        QString big;
        QString small;
    };
    // This node's text repeats the root's name before the backslash, and the big scene keeps the
    // whole of it.
    const QString voiceSet = QStringLiteral("真人语音\\英语九百句英音");
    // The root's text and the depth decide the kind: two levels for a main scene, three for a
    // recorded set or a lesson, four for the learner's own material. A shorter list gives None
    // with both names empty, not a half-filled material.
    const Case cases[] = {
        { { QStringLiteral("英语九百句"), QStringLiteral("问候语") },
            Kind::MainScene,
            QStringLiteral("英语九百句"),
            QStringLiteral("问候语") },
        // A small scene whose name holds a backslash stays whole.
        { { QStringLiteral("Tom's"), QStringLiteral("上\\下") },
            Kind::MainScene,
            QStringLiteral("Tom's"),
            QStringLiteral("上\\下") },
        { { QStringLiteral("真人语音"), voiceSet, QStringLiteral("问候语") },
            Kind::RecordedVoice,
            voiceSet,
            QStringLiteral("问候语") },
        { { QStringLiteral("课文"), QStringLiteral("初一课文"), QStringLiteral("UNIT 1") },
            Kind::Lesson,
            QStringLiteral("初一课文"),
            QStringLiteral("UNIT 1") },
        // The learner's big scenes and types lose the one blank the tree adds, and only that one.
        { { QStringLiteral("自定义情景库"),
              QStringLiteral("情景对话"),
              QStringLiteral("日记 "),
              QStringLiteral(" a ") },
            Kind::OwnDialogue,
            QStringLiteral("日记"),
            QStringLiteral(" a") },
        { { QStringLiteral("自定义情景库"), QStringLiteral("情景对话"), QStringLiteral("日记  "), QStringLiteral("b") },
            Kind::OwnDialogue,
            QStringLiteral("日记 "),
            QStringLiteral("b") },
        { { QStringLiteral("自定义情景库"),
              QStringLiteral("文章集锦"),
              QStringLiteral("样例 "),
              QStringLiteral("A Mistake") },
            Kind::OwnArticle,
            QStringLiteral("样例"),
            QStringLiteral("A Mistake") },
        // Nodes above a scene, lesson or article name no material.
        { { QStringLiteral("自定义情景库"), QStringLiteral("情景对话") }, Kind::None, {}, {} },
        { { QStringLiteral("自定义情景库"), QStringLiteral("文章集锦"), QStringLiteral("样例 ") }, Kind::None, {}, {} },
        { { QStringLiteral("课文"), QStringLiteral("初一课文") }, Kind::None, {}, {} },
        { { QStringLiteral("真人语音"), voiceSet }, Kind::None, {}, {} },
        { { QStringLiteral("英语九百句") }, Kind::None, {}, {} },
        { {}, Kind::None, {}, {} },
    };
    for (const Case &c : cases) {
        const Material m = materialOf(c.nodes);
        // Joined with a bar for the failure message, because the names themselves can hold
        // backslashes.
        const std::string where = c.nodes.join(u'|').toStdString();
        EXPECT_EQ(m.kind, c.kind) << where;
        EXPECT_EQ(m.bigScene, c.big) << where;
        EXPECT_EQ(m.smallScene, c.small) << where;
    }
}

TEST_F(ReaderMaterialTest, LaysEveryKindIntoItsLines)
{
    using namespace Trap;
    struct Case
    {
        QString path;
        QString text;
    };
    // The learner's paths add one blank to the big scene or type, as the tree does. A stored name
    // that ends in a blank therefore becomes a node ending in two; taking off both would load the
    // other scene's sentence. Note also that an article starts with a blank and a lesson does not.
    const Case cases[] = {
        { MainBig + u'\\' + MainSmall,
            QStringLiteral(" It's \"fine\".\u3000很好。\r\n C:\\temp\u3000路径\r\n") + Closing },
        { QStringLiteral("真人语音\\") + VoiceBig + u'\\' + VoiceOther,
            QStringLiteral("1.) Hi, O'Brien.\u3000\u3000嗨。\r\n") + Closing },
        { QStringLiteral("课文\\") + Book + u'\\' + Lesson, QStringLiteral("Hi! \"Hi\" 你好。\r\n") + Closing },
        // "日记 " and "日记" are two scenes of the learner's: each loads its own sentence.
        { QStringLiteral("自定义情景库\\情景对话\\") + OwnBigBlank + u' ' + u'\\' + OwnSmall,
            QStringLiteral(" Blank.\u3000空格。\r\n") + Closing },
        { QStringLiteral("自定义情景库\\情景对话\\") + OwnBig + u' ' + u'\\' + OwnSmall,
            QStringLiteral(" Dear diary.\u3000亲爱的日记。\r\n") + Closing },
        { QStringLiteral("自定义情景库\\文章集锦\\") + OwnBig + QStringLiteral(" \\Monday's \"note\""),
            QStringLiteral(" A day.\r\n") + Closing },
        // A scene without sentences still gets the closing lines.
        { MainBig + u'\\' + EmptySmall, Closing },
    };
    for (const Case &c : cases) {
        // Runs the whole chain: path to tree node, node texts to Material, Material to text. The
        // quotes and backslashes in the names have to survive each step for the query to find its
        // rows.
        const Material material = materialOf(nodeTextsOf(c.path));
        EXPECT_EQ(load(material), c.text) << c.path.toStdString();
    }
}

TEST_F(ReaderMaterialTest, OldVoiceTextDataReadsLessonsAndSetsFromTheMainLibrary)
{
    using namespace Trap;
    // Number 3 is stored before number 2 on purpose: stored order and numeric order differ only
    // then.
    ASSERT_TRUE(LibraryWriter::addSentence(cnMain,
        LibrarySchema::Library::Main,
        3,
        VoiceBig,
        VoiceSample,
        QStringLiteral("Third."),
        QStringLiteral("三。")));
    ASSERT_TRUE(LibraryWriter::addSentence(cnMain,
        LibrarySchema::Library::Main,
        2,
        VoiceBig,
        VoiceSample,
        QStringLiteral("Second."),
        QStringLiteral("二。")));
    // The lesson exists but is given a null string as its text, so this is a row without content
    // and not a missing row.
    ASSERT_TRUE(LibraryWriter::addLesson(cnMain, SampleBook, SampleLesson, 1, QString()));

    // The old sets keep their stored order; the new data orders by number.
    EXPECT_EQ(load(Material::scene(Kind::RecordedVoice, VoiceBig, VoiceSample), true),
        QStringLiteral("3.) Third.\u3000\u3000三。\r\n2.) Second.\u3000\u3000二。\r\n") + Closing);
    // Neither of the rows just added to the main library shows up, so the set was read from the
    // voice text library.
    EXPECT_EQ(load(Material::scene(Kind::RecordedVoice, VoiceBig, VoiceSample), false),
        QStringLiteral("1.) Hello.\u3000\u3000你好。\r\n") + Closing);
    // An old lesson without its text gives one blank line; a new one only its line break.
    EXPECT_EQ(load(Material::scene(Kind::Lesson, SampleBook, SampleLesson), true), QStringLiteral(" \r\n") + Closing);
    // No row matches this name. That counts as an empty text, not as a failure.
    EXPECT_EQ(load(Material::scene(Kind::Lesson, SampleBook, QStringLiteral("no such lesson")), false),
        QStringLiteral("\r\n") + Closing);
}

TEST_F(ReaderMaterialTest, MissingValuesAddNoLineAndLaterRowsStillLoad)
{
    using namespace Trap;
    const QString small = QStringLiteral("有空值");
    // Written as direct SQL so that single columns can be left NULL. The main and the voice text
    // library share this table layout, so one statement serves both.
    const QString sql = QStringLiteral("INSERT INTO Sentences (OrderNo, ChineseBigScene, ChineseSmallScene, English, "
                                       "Chinese) VALUES (?1, ?2, ?3, ?4, ?5)");
    const QVariant null;
    // The language columns hold scrambled text, which the loader turns back: what is scrambled
    // here from "Three." is expected as "Three." below.
    const auto scrambled = [](const char *text) {
        return QVariant(ModPublic::ScrambleText(QString::fromUtf8(text)));
    };
    ASSERT_TRUE(cnMain.execute(sql, { 1, MainBig, small, null, scrambled("一") }));
    ASSERT_TRUE(cnMain.execute(sql, { 2, MainBig, small, scrambled("Two."), null }));
    ASSERT_TRUE(cnMain.execute(sql, { 3, MainBig, small, scrambled("Three."), scrambled("三") }));
    // Rows 1 and 2 each lack one language and are dropped whole, with no half line left behind.
    // Row 3 shows that reading goes on after them.
    EXPECT_EQ(load(Material::scene(Kind::MainScene, MainBig, small)), QStringLiteral(" Three.\u3000三\r\n") + Closing);

    // Both languages are present, but a voice line needs its number, so the missing number alone
    // drops the row. The next row shows its stored number 4, not its position.
    ASSERT_TRUE(cnVoiceText.execute(sql, { null, VoiceBig, small, scrambled("No number."), scrambled("无") }));
    ASSERT_TRUE(cnVoiceText.execute(sql, { 4, VoiceBig, small, scrambled("Four."), scrambled("四") }));
    EXPECT_EQ(load(Material::scene(Kind::RecordedVoice, VoiceBig, small)),
        QStringLiteral("4.) Four.\u3000\u3000四\r\n") + Closing);

    // An article without its text leaves only the line break.
    ASSERT_TRUE(cnMyText.execute(
        QStringLiteral("INSERT INTO Document (BookType, Topic, Text) VALUES (?1, ?2, NULL)"), { OwnBig, small }));
    // Unlike an article that has text, this one gets no leading blank.
    EXPECT_EQ(load(Material::scene(Kind::OwnArticle, OwnBig, small)), QStringLiteral("\r\n") + Closing);
    // A three-line article: one blank before its first line, its own last line break kept.
    ASSERT_TRUE(
        LibraryWriter::addDocument(cnMyText, OwnBig, QStringLiteral("三行"), QStringLiteral("A\r\nB\r\nC\r\n")));
    // The text already ends in a line break, so none is added before the closing ones.
    EXPECT_EQ(load(Material::scene(Kind::OwnArticle, OwnBig, QStringLiteral("三行"))),
        QStringLiteral(" A\r\nB\r\nC\r\n") + Closing);
}

TEST_F(ReaderMaterialTest, ALibraryThatCannotBeReadSaysSo)
{
    // With old off, lessons come from the voice text library, so closing this one connection is
    // enough to make the load fail.
    cnVoiceText.close();
    QString error;
    // Failure is an empty optional, which keeps it apart from material that is merely empty, such
    // as the article without text above.
    EXPECT_FALSE(loadText(Material::scene(Kind::Lesson, Trap::Book, Trap::Lesson), connections(), &error));
    EXPECT_FALSE(error.isEmpty());
    Connections none;
    // The message from the first failure is still in error, so only the return value can tell
    // anything here.
    EXPECT_FALSE(loadText(Material::scene(Kind::MainScene, Trap::MainBig, Trap::MainSmall), none, &error));
    // Material that names nothing reads nothing and never fails.
    EXPECT_EQ(loadText(Material(), none), QString());
}

} // namespace
