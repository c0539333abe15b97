#include "platform/characters/SpeechTags.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

SpeechTags SpeechTags::parse(const QString &text)
{
    // "\Name=value\" as the character service takes it, and the speech engine's "\<volume level='n'>" whose
    // closing backslash some callers leave out.
    static const QRegularExpression controlTag(QStringLiteral("\\\\([A-Za-z]{2,4})=([^\\\\]*)\\\\"));
    static const QRegularExpression volumeMarkup(
        QStringLiteral("\\\\<volume\\s+level\\s*=\\s*['\"]?(\\d+)['\"]?\\s*/?>\\\\?"),
        QRegularExpression::CaseInsensitiveOption);

    SpeechTags tags;
    qsizetype pos = 0;
    for (;;) {
        constexpr auto anchored = QRegularExpression::AnchorAtOffsetMatchOption;
        auto match = controlTag.match(text, pos, QRegularExpression::NormalMatch, anchored);
        if (match.hasMatch()) {
            const QString name = match.captured(1).toLower();
            bool ok = false;
            const int value = match.captured(2).trimmed().toInt(&ok);
            if (ok && name == QLatin1String("spd"))
                tags.speed = std::clamp(value, 30, 500);
            else if (ok && name == QLatin1String("vol"))
                tags.volumePercent = static_cast<int>(std::lround(std::clamp(value, 0, 65535) * 100.0 / 65535.0));
            // Other tags of the same shape (pitch, emphasis...) are dropped rather than read out.
            pos += match.capturedLength(0);
            continue;
        }
        match = volumeMarkup.match(text, pos, QRegularExpression::NormalMatch, anchored);
        if (match.hasMatch()) {
            tags.volumePercent = std::clamp(match.captured(1).toInt(), 0, 100);
            pos += match.capturedLength(0);
            continue;
        }
        break;
    }
    tags.text = text.mid(pos);
    return tags;
}

int SpeechTags::rateForSpeed(int wordsPerMinute)
{
    // The speech rate scale is logarithmic: +10 is three times, -10 a third of the normal 150 words a minute.
    const double rate = 10.0 * std::log(std::max(wordsPerMinute, 1) / 150.0) / std::log(3.0);
    return std::clamp(static_cast<int>(std::lround(rate)), -10, 10);
}
