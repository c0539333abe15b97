/*
 * Saves two environment variables, points them at temporary folders and puts them back on
 * destruction.
 */
#include "support/TempDataFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TempDataFolder::TempDataFolder()
    : m_oldHome(qgetenv("MARVOLEN_HOME"))
    , m_oldShare(qgetenv("MARVOLEN_SHARE"))
{
    qputenv("MARVOLEN_HOME", m_data.path().toUtf8());
    qputenv("MARVOLEN_SHARE", m_share.path().toUtf8());
}

TempDataFolder::~TempDataFolder()
{
    // Null means the variable was not set before, so it is removed again.
    if (m_oldHome.isNull())
        qunsetenv("MARVOLEN_HOME");
    else
        qputenv("MARVOLEN_HOME", m_oldHome);
    if (m_oldShare.isNull())
        qunsetenv("MARVOLEN_SHARE");
    else
        qputenv("MARVOLEN_SHARE", m_oldShare);
}

bool TempDataFolder::writeFile(const QString &path, const QByteArray &content)
{
    // A folder that cannot be made shows up as a failed open() below.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}
