/*
 * Builds library trees from three small databases and checks their branches, names, pictures, leaf
 * order and behaviour on failure. LibraryNodes::build hands over the nodes one by one with their
 * depth; NodeTree turns that stream back into nested Node structs, which the tests walk with flat
 * and find. Before each test the fixture opens fresh libraries with colliding names, and a test
 * may add rows or close a library before it builds.
 */
#include "library/LibraryNodes.h"

#include "LibraryFixtures.h"
#include "platform/database/Connection.h"

#include <QTemporaryDir>

#include <functional>
#include <gtest/gtest.h>

namespace {

using Kind = LibraryNodes::Kind;

// A node as a build hands it over, kept with its children.
struct Node
{
    Kind kind = Kind::BigScene;
    QString text; // as shown: the name, with the own library's blank where the options ask for it
    QString key;
    QString name; // as stored
    int image = 1;
    std::vector<Node> children;
};

// Keeps the nodes a build hands over as a tree of Nodes.
class NodeTree : public LibraryNodes::Sink
{
public:
    explicit NodeTree(std::vector<Node> &roots)
        : m_levels { &roots }
    { }

    void add(const LibraryNodes::Entry &entry, int depth) override
    {
        // Cuts the levels so that the last list left is the parent's. With levels for depths 0 to
        // 3, a node at depth 1 keeps two and joins the children of the newest root. The cut has to
        // come before emplace_back: a growing list moves its nodes, and the pointers into them are
        // the ones just dropped. A node may be at most one level deeper than the one before it, or
        // resize would fill the gap with null pointers.
        m_levels.resize(static_cast<size_t>(depth) + 1);
        Node &node = m_levels.back()->emplace_back();
        node.kind = entry.kind;
        node.text = entry.text();
        node.key = entry.key();
        node.name = entry.name;
        node.image = entry.image;
        m_levels.push_back(&node.children);
    }

private:
    // The children lists from the roots down to the newest node's.
    std::vector<std::vector<Node> *> m_levels;
};

class LibraryNodesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(LibraryFixtures::makeEmptyLibraries(dir.path(), cnMain, cnVoiceText, cnMyText));
        ASSERT_TRUE(LibraryFixtures::addCollidingNames(cnMain, cnVoiceText, cnMyText));
    }

    LibraryNodes::Sources sources() { return LibraryNodes::sources(cnMain, cnVoiceText, cnMyText, false); }

    // The tree a build hands over, in place of what roots held.
    static bool build(const LibraryNodes::Sources &sources,
        const LibraryNodes::Options &options,
        std::vector<Node> &roots,
        QString *errorMessage = nullptr)
    {
        // NodeTree only appends, so a second build would otherwise add to the first tree. Node
        // pointers taken from the old tree end here.
        roots.clear();
        NodeTree tree(roots);
        return LibraryNodes::build(sources, options, tree, errorMessage);
    }

    // Every node from the top down, parents before their children.
    static std::vector<const Node *> flat(const std::vector<Node> &nodes)
    {
        // Index 0 is the first root and index 1 its first child, if it has one. The pointers lead
        // into the given tree, not to copies.
        std::vector<const Node *> result;
        for (const Node &node : nodes) {
            result.push_back(&node);
            const std::vector<const Node *> below = flat(node.children);
            result.insert(result.end(), below.begin(), below.end());
        }
        return result;
    }

    static const Node *find(const std::vector<Node> &nodes, const QString &key)
    {
        for (const Node *node : flat(nodes)) {
            if (node->key == key)
                return node;
        }
        return nullptr;
    }

    QTemporaryDir dir;
    // Declared after dir, so the connections are destroyed first and the folder is removed after
    // them.
    Connection cnMain;
    Connection cnVoiceText;
    Connection cnMyText;
};

