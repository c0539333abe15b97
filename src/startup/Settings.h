#pragma once

#include <QString>

#include <optional>
#include <span>

// Every setting of the settings file, defined once: its section, its key, the value the program takes when the
// file holds none, and its type. Read and write settings through these keys, never through a section and key
// spelt out again. A new window adds its keys to this table (see README.md).
namespace Settings {

enum class Type
{
    Text,
    Switch, // "1" on, anything else off
    Number, // a whole number as text
    Colour // a Windows colour value (0x00BBGGRR) as a whole number
};

struct Key
{
    const char *section;
    const char *name;
    // The program's default; empty where a missing value has a meaning of its own (off, none, the first).
    const char *defaultValue;
    Type type;
};

// ---- [Options]: the sentence cycle, the floating window and the start-up ----
inline constexpr Key RepeatTimes { "Options", "RepeatTimes", "3", Type::Number };
inline constexpr Key ReadInterval { "Options", "ReadInterval", "2", Type::Number };
inline constexpr Key ReadAloud { "Options", "ReadAloud", "", Type::Switch };
inline constexpr Key ReadRandom { "Options", "ReadRandom", "", Type::Switch };
inline constexpr Key ReadRecordFirst { "Options", "ReadRecordFirst", "", Type::Switch };
inline constexpr Key DispTrans { "Options", "DispTrans", "", Type::Switch };
inline constexpr Key DispCartoon { "Options", "DispCartoon", "", Type::Switch };
inline constexpr Key DispPhonetic { "Options", "DispPhonetic", "", Type::Switch };
inline constexpr Key DispTips { "Options", "DispTips", "", Type::Switch };
inline constexpr Key AutoHide { "Options", "AutoHide", "", Type::Switch };
inline constexpr Key AutoSave { "Options", "AutoSave", "", Type::Switch };
inline constexpr Key AutoStart { "Options", "AutoStart", "", Type::Switch };
inline constexpr Key AutoVer { "Options", "AutoVer", "", Type::Switch };
inline constexpr Key AutoShowDesktopEnglish { "Options", "AutoShowDesktopEnglish", "", Type::Switch };
inline constexpr Key AutoChangeDesktopEnglish { "Options", "AutoChangeDesktopEnglish", "", Type::Switch };
// The record number of the sentence last shown in the current scene (1 when missing).
inline constexpr Key Current { "Options", "Current", "", Type::Number };
inline constexpr Key SmallWinEngFontColor { "Options", "SmallWinEngFontColor", "65535", Type::Colour };
inline constexpr Key SmallWinChnFontColor { "Options", "SmallWinChnFontColor", "16777215", Type::Colour };
inline constexpr Key SmallWinBackColor { "Options", "SmallWinBackColor", "12582912", Type::Colour };
// Background music: on or off, the file chosen, in order or not, and the two volumes (0 to 10).
inline constexpr Key MusicEnabled { "Options", "MusicEnabled", "", Type::Switch };
inline constexpr Key Music { "Options", "Music", "", Type::Text };
inline constexpr Key SequencePlayMusic { "Options", "SequencePlayMusic", "", Type::Switch };
inline constexpr Key MidiVol { "Options", "MidiVol", "", Type::Number };
inline constexpr Key WaveVol { "Options", "WaveVol", "", Type::Number };

// ---- [TTS]: the characters and the speech rate ----
inline constexpr Key Character1 { "TTS", "Character1", "Benoit.acs", Type::Text };
inline constexpr Key Character2 { "TTS", "Character2", "Birdie.acs", Type::Text };
inline constexpr Key Character1X { "TTS", "Character1x", "", Type::Number };
inline constexpr Key Character1Y { "TTS", "Character1y", "", Type::Number };
inline constexpr Key Character2X { "TTS", "Character2x", "", Type::Number };
inline constexpr Key Character2Y { "TTS", "Character2y", "", Type::Number };
inline constexpr Key Speed { "TTS", "Speed", "140", Type::Number };

// ---- [Scene]: the scene being studied ----
inline constexpr Key SceneBig { "Scene", "Big", "英语九百句", Type::Text };
inline constexpr Key SceneSmall { "Scene", "Small", "问候语", Type::Text };

// ---- The whole-text reader's own speed and repeats in [TTS] (empty: the floating window's) ----
inline constexpr Key TextReadSpeed { "TTS", "TextReadSpeed", "", Type::Number };
inline constexpr Key TextRepeatTimes { "TTS", "TextRepeatTimes", "", Type::Number };

// ---- [Options]: dictation's speed slider, hints switch and last scene (its order switch is ReadRandom) ----
inline constexpr Key DictationSpeed { "Options", "DictationSpeed", "", Type::Number };
inline constexpr Key DictationTips { "Options", "DictationTips", "", Type::Switch };
inline constexpr Key LastDictationScene { "Options", "LastDictationScene", "", Type::Text };

// ---- [Desktop]: the wallpaper dialog's font, colour, label place and remembered text. The defaults are what a
// missing key reads as; the dialog's "默认设置" button puts values of its own (DesktopSettings::defaultsButton()).
// The label's place and width are twips in the preview frame; Fontbold and Fontitalic are off only as "0". ----
inline constexpr Key DesktopFontColor { "Desktop", "Fontcolor", "0", Type::Colour };
inline constexpr Key DesktopFont { "Desktop", "Font", "0", Type::Number };
inline constexpr Key DesktopFontSize { "Desktop", "Fontsize", "0", Type::Number };
inline constexpr Key DesktopFontStyle { "Desktop", "Fontstyle", "0", Type::Number };
inline constexpr Key DesktopWidth { "Desktop", "Width", "3050", Type::Number };
inline constexpr Key DesktopLeft { "Desktop", "Left", "1350", Type::Number };
inline constexpr Key DesktopTop { "Desktop", "Top", "344", Type::Number };
inline constexpr Key LastDesktopScene { "Desktop", "LastDesktopScene", "", Type::Text };
inline constexpr Key DesktopFontBold { "Desktop", "Fontbold", "1", Type::Switch };
inline constexpr Key DesktopFontItalic { "Desktop", "Fontitalic", "1", Type::Switch };
inline constexpr Key DesktopShowChinese { "Desktop", "ShowChinese", "0", Type::Switch };
inline constexpr Key LastDesktopEnglishDate { "Desktop", "LastDesktopEnglishDate", "", Type::Text };
// The day the remembered text last moved on by itself, so that it moves at most once a day.
inline constexpr Key LastDesktopAdvanceDate { "Desktop", "LastDesktopAdvanceDate", "", Type::Text };
// The mark printed at the top right of a painted wallpaper (missing or empty: the painter's default).
inline constexpr Key WatermarkText { "Desktop", "WatermarkText", "", Type::Text };

// ---- [Options] MP3_*: the scene-to-MP3 window's encoding, readings and lyrics ----
inline constexpr Key Mp3Channels { "Options", "MP3_Channels", "立体声", Type::Text };
inline constexpr Key Mp3Sampling { "Options", "MP3_Sampling", "44100", Type::Text };
inline constexpr Key Mp3RepeatTimes { "Options", "MP3_RepeatTimes", "1", Type::Number };
inline constexpr Key Mp3ReadInterval { "Options", "MP3_ReadInterval", "2", Type::Number };
inline constexpr Key Mp3BitRate { "Options", "MP3_BitRate", "128", Type::Text };
inline constexpr Key Mp3SongWords { "Options", "MP3_SongWords", "1", Type::Switch };
inline constexpr Key Mp3ChineseTTS { "Options", "MP3_ChineseTTS", "1", Type::Switch };
// The text-to-MP3 window's speech rate, -10 to 10 (missing: 0).
inline constexpr Key Mp3Rate { "Options", "MP3_Rate", "", Type::Number };

// ---- [Web]: the addresses the program opens or fetches, on the project's own domain unless overridden. The
// ping address is a documentation address (TEST-NET-1) until the project's server has one of its own: nothing
// answers it, so the update check stays silent unless PingAddress is set. ----
inline constexpr Key VersionPage { "Web", "VersionPage", "https://marvolen.example/version.txt", Type::Text };
inline constexpr Key DownloadPage { "Web", "DownloadPage", "https://marvolen.example/download.html", Type::Text };
inline constexpr Key ProgramPage { "Web", "ProgramPage", "https://marvolen.example/", Type::Text };
inline constexpr Key HomePage { "Web", "HomePage", "https://marvolen.example/", Type::Text };
inline constexpr Key AwardPage { "Web", "AwardPage", "https://marvolen.example/awards.html", Type::Text };
inline constexpr Key SupportMail { "Web", "SupportMail", "support@marvolen.example", Type::Text };
inline constexpr Key PingAddress { "Web", "PingAddress", "192.0.2.10", Type::Text };
inline constexpr Key ChineseVoicePage {
    "Web", "ChineseVoicePage", "https://marvolen.example/chinese-voice.html", Type::Text
};

// The whole table, in the order above.
std::span<const Key *const> all();

QString section(const Key &key);
QString name(const Key &key);
QString defaultValue(const Key &key);
// The default of a Number or Colour key as a whole number (0 when it has none), for constants.
constexpr long long defaultNumber(const Key &key)
{
    long long value = 0;
    for (const char *c = key.defaultValue; *c >= '0' && *c <= '9'; ++c)
        value = value * 10 + (*c - '0');
    return value;
}

// The stored text, as ModPublic::ReadIni gives it ("" when the file holds none).
QString read(const Key &key);
// The stored text, or the key's default when the file holds none.
QString readOrDefault(const Key &key);

// ---- Typed reading. Callers read numbers, colours and switches through these instead of converting the text ----

// The one conversion of a setting's text to a whole number, as the old runtime converted it: the number the text
// holds, rounded half to even; nullopt when it holds none or one beyond the 32-bit range.
std::optional<qint64> wholeNumber(const QString &text);
// The stored whole number (see wholeNumber); nullopt when the file holds none or no number.
std::optional<qint64> number(const Key &key);
// The stored whole number kept inside [min, max]; nullopt as number().
std::optional<int> numberClamped(const Key &key, int min, int max);
// The stored whole number when it lies inside [min, max]; nullopt when it does not, or as number().
std::optional<int> numberWithin(const Key &key, int min, int max);
// The stored text when it is a whole number written as one (an optional sign and digits, within 64 bits); nullopt
// for anything else, a fraction or an exponent among them.
std::optional<qint64> writtenWhole(const Key &key);
// The stored number as it stands, a fraction kept (a measure in twips, a speed); nullopt when there is none.
std::optional<double> decimalNumber(const Key &key);
// A Colour key's stored colour 0x00BBGGRR (see BgrColor.h), a whole number 0 to 0xFFFFFF; nullopt otherwise.
std::optional<quint32> colour(const Key &key);
// The stored colour, or the key's default colour when the stored value is no colour.
quint32 colourOrDefault(const Key &key);
// True when the stored text is "1", or, when the file holds none, when the key's default is.
bool isOn(const Key &key);
// A switch read as a number: on when the stored text is a number equal to 1 or no number at all (missing, empty,
// anything else), off for any other number.
bool countsAsOn(const Key &key);
// A switch stored as "1" (on) or "0" (off), blanks around them ignored; nullopt for anything else.
std::optional<bool> switchValue(const Key &key);

// Stores the text, as ModPublic::WriteIni does; false when the file could not be written.
bool write(const Key &key, const QString &value);
// Stores a switch as "1" or "0".
bool writeSwitch(const Key &key, bool on);

} // namespace Settings
