#include "platform/AutoStart.h"
#include "platform/CodePage.h"
#include "platform/DataFolder.h"
#include "platform/IniFile.h"
#include "platform/Runtime.h"
#include "startup/ModPublic.h"

#include <QCoreApplication>

namespace ModPublic {

namespace {
// The old profile functions read into a 128-byte buffer and wrote values of at most 128 characters.
constexpr qsizetype kReadLimitBytes = 127;
constexpr qsizetype kWriteLimitChars = 128;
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
    return IniFile::write(SettingsFilePath(), section, key, CodePage::leftChars(value, kWriteLimitChars));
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
