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
    std::optional<RecordSet> rs = connection.query(sql, parameters);
    if (!rs)
        return;
    const QString column = rs->fieldNames().value(0);
    names.reserve(names.size() + rs->RecordCount());
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
        names.append(prefix + rs->text(column));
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
    // The comparison of big scenes is exact: one that differs only in letter case is another scene.
    if (!bigScenes().contains(bigScene))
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