TEST_F(LibraryNodesTest, TheOptionsChooseTheBranches)
{
    const struct
    {
        const char *name;
        std::function<void(LibraryNodes::Options &)> set;
        QStringList roots; // each root's key with its number of children
    } cases[] = {
        { "everything",
            [](LibraryNodes::Options &) {},
            { QStringLiteral("BigScene:英语九百句 (2)"),
                QStringLiteral("BigScene:课文 (1)"),
                QStringLiteral("BigScene:O'Brien的故事 (1)"),
                QStringLiteral("Group:真人语音 (2)"),
                QStringLiteral("Group:课文 (2)"),
                QStringLiteral("Group:自定义情景库 (2)") } },
        { "recorded-voice sets among the big scenes",
            [](LibraryNodes::Options &o) {
                // The two children of the voice group turn up as roots of kind BigScene among the
                // other scenes. 旅行真人语音 is one of them, although the marker stands in the middle of
                // its name.
                o.groupVoiceSets = false;
            },
            { QStringLiteral("BigScene:英语九百句 (2)"),
                QStringLiteral("BigScene:真人语音\\新概念英语 (2)"),
                QStringLiteral("BigScene:课文 (1)"),
                QStringLiteral("BigScene:O'Brien的故事 (1)"),
                QStringLiteral("BigScene:旅行真人语音 (1)"),
                QStringLiteral("Group:课文 (2)"),
                QStringLiteral("Group:自定义情景库 (2)") } },
        { "no recorded-voice sets, grouped or not",
            [](LibraryNodes::Options &o) {
                o.voiceSets = false;
                o.groupVoiceSets = false;
            },
            { QStringLiteral("BigScene:英语九百句 (2)"),
                QStringLiteral("BigScene:课文 (1)"),
                QStringLiteral("BigScene:O'Brien的故事 (1)"),
                QStringLiteral("Group:课文 (2)"),
                QStringLiteral("Group:自定义情景库 (2)") } },
        { "only the lessons and the articles",
            [](LibraryNodes::Options &o) {
                // The learner's root stays for the articles, with one child instead of two. The
                // last case turns both off, and the root goes too.
                o.mainScenes = false;
                o.ownScenes = false;
            },
            { QStringLiteral("Group:课文 (2)"), QStringLiteral("Group:自定义情景库 (1)") } },
        { "the learner's groups as roots",
            [](LibraryNodes::Options &o) {
                o.mainScenes = false;
                o.lessons = false;
                o.ownRoot = false;
            },
            { QStringLiteral("Group:情景对话 (2)"), QStringLiteral("Group:文章集锦 (2)") } },
        { "nothing of the learner's",
            [](LibraryNodes::Options &o) {
                o.ownScenes = false;
                o.articles = false;
            },
            { QStringLiteral("BigScene:英语九百句 (2)"),
                QStringLiteral("BigScene:课文 (1)"),
                QStringLiteral("BigScene:O'Brien的故事 (1)"),
                QStringLiteral("Group:真人语音 (2)"),
                QStringLiteral("Group:课文 (2)") } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LibraryNodes::Options options;
        c.set(options);
        std::vector<Node> roots;
        QString error;
        ASSERT_TRUE(build(sources(), options, roots, &error)) << error.toStdString();
        QStringList shape;
        for (const Node &root : roots)
            shape << QStringLiteral("%1 (%2)").arg(root.key).arg(root.children.size());
        EXPECT_EQ(shape, c.roots);
    }
}

TEST_F(LibraryNodesTest, NodesCarryTheirTextPictureAndGroup)
{
    std::vector<Node> roots;
    ASSERT_TRUE(build(sources(), LibraryNodes::Options(), roots));
    for (const Node *node : flat(roots)) {
        SCOPED_TRACE(node->key.toStdString());
        const bool page =
            LibraryNodes::isLeafKind(node->kind) || node->kind == Kind::VoiceSet || node->kind == Kind::Book;
        EXPECT_EQ(node->image, page ? 3 : 1);
        const bool group =
            node->kind == Kind::VoiceGroup || node->kind == Kind::LessonGroup || node->kind == Kind::OwnGroup;
        EXPECT_EQ(LibraryNodes::isHighlightedGroup(node->kind), group);
        const bool blank = node->kind == Kind::OwnBigScene || node->kind == Kind::ArticleType;
        // The trailing blank belongs to the shown text alone; a lookup by stored name needs name,
        // since text would not be equal to it.
        EXPECT_EQ(node->text, blank ? node->name + QLatin1Char(' ') : node->name);
    }
    // One of the learner's groups has the same name; the kind in the key keeps the two apart.
    const Node *own = find(roots, LibraryNodes::keyFor(Kind::OwnBigScene, QStringLiteral("情景对话")));
    ASSERT_TRUE(own);
    EXPECT_EQ(own->name, QStringLiteral("情景对话"));

    // The editor's look: big scenes as stored, plain groups, books as folders, leaves counted from 0.
    LibraryNodes::Options editor;
    editor.ownBigSceneBlank = false;
    editor.highlightGroups = false;
    editor.bookImage = 1;
    editor.firstLeafNumber = 0;
    ASSERT_TRUE(build(sources(), editor, roots));
    own = find(roots, LibraryNodes::keyFor(Kind::OwnBigScene, QStringLiteral("情景对话")));
    ASSERT_TRUE(own);
    EXPECT_EQ(own->text, QStringLiteral("情景对话"));
    EXPECT_EQ(find(roots, LibraryNodes::keyFor(Kind::Book, QStringLiteral("新概念")))->image, 1);
    // In flat order the first root is at 0 and its first leaf at 1. Leaves are keyed by a running
    // number instead of their name, so the first one shows the start value.
    EXPECT_EQ(flat(roots).at(1)->key, QStringLiteral("Child0"));
}

// Leaves come in the order they were stored, whatever their names and the index on them; a parent stored twice
// lists them twice, names that differ only in letter case belong together, an empty parent has no leaves.
TEST_F(LibraryNodesTest, LeavesKeepTheirStoredOrderUnderEveryParent)
{
    // The scene is stored in two spellings and its leaves under three. The order c, B, a, A is
    // sorted neither with nor without regard to case, so reading the rows in name order would show
    // up.
    ASSERT_TRUE(cnMain.executeScript(
        QStringLiteral("INSERT INTO BigScene (ChineseBigScene) VALUES ('Zoo'), ('空的'), ('zoo');\n"
                       "INSERT INTO SmallScene (ChineseBigScene, ChineseSmallScene) VALUES ('Zoo', 'c'), ('ZOO', 'B'), "
                       "('Zoo', 'a'), ('zoo', 'A');")));
    // The negative numbers put these lessons at the front of the book. Two of them tie at -1, and
    // y before x shows that storage order breaks the tie, not the name.
    ASSERT_TRUE(cnVoiceText.executeScript(
        QStringLiteral("INSERT INTO LessonTexts (Book, Lesson, OrderNo) VALUES ('英语九百句', 'Z first', -2), "
                       "('英语九百句', 'y second', -1), ('英语九百句', 'x also second', -1);")));
    ASSERT_TRUE(cnMyText.executeScript(QStringLiteral(
        "INSERT INTO BookType (Book) VALUES ('Notes');\n"
        "INSERT INTO Document (BookType, Topic) VALUES ('Notes', 'z'), ('NOTES', 'm'), ('Notes', 'a');")));
    std::vector<Node> roots;
    QString error;
    ASSERT_TRUE(build(sources(), LibraryNodes::Options(), roots, &error)) << error.toStdString();
    const auto texts = [](const Node &parent) {
        QStringList out;
        for (const Node &child : parent.children)
            out << child.text;
        return out;
    };
    std::vector<const Node *> zoos;
    for (const Node &root : roots) {
        if (root.name.compare(QStringLiteral("zoo"), Qt::CaseInsensitive) == 0)
            zoos.push_back(&root);
    }
    ASSERT_EQ(zoos.size(), 2U);
    const QStringList zooLeaves { QStringLiteral("c"), QStringLiteral("B"), QStringLiteral("a"), QStringLiteral("A") };
    // Both roots get all four leaves: rows stored under ZOO count as well, and listing them under
    // the first root does not use them up for the second.
    EXPECT_EQ(texts(*zoos.at(0)), zooLeaves);
    EXPECT_EQ(texts(*zoos.at(1)), zooLeaves);
    const Node *empty = find(roots, LibraryNodes::keyFor(Kind::BigScene, QStringLiteral("空的")));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->children.empty());
    const Node *book = find(roots, LibraryNodes::keyFor(Kind::Book, QStringLiteral("英语九百句")));
    ASSERT_TRUE(book);
    ASSERT_GE(book->children.size(), 3U);
    EXPECT_EQ(texts(*book).mid(0, 3),
        QStringList({ QStringLiteral("Z first"), QStringLiteral("y second"), QStringLiteral("x also second") }));
    const Node *notes = find(roots, LibraryNodes::keyFor(Kind::ArticleType, QStringLiteral("Notes")));
    ASSERT_TRUE(notes);
    EXPECT_EQ(texts(*notes), QStringList({ QStringLiteral("z"), QStringLiteral("m"), QStringLiteral("a") }));
}

