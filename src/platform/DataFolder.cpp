#include "platform/DataFolder.h"

#include "platform/AtomicFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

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
        // Copy under a temporary name first so an interrupted copy never looks like a finished file.
        const QString partial = target + QStringLiteral(".part");
        QFile::remove(partial);
        if (!QFile::copy(source, partial) || !QFile::rename(partial, target)) {
            QFile::remove(partial);
            if (errorMessage)
                *errorMessage = QStringLiteral("无法复制初始文件：%1").arg(relative);
            return false;
        }
        QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::WriteOwner);
    }
    return true;
}

QStringList removeLeftoverTemporaries()
{
    return AtomicFile::removeLeftovers({ path(), mp3Path() });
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
