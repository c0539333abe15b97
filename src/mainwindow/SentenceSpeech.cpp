/*
 * Prepares what is needed to speak a sentence: engine tags for speed and volume, cleaned Chinese
 * and English text, time estimates, and the bounds and path of a recorded clip. The functions work
 * from their arguments and share no changing state, so they can be called in any order. Clip
 * bounds pass from a record through ClipBoundsOf to ClipBounds, which does the decoding.
 */
#include "mainwindow/SentenceSpeech.h"

#include "library/PathRules.h"
#include "platform/CodePage.h"
#include "platform/DataFolder.h"
#include "platform/Runtime.h"
#include "platform/database/RecordSet.h"
#include "startup/ModPublic.h"

#include <QVariant>

#include <cmath>

namespace {

// Accepts ASCII digits only, so a full-width digit does not count as a sentence number in
// SpeechText.
bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

QString SentenceSpeech::SpeechTag(int speed, bool readAloud, const QString &osVersionCode)
{
    // The speed tag comes first in both cases; the volume tag follows only when the sentence is
    // not to be read aloud, in the form chosen by the version code.
    QString tag = QStringLiteral("\\Spd=%1\\").arg(speed);
    if (!readAloud)
        tag +=
            osVersionCode == QLatin1String("6") ? QStringLiteral("\\<volume level='0'>") : QStringLiteral("\\Vol=1\\");
    return tag;
}

QString SentenceSpeech::BalloonOnlyTag(const QString &osVersionCode)
{
    return osVersionCode == QLatin1String("6") ? QStringLiteral("\\Spd=140\\\\<volume level='0'>\\")
                                               : QStringLiteral("\\Spd=140\\\\Vol=1\\");
}

double SentenceSpeech::SpeakingTimeEstimate(qint64 length, int speed)
{
    // Zero or negative speed gives 0 instead of a division. Otherwise length 10 at speed 150 gives
    // 10 * 18000 / 150 = 1200.
    if (speed <= 0)
        return 0;
    return static_cast<double>(length * 1000 * 18) / speed;
}

qint64 SentenceSpeech::ChineseReadingPause(const QString &chinese)
{
    static const QString countedMarks = QStringLiteral("，。！？；");
    qint64 pause = 2000 + 125 * static_cast<qint64>(chinese.size());
    qint64 counter = 0;
    for (QChar c : chinese) {
        const bool doubleByte = CodePage::isDoubleByte(c);
        if ((c != QLatin1Char(' ') && !doubleByte) || countedMarks.contains(c))
            ++counter;
        // The counter is added again for every later character, so an early mark lengthens the
        // pause more than a late one. For "你，好", with both characters double-byte, the base is
        // 2000 + 375, the comma adds 125 and the character after it another 125: 2625.
        pause += 125 * counter;
    }
    return pause;
}

QString SentenceSpeech::ChineseSpeechText(const QString &chinese)
{
    // An opening bracket becomes a comma and a closing one vanishes, so "好（吗）" is spoken as "好,吗".
    QString text = ModPublic::ReplaceAll(chinese, QStringLiteral("（"), QStringLiteral(","));
    text = ModPublic::ReplaceAll(text, QStringLiteral("）"), QString());
    text = ModPublic::ReplaceAll(text, QStringLiteral(")"), QString());
    text = ModPublic::ReplaceAll(text, QStringLiteral("("), QStringLiteral(","));
    return ModPublic::ReplaceAll(text, QStringLiteral("-"), QString());
}

QString SentenceSpeech::SpeechText(const QString &englishLine)
{
    QString text = englishLine;
    text.replace(QLatin1Char('/'), QLatin1Char(' '));
    // A sentence that began with "\Vol=0\" or "\Spd=500\" would otherwise steer the character's voice.
    text.replace(QLatin1Char('\\'), QLatin1Char(' '));
    // Past the end this gives a null character, which matches none of the tests below, so short or
    // empty lines need no length check.
    const auto at = [&text](qsizetype i) {
        return i < text.size() ? text.at(i) : QChar();
    };
    // Removes one leading speaker mark or number: "A:Hello" and "1.Hello" lose two characters,
    // "12.Hello" three. "A.Hello" stays whole because a full stop counts only after digits.
    if (at(1) == QLatin1Char(':') || at(1) == QChar(0xFF1A) || (at(1) == QLatin1Char('.') && isDigit(at(0))))
        text.remove(0, 2);
    else if (at(2) == QLatin1Char('.') && isDigit(at(0)) && isDigit(at(1)))
        text.remove(0, 3);
    return text;
}

SentenceSpeech::ClipRange SentenceSpeech::ClipBoundsOf(const RecordSet &row)
{
    return ClipBounds(row.Fields(QStringLiteral("Voicefrom")), row.Fields(QStringLiteral("VoiceEnd")));
}

SentenceSpeech::ClipRange SentenceSpeech::ClipBounds(const QVariant &voiceFrom, const QVariant &voiceEnd)
{
    // The recorded-voice sets store their bounds in milliseconds: divisor 1, both offsets 0. Every reader of clip
    // bounds goes through here.
    constexpr double divisor = 1.0;
    constexpr double startOffset = 0.0;
    constexpr double endOffset = 0.0;
    const auto decode = [](const QVariant &stored, double offset) -> qint64 {
        bool ok = false;
        const double value = stored.isNull() ? 0.0 : stored.toDouble(&ok);
        // Null, non-numeric and non-finite values become 0, as do values outside the 32-bit range
        // below. Each bound is decoded by itself, so one may be 0 while the other is kept.
        if (!ok || !std::isfinite(value))
            return 0;
        const double ms = value / divisor - offset;
        if (ms > 2147483647.0 || ms < -2147483648.0)
            return 0;
        // Halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4.
        return Runtime::roundHalfEven(ms);
    };
    return { decode(voiceFrom, startOffset), decode(voiceEnd, endOffset) };
}

QString SentenceSpeech::VoiceClipPathOf(const QString &bigScene, const QString &voiceFile)
{
    return PathRules::voiceClipPath(DataFolder::filePath(QStringLiteral("voice")), bigScene, voiceFile);
}
