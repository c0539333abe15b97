#pragma once

#include <QString>

class QVariant;
class RecordSet;

// How the sentence cycle speaks a sentence and times it: the speech tags, the spoken text, the expected speaking
// time, the pause for a Chinese line, and where a recorded-voice sentence's clip lies. Pure functions of their
// arguments and the settings they name.
class SentenceSpeech
{
public:
    // The tags a character's speech starts with: its speed, and a silencing tag when reading aloud is off.
    static QString SpeechTag(int speed, bool readAloud, const QString &osVersionCode);
    // The silent tag of a character that only shows the text while a recording or clip sounds.
    static QString BalloonOnlyTag(const QString &osVersionCode);
    // Expected speaking time in milliseconds of an English text of length characters at speed words a minute,
    // before the caller's own addition and floor; 0 when speed is not positive.
    static double SpeakingTimeEstimate(qint64 length, int speed);
    // The pause in milliseconds for reading a Chinese line aloud.
    static qint64 ChineseReadingPause(const QString &chinese);
    // The text the Chinese voice reads for a Chinese line: an opening bracket (full or half width) read as a comma,
    // closing brackets and hyphens left out.
    static QString ChineseSpeechText(const QString &chinese);
    // The text a character speaks for an English line: "/" read as a blank, one leading label cut, and no
    // backslash left that the speech tags could take for a control sequence.
    static QString SpeechText(const QString &englishLine);
    // Start and end in milliseconds of a sentence's stretch of its recorded-voice file, from the stored columns.
    struct ClipRange
    {
        qint64 start = 0;
        qint64 end = 0;
    };
    static ClipRange ClipBounds(const QVariant &voiceFrom, const QVariant &voiceEnd);
    // The same from the current row of a set of sentences (its Voicefrom and VoiceEnd columns).
    static ClipRange ClipBoundsOf(const RecordSet &row);
    // The recorded-voice file of a recorded-voice set (its big scene) and a clip file; every name component
    // stays inside the voice folder.
    static QString VoiceClipPathOf(const QString &bigScene, const QString &voiceFile);
};
