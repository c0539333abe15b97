#include "library/LibraryNodes.h"

#include "platform/database/Connection.h"

#include <optional>

namespace {

using Kind = LibraryNodes::Kind;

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

// Hands nodes to the sink in the order of the queries, numbering the leaves across the whole tree.
class Builder
{
public:
    Builder(const LibraryNodes::Options &options, LibraryNodes::Sink &sink)
        : m_options(options)
        , m_sink(sink)
        , m_leafNumber(options.firstLeafNumber)
    { }

    void add(Kind kind, const QString &name, int image, int depth)
    {
        const bool blank = (kind == Kind::OwnBigScene && m_options.ownBigSceneBlank) || kind == Kind::ArticleType;
        const qint64 number = LibraryNodes::isLeafKind(kind) ? m_leafNumber++ : 0;
        m_sink.add({ kind, name, number, image, blank }, depth);
    }

    // One parent node per parent row of a query at depth, each with a leaf per leaf row below it. The query joins
    // the parents to their leaves and answers, in order, the parent's rowid and name and the leaf's rowid and
    // name (a parent without leaves comes once, with a Null leaf rowid; a Null name reads as empty, a name stored
    // as bytes as UTF-8). One query for the whole level, read row by row as the nodes are made, so that a library
    // of thousands of parents is read at once rather than parent by parent.
    bool addParents(int depth,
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
        std::optional<qint64> parentRow;
        return connection->forEachRow(
            sql,
            parameters,
            [&](const Connection::Row &row) {
                const qint64 rowid = row.value(0).toLongLong();
                if (!parentRow || *parentRow != rowid) {
                    parentRow = rowid;
                    add(kind, row.text(1), image, depth);
                }
                if (!row.isNull(2))
                    add(leafKind, row.text(3), 3, depth + 1);
                return Connection::Walk::Continue;
            },
            errorMessage);
    }

private:
    const LibraryNodes::Options &m_options;
    LibraryNodes::Sink &m_sink;
    qint64 m_leafNumber;
};

// The learner's "情景对话" and "文章集锦", under "自定义情景库" or as roots. The groups stay also when a query
// failed, with what was read.
bool addOwnLibrary(
    Builder &b, const LibraryNodes::Sources &sources, const LibraryNodes::Options &options, QString *errorMessage)
{
    const int depth = options.ownRoot ? 1 : 0;
    if (options.ownRoot)
        b.add(Kind::OwnGroup, LibraryNodes::OwnGroupText, 1, 0);
    bool ok = true;
    if (options.ownScenes) {
        b.add(Kind::Dialogues, LibraryNodes::DialoguesText, 1, depth);
        ok = b.addParents(
            depth + 1, sources.myText, scenesSql(), {}, Kind::OwnBigScene, 1, Kind::OwnSmallScene, errorMessage);
    }
    if (options.articles) {
        b.add(Kind::Articles, LibraryNodes::ArticlesText, 1, depth);
        if (ok) {
            ok = b.addParents(depth + 1,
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
    }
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

Material::Kind LibraryNodes::materialKind(Kind kind)
{
    switch (kind) {
    case Kind::SmallScene:
        return Material::Kind::MainScene;
    case Kind::VoiceSmallScene:
        return Material::Kind::RecordedVoice;
    case Kind::Lesson:
        return Material::Kind::Lesson;
    case Kind::OwnSmallScene:
        return Material::Kind::OwnDialogue;
    case Kind::Article:
        return Material::Kind::OwnArticle;
    default:
        return Material::Kind::None;
    }
}

bool LibraryNodes::build(const Sources &sources, const Options &options, Sink &sink, QString *errorMessage)
{
    Builder b(options, sink);

    // Names go in as parameters, so a name with an apostrophe lists its children like any other.
    if (options.mainScenes) {
        const bool apart = options.groupVoiceSets || !options.voiceSets;
        if (!b.addParents(0,
                sources.main,
                apart ? scenesSql(QStringLiteral("where instr(p.ChineseBigScene, ?) = 0")) : scenesSql(),
                apart ? QVariantList { VoiceGroupText } : QVariantList {},
                Kind::BigScene,
                1,
                Kind::SmallScene,
                errorMessage))
            return false;

        if (options.groupVoiceSets && options.voiceSets) {
            b.add(Kind::VoiceGroup, VoiceGroupText, 1, 0);
            if (!b.addParents(1,
                    sources.main,
                    scenesSql(QStringLiteral("where instr(p.ChineseBigScene, ?) > 0")),
                    { VoiceGroupText },
                    Kind::VoiceSet,
                    3,
                    Kind::VoiceSmallScene,
                    errorMessage))
                return false;
        }
    }

    if (options.lessons) {
        b.add(Kind::LessonGroup, LessonGroupText, 1, 0);
        if (!b.addParents(1,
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
                errorMessage))
            return false;
    }

    if (options.ownScenes || options.articles)
        return addOwnLibrary(b, sources, options, errorMessage);
    return true;
}
