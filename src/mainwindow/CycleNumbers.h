#pragma once

#include <QString>

#include <optional>

// The sentence cycle's three numbers in the settings file: the repeats of a sentence, the interval between
// sentences and the speech rate. Reading bounds each for use and remembers what the file held; writing puts the
// stored text back while a number keeps the value read from it, so bounding a number never rewrites the file.
class CycleNumbers
{
public:
    struct Values
    {
        int repeatTimes = 0;
        int readInterval = 0;
        int speed = 0;
    };
    // The speech rates the settings dialog offers.
    static constexpr int MinSpeed = 60;
    static constexpr int MaxSpeed = 220;

    // Reads the three numbers: a missing or unreadable number takes the program's default; the speed stays in
    // the range the settings dialog offers, so no later estimate divides by zero.
    Values read();
    // Writes the three numbers back.
    void write(const Values &current) const;

private:
    // A number as the settings file holds it, and the value read took from it for use.
    struct StoredNumber
    {
        QString text; // empty when the file held no number
        int value = 0;
        QString textFor(int current) const;
    };
    StoredNumber m_repeatTimes;
    StoredNumber m_readInterval;
    StoredNumber m_speed;
};
