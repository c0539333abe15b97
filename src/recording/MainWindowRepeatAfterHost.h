#pragma once

#include "mainwindow/FloatingWindowServices.h"
#include "recording/RepeatAfterHost.h"

class ClipPlayer;

// The floating window as the repeat-after window's host: the learner's study (the sentence, the scene, the reading
// choices and the cycle), the window's recorded voice and characters, the holds on it and the program's clip player.
class MainWindowRepeatAfterHost final : public RepeatAfterHost
{
public:
    MainWindowRepeatAfterHost(StudySession &session,
        PlaybackControl &playback,
        CharactersAndVoices &characters,
        FloatingWindowHolder &holds,
        ClipPlayer *clips)
        : m_session(session)
        , m_playback(playback)
        , m_characters(characters)
        , m_holds(holds)
        , m_clips(clips)
    { }

    RecordSet &sentences() override;
    QString sentenceEnglish() const override;
    QString recordFileName() override;
    QString bigScene() const override;
    QString smallScene() const override;
    int speed() const override;
    bool readRecordFirst() const override;
    void setReadRecordFirst(bool on) override;
    int repeatTimes() const override;
    void setRepeatTimes(int times) override;
    QString voiceClipPath() const override;
    ClipStretch clipStretch() const override;
    void playVoice(const QString &file, qint64 fromMs, qint64 toMs) override;
    bool englishVoiceSpeaksForCharacter() const override;
    void speakEnglish(const QString &text) override;
    void characterSpeaks(const QString &speedTag, const QString &text) override;
    void silenceSpeech() override;
    void stopCycle() override;
    void resumeCycleOnCurrentRecord() override;
    FloatingWindowHolder &holder() override;

private:
    StudySession &m_session;
    PlaybackControl &m_playback;
    CharactersAndVoices &m_characters;
    FloatingWindowHolder &m_holds;
    ClipPlayer *m_clips;
};
