#pragma once

#include <QString>

#include <optional>

// The control tags a caller may put before a text a character speaks: "\Spd=140\" (words a minute),
// "\Vol=1\" (0 to 65535) and the speech engine's "\<volume level='0'>\" (0 to 100). They steer the voice and are
// never spoken nor shown in the balloon.
struct SpeechTags
{
    std::optional<int> speed; // words a minute
    std::optional<int> volumePercent; // 0 to 100, from either volume tag
    QString text; // what is left to speak and show

    bool isSilent() const { return volumePercent && *volumePercent == 0; }

    // Reads the tags at the start of text; anything after the first character that is not part of a tag is text.
    static SpeechTags parse(const QString &text);
    // The speech rate (-10 to 10) of a speed in words a minute, 150 being the normal rate.
    static int rateForSpeed(int wordsPerMinute);
};
