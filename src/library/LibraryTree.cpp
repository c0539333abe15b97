/*
 * Fills a tree widget from up to three library databases and finds nodes in it again by key or by
 * path. build() runs one query per section and, for each row, a second query for that row's
 * leaves; every node goes through Builder::add, which stores the key and kind as item data that
 * key(), kind() and the find functions read back. One Builder serves a whole build, so its leaf
 * counter runs on across sections. The sections come in a fixed order: main scenes, voice sets,
 * lessons, own dialogues, articles. Changing that order or the row order changes the leaf keys.
 */
#include "library/LibraryTree.h"

#include "platform/database/Connection.h"

#include <QApplication>
#include <QStyle>
#include <QTreeWidget>

namespace {

// Both values sit on column 0 under user roles, so they never mix with the text or icon roles.
constexpr int KeyRole = Qt::UserRole;
constexpr int KindRole = Qt::UserRole + 1;

// Adds nodes in the order of creation, numbering the leaves across the whole tree.
class Builder
{
public:
    // Keeps references to the tree, images and options, so all three must outlive the builder;
    // build() holds it as a local for that reason.
    Builder(QTreeWidget &tree, const QList<QIcon> &images, const LibraryTree::Options &options)
        : m_tree(tree)
        , m_images(images)
        , m_options(options)
        , m_leafNumber(options.firstLeafNumber)
    { }

    // A null parent makes a root node. The item belongs to the tree or its parent from
    // construction, so the returned pointer is only borrowed.
    QTreeWidgetItem *add(QTreeWidgetItem *parent, LibraryTree::Kind kind, const QString &name, int image)
    {
        // The blank goes into the shown text only. An own big scene "Trip" shows as "Trip " or
        // "Trip" depending on the option, but its key is "OwnBigScene:Trip " either way, because
        // keyFor() does not look at the options.
        const bool own = (kind == LibraryTree::Kind::OwnBigScene && m_options.ownBigSceneBlank)
            || kind == LibraryTree::Kind::ArticleType;
        const QString text = own ? name + QLatin1Char(' ') : name;
        QString key;
        // Starting at 1, a first parent with two leaves takes Child1 and Child2, and the next
        // parent's first leaf is Child3. A leaf key therefore holds for this build only: an added
        // row or another set of options shifts the later numbers.
        if (LibraryTree::isLeafKind(kind))
            key = QStringLiteral("Child%1").arg(m_leafNumber++);
        else
            key = LibraryTree::keyFor(kind, name);
        auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(&m_tree);
        item->setText(0, text);
        item->setData(0, KeyRole, key);
        item->setData(0, KindRole, static_cast<int>(kind));
        // Picture numbers count from 1, so 3 takes index 2. A number outside the list leaves the
        // node without an icon instead of failing.
        if (image >= 1 && image <= m_images.size())
            item->setIcon(0, m_images.at(image - 1));
        // The hook sees text, key, kind and icon in place, but no children yet, since leaves are
        // added after their parent. A colour it gives to a group root is later replaced by blue
        // when highlightGroups is on.
        if (m_options.nodeAdded)
            m_options.nodeAdded({ kind, item, name });
        return item;
    }

    // One node per row of the first column of a query.
    bool eachName(Connection *connection,
        const QString &sql,
        const QVariantList &parameters,
        const std::function<bool(const QString &)> &visit,
        QString *errorMessage)
    {
        // A source left null fails here with a message, but only if its section is switched on;
        // sections that are off never reach this check.
        if (!connection) {
            if (errorMessage)
                *errorMessage = QStringLiteral("资料库没有打开");
            return false;
        }
        const std::optional<RecordSet> rows = connection->query(sql, parameters, errorMessage);
        if (!rows)
            return false;
        // visit usually runs another query on the same connection before this loop moves on, so
        // the record set must stay usable while that happens.
        RecordSet row = *rows;
        for (row.MoveFirst(); !row.Eof(); row.MoveNext()) {
            const QVariant value = row.value(0);
            const QString name =
                value.typeId() == QMetaType::QByteArray ? QString::fromUtf8(value.toByteArray()) : value.toString();
            // A false from visit ends the loop and the build. No message is set here, so visit has
            // to fill in the reason itself.
            if (!visit(name))
                return false;
        }
        return true;
    }

