#pragma once

#include <QString>

// The addresses the program sends the learner to or fetches from, in one place. Each has a default on the
// project's own domain and can be overridden by a key of the [Web] section of config.ini (read anew on every
// use, so an edit takes effect without a restart).
namespace WebAddresses {

// config.ini section and keys of the overrides.
inline constexpr char Section[] = "Web";
inline constexpr char VersionPageKey[] = "VersionPage";
inline constexpr char DownloadPageKey[] = "DownloadPage";
inline constexpr char ProgramPageKey[] = "ProgramPage";
inline constexpr char HomePageKey[] = "HomePage";
inline constexpr char AwardPageKey[] = "AwardPage";
inline constexpr char SupportMailKey[] = "SupportMail";
inline constexpr char PingAddressKey[] = "PingAddress";
inline constexpr char ChineseVoicePageKey[] = "ChineseVoicePage";

// Defaults. The ping address is a documentation address (TEST-NET-1) until the project's server has one of
// its own: nothing answers it, so the update check stays silent unless PingAddress is set.
inline constexpr char DefaultVersionPage[] = "https://marvolen.example/version.txt";
inline constexpr char DefaultDownloadPage[] = "https://marvolen.example/download.html";
inline constexpr char DefaultProgramPage[] = "https://marvolen.example/";
inline constexpr char DefaultHomePage[] = "https://marvolen.example/";
inline constexpr char DefaultAwardPage[] = "https://marvolen.example/awards.html";
inline constexpr char DefaultSupportMail[] = "support@marvolen.example";
inline constexpr char DefaultPingAddress[] = "192.0.2.10";
inline constexpr char DefaultChineseVoicePage[] = "https://marvolen.example/chinese-voice.html";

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
