/*
 * Checks the tree that LibraryTree::build fills from three library connections. SetUp makes fresh
 * libraries in a temporary folder for each test and adds the colliding names. A test then changes
 * the libraries or the Options if it needs to, builds into a QTreeWidget and reads the nodes back
 * by path, key or kind. Changes to the libraries come before the build that has to show them.
 */
#include "mainwindow/LibraryTree.h"

#include "library/LibraryFixtures.h"
#include "library/LibraryWriter.h"
#include "platform/database/Connection.h"

#include <QCoreApplication>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

using Kind = LibraryTree::Kind;

namespace {

// Three small libraries whose names collide on purpose: a main big scene called "课文", a book named like a main
// big scene, the learner's big scenes named like a main big scene and like the group "情景对话", an article type
// named "课文", a name with an apostrophe, and a recorded-voice set whose name holds "真人语音" only in its middle.
class LibraryTreeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Must come before the names are added, as it prepares the three connections. A failed
        // ASSERT in SetUp keeps the test body from running.
        ASSERT_TRUE(LibraryFixtures::makeEmptyLibraries(dir.path(), cnMain, cnVoiceText, cnMyText));
        ASSERT_TRUE(LibraryFixtures::addCollidingNames(cnMain, cnVoiceText, cnMyText));
    }

    LibraryTree::Sources sources(bool voiceTextDataOld = false)
    {
        return LibraryTree::sources(cnMain, cnVoiceText, cnMyText, voiceTextDataOld);
    }

    // "path | key" of every node, from the top down.
    static QStringList nodes(QTreeWidget &tree)
    {
        QStringList result;
        // The iterator visits a parent before its children and ends on a null item, so the list
        // also records the order of the nodes.
        for (QTreeWidgetItemIterator it(&tree); *it; ++it)
            result << LibraryTree::fullPath(*it) + QStringLiteral(" | ") + LibraryTree::key(*it);
        return result;
    }

    // The nodes drawn in blue or expanded, as highlighted groups are.
    static QStringList highlighted(QTreeWidget &tree)
    {
        QStringList result;
        for (QTreeWidgetItemIterator it(&tree); *it; ++it) {
            // Either sign is enough, so an empty list proves that no node is blue and none is
            // expanded.
            if ((*it)->isExpanded() || (*it)->foreground(0).color() == QColor(0, 0, 255))
                result << LibraryTree::fullPath(*it);
        }
        return result;
    }

    // Declared before the connections, and so destroyed after them: the folder is removed only
    // when the connections to the files in it are gone.
    QTemporaryDir dir;
    Connection cnMain;
    Connection cnVoiceText;
    Connection cnMyText;
    QTreeWidget tree;
    const QList<QIcon> images = LibraryTree::defaultImages();
};

