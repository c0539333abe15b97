/*
 * Runs Connection against real SQLite files in a temporary folder: opening, binding, queries, row
 * walks, transactions, content marks and the naming of failures. Most tests share a fixture that
 * opens a new file with one table t, and many add a second Connection to the same file to play
 * another program. Damage, a full disk and a folder without write permission are produced for
 * real, while the full table of error codes goes straight through classify. The order of steps
 * inside a test matters, since later expectations build on the rows and the state that earlier
 * ones left.
 */
#include "platform/database/Connection.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

namespace {

// Each test gets its own folder and file, so nothing one test writes or breaks can reach the next.
// A failed assertion in SetUp keeps the test body from running.
class ConnectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(m_db.open(path(), Connection::OpenMode::CreateIfMissing));
        // The column types matter to the tests: Name compares without regard to ASCII case and
        // turns bound numbers into text, while Value keeps bytes as they come.
        ASSERT_TRUE(
            m_db.executeScript(QStringLiteral("CREATE TABLE t (Name TEXT COLLATE NOCASE, Value BLOB, N INTEGER)")));
    }

    QString path() const { return m_dir.filePath(QStringLiteral("test.mdb")); }

    // Declared before the connection so that it is destroyed after it: the database is closed by
    // the time its folder is deleted.
    QTemporaryDir m_dir;
    Connection m_db;
};

