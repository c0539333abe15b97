#include "startup/Settings.h"

#include "platform/Runtime.h"
#include "startup/ModPublic.h"

namespace Settings {

namespace {
constexpr const Key *kTable[] { &RepeatTimes,
    &ReadInterval,
    &ReadAloud,
    &ReadRandom,
    &ReadRecordFirst,
    &DispTrans,
    &DispCartoon,
    &DispPhonetic,
    &DispTips,
    &AutoHide,
    &AutoSave,
    &AutoStart,
    &AutoVer,
    &AutoShowDesktopEnglish,
    &AutoChangeDesktopEnglish,
    &Current,
    &SmallWinEngFontColor,
    &SmallWinChnFontColor,
    &SmallWinBackColor,
    &MusicEnabled,
    &Music,
    &SequencePlayMusic,
    &MidiVol,
    &WaveVol,
    &Character1,
    &Character2,
    &Character1X,
    &Character1Y,
    &Character2X,
    &Character2Y,
    &Speed,
    &SceneBig,
    &SceneSmall,
    &TextReadSpeed,
    &TextRepeatTimes,
    &DictationSpeed,
    &DictationTips,
    &LastDictationScene,
    &DesktopFontColor,
    &DesktopFont,
    &DesktopFontSize,
    &DesktopFontStyle,
    &DesktopWidth,
    &DesktopLeft,
    &DesktopTop,
    &LastDesktopScene,
    &DesktopFontBold,
    &DesktopFontItalic,
    &DesktopShowChinese,
    &LastDesktopEnglishDate,
    &LastDesktopAdvanceDate,
    &WatermarkText,
    &Mp3Channels,
    &Mp3Sampling,
    &Mp3RepeatTimes,
    &Mp3ReadInterval,
    &Mp3BitRate,
    &Mp3SongWords,
    &Mp3ChineseTTS,
    &Mp3Rate,
    &VersionPage,
    &DownloadPage,
    &ProgramPage,
    &HomePage,
    &AwardPage,
    &SupportMail,
    &PingAddress,
    &ChineseVoicePage };
} // namespace

std::span<const Key *const> all()
{
    return kTable;
}

QString section(const Key &key)
{
    return QString::fromUtf8(key.section);
}

QString name(const Key &key)
{
    return QString::fromUtf8(key.name);
}

QString defaultValue(const Key &key)
{
    return QString::fromUtf8(key.defaultValue);
}

QString read(const Key &key)
{
    return ModPublic::ReadIni(section(key), name(key));
}

QString readOrDefault(const Key &key)
{
    const QString value = read(key);
    return value.isEmpty() ? defaultValue(key) : value;
}

bool isOn(const Key &key)
{
    return Runtime::isOne(read(key));
}

bool write(const Key &key, const QString &value)
{
    return ModPublic::WriteIni(section(key), name(key), value);
}

bool writeSwitch(const Key &key, bool on)
{
    return write(key, on ? QStringLiteral("1") : QStringLiteral("0"));
}

} // namespace Settings
