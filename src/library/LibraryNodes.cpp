#include "library/LibraryNodes.h"

#include "platform/database/Connection.h"

#include <optional>

namespace {

using Kind = LibraryNodes::Kind;
using Node = LibraryNodes::Node;

// A name as the tree shows it: a Null name is empty, a name stored as bytes is read as UTF-8.
QString nameOf(const QVariant &value)
{
    return value.typeId() == QMetaType::QByteArray ? QString::fromUtf8(value.toByteArray()) : value.toString();
}

// The parents of one level joined to their leaves, for Builder::addParents. A leaf belongs to a parent when its
// key column equals the parent's name as text (a Null name as ""), compared the way the leaf table's column
// compares; parents come in the order they are stored, each one's leaves in leafOrder.
QString joinedSql(const QString &parentTable,
    const QString &parentName,
    const QString &where,
    const QString &leafTable,
    const QString &leafName,
    const QString &leafKey,
    const QString &leafOrder)
{
    return QStringLiteral("select p.rowid, p.%2, l.rowid, l.%5 from %1 as p left join %4 as l "
                          "on l.%6 = ifnull(cast(p.%2 as text), '') %3 order by p.rowid, %7")
        .arg(parentTable, parentName, where, leafTable, leafName, leafKey, leafOrder);
}

// The big scenes (of the main or the learner's library) with their small scenes, each in the order it was added.
QString scenesSql(const QString &where = QString())
{
    return joinedSql(QStringLiteral("BigScene"),
        QStringLiteral("ChineseBigScene"),
        where,
        QStringLiteral("SmallScene"),
        QStringLiteral("ChineseSmallScene"),
        QStringLiteral("ChineseBigScene"),
        QStringLiteral("l.rowid"));
}

// Makes nodes in the order of the queries, numbering the leaves across the whole tree.
class Builder
{
public:
    explicit Builder(const LibraryNodes::Options &options)
        : m_options(options)
        , m_leafNumber(options.firstLeafNumber)
    { }

    Node make(Kind kind, const QString &name, int image)
    {
        const bool own = (kind == Kind::OwnBigScene && m_options.ownBigSceneBlank) || kind == Kind::ArticleType;
        Node node;
        node.kind = kind;
        node.text = own ? name + QLatin1Char(' ') : name;
        node.key = LibraryNodes::isLeafKind(kind) ? QStringLiteral("Child") + QString::number(m_leafNumber++)
                                                  : LibraryNodes::keyFor(kind, name);
        node.name = name;
        node.image = image;
        return node;
    }

    // One parent node per parent row of a query, each with a leaf per leaf row. The query joins the parents to
    // their leaves and answers, in order, the parent's rowid and name and the leaf's rowid and name (a parent
    // without leaves comes once, with a Null leaf rowid). One query for the whole level, so that a library of
    // thousands of parents is read at once rather than parent by parent.
    bool addParents(std::vector<Node> &siblings,
        Connection *connection,
        const QString &sql,
        const QVariantList &parameters,
        Kind kind,
        int image,
        Kind leafKind,
        QString *errorMessage)
    {
        if (!connection) {
            if (errorMessage)
                *errorMessage = QStringLiteral("资料库没有打开");
            return false;
        }
        const std::optional<RecordSet> rows = connection->query(sql, parameters, errorMessage);
        if (!rows)
            return false;
        RecordSet row = *rows;
        std::optional<qint64> parentRow;
        for (row.MoveFirst(); !row.Eof(); row.MoveNext()) {
            const qint64 rowid = row.value(0).toLongLong();
            if (!parentRow || *parentRow != rowid) {
                parentRow = rowid;
                siblings.push_back(make(kind, nameOf(row.value(1)), image));
            }
            if (!row.value(2).isNull())
                siblings.back().children.push_back(make(leafKind, nameOf(row.value(3)), 3));
        }
        return true;
    }

private:
    const LibraryNodes::Options &m_options;
    qint64 m_leafNumber;
};

// The learner's "情景对话" and "文章集锦", under "自定义情景库" or as roots.
bool addOwnLibrary(Builder &b,
    const LibraryNodes::Sources &sources,
    const LibraryNodes::Options &options,
    std::vector<Node> &roots,
    QString *errorMessage)
{
    Node own = options.ownRoot ? b.make(Kind::OwnGroup, LibraryNodes::OwnGroupText, 1) : Node();
    std::optional<Node> dialogues;
    std::optional<Node> articles;
    if (options.ownScenes)
        dialogues = b.make(Kind::Dialogues, LibraryNodes::DialoguesText, 1);
    if (options.articles)
        articles = b.make(Kind::Articles, LibraryNodes::ArticlesText, 1);
    bool ok = true;
    if (dialogues) {
        ok = b.addParents(dialogues->children,
            sources.myText,
            scenesSql(),
            {},
            Kind::OwnBigScene,
            1,
            Kind::OwnSmallScene,
            errorMessage);
    }
    if (ok && articles) {
        ok = b.addParents(articles->children,
            sources.myText,
            joinedSql(QStringLiteral("BookType"),
                QStringLiteral("Book"),
                QString(),
                QStringLiteral("Document"),
                QStringLiteral("Topic"),
                QStringLiteral("BookType"),
                QStringLiteral("l.rowid")),
            {},
            Kind::ArticleType,
            1,
            Kind::Article,
            errorMessage);
    }
    // The groups stay also when a query failed, with what was read.
    std::vector<Node> &place = options.ownRoot ? own.children : roots;
    if (dialogues)
        place.push_back(std::move(*dialogues));
    if (articles)
        place.push_back(std::move(*articles));
    if (options.ownRoot)
        roots.push_back(std::move(own));
    return ok;
}

} // namespace