    // A parent node with one leaf per row of its children's query.
    bool addWithLeaves(Connection *connection,
        QTreeWidgetItem *parent,
        LibraryTree::Kind kind,
        const QString &name,
        int image,
        LibraryTree::Kind leafKind,
        const QString &leavesSql,
        QString *errorMessage)
    {
        // The node is added before its leaves are queried, so a failing query leaves it in the
        // tree without children. The query gets the stored name, not the text with its blank,
        // which would match no row stored without one.
        QTreeWidgetItem *node = add(parent, kind, name, image);
        return eachName(
            connection,
            leavesSql,
            { name },
            [&](const QString &leaf) {
                add(node, leafKind, leaf, 3);
                return true;
            },
            errorMessage);
    }

private:
    QTreeWidget &m_tree;
    const QList<QIcon> &m_images;
    const LibraryTree::Options &m_options;
    qint64 m_leafNumber;
};

// Used for main scenes, voice sets and own scenes alike. It has no order by, so the leaves come in
// whatever order the database returns them.
const QString SmallScenesSql = QStringLiteral("select ChineseSmallScene from SmallScene where ChineseBigScene = ?");

} // namespace

LibraryTree::Sources LibraryTree::sources(
    Connection &cnMain, Connection &cnVoiceText, Connection &cnMyText, bool voiceTextDataOld)
{
    // Only addresses are taken, so the connections must stay alive until build() has returned.
    return { &cnMain, voiceTextDataOld ? &cnMain : &cnVoiceText, &cnMyText };
}

// Group kinds ignore name, so keyFor(Kind::LessonGroup) is enough to find that root. The prefix
// keeps equal names apart: a big scene "课文" gets "BigScene:课文", the lesson root "Group:课文".
QString LibraryTree::keyFor(Kind kind, const QString &name)
{
    switch (kind) {
    case Kind::BigScene:
        return QStringLiteral("BigScene:") + name;
    case Kind::VoiceGroup:
        return QStringLiteral("Group:") + VoiceGroupText;
    case Kind::VoiceSet:
        return QStringLiteral("VoiceSet:") + name;
    case Kind::LessonGroup:
        return QStringLiteral("Group:") + LessonGroupText;
    case Kind::Book:
        return QStringLiteral("Book:") + name;
    case Kind::OwnGroup:
        return QStringLiteral("Group:") + OwnGroupText;
    case Kind::Dialogues:
        return QStringLiteral("Group:") + DialoguesText;
    case Kind::Articles:
        return QStringLiteral("Group:") + ArticlesText;
    case Kind::OwnBigScene:
        return QStringLiteral("OwnBigScene:") + name + QLatin1Char(' ');
    case Kind::ArticleType:
        return QStringLiteral("ArticleType:") + name + QLatin1Char(' ');
    default:
        return QString(); // leaves are numbered as they are added
    }
}

bool LibraryTree::build(QTreeWidget &tree, const Sources &sources, const QList<QIcon> &images, QString *errorMessage)
{
    return build(tree, sources, images, Options(), errorMessage);
}

