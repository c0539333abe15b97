/*
 * Thin wrappers that each hand one fixed entry of the settings table to Settings::readOrDefault
 * and return its text unchanged; nothing is cached, checked or parsed here, so callers must cope
 * with whatever an override holds.
 */
#include "shell/WebAddresses.h"

#include "startup/Settings.h"

namespace WebAddresses {

QString versionPage()
{
    return Settings::readOrDefault(Settings::VersionPage);
}

QString downloadPage()
{
    return Settings::readOrDefault(Settings::DownloadPage);
}

QString programPage()
{
    return Settings::readOrDefault(Settings::ProgramPage);
}

QString homePage()
{
    return Settings::readOrDefault(Settings::HomePage);
}

QString awardPage()
{
    return Settings::readOrDefault(Settings::AwardPage);
}

QString supportMail()
{
    return Settings::readOrDefault(Settings::SupportMail);
}

QString pingAddress()
{
    return Settings::readOrDefault(Settings::PingAddress);
}

QString chineseVoicePage()
{
    return Settings::readOrDefault(Settings::ChineseVoicePage);
}

} // namespace WebAddresses