TEST_F(ConnectionTest, MissingFileIsNotCreatedByOpening)
{
    Connection other;
    QString error;
    const QString missing = m_dir.filePath(QStringLiteral("missing.mdb"));
    // Failure alone is not enough here: SQLite can create an absent file on opening, so the test
    // also looks on disk afterwards.
    EXPECT_FALSE(other.open(missing, Connection::OpenMode::ExistingOnly, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(missing));
    EXPECT_FALSE(other.isOpen());
}

TEST_F(ConnectionTest, FileThatIsNoDatabaseFailsAtOpen)
{
    const QString junk = m_dir.filePath(QStringLiteral("junk.mdb"));
    QFile file(junk);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    file.close();
    Connection other;
    QString error;
    // SQLite by itself does not read a file's content when it opens it, so this failure requires
    // that open also reads from the database before it reports success.
    EXPECT_FALSE(other.open(junk, Connection::OpenMode::ExistingOnly, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(ConnectionTest, BoundValuesRoundTripWithTheirTypes)
{
    // Values that would break or change a spliced statement go in untouched.
    const QStringList names = { QStringLiteral("O'Brien''s"),
        QStringLiteral("x'); DROP TABLE t; --"),
        QStringLiteral("007"),
        QStringLiteral("1e3"),
        QStringLiteral("中文名") };
    // The explicit length of 6 keeps the zero byte and the z behind it; without it the array would
    // end at the zero. The names 007 and 1e3 would come back as 7 and 1000.0 if they were ever
    // taken for numbers.
    for (const QString &name : names)
        ASSERT_TRUE(m_db.execute(
            QStringLiteral("INSERT INTO t VALUES (?1, ?2, ?3)"), { name, QByteArray("\x01|'_\x00z", 6), QVariant() }));
    // A null QString is stored as empty text, whereas an invalid QVariant is stored as Null. This
    // sixth row holds one of each, and the checks after the loop read it.
    ASSERT_TRUE(m_db.execute(QStringLiteral("INSERT INTO t VALUES (?1, ?2, ?3)"), { QString(), QVariant(), 5 }));
    auto rs = m_db.query(QStringLiteral("SELECT * FROM t ORDER BY rowid"));
    ASSERT_TRUE(rs);
    ASSERT_EQ(rs->RecordCount(), names.size() + 1);
    for (const QString &name : names) {
        EXPECT_EQ(rs->Fields(QStringLiteral("name")).toString(), name);
        EXPECT_EQ(rs->Fields(QStringLiteral("name")).typeId(), QMetaType::QString);
        EXPECT_EQ(rs->bytes(QStringLiteral("Value")), QByteArray("\x01|'_\x00z", 6));
        EXPECT_TRUE(rs->isNull(QStringLiteral("N")));
        // Five steps for five names leave the cursor on the sixth row, which the checks below rely
        // on.
        rs->MoveNext();
    }
    EXPECT_FALSE(rs->isNull(QStringLiteral("Name"))); // an empty text is not Null
    EXPECT_EQ(rs->text(QStringLiteral("Name")), QString());
    EXPECT_TRUE(rs->isNull(QStringLiteral("Value")));
    EXPECT_EQ(rs->Fields(QStringLiteral("N")).toLongLong(), 5);
}

TEST_F(ConnectionTest, NocaseNamesMatchAsciiCaseOnly)
{
    // The parameter has no collation of its own, so the comparison takes NOCASE from the
    // declaration of the Name column.
    ASSERT_TRUE(m_db.execute(QStringLiteral("INSERT INTO t (Name) VALUES (?1)"), { QStringLiteral("Hello World") }));
    auto rs = m_db.query(QStringLiteral("SELECT * FROM t WHERE Name = ?1"), { QStringLiteral("HELLO world") });
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->RecordCount(), 1);
}

TEST_F(ConnectionTest, WrongParameterCountAndBadSqlFail)
{
    QString error;
    // One placeholder and no value: the call has to fail instead of storing a Null for the missing
    // parameter.
    EXPECT_FALSE(m_db.execute(QStringLiteral("INSERT INTO t (Name) VALUES (?1)"), {}, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(m_db.query(QStringLiteral("SELECT * FROM nowhere")));
    // Two statements in one execute are refused. The table still being there afterwards shows that
    // the second one did not run.
    EXPECT_FALSE(m_db.execute(QStringLiteral("DELETE FROM t; DROP TABLE t")));
    EXPECT_TRUE(m_db.tableExists(QStringLiteral("t")));
}

// The engine's English text never reaches the learner: only the log.
bool hasEngineText(const QString &message)
{
    // Fragments of SQLite's own messages, matched with their case. A new kind of failure under
    // test needs its fragment added here, or its English text would pass unnoticed.
    for (const char *english : { "file is not a database", "malformed", "disk is full", "unable to open", "locked" }) {
        if (message.contains(QLatin1String(english)))
            return true;
    }
    return false;
}

TEST_F(ConnectionTest, DamagedFilesAndAFullDiskAreNamedInChinese)
{
    // Not a database at all.
    const QString junk = m_dir.filePath(QStringLiteral("junk.mdb"));
    {
        // The block ends the file object's life, which flushes and closes it before the connection
        // reads the same path.
        QFile file(junk);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
    }
    Connection other;
    QString error;
    EXPECT_FALSE(other.open(junk, Connection::OpenMode::ExistingOnly, &error));
    EXPECT_EQ(other.lastErrorKind(), Connection::ErrorKind::Damaged);
    EXPECT_EQ(error, Connection::describe(Connection::ErrorKind::Damaged, junk));
    EXPECT_FALSE(hasEngineText(error)) << error.toStdString();

    // A database whose pages were overwritten: found when they are read.
    const QString torn = m_dir.filePath(QStringLiteral("torn.mdb"));
    {
        Connection db;
        ASSERT_TRUE(db.open(torn, Connection::OpenMode::CreateIfMissing));
        // The recursive query counts from 1 to 200 and stores 500 random bytes for each, about
        // 100,000 bytes in all. That spreads the table over enough pages for the overwriting below
        // to hit its rows.
        ASSERT_TRUE(db.executeScript(QStringLiteral("CREATE TABLE big (v BLOB);"
                                                    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                                    "WHERE i < 200) INSERT INTO big SELECT randomblob(500) FROM n;")));
    }
    {
        QFile file(torn);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_GT(file.size(), 16 * 4096);
        // Skipping the first 4096 bytes leaves the database header intact, so the file still
        // passes for a database. The bytes from 4096 up to 36,864 are then overwritten, well
        // inside a file larger than 65,536.
        file.seek(4096);
        file.write(QByteArray(8 * 4096, '\xff'));
    }
    Connection damaged;
    // The damage may show at opening or only when the rows are read, and both are accepted. Either
    // way the last error kind and the message are checked after the branch.
    if (damaged.open(torn, Connection::OpenMode::ExistingOnly, &error)) {
        EXPECT_FALSE(damaged.query(QStringLiteral("SELECT count(*), sum(length(v)) FROM big"), {}, &error));
    }
    EXPECT_EQ(damaged.lastErrorKind(), Connection::ErrorKind::Damaged);
    EXPECT_TRUE(error.contains(QStringLiteral("已损坏"))) << error.toStdString();
    EXPECT_FALSE(hasEngineText(error)) << error.toStdString();

    // No room left for the database to grow: the engine reports a full disk.
    ASSERT_TRUE(m_db.executeScript(QStringLiteral("PRAGMA max_page_count = 4")));
    // The value of 65,536 bytes cannot fit into four pages of SQLite's default 4096 bytes, so the
    // insert runs into the page limit. This gives a full-disk error without filling a disk.
    EXPECT_FALSE(
        m_db.execute(QStringLiteral("INSERT INTO t (Value) VALUES (?1)"), { QByteArray(64 * 1024, 'v') }, &error));
    EXPECT_EQ(m_db.lastErrorKind(), Connection::ErrorKind::DiskFull);
    EXPECT_EQ(error, Connection::describe(Connection::ErrorKind::DiskFull, path()));
    EXPECT_FALSE(hasEngineText(error)) << error.toStdString();
}

TEST(ConnectionErrors, EachFailureIsNamedAsWhatItIsWithAdviceThatFits)
{
    using Kind = Connection::ErrorKind;
    // One row of input for classify: the SQLite result code, the errno that came with it, whether
    // the folder can be written, and the kind expected from the three.
    struct Case
    {
        int code;
        int systemError;
        bool folderWritable;
        Kind kind;
    };
    // The code alone settles kinds such as Damaged and InUse, while I/O and cannot-open errors
    // need the other inputs. SQLITE_IOERR_WRITE, for example, is DiskFull with ENOSPC but ReadOnly
    // with EROFS, and SQLITE_CANTOPEN with errno 0 becomes ReadOnly when the folder cannot be
    // written.
    const Case cases[] = {
        { SQLITE_NOTADB, 0, true, Kind::Damaged },
        { SQLITE_CORRUPT, 0, true, Kind::Damaged },
        { SQLITE_FULL, 0, true, Kind::DiskFull },
        { SQLITE_IOERR_WRITE, ENOSPC, true, Kind::DiskFull },
        { SQLITE_IOERR_WRITE, EDQUOT, true, Kind::DiskFull },
        { SQLITE_IOERR_FSYNC, EIO, true, Kind::Failed },
        { SQLITE_READONLY, 0, true, Kind::ReadOnly },
        { SQLITE_READONLY_DIRECTORY, 0, true, Kind::ReadOnly },
        { SQLITE_IOERR_WRITE, EROFS, true, Kind::ReadOnly },
        { SQLITE_CANTOPEN, EACCES, true, Kind::ReadOnly },
        { SQLITE_CANTOPEN, 0, false, Kind::ReadOnly }, // no journal can be made in the folder
        { SQLITE_CANTOPEN, ENOENT, true, Kind::NotFound },
        { SQLITE_BUSY, 0, true, Kind::InUse },
        { SQLITE_LOCKED, 0, true, Kind::InUse },
        { SQLITE_ERROR, 0, true, Kind::Failed },
        // A stale system error does not turn a damaged file into a permissions problem.
        { SQLITE_CORRUPT, EACCES, true, Kind::Damaged },
    };
    for (const Case &c : cases) {
        // Names the row in a failure's output, since the expectation itself stands on the same
        // line for every case.
        SCOPED_TRACE(testing::Message() << "code " << c.code << ", errno " << c.systemError);
        EXPECT_EQ(Connection::classify(c.code, c.systemError, c.folderWritable), c.kind);
    }

    const QString path = QStringLiteral("/data/marvolen/Marvolen.mdb");
    struct Advice
    {
        Kind kind;
        QString says;
    };
    // Each kind is tied to a phrase its message must contain, so two kinds whose wording got
    // swapped would be caught. A new kind needs a row here as well.
    const Advice advice[] = {
        { Kind::NotFound, QStringLiteral("找不到") },
        { Kind::Damaged, QStringLiteral("已损坏") },
        { Kind::ReadOnly, QStringLiteral("权限") },
        { Kind::DiskFull, QStringLiteral("腾出空间") },
        { Kind::InUse, QStringLiteral("另一个程序") },
        { Kind::Failed, QStringLiteral("没有完成") },
    };
    for (const Advice &a : advice) {
        const QString message = Connection::describe(a.kind, path);
        EXPECT_TRUE(message.contains(path)) << message.toStdString();
        EXPECT_TRUE(message.contains(a.says)) << message.toStdString();
        // Reinstalling mends none of these by itself; the callers that can add it do.
        EXPECT_FALSE(message.contains(QStringLiteral("重新安装"))) << message.toStdString();
    }
    EXPECT_TRUE(Connection::describe(Kind::ReadOnly, path).contains(QStringLiteral("/data/marvolen")));
}

TEST(ConnectionErrors, AFolderThatCannotBeWrittenFailsAtOpen)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the superuser";
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("lib.mdb"));
    {
        Connection db;
        ASSERT_TRUE(db.open(file, Connection::OpenMode::CreateIfMissing));
        ASSERT_TRUE(db.executeScript(QStringLiteral("CREATE TABLE t (v TEXT)")));
    }
    // Reading and entering the folder stay allowed, but no file can be created in it. SQLite needs
    // to create its rollback journal there for a write, so the database is unusable for writing
    // although its own file permissions are unchanged.
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    Connection db;
    QString error;
    // From here on only EXPECT is used, which lets the test run on to the line that restores the
    // permissions even when a check fails.
    EXPECT_FALSE(db.open(file, Connection::OpenMode::ExistingOnly, &error));
    EXPECT_EQ(db.lastErrorKind(), Connection::ErrorKind::ReadOnly);
    EXPECT_TRUE(error.contains(QStringLiteral("权限")));
    // The folder needs its write permission back before the temporary directory can delete what is
    // inside it.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(ConnectionTest, TransactionRollsBackUnlessCommitted)
{
    {
        // No commit is called in this block, so the destructor at its end has to undo the insert.
        // The count of 0 that follows proves it did.
        Transaction transaction(m_db);
        ASSERT_TRUE(transaction.isActive());
        ASSERT_TRUE(m_db.execute(QStringLiteral("INSERT INTO t (N) VALUES (1)")));
    }
    EXPECT_EQ(m_db.query(QStringLiteral("SELECT * FROM t"))->RecordCount(), 0);
    {
        Transaction transaction(m_db);
        ASSERT_TRUE(m_db.execute(QStringLiteral("INSERT INTO t (N) VALUES (2)")));
        EXPECT_TRUE(transaction.commit());
    }
    // One row, not two: the row with 2 was committed, and the one with 1 did not come back with
    // it.
    EXPECT_EQ(m_db.query(QStringLiteral("SELECT * FROM t"))->RecordCount(), 1);
    EXPECT_FALSE(m_db.isInTransaction());
}

TEST_F(ConnectionTest, SnapshotDoesNotHoldTheFile)
{
    ASSERT_TRUE(m_db.execute(QStringLiteral("INSERT INTO t (N) VALUES (1)")));
    auto snapshot = m_db.query(QStringLiteral("SELECT * FROM t"));
    ASSERT_TRUE(snapshot);
    Connection writer;
    ASSERT_TRUE(writer.open(path()));
    // A query statement left unfinished would keep a shared lock on the file and block this
    // commit. It succeeds because the record set already holds its rows in memory, which is also
    // why the deleted row can still be read from it.
    EXPECT_TRUE(writer.execute(QStringLiteral("DELETE FROM t")));
    EXPECT_EQ(snapshot->RecordCount(), 1);
    EXPECT_EQ(snapshot->Fields(QStringLiteral("n")).toLongLong(), 1);
}

// A content mark changes with every commit to the file, by this connection or another, and with every reopening;
// there is none while it could miss a change: nothing open, a transaction open, a file in write-ahead-log mode.
TEST_F(ConnectionTest, TheContentMarkMovesWithEveryChangeAndIsMissingWhereItCouldMissOne)
{
    const std::optional<Connection::ContentMark> first = m_db.contentMark();
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(m_db.contentMark(), first) << "reading changes nothing";

    ASSERT_TRUE(m_db.execute(QStringLiteral("INSERT INTO t (N) VALUES (1)")));
    const std::optional<Connection::ContentMark> afterOwnWrite = m_db.contentMark();
    ASSERT_TRUE(afterOwnWrite.has_value());
    EXPECT_NE(afterOwnWrite, first);

    {
        Connection other;
        ASSERT_TRUE(other.open(path()));
        ASSERT_TRUE(other.execute(QStringLiteral("UPDATE t SET N = 2")));
    }
    const std::optional<Connection::ContentMark> afterOtherWrite = m_db.contentMark();
    ASSERT_TRUE(afterOtherWrite.has_value());
    EXPECT_NE(afterOtherWrite, afterOwnWrite) << "another connection's commit";

    {
        // Nothing is written here, so the rollback at the end of the block changes no content, and
        // a mark is available again right after it.
        Transaction transaction(m_db);
        ASSERT_TRUE(transaction.isActive());
        EXPECT_FALSE(m_db.contentMark().has_value()) << "inside a transaction";
    }
    EXPECT_TRUE(m_db.contentMark().has_value());

    m_db.close();
    EXPECT_FALSE(m_db.contentMark().has_value()) << "closed";
    ASSERT_TRUE(m_db.open(path()));
    const std::optional<Connection::ContentMark> reopened = m_db.contentMark();
    ASSERT_TRUE(reopened.has_value());
    // The content is the same as before the close, yet the mark must differ: while the file was
    // closed, changes could have gone unseen, so a mark from before cannot be matched.
    EXPECT_NE(reopened, afterOtherWrite) << "opened again";

    // This comes last because the journal mode is stored in the file itself and would outlast a
    // reopening.
    ASSERT_TRUE(m_db.executeScript(QStringLiteral("PRAGMA journal_mode=WAL")));
    EXPECT_FALSE(m_db.contentMark().has_value()) << "write-ahead-log mode";
}

// Queries keep their statements prepared between runs: a run again binds afresh (no value of the last run left
// over), sees what changed meanwhile (rows, and a table dropped and made again), holds no lock for another
// connection's writer or for dropping the table, and the statements go with the connection when it moves or closes.
TEST_F(ConnectionTest, KeptStatementsRunAgainAfresh)
{
    // The two texts are kept in variables so that every run passes identical SQL, which is what
    // lets a kept statement be found and run again.
    const QString insert = QStringLiteral("INSERT INTO t (Name, N) VALUES (?1, ?2)");
    const QString select = QStringLiteral("SELECT N FROM t WHERE Name = ?1 ORDER BY N");
    ASSERT_TRUE(m_db.execute(insert, { QStringLiteral("a"), 1 }));
    ASSERT_TRUE(m_db.execute(insert, { QStringLiteral("b"), 2 }));
    // Runs the select and collects N. A list of just -1 stands for a failed query, which keeps it
    // apart from an empty result; no row in this test may therefore store -1.
    const auto values = [&](const QVariantList &parameters) {
        QList<qint64> out;
        auto rs = m_db.query(select, parameters);
        if (!rs)
            return QList<qint64> { -1 };
        for (; !rs->Eof(); rs->MoveNext())
            out.append(rs->value(0).toLongLong());
        return out;
    };
    EXPECT_EQ(values({ QStringLiteral("a") }), QList<qint64> { 1 });
    EXPECT_EQ(values({ QStringLiteral("b") }), QList<qint64> { 2 });
    // Comparing with Null matches no row, so the list is empty. Had the value b of the run before
    // stayed bound, the result would be 2.
    EXPECT_EQ(values({ QVariant() }), QList<qint64> {});
    // A failed run (a wrong count of values) leaves the statement fit for the next.
    EXPECT_FALSE(m_db.query(select, {}));
    EXPECT_EQ(values({ QStringLiteral("a") }), QList<qint64> { 1 });

    Connection writer;
    ASSERT_TRUE(writer.open(path()));
    EXPECT_TRUE(writer.execute(insert, { QStringLiteral("a"), 3 }));
    // The row with 3 was committed through the other connection, and the kept statement has to
    // read it on its next run.
    EXPECT_EQ(values({ QStringLiteral("a") }), (QList<qint64> { 1, 3 }));

    // SQLite refuses to drop a table while a statement on the same connection is still reading, so
    // success here shows that the kept select was reset after its last run.
    ASSERT_TRUE(m_db.execute(QStringLiteral("DROP TABLE t")));
    // The kept select now names a table that does not exist and must fail, instead of answering
    // with rows from before the drop.
    EXPECT_EQ(values({ QStringLiteral("a") }), QList<qint64> { -1 });
    ASSERT_TRUE(m_db.executeScript(QStringLiteral("CREATE TABLE t (Name TEXT, N INTEGER)")));
    ASSERT_TRUE(m_db.execute(insert, { QStringLiteral("a"), 4 }));
    EXPECT_EQ(values({ QStringLiteral("a") }), QList<qint64> { 4 });

    // More queries than are kept: the oldest are let go, all still run.
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(m_db.query(QStringLiteral("SELECT %1 AS n").arg(i)));
    EXPECT_EQ(values({ QStringLiteral("a") }), QList<qint64> { 4 });

    // The moved-to object takes over the open database. The source is left closed but usable, and
    // is opened again below.
    Connection moved(std::move(m_db));
    EXPECT_FALSE(m_db.isOpen());
    EXPECT_EQ(moved.query(select, { QStringLiteral("a") })->RecordCount(), 1);
    moved.close();
    writer.close();
    // Closed with statements kept, the file opens again and its kept statement is gone with the old connection.
    EXPECT_TRUE(m_db.open(path()));
    EXPECT_EQ(m_db.query(select, { QStringLiteral("a") })->RecordCount(), 1);
}

TEST_F(ConnectionTest, RowsReadOneByOneReadAsTheRecordSetReadsThem)
{
    // The TEXT column turns 7 and 2.5 into text when they are stored, while the byte array stays a
    // blob. Empty text and Null are both present because only their null state sets them apart.
    const QVariantList names {
        QStringLiteral("中文名"), QString(), QVariant(), 7, 2.5, QByteArray("bytes\xe4\xb8\xad")
    };
    for (const QVariant &name : names)
        ASSERT_TRUE(m_db.execute(QStringLiteral("INSERT INTO t (Name, N) VALUES (?1, 1)"), { name }));
    const QString select = QStringLiteral("SELECT Name, N FROM t WHERE N = ?1 ORDER BY rowid");
    // Read by the same select as the walk below and advanced once per callback, so both stand on
    // the same row throughout.
    auto rs = m_db.query(select, { 1 });
    ASSERT_TRUE(rs);
    int rows = 0;
    ASSERT_TRUE(m_db.forEachRow(select, { 1 }, [&](const Connection::Row &row) {
        SCOPED_TRACE(rows);
        EXPECT_EQ(row.columnCount(), 2);
        EXPECT_EQ(row.value(0), rs->value(0));
        EXPECT_EQ(row.value(0).typeId(), rs->value(0).typeId());
        EXPECT_EQ(row.isNull(0), rs->value(0).isNull());
        EXPECT_EQ(row.isText(0), rs->value(0).typeId() == QMetaType::QString);
        EXPECT_EQ(row.text(0), rs->text(QStringLiteral("Name")));
        // Needed beside the comparison of the texts, because a null QString and an empty one
        // compare as equal.
        EXPECT_EQ(row.text(0).isNull(), rs->text(QStringLiteral("Name")).isNull());
        // Another query may run while a row is read.
        EXPECT_EQ(m_db.query(select, { 1 })->RecordCount(), names.size());
        rs->MoveNext();
        ++rows;
        return Connection::Walk::Continue;
    }));
    EXPECT_EQ(rows, names.size());

    // A walk stopped by its reader reads no further row, is no failure, and the query runs whole next time.
    QStringList read;
    QString stopError;
    EXPECT_TRUE(m_db.forEachRow(
        select,
        { 1 },
        [&read](const Connection::Row &row) {
            read.append(row.text(0));
            // The size is tested after appending, so the second row is still read and the walk
            // ends before the third.
            return read.size() == 2 ? Connection::Walk::Stop : Connection::Walk::Continue;
        },
        &stopError));
    EXPECT_EQ(read, QStringList({ QStringLiteral("中文名"), QString() }));
    EXPECT_TRUE(stopError.isEmpty());
    EXPECT_EQ(m_db.textColumn(select, { 1 })->size(), names.size());
    // Null becomes an empty string in the list, and the blob's bytes are read as UTF-8, where e4
    // b8 ad is the last character of the sixth entry.
    EXPECT_EQ(m_db.textColumn(QStringLiteral("SELECT Name FROM t ORDER BY rowid")),
        (QStringList { QStringLiteral("中文名"),
            QString(),
            QString(),
            QStringLiteral("7"),
            QStringLiteral("2.5"),
            QStringLiteral("bytes中") }));
    // A query without rows gives an empty list, which differs from the missing value that a failed
    // query returns further down.
    EXPECT_EQ(m_db.textColumn(QStringLiteral("SELECT Name FROM t WHERE N = 2")), QStringList());

    // A query that cannot run reads nothing and says why; the statement stays fit for the next run.
    QString error;
    EXPECT_FALSE(m_db.forEachRow(
        QStringLiteral("SELECT * FROM nowhere"),
        {},
        [](const Connection::Row &) {
            ADD_FAILURE() << "no row";
            return Connection::Walk::Stop;
        },
        &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(m_db.textColumn(select, {}));
    EXPECT_EQ(m_db.textColumn(select, { 1 })->size(), names.size());
    // SQL that is only a comment compiles to no statement at all; this counts as a query without
    // rows, not as an error.
    EXPECT_EQ(m_db.textColumn(QStringLiteral(" -- nothing")), QStringList());
}

TEST_F(ConnectionTest, RegisteredFunctionIsCalledWithValues)
{
    ASSERT_TRUE(m_db.registerFunction(QStringLiteral("twice"), 1, [](const QVariantList &args) -> QVariant {
        // An SQL Null arrives as a null QVariant, and the empty QVariant returned for it goes back
        // as Null, which column b checks.
        if (args.at(0).isNull())
            return {};
        return args.at(0).toString() + args.at(0).toString();
    }));
    auto rs = m_db.query(QStringLiteral("SELECT twice(?1) AS a, twice(NULL) AS b"), { QStringLiteral("ab") });
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->text(QStringLiteral("A")), QStringLiteral("abab"));
    EXPECT_TRUE(rs->isNull(QStringLiteral("b")));
}

// The engine's warm-up works in memory: it leaves no file behind, wherever the program runs.
TEST(ConnectionWarmUp, LeavesNoFile)
{
    QTemporaryDir dir;
    const QString before = QDir::currentPath();
    // Any file made under a relative path would now land in this empty folder. The working
    // directory belongs to the whole process, so it is put back before the result is checked and
    // before the folder is deleted.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    Connection::warmUp();
    const QStringList left = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    QDir::setCurrent(before);
    EXPECT_TRUE(left.isEmpty()) << left.join(QLatin1Char(' ')).toStdString();
}

} // namespace