bool LibraryTree::build(QTreeWidget &tree,
    const Sources &sources,
    const QList<QIcon> &images,
    const Options &options,
    QString *errorMessage)
{
    tree.setColumnCount(1);
    tree.setHeaderHidden(true);
    // Lines and expand boxes below the root level only, pictures and text on every node.
    tree.setRootIsDecorated(false);
    tree.setItemsExpandable(true);

    Builder b(tree, images, options);
    QList<QTreeWidgetItem *> groups;

    // Names go in as parameters, so a name with an apostrophe lists its children like any other.
    if (options.mainScenes) {
        // Voice sets stay in the main list only when groupVoiceSets is false and voiceSets is
        // true. In the other three combinations the query drops every name that contains "真人语音" at
        // any position.
        const bool apart = options.groupVoiceSets || !options.voiceSets;
        const bool ok = b.eachName(
            sources.main,
            apart ? QStringLiteral("select ChineseBigScene from BigScene where instr(ChineseBigScene, ?) = 0")
                  : QStringLiteral("select ChineseBigScene from BigScene"),
            apart ? QVariantList { VoiceGroupText } : QVariantList {},
            [&](const QString &name) {
                return b.addWithLeaves(
                    sources.main, nullptr, Kind::BigScene, name, 1, Kind::SmallScene, SmallScenesSql, errorMessage);
            },
            errorMessage);
        if (!ok)
            return false;

        // The condition is the exact opposite of the one above, so a set is not listed twice. The
        // root is added even when no set matches.
        if (options.groupVoiceSets && options.voiceSets) {
            QTreeWidgetItem *voices = b.add(nullptr, Kind::VoiceGroup, VoiceGroupText, 1);
            groups.append(voices);
            const bool voicesOk = b.eachName(
                sources.main,
                QStringLiteral("select ChineseBigScene from BigScene where instr(ChineseBigScene, ?) > 0"),
                { VoiceGroupText },
                [&](const QString &name) {
                    return b.addWithLeaves(sources.main,
                        voices,
                        Kind::VoiceSet,
                        name,
                        3,
                        Kind::VoiceSmallScene,
                        SmallScenesSql,
                        errorMessage);
                },
                errorMessage);
            if (!voicesOk)
                return false;
        }
    }

    // Lessons are the only leaves with a set order, by OrderNo within their book.
    if (options.lessons) {
        QTreeWidgetItem *lessons = b.add(nullptr, Kind::LessonGroup, LessonGroupText, 1);
        groups.append(lessons);
        const bool ok = b.eachName(
            sources.books,
            QStringLiteral("select Book from Book"),
            {},
            [&](const QString &book) {
                return b.addWithLeaves(sources.books,
                    lessons,
                    Kind::Book,
                    book,
                    options.bookImage,
                    Kind::Lesson,
                    QStringLiteral("select Lesson from LessonTexts where Book = ? order by OrderNo"),
                    errorMessage);
            },
            errorMessage);
        if (!ok)
            return false;
    }

    // Without ownRoot, own stays null and add() turns both branches into roots. Both are added
    // before either is filled, so dialogues come first and the hook sees the two branches before
    // any of their children.
    if (options.ownScenes || options.articles) {
        QTreeWidgetItem *own = nullptr;
        if (options.ownRoot) {
            own = b.add(nullptr, Kind::OwnGroup, OwnGroupText, 1);
            groups.append(own);
        }
        QTreeWidgetItem *dialogues = options.ownScenes ? b.add(own, Kind::Dialogues, DialoguesText, 1) : nullptr;
        QTreeWidgetItem *articles = options.articles ? b.add(own, Kind::Articles, ArticlesText, 1) : nullptr;
        if (dialogues) {
            const bool ok = b.eachName(
                sources.myText,
                QStringLiteral("select ChineseBigScene from BigScene"),
                {},
                [&](const QString &name) {
                    return b.addWithLeaves(sources.myText,
                        dialogues,
                        Kind::OwnBigScene,
                        name,
                        1,
                        Kind::OwnSmallScene,
                        SmallScenesSql,
                        errorMessage);
                },
                errorMessage);
            if (!ok)
                return false;
        }
        if (articles) {
            // The Book column of BookType holds the article type's name, which the leaf query
            // compares with Document.BookType.
            const bool ok = b.eachName(
                sources.myText,
                QStringLiteral("select Book from BookType"),
                {},
                [&](const QString &type) {
                    return b.addWithLeaves(sources.myText,
                        articles,
                        Kind::ArticleType,
                        type,
                        1,
                        Kind::Article,
                        QStringLiteral("select Topic from Document where BookType = ?"),
                        errorMessage);
                },
                errorMessage);
            if (!ok)
                return false;
        }
    }

    // Reached only when every query succeeded, so a failed build leaves its groups uncoloured and
    // collapsed. Dialogues and articles are not in groups and keep their look, even as roots.
    if (options.highlightGroups) {
        for (QTreeWidgetItem *group : groups) {
            group->setForeground(0, QColor(0, 0, 255));
            group->setExpanded(true);
        }
    }
    return true;
}

// The order matters because add() picks by position: build() asks for 1, 3 and bookImage. A
// QApplication must exist, as the icons come from its style.
QList<QIcon> LibraryTree::defaultImages()
{
    QStyle *style = QApplication::style();
    return { style->standardIcon(QStyle::SP_DirClosedIcon),
        style->standardIcon(QStyle::SP_DirOpenIcon),
        style->standardIcon(QStyle::SP_FileIcon),
        style->standardIcon(QStyle::SP_FileDialogDetailedView) };
}

QString LibraryTree::key(const QTreeWidgetItem *item)
{
    return item ? item->data(0, KeyRole).toString() : QString();
}

// A null item, or one without a stored kind, reads as BigScene, the enum's zero value. Test the
// item first where there may be no selection.
LibraryTree::Kind LibraryTree::kind(const QTreeWidgetItem *item)
{
    return static_cast<Kind>(item ? item->data(0, KindRole).toInt() : 0);
}

// Walks the tree from the top, parents before children, and returns the first exact match, or
// null.
QTreeWidgetItem *LibraryTree::findByKey(QTreeWidget &tree, const QString &key)
{
    for (QTreeWidgetItemIterator it(&tree); *it; ++it) {
        if (LibraryTree::key(*it) == key)
            return *it;
    }
    return nullptr;
}

// Texts are joined as shown, trailing blanks included. Names can hold a backslash themselves: set
// "真人语音\A" under its root gives "真人语音\真人语音\A", so a path cannot be split back into levels
// reliably.
QString LibraryTree::fullPath(const QTreeWidgetItem *item)
{
    QStringList texts;
    for (; item; item = item->parent())
        texts.prepend(item->text(0));
    return texts.join(QLatin1Char('\\'));
}

// Compares whole paths instead of descending level by level, because of those backslashes. Each
// node's path is rebuilt on the way, and the first of several equal paths wins.
QTreeWidgetItem *LibraryTree::findByPath(QTreeWidget &tree, const QString &path)
{
    for (QTreeWidgetItemIterator it(&tree); *it; ++it) {
        if (fullPath(*it) == path)
            return *it;
    }
    return nullptr;
}
