// Dictation's library tree: the leaves coloured by their own marks rows found by name, the nodes in order with
// unique keys, the group roots blue and open, and the leaf dictated last selected.

#include "dictation/DictationTree.h"

#include "library/LibraryFixtures.h"
#include "library/LibraryWriter.h"
#include "library/TrapLibraryTest.h"
#include "platform/database/Connection.h"

#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>
#include <map>

using namespace LibraryFixtures;

namespace {

// The paths in the tests are built from these names: a lesson lies at 课文, the book and the
// lesson's own name, joined by backslashes.
const QString OrderBook = QStringLiteral("排序课本");
const QString RowlessBook = QStringLiteral("缺行课本");

class DictationTreeTest : public TrapLibraryTest
{
protected:
    // The base fixture must come first, because the inserts below need its open voice-and-text
    // connection. The macro around it matters too: a failed ASSERT inside a called function leaves
    // just that function, and without the macro this one would carry on.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(TrapLibraryTest::SetUp());
        // A book whose marks rows are stored in another order than its lessons, and one whose lessons have none.
        ASSERT_TRUE(LibraryWriter::addBook(cnVoiceText, OrderBook));
        ASSERT_TRUE(LibraryWriter::addBook(cnVoiceText, RowlessBook));
        // Returns what execute returns, so several inserts can be joined with && in one ASSERT and
        // the first that fails stops the rest. LessonTexts stores the bare book name, and texts
        // gets a single byte because the tree tests never load the lesson.
        const auto lesson = [&](const QString &book, const QString &name, int orderNo) {
            return cnVoiceText.execute(
                QStringLiteral("INSERT INTO LessonTexts (Book, Lesson, OrderNo, texts) VALUES (?1, ?2, ?3, ?4)"),
                { book, name, orderNo, QByteArray("x") });
        };
        // A marks row names its big scene as 课文, a backslash and the book, unlike the bare name in
        // LessonTexts. A marks row is found by this longer name together with the lesson's name.
        const auto marks = [&](const QString &name, int marksValue, int times) {
            return cnVoiceText.execute(QStringLiteral("INSERT INTO SmallScene (ChineseBigScene, ChineseSmallScene, "
                                                      "Marks, Times) VALUES (?1, ?2, ?3, ?4)"),
                { QStringLiteral("课文\\") + OrderBook, name, marksValue, times });
        };
        ASSERT_TRUE(lesson(OrderBook, QStringLiteral("第一课"), 1) && lesson(OrderBook, QStringLiteral("第二课"), 2)
            && lesson(OrderBook, QStringLiteral("第三课"), 3) && lesson(RowlessBook, QStringLiteral("甲"), 1)
            && lesson(RowlessBook, QStringLiteral("乙"), 2));
        // The storing order is the point. Paired by position instead of name, the first lesson
        // would get 61 and look passed, the second 60 with no passes and look untried, and the
        // third 60 with two passes and look failed: all three wrong. The rowless book gets nothing
        // here.
        ASSERT_TRUE(marks(QStringLiteral("第三课"), 61, 0) && marks(QStringLiteral("第一课"), 60, 0)
            && marks(QStringLiteral("第二课"), 60, 2));
    }

    // The marks and the sources take the same three connections and the same flag, so both
    // describe the same libraries. The marks object ends with this call, so the colours the tests
    // read later are those already set on the items. On failure the reason is left in error, which
    // the callers print.
    bool build(const QString &lastScene = QString())
    {
        const DictationMarks marks(cnMain, cnVoiceText, cnMyText, false);
        return DictationTree::build(
            tree, LibraryTree::sources(cnMain, cnVoiceText, cnMyText, false), marks, lastScene, &error);
    }

    QTreeWidgetItem *node(const QString &path) { return LibraryTree::findByPath(tree, path); }
    // A path that isn't in the tree gives an invalid QColor instead of a null dereference, so a
    // mistyped path shows up as a failed comparison.
    QColor colour(const QString &path)
    {
        QTreeWidgetItem *item = node(path);
        return item ? item->foreground(0).color() : QColor();
    }

    // gtest makes a new fixture object for each test, so items, expansion and selection never
    // carry over between tests. A second build within one test has to clear the tree itself.
    QTreeWidget tree;
    QString error;
};

} // namespace

