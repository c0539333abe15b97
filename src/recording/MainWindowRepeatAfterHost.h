#pragma once

#include "mainwindow/FloatingWindowServices.h"
#include "recording/RepeatAfterHost.h"

class ClipPlayer;

// The floating window as the repeat-after window's host, over the window's groups of operations and the program's
// clip player.
class MainWindowRepeatAfterHost final : public RepeatAfterHost
{
public:
    MainWindowRepeatAfterHost(const FloatingWindowServices &window, ClipPlayer *clips)
        : m_scene(*window.sentences)
        , m_playback(*window.playback)
        , m_characters(*window.characters)
        , m_placement(*window.placement)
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
    SceneAndSentences &m_scene;
    PlaybackControl &m_playback;
    CharactersAndVoices &m_characters;
    WindowPlacement &m_placement;
    ClipPlayer *m_clips;
};