TEST_F(LibraryNodesTest, AFailingQueryKeepsWhatWasRead)
{
    // The other two libraries stay open, so the build gets through the main scenes and the lessons
    // before it fails on the learner's data.
    cnMyText.close();
    std::vector<Node> roots;
    QString error;
    EXPECT_FALSE(build(sources(), LibraryNodes::Options(), roots, &error));
    EXPECT_FALSE(error.isEmpty());
    // Scenes and recorded-voice sets hold 2 + 1 + 1 + 2 + 1 = 7 leaves, and the numbering runs on
    // through the tree. Child10 is therefore a lesson, read before the failure.
    ASSERT_TRUE(find(roots, QStringLiteral("Child10"))); // "课文\新概念\Lesson 2"
    const Node *own = find(roots, LibraryNodes::keyFor(Kind::OwnGroup));
    ASSERT_TRUE(own);
    // The learner's root and its two groups are handed over before their rows are read, so they
    // remain in the tree without children.
    ASSERT_EQ(own->children.size(), 2U);
    EXPECT_TRUE(own->children.at(0).children.empty());
    EXPECT_TRUE(own->children.at(1).children.empty());

    // A library that was never opened ends the build at once.
    LibraryNodes::Sources none;
    // The helper clears the tree left from above, so empty roots afterwards mean that no node was
    // handed over, unlike the partial tree of the first failure.
    EXPECT_FALSE(build(none, LibraryNodes::Options(), roots, &error));
    EXPECT_EQ(error, QStringLiteral("资料库没有打开"));
    EXPECT_TRUE(roots.empty());
}

} // namespace
