#include "library/DictationMarks.h"

#include "library/SceneKind.h"
#include "platform/database/Connection.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QVariant>

#include <algorithm>
#include <map>

namespace {

std::optional<qint64> number(const QVariant &value)
{
    if (value.isNull())
        return std::nullopt;
    bool ok = false;
    const double d = value.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return static_cast<qint64>(qRound64(d));
}

// Where the marks columns are in a record set, found once for all its rows (-1 for a column it lacks).
struct MarksColumns
{
    explicit MarksColumns(const RecordSet &rs)
        : marks(rs.fieldIndex(QStringLiteral("Marks")))
        , maxMarks(rs.fieldIndex(QStringLiteral("MaxMarks")))
        , minMarks(rs.fieldIndex(QStringLiteral("MinMarks")))
        , avgMarks(rs.fieldIndex(QStringLiteral("AvgMarks")))
        , times(rs.fieldIndex(QStringLiteral("Times")))
        , current(rs.fieldIndex(QStringLiteral("Current")))
        , finished(rs.fieldIndex(QStringLiteral("DictationFinished")))
    { }
    int marks;
    int maxMarks;
    int minMarks;
    int avgMarks;
    int times;
    int current;
    int finished;
};

// The marks columns of the row a record set stands on.
DictationMarks::Row rowOf(const RecordSet &rs, const MarksColumns &c)
{
    DictationMarks::Row row;
    row.marks = number(rs.value(c.marks));
    row.maxMarks = number(rs.value(c.maxMarks));
    row.minMarks = number(rs.value(c.minMarks));
    row.avgMarks = number(rs.value(c.avgMarks));
    row.times = number(rs.value(c.times));
    row.current = number(rs.value(c.current));
    if (const auto finished = number(rs.value(c.finished)))
        row.dictationFinished = *finished != 0;
    return row;
}

QVariant value(const std::optional<qint64> &v)
{
    return v ? QVariant(*v) : QVariant();
}

} // namespace

bool DictationMarks::isSampleVoiceScene(const QString &bigScene, const QString &smallScene)
{
    return bigScene == SampleVoiceBigScene
        && (smallScene == u"问候语" || smallScene == u"课堂用语" || smallScene == u"辨别物品");
}

QString DictationMarks::lessonBigScene(const QString &book)
{
    return SceneKind::LessonPrefix + book;
}

DictationMarks::Route DictationMarks::route(const Material &material, bool voiceTextDataOld)
{
    const QString &big = material.bigScene;
    const QString &small = material.smallScene;
    switch (material.kind) {
    case Material::Kind::MainScene:
        return { Store::Main, big, small };
    case Material::Kind::RecordedVoice:
        if (isSampleVoiceScene(big, small))
            return { Store::Main, big, small };
        return voiceTextDataOld ? Route {} : Route { Store::VoiceText, big, small };
    case Material::Kind::Lesson:
        if (!voiceTextDataOld)
            return { Store::VoiceText, lessonBigScene(big), small };
        if (big == SampleBook && small == SampleLesson)
            return { Store::Main, lessonBigScene(big), small };
        return {};
    case Material::Kind::OwnDialogue:
        return { Store::MyText, big, small };
    case Material::Kind::None:
    case Material::Kind::OwnArticle:
    case Material::Kind::File:
    case Material::Kind::PastedText:
    case Material::Kind::SearchResult:
        break;
    }
    return {};
}

DictationMarks::DictationMarks(Connection &main, Connection &voiceText, Connection &myText, bool voiceTextDataOld)
    : m_main(main)
    , m_voiceText(voiceText)
    , m_myText(myText)
    , m_voiceTextDataOld(voiceTextDataOld)
{ }

Connection *DictationMarks::connection(Store store) const
{
    switch (store) {
    case Store::Main:
        return &m_main;
    case Store::VoiceText:
        return &m_voiceText;
    case Store::MyText:
        return &m_myText;
    case Store::None:
        break;
    }
    return nullptr;
}

std::optional<DictationMarks::Row> DictationMarks::read(const Material &material, QString *errorMessage) const
{
    const Route r = route(material);
    Connection *c = connection(r.store);
    if (!c || !c->isOpen())
        return std::nullopt;
    return read(*c, r.bigScene, r.smallScene, errorMessage);
}

bool DictationMarks::write(const Material &material, const Row &row, QString *errorMessage) const
{
    const Route r = route(material);
    Connection *c = connection(r.store);
    if (!c)
        return true;
    if (!c->isOpen()) {
        if (errorMessage)
            *errorMessage = QStringLiteral("数据库没有打开。");
        return false;
    }
    return write(*c, r.bigScene, r.smallScene, row, errorMessage);
}

std::optional<DictationMarks::Row> DictationMarks::read(
    Connection &connection, const QString &bigScene, const QString &smallScene, QString *errorMessage)
{
    auto rs = connection.query(
        QStringLiteral("SELECT Marks, MaxMarks, MinMarks, AvgMarks, Times, \"Current\", DictationFinished "
                       "FROM SmallScene WHERE ChineseBigScene = ?1 AND ChineseSmallScene = ?2 LIMIT 1"),
        { bigScene, smallScene },
        errorMessage);
    if (!rs || rs->RecordCount() == 0)
        return std::nullopt;
    rs->MoveFirst();
    return rowOf(*rs, MarksColumns(*rs));
}

