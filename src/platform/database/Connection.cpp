/*
 * Runs SQL on one SQLite handle and turns values, rows and failures into Qt types. A query or row
 * walk gets its statement from prepareBound, which reuses a kept one or compiles it and then binds
 * the parameters; a scope guard hands it back through keepStatement however the run ends. Engine
 * failures pass through failFromEngine, which logs the engine's text, sorts the failure with
 * classify and leaves the kind and a readable message behind. Connection must be opened before
 * anything can run, and Transaction brackets calls on it with BEGIN and COMMIT or ROLLBACK.
 */
#include "platform/database/Connection.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QScopeGuard>

#include <atomic>
#include <cerrno>
#include <memory>
#include <sqlite3.h>
#include <utility>

namespace {

Q_LOGGING_CATEGORY(lcDatabase, "marvolen.database")

bool isFile(const QString &path)
{
    // An empty path and the in-memory name have no folder to check, so folderWritable answers true
    // for them and open lets them pass.
    return !path.isEmpty() && path != QLatin1String(":memory:");
}

bool folderWritable(const QString &path)
{
    return !isFile(path) || QFileInfo(QFileInfo(path).absolutePath()).isWritable();
}

int bindValue(sqlite3_stmt *statement, int index, const QVariant &value)
{
    // A null typed as QString or QByteArray goes on to the cases below and is bound as an empty
    // TEXT or a zero-length BLOB; other nulls, an invalid QVariant among them, become NULL.
    if (value.isNull() && value.typeId() != QMetaType::QString && value.typeId() != QMetaType::QByteArray)
        return sqlite3_bind_null(statement, index);
    switch (value.typeId()) {
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        // SQLITE_TRANSIENT makes the engine copy the bytes during this call. The local array is
        // gone by the time the statement is stepped.
        return sqlite3_bind_blob64(
            statement, index, bytes.constData(), static_cast<sqlite3_uint64>(bytes.size()), SQLITE_TRANSIENT);
    }
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return sqlite3_bind_int64(statement, index, value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return sqlite3_bind_double(statement, index, value.toDouble());
    default: {
        const QByteArray utf8 = value.toString().toUtf8();
        return sqlite3_bind_text64(statement,
            index,
            utf8.constData(),
            static_cast<sqlite3_uint64>(utf8.size()),
            SQLITE_TRANSIENT,
            SQLITE_UTF8);
    }
    }
}

// Picks the reader by the type the value is stored with, not the column's declared type, so one
// column can give different QVariant types from row to row. A NULL gives an invalid QVariant.
QVariant columnValue(sqlite3_stmt *statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        return QVariant(static_cast<qint64>(sqlite3_column_int64(statement, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(statement, column));
    case SQLITE_TEXT: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
        // The text pointer is fetched before the byte count: asking for the text may convert the
        // value, and the count has to be that of the converted form.
        return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(statement, column)));
    }
    case SQLITE_BLOB: {
        const auto *data = static_cast<const char *>(sqlite3_column_blob(statement, column));
        const int size = sqlite3_column_bytes(statement, column);
        // The engine returns a null pointer for a zero-length BLOB, so the length decides whether
        // the pointer is used at all.
        return QVariant(size > 0 ? QByteArray(data, size) : QByteArray(""));
    }
    default:
        return {};
    }
}

// The counterpart of columnValue for the arguments of an SQL function, which arrive as
// sqlite3_value objects instead of columns of a statement.
QVariant sqliteValue(sqlite3_value *value)
{
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
        return QVariant(static_cast<qint64>(sqlite3_value_int64(value)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_value_double(value));
    case SQLITE_TEXT: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(value));
        return QVariant(QString::fromUtf8(text, sqlite3_value_bytes(value)));
    }
    case SQLITE_BLOB: {
        const auto *data = static_cast<const char *>(sqlite3_value_blob(value));
        const int size = sqlite3_value_bytes(value);
        return QVariant(size > 0 ? QByteArray(data, size) : QByteArray(""));
    }
    default:
        return {};
    }
}

