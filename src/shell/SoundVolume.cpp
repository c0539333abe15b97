/*
 * Turns slider positions and percentages into the mixer's packed volume value and sends it on. A
 * stored position becomes a percentage, then a 16-bit level, then a 32-bit value with that level
 * in both halves. Input that fails a range check yields nullopt, and the setters then leave the
 * mixer untouched.
 */
#include "shell/SoundVolume.h"

#include "platform/Runtime.h"
#include "platform/sound/SoundMixer.h"
#include "startup/ModPublic.h"
#include "startup/Settings.h"

#include <QString>

#include <cmath>

namespace SoundVolume {

std::optional<quint16> levelOf(int percent)
{
    if (percent < 0 || percent > 100)
        return std::nullopt;
    // Computed in full width and unsigned, so the top of the range never wraps into a negative number.
    const double step = 32767.0 / 50.0;
    // One percent is 655.34, so 10 gives 6553 and 50 gives exactly 32767.
    if (percent <= 50)
        return static_cast<quint16>(Runtime::roundHalfEven(step * percent));
    // Needs its own case: the mirror formula would give 65536 - 0, which wraps to 0 in 16 bits and
    // would mute full volume.
    if (percent == 100)
        return quint16 { 65535 };
    // For 70 the mirrored part is 30 * 655.34, rounded to 19660, and the level is 65536 - 19660 =
    // 45876.
    const quint32 mirrored = static_cast<quint32>(Runtime::roundHalfEven(step * (100 - percent)));
    return static_cast<quint16>(65536U - mirrored);
}

std::optional<quint32> deviceValueOf(int percent)
{
    const std::optional<quint16> level = levelOf(percent);
    if (!level)
        return std::nullopt;
    // Full level 65535 gives 4294967295, the largest value 32 bits can hold, so the sum cannot
    // overflow.
    return quint32 { *level } + quint32 { *level } * 65536U;
}

bool setMusicVolume(SoundMixer *mixer, int percent)
{
    const std::optional<quint32> value = deviceValueOf(percent);
    if (!mixer || !value)
        return false;
    mixer->setVolumeValue(SoundKind::Music, *value);
    return true;
}

bool setWaveVolume(SoundMixer *mixer, int percent)
{
    const std::optional<quint32> value = deviceValueOf(percent);
    if (!mixer || !value)
        return false;
    mixer->setVolumeValue(SoundKind::Speech, *value);
    mixer->setVolumeValue(SoundKind::Clip, *value);
    return true;
}

std::optional<int> storedPosition(const QString &text)
{
    const std::optional<qint64> position = Settings::wholeNumber(text);
    // The range is checked in 64 bits, so a huge stored number is refused before the cast to int
    // could cut it down.
    if (!position || *position < 0 || *position > MaxPosition)
        return std::nullopt;
    return static_cast<int>(*position);
}

void applyStoredVolumes(SoundMixer *mixer)
{
    if (const std::optional<int> music = storedPosition(Settings::read(Settings::MidiVol)))
        setMusicVolume(mixer, *music * 10);
    if (const std::optional<int> wave = storedPosition(Settings::read(Settings::WaveVol)))
        setWaveVolume(mixer, *wave * 10);
}

} // namespace SoundVolume
