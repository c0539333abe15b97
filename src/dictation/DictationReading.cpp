/*
 * Small calculations for reading sentences aloud: masking text, estimating and limiting times,
 * turning slider values into speeds and shuffling the order. No function keeps state between
 * calls; MakeReadOrder advances only the generator it is given.
 */
#include "dictation/DictationReading.h"

#include "platform/Runtime.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QtNumeric>

#include <algorithm>
#include <chrono>
#include <limits>

namespace DictationReading {

// Letters outside A to Z are upper-cased but stay readable, as do digits and marks: "It's 5"
// becomes "##'# 5".
QString LetterMask(const QString &text)
{
    QString mask;
    mask.reserve(text.size());
    for (const QChar c : text) {
        const QChar upper = c.toUpper();
        mask += (upper >= u'A' && upper <= u'Z') ? QChar(u'#') : upper;
    }
    return mask;
}

// A length of 20 at speed 180 gives 20 × 18000 / 180 = 2000.
qint64 SpeakingEstimate(qint64 length, int speed)
{
    if (speed <= 0 || length <= 0)
        return 0;
    return Runtime::roundHalfEven(static_cast<double>(length) * 18000.0 / speed);
}

qint64 ReadingInterval(qint64 readIntervalSeconds, qint64 voiceLength)
{
    // Limiting the seconds before the multiplication keeps the product from overflowing on a huge
    // setting.
    const qint64 seconds = std::clamp<qint64>(readIntervalSeconds, 0, MaximumIntervalMs / 1000);
    return std::clamp<qint64>(seconds * 1000 + std::max<qint64>(voiceLength, 0), 0, MaximumIntervalMs);
}

qint64 ClipVoiceLength(qint64 estimate, qint64 startMs, qint64 endMs)
{
    qint64 length = estimate;
    // Times in order replace the estimate, so 1000 to 3500 gives 2500. As the end is the later
    // one, an overflow can only be upwards and becomes the largest value.
    if (endMs > startMs && qSubOverflow(endMs, startMs, &length))
        length = std::numeric_limits<qint64>::max();
    return std::max(length, MinimumClipTimeMs);
}

QString SpeakerPrefix(const QString &englishLine, const QString &input)
{
    if (!input.isEmpty())
        return {};
    const qsizetype colon = englishLine.indexOf(QLatin1Char(':'));
    // The prefix includes the colon and may have nine characters at most, so a colon further into
    // the sentence is not taken for a speaker's.
    if (colon < 0 || colon + 1 > 9)
        return {};
    return englishLine.left(colon + 1);
}

QString SpeedTag(int speed)
{
    return QStringLiteral("\\Spd=%1\\").arg(speed);
}

int SpeedFromSlider(int sliderValue)
{
    return std::clamp(sliderValue, SliderMinimum, SliderMaximum) * 8 + 140;
}

std::optional<int> SliderFromSetting(const QString &stored)
{
    bool ok = false;
    const int value = stored.trimmed().toInt(&ok);
    // A stored value out of range is rejected, whereas SpeedFromSlider moves it to the nearest
    // end.
    if (!ok || value < SliderMinimum || value > SliderMaximum)
        return std::nullopt;
    return value;
}

QList<int> MakeReadOrder(int n, bool random, QRandomGenerator &generator)
{
    QList<int> order;
    if (n <= 0)
        return order;
    order.reserve(n);
    for (int i = 0; i < n; ++i)
        order.append(i + 1);
    if (!random)
        return order;
    // Fisher-Yates from the back: each place takes one of the numbers not yet placed, the last one included.
    for (int i = n - 1; i > 0; --i) {
        const auto j = static_cast<int>(generator.bounded(static_cast<quint32>(i + 1)));
        std::swap(order[i], order[j]);
    }
    return order;
}

quint64 FineClockSeed()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<quint64>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count())
        ^ static_cast<quint64>(QDateTime::currentMSecsSinceEpoch());
}

} // namespace DictationReading
