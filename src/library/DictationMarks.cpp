#include "library/DictationMarks.h"

#include "library/SceneKind.h"
#include "platform/database/Connection.h"

#include <QHash>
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
    // The seven columns in their order from first on.
    explicit MarksColumns(int first)
        : marks(first)
        , maxMarks(first + 1)
        , minMarks(first + 2)
        , avgMarks(first + 3)
        , times(first + 4)
        , current(first + 5)
        , finished(first + 6)
    { }
    int marks;
    int maxMarks;
    int minMarks;
    int avgMarks;
    int times;
    int current;
    int finished;
};

std::optional<qint64> numberAt(const RecordSet &rs, int column)
{
    return number(rs.value(column));
}

// A Null (most marks columns of most rows) is told without making a value.
std::optional<qint64> numberAt(const Connection::Row &row, int column)
{
    return row.isNull(column) ? std::nullopt : number(row.value(column));
}

// The marks columns of the row a record set (or a query read row by row) stands on.
template <typename Rows> DictationMarks::Row rowOf(const Rows &rs, const MarksColumns &c)
{
    DictationMarks::Row row;
    row.marks = numberAt(rs, c.marks);
    row.maxMarks = numberAt(rs, c.maxMarks);
    row.minMarks = numberAt(rs, c.minMarks);
    row.avgMarks = numberAt(rs, c.avgMarks);
    row.times = numberAt(rs, c.times);
    row.current = numberAt(rs, c.current);
    if (const auto finished = numberAt(rs, c.finished))
        row.dictationFinished = *finished != 0;
    return row;
}

// A scene's two names, equal to another's when they are under every comparison a name column can declare: the
// engine's exact one, its ASCII-letter-case one and its trailing-blank one (each equality of those implies this
// one). For grouping rows whose names a query by names might find together.
struct LooseNames
{
    QString big;
    QString small;

    static QStringView loose(const QString &name)
    {
        qsizetype end = name.size();
        while (end > 0 && name.at(end - 1) == u' ')
            --end;
        return QStringView(name).first(end);
    }
    static char16_t folded(QChar c)
    {
        const char16_t u = c.unicode();
        return u >= u'A' && u <= u'Z' ? char16_t(u + (u'a' - u'A')) : u;
    }
    static bool looseEqual(const QString &a, const QString &b)
    {
        const QStringView x = loose(a);
        const QStringView y = loose(b);
        if (x.size() != y.size())
            return false;
        for (qsizetype i = 0; i < x.size(); ++i) {
            if (folded(x.at(i)) != folded(y.at(i)))
                return false;
        }
        return true;
    }
    bool operator==(const LooseNames &other) const
    {
        return looseEqual(big, other.big) && looseEqual(small, other.small);
    }
    bool isSameAs(const LooseNames &other) const { return big == other.big && small == other.small; }
    // Names the database holds byte for byte as this text: no lone surrogate and no replacement character (which
    // stands for bytes that were not UTF-8).
    bool isTrustworthy() const
    {
        const auto clean = [](const QString &name) {
            return name.isValidUtf16() && !name.contains(QChar::ReplacementCharacter);
        };
        return clean(big) && clean(small);
    }
};

size_t qHash(const LooseNames &names, size_t seed = 0)
{
    size_t h = seed;
    for (const QString *name : { &names.big, &names.small }) {
        for (const QChar c : LooseNames::loose(*name))
            h = h * 31 + LooseNames::folded(c);
        h = h * 31 + 0x10000; // between the two names
    }
    return h;
}

struct NameGroup
{
    // The marks of the group's first row.
    DictationMarks::Row first;
    // Every row of the group has the same names as the first.
    bool alike = true;
};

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
    QList<qsizetype> places;
    if (!readByScan(connection, scenes, rows, places)) {
        places.clear();
        places.reserve(scenes.size());
        for (qsizetype i = 0; i < scenes.size(); ++i)
            places.append(i);
    }
    if (!places.isEmpty())
        readByNames(connection, scenes, places, rows, errorMessage);
    return rows;
}

