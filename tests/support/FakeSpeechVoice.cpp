/*
 * Nothing here makes sound or writes a wave file: speak() keeps its text and stays speaking until
 * stop(), which emits no signal, or finishSpeaking(), which replays the text as word events.
 */
#include "support/FakeSpeechVoice.h"

#include <QRegularExpression>

bool FakeSpeechVoice::setVoice(const QString &id, QString *errorMessage)
{
    for (const VoiceInfo &v : std::as_const(m_voices)) {
        if (v.id == id) {
            m_voice = id;
            return true;
        }
    }
    if (errorMessage)
        *errorMessage = QStringLiteral("没有这个语音：%1").arg(id);
    return false;
}

bool FakeSpeechVoice::speak(const QString &text, QString *)
{
    m_spoken.append(text);
    m_current = text;
    m_speaking = true;
    return true;
}

void FakeSpeechVoice::stop()
{
    ++m_stops;
    m_speaking = false;
    m_current.clear();
}

bool FakeSpeechVoice::speakToWaveFile(const QString &text, const QString &, const WaveFormat &, QString *)
{
    m_spoken.append(text);
    return true;
}

void FakeSpeechVoice::finishSpeaking()
{
    if (!m_speaking)
        return;
    static const QRegularExpression word(QStringLiteral("\\S+"));
    const QString text = m_current;
    auto it = word.globalMatch(text);
    while (it.hasNext()) {
        const auto match = it.next();
        // Each event gives a start and a length in QString units: "Hi  you" gives (0, 2), then (4,
        // 3).
        emit wordReached(static_cast<int>(match.capturedStart()), static_cast<int>(match.capturedLength()));
    }
    // The state is cleared before finished(), so a slot that calls speak() from there keeps its
    // new text.
    m_speaking = false;
    m_current.clear();
    emit finished();
}
