/*
 * Turns text into audible speech or into a sound file. speak() starts a worker thread that
 * synthesises and converts the text; the result is posted back to the voice's own thread, where
 * synthesised() hands it to the mixer as a SpeechSource. Word marks and the end of playback come
 * back the same way, as calls on the voice that emit signals. Each speak() and stop() raises
 * m_generation, so a late result or word of an earlier speech is recognised and dropped. The two
 * file functions bypass all this and work synchronously on the calling thread.
 */
#include "platform/sound/EspeakSpeechVoice.h"

#include "platform/sound/EspeakEngine.h"
#include "platform/sound/SpeechToMp3.h"

#include <QMetaObject>

#include <algorithm>

// Plays one synthesised text (already at the mixer's rate, stereo) and reports each word as its first sample is
// rendered.
class SpeechSource final : public MixerSource
{
public:
    SpeechSource(std::shared_ptr<Utterance> utterance,
        std::shared_ptr<std::atomic<float>> gain,
        EspeakSpeechVoice *owner,
        quint64 generation)
        : m_utterance(std::move(utterance))
        , m_gain(std::move(gain))
        , m_owner(owner)
        , m_generation(generation)
    { }

    int render(float *out, int frames) override
    {
        const PcmAudio &audio = m_utterance->audio;
        const qint64 total = audio.frames();
        // At the end of the text fewer frames remain than were asked for: with 1000 in total, 900
        // played and 512 wanted, n is 100. The next call gives 0.
        const int n = static_cast<int>(std::min<qint64>(frames, total - m_position));
        // Read once per block, so a volume change is heard from the next block on and the gain
        // stays constant within one.
        const float gain = m_gain->load();
        const float *src = audio.samples.data() + m_position * SoundMixer::Channels;
        for (int i = 0; i < n * SoundMixer::Channels; ++i)
            out[i] = src[i] * gain;
        // Exclusive end of this block. A word whose frame equals end belongs to the next block, so
        // no word is reported twice.
        const qint64 end = m_position + n;
        const auto &words = m_utterance->words;
        // The owner outlives every render: its destructor removes this source from the mixer first.
        while (m_nextWord < words.size() && words[m_nextWord].frame < end) {
            const SpokenWord word = words[m_nextWord++];
            EspeakSpeechVoice *owner = m_owner;
            const quint64 generation = m_generation;
            // Queued, so the word is handled on the owner's thread and rendering does not wait for
            // it.
            QMetaObject::invokeMethod(
                owner,
                [owner, generation, word] {
                    owner->wordHeard(generation, word.position, word.length);
                },
                Qt::QueuedConnection);
        }
        m_position = end;
        return std::max(n, 0);
    }

private:
    std::shared_ptr<Utterance> m_utterance;
    // Shared with the voice, which lets setVolume() act on speech that is already playing.
    std::shared_ptr<std::atomic<float>> m_gain;
    EspeakSpeechVoice *m_owner;
    quint64 m_generation;
    qint64 m_position = 0;
    size_t m_nextWord = 0;
};

EspeakSpeechVoice::EspeakSpeechVoice(SoundMixer &mixer, QObject *parent)
    : SpeechVoice(parent)
    , m_mixer(mixer)
{
    // The engine starts at its first use, or earlier on a worker thread when the program calls
    // EspeakEngine::warmUp() at a moment it has to spare.
    connect(&m_mixer, &SoundMixer::sourceFinished, this, &EspeakSpeechVoice::mixerSourceFinished);
}

EspeakSpeechVoice::~EspeakSpeechVoice()
{
    // Cancelling comes first, so that the join that follows need not wait for whole texts to be
    // synthesised.
    cancelJobs();
    reapJobs(true);
    if (m_source != 0)
        m_mixer.removeSource(m_source);
}

QList<VoiceInfo> EspeakSpeechVoice::voices() const
{
    return EspeakEngine::voices();
}

