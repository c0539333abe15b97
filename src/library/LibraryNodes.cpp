#include "library/LibraryNodes.h"

#include "platform/database/Connection.h"

#include <functional>
#include <optional>

namespace {

using Kind = LibraryNodes::Kind;
using Node = LibraryNodes::Node;

const QString SmallScenesSql = QStringLiteral("select ChineseSmallScene from SmallScene where ChineseBigScene = ?");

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
        node.key = LibraryNodes::isLeafKind(kind) ? QStringLiteral("Child%1").arg(m_leafNumber++)
                                                  : LibraryNodes::keyFor(kind, name);
        node.name = name;
        node.image = image;
        return node;
    }

    // Visits the first column of every row of a query.
    bool eachName(Connection *connection,
        const QString &sql,
        const QVariantList &parameters,
        const std::function<bool(const QString &)> &visit,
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
        for (row.MoveFirst(); !row.Eof(); row.MoveNext()) {
            const QVariant value = row.value(0);
            const QString name =
                value.typeId() == QMetaType::QByteArray ? QString::fromUtf8(value.toByteArray()) : value.toString();
            if (!visit(name))
                return false;
        }
        return true;
    }

    // One parent node per row of parentsSql, each with one leaf per row of leavesSql (which takes the parent's
    // name). A parent whose leaves cannot be read stays, without leaves.
    bool addParents(std::vector<Node> &siblings,
        Connection *connection,
        const QString &parentsSql,
        const QVariantList &parameters,
        Kind kind,
        int image,
        Kind leafKind,
        const QString &leavesSql,
        QString *errorMessage)
    {
        return eachName(
            connection,
            parentsSql,
            parameters,
            [&](const QString &name) {
                Node parent = make(kind, name, image);
                const bool ok = eachName(
                    connection,
                    leavesSql,
                    { name },
                    [&](const QString &leaf) {
                        parent.children.push_back(make(leafKind, leaf, 3));
                        return true;
                    },
                    errorMessage);
                siblings.push_back(std::move(parent));
                return ok;
            },
            errorMessage);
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
            QStringLiteral("select ChineseBigScene from BigScene"),
            {},
            Kind::OwnBigScene,
            1,
            Kind::OwnSmallScene,
            SmallScenesSql,
            errorMessage);
    }
    if (ok && articles) {
        ok = b.addParents(articles->children,
            sources.myText,
            QStringLiteral("select Book from BookType"),
            {},
            Kind::ArticleType,
            1,
            Kind::Article,
            QStringLiteral("select Topic from Document where BookType = ?"),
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
                apart ? QStringLiteral("select ChineseBigScene from BigScene where instr(ChineseBigScene, ?) = 0")
                      : QStringLiteral("select ChineseBigScene from BigScene"),
                apart ? QVariantList { VoiceGroupText } : QVariantList {},
                Kind::BigScene,
                1,
                Kind::SmallScene,
                SmallScenesSql,
                errorMessage))
            return false;

        if (options.groupVoiceSets && options.voiceSets) {
            Node voices = b.make(Kind::VoiceGroup, VoiceGroupText, 1);
            const bool ok = b.addParents(voices.children,
                sources.main,
                QStringLiteral("select ChineseBigScene from BigScene where instr(ChineseBigScene, ?) > 0"),
                { VoiceGroupText },
                Kind::VoiceSet,
                3,
                Kind::VoiceSmallScene,
                SmallScenesSql,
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
            QStringLiteral("select Book from Book"),
            {},
            Kind::Book,
            options.bookImage,
            Kind::Lesson,
            QStringLiteral("select Lesson from LessonTexts where Book = ? order by OrderNo"),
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