TEST(DictationTreeColour, FromTheLeafsOwnRow)
{
    using Row = DictationMarks::Row;
    // Sets just the two values the colour tests vary and leaves the rest of the row at its
    // defaults. It returns an optional so the table can hold rows and the no-row case side by
    // side.
    const auto row = [](std::optional<qint64> marks, std::optional<qint64> times) {
        Row r;
        r.marks = marks;
        r.times = times;
        return std::optional<Row>(r);
    };
    // The border lies between 60 and 61: 61 is passed even with zero passes, 60 isn't. Up to 60
    // the passes decide, so 60 with 0 is untried and 60 with 2 is failed. Null differs from zero:
    // marks of 0 with null passes is failed, null marks with 0 passes is untried.
    const std::pair<std::optional<Row>, QColor> cases[] = {
        { row(61, 0), DictationTree::passedColour() },
        { row(100, std::nullopt), DictationTree::passedColour() },
        { row(60, 0), DictationTree::untriedColour() },
        { row(std::nullopt, 0), DictationTree::untriedColour() },
        { row(60, 2), DictationTree::failedColour() },
        { row(0, 1), DictationTree::failedColour() },
        // Neither marks nor passes: a scene the editor wrote before it stored zeros, never dictated.
        { row(std::nullopt, std::nullopt), DictationTree::untriedColour() },
        { row(0, std::nullopt), DictationTree::failedColour() },
        { std::nullopt, DictationTree::untriedColour() }, // no row: never dictated
    };
    // In the failure message -1 stands for an absent value, which keeps null apart from a real 0.
    for (const auto &[r, expected] : cases)
        EXPECT_EQ(DictationTree::colourFor(r), expected)
            << (r && r->marks ? *r->marks : -1) << "/" << (r && r->times ? *r->times : -1);
}

TEST_F(DictationTreeTest, EveryLeafTakesItsOwnMarksByName)
{
    ASSERT_TRUE(build()) << error.toStdString();
    using namespace Trap;
    const QString voice = QStringLiteral("真人语音\\") + VoiceBig + QLatin1Char('\\');
    const QString lessons = QStringLiteral("课文\\") + OrderBook + QLatin1Char('\\');
    // The same lesson name occurs twice on purpose, once under 课文 and the book, once under a main
    // big scene named like that book. The first must be failed and the second passed, so a lookup
    // that dropped the 课文 prefix would colour one of them wrongly.
    const std::map<QString, QColor> expected {
        // Rows stored third, first and second: each lesson still gets its own.
        { lessons + QStringLiteral("第一课"), DictationTree::untriedColour() },
        { lessons + QStringLiteral("第二课"), DictationTree::failedColour() },
        { lessons + QStringLiteral("第三课"), DictationTree::passedColour() },
        // A book without rows: every lesson listed, black.
        { QStringLiteral("课文\\") + RowlessBook + QStringLiteral("\\甲"), DictationTree::untriedColour() },
        { QStringLiteral("课文\\") + RowlessBook + QStringLiteral("\\乙"), DictationTree::untriedColour() },
        { QStringLiteral("课文\\") + Book + QLatin1Char('\\') + Lesson, DictationTree::failedColour() },
        // Rows without marks and without passes (as plain inserts leave them): never dictated.
        { QStringLiteral("课文\\") + SampleBook + QLatin1Char('\\') + SampleLesson, DictationTree::untriedColour() },
        // The sample scene's marks are in the main library, the other scene's in the voice-and-text library.
        { voice + VoiceSample, DictationTree::passedColour() },
        { voice + VoiceOther, DictationTree::passedColour() },
        { MainBig + QLatin1Char('\\') + MainSmall, DictationTree::failedColour() },
        { MainBig + QLatin1Char('\\') + NullSmall, DictationTree::untriedColour() },
        { MainBig + QLatin1Char('\\') + EmptySmall, DictationTree::untriedColour() },
        // The main big scene named like the book has its own row (99 marks).
        { Book + QLatin1Char('\\') + Lesson, DictationTree::passedColour() },
        { QStringLiteral("自定义情景库\\情景对话\\") + OwnBig + QStringLiteral(" \\") + OwnSmall,
            DictationTree::passedColour() },
        { QStringLiteral("自定义情景库\\情景对话\\") + OwnBigBlank + QStringLiteral(" \\") + OwnSmall,
            DictationTree::untriedColour() },
    };
    for (const auto &[path, c] : expected) {
        // Checked before the colour so that an absent node is reported by its path and ends the
        // test, rather than appearing as a puzzling colour difference.
        ASSERT_NE(node(path), nullptr) << path.toStdString();
        EXPECT_EQ(colour(path), c) << path.toStdString();
    }
    // Each leaf knows its material.
    const Material lesson = LibraryTree::materialOf(node(lessons + QStringLiteral("第二课")));
    EXPECT_EQ(lesson.kind, Material::Kind::Lesson);
    // The material holds the bare book name; the 课文 prefix belongs to the path and to the marks
    // row.
    EXPECT_EQ(lesson.bigScene, OrderBook);
    EXPECT_EQ(lesson.smallScene, QStringLiteral("第二课"));
    const Material own = LibraryTree::materialOf(
        node(QStringLiteral("自定义情景库\\情景对话\\") + OwnBig + QStringLiteral(" \\") + OwnSmall));
    EXPECT_EQ(own.kind, Material::Kind::OwnDialogue);
    // In the tree path the own big scene's name is followed by a blank before the backslash. The
    // material must come without that added blank.
    EXPECT_EQ(own.bigScene, OwnBig);
    EXPECT_EQ(LibraryTree::materialOf(node(QStringLiteral("课文"))).kind, Material::Kind::None);
}

