#include "library/SceneCatalog.h"

#include "library/LibraryConnections.h"
#include "library/SceneKind.h"
#include "platform/Runtime.h"
#include "platform/database/Connection.h"

using SceneKind::Kind;

namespace {

// Appends prefix + the first column of every row of the query; a closed connection or a failing query adds
// nothing.
void appendColumn(QStringList &names,
    Connection &connection,
    const QString &sql,
    const QString &prefix,
    const QVariantList &parameters = {})
{
    if (!connection.isOpen())
        return;
    const std::optional<QStringList> texts = connection.textColumn(sql, parameters);
    if (!texts)
        return;
    names.reserve(names.size() + texts->size());
    for (const QString &text : *texts)
        names.append(prefix + text);
}

// Whether the query finds a row; a closed connection or a failing query finds none.
bool finds(Connection &connection, const QString &sql, const QString &name)
{
    if (!connection.isOpen())
        return false;
    const std::optional<QStringList> found = connection.textColumn(sql, { name });
    return found && !found->isEmpty();
}

} // namespace

SceneCatalog::SceneCatalog(Connection &main, Connection &books, Connection &myText)
    : m_main(main)
    , m_books(books)
    , m_myText(myText)
{ }

SceneCatalog::SceneCatalog(LibraryConnections &library)
    : SceneCatalog(
        library.cnMain(), library.VoiceTextDataOld() ? library.cnMain() : library.cnVoiceText(), library.cnMyText())
{ }

QStringList SceneCatalog::bigScenes() const
{
    // Table order throughout: no list sorts its entries.
    QStringList names;
    appendColumn(names, m_main, QStringLiteral("select ChineseBigScene from BigScene order by rowid"), QString());
    appendColumn(names, m_books, QStringLiteral("select Book from Book order by rowid"), SceneKind::LessonPrefix);
    appendColumn(names,
        m_myText,
        QStringLiteral("select ChineseBigScene from BigScene order by rowid"),
        SceneKind::MyTextPrefix);
    return names;
}

QStringList SceneCatalog::smallScenes(const QString &bigScene) const
{
    QStringList names;
    if (SceneKind::hasWholeBigScene(bigScene))
        names.append(SceneKind::WholeBigScene);
    const QString stored = SceneKind::storedName(bigScene);
    switch (SceneKind::kindOf(bigScene)) {
    case Kind::Lesson:
        appendColumn(names,
            m_books,
            QStringLiteral("select Lesson from LessonTexts where Book=?1 order by OrderNo, rowid"),
            QString(),
            { stored });
        break;
    case Kind::MyText:
        appendColumn(names,
            m_myText,
            QStringLiteral("select ChineseSmallScene from SmallScene where ChineseBigScene=?1 order by rowid"),
            QString(),
            { stored });
        break;
    case Kind::Ordinary:
    case Kind::RecordedVoice:
        appendColumn(names,
            m_main,
            QStringLiteral("select ChineseSmallScene from SmallScene where ChineseBigScene=?1 order by rowid"),
            QString(),
            { stored });
        break;
    }
    return names;
}

bool SceneCatalog::isListed(const QString &bigScene) const
{
    // As bigScenes lists it: each name read as text (a Null as empty), compared exactly (one that differs only in
    // letter case is another scene). Only the library whose list could hold the name is asked: a book's and an
    // own big scene's names carry their prefix, a main big scene's may carry any.
    const QString byName = QStringLiteral("select 1 from %1 where ifnull(cast(%2 as text), '') = ?1 collate binary "
                                          "limit 1");
    const QString bigSceneSql = byName.arg(QStringLiteral("BigScene"), QStringLiteral("ChineseBigScene"));
    if (finds(m_main, bigSceneSql, bigScene))
        return true;
    if (bigScene.startsWith(SceneKind::LessonPrefix)
        && finds(m_books,
            byName.arg(QStringLiteral("Book"), QStringLiteral("Book")),
            bigScene.mid(SceneKind::LessonPrefix.size())))
        return true;
    return bigScene.startsWith(SceneKind::MyTextPrefix)
        && finds(m_myText, bigSceneSql, bigScene.mid(SceneKind::MyTextPrefix.size()));
}

int SceneCatalog::indexOf(const QStringList &smallScenes, const QString &smallScene)
{
    const qsizetype exact = smallScenes.indexOf(smallScene);
    if (exact >= 0)
        return static_cast<int>(exact);
    const QString trimmed = Runtime::trimBlanks(smallScene);
    for (qsizetype i = 0; i < smallScenes.size(); ++i) {
        if (Runtime::trimBlanks(smallScenes.at(i)) == trimmed)
            return static_cast<int>(i);
    }
    return -1;
}

std::optional<QString> SceneCatalog::neighbour(const QString &bigScene, const QString &smallScene, int direction) const
{
    if (!isListed(bigScene))
        return std::nullopt;
    const QStringList smalls = smallScenes(bigScene);
    if (smalls.isEmpty())
        return std::nullopt;
    int row = indexOf(smalls, smallScene);
    if (row < 0)
        row = 0;
    else if (direction < 0 && row > 0)
        --row;
    else if (direction > 0 && row < smalls.size() - 1)
        ++row;
    return smalls.at(row);
}
