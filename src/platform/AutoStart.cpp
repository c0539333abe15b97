/*
 * Turns starting at log-on on and off through one desktop file, whose presence is the only state
 * kept. Writing, removing and checking all ask entryPath for its location. They therefore agree
 * only while XDG_CONFIG_HOME and the home folder stay the same.
 */
#include "platform/AutoStart.h"

#include "platform/DataFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace AutoStart {

QString entryPath()
{
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // An unset variable and an empty one both fall back to ~/.config.
    if (config.isEmpty())
        config = QDir::homePath() + QStringLiteral("/.config");
    return QDir::cleanPath(config + QStringLiteral("/autostart/marvolen.desktop"));
}

QString quotedExecArgument(const QString &program)
{
    // Inside double quotes, ", `, $ and \ take a backslash; the key's value is then escaped once more as a
    // string, which doubles every backslash.
    QString quoted;
    for (QChar c : program) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    // Must follow the loop, so that the backslashes added there are doubled too: $ ends as \\$,
    // and one backslash as four.
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

bool enable(const QString &program, QString *errorMessage)
{
    const QString path = entryPath();
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        if (errorMessage)
            *errorMessage = QStringLiteral("无法创建自动启动文件夹。");
        return false;
    }
    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=Marvolen\n"
                                         "Comment=英语学习伴侣\n"
                                         "Exec=%1\n"
                                         "Terminal=false\n"
                                         "X-GNOME-Autostart-enabled=true\n")
                              .arg(quotedExecArgument(program));
    return DataFolder::writeFileAtomically(path, entry.toUtf8(), errorMessage);
}

bool disable(QString *errorMessage)
{
    const QString path = entryPath();
    // A missing entry counts as success, so disabling twice does no harm.
    if (!QFile::exists(path) || QFile::remove(path))
        return true;
    if (errorMessage)
        *errorMessage = QStringLiteral("无法删除自动启动项：%1").arg(path);
    return false;
}

bool isEnabled()
{
    // The contents are not read: an entry that starts another program counts too.
    return QFile::exists(entryPath());
}

} // namespace AutoStart
