// The material tree of the text-to-MP3 window and the texts its leaves give to speak.

#include "recording/TextMaterial.h"

#include "library/LibraryFixtures.h"
#include "library/LibraryWriter.h"
#include "platform/database/Connection.h"

#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

using LibrarySchema::Library;

namespace {

// Builds the material tree from three small databases filled with awkward titles and compares node
// paths, composed texts and proposed file names with literal values. SetUp() runs before each
// test, so no test sees rows or nodes left by another. A test has to call loadTextTree() before
// leaf() finds anything, and compose() then goes from a path to the tree item, to its material, to
// the text. The expectations quote the rows of SetUp() character for character, blanks included,
// so a change to a row has to be carried into them.
const QString Folder = QStringLiteral("/home/learner/MarvolenMP3");
const QString W = QStringLiteral("\u3000"); // the full-width blank between English and Chinese

class TextMaterialTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // ASSERT stops SetUp() at the first failed step, and the test body is then not run on a
        // half-filled library.
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(LibraryFixtures::makeEmptyLibraries(dir.path(), cnMain, cnVoiceText, cnMyText));

        // The apostrophe and the double quotes must survive storing, lookup and the tree, but the
        // double quotes must be gone from a proposed file name. The two dots and the question mark
        // of the small scene serve the same purpose.
        ASSERT_TRUE(LibraryWriter::addBigScene(cnMain, QStringLiteral("Tom's \"Best\" Day")));
        ASSERT_TRUE(
            LibraryWriter::addSmallScene(cnMain, QStringLiteral("Tom's \"Best\" Day"), QStringLiteral("Why..Me?")));
        // English with marks both with and without a blank behind them. "Hi.Tom," has to come out
        // as "Hi. Tom, ", and the comma's own blank stays as well, so two blanks stand before
        // "look". The Chinese marks get no blank.
        ASSERT_TRUE(LibraryWriter::addSentence(cnMain,
            Library::Main,
            1,
            QStringLiteral("Tom's \"Best\" Day"),
            QStringLiteral("Why..Me?"),
            QStringLiteral("Hi.Tom, look: a cat! Why?"),
            QStringLiteral("嗨，汤姆。")));
        // Second line of the same scene, to show that lines are joined in order. It ends without a
        // mark, so nothing comes between "OK" and the full-width blank.
        ASSERT_TRUE(LibraryWriter::addSentence(cnMain,
            Library::Main,
            2,
            QStringLiteral("Tom's \"Best\" Day"),
            QStringLiteral("Why..Me?"),
            QStringLiteral("It's mine. OK"),
            QStringLiteral("是我的！")));
        // A scene of the main library that must not appear in the text tree; the expected node
        // list has no line for it.
        ASSERT_TRUE(LibraryWriter::addBigScene(cnMain, QStringLiteral("真人语音\\新概念")));
        ASSERT_TRUE(LibraryWriter::addSmallScene(cnMain, QStringLiteral("真人语音\\新概念"), QStringLiteral("第1课")));

        ASSERT_TRUE(LibraryWriter::addBook(cnVoiceText, QStringLiteral("Children's English")));
        // "new word" stands in the first sentence, in the heading and again after it. Only the
        // heading begins its line, and it does so in capitals, indented and with two blanks
        // between the words, so the search has to tolerate all of that. Everything from the
        // heading on is dropped.
        ASSERT_TRUE(LibraryWriter::addLesson(cnVoiceText,
            QStringLiteral("Children's English"),
            QStringLiteral("Lesson 1"),
            1,
            QStringLiteral("I have a new word book.\r\nIt is red.\r\n  NEW  WORDS\r\nbook 书\r\nnew word again")));
        // A lesson without a word-list heading has to be kept whole.
        ASSERT_TRUE(LibraryWriter::addLesson(cnVoiceText,
            QStringLiteral("Children's English"),
            QStringLiteral("Lesson 2"),
            2,
            QStringLiteral("No list here.")));