TEST_F(DictationTreeTest, NodesInOrderWithUniqueKeysAndNoArticles)
{
    ASSERT_TRUE(build()) << error.toStdString();
    QStringList roots;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        roots << tree.topLevelItem(i)->text(0);
    EXPECT_EQ(roots,
        QStringList({ Trap::MainBig,
            Trap::Book,
            QStringLiteral("真人语音"),
            QStringLiteral("课文"),
            QStringLiteral("自定义情景库") }));
    QTreeWidgetItem *own = node(QStringLiteral("自定义情景库"));
    // Exactly one child, the dialogues: dictation's tree offers no group for articles.
    ASSERT_EQ(own->childCount(), 1);
    EXPECT_EQ(own->child(0)->text(0), QStringLiteral("情景对话"));

    QSet<QString> keys;
    int leaves = 0;
    // The iterator walks parents before their children, in display order. Leaves are numbered
    // along that walk, so the first leaf must be Child1, the next Child2. The counter rises just
    // for leaves, and a group or scene in between leaves no gap.
    for (QTreeWidgetItemIterator it(&tree); *it; ++it) {
        const QString key = LibraryTree::key(*it);
        EXPECT_FALSE(keys.contains(key)) << key.toStdString();
        keys.insert(key);
        if (LibraryTree::isLeafKind(LibraryTree::kind(*it))) {
            EXPECT_EQ(key, QStringLiteral("Child%1").arg(++leaves));
        }
    }
    // Without this, a tree that held no leaves would pass the loop above unnoticed.
    EXPECT_GT(leaves, 10);

    for (const QString &group :
        { QStringLiteral("真人语音"), QStringLiteral("课文"), QStringLiteral("自定义情景库") }) {
        // The groups have no marks of their own; they simply share the colour of a passed leaf.
        EXPECT_EQ(colour(group), DictationTree::passedColour()) << group.toStdString();
        EXPECT_TRUE(node(group)->isExpanded()) << group.toStdString();
    }
    EXPECT_EQ(tree.toolTip(), DictationTree::Hint);
}

TEST_F(DictationTreeTest, TheLeafDictatedLastIsSelected)
{
    const QString last = QStringLiteral("课文\\") + OrderBook + QStringLiteral("\\第二课");
    ASSERT_TRUE(build(last));
    ASSERT_NE(tree.currentItem(), nullptr);
    EXPECT_EQ(LibraryTree::fullPath(tree.currentItem()), last);
    // Qt keeps the current item and the selection as separate states, so both are checked. The
    // parent must be open as well, or the selected leaf would be hidden.
    EXPECT_TRUE(tree.currentItem()->isSelected());
    EXPECT_TRUE(tree.currentItem()->parent()->isExpanded());
}

TEST_F(DictationTreeTest, AnUnknownLastSceneSelectsNothing)
{
    // A last scene that no longer exists is no error: the build still succeeds and the groups
    // still open.
    ASSERT_TRUE(build(QStringLiteral("课文\\没有\\这一课")));
    EXPECT_TRUE(tree.selectedItems().isEmpty());
    EXPECT_TRUE(node(QStringLiteral("课文"))->isExpanded());
}

TEST_F(DictationTreeTest, TheLastSceneIsFoundByItsFullPathAtEveryDepth)
{
    using namespace Trap;
    const QString own = QStringLiteral("自定义情景库\\情景对话\\") + OwnBig + QStringLiteral(" \\") + OwnSmall;
    const QString voice = QStringLiteral("真人语音\\") + VoiceBig + QLatin1Char('\\') + VoiceOther;
    const QString book = QStringLiteral("课文\\") + OrderBook;
    const QString main = MainBig + QLatin1Char('\\') + MainSmall;
    // A path ending in a parent selects that parent; a group's own name, or a path cut short, selects nothing.
    const std::pair<QString, bool> cases[] = { { own, true },
        { voice, true },
        { book, true },
        { main, true },
        { MainBig, true },
        { QStringLiteral("课文"), false },
        { QStringLiteral("自定义情景库\\情景"), false },
        { main + QStringLiteral("\\x"), false } };
    for (const auto &[path, found] : cases) {
        SCOPED_TRACE(path.toStdString());
        // Each round builds into the same widget. Clearing first removes the previous round's
        // items and their selection, which would otherwise hide a path that selects nothing.
        tree.clear();
        ASSERT_TRUE(build(path)) << error.toStdString();
        if (!found) {
            EXPECT_TRUE(tree.selectedItems().isEmpty());
            continue;
        }
        ASSERT_NE(tree.currentItem(), nullptr);
        EXPECT_EQ(LibraryTree::fullPath(tree.currentItem()), path);
        EXPECT_TRUE(tree.currentItem()->isSelected());
    }
}