bool DictationMarks::readByScan(Connection &connection,
    const QList<SceneName> &scenes,
    std::vector<std::optional<Row>> &rows,
    QList<qsizetype> &left)
{
    // Only when the scenes are about as many as the table's rows (a tree of every scene): a few scenes are looked
    // up faster one by one. The largest rowid bounds the number of rows without counting them.
    if (scenes.size() < MinScenesToScan)
        return false;
    const auto size = connection.query(QStringLiteral("SELECT max(rowid) FROM SmallScene"));
    if (!size || size->RecordCount() != 1)
        return false;
    if (size->value(0).toLongLong() > ScanRowsPerScene * scenes.size())
        return false;
    // Every row's names and marks, read once in the order of the rows, grouped by names that are equal under any
    // comparison a column can declare (exact, ASCII letter case ignored, trailing blanks ignored); each group
    // keeps its first row's marks and whether all its rows' names are the same. A query by names finds a row of
    // the names' group only, so in a group whose names are all the same it finds the group's first row. Names
    // that are not text, or text that was not valid UTF-8, leave the pass, which then stops reading there.
    QHash<LooseNames, NameGroup> groups;
    groups.reserve(scenes.size());
    const MarksColumns columns(2);
    bool usable = true;
    const bool read = connection.forEachRow(
        QStringLiteral("SELECT ChineseBigScene, ChineseSmallScene, Marks, MaxMarks, MinMarks, AvgMarks, Times, "
                       "\"Current\", DictationFinished FROM SmallScene ORDER BY rowid"),
        {},
        [&](const Connection::Row &row) {
            if (!row.isText(0) || !row.isText(1)) {
                usable = false;
                return Connection::Walk::Stop;
            }
            LooseNames names { row.text(0), row.text(1) };
            if (!names.isTrustworthy()) {
                usable = false;
                return Connection::Walk::Stop;
            }
            const auto group = groups.find(names);
            if (group == groups.end())
                groups.insert(std::move(names), { rowOf(row, columns), true });
            else if (group->alike && !group.key().isSameAs(names))
                group->alike = false;
            return Connection::Walk::Continue;
        });
    if (!read || !usable)
        return false;
    left.clear();
    for (qsizetype i = 0; i < scenes.size(); ++i) {
        const LooseNames wanted { scenes.at(i).first, scenes.at(i).second };
        const auto group = wanted.isTrustworthy() ? groups.constFind(wanted) : groups.cend();
        if (group == groups.cend() || !group->alike || !group.key().isSameAs(wanted)) {
            // Names stored in more than one spelling, or not stored as they are asked for: looked up by name.
            left.append(i);
            continue;
        }
        rows[static_cast<size_t>(i)] = group->first;
    }
    return true;
}

// Reads the scenes at places (indexes into scenes) into rows, each pair looked up through the index.
void DictationMarks::readByNames(Connection &connection,
    const QList<SceneName> &scenes,
    const QList<qsizetype> &places,
    std::vector<std::optional<Row>> &rows,
    QString *errorMessage)
{
    // The names go in as one JSON array of [big, small] pairs; each pair finds its first row the way the query
    // for one scene does (the columns compare as they are declared), through the index on the two names. A name
    // with a control character or a surrogate, which JSON may not carry through unchanged, is read on its own.
    const auto carried = [](const QString &name) {
        return std::none_of(name.cbegin(), name.cend(), [](QChar c) {
            return c.unicode() < 0x20 || c.isSurrogate();
        });
    };
    QJsonArray names;
    QList<qsizetype> carriedPlaces;
    for (const qsizetype i : places) {
        const SceneName &scene = scenes.at(i);
        if (carried(scene.first) && carried(scene.second)) {
            names.append(QJsonArray { scene.first, scene.second });
            carriedPlaces.append(i);
        } else {
            rows[static_cast<size_t>(i)] = read(connection, scene.first, scene.second, errorMessage);
        }
    }
    if (names.isEmpty())
        return;
    const auto rs = connection.query(
        QStringLiteral("SELECT n.key AS Scene, s.Marks, s.MaxMarks, s.MinMarks, s.AvgMarks, s.Times, s.\"Current\", "
                       "s.DictationFinished FROM json_each(?1) AS n JOIN SmallScene AS s ON s.rowid = "
                       "(SELECT rowid FROM SmallScene WHERE ChineseBigScene = json_extract(n.value, '$[0]') "
                       "AND ChineseSmallScene = json_extract(n.value, '$[1]') ORDER BY rowid LIMIT 1)"),
        { QString::fromUtf8(QJsonDocument(names).toJson(QJsonDocument::Compact)) },
        errorMessage);
    if (!rs)
        return;
    RecordSet set = *rs;
    const MarksColumns columns(set);
    const int sceneColumn = set.fieldIndex(QStringLiteral("Scene"));
    for (set.MoveFirst(); !set.Eof(); set.MoveNext()) {
        const qint64 scene = set.value(sceneColumn).toLongLong();
        if (scene >= 0 && scene < carriedPlaces.size())
            rows[static_cast<size_t>(carriedPlaces.at(scene))] = rowOf(set, columns);
    }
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
