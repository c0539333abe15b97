#pragma once

#include <QList>
#include <QString>

#include <optional>

class QRandomGenerator;

// The arithmetic of dictation's reading timer and the reading order, apart from the window so it can be tested
// alone. Times are full-width milliseconds.
namespace DictationReading {

// A clip of recorded voice gives the learner at least this long before the next reading.
inline constexpr qint64 MinimumClipTimeMs = 4000;
// No pause between two readings is longer than this, whatever the settings and the sentence say.
inline constexpr qint64 MaximumIntervalMs = 10 * 60 * 1000;

// The letter mask of a text: every letter A to Z (either case) becomes "#", every other character is kept upper-
// cased. "I'm OK, 2 times." gives "#'# ##, 2 #####.".
QString LetterMask(const QString &text);

// The speaking-time estimate in milliseconds of an English text of length characters at speed: length × 18000 /
// speed, rounded half to even; 0 when speed is not positive.
qint64 SpeakingEstimate(qint64 length, int speed);

// The pause before the next reading: the read interval in seconds plus the speaking time, between 0 and
// MaximumIntervalMs.
qint64 ReadingInterval(qint64 readIntervalSeconds, qint64 voiceLength);

// The speaking time of a sentence played from its clip: the clip's length when its end lies after its start,
// else the estimate; at least MinimumClipTimeMs.
qint64 ClipVoiceLength(qint64 estimate, qint64 startMs, qint64 endMs);

// The speaker's name with its colon that is typed into an empty input box for a recorded-voice sentence: the
// English line up to its first ":" when that colon is among its first nine characters; empty otherwise or when
// the input box already holds text.
QString SpeakerPrefix(const QString &englishLine, const QString &input);

// The speed tag put before every text the character speaks, e.g. "\Spd=140\".
QString SpeedTag(int speed);

// The speech speed of a speed slider position: 60 at −10, 140 at 0, 220 at 10.
int SpeedFromSlider(int sliderValue);
inline constexpr int SliderMinimum = -10;
inline constexpr int SliderMaximum = 10;
// A stored slider position: a whole number from −10 to 10; nothing for anything else.
std::optional<int> SliderFromSetting(const QString &stored);

// The reading order of a material of n sentences: the record numbers 1 to n, in order, or shuffled so that
// every order is equally likely (Fisher-Yates).
QList<int> MakeReadOrder(int n, bool random, QRandomGenerator &generator);
// A seed from a fine clock, so two materials loaded within one second are shuffled differently.
quint64 FineClockSeed();

} // namespace DictationReading