LibraryNodes::Sources LibraryNodes::sources(
    Connection &cnMain, Connection &cnVoiceText, Connection &cnMyText, bool voiceTextDataOld)
{
    return { &cnMain, voiceTextDataOld ? &cnMain : &cnVoiceText, &cnMyText };
}

QString LibraryNodes::keyFor(Kind kind, const QString &name)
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

bool LibraryNodes::build(
    const Sources &sources, const Options &options, std::vector<Node> &roots, QString *errorMessage)
{
    roots.clear();
    Builder b(options);

    // Names go in as parameters, so a name with an apostrophe lists its children like any other.
    if (options.mainScenes) {
        const bool apart = options.groupVoiceSets || !options.voiceSets;
        if (!b.addParents(roots,
                sources.main,
                apart ? scenesSql(QStringLiteral("where instr(p.ChineseBigScene, ?) = 0")) : scenesSql(),
                apart ? QVariantList { VoiceGroupText } : QVariantList {},
                Kind::BigScene,
                1,
                Kind::SmallScene,
                errorMessage))
            return false;

        if (options.groupVoiceSets && options.voiceSets) {
            Node voices = b.make(Kind::VoiceGroup, VoiceGroupText, 1);
            const bool ok = b.addParents(voices.children,
                sources.main,
                scenesSql(QStringLiteral("where instr(p.ChineseBigScene, ?) > 0")),
                { VoiceGroupText },
                Kind::VoiceSet,
                3,
                Kind::VoiceSmallScene,
                errorMessage);
            roots.push_back(std::move(voices));
            if (!ok)
                return false;
        }
    }

    if (options.lessons) {
        Node lessons = b.make(Kind::LessonGroup, LessonGroupText, 1);
        const bool ok = b.addParents(lessons.children,
            sources.books,
            joinedSql(QStringLiteral("Book"),
                QStringLiteral("Book"),
                QString(),
                QStringLiteral("LessonTexts"),
                QStringLiteral("Lesson"),
                QStringLiteral("Book"),
                QStringLiteral("l.OrderNo, l.rowid")),
            {},
            Kind::Book,
            options.bookImage,
            Kind::Lesson,
            errorMessage);
        roots.push_back(std::move(lessons));
        if (!ok)
            return false;
    }

    if ((options.ownScenes || options.articles) && !addOwnLibrary(b, sources, options, roots, errorMessage))
        return false;

    if (options.highlightGroups) {
        for (Node &root : roots) {
            root.highlighted =
                root.kind == Kind::VoiceGroup || root.kind == Kind::LessonGroup || root.kind == Kind::OwnGroup;
        }
    }
    return true;
}