TEST_F(LibraryTreeTest, BuildsEveryBranchWithUniqueKeysAndRunningLeafNumbers)
{
    QString error;
    ASSERT_TRUE(LibraryTree::build(tree, sources(), images, &error)) << error.toStdString();
    // Leaves share one running number across all branches, from Child1 to Child14, and groups use
    // none. The set 真人语音\新概念英语 has a backslash in its own name, so its path looks one level deeper
    // than the node is. The learner's big scenes and article types end in a blank, which keeps
    // their paths apart from equal names elsewhere.
    const QStringList expected {
        QStringLiteral("英语九百句 | BigScene:英语九百句"),
        QStringLiteral("英语九百句\\问候语 | Child1"),
        QStringLiteral("英语九百句\\告别 | Child2"),
        QStringLiteral("课文 | BigScene:课文"),
        QStringLiteral("课文\\课文一 | Child3"),
        QStringLiteral("O'Brien的故事 | BigScene:O'Brien的故事"),
        QStringLiteral("O'Brien的故事\\第一章 | Child4"),
        QStringLiteral("真人语音 | Group:真人语音"),
        QStringLiteral("真人语音\\真人语音\\新概念英语 | VoiceSet:真人语音\\新概念英语"),
        QStringLiteral("真人语音\\真人语音\\新概念英语\\第1课 | Child5"),
        QStringLiteral("真人语音\\真人语音\\新概念英语\\第2课 | Child6"),
        QStringLiteral("真人语音\\旅行真人语音 | VoiceSet:旅行真人语音"),
        QStringLiteral("真人语音\\旅行真人语音\\机场 | Child7"),
        QStringLiteral("课文 | Group:课文"),
        QStringLiteral("课文\\英语九百句 | Book:英语九百句"),
        QStringLiteral("课文\\英语九百句\\第一课 | Child8"),
        QStringLiteral("课文\\新概念 | Book:新概念"),
        QStringLiteral("课文\\新概念\\Lesson 1 | Child9"),
        QStringLiteral("课文\\新概念\\Lesson 2 | Child10"),
        QStringLiteral("自定义情景库 | Group:自定义情景库"),
        QStringLiteral("自定义情景库\\情景对话 | Group:情景对话"),
        QStringLiteral("自定义情景库\\情景对话\\英语九百句  | OwnBigScene:英语九百句 "),
        QStringLiteral("自定义情景库\\情景对话\\英语九百句 \\我的问候 | Child11"),
        QStringLiteral("自定义情景库\\情景对话\\情景对话  | OwnBigScene:情景对话 "),
        QStringLiteral("自定义情景库\\情景对话\\情景对话 \\对话一 | Child12"),
        QStringLiteral("自定义情景库\\文章集锦 | Group:文章集锦"),
        QStringLiteral("自定义情景库\\文章集锦\\课文  | ArticleType:课文 "),
        QStringLiteral("自定义情景库\\文章集锦\\课文 \\文章一 | Child13"),
        QStringLiteral("自定义情景库\\文章集锦\\样例  | ArticleType:样例 "),
        QStringLiteral("自定义情景库\\文章集锦\\样例 \\A Mistake | Child14"),
    };
    EXPECT_EQ(nodes(tree), expected);

    // A set drops duplicates, so its size matches the list only if no two nodes share a key.
    QSet<QString> keys;
    for (QTreeWidgetItemIterator it(&tree); *it; ++it)
        keys.insert(LibraryTree::key(*it));
    EXPECT_EQ(keys.size(), expected.size());
    EXPECT_EQ(LibraryTree::kind(LibraryTree::findByKey(tree, QStringLiteral("Group:课文"))), Kind::LessonGroup);
    EXPECT_EQ(LibraryTree::kind(LibraryTree::findByKey(tree, QStringLiteral("BigScene:课文"))), Kind::BigScene);
    EXPECT_EQ(LibraryTree::kind(LibraryTree::findByKey(tree, QStringLiteral("Child9"))), Kind::Lesson);
    // The name is given without the blank, and the node shown with it is still found.
    EXPECT_EQ(LibraryTree::findByKey(tree, LibraryTree::keyFor(Kind::OwnBigScene, QStringLiteral("情景对话")))->text(0),
        QStringLiteral("情景对话 "));
}

TEST_F(LibraryTreeTest, PicturesColoursAndExpansion)
{
    ASSERT_TRUE(LibraryTree::build(tree, sources(), images));
    EXPECT_FALSE(tree.rootIsDecorated());
    for (QTreeWidgetItemIterator it(&tree); *it; ++it) {
        const QTreeWidgetItem *item = *it;
        const Kind kind = LibraryTree::kind(item);
        // Leaves, voice sets and books take the picture at index 2, and all other nodes the one at
        // index 0.
        const bool page = LibraryTree::isLeafKind(kind) || kind == Kind::VoiceSet || kind == Kind::Book;
        // QIcon has no comparison of its own; copies of one icon share their cache key.
        EXPECT_EQ(item->icon(0).cacheKey(), images.at(page ? 2 : 0).cacheKey()) << item->text(0).toStdString();
        // Dialogues and Articles are groups too, but are not among the highlighted ones, so they
        // must stay collapsed and uncoloured.
        const bool group = kind == Kind::VoiceGroup || kind == Kind::LessonGroup || kind == Kind::OwnGroup;
        EXPECT_EQ(item->isExpanded(), group) << item->text(0).toStdString();
        EXPECT_EQ(item->foreground(0).color() == QColor(0, 0, 255), group) << item->text(0).toStdString();
    }

    // Without highlighted groups (the editor's look) no node stands out.
    QTreeWidget plain;
    LibraryTree::Options editor;
    editor.highlightGroups = false;
    ASSERT_TRUE(LibraryTree::build(plain, sources(), images, editor));
    EXPECT_EQ(highlighted(plain), QStringList());
}

