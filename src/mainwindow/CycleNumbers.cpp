/*
 * Carries three settings between the file and the sentence cycle, keeping beside each usable value
 * the text it came from. write() relies on an earlier read() for those texts; without one it
 * writes the plain current numbers.
 */
#include "mainwindow/CycleNumbers.h"

#include "startup/Settings.h"

#include <algorithm>

CycleNumbers::Values CycleNumbers::read()
{
    const auto defaultOf = [](const Settings::Key &key) {
        return static_cast<int>(Settings::defaultNumber(key));
    };
    // Text that is no number is dropped, so write() replaces it with the number in use.
    const auto stored = [](const QString &text, const std::optional<qint64> &number, int value) {
        return StoredNumber { number ? text : QString(), value };
    };
    Values values;
    const QString repeatText = Settings::read(Settings::RepeatTimes);
    const std::optional<qint64> repeat = Settings::wholeNumber(repeatText);
    values.repeatTimes = repeat ? static_cast<int>(std::max<qint64>(*repeat, 1)) : defaultOf(Settings::RepeatTimes);
    m_repeatTimes = stored(repeatText, repeat, values.repeatTimes);
    const QString intervalText = Settings::read(Settings::ReadInterval);
    const std::optional<qint64> interval = Settings::wholeNumber(intervalText);
    values.readInterval =
        interval ? static_cast<int>(std::clamp<qint64>(*interval, 0, 3600)) : defaultOf(Settings::ReadInterval);
    m_readInterval = stored(intervalText, interval, values.readInterval);
    const QString speedText = Settings::read(Settings::Speed);
    const std::optional<qint64> speed = Settings::wholeNumber(speedText);
    // Zero or less takes the default, not the minimum; otherwise 30 becomes 60 and 500 becomes
    // 220.
    values.speed = speed && *speed > 0 ? static_cast<int>(std::clamp<qint64>(*speed, MinSpeed, MaxSpeed))
                                       : defaultOf(Settings::Speed);
    m_speed = stored(speedText, speed, values.speed);
    return values;
}

// If the file held 300 for the speed, value is 220: a current speed of 220 writes "300" back,
// while 100 writes "100".
QString CycleNumbers::StoredNumber::textFor(int current) const
{
    return current == value && !text.isEmpty() ? text : QString::number(current);
}

void CycleNumbers::write(const Values &current) const
{
    Settings::write(Settings::RepeatTimes, m_repeatTimes.textFor(current.repeatTimes));
    Settings::write(Settings::Speed, m_speed.textFor(current.speed));
    Settings::write(Settings::ReadInterval, m_readInterval.textFor(current.readInterval));
}
