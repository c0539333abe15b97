#pragma once

#include "startup/Settings.h"

#include <QString>

// The addresses the program sends the learner to or fetches from, in one place. Each has a default on the
// project's own domain and can be overridden by a key of the [Web] section of config.ini (read anew on every
// use, so an edit takes effect without a restart).
namespace WebAddresses {

// config.ini section and keys of the overrides, and their defaults: the [Web] keys of the settings table.
inline constexpr const char *Section = Settings::VersionPage.section;
inline constexpr const char *VersionPageKey = Settings::VersionPage.name;
inline constexpr const char *DownloadPageKey = Settings::DownloadPage.name;
inline constexpr const char *ProgramPageKey = Settings::ProgramPage.name;
inline constexpr const char *HomePageKey = Settings::HomePage.name;
inline constexpr const char *AwardPageKey = Settings::AwardPage.name;
inline constexpr const char *SupportMailKey = Settings::SupportMail.name;
inline constexpr const char *PingAddressKey = Settings::PingAddress.name;
inline constexpr const char *ChineseVoicePageKey = Settings::ChineseVoicePage.name;

inline constexpr const char *DefaultVersionPage = Settings::VersionPage.defaultValue;
inline constexpr const char *DefaultDownloadPage = Settings::DownloadPage.defaultValue;
inline constexpr const char *DefaultProgramPage = Settings::ProgramPage.defaultValue;
inline constexpr const char *DefaultHomePage = Settings::HomePage.defaultValue;
inline constexpr const char *DefaultAwardPage = Settings::AwardPage.defaultValue;
inline constexpr const char *DefaultSupportMail = Settings::SupportMail.defaultValue;
inline constexpr const char *DefaultPingAddress = Settings::PingAddress.defaultValue;
inline constexpr const char *DefaultChineseVoicePage = Settings::ChineseVoicePage.defaultValue;

// The page the update check fetches.
QString versionPage();
// Opened when a newer version is announced.
QString downloadPage();
// Opened when a notice is shown on an up-to-date program.
QString programPage();
// The maker's home page (the menu's home page item and the splash window's address label).
QString homePage();
// The program's page on a download site (the splash window's award badge).
QString awardPage();
// One or more support mail addresses, comma separated.
QString supportMail();
// The dotted IPv4 address the network test pings.
QString pingAddress();
// Tells how to get a Chinese speech voice (offered when reading Chinese aloud finds none).
QString chineseVoicePage();

} // namespace WebAddresses