// Hands a function's result to the engine with the null rule of bindValue. Text and bytes are
// copied here too, as the local buffers end with this call.
void setResult(sqlite3_context *context, const QVariant &value)
{
    if (value.isNull() && value.typeId() != QMetaType::QString && value.typeId() != QMetaType::QByteArray) {
        sqlite3_result_null(context);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        sqlite3_result_blob64(context, bytes.constData(), static_cast<sqlite3_uint64>(bytes.size()), SQLITE_TRANSIENT);
        return;
    }
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        sqlite3_result_int64(context, value.toLongLong());
        return;
    case QMetaType::Double:
        sqlite3_result_double(context, value.toDouble());
        return;
    default: {
        const QByteArray utf8 = value.toString().toUtf8();
        sqlite3_result_text64(
            context, utf8.constData(), static_cast<sqlite3_uint64>(utf8.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
        return;
    }
    }
}

// The one C callback behind every registered function: the user data given at registration tells
// it which ScalarFunction to run.
void callScalarFunction(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    const auto *function = static_cast<const Connection::ScalarFunction *>(sqlite3_user_data(context));
    QVariantList arguments;
    arguments.reserve(argc);
    for (int i = 0; i < argc; ++i)
        arguments.append(sqliteValue(argv[i]));
    setResult(context, (*function)(arguments));
}

// SQLite calls this when the function is replaced or its connection goes away, which ends the life
// of the holder made in registerFunction.
void destroyScalarFunction(void *function)
{
    delete static_cast<Connection::ScalarFunction *>(function);
}

} // namespace

Connection::~Connection()
{
    close();
}

// Leaves other closed, with no handle and no kept statements, so its destructor frees nothing that
// now belongs here.
Connection::Connection(Connection &&other) noexcept
    : m_db(std::exchange(other.m_db, nullptr))
    , m_opening(std::exchange(other.m_opening, 0))
    , m_statements(std::exchange(other.m_statements, {}))
    , m_path(std::move(other.m_path))
    , m_lastErrorKind(other.m_lastErrorKind)
{ }

Connection &Connection::operator=(Connection &&other) noexcept
{
    // Without this test, assigning a connection to itself would close the very database it should
    // keep.
    if (this != &other) {
        close();
        m_db = std::exchange(other.m_db, nullptr);
        m_opening = std::exchange(other.m_opening, 0);
        m_statements = std::exchange(other.m_statements, {});
        m_path = std::move(other.m_path);
        m_lastErrorKind = other.m_lastErrorKind;
    }
    return *this;
}

// Returns false in every case, so a caller can record the failure and leave in one return
// statement.
bool Connection::fail(const QString &message, QString *errorMessage, ErrorKind kind)
{
    m_lastErrorKind = kind;
    if (errorMessage)
        *errorMessage = message;
    return false;
}

// Has to run while the handle is still open, since the system error number is read from it; after
// close() it would count as 0. The engine's text is passed in because sqlite3_exec hands out a
// message of its own.
bool Connection::failFromEngine(int rc, const char *doing, const QString &engineText, QString *errorMessage)
{
    const int systemError = m_db ? sqlite3_system_errno(m_db) : 0;
    const ErrorKind kind = classify(rc, systemError, folderWritable(m_path));
    qCWarning(lcDatabase).noquote() << doing << m_path << "failed:" << engineText << "(result code" << rc
                                    << "system error" << systemError << ")";
    return fail(describe(kind, m_path), errorMessage, kind);
}

