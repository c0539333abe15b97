#pragma once

#include "platform/database/RecordSet.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// One open SQLite database file, standing in for a connection with a client-side cursor. Every value from
// outside goes in as a bound parameter (QVariant: null -> NULL, QByteArray -> BLOB, integers and bool ->
// INTEGER, double -> REAL, anything else -> TEXT), never spliced into the SQL text. Queries come back as
// materialised RecordSets. Not copyable; the file is closed with the connection.
class Connection
{
public:
    enum class OpenMode
    {
        ExistingOnly, // a missing file is an error, never created
        CreateIfMissing
    };

    // What a failure was, as the learner can act on it.
    enum class ErrorKind
    {
        None,
        NotFound, // no such file
        Damaged, // not a database, or a damaged one
        ReadOnly, // the file or its folder cannot be written (permissions, a read-only file system)
        DiskFull, // no space left on the disk (or the user's quota is used up)
        InUse, // another program holds the database locked
        Failed // anything else (a statement that cannot run, an input or output error)
    };

    Connection() = default;
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;
    Connection(Connection &&other) noexcept;
    Connection &operator=(Connection &&other) noexcept;

    // Opens path read-write and checks that it is a database. Fails with a message for a missing file (in
    // ExistingOnly mode), a file that is not a database, or one that cannot be written (the file or its folder,
    // where the engine keeps its journal).
    bool open(const QString &path, OpenMode mode = OpenMode::ExistingOnly, QString *errorMessage = nullptr);
    void close();
    bool isOpen() const { return m_db != nullptr; }

    // Starts the database engine on a scratch database in memory: the first database a process opens pays for
    // the engine's start and for loading its code, which a wait (the splash) can pay instead.
    static void warmUp();
    QString path() const { return m_path; }

    // Runs one statement with bound parameters (? or ?NNN placeholders, in order).
    bool execute(const QString &sql, const QVariantList &parameters = {}, QString *errorMessage = nullptr);
    // Runs several statements without parameters (schema scripts).
    bool executeScript(const QString &sql, QString *errorMessage = nullptr);
    // Runs a query and materialises all its rows.
    std::optional<RecordSet> query(
        const QString &sql, const QVariantList &parameters = {}, QString *errorMessage = nullptr);

    // The row a query stands on while forEachRow reads it; valid only inside the call that receives it. Values
    // read as a RecordSet's do.
    class Row
    {
    public:
        int columnCount() const;
        QVariant value(int column) const;
        bool isNull(int column) const;
        // Whether the value is stored as TEXT (not a number, a BLOB or a NULL).
        bool isText(int column) const;
        // As RecordSet::text: a NULL is empty, a BLOB is read as UTF-8.
        QString text(int column) const;

    private:
        friend class Connection;
        explicit Row(sqlite3_stmt *statement)
            : m_statement(statement)
        { }
        sqlite3_stmt *m_statement;
    };
    // What each row's reader answers: read on, or stop, when what is left of the rows cannot change its result.
    enum class Walk
    {
        Continue,
        Stop
    };
    // Runs a query and hands each row to each as it is read, keeping none: for reading a long result once, in
    // order, up to the row after which each answers Stop. Returns false with the reason when the query cannot run
    // or fails on the way (the rows handed over before the failure stay handed over); a walk each stops is no
    // failure.
    bool forEachRow(const QString &sql,
        const QVariantList &parameters,
        const std::function<Walk(const Row &)> &each,
        QString *errorMessage = nullptr);
    // The first column of every row as text (as RecordSet::text reads it); nullopt when the query fails.
    std::optional<QStringList> textColumn(
        const QString &sql, const QVariantList &parameters = {}, QString *errorMessage = nullptr);

    // Registers a deterministic scalar SQL function; argumentCount -1 takes any number. Arguments and the result
    // use the same QVariant mapping as parameters and fields.
    using ScalarFunction = std::function<QVariant(const QVariantList &arguments)>;
    bool registerFunction(
        const QString &name, int argumentCount, ScalarFunction function, QString *errorMessage = nullptr);

    bool tableExists(const QString &table, const QString &schema = QStringLiteral("main"));
    // Column names of a table in declaration order; empty when the table does not exist.
    QStringList columnNames(const QString &table, const QString &schema = QStringLiteral("main"));
    qint64 lastInsertRowId() const;
    // Rows changed by the last statement.
    qint64 changes() const;
    bool isInTransaction() const;

    // A mark of the database's content as it stands, taken without a query (one read of the file's header): it
    // differs from every earlier mark once a change has been committed to the file by this or any other connection
    // or program (the file's change counter, which the engine counts up with every commit in its rollback-journal
    // mode), a row has been written through this connection, or the connection has been opened again. No mark
    // while the content could change unmarked: nothing open, a transaction open on this connection (its changes
    // can still be rolled back), a file in write-ahead-log mode, or a header that cannot be read.
    struct ContentMark
    {
        quint64 opening = 0;
        qint64 changes = 0;
        quint32 fileChanges = 0;
        bool operator==(const ContentMark &) const = default;
    };
    std::optional<ContentMark> contentMark() const;

    // The kind of the last failure.
    ErrorKind lastErrorKind() const { return m_lastErrorKind; }

    // The kind of an SQLite failure, from its extended result code and the system's error number beside it
    // (0 when there is none). folderWritable tells whether the database's folder can be written, which decides
    // a "cannot open" that the error number leaves open.
    static ErrorKind classify(int extendedCode, int systemError, bool folderWritable = true);
    // The learner's message for a failure of the database file path: what happened, in Chinese, and what to do.
    // The engine's own (English) text goes to the log, never into the message.
    static QString describe(ErrorKind kind, const QString &path);

private:
    bool fail(const QString &message, QString *errorMessage, ErrorKind kind = ErrorKind::Failed);
    // Logs the engine's text for what was being done and fails with the message for its kind.
    bool failFromEngine(int rc, const char *doing, const QString &engineText, QString *errorMessage);
    QString sqliteMessage() const;

    // The statements of the last queries, kept prepared: the same query again (a word looked up for every sentence
    // shown) is only bound and run. Reset between runs, so they hold no lock; the most recently used last.
    struct CachedStatement
    {
        QString sql;
        sqlite3_stmt *statement;
    };
    // The statement of sql, prepared (or taken from the kept ones) and bound; nullptr with the reason when it
    // cannot be, or when sql holds no statement (empty stays false then).
    sqlite3_stmt *prepareBound(const QString &sql, const QVariantList &parameters, QString *errorMessage, bool &empty);
    sqlite3_stmt *takeCachedStatement(const QString &sql);
    void keepStatement(const QString &sql, sqlite3_stmt *statement);
    void finalizeStatements();

    sqlite3 *m_db = nullptr;
    // Which opening this is, counted over all connections of the process; 0 while closed.
    quint64 m_opening = 0;
    std::vector<CachedStatement> m_statements;
    QString m_path;
    ErrorKind m_lastErrorKind = ErrorKind::None;
};

// A transaction that rolls back unless committed. Transactions do not nest: starting one inside another fails.
class Transaction
{
public:
    explicit Transaction(Connection &connection, QString *errorMessage = nullptr);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    bool isActive() const { return m_active; }
    bool commit(QString *errorMessage = nullptr);
    void rollback();

private:
    Connection &m_connection;
    bool m_active = false;
};