// Long names are never cut short: the column fits the widest name shown, indent and picture included, and the
// narrow tree scrolls sideways to it.
TEST_F(LibraryTreeTest, NamesAreShownWholeAndTheTreeScrollsSideways)
{
    const QString longBig = QStringLiteral("Dorvan经典口语 Dorvan Classic Spoken English");
    const QString longSmall = QStringLiteral("UNIT 1 Hello! Nice to meet you! 你好！很高兴见到你！");
    // The big scene goes in first, because the small scene is added under it by name.
    ASSERT_TRUE(LibraryWriter::addBigScene(cnMain, longBig));
    ASSERT_TRUE(LibraryWriter::addSmallScene(cnMain, longBig, longSmall));
    // At 150 pixels the tree is narrower than the long names, which forces it to scroll sideways.
    tree.resize(150, 300);
    ASSERT_TRUE(LibraryTree::build(tree, sources(), images));
    EXPECT_EQ(tree.textElideMode(), Qt::ElideNone);
    // Items under a collapsed parent have no valid rectangle and would be skipped by the loop
    // below.
    tree.expandAll();
    tree.show();
    // Lets the pending layout work run, so that the column width and the scroll bar's range are up
    // to date when they are read.
    QCoreApplication::processEvents();
    int checked = 0;
    for (QTreeWidgetItemIterator it(&tree); *it; ++it) {
        const QRect rect = tree.visualItemRect(*it);
        if (!rect.isValid())
            continue;
        const int textWidth = tree.fontMetrics().horizontalAdvance((*it)->text(0));
        // The rectangle starts after the indent, so it needs room for the picture and the text;
        // this is a lower bound, as the style may add margins.
        EXPECT_GE(rect.width(), tree.iconSize().width() + textWidth) << (*it)->text(0).toStdString();
        ++checked;
    }
    // Guards against a loop that skipped every item and so proved nothing.
    EXPECT_GT(checked, 10);
    EXPECT_GT(tree.columnWidth(0), tree.viewport()->width());
    EXPECT_GT(tree.horizontalScrollBar()->maximum(), 0);
}

TEST_F(LibraryTreeTest, LessonsComeFromTheMainLibraryWhileTheVoiceAndTextDataIsOld)
{
    ASSERT_TRUE(LibraryTree::build(tree, sources(true), images));
    // This book stands for the main library's lessons, and 新概念 for those of the voice and text
    // library. Finding only the first shows that the source was switched, not added to.
    EXPECT_TRUE(LibraryTree::findByPath(tree, QStringLiteral("课文\\旧课本\\旧课")));
    EXPECT_FALSE(LibraryTree::findByPath(tree, QStringLiteral("课文\\新概念")));
}