Connection::ErrorKind Connection::classify(int extendedCode, int systemError, bool folderWritable)
{
    // For codes that say little by themselves, the system's error number names the cause;
    // otherwise is the answer when it does not.
    const auto fromSystemError = [systemError](ErrorKind otherwise) {
        switch (systemError) {
        case ENOSPC:
        case EDQUOT:
            return ErrorKind::DiskFull;
        case EROFS:
        case EACCES:
        case EPERM:
            return ErrorKind::ReadOnly;
        default:
            return otherwise;
        }
    };
    // The low byte of an extended code is its primary code: SQLITE_IOERR_WRITE is 778, and 778 &
    // 0xff is 10, SQLITE_IOERR. With ENOSPC beside it, the result is DiskFull.
    switch (extendedCode & 0xff) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE:
        return ErrorKind::None;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_FORMAT:
        return ErrorKind::Damaged;
    case SQLITE_FULL:
        return ErrorKind::DiskFull;
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return ErrorKind::ReadOnly;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return ErrorKind::InUse;
    case SQLITE_IOERR:
        return fromSystemError(ErrorKind::Failed);
    case SQLITE_CANTOPEN:
        if (systemError == ENOENT)
            return ErrorKind::NotFound;
        // The engine cannot create its journal beside the file: the folder is the cause.
        return fromSystemError(folderWritable ? ErrorKind::Failed : ErrorKind::ReadOnly);
    default:
        return ErrorKind::Failed;
    }
}

QString Connection::describe(ErrorKind kind, const QString &path)
{
    const QString folder = QDir::toNativeSeparators(QFileInfo(path).absolutePath());
    switch (kind) {
    case ErrorKind::None:
        return {};
    case ErrorKind::NotFound:
        return QStringLiteral("找不到数据库文件“%1”。").arg(path);
    case ErrorKind::Damaged:
        return QStringLiteral("数据库文件“%1”已损坏，无法读取。").arg(path);
    case ErrorKind::ReadOnly:
        // Both values go into one arg() call, which replaces the markers in a single pass; a path
        // that itself contains "%2" is therefore left as it is.
        return QStringLiteral("数据库“%1”不能写入：这个文件或它所在的文件夹只允许读取。\n"
                              "请让当前用户可以写入文件夹“%2”（例如在文件管理器的“属性”中修改权限），"
                              "然后重新启动Marvolen。")
            .arg(path, folder);
    case ErrorKind::DiskFull:
        return QStringLiteral("数据库“%1”无法写入：磁盘已满。\n请删除一些不需要的文件，腾出空间后再试。").arg(path);
    case ErrorKind::InUse:
        return QStringLiteral(
            "数据库“%1”正被另一个程序使用。\n请关闭另一个正在运行的Marvolen或使用这个文件的程序后再试。")
            .arg(path);
    case ErrorKind::Failed:
        // Leaves the switch for the general message below. With no default label, a compiler can
        // warn when a new kind is not handled here.
        break;
    }
    return QStringLiteral("数据库“%1”的操作没有完成。").arg(path);
}

// The text belongs to the latest call on the handle, so it must be fetched before another engine
// call replaces it.
QString Connection::sqliteMessage() const
{
    return m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString();
}

