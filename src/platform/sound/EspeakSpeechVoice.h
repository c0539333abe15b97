#pragma once

#include "platform/SpeechVoice.h"
#include "platform/sound/Mp3Settings.h"
#include "platform/sound/SoundMixer.h"

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

struct Utterance;

// A speech voice on espeak-ng. Each text is synthesised to PCM off the UI thread and then played through the
// mixer as a speech source; word events are raised when the mixer plays the word's first sample, so they follow
// what is heard, not what is synthesised.
class EspeakSpeechVoice final : public SpeechVoice
{
    Q_OBJECT

public:
    // The voice starts on the US English voice (or the first English one) at rate 0 and volume 100. Constructing
    // one starts the engine in the background (EspeakEngine::warmUp()); the voice is looked up at its first use.
    explicit EspeakSpeechVoice(SoundMixer &mixer, QObject *parent = nullptr);
    ~EspeakSpeechVoice() override;

    QList<VoiceInfo> voices() const override;
    bool setVoice(const QString &id, QString *errorMessage = nullptr) override;
    QString voice() const override;
    void setRate(int rate) override;
    int rate() const override { return m_rate; }
    void setVolume(int volume) override;
    int volume() const override { return m_volume; }
    bool speak(const QString &text, QString *errorMessage = nullptr) override;
    void stop() override;
    bool isSpeaking() const override { return m_speaking; }
    bool speakToWaveFile(const QString &text,
        const QString &path,
        const WaveFormat &format = {},
        QString *errorMessage = nullptr) override;
    // Speaks straight into an MP3 file with this voice, rate and volume, synchronously: the speech is encoded
    // while it is made and never held whole (SpeechToMp3). Setting cancel from another thread stops it, leaving
    // no file. On failure no file is left behind.
    bool speakToMp3File(const QString &text,
        const QString &path,
        const Mp3Settings &settings,
        const std::atomic<bool> *cancel = nullptr,
        QString *errorMessage = nullptr);

private:
    struct Job
    {
        std::atomic<bool> cancel { false };
        std::atomic<bool> done { false };
        std::thread thread;
    };

    void synthesised(quint64 generation, const std::shared_ptr<Utterance> &utterance, const QString &error);
    void mixerSourceFinished(SoundMixer::SourceId id);
    void wordHeard(quint64 generation, int position, int length);
    void cancelJobs();
    void reapJobs(bool wait);
    // Settles the starting voice, waiting for the engine's start if it is still running. Fills errorMessage with
    // the engine's message when there is no voice.
    const QString &currentVoice(QString *errorMessage = nullptr) const;

    SoundMixer &m_mixer;
    // Empty until the starting voice is settled (m_voiceSettled) or another one chosen.
    mutable QString m_voice;
    mutable bool m_voiceSettled = false;
    int m_rate = 0;
    int m_volume = 100;
    std::shared_ptr<std::atomic<float>> m_gain = std::make_shared<std::atomic<float>>(1.0f);
    bool m_speaking = false;
    quint64 m_generation = 0;
    SoundMixer::SourceId m_source = 0;
    std::vector<std::unique_ptr<Job>> m_jobs;

    friend class SpeechSource;
};
