/*
 * Gives typed access to the settings file through the keys defined in the header. Stored values
 * pass through read() and write(), which hand a key's section and name to ModPublic::ReadIni and
 * WriteIni; nothing is cached here, so a read asks ReadIni afresh. number() converts through
 * wholeNumber(), and the clamped, bounded and colour readers add their own limits to its result.
 * Among the readers, readOrDefault(), colourOrDefault() and isOn() fall back on the key's default,
 * while the others work from the stored text alone.
 */
#include "startup/Settings.h"

#include "platform/Runtime.h"
#include "startup/ModPublic.h"

#include <algorithm>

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
    // Defaults such as "立体声" hold non-ASCII text, so the bytes must be decoded as UTF-8.
    return QString::fromUtf8(key.defaultValue);
}

QString read(const Key &key)
{
    return ModPublic::ReadIni(section(key), name(key));
}

QString readOrDefault(const Key &key)
{
    const QString value = read(key);
    // A key stored with an empty value counts as missing and gives the default too.
    return value.isEmpty() ? defaultValue(key) : value;
}

std::optional<qint64> wholeNumber(const QString &text)
{
    const std::optional<double> value = Runtime::numberValue(text);
    // The limits are tested before rounding: 2147483647.4 is refused although it would round into
    // range.
    if (!value || *value > 2147483647.0 || *value < -2147483648.0)
        return std::nullopt;
    return Runtime::roundHalfEven(*value);
}

std::optional<qint64> number(const Key &key)
{
    return wholeNumber(read(key));
}

std::optional<int> numberClamped(const Key &key, int min, int max)
{
    const std::optional<qint64> value = number(key);
    if (!value)
        return std::nullopt;
    // min must not exceed max, or std::clamp is undefined. With 0 to 10, a stored 15 gives 10.
    return static_cast<int>(std::clamp<qint64>(*value, min, max));
}

std::optional<int> numberWithin(const Key &key, int min, int max)
{
    const std::optional<qint64> value = number(key);
    // The bounds apply to the rounded number, so "10.4" passes a max of 10.
    if (!value || *value < min || *value > max)
        return std::nullopt;
    return static_cast<int>(*value);
}

std::optional<qint64> writtenWhole(const Key &key)
{
    bool ok = false;
    // Unlike number(), which rounds "2.5" to 2, this conversion refuses it.
    const qint64 value = read(key).toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

std::optional<double> decimalNumber(const Key &key)
{
    return Runtime::numberValue(read(key));
}

std::optional<quint32> colour(const Key &key)
{
    const std::optional<qint64> value = number(key);
    if (!value || *value < 0 || *value > 0xFFFFFF)
        return std::nullopt;
    return static_cast<quint32>(*value);
}

quint32 colourOrDefault(const Key &key)
{
    // A stored 16777216 is one above 0xFFFFFF, so SmallWinEngFontColor falls back to 65535. A key
    // with an empty default gives 0.
    return colour(key).value_or(static_cast<quint32>(defaultNumber(key)));
}

bool isOn(const Key &key)
{
    return Runtime::isOne(readOrDefault(key));
}

bool countsAsOn(const Key &key)
{
    // Uses read() rather than readOrDefault(), because a missing value must arrive empty to count
    // as on, whatever the key's default.
    return Runtime::countsAsOne(read(key));
}

std::optional<bool> switchValue(const Key &key)
{
    const QString text = read(key).trimmed();
    if (text == QLatin1String("1"))
        return true;
    if (text == QLatin1String("0"))
        return false;
    return std::nullopt;
}

bool write(const Key &key, const QString &value)
{
    // 128 ASCII characters are stored whole but come back as 127, since ReadIni's limit is one
    // byte shorter.
    return ModPublic::WriteIni(section(key), name(key), value);
}

bool writeSwitch(const Key &key, bool on)
{
    return write(key, on ? QStringLiteral("1") : QStringLiteral("0"));
}

} // namespace Settings