bool Connection::open(const QString &path, OpenMode mode, QString *errorMessage)
{
    // Whatever was open is given up first, so a failed open leaves the connection closed, not on
    // the earlier database. The new path stays readable through path() even then.
    close();
    m_path = path;
    // isFile() is also false for a folder. The in-memory name is no file either, which is why
    // warmUp asks for CreateIfMissing.
    if (mode == OpenMode::ExistingOnly && !QFileInfo(path).isFile())
        return fail(describe(ErrorKind::NotFound, path), errorMessage, ErrorKind::NotFound);
    int flags = SQLITE_OPEN_READWRITE;
    if (mode == OpenMode::CreateIfMissing)
        flags |= SQLITE_OPEN_CREATE;
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open usually still yields a handle that carries the error, so text and error
        // number are read before it is closed. The handle is null when memory for it ran out; then
        // the result code alone supplies the text, and closing null does nothing.
        const QString why = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
        const int systemError = db ? sqlite3_system_errno(db) : 0;
        sqlite3_close(db);
        const ErrorKind kind = classify(rc, systemError, folderWritable(path));
        qCWarning(lcDatabase).noquote() << "opening" << path << "failed:" << why << "(result code" << rc << ")";
        return fail(describe(kind, path), errorMessage, kind);
    }
    m_db = db;
    // A lock held by another program is waited for up to 2000 ms before a statement fails with
    // SQLITE_BUSY, which classify reports as InUse.
    sqlite3_busy_timeout(m_db, 2000);
    sqlite3_extended_result_codes(m_db, 1);
    // Opening is lazy: read the schema now so that a file that is no database fails here, not at the first query.
    char *error = nullptr;
    const int schemaRc = sqlite3_exec(m_db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, &error);
    if (schemaRc != SQLITE_OK) {
        const QString why = error ? QString::fromUtf8(error) : sqliteMessage();
        sqlite3_free(error);
        // Comes before close(), because failFromEngine reads the error number from the open
        // handle.
        failFromEngine(schemaRc, "reading the schema of", why, errorMessage);
        close();
        return false;
    }
    // A read-only file, or a folder where the engine cannot create its journal, fails now rather than at the
    // first change the learner makes.
    if (sqlite3_db_readonly(m_db, "main") == 1 || !folderWritable(path)) {
        close();
        return fail(describe(ErrorKind::ReadOnly, path), errorMessage, ErrorKind::ReadOnly);
    }
    // The count starts at 1, leaving 0 for a closed connection. It keeps content marks from
    // different openings apart even when their change counts happen to agree.
    static std::atomic<quint64> openings { 0 };
    m_opening = ++openings;
    // Only a successful open clears the kind; a later query that succeeds leaves the kind of the
    // last failure standing.
    m_lastErrorKind = ErrorKind::None;
    return true;
}

void Connection::warmUp()
{
    Connection scratch;
    if (!scratch.open(QStringLiteral(":memory:"), OpenMode::CreateIfMissing))
        return;
    scratch.executeScript(QStringLiteral("CREATE TABLE t (k TEXT PRIMARY KEY, v BLOB);"
                                         "INSERT INTO t VALUES ('a', x'00');"));
    // Takes the same path as a real lookup: prepare, bind, step, read a BLOB and keep the
    // statement. The results are ignored, and scratch closes itself on return.
    scratch.query(QStringLiteral("SELECT v FROM t WHERE k = ?1 LIMIT 1"), { QStringLiteral("a") });
}

void Connection::close()
{
    finalizeStatements();
    if (m_db) {
        // The kept statements are already finalised, but one may still be running when close() is
        // called from inside a row reader or an SQL function. sqlite3_close_v2 then puts off the
        // real closing until keepStatement finalises that one.
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
    m_opening = 0;
}

bool Connection::execute(const QString &sql, const QVariantList &parameters, QString *errorMessage)
{
    // Goes through query, so the statement is stepped to its end and kept for reuse; rows it
    // returns are dropped. SQL that holds only blanks or a comment counts as success.
    if (!query(sql, parameters, errorMessage))
        return false;
    return true;
}

bool Connection::executeScript(const QString &sql, QString *errorMessage)
{
    if (!m_db)
        return fail(QStringLiteral("数据库没有打开。"), errorMessage);
    char *error = nullptr;
    // sqlite3_exec stops at the first statement that fails. The ones before it stay in effect
    // unless the script or the caller opened a transaction around them.
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        const QString why = error ? QString::fromUtf8(error) : sqliteMessage();
        sqlite3_free(error);
        return failFromEngine(rc, "running a script on", why, errorMessage);
    }
    return true;
}