const QString &EspeakSpeechVoice::currentVoice(QString *errorMessage) const
{
    if (!m_voiceSettled) {
        QString engineError;
        if (EspeakEngine::voices(&engineError).isEmpty()) {
            // Not settled: the engine may come up later (it is retried), and the message says why there is none.
            if (errorMessage)
                *errorMessage = engineError.isEmpty() ? QStringLiteral("没有安装可用的语音。") : engineError;
            return m_voice;
        }
        for (const QString &candidate :
            { QStringLiteral("gmw/en-US"), QStringLiteral("en-us"), QStringLiteral("en") }) {
            if (const auto id = EspeakEngine::resolveVoice(candidate)) {
                m_voice = *id;
                break;
            }
        }
        // Settled even if no candidate matched; m_voice then stays empty and each later call
        // reports that there is no voice until setVoice() picks one.
        m_voiceSettled = true;
    }
    if (m_voice.isEmpty() && errorMessage)
        *errorMessage = QStringLiteral("没有安装可用的语音。");
    return m_voice;
}

QString EspeakSpeechVoice::voice() const
{
    return currentVoice();
}

bool EspeakSpeechVoice::setVoice(const QString &id, QString *errorMessage)
{
    const auto resolved = EspeakEngine::resolveVoice(id);
    if (!resolved) {
        if (errorMessage)
            *errorMessage = QStringLiteral("找不到语音：%1").arg(id);
        return false;
    }
    m_voice = *resolved;
    // Keeps currentVoice() from replacing the chosen voice with the English default.
    m_voiceSettled = true;
    return true;
}

void EspeakSpeechVoice::setRate(int rate)
{
    m_rate = std::clamp(rate, -10, 10);
}

void EspeakSpeechVoice::setVolume(int volume)
{
    m_volume = std::clamp(volume, 0, 100);
    m_gain->store(static_cast<float>(m_volume) / 100.0f);
}

bool EspeakSpeechVoice::speak(const QString &text, QString *errorMessage)
{
    // Runs before any check, so earlier speech is cut off even when this call then fails.
    stop();
    reapJobs(false);
    if (text.trimmed().isEmpty()) {
        if (errorMessage)
            *errorMessage = QStringLiteral("没有可朗读的内容。");
        return false;
    }
    const QString voiceId = currentVoice(errorMessage);
    if (voiceId.isEmpty())
        return false;
    const quint64 generation = ++m_generation;
    const QString spoken = EspeakEngine::textForVoice(text, voiceId);
    // A text such as "你好" becomes blanks alone and takes this branch, while "你好 ok" keeps its
    // letters and is synthesised. A text that was not altered, such as "...", goes to the engine
    // whatever it holds.
    if (spoken != text && std::none_of(spoken.cbegin(), spoken.cend(), [](QChar c) {
            return c.isLetterOrNumber();
        })) {
        // All there was to say is Chinese this voice passes over: it is heard as silence, and finishes as any
        // other speech does so that whoever waits for it goes on.
        m_speaking = true;
        // Queued so that finished() arrives after speak() has returned. A stop() or new speak() in
        // between changes the generation and suppresses it.
        QMetaObject::invokeMethod(
            this,
            [this, generation] {
                if (generation != m_generation || !m_speaking)
                    return;
                m_speaking = false;
                emit finished();
            },
            Qt::QueuedConnection);
        return true;
    }
    auto job = std::make_unique<Job>();
    Job *raw = job.get();
    const int wpm = EspeakEngine::wordsPerMinute(m_rate);
    // The destructor joins this thread before the object goes, so posting to this is safe.
    raw->thread = std::thread([this, raw, text, voiceId, wpm, generation] {
        QString error;
        auto result = EspeakEngine::synthesise(text, voiceId, wpm, &raw->cancel, &error);
        std::shared_ptr<Utterance> utterance;
        if (result) {
            utterance = std::make_shared<Utterance>();
            const int sourceRate = result->audio.sampleRate;
            utterance->audio = WaveFile::convert(result->audio, SoundMixer::SampleRate, SoundMixer::Channels);
            utterance->words = std::move(result->words);
            // Marks are moved from the engine's rate to the mixer's, multiplying first to keep
            // precision: from 22050 Hz to 44100 Hz, frame 11025 would become 22050.
            for (SpokenWord &word : utterance->words)
                word.frame = word.frame * SoundMixer::SampleRate / sourceRate;
        }
        // A cancelled job posts nothing. If the cancel comes just after this test, the generation
        // check in synthesised() still discards the result.
        if (!raw->cancel.load()) {
            QMetaObject::invokeMethod(
                this,
                [this, generation, utterance, error] {
                    synthesised(generation, utterance, error);
                },
                Qt::QueuedConnection);
        }
        // Set last, so that a join by reapJobs(false) has next to nothing left to wait for.
        raw->done = true;
    });
    // The job lives on the heap, so the pointer held by the thread stays valid when the vector
    // grows.
    m_jobs.push_back(std::move(job));
    m_speaking = true;
    return true;
}

