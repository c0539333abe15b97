#include "platform/AutoStart.h"
#include "platform/CodePage.h"
#include "platform/DataFolder.h"
#include "platform/IniFile.h"
#include "platform/Prompt.h"
#include "platform/Runtime.h"
#include "startup/ModPublic.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace ModPublic {

namespace {
// The old profile functions read into a 128-byte buffer and wrote values of at most 128 characters.
constexpr qsizetype kReadLimitBytes = 127;
constexpr qsizetype kWriteLimitChars = 128;

// The first failed write since the start, and whether the learner has been told.
QString s_writeFailure;
bool s_writeFailureShown = false;
} // namespace

QString SettingsFilePath()
{
    return DataFolder::filePath(QStringLiteral("config.ini"));
}

QString ReadIni(const QString &section, const QString &key)
{
    const QString raw = IniFile::read(SettingsFilePath(), section, key);
    return Runtime::trimBlanks(CodePage::leftBytes(raw, kReadLimitBytes));
}

bool WriteIni(const QString &section, const QString &key, const QString &value)
{
    QString error;
    if (IniFile::write(SettingsFilePath(), section, key, CodePage::leftChars(value, kWriteLimitChars), &error))
        return true;
    qWarning("settings: [%s] %s not written: %s", qUtf8Printable(section), qUtf8Printable(key), qUtf8Printable(error));
    if (s_writeFailure.isEmpty())
        s_writeFailure = error.isEmpty() ? QStringLiteral("无法写入设置文件 config.ini。") : error;
    return false;
}

bool TakeSettingsWriteMessage()
{
    // Messages that only go to the log (the end on a signal) are all written.
    if (Prompt::logsOnly())
        return true;
    if (s_writeFailureShown)
        return false;
    s_writeFailureShown = true;
    return true;
}

bool ReportSettingsWriteFailure()
{
    if (s_writeFailure.isEmpty() || !TakeSettingsWriteMessage())
        return false;
    MsgBox(QStringLiteral("设置未能保存。\n%1").arg(s_writeFailure),
        MsgBoxStyle::OkOnly | MsgBoxStyle::Exclamation,
        QStringLiteral("Marvolen--错误提示"));
    return true;
}

void ForgetSettingsWriteFailure()
{
    s_writeFailure.clear();
    s_writeFailureShown = false;
}

bool CheckSettingsFile()
{
    const QString path = SettingsFilePath();
    const IniFile::Encoding encoding = IniFile::encodingOf(path);
    if (encoding != IniFile::Encoding::Empty && encoding != IniFile::Encoding::Broken)
        return false;
    const QString aside = IniFile::setAside(path);
    if (aside.isEmpty())
        return false;
    // The starter settings take its place; without them the program starts from a missing file (all defaults).
    const QString starter = DataFolder::sharePath() + QStringLiteral("/starter/config.ini");
    QFile source(starter);
    if (source.open(QIODevice::ReadOnly))
        DataFolder::writeFileAtomically(path, source.readAll());
    MsgBox(QStringLiteral("设置文件 config.ini 已损坏，已另存为 %1，现改用初始设置。").arg(QFileInfo(aside).fileName()),
        MsgBoxStyle::OkOnly | MsgBoxStyle::Information,
        QStringLiteral("Marvolen--提示"));
    return true;
}

bool SetAutoRun(QString *errorMessage)
{
    return AutoStart::enable(QCoreApplication::applicationFilePath(), errorMessage);
}

bool ClearAutoRun(QString *errorMessage)
{
    return AutoStart::disable(errorMessage);
}

} // namespace ModPublic