// Has three outcomes: a bound statement, which the caller must give back through keepStatement;
// nullptr with empty true, when sql holds no statement; or nullptr with empty false, after a
// failure has been recorded.
sqlite3_stmt *Connection::prepareBound(
    const QString &sql, const QVariantList &parameters, QString *errorMessage, bool &empty)
{
    empty = false;
    if (!m_db) {
        fail(QStringLiteral("数据库没有打开。"), errorMessage);
        return nullptr;
    }
    // A kept statement skips the check for trailing SQL below, since only statements that passed
    // it are ever kept.
    sqlite3_stmt *raw = takeCachedStatement(sql);
    if (!raw) {
        const QByteArray utf8 = sql.toUtf8();
        const char *tail = nullptr;
        const int prepared = sqlite3_prepare_v2(m_db, utf8.constData(), static_cast<int>(utf8.size()), &raw, &tail);
        if (prepared != SQLITE_OK) {
            failFromEngine(prepared, "preparing a statement on", sqliteMessage(), errorMessage);
            return nullptr;
        }
        if (!raw) { // only blanks or a comment
            empty = true;
            return nullptr;
        }
        // The engine compiles just the first statement and points tail at the rest. "SELECT 1; "
        // passes, while "SELECT 1; SELECT 2" is refused instead of having its second half silently
        // ignored.
        if (tail && *tail) {
            for (const char *p = tail; *p; ++p) {
                if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n' && *p != ';') {
                    sqlite3_finalize(raw);
                    fail(QStringLiteral("数据库命令失败：一次只能执行一条语句。"), errorMessage);
                    return nullptr;
                }
            }
        }
    }
    // The engine would read a missing parameter as NULL without complaint, so the count must match
    // exactly. It is the highest parameter number: ?1 used twice needs one value, ?3 alone needs
    // three.
    if (parameters.size() != sqlite3_bind_parameter_count(raw)) {
        fail(QStringLiteral("数据库命令失败：参数个数不符（需要 %1 个，给了 %2 个）。")
                 .arg(sqlite3_bind_parameter_count(raw))
                 .arg(parameters.size()),
            errorMessage);
        // The SQL itself is sound, so the compiled statement is kept for a call with the right
        // number of values.
        keepStatement(sql, raw);
        return nullptr;
    }
    for (int i = 0; i < parameters.size(); ++i) {
        // SQLite numbers parameters from 1, the list from 0.
        const int bound = bindValue(raw, i + 1, parameters.at(i));
        if (bound != SQLITE_OK) {
            failFromEngine(bound, "binding a value on", sqliteMessage(), errorMessage);
            keepStatement(sql, raw);
            return nullptr;
        }
    }
    return raw;
}

std::optional<RecordSet> Connection::query(const QString &sql, const QVariantList &parameters, QString *errorMessage)
{
    bool empty = false;
    sqlite3_stmt *raw = prepareBound(sql, parameters, errorMessage, empty);
    if (!raw)
        return empty ? std::optional<RecordSet>(RecordSet()) : std::nullopt;
    // However the run ends, the statement is reset and kept for the next run of the same query.
    const auto keep = qScopeGuard([this, &sql, raw] {
        keepStatement(sql, raw);
    });
    // A statement that returns no rows, such as a plain INSERT, has 0 columns and ends as an empty
    // RecordSet.
    const int columns = sqlite3_column_count(raw);
    QStringList names;
    names.reserve(columns);
    for (int c = 0; c < columns; ++c)
        names.append(QString::fromUtf8(sqlite3_column_name(raw, c)));
    QList<QVariantList> rows;
    for (;;) {
        const int rc = sqlite3_step(raw);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW) {
            // The failure is recorded before the guard resets the statement. The rows read so far
            // are dropped, so a caller gets the whole result or nothing.
            failFromEngine(rc, "running a statement on", sqliteMessage(), errorMessage);
            return std::nullopt;
        }
        QVariantList row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row.append(columnValue(raw, c));
        rows.append(std::move(row));
    }
    return RecordSet(std::move(names), std::move(rows));
}

bool Connection::forEachRow(const QString &sql,
    const QVariantList &parameters,
    const std::function<Walk(const Row &)> &each,
    QString *errorMessage)
{
    bool empty = false;
    sqlite3_stmt *raw = prepareBound(sql, parameters, errorMessage, empty);
    if (!raw)
        return empty;
    const auto keep = qScopeGuard([this, &sql, raw] {
        // Also runs when each stops the walk early: the reset ends the half-read query and
        // releases its read lock.
        keepStatement(sql, raw);
    });
    // One Row serves the whole walk. It only points at the statement, so each step changes what it
    // reads, and a Row kept after the call no longer shows the same values.
    const Row row(raw);
    for (;;) {
        const int rc = sqlite3_step(raw);
        if (rc == SQLITE_DONE)
            return true;
        if (rc != SQLITE_ROW)
            return failFromEngine(rc, "running a statement on", sqliteMessage(), errorMessage);
        if (each(row) == Walk::Stop)
            return true;
    }
}

