#include "shell/WebAddresses.h"

#include "startup/ModPublic.h"

namespace WebAddresses {

namespace {
QString setting(const char *key, const char *fallback)
{
    const QString value = ModPublic::ReadIni(QLatin1String(Section), QLatin1String(key));
    return value.isEmpty() ? QString::fromLatin1(fallback) : value;
}
} // namespace

QString versionPage()
{
    return setting(VersionPageKey, DefaultVersionPage);
}

QString downloadPage()
{
    return setting(DownloadPageKey, DefaultDownloadPage);
}

QString programPage()
{
    return setting(ProgramPageKey, DefaultProgramPage);
}

QString homePage()
{
    return setting(HomePageKey, DefaultHomePage);
}

QString awardPage()
{
    return setting(AwardPageKey, DefaultAwardPage);
}

QString supportMail()
{
    return setting(SupportMailKey, DefaultSupportMail);
}

QString pingAddress()
{
    return setting(PingAddressKey, DefaultPingAddress);
}

QString chineseVoicePage()
{
    return setting(ChineseVoicePageKey, DefaultChineseVoicePage);
}

} // namespace WebAddresses
