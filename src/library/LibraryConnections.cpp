#include "library/LibraryConnections.h"

#include "library/LibrarySchema.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStorageInfo>

#include <filesystem>
#include <functional>
#include <system_error>

namespace {

using namespace LibrarySchema;
using ErrorKind = Connection::ErrorKind;

Q_LOGGING_CATEGORY(lcLibrary, "marvolen.library")

const QString kSwapSuffix = QStringLiteral(".swap");

// What a failure of a file step (a copy or a rename in the folder) most likely was: a folder that cannot be
// written or a full disk get advice of their own; anything else counts as a broken installation.
ErrorKind folderKind(const QString &folder)
{
    if (!QFileInfo(folder).isWritable())
        return ErrorKind::ReadOnly;
    const QStorageInfo storage(folder);
    if (storage.isValid() && storage.bytesAvailable() >= 0 && storage.bytesAvailable() < 1024 * 1024)
        return ErrorKind::DiskFull;
    return ErrorKind::Failed;
}

// Failures that reinstalling would not mend: the learner is told the cause and what to do instead.
bool needsOwnAdvice(ErrorKind kind)
{
    return kind == ErrorKind::ReadOnly || kind == ErrorKind::DiskFull || kind == ErrorKind::InUse;
}

// Moves source over target in one step (the target, if any, is replaced atomically).
bool replaceFile(const QString &source, const QString &target, QString *errorMessage)
{
    std::error_code error;
    std::filesystem::rename(
        std::filesystem::path(source.toStdString()), std::filesystem::path(target.toStdString()), error);
    if (error) {
        if (errorMessage)
            *errorMessage = QStringLiteral("无法把“%1”换成“%2”：%3")
                                .arg(target, source, QString::fromLocal8Bit(error.message().c_str()));
        return false;
    }
    return true;
}

// What the learner is told about a library file that could not be opened: the cause and its remedy where
// reinstalling would not help, else the library's own advice around the reason.
void report(LibraryError *error,
    Library library,
    ErrorKind kind,
    const QString &reason,
    const QString &path,
    const std::function<QString(const QString &)> &advice)
{
    if (!error)
        return;
    error->library = library;
    if (needsOwnAdvice(kind)) {
        error->kind = LibraryError::Kind::Cause;
        error->reason = Connection::describe(kind, path);
        error->text = error->reason;
    } else {
        error->kind = LibraryError::Kind::Reinstall;
        error->reason = reason;
        error->text = advice(reason);
    }
}

bool fail(QString *errorMessage, const QString &message)
{
    if (errorMessage)
        *errorMessage = message;
    return false;
}

// Moves the finished working copy over the installed file, then consumes the delivered update file.
bool installSwap(const QString &installed, const QString &delivered, QString *errorMessage)
{
    if (!replaceFile(installed + kSwapSuffix, installed, errorMessage))
        return false;
    if (!QFile::remove(delivered))
        return fail(errorMessage, QStringLiteral("无法删除更新文件“%1”。").arg(delivered));
    return true;
}

// A working copy of the delivered file under the swap name, opened with the old file attached as "old".
bool openSwap(Connection &swap, const QString &delivered, const QString &installed, QString *errorMessage)
{
    const QString swapPath = installed + kSwapSuffix;
    QFile::remove(swapPath);
    if (!QFile::copy(delivered, swapPath))
        return fail(errorMessage, QStringLiteral("无法复制更新文件“%1”。").arg(delivered));
    QFile::setPermissions(swapPath, QFile::permissions(swapPath) | QFileDevice::WriteOwner);
    if (!swap.open(swapPath, Connection::OpenMode::ExistingOnly, errorMessage))
        return false;
    return swap.execute(QStringLiteral("ATTACH DATABASE ?1 AS old"), { installed }, errorMessage);
}

QString quoted(const QString &name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

// The columns both tables have, in the order of the new table, as an SQL list; empty when there is none.
QString commonColumns(Connection &swap, const QString &table)
{
    const QStringList oldColumns = swap.columnNames(table, QStringLiteral("old"));
    QStringList common;
    for (const QString &column : swap.columnNames(table, QStringLiteral("main"))) {
        if (oldColumns.contains(column, Qt::CaseInsensitive))
            common.append(quoted(column));
    }
    return common.join(QLatin1String(", "));
}

} // namespace

LibraryConnections::LibraryConnections(QString folder)
    : m_folder(std::move(folder))
{ }

QString LibraryConnections::filePath(const char *name) const
{
    return m_folder + QLatin1Char('/') + QString::fromLatin1(name);
}

QString LibraryConnections::mainLibraryErrorText(const QString &description)
{
    return description
        + QStringLiteral("\n数据库连接错误！请重新安装Marvolen最新版本。 按'确定'将到下载站下载。\n\n"
                         "进入下载站页面后，将屏幕拉到最下面，可以看到类似 '本地下载'的字样，\n"
                         "用鼠标选择一个即可下载，如果某个点无法下载，可以选择另外一个。");
}

QString LibraryConnections::voiceTextOldText()
{
    return QStringLiteral("您安装的的Marvolen资料是老版本的资料，真人语音和课文等资料将不能正常使用。\n"
                          "请联系作者获取正确的资料！\n\n按 '确定' 继续运行Marvolen。");
}

QString LibraryConnections::myTextErrorText(const QString &description)
{
    return description + QStringLiteral("\n自定义库错误！请卸载Marvolen，然后重新安装Marvolen最新版本的完全安装版！");
}

QString LibraryConnections::setAsideName(const QString &path)
{
    QString name = path + QStringLiteral(".bad");
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = path + QStringLiteral(".bad") + QString::number(n);
    return name;
}

bool LibraryConnections::openLibrary(
    Connection &connection, const char *file, Library library, QString *errorMessage, ErrorKind *kind)
{
    *kind = ErrorKind::None;
    if (!connection.open(filePath(file), Connection::OpenMode::ExistingOnly, errorMessage)) {
        *kind = connection.lastErrorKind();
        return false;
    }
    if (!checkSchema(connection, library, errorMessage)) {
        connection.close();
        *kind = ErrorKind::Damaged;
        return false;
    }
    if (!registerFunctions(connection, errorMessage)) {
        connection.close();
        *kind = ErrorKind::Failed;
        return false;
    }
    // A file from before the index gets it now. One that cannot take it (read-only, a full disk) still works,
    // only slower.
    QString indexError;
    if (!createIndexes(connection, &indexError))
        qCWarning(lcLibrary).noquote() << "cannot add the indexes to" << connection.path() << ":" << indexError;
    return true;
}

bool LibraryConnections::openWithoutUpdate(Connection &connection,
    const char *file,
    const char *updateFile,
    Library library,
    QString *errorMessage,
    ErrorKind *kind)
{
    const QString installed = filePath(file);
    const QString delivered = filePath(updateFile);
    if (QFileInfo::exists(installed))
        return openLibrary(connection, file, library, errorMessage, kind);
    if (!QFileInfo::exists(delivered)) {
        *errorMessage = Connection::describe(ErrorKind::NotFound, installed);
        *kind = ErrorKind::NotFound;
        return false;
    }
    // Only the delivered file is there: it becomes the installed one as it is.
    return replaceFile(delivered, installed, errorMessage)
        && openLibrary(connection, file, library, errorMessage, kind);
}

bool LibraryConnections::failOpening(Connection &connection,
    const char *file,
    Library library,
    ErrorKind kind,
    const QString &error,
    LibraryError *errorOut,
    QString (*advice)(const QString &))
{
    const QString installed = filePath(file);
    connection.close();
    QFile::remove(installed + kSwapSuffix);
    if (kind == ErrorKind::None)
        kind = folderKind(m_folder);
    report(errorOut, library, kind, error, installed, advice);
    return false;
}

bool LibraryConnections::openMain(QString *errorMessage, ErrorKind *kind)
{
    return openLibrary(m_cnMain, MainLibraryFile, Library::Main, errorMessage, kind);
}

bool LibraryConnections::Connect2Mdb(LibraryError *errorOut)
{
    if (errorOut)
        *errorOut = LibraryError();
    const QString mdb = filePath(MainLibraryFile);
    const QString mvl = filePath(MainLibraryUpdateFile);
    QFile::remove(mdb + kSwapSuffix); // left by an interrupted swap
    m_cnMain.close();
    QString error;
    // Unknown until a step says: a failed file step is judged by its folder.
    ErrorKind kind = ErrorKind::None;
    bool ok = false;
    if (!QFileInfo::exists(mdb) || !QFileInfo::exists(mvl)) {
        ok = openWithoutUpdate(m_cnMain, MainLibraryFile, MainLibraryUpdateFile, Library::Main, &error, &kind);
    } else {
        ErrorKind installed = ErrorKind::None;
        QString why;
        const bool readable = openMain(&why, &installed);
        const bool current = readable && isAtLeast(readVersion(m_cnMain), MainLibraryMinimumVersion);
        m_cnMain.close();
        if (current) {
            ok = QFile::remove(mvl) && openMain(&error, &kind);
        } else if (readable) {
            ok = replaceMainLibrary(&error) && openMain(&error, &kind);
        } else if (installed == ErrorKind::Damaged) {
            // A file that cannot be read, is empty or lacks what the program reads is kept aside, never deleted,
            // and the delivered copy takes its place.
            const QString aside = setAsideName(mdb);
            qCWarning(lcLibrary).noquote()
                << "setting aside the broken main library" << mdb << "as" << aside << ":" << why;
            ok = replaceFile(mdb, aside, &error) && replaceFile(mvl, mdb, &error) && openMain(&error, &kind);
        } else {
            // The folder cannot be written, the disk is full or the file is in use: nothing is replaced.
            error = why;
            kind = installed;
        }
        if (!ok && error.isEmpty())
            error = QStringLiteral("无法删除更新文件“%1”。").arg(mvl);
    }
    return ok || failOpening(m_cnMain, MainLibraryFile, Library::Main, kind, error, errorOut, &mainLibraryErrorText);
}

bool LibraryConnections::replaceMainLibrary(QString *errorMessage)
{
    const QString mdb = filePath(MainLibraryFile);
    const QString mvl = filePath(MainLibraryUpdateFile);
    {
        Connection swap;
        if (!openSwap(swap, mvl, mdb, errorMessage) || !checkSchema(swap, Library::Main, errorMessage, mvl))
            return false;
        Transaction transaction(swap, errorMessage);
        if (!transaction.isActive())
            return false;
        // The learner's dictation marks move to the same scenes of the new library; lesson mark rows the new
        // library lacks move over whole.
        const QStringList marks = { QStringLiteral("Marks"),
            QStringLiteral("MaxMarks"),
            QStringLiteral("MinMarks"),
            QStringLiteral("AvgMarks"),
            QStringLiteral("Times"),
            QStringLiteral("Current"),
            QStringLiteral("DictationFinished") };
        const QStringList oldColumns = swap.columnNames(QStringLiteral("SmallScene"), QStringLiteral("old"));
        const QStringList newColumns = swap.columnNames(QStringLiteral("SmallScene"), QStringLiteral("main"));
        QStringList assignments;
        for (const QString &column : marks) {
            if (oldColumns.contains(column, Qt::CaseInsensitive) && newColumns.contains(column, Qt::CaseInsensitive))
                assignments.append(QStringLiteral("%1 = o.%1").arg(quoted(column)));
        }
        if (!assignments.isEmpty()) {
            const QString update = QStringLiteral(
                "UPDATE main.SmallScene AS n SET %1 FROM old.SmallScene AS o "
                "WHERE o.ChineseBigScene = n.ChineseBigScene AND o.ChineseSmallScene = n.ChineseSmallScene "
                "AND o.ChineseBigScene <> ?1 AND COALESCE(o.Times, 0) <> 0")
                                       .arg(assignments.join(QLatin1String(", ")));
            if (!swap.execute(update, { VersionBigScene }, errorMessage))
                return false;
            const QString columns = commonColumns(swap, QStringLiteral("SmallScene"));
            const QString insert = QStringLiteral(
                "INSERT INTO main.SmallScene (%1) SELECT %1 FROM old.SmallScene AS o "
                "WHERE substr(o.ChineseBigScene, 1, 3) = ?1 AND NOT EXISTS (SELECT 1 FROM main.SmallScene AS n "
                "WHERE n.ChineseBigScene = o.ChineseBigScene AND n.ChineseSmallScene = o.ChineseSmallScene) "
                "ORDER BY o.rowid")
                                       .arg(columns);
            if (!swap.execute(insert, { QStringLiteral("课文\\") }, errorMessage))
                return false;
        }
        // The lesson cut last keeps playing after the swap.
        const QString tempColumns = commonColumns(swap, QStringLiteral("TempSentence"));
        if (!tempColumns.isEmpty()) {
            if (!swap.executeScript(QStringLiteral("DELETE FROM main.TempSentence"), errorMessage)
                || !swap.executeScript(
                    QStringLiteral("INSERT INTO main.TempSentence (%1) SELECT %1 FROM old.TempSentence "
                                   "ORDER BY rowid")
                        .arg(tempColumns),
                    errorMessage))
                return false;
        }
        if (!transaction.commit(errorMessage))
            return false;
        swap.executeScript(QStringLiteral("DETACH DATABASE old"));
    }
    return installSwap(mdb, mvl, errorMessage);
}

void LibraryConnections::Connect2Mvl2(LibraryError *error)
{
    if (error)
        *error = LibraryError();
    m_voiceTextDataOld = false;
    m_cnVoiceText.close();
    ErrorKind kind = ErrorKind::None;
    if (!openLibrary(m_cnVoiceText, VoiceTextFile, Library::VoiceText, nullptr, &kind)) {
        m_cnVoiceText.close();
        m_voiceTextDataOld = true;
        return;
    }
    if (!isAtLeast(readVersion(m_cnVoiceText), VoiceTextMinimumVersion)) {
        m_voiceTextDataOld = true;
        if (error) {
            error->kind = LibraryError::Kind::OldData;
            error->library = Library::VoiceText;
            error->text = voiceTextOldText();
        }
    }
}

bool LibraryConnections::Connect2MyText(LibraryError *errorOut)
{
    if (errorOut)
        *errorOut = LibraryError();
    const QString mdb = filePath(MyTextFile);
    const QString mvl = filePath(MyTextUpdateFile);
    QFile::remove(mdb + kSwapSuffix);
    m_cnMyText.close();
    QString error;
    ErrorKind kind = ErrorKind::None;
    bool ok = false;
    if (!QFileInfo::exists(mdb) || !QFileInfo::exists(mvl)) {
        ok = openWithoutUpdate(m_cnMyText, MyTextFile, MyTextUpdateFile, Library::MyText, &error, &kind);
    } else if (!m_cnMyText.open(mdb, Connection::OpenMode::ExistingOnly, &error)) {
        kind = m_cnMyText.lastErrorKind();
    } else if (!checkSchema(m_cnMyText, Library::MyText, &error)) {
        // A broken learner's library is reported, never carried over into the delivered copy (which would replace
        // it): both files stay for the learner to repair.
        kind = ErrorKind::Damaged;
    } else {
        const auto current = m_cnMyText.query(
            QStringLiteral("SELECT 1 FROM SmallScene WHERE ChineseBigScene = ?1 AND ChineseSmallScene = ?2"),
            { VersionBigScene, MyTextCurrentVersion });
        m_cnMyText.close();
        if (current && current->RecordCount() > 0) {
            ok = QFile::remove(mvl);
            if (!ok)
                error = QStringLiteral("无法删除更新文件“%1”。").arg(mvl);
        } else {
            ok = carryOverMyText(&error);
        }
        ok = ok && openLibrary(m_cnMyText, MyTextFile, Library::MyText, &error, &kind);
    }
    return ok || failOpening(m_cnMyText, MyTextFile, Library::MyText, kind, error, errorOut, &myTextErrorText);
}

bool LibraryConnections::carryOverMyText(QString *errorMessage)
{
    const QString mdb = filePath(MyTextFile);
    const QString mvl = filePath(MyTextUpdateFile);
    {
        Connection swap;
        if (!openSwap(swap, mvl, mdb, errorMessage) || !checkSchema(swap, Library::MyText, errorMessage, mvl))
            return false;
        Transaction transaction(swap, errorMessage);
        if (!transaction.isActive())
            return false;
        // The sample entries are left behind: the delivered file carries them already. Only the sample itself is
        // left, so the learner's own scenes and articles are kept whatever they are called. "IS NOT" keeps rows
        // whose names are empty (Null).
        struct Step
        {
            QString table;
            QString keep;
            QVariantList parameters;
        };
        const QList<Step> steps = {
            { QStringLiteral("BigScene"), QStringLiteral("ChineseBigScene IS NOT ?1"), { SampleBigScene } },
            { QStringLiteral("BookType"), QStringLiteral("Book IS NOT ?1"), { SampleBookType } },
            { QStringLiteral("Document"),
                QStringLiteral("NOT (BookType IS ?1 AND Topic IS ?2)"),
                { SampleBookType, SampleTopic } },
            { QStringLiteral("Sentences"),
                QStringLiteral("NOT (ChineseBigScene IS ?1 AND ChineseSmallScene IS ?2)"),
                { SampleBigScene, SampleSmallScene } },
            { QStringLiteral("SmallScene"),
                QStringLiteral("NOT (ChineseBigScene IS ?1 AND ChineseSmallScene IS ?2) AND ChineseBigScene IS NOT ?3"),
                { SampleBigScene, SampleSmallScene, VersionBigScene } },
        };
        for (const Step &step : steps) {
            const QString columns = commonColumns(swap, step.table);
            if (columns.isEmpty())
                continue; // the old library has no such table
            if (!swap.execute(QStringLiteral("INSERT INTO main.%1 (%2) SELECT %2 FROM old.%1 WHERE %3 ORDER BY rowid")
                                  .arg(step.table, columns, step.keep),
                    step.parameters,
                    errorMessage))
                return false;
        }
        // The result is a library of the current format even when the delivered file lacked the row, so that a
        // later start never carries the rows over a second time.
        const auto version = swap.query(
            QStringLiteral("SELECT 1 FROM main.SmallScene WHERE ChineseBigScene = ?1 AND ChineseSmallScene = ?2"),
            { VersionBigScene, MyTextCurrentVersion },
            errorMessage);
        if (!version)
            return false;
        if (version->RecordCount() == 0 && !writeVersion(swap, MyTextCurrentVersion, errorMessage))
            return false;
        if (!transaction.commit(errorMessage))
            return false;
        swap.executeScript(QStringLiteral("DETACH DATABASE old"));
    }
    return installSwap(mdb, mvl, errorMessage);
}

void LibraryConnections::closeAll()
{
    m_cnMain.close();
    m_cnVoiceText.close();
    m_cnMyText.close();
}
