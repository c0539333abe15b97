#pragma once

#include <QString>

class FloatingWindowHolder;
class RecordSet;

// What the repeat-after window uses of the floating window: its sentence set and scene, its playback settings
// and its voices. The program's host works through the floating window's operations (MainWindowRepeatAfterHost);
// tests pass a fake.
class RepeatAfterHost
{
public:
    virtual ~RepeatAfterHost() = default;

    // The sentence set the main cycle plays; the record it is left on is where the cycle goes on.
    virtual RecordSet &sentences() = 0;
    // The current record's English, as the cycle shows it (the learner's own library is stored plain).
    virtual QString sentenceEnglish() const = 0;
    // The learner's recording of the current record: the one name the main cycle also looks for.
    virtual QString recordFileName() = 0;
    virtual QString bigScene() const = 0;
    virtual QString smallScene() const = 0;
    // The speech rate (words a minute).
    virtual int speed() const = 0;

    virtual bool readRecordFirst() const = 0;
    virtual void setReadRecordFirst(bool on) = 0;
    virtual int repeatTimes() const = 0;
    virtual void setRepeatTimes(int times) = 0;

    // The model voice's sources: the scene's recorded-voice clip (empty when the scene has none) with the current
    // record's stretch of it, the English voice, and the first character.
    virtual QString voiceClipPath() const = 0;
    struct ClipStretch
    {
        qint64 start = 0;
        qint64 end = 0;
    };
    virtual ClipStretch clipStretch() const = 0;
    virtual void playVoice(const QString &file, qint64 fromMs, qint64 toMs) = 0;
    // Whether the first character's text is spoken by the English voice.
    virtual bool englishVoiceSpeaksForCharacter() const = 0;
    virtual void speakEnglish(const QString &text) = 0;
    // The first character speaks the text in English, with the speed tag (empty: its own rate) in front.
    virtual void characterSpeaks(const QString &speedTag, const QString &text) = 0;

    // Both characters stop, the recorded voice ends and the English voice is cut off.
    virtual void silenceSpeech() = 0;
    // The main cycle's timers off, so that no sentence is shown or spoken.
    virtual void stopCycle() = 0;
    // After the window has stepped through the set, the main cycle starts at its show step on the current record
    // (its end step, if it was counting, belongs to another sentence); a pause the learner set keeps it stopped.
    virtual void resumeCycleOnCurrentRecord() = 0;

    virtual FloatingWindowHolder &holder() = 0;
};
