/*
 * Defines the tables and indexes of the three library databases and answers questions about a
 * library file: whether it has what the program reads, and how old it is. One SQL script per
 * library serves both to create a new file and, run in a scratch database, to learn which tables
 * and columns checkSchema demands, so the two cannot drift apart. The version is an ordinary
 * SmallScene row under a marker scene name, and versions compare part by part as numbers. Queries
 * that call unscramble need registerFunctions on the same connection first.
 */
#include "library/LibrarySchema.h"

#include "platform/database/Connection.h"
#include "startup/ModPublic.h"

#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QStringList>

#include <map>

namespace LibrarySchema {

namespace {

// Names are matched without regard to ASCII letter case, as the old database matched them; text columns are
// TEXT or BLOB so that nothing numeric-looking is ever converted.
const char kName[] = "TEXT COLLATE NOCASE";

// Shared by SmallScene in all three libraries. "Current" is quoted because CURRENT is an SQL
// keyword.
QString marksColumns()
{
    return QStringLiteral(
        "Marks INTEGER, MaxMarks INTEGER, MinMarks INTEGER, AvgMarks REAL, Times INTEGER, \"Current\" INTEGER, "
        "DictationFinished INTEGER");
}

QString bigSceneTable()
{
    return QStringLiteral("CREATE TABLE BigScene (Id TEXT, ChineseBigScene %1);\n").arg(QLatin1String(kName));
}

// scrambled declares English and Chinese as BLOB, so bytes stay bytes and the unscramble function
// can tell them from plain text by their type. voiceBounds adds the two REAL columns after
// ChineseBigScene; without it %3 is empty and the column list simply closes there.
QString sentencesTable(bool scrambled, bool voiceBounds)
{
    const QString textType = scrambled ? QStringLiteral("BLOB") : QStringLiteral("TEXT");
    return QStringLiteral("CREATE TABLE Sentences (OrderNo INTEGER, ChineseSmallScene %1, English %2, Chinese %2, "
                          "ChineseBigScene %1%3);\n"
                          "CREATE INDEX SentencesScene ON Sentences (ChineseBigScene, ChineseSmallScene);\n")
        .arg(QLatin1String(kName),
            textType,
            voiceBounds ? QStringLiteral(", Voicefrom REAL, VoiceEnd REAL") : QString());
}

// In both the main and the voice-and-text library, so LibraryNodes can list lessons from either
// one. A lesson refers to its book by name; nothing in the schema keeps names unique.
QString lessonTables()
{
    return QStringLiteral("CREATE TABLE Book (Book %1);\n"
                          "CREATE TABLE LessonTexts (Book %1, Lesson %1, OrderNo INTEGER, texts BLOB);\n")
        .arg(QLatin1String(kName));
}

// Shared by script and createTempSentence, so a table added later has the same columns as one
// created with the file.
QString tempSentenceTable()
{
    return QStringLiteral("CREATE TABLE TempSentence (OrderNo INTEGER, ChineseSmallScene %1, English BLOB, "
                          "Chinese TEXT, ChineseBigScene %1);\n")
        .arg(QLatin1String(kName));
}

// Every query that finds a scene's row names its big and small scene; without this index each one reads the
// whole table.
QString smallSceneIndex()
{
    return QStringLiteral(
        "CREATE INDEX IF NOT EXISTS SmallSceneScene ON SmallScene (ChineseBigScene, ChineseSmallScene);\n");
}

// A table or column added here also becomes required by checkSchema, which then refuses existing
// files that lack it (TempSentence excepted). Each index must follow its table, since SQLite
// refuses an index on a table that does not exist yet.
QString script(Library library)
{
    const QString name = QLatin1String(kName);
    switch (library) {
    case Library::Main:
        return bigSceneTable()
            + QStringLiteral(
                "CREATE TABLE SmallScene (ChineseBigScene %1, ChineseSmallScene %1, voicefile TEXT, %2);\n")
                  .arg(name, marksColumns())
            + smallSceneIndex() + sentencesTable(true, false) + tempSentenceTable() + lessonTables();
    case Library::VoiceText:
        return QStringLiteral("CREATE TABLE SmallScene (ChineseBigScene %1, ChineseSmallScene %1, %2);\n")
                   .arg(name, marksColumns())
            + smallSceneIndex() + sentencesTable(true, true) + lessonTables()
            + QStringLiteral("CREATE TABLE mydict (english %1, chinese TEXT, engflag TEXT);\n"
                             "CREATE INDEX mydictEnglish ON mydict (english);\n")
                  .arg(name);
    case Library::MyText:
        return bigSceneTable()
            + QStringLiteral("CREATE TABLE SmallScene (ChineseBigScene %1, ChineseSmallScene %1, %2);\n")
                  .arg(name, marksColumns())
            + smallSceneIndex() + sentencesTable(false, false)
            + QStringLiteral("CREATE TABLE BookType (Book %1, Remark TEXT);\n"
                             "CREATE TABLE Document (Id INTEGER, BookType %1, Topic %1, Text TEXT);\n")
                  .arg(name);
    }
    return {};
}

// Splits a version into numbers and drops trailing zeros: "5.0.0" gives [5], "5.1.0" gives [5, 1].
// A part that is no number counts as 0, so "5.x.1" gives [5, 0, 1], with wellFormed set to false;
// a blank version or a negative part also clears it.
QList<qint64> versionParts(const QString &version, bool *wellFormed)
{
    QList<qint64> parts;
    bool ok = !version.trimmed().isEmpty();
    for (const QString &part : version.trimmed().split(QLatin1Char('.'))) {
        bool number = false;
        const qint64 value = part.trimmed().toLongLong(&number);
        ok = ok && number && value >= 0;
        parts.append(number ? value : 0);
    }
    while (!parts.isEmpty() && parts.last() == 0)
        parts.removeLast();
    if (wellFormed)
        *wellFormed = ok;
    return parts;
}

// Table -> columns (case-folded) of the delivered schema of a library, built once from its script.
using Schema = std::map<QString, QStringList>;

const Schema &deliveredSchema(Library library)
{
    static QMutex mutex;
    static QHash<int, Schema> schemas;
    // Held through both lookup and building, so that two threads cannot fill the table at the same
    // time.
    const QMutexLocker lock(&mutex);
    const auto found = schemas.constFind(static_cast<int>(library));
    if (found != schemas.constEnd())
        return *found;
    Schema schema;
    Connection scratch;
    if (scratch.open(QStringLiteral(":memory:"), Connection::OpenMode::CreateIfMissing)
        && scratch.executeScript(script(library))) {
        // One row per column, in the order the script declares them, so the first missing column
        // that checkSchema names is the first in that order.
        const auto rs = scratch.query(QStringLiteral("SELECT m.name AS t, p.name AS c FROM sqlite_master AS m "
                                                     "JOIN pragma_table_info(m.name) AS p WHERE m.type = 'table' "
                                                     "ORDER BY m.rowid, p.cid"));
        if (rs) {
            RecordSet set = *rs;
            for (set.MoveFirst(); !set.Eof(); set.MoveNext()) {
                const QString table = set.text(QStringLiteral("t"));
                // Left out so that a file without it still passes checkSchema; createTempSentence
                // can add it afterwards.
                if (table.compare(QLatin1String("TempSentence"), Qt::CaseInsensitive) != 0)
                    schema[table].append(set.text(QStringLiteral("c")));
            }
        }
    }
    return *schemas.insert(static_cast<int>(library), schema);
}

} // namespace

// Refuses a file only for what is missing: extra tables or columns, column types and indexes are
// not looked at. fileName serves the messages alone, for when the file opened has another name
// than the one to be shown.
bool checkSchema(Connection &connection, Library library, QString *errorMessage, const QString &fileName)
{
    const QString name = fileName.isEmpty() ? connection.path() : fileName;
    const auto refuse = [&](const QString &message) {
        if (errorMessage)
            *errorMessage = message;
        return false;
    };
    // SQLite opens a file of 0 bytes as a database without tables, so without this test the
    // message would speak of a missing table instead of an empty file.
    if (QFileInfo(connection.path()).isFile() && QFileInfo(connection.path()).size() == 0)
        return refuse(QStringLiteral("数据库文件“%1”是空的（0 字节），里面没有任何资料。").arg(name));
    const auto rs = connection.query(QStringLiteral("SELECT m.name AS t, p.name AS c FROM sqlite_master AS m "
                                                    "JOIN pragma_table_info(m.name) AS p WHERE m.type = 'table'"),
        {},
        errorMessage);
    if (!rs)
        return false;
    // Names match without regard to letter case, as the queries match them.
    QHash<QString, QSet<QString>> present;
    RecordSet set = *rs;
    for (set.MoveFirst(); !set.Eof(); set.MoveNext())
        present[set.text(QStringLiteral("t")).toCaseFolded()].insert(set.text(QStringLiteral("c")).toCaseFolded());
    for (const auto &[table, columns] : deliveredSchema(library)) {
        const auto found = present.constFind(table.toCaseFolded());
        if (found == present.constEnd())
            return refuse(QStringLiteral("数据库文件“%1”不完整：缺少表“%2”。").arg(name, table));
        for (const QString &column : columns) {
            if (!found->contains(column.toCaseFolded()))
                return refuse(QStringLiteral("数据库文件“%1”不完整：表“%2”缺少列“%3”。").arg(name, table, column));
        }
    }
    return true;
}

// All or nothing: the script runs in one transaction. Call it on a connection with no transaction
// open, as SQLite refuses a nested BEGIN, and on a file without these tables, as CREATE TABLE
// fails on an existing one.
bool create(Connection &connection, Library library, QString *errorMessage)
{
    if (connection.executeScript(
            QStringLiteral("BEGIN;\n") + script(library) + QStringLiteral("COMMIT;"), errorMessage))
        return true;
    // A statement that fails midway leaves the transaction open. The rollback gets no
    // errorMessage, so the reason of the first failure is kept.
    if (connection.isInTransaction())
        connection.executeScript(QStringLiteral("ROLLBACK"));
    return false;
}

// For files that already exist: IF NOT EXISTS lets it run again without error. It adds the
// SmallScene index only; the other indexes come with script.
bool createIndexes(Connection &connection, QString *errorMessage)
{
    return connection.executeScript(smallSceneIndex(), errorMessage);
}

bool createTempSentence(Connection &connection, QString *errorMessage)
{
    // The table's SQL has no IF NOT EXISTS and would fail on a second run; an existing table keeps
    // its rows.
    if (connection.tableExists(QStringLiteral("TempSentence")))
        return true;
    return connection.executeScript(tempSentenceTable(), errorMessage);
}

// SQLite keeps such functions per connection, so each connection whose queries use unscramble
// needs this call. Null stays Null, bytes are unscrambled, and anything else comes back as text.
bool registerFunctions(Connection &connection, QString *errorMessage)
{
    return connection.registerFunction(
        QStringLiteral("unscramble"),
        1,
        [](const QVariantList &arguments) -> QVariant {
            const QVariant &value = arguments.at(0);
            if (value.isNull())
                return {};
            if (value.typeId() == QMetaType::QByteArray)
                return ModPublic::UnscrambleText(value.toByteArray());
            return value.toString(); // a plain text column stays as it is
        },
        errorMessage);
}

// Takes the version row with the lowest rowid. No value means either that the query failed or that
// there is no such row.
std::optional<QString> readVersion(Connection &connection, QString *errorMessage)
{
    const auto rs = connection.query(
        QStringLiteral("SELECT ChineseSmallScene FROM SmallScene WHERE ChineseBigScene = ?1 ORDER BY rowid LIMIT 1"),
        { VersionBigScene },
        errorMessage);
    if (!rs || rs->RecordCount() == 0)
        return std::nullopt;
    return rs->text(QStringLiteral("ChineseSmallScene"));
}

// Adds a row and leaves an earlier one in place. Since readVersion takes the lowest rowid, this
// sets the version only in a file that has none yet.
bool writeVersion(Connection &connection, const QString &version, QString *errorMessage)
{
    return connection.execute(
        QStringLiteral("INSERT INTO SmallScene (ChineseBigScene, ChineseSmallScene) VALUES (?1, ?2)"),
        { VersionBigScene, version },
        errorMessage);
}

// Returns -1, 0 or 1. Parts compare as numbers, so "5.10" is newer than "5.9", which a text
// comparison would reverse.
int compareVersions(const QString &a, const QString &b)
{
    const QList<qint64> left = versionParts(a, nullptr);
    const QList<qint64> right = versionParts(b, nullptr);
    for (qsizetype i = 0; i < qMax(left.size(), right.size()); ++i) {
        // The shorter version is filled up with zeros: "5" against "5.0.1" differs at the third
        // part, 0 < 1, and gives -1.
        const qint64 l = i < left.size() ? left.at(i) : 0;
        const qint64 r = i < right.size() ? right.at(i) : 0;
        if (l != r)
            return l < r ? -1 : 1;
    }
    return 0;
}

// A missing or malformed version counts as too old. Without the form check "5.x.9" would read as
// 5.0.9 and pass for a minimum of "5.0.0".
bool isAtLeast(const std::optional<QString> &version, const QString &minimum)
{
    if (!version)
        return false;
    bool wellFormed = false;
    versionParts(*version, &wellFormed);
    return wellFormed && compareVersions(*version, minimum) >= 0;
}

} // namespace LibrarySchema
