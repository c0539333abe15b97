#pragma once

#include "recording/RepeatAfterHost.h"

class frmMarvolen;

// The floating window as the repeat-after window's host.
class MainWindowRepeatAfterHost final : public RepeatAfterHost
{
public:
    explicit MainWindowRepeatAfterHost(frmMarvolen &window)
        : m_window(window)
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
    frmMarvolen &m_window;
};