std::optional<QStringList> Connection::textColumn(
    const QString &sql, const QVariantList &parameters, QString *errorMessage)
{
    QStringList texts;
    if (!forEachRow(
            sql,
            parameters,
            [&texts](const Row &row) {
                texts.append(row.text(0));
                return Walk::Continue;
            },
            errorMessage))
        return std::nullopt;
    // Reached only after a complete walk; texts gathered before a failure are discarded with the
    // nullopt above.
    return texts;
}

int Connection::Row::columnCount() const
{
    return sqlite3_column_count(m_statement);
}

QVariant Connection::Row::value(int column) const
{
    return columnValue(m_statement, column);
}

bool Connection::Row::isNull(int column) const
{
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

bool Connection::Row::isText(int column) const
{
    // Ask this before text() reads the same column: reading a BLOB as text converts it inside the
    // engine, and the stored type is no longer defined after that.
    return sqlite3_column_type(m_statement, column) == SQLITE_TEXT;
}

QString Connection::Row::text(int column) const
{
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_NULL:
        return QStringLiteral("");
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
        // The engine gives a BLOB's bytes as they are, which are read as UTF-8 as a TEXT's are.
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
        return QString::fromUtf8(text, sqlite3_column_bytes(m_statement, column));
    }
    default:
        // Numbers take this way, so an INTEGER 42 reads as "42".
        return columnValue(m_statement, column).toString();
    }
}

sqlite3_stmt *Connection::takeCachedStatement(const QString &sql)
{
    // The SQL text must match exactly; a different blank is a miss and is compiled afresh. With at
    // most 16 entries, a plain search is enough.
    for (auto it = m_statements.begin(); it != m_statements.end(); ++it) {
        if (it->sql == sql) {
            sqlite3_stmt *statement = it->statement;
            // Out of the cache while it runs: a query run from inside it (an SQL function) prepares its own.
            m_statements.erase(it);
            return statement;
        }
    }
    return nullptr;
}

// Takes over the statement: afterwards it belongs to the cache or has been finalised, and the
// caller must not use it again.
void Connection::keepStatement(const QString &sql, sqlite3_stmt *statement)
{
    constexpr std::size_t kKept = 16;
    // The return value is ignored because it repeats the error of the last step, which has been
    // reported already. Clearing the bindings then frees the copied values, which could be large.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    if (!m_db) { // closed meanwhile
        // Finalising the last open statement lets the closing that close() put off complete.
        sqlite3_finalize(statement);
        return;
    }
    m_statements.push_back({ sql, statement });
    // Entries are added at the back and taken out when used, so the front is the one unused for
    // longest; a 17th entry pushes it out.
    if (m_statements.size() > kKept) {
        sqlite3_finalize(m_statements.front().statement);
        m_statements.erase(m_statements.begin());
    }
}

void Connection::finalizeStatements()
{
    for (const CachedStatement &entry : m_statements)
        sqlite3_finalize(entry.statement);
    m_statements.clear();
}

bool Connection::registerFunction(
    const QString &name, int argumentCount, ScalarFunction function, QString *errorMessage)
{
    if (!m_db)
        return fail(QStringLiteral("数据库没有打开。"), errorMessage);
    // The function is registered as deterministic, which lets the engine reuse a result for the
    // same arguments, so its result must depend on nothing else.
    auto *holder = new ScalarFunction(std::move(function));
    // SQLite owns the holder from here on, also when registration fails (it calls the destructor then).
    const int rc = sqlite3_create_function_v2(m_db,
        name.toUtf8().constData(),
        argumentCount,
        SQLITE_UTF8 | SQLITE_DETERMINISTIC,
        holder,
        callScalarFunction,
        nullptr,
        nullptr,
        destroyScalarFunction);
    if (rc != SQLITE_OK)
        return failFromEngine(rc, "registering a function on", sqliteMessage(), errorMessage);
    return true;
}