std::vector<std::optional<DictationMarks::Row>> DictationMarks::read(
    Connection &connection, const QList<SceneName> &scenes, QString *errorMessage)
{
    std::vector<std::optional<Row>> rows(static_cast<size_t>(scenes.size()));
    if (scenes.isEmpty())
        return rows;
    // The names go in as one JSON array of [big, small] pairs; each pair finds its first row the way the query
    // for one scene does (the columns compare as they are declared), through the index on the two names. A name
    // with a control character or a surrogate, which JSON may not carry through unchanged, is read on its own.
    const auto carried = [](const QString &name) {
        return std::none_of(name.cbegin(), name.cend(), [](QChar c) {
            return c.unicode() < 0x20 || c.isSurrogate();
        });
    };
    QJsonArray names;
    QList<qsizetype> places;
    for (qsizetype i = 0; i < scenes.size(); ++i) {
        const SceneName &scene = scenes.at(i);
        if (carried(scene.first) && carried(scene.second)) {
            names.append(QJsonArray { scene.first, scene.second });
            places.append(i);
        } else {
            rows[static_cast<size_t>(i)] = read(connection, scene.first, scene.second, errorMessage);
        }
    }
    if (names.isEmpty())
        return rows;
    const auto rs = connection.query(
        QStringLiteral("SELECT n.key AS Scene, s.Marks, s.MaxMarks, s.MinMarks, s.AvgMarks, s.Times, s.\"Current\", "
                       "s.DictationFinished FROM json_each(?1) AS n JOIN SmallScene AS s ON s.rowid = "
                       "(SELECT rowid FROM SmallScene WHERE ChineseBigScene = json_extract(n.value, '$[0]') "
                       "AND ChineseSmallScene = json_extract(n.value, '$[1]') ORDER BY rowid LIMIT 1)"),
        { QString::fromUtf8(QJsonDocument(names).toJson(QJsonDocument::Compact)) },
        errorMessage);
    if (!rs)
        return rows;
    RecordSet set = *rs;
    const MarksColumns columns(set);
    const int sceneColumn = set.fieldIndex(QStringLiteral("Scene"));
    for (set.MoveFirst(); !set.Eof(); set.MoveNext()) {
        const qint64 scene = set.value(sceneColumn).toLongLong();
        if (scene >= 0 && scene < places.size())
            rows[static_cast<size_t>(places.at(scene))] = rowOf(set, columns);
    }
    return rows;
}

std::vector<std::optional<DictationMarks::Row>> DictationMarks::read(
    const QList<Material> &materials, QString *errorMessage) const
{
    std::vector<std::optional<Row>> rows(static_cast<size_t>(materials.size()));
    // The materials of each library, with where their answers go.
    struct Batch
    {
        QList<SceneName> scenes;
        QList<qsizetype> places;
    };
    std::map<Store, Batch> batches;
    for (qsizetype i = 0; i < materials.size(); ++i) {
        const Route r = route(materials.at(i));
        Connection *c = connection(r.store);
        if (!c || !c->isOpen())
            continue;
        Batch &batch = batches[r.store];
        batch.scenes.append({ r.bigScene, r.smallScene });
        batch.places.append(i);
    }
    for (const auto &[store, batch] : batches) {
        const std::vector<std::optional<Row>> read =
            DictationMarks::read(*connection(store), batch.scenes, errorMessage);
        for (qsizetype j = 0; j < batch.places.size(); ++j)
            rows[static_cast<size_t>(batch.places.at(j))] = read.at(static_cast<size_t>(j));
    }
    return rows;
}

bool DictationMarks::write(
    Connection &connection, const QString &bigScene, const QString &smallScene, const Row &row, QString *errorMessage)
{
    // One transaction for the update and the insert, unless the caller already runs one.
    std::optional<Transaction> transaction;
    if (!connection.isInTransaction()) {
        transaction.emplace(connection, errorMessage);
        if (!transaction->isActive())
            return false;
    }
    const QVariant finished = row.dictationFinished ? QVariant(*row.dictationFinished ? 1 : 0) : QVariant();
    const QVariantList values { value(row.marks),
        value(row.maxMarks),
        value(row.minMarks),
        value(row.avgMarks),
        value(row.times),
        value(row.current),
        finished,
        bigScene,
        smallScene };
    if (!connection.execute(QStringLiteral("UPDATE SmallScene SET Marks = ?1, MaxMarks = ?2, MinMarks = ?3, "
                                           "AvgMarks = ?4, Times = ?5, \"Current\" = ?6, DictationFinished = ?7 "
                                           "WHERE ChineseBigScene = ?8 AND ChineseSmallScene = ?9"),
            values,
            errorMessage))
        return false;
    if (connection.changes() == 0
        && !connection.execute(
            QStringLiteral("INSERT INTO SmallScene (Marks, MaxMarks, MinMarks, AvgMarks, Times, \"Current\", "
                           "DictationFinished, ChineseBigScene, ChineseSmallScene) "
                           "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)"),
            values,
            errorMessage))
        return false;
    return !transaction || transaction->commit(errorMessage);
}