        // Two scenes whose names differ by one trailing blank, each with a small scene of the same
        // title. A lookup that trims or ignores trailing blanks would mix up their sentences.
        ASSERT_TRUE(LibraryWriter::addBigScene(cnMyText, QStringLiteral("日记")));
        ASSERT_TRUE(LibraryWriter::addBigScene(cnMyText, QStringLiteral("日记 ")));
        ASSERT_TRUE(LibraryWriter::addSmallScene(cnMyText, QStringLiteral("日记"), QStringLiteral("Mary's note")));
        ASSERT_TRUE(LibraryWriter::addSmallScene(cnMyText, QStringLiteral("日记 "), QStringLiteral("Mary's note")));
        ASSERT_TRUE(LibraryWriter::addSentence(cnMyText,
            Library::MyText,
            0,
            QStringLiteral("日记"),
            QStringLiteral("Mary's note"),
            QStringLiteral("I'm here"),
            QStringLiteral("我在这里")));
        ASSERT_TRUE(LibraryWriter::addSentence(cnMyText,
            Library::MyText,
            0,
            QStringLiteral("日记 "),
            QStringLiteral("Mary's note"),
            QStringLiteral("Other one"),
            QStringLiteral("另一个")));
        ASSERT_TRUE(LibraryWriter::addBookType(cnMyText, QStringLiteral("故事")));
        // Two articles share type and title and differ in the body alone, which shows that both
        // get a leaf while composing takes the first.
        ASSERT_TRUE(LibraryWriter::addDocument(
            cnMyText, QStringLiteral("故事"), QStringLiteral("A \"Big\" Day"), QStringLiteral("First body.")));
        ASSERT_TRUE(LibraryWriter::addDocument(
            cnMyText, QStringLiteral("故事"), QStringLiteral("A \"Big\" Day"), QStringLiteral("Second body.")));
    }

    // The last argument says whether the old voice and text data is in use. It is false here, so
    // lessons come from cnVoiceText; the one test that needs true builds its own sources.
    LibraryTree::Sources sources() { return LibraryTree::sources(cnMain, cnVoiceText, cnMyText, false); }

    QTreeWidgetItem *leaf(const QString &path)
    {
        // EXPECT is used because ASSERT can't be used in a function that returns a value. A
        // missing path is recorded as a failure and null goes back to the caller.
        QTreeWidgetItem *item = LibraryTree::findByPath(tree, path);
        EXPECT_TRUE(item) << path.toStdString();
        return item;
    }

    // Composes from the tree item's material, so the test covers what the tree stored in the leaf
    // as well as the text. The false passed here has to agree with the flag in sources(). On
    // failure the error is recorded and an empty string is returned, so the remaining cases still
    // run.
    QString compose(const QString &path)
    {
        QString error;
        const auto text = TextMaterial::composeText(LibraryTree::materialOf(leaf(path)), sources(), false, &error);
        EXPECT_TRUE(text) << error.toStdString();
        return text.value_or(QString());
    }

    // Declared before the connections because members are destroyed in reverse order: the
    // connections go first, then the folder is deleted.
    QTemporaryDir dir;
    Connection cnMain;
    Connection cnVoiceText;
    Connection cnMyText;
    // A widget, so a QApplication has to exist before the fixture is constructed.
    QTreeWidget tree;
};

TEST_F(TextMaterialTest, TreeHoldsEveryKindInOrderWithoutRecordedVoiceSets)
{
    QString error;
    ASSERT_TRUE(TextMaterial::loadTextTree(tree, sources(), &error)) << error.toStdString();
    QStringList nodes;
    // The iterator visits a parent before its children, so the list follows the tree from top to
    // bottom.
    for (QTreeWidgetItemIterator it(&tree); *it; ++it)
        nodes << LibraryTree::fullPath(*it) + QStringLiteral(" | ") + LibraryTree::key(*it);
    // Groups carry a key made from kind and name, while leaves are numbered in one run through all
    // kinds, Child1 to Child7. Own scenes and article types show one extra blank after the name,
    // but their key holds the name as stored: "日记" is labelled "日记 ", and "日记 " gets two blanks.
    // That keeps the two scenes apart in both path and key.
    const QStringList expected {
        QStringLiteral("Tom's \"Best\" Day | ")
            + LibraryTree::keyFor(LibraryTree::Kind::BigScene, QStringLiteral("Tom's \"Best\" Day")),
        QStringLiteral("Tom's \"Best\" Day\\Why..Me? | Child1"),
        QStringLiteral("课文 | ") + LibraryTree::keyFor(LibraryTree::Kind::LessonGroup),
        QStringLiteral("课文\\Children's English | ")
            + LibraryTree::keyFor(LibraryTree::Kind::Book, QStringLiteral("Children's English")),
        QStringLiteral("课文\\Children's English\\Lesson 1 | Child2"),
        QStringLiteral("课文\\Children's English\\Lesson 2 | Child3"),
        QStringLiteral("自定义情景库 | ") + LibraryTree::keyFor(LibraryTree::Kind::OwnGroup),
        QStringLiteral("自定义情景库\\情景对话 | ") + LibraryTree::keyFor(LibraryTree::Kind::Dialogues),
        QStringLiteral("自定义情景库\\情景对话\\日记  | ")
            + LibraryTree::keyFor(LibraryTree::Kind::OwnBigScene, QStringLiteral("日记")),
        QStringLiteral("自定义情景库\\情景对话\\日记 \\Mary's note | Child4"),
        QStringLiteral("自定义情景库\\情景对话\\日记   | ")
            + LibraryTree::keyFor(LibraryTree::Kind::OwnBigScene, QStringLiteral("日记 ")),
        QStringLiteral("自定义情景库\\情景对话\\日记  \\Mary's note | Child5"),
        QStringLiteral("自定义情景库\\文章集锦 | ") + LibraryTree::keyFor(LibraryTree::Kind::Articles),
        QStringLiteral("自定义情景库\\文章集锦\\故事  | ")
            + LibraryTree::keyFor(LibraryTree::Kind::ArticleType, QStringLiteral("故事")),
        QStringLiteral("自定义情景库\\文章集锦\\故事 \\A \"Big\" Day | Child6"),
        // Two articles of one title: two leaves; a click loads the first.
        QStringLiteral("自定义情景库\\文章集锦\\故事 \\A \"Big\" Day | Child7"),
    };
    // Compared as one text, so a missing, extra or misplaced node shows up among its neighbours.
    EXPECT_EQ(nodes.join(u'\n').toStdString(), expected.join(u'\n').toStdString());
    EXPECT_EQ(LibraryTree::materialOf(tree.topLevelItem(0)).kind, Material::Kind::None) << "a group is no leaf";
}