bool Connection::tableExists(const QString &table, const QString &schema)
{
    // An SQLite table has at least one column, so no names means no table. A failed query, as on a
    // closed connection, also answers false.
    return !columnNames(table, schema).isEmpty();
}

QStringList Connection::columnNames(const QString &table, const QString &schema)
{
    QStringList names;
    const auto rs = query(QStringLiteral("SELECT name FROM pragma_table_info(?1, ?2)"), { table, schema });
    if (!rs)
        return names;
    RecordSet set = *rs;
    for (set.MoveFirst(); !set.Eof(); set.MoveNext())
        names.append(set.text(QStringLiteral("name")));
    return names;
}

qint64 Connection::lastInsertRowId() const
{
    return m_db ? sqlite3_last_insert_rowid(m_db) : 0;
}

qint64 Connection::changes() const
{
    // Counts the rows of the latest INSERT, UPDATE or DELETE; a SELECT run in between does not
    // reset it.
    return m_db ? sqlite3_changes64(m_db) : 0;
}

bool Connection::isInTransaction() const
{
    // The engine switches autocommit off at BEGIN and on again when the transaction ends,
    // including when it rolls back by itself after an error.
    return m_db && sqlite3_get_autocommit(m_db) == 0;
}

std::optional<Connection::ContentMark> Connection::contentMark() const
{
    if (!m_db || isInTransaction())
        return std::nullopt;
    sqlite3_file *file = nullptr;
    // The engine lends its own open file, so nothing is opened or closed here. A file without
    // pMethods has nothing behind it to read.
    if (sqlite3_file_control(m_db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file || !file->pMethods)
        return std::nullopt;
    // The header from offset 18: the write and read versions (2 in write-ahead-log mode), then at offset 24 the
    // file change counter, big-endian.
    unsigned char header[10] = {};
    // Reads bytes 18 to 27. A file too short for that, such as a new database with nothing written
    // yet, fails the read and gets no mark.
    if (file->pMethods->xRead(file, header, sizeof header, 18) != SQLITE_OK)
        return std::nullopt;
    if (header[0] != 1 || header[1] != 1)
        return std::nullopt;
    ContentMark mark;
    mark.opening = m_opening;
    mark.changes = sqlite3_total_changes64(m_db);
    // header[6] is file offset 24. The bytes 0, 0, 1, 2 give 1 * 256 + 2 = 258.
    mark.fileChanges = (quint32(header[6]) << 24) | (quint32(header[7]) << 16) | (quint32(header[8]) << 8) | header[9];
    return mark;
}

Transaction::Transaction(Connection &connection, QString *errorMessage)
    : m_connection(connection)
{
    // IMMEDIATE takes the write lock at once, so a database locked by another program fails here
    // and not at the first change. After a failure isActive() is false, and statements run anyway
    // would each commit by themselves. The connection must outlive this object.
    m_active = m_connection.executeScript(QStringLiteral("BEGIN IMMEDIATE"), errorMessage);
}

Transaction::~Transaction()
{
    rollback();
}

bool Transaction::commit(QString *errorMessage)
{
    if (!m_active) {
        if (errorMessage)
            *errorMessage = QStringLiteral("数据库事务没有开始。");
        return false;
    }
    if (!m_connection.executeScript(QStringLiteral("COMMIT"), errorMessage)) {
        // A COMMIT that fails, for instance on a lock, can leave the transaction open, so it is
        // ended here; trying again needs a new Transaction.
        rollback();
        return false;
    }
    m_active = false;
    return true;
}

void Transaction::rollback()
{
    if (m_active) {
        // Cleared first, so a second call, such as the destructor's after an explicit rollback,
        // does nothing.
        m_active = false;
        // After some errors, a full disk for example, the engine may have rolled back already. A
        // ROLLBACK would then fail and replace the kind of the error that mattered.
        if (m_connection.isInTransaction())
            m_connection.executeScript(QStringLiteral("ROLLBACK"));
    }
}