TEST_F(LibraryTreeTest, WindowsAddTheirOwnTouchesThroughTheHook)
{
    // As the dictation window: no articles, leaves coloured by what the window knows about them.
    LibraryTree::Options dictation;
    dictation.articles = false;
    QList<Kind> seen;
    // Called while the tree is being built, with the item already made, so a window can change its
    // look at once.
    dictation.nodeAdded = [&](const LibraryTree::Node &node) {
        seen << node.kind;
        if (node.kind == Kind::SmallScene && node.name == QStringLiteral("告别"))
            node.item->setForeground(0, Qt::red);
    };
    ASSERT_TRUE(LibraryTree::build(tree, sources(), images, dictation));
    EXPECT_FALSE(LibraryTree::findByKey(tree, LibraryTree::keyFor(Kind::Articles)));
    // The top-level items plus those with a parent make up the whole tree, so equal counts mean
    // that the hook ran once for each node.
    EXPECT_EQ(
        seen.size(), tree.topLevelItemCount() + [this] {
            int below = 0;
            for (QTreeWidgetItemIterator it(&tree); *it; ++it)
                below += (*it)->parent() ? 1 : 0;
            return below;
        }());
    // The colour set in the hook has to survive the rest of the build, including the highlighting
    // of groups.
    EXPECT_EQ(
        LibraryTree::findByPath(tree, QStringLiteral("英语九百句\\告别"))->foreground(0).color(), QColor(Qt::red));
    // Articles come last, so leaving them out does not shift the numbers of the leaves before
    // them.
    EXPECT_EQ(
        LibraryTree::key(LibraryTree::findByPath(tree, QStringLiteral("自定义情景库\\情景对话\\情景对话 \\对话一"))),
        QStringLiteral("Child12"));

    // As the editor: only the learner's library, its two groups as roots, leaves counted from 0.
    QTreeWidget editor;
    LibraryTree::Options own;
    own.mainScenes = false;
    own.lessons = false;
    own.ownRoot = false;
    own.highlightGroups = false;
    // The four leaves left are then numbered 我的问候 0, 对话一 1, 文章一 2 and A Mistake 3.
    own.firstLeafNumber = 0;
    ASSERT_TRUE(LibraryTree::build(editor, sources(), images, own));
    EXPECT_EQ(editor.topLevelItemCount(), 2);
    EXPECT_EQ(nodes(editor).first(), QStringLiteral("情景对话 | Group:情景对话"));
    EXPECT_EQ(LibraryTree::key(LibraryTree::findByPath(editor, QStringLiteral("情景对话\\英语九百句 \\我的问候"))),
        QStringLiteral("Child0"));
    EXPECT_EQ(LibraryTree::key(LibraryTree::findByPath(editor, QStringLiteral("文章集锦\\样例 \\A Mistake"))),
        QStringLiteral("Child3"));

    // The editor shows its big scenes as stored; only the types keep their blank, so the keys still differ.
    QTreeWidget asStored;
    // The other editor options stay as set above, so only the blank after the big scenes differs
    // from the previous tree.
    own.ownBigSceneBlank = false;
    ASSERT_TRUE(LibraryTree::build(asStored, sources(), images, own));
    QTreeWidgetItem *scene = LibraryTree::findByPath(asStored, QStringLiteral("情景对话\\情景对话\\对话一"));
    ASSERT_TRUE(scene);
    // The same key finds the scene with or without the blank, so callers need not know which look
    // was chosen.
    EXPECT_EQ(LibraryTree::key(scene->parent()), LibraryTree::keyFor(Kind::OwnBigScene, QStringLiteral("情景对话")));
    EXPECT_TRUE(LibraryTree::findByPath(asStored, QStringLiteral("文章集锦\\样例 \\A Mistake")));
}

TEST_F(LibraryTreeTest, EmptyOwnLibraryAndAFailingQuery)
{
    // With no big scenes and no types left, the two groups must still be there, only without
    // children.
    ASSERT_TRUE(cnMyText.execute(QStringLiteral("DELETE FROM BigScene")));
    ASSERT_TRUE(cnMyText.execute(QStringLiteral("DELETE FROM BookType")));
    ASSERT_TRUE(LibraryTree::build(tree, sources(), images));
    EXPECT_EQ(LibraryTree::findByKey(tree, LibraryTree::keyFor(Kind::Dialogues))->childCount(), 0);
    EXPECT_EQ(LibraryTree::findByKey(tree, LibraryTree::keyFor(Kind::Articles))->childCount(), 0);

    // A library that cannot be read ends the build there; what was built stays.
    QTreeWidget partial;
    // Only the learner's library is closed. It is read after the other two, so the lessons are
    // already in the tree when the build fails, and the root of the learner's branch is added
    // before the failing query.
    cnMyText.close();
    QString error;
    EXPECT_FALSE(LibraryTree::build(partial, sources(), images, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(LibraryTree::findByPath(partial, QStringLiteral("课文\\新概念\\Lesson 2")));
    EXPECT_TRUE(LibraryTree::findByKey(partial, LibraryTree::keyFor(Kind::OwnGroup)));
    // The groups stand out only once the whole tree was read.
    EXPECT_EQ(highlighted(partial), QStringList());
}

} // namespace