TEST_F(TextMaterialTest, EachKindComposesItsTextInTheSpokenForm)
{
    ASSERT_TRUE(TextMaterial::loadTextTree(tree, sources()));
    struct Case
    {
        QString path;
        QString text;
    };
    // Scene, dialogue and article lines start with a blank, lesson lines do not, and every line
    // ends with CR LF.
    const Case cases[] = {
        // Main scene: unscrambled lines; a blank after every ASCII mark, so "It's mine. OK" gets two blanks.
        { QStringLiteral("Tom's \"Best\" Day\\Why..Me?"),
            QStringLiteral(" Hi. Tom,  look:  a cat!  Why? ") + W + QStringLiteral("嗨，汤姆。\r\n It's mine.  OK") + W
                + QStringLiteral("是我的！\r\n") },
        // Lesson: cut before the word-list heading at a line start, not at "a new word" inside a sentence.
        { QStringLiteral("课文\\Children's English\\Lesson 1"),
            QStringLiteral("I have a new word book. \r\nIt is red. \r\n") },
        { QStringLiteral("课文\\Children's English\\Lesson 2"), QStringLiteral("No list here. \r\n") },
        // The learner's dialogue as stored, of the scene named exactly (the one with the trailing blank apart).
        { QStringLiteral("自定义情景库\\情景对话\\日记 \\Mary's note"),
            QStringLiteral(" I'm here") + W + QStringLiteral("我在这里\r\n") },
        { QStringLiteral("自定义情景库\\情景对话\\日记  \\Mary's note"),
            QStringLiteral(" Other one") + W + QStringLiteral("另一个\r\n") },
        // An article: its first row only.
        { QStringLiteral("自定义情景库\\文章集锦\\故事 \\A \"Big\" Day"), QStringLiteral(" First body. \r\n") },
    };
    for (const Case &c : cases)
        EXPECT_EQ(compose(c.path), c.text) << c.path.toStdString();
}

TEST_F(TextMaterialTest, OldVoiceAndTextDataAndProposedNames)
{
    // With old data the lessons come from the main library, and an empty lesson text is one blank and CR LF.
    ASSERT_TRUE(LibraryWriter::addBook(cnMain, QStringLiteral("旧课本")));
    // The book exists in cnMain alone, so finding it proves that the old-data flag switches the
    // lesson source.
    ASSERT_TRUE(LibraryWriter::addLesson(cnMain, QStringLiteral("旧课本"), QStringLiteral("空课"), 1, QString()));
    const auto old = LibraryTree::sources(cnMain, cnVoiceText, cnMyText, true);
    // The material is built by hand, without a tree. The flag is true in both the sources and this
    // call, and the two have to match.
    const auto text = TextMaterial::composeText(
        Material::scene(Material::Kind::Lesson, QStringLiteral("旧课本"), QStringLiteral("空课")), old, true);
    // An empty optional is unequal to any string, so this also fails when composing fails.
    EXPECT_EQ(text, QStringLiteral(" \r\n"));

    ASSERT_TRUE(TextMaterial::loadTextTree(tree, sources()));
    // A name is the parent's title, a hyphen and the leaf's title; the group levels above are left
    // out. "Why..Me?" becomes "Why.Me": two dots shrink to one and the question mark is dropped,
    // as are the double quotes, while the apostrophe stays.
    const std::pair<QString, QString> names[] = {
        { QStringLiteral("Tom's \"Best\" Day\\Why..Me?"), Folder + QStringLiteral("/Tom's Best Day-Why.Me.mp3") },
        { QStringLiteral("课文\\Children's English\\Lesson 1"),
            Folder + QStringLiteral("/Children's English-Lesson 1.mp3") },
        { QStringLiteral("自定义情景库\\文章集锦\\故事 \\A \"Big\" Day"),
            Folder + QStringLiteral("/故事-A Big Day.mp3") },
    };
    for (const auto &[path, proposed] : names)
        EXPECT_EQ(TextMaterial::proposedPath(Folder, LibraryTree::materialOf(leaf(path))), proposed);
}

} // namespace