void EspeakSpeechVoice::stop()
{
    // Only asks the threads to end and does not join them, so stopping does not block; a later
    // speak() or the destructor collects them.
    cancelJobs();
    ++m_generation;
    if (m_source != 0) {
        m_mixer.removeSource(m_source);
        m_source = 0;
    }
    m_speaking = false;
}

bool EspeakSpeechVoice::speakToWaveFile(
    const QString &text, const QString &path, const WaveFormat &format, QString *errorMessage)
{
    const QString voiceId = currentVoice(errorMessage);
    if (voiceId.isEmpty())
        return false;
    auto utterance =
        EspeakEngine::synthesise(text, voiceId, EspeakEngine::wordsPerMinute(m_rate), nullptr, errorMessage);
    if (!utterance)
        return false;
    // File output applies the volume here, as no mixer source is involved.
    const float gain = m_gain->load();
    if (gain != 1.0f) {
        for (float &s : utterance->audio.samples)
            s *= gain;
    }
    return WaveFile::write(
        path, utterance->audio, format.sampleRate, format.bitsPerSample, format.channels, errorMessage);
}

bool EspeakSpeechVoice::speakToMp3File(const QString &text,
    const QString &path,
    const Mp3Settings &settings,
    const std::atomic<bool> *cancel,
    QString *errorMessage)
{
    const QString voiceId = currentVoice(errorMessage);
    if (voiceId.isEmpty())
        return false;
    SpeechToMp3::Request request;
    request.text = text;
    request.voiceId = voiceId;
    request.wordsPerMinute = EspeakEngine::wordsPerMinute(m_rate);
    request.gain = m_gain->load();
    request.settings = settings;
    return SpeechToMp3::write(request, path, cancel, errorMessage);
}

void EspeakSpeechVoice::synthesised(
    quint64 generation, const std::shared_ptr<Utterance> &utterance, const QString &error)
{
    // Also keeps a superseded text from being added to the mixer over the current one.
    if (generation != m_generation || !m_speaking)
        return;
    if (!utterance) {
        m_speaking = false;
        emit failed(error);
        return;
    }
    m_source =
        m_mixer.addSource(SoundKind::Speech, std::make_shared<SpeechSource>(utterance, m_gain, this, generation));
}

void EspeakSpeechVoice::mixerSourceFinished(SoundMixer::SourceId id)
{
    // Zero stands for no source, and an id other than m_source belongs to a speech already
    // replaced or to another sound.
    if (id == 0 || id != m_source)
        return;
    m_source = 0;
    m_speaking = false;
    emit finished();
}

void EspeakSpeechVoice::wordHeard(quint64 generation, int position, int length)
{
    if (generation == m_generation && m_speaking)
        emit wordReached(position, length);
}

void EspeakSpeechVoice::cancelJobs()
{
    for (auto &job : m_jobs)
        job->cancel = true;
}

void EspeakSpeechVoice::reapJobs(bool wait)
{
    for (auto it = m_jobs.begin(); it != m_jobs.end();) {
        if (wait || (*it)->done.load()) {
            // A std::thread destroyed while still joinable terminates the program, so the join
            // must precede the erase.
            if ((*it)->thread.joinable())
                (*it)->thread.join();
            it = m_jobs.erase(it);
        } else {
            ++it;
        }
    }
}
