#include "recording/MainWindowRepeatAfterHost.h"

#include "mainwindow/MainServices.h"
#include "mainwindow/SentenceSpeech.h"
#include "mainwindow/frmMarvolen.h"
#include "platform/SpeechVoice.h"
#include "platform/Timer.h"
#include "platform/characters/Character.h"
#include "platform/sound/ClipPlayer.h"

namespace {
constexpr int EnglishLanguageId = 1033;
}

RecordSet &MainWindowRepeatAfterHost::sentences()
{
    return m_window.rsSentence;
}

QString MainWindowRepeatAfterHost::sentenceEnglish() const
{
    return m_window.SentenceEnglish();
}

QString MainWindowRepeatAfterHost::recordFileName()
{
    return m_window.GetRecordFileName();
}

QString MainWindowRepeatAfterHost::bigScene() const
{
    return m_window.CurrentBigScene;
}

QString MainWindowRepeatAfterHost::smallScene() const
{
    return m_window.CurrentSmallScene;
}

int MainWindowRepeatAfterHost::speed() const
{
    return m_window.Speed;
}

bool MainWindowRepeatAfterHost::readRecordFirst() const
{
    return m_window.ReadRecordFirst;
}

void MainWindowRepeatAfterHost::setReadRecordFirst(bool on)
{
    m_window.ReadRecordFirst = on;
}

int MainWindowRepeatAfterHost::repeatTimes() const
{
    return m_window.RepeatTimes;
}

void MainWindowRepeatAfterHost::setRepeatTimes(int times)
{
    m_window.RepeatTimes = times;
}

QString MainWindowRepeatAfterHost::voiceClipPath() const
{
    return m_window.VoiceFile.isEmpty() ? QString() : m_window.VoiceClipPath();
}

RepeatAfterHost::ClipStretch MainWindowRepeatAfterHost::clipStretch() const
{
    const RecordSet &set = m_window.rsSentence;
    if (set.Eof() || set.Bof() || !set.hasField(QStringLiteral("Voicefrom")))
        return {};
    const SentenceSpeech::ClipRange range = SentenceSpeech::ClipBoundsOf(set);
    return { range.start, range.end };
}

void MainWindowRepeatAfterHost::playVoice(const QString &file, qint64 fromMs, qint64 toMs)
{
    m_window.PlayVoice(file, fromMs, toMs);
}

bool MainWindowRepeatAfterHost::englishVoiceSpeaksForCharacter() const
{
    Character *first = m_window.Character1.data();
    return first && m_window.EngVoice()
        && m_window.SapiVoiceCharacters.contains(QLatin1Char(',') + first->Name().toLower() + QLatin1Char(','));
}

void MainWindowRepeatAfterHost::speakEnglish(const QString &text)
{
    if (SpeechVoice *voice = m_window.EngVoice())
        voice->speak(text);
}

void MainWindowRepeatAfterHost::characterSpeaks(const QString &speedTag, const QString &text)
{
    Character *first = m_window.Character1.data();
    if (!first)
        return;
    first->setLanguageID(EnglishLanguageId);
    // The sentence cannot add speech tags of its own.
    m_window.Character1Request = first->Speak(speedTag + SentenceSpeech::SpeechText(text));
}

void MainWindowRepeatAfterHost::silenceSpeech()
{
    for (Character *c : { m_window.Character1.data(), m_window.Character2.data() }) {
        if (c)
            c->Stop();
    }
    if (ClipPlayer *clips = m_window.services().clips)
        clips->stop();
    if (SpeechVoice *voice = m_window.EngVoice())
        voice->stop();
}

void MainWindowRepeatAfterHost::stopCycle()
{
    m_window.tmrForeign->setEnabled(false);
    m_window.tmrForeignInterval->setEnabled(false);
}

void MainWindowRepeatAfterHost::resumeCycleOnCurrentRecord()
{
    m_window.forgetSentenceProgress();
    // The end step that was counting when the window opened belongs to another sentence: the cycle starts at its
    // show step on the sentence last shown.
    if (m_window.tmrForeignInterval->Enabled()) {
        m_window.tmrForeignInterval->setEnabled(false);
        m_window.tmrForeign->setEnabled(true);
    }
}

FloatingWindowHolder &MainWindowRepeatAfterHost::holder()
{
    return m_window.holds();
}
