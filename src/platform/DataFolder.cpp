#include "platform/DataFolder.h"

#include "platform/AtomicFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {
QString s_sharePath;

const char *const kSubfolders[] = { "voice", "music", "Record" };
} // namespace

namespace DataFolder {

QString path()
{
    const QString home = qEnvironmentVariable("MARVOLEN_HOME");
    if (!home.isEmpty())
        return QDir::cleanPath(home);
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(base + QStringLiteral("/marvolen"));
}

QString filePath(const QString &name)
{
    return path() + QLatin1Char('/') + name;
}

QString mp3Path()
{
    return QDir::homePath() + QStringLiteral("/MarvolenMP3");
}

QString sharePath()
{
    const QString env = qEnvironmentVariable("MARVOLEN_SHARE");
    if (!env.isEmpty())
        return QDir::cleanPath(env);
    if (!s_sharePath.isEmpty())
        return s_sharePath;
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/marvolen"));
}

void setSharePath(const QString &folder)
{
    s_sharePath = folder.isEmpty() ? QString() : QDir::cleanPath(folder);
}

bool layOut(QString *errorMessage)
{
    QDir data(path());
    if (!data.mkpath(QStringLiteral("."))) {
        if (errorMessage)
            *errorMessage = QStringLiteral("无法创建数据文件夹：%1").arg(path());
        return false;
    }
    for (const char *sub : kSubfolders)
        data.mkpath(QString::fromLatin1(sub));

    const QString starter = sharePath() + QStringLiteral("/starter");
    QDirIterator it(starter, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString relative = QDir(starter).relativeFilePath(source);
        const QString target = data.filePath(relative);
        if (QFileInfo::exists(target))
            continue;
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::remove(target + QStringLiteral(".part")); // left by an interrupted copy of an earlier version
        // Through an AtomicFile: an interrupted copy never looks like a finished file, and a finished one is synced.
        if (!AtomicFile::copy(source, target)) {
            if (errorMessage)
                *errorMessage = QStringLiteral("无法复制初始文件：%1").arg(relative);
            return false;
        }
        // The learner's copy keeps the starter file's permissions and can always be written.
        QFile::setPermissions(target, QFile::permissions(source) | QFileDevice::WriteOwner);
    }
    return true;
}

QStringList removeLeftoverTemporaries()
{
    QStringList removed = AtomicFile::removeLeftovers({ path(), mp3Path() });
    // An earlier settings writer wrote under "config.ini." and six random letters; one killed part-way left its
    // file behind. Only plain files of that name beside config.ini are removed, never a link.
    static const QRegularExpression oldSettingsTemporary(QStringLiteral("^config\\.ini\\.[A-Za-z]{6}$"));
    const QFileInfoList entries = QDir(path()).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo &entry : entries) {
        if (oldSettingsTemporary.match(entry.fileName()).hasMatch() && !entry.isSymLink()
            && QFile::remove(entry.filePath()))
            removed.append(entry.filePath());
    }
    return removed;
}

bool writeFileAtomically(const QString &filePath, const QByteArray &data, QString *errorMessage)
{
    AtomicFile file(filePath);
    if (!file.open(errorMessage))
        return false;
    // A failed write is kept by the file: commit() then reports it and leaves the old file.
    file.write(data);
    return file.commit(errorMessage);
}

} // namespace DataFolder
