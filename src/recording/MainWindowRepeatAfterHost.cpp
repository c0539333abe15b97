/*
 * Adapts the study session, the playback control, the characters and voices and the clip player to
 * the single interface the repeat-after window calls. Settings, scene names and the sentence set
 * are forwarded straight to the session, so changes made here reach the main cycle as well. The
 * host owns none of these objects, and they must outlive it. Its own logic lies in picking the
 * voice clip, in the speech calls and in restarting the cycle.
 */
#include "recording/MainWindowRepeatAfterHost.h"

#include "mainwindow/SentenceSpeech.h"
#include "mainwindow/StudySession.h"
#include "platform/SpeechVoice.h"
#include "platform/characters/Character.h"
#include "platform/database/RecordSet.h"
#include "platform/sound/ClipPlayer.h"

namespace {
// The Windows language id of US English (hexadecimal 0409).
constexpr int EnglishLanguageId = 1033;
}

RecordSet &MainWindowRepeatAfterHost::sentences()
{
    return m_session.sentences();
}

QString MainWindowRepeatAfterHost::sentenceEnglish() const
{
    return m_session.SentenceEnglish();
}

QString MainWindowRepeatAfterHost::recordFileName()
{
    return m_session.GetRecordFileName();
}

QString MainWindowRepeatAfterHost::bigScene() const
{
    return m_session.bigScene();
}

QString MainWindowRepeatAfterHost::smallScene() const
{
    return m_session.smallScene();
}

int MainWindowRepeatAfterHost::speed() const
{
    return m_session.playbackOptions().speed;
}

bool MainWindowRepeatAfterHost::readRecordFirst() const
{
    return m_session.playbackOptions().readRecordFirst;
}

void MainWindowRepeatAfterHost::setReadRecordFirst(bool on)
{
    m_session.setReadRecordFirst(on);
}

int MainWindowRepeatAfterHost::repeatTimes() const
{
    return m_session.playbackOptions().repeatTimes;
}

void MainWindowRepeatAfterHost::setRepeatTimes(int times)
{
    m_session.setRepeatTimes(times);
}

// The session is asked for a path only when a voice file is set, so an empty result means there is
// no clip.
QString MainWindowRepeatAfterHost::voiceClipPath() const
{
    return m_session.voiceFile().isEmpty() ? QString() : m_session.VoiceClipPath();
}

RepeatAfterHost::ClipStretch MainWindowRepeatAfterHost::clipStretch() const
{
    const RecordSet &set = m_session.sentences();
    // Without a current record, or in a set lacking this column, the stretch is 0 to 0.
    if (set.Eof() || set.Bof() || !set.hasField(QStringLiteral("Voicefrom")))
        return {};
    const SentenceSpeech::ClipRange range = SentenceSpeech::ClipBoundsOf(set);
    return { range.start, range.end };
}

void MainWindowRepeatAfterHost::playVoice(const QString &file, qint64 fromMs, qint64 toMs)
{
    m_playback.PlayVoice(file, fromMs, toMs);
}

bool MainWindowRepeatAfterHost::englishVoiceSpeaksForCharacter() const
{
    Character *first = m_characters.character1();
    // The order matters: the pointer is tested before it is passed on.
    return first && m_characters.EngVoice() && m_characters.speaksWithEnglishVoice(first);
}

void MainWindowRepeatAfterHost::speakEnglish(const QString &text)
{
    if (SpeechVoice *voice = m_characters.EngVoice())
        voice->speak(text);
}

void MainWindowRepeatAfterHost::characterSpeaks(const QString &speedTag, const QString &text)
{
    Character *first = m_characters.character1();
    if (!first)
        return;
    // The language is set before Speak, so that it is in force for this text.
    first->setLanguageID(EnglishLanguageId);
    // The sentence cannot add speech tags of its own.
    m_characters.setCharacter1Request(first->Speak(speedTag + SentenceSpeech::SpeechText(text)));
}

void MainWindowRepeatAfterHost::silenceSpeech()
{
    // Either character, the clip player and the English voice may be missing; each is tested by
    // itself, so one gap does not keep the others from being stopped.
    for (Character *c : { m_characters.character1(), m_characters.character2() }) {
        if (c)
            c->Stop();
    }
    if (m_clips)
        m_clips->stop();
    if (SpeechVoice *voice = m_characters.EngVoice())
        voice->stop();
}

void MainWindowRepeatAfterHost::stopCycle()
{
    m_session.stopCycle();
}

void MainWindowRepeatAfterHost::resumeCycleOnCurrentRecord()
{
    // Progress is forgotten in both cases, but the steps change only if the end step was on;
    // otherwise they stay as they were.
    m_session.forgetSentenceProgress();
    // The end step that was counting when the window opened belongs to another sentence: the cycle starts at its
    // show step on the sentence last shown.
    if (m_session.cycleSteps().endStep)
        m_session.setCycleSteps({ .showStep = true, .endStep = false });
}

FloatingWindowHolder &MainWindowRepeatAfterHost::holder()
{
    return m_holds;
}
