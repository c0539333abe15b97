#pragma once

#include "platform/SpeechVoice.h"

#include <QStringList>

// A speech voice for tests: records what it was asked to speak; the test drives the word and end events.
class FakeSpeechVoice final : public SpeechVoice
{
    Q_OBJECT

public:
    using SpeechVoice::SpeechVoice;

    QList<VoiceInfo> voices() const override { return m_voices; }
    bool setVoice(const QString &id, QString *errorMessage = nullptr) override;
    QString voice() const override { return m_voice; }
    void setRate(int rate) override { m_rate = rate; }
    int rate() const override { return m_rate; }
    void setVolume(int volume) override { m_volume = volume; }
    int volume() const override { return m_volume; }
    bool speak(const QString &text, QString *errorMessage = nullptr) override;
    void stop() override;
    bool isSpeaking() const override { return m_speaking; }
    bool speakToWaveFile(const QString &text,
        const QString &path,
        const WaveFormat &format = {},
        QString *errorMessage = nullptr) override;

    // Test controls.
    void setVoices(const QList<VoiceInfo> &voices) { m_voices = voices; }
    // Emits wordReached for every word of the text being spoken, then finished().
    void finishSpeaking();
    const QStringList &spoken() const { return m_spoken; }
    int stopCount() const { return m_stops; }

private:
    QList<VoiceInfo> m_voices { { QStringLiteral("en"), QStringLiteral("English"), QStringLiteral("en") },
        { QStringLiteral("cmn"), QStringLiteral("Chinese (Mandarin)"), QStringLiteral("cmn") } };
    QString m_voice = QStringLiteral("en");
    int m_rate = 0;
    int m_volume = 100;
    bool m_speaking = false;
    QString m_current;
    QStringList m_spoken;
    int m_stops = 0;
};
