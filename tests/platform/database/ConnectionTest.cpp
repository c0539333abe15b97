#include "platform/database/Connection.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class ConnectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(m_db.open(path(), Connection::OpenMode::CreateIfMissing));
        ASSERT_TRUE(
            m_db.executeScript(QStringLiteral("CREATE TABLE t (Name TEXT COLLATE NOCASE, Value BLOB, N INTEGER)")));
    }

    QString path() const { return m_dir.filePath(QStringLiteral("test.mdb")); }

    QTemporaryDir m_dir;
    Connection m_db;
};

TEST_F(ConnectionTest, MissingFileIsNotCreatedByOpening)
{
    Connection other;
    QString error;
    const QString missing = m_dir.filePath(QStringLiteral("missing.mdb"));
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
    for (const QString &name : names)
        ASSERT_TRUE(m_db.execute(
            QStringLiteral("INSERT INTO t VALUES (?1, ?2, ?3)"), { name, QByteArray("\x01|'_\x00z", 6), QVariant() }));
    ASSERT_TRUE(m_db.execute(QStringLiteral("INSERT INTO t VALUES (?1, ?2, ?3)"), { QString(), QVariant(), 5 }));
    auto rs = m_db.query(QStringLiteral("SELECT * FROM t ORDER BY rowid"));
    ASSERT_TRUE(rs);
    ASSERT_EQ(rs->RecordCount(), names.size() + 1);
    for (const QString &name : names) {
        EXPECT_EQ(rs->Fields(QStringLiteral("name")).toString(), name);
        EXPECT_EQ(rs->Fields(QStringLiteral("name")).typeId(), QMetaType::QString);
        EXPECT_EQ(rs->bytes(QStringLiteral("Value")), QByteArray("\x01|'_\x00z", 6));
        EXPECT_TRUE(rs->isNull(QStringLiteral("N")));
        rs->MoveNext();
    }
    EXPECT_FALSE(rs->isNull(QStringLiteral("Name"))); // an empty text is not Null
    EXPECT_EQ(rs->text(QStringLiteral("Name")), QString());
    EXPECT_TRUE(rs->isNull(QStringLiteral("Value")));
    EXPECT_EQ(rs->Fields(QStringLiteral("N")).toLongLong(), 5);
}

TEST_F(ConnectionTest, NocaseNamesMatchAsciiCaseOnly)
{
    ASSERT_TRUE(m_db.execute(QStringLiteral("INSERT INTO t (Name) VALUES (?1)"), { QStringLiteral("Hello World") }));
    auto rs = m_db.query(QStringLiteral("SELECT * FROM t WHERE Name = ?1"), { QStringLiteral("HELLO world") });
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->RecordCount(), 1);
}

TEST_F(ConnectionTest, WrongParameterCountAndBadSqlFail)
{
    QString error;
    EXPECT_FALSE(m_db.execute(QStringLiteral("INSERT INTO t (Name) VALUES (?1)"), {}, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(m_db.query(QStringLiteral("SELECT * FROM nowhere")));
    EXPECT_FALSE(m_db.execute(QStringLiteral("DELETE FROM t; DROP TABLE t")));
    EXPECT_TRUE(m_db.tableExists(QStringLiteral("t")));
}

TEST_F(ConnectionTest, TransactionRollsBackUnlessCommitted)
{
    {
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
    EXPECT_TRUE(writer.execute(QStringLiteral("DELETE FROM t")));
    EXPECT_EQ(snapshot->RecordCount(), 1);
    EXPECT_EQ(snapshot->Fields(QStringLiteral("n")).toLongLong(), 1);
}

TEST_F(ConnectionTest, RegisteredFunctionIsCalledWithValues)
{
    ASSERT_TRUE(m_db.registerFunction(QStringLiteral("twice"), 1, [](const QVariantList &args) -> QVariant {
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
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    Connection::warmUp();
    const QStringList left = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    QDir::setCurrent(before);
    EXPECT_TRUE(left.isEmpty()) << left.join(QLatin1Char(' ')).toStdString();
}

} // namespace
