#include "mainwindow/StudySession.h"

#include "library/LibraryConnections.h"
#include "library/PathRules.h"
#include "library/PlayOrder.h"
#include "library/SceneCatalog.h"
#include "library/SceneKind.h"
#include "mainwindow/SentenceSpeech.h"
#include "mainwindow/ShellHost.h"
#include "platform/CodePage.h"
#include "platform/DataFolder.h"
#include "platform/Runtime.h"
#include "platform/Timer.h"
#include "platform/database/Connection.h"
#include "platform/sound/ClipPlayer.h"
#include "startup/ModPublic.h"

#include <QFileInfo>
#include <QScopeGuard>

#include <algorithm>

namespace {

// The floor of the expected speaking time, and the shortest pause between two show steps: a timer interval of 0
// would never fire and the cycle would stand still.
constexpr qint64 MinimumWaitMs = 2500;
constexpr qint64 MinimumPauseMs = 10;

} // namespace

StudySession::StudySession(StudyView &view, std::function<SceneLists *()> loadedSceneLists, QObject *parent)
    : QObject(parent)
    , m_view(view)
    , m_library(std::make_unique<LibraryConnections>(DataFolder::path()))
    , m_playOrder(std::make_unique<PlayOrder>())
    , m_loadedSceneLists(std::move(loadedSceneLists))
    , m_sceneSets(std::make_unique<SceneSets>(*m_library, m_loadedSceneLists))
    , m_showStep(new Timer(this))
    , m_endStep(new Timer(this))
{
    m_showStep->setEnabled(false);
    m_endStep->setEnabled(false);
    connect(m_showStep, &Timer::timeout, this, &StudySession::runShowStep);
    connect(m_endStep, &Timer::timeout, this, &StudySession::runEndStep);
}

StudySession::~StudySession() = default;

// ==== The libraries, the scene and its sentence set ====

Connection &StudySession::cnMain()
{
    return m_library->cnMain();
}

Connection &StudySession::cnMyText()
{
    return m_library->cnMyText();
}

Connection &StudySession::cnVoiceText()
{
    return m_library->cnVoiceText();
}

bool StudySession::VoiceTextDataOld() const
{
    return m_library->VoiceTextDataOld();
}

void StudySession::setScene(const QString &bigScene, const QString &smallScene)
{
    CurrentBigScene = bigScene;
    CurrentSmallScene = smallScene;
    emit sceneChanged();
}

qint64 StudySession::PlayOrderPos() const
{
    return m_playOrder->PlayOrderPos();
}

void StudySession::setPlayOrderPos(qint64 position)
{
    m_playOrder->setPlayOrderPos(position);
}

void StudySession::RandomNumberGenerate(qint64 count)
{
    m_playOrder->RandomNumberGenerate(count, ReadRandom);
}

QString StudySession::VoiceClipPath() const
{
    return SentenceSpeech::VoiceClipPathOf(CurrentBigScene, VoiceFile);
}

QString StudySession::GetRecordFileName()
{
    return recordFileName(SentenceEnglish());
}

QString StudySession::recordFileName(const QString &english) const
{
    // The name comes from the sentence's own text, not from the displayed line (which the phonetic line pads
    // with blanks), so switching the phonetics never loses a recording. Without a current record there is none.
    // The repeat-after window files its recordings by this same name, so the cycle finds them.
    if (rsSentence.Eof() || rsSentence.Bof())
        return {};
    const qint64 orderNo = rsSentence.Fields(QStringLiteral("OrderNo")).toLongLong();
    return PathRules::recordingFilePath(DataFolder::filePath(QStringLiteral("Record")),
        CurrentBigScene,
        CurrentSmallScene,
        PathRules::recordingNumber(orderNo, rsSentence.AbsolutePosition()),
        CodePage::leftChars(english, 30))
        .value_or(QString());
}

QString StudySession::SentenceEnglish() const
{
    if (rsSentence.Eof() || rsSentence.Bof())
        return {};
    // The learner's own library stores plain text; every other library stores it scrambled.
    if (SceneKind::kindOf(CurrentBigScene) == SceneKind::Kind::MyText)
        return rsSentence.text(QStringLiteral("English"));
    return ModPublic::UnscrambleText(rsSentence.bytes(QStringLiteral("English")));
}

QString StudySession::SentenceChinese() const
{
    if (rsSentence.Eof() || rsSentence.Bof())
        return {};
    switch (SceneKind::kindOf(CurrentBigScene)) {
    case SceneKind::Kind::MyText:
        return rsSentence.text(QStringLiteral("Chinese"));
    case SceneKind::Kind::Lesson:
        return LessonChineseLine;
    default:
        break;
    }
    return ModPublic::UnscrambleText(rsSentence.bytes(QStringLiteral("Chinese")));
}

void StudySession::playScene(SceneSets::Choice choice)
{
    rsSentence = std::move(choice.set);
    rsSentence.MoveFirst();
    forgetSentenceProgress();
    VoiceFile = choice.voiceFile;
    CurrentBigScene = choice.bigScene;
    CurrentSmallScene = choice.smallScene;
    emit sceneChanged();
}

void StudySession::startShuffledOrder()
{
    RandomNumberGenerate(rsSentence.RecordCount());
    PlayOrder::moveToRecord(rsSentence, playOrder().at(0));
}

void StudySession::restartSentenceSet()
{
    if (ReadRandom)
        RandomNumberGenerate(rsSentence.RecordCount());
    else
        rsSentence.MoveFirst();
    forgetSentenceProgress();
}

void StudySession::OpenCurrentScene()
{
    RecordSet set;
    QString clip;
    const bool playable =
        sceneSets().openSceneSet(CurrentBigScene, CurrentSmallScene, SceneSets::Entry::StartUp, &m_view, set, clip);
    if (!playable && !sceneSets().isRefusedForOldData(CurrentBigScene)) {
        // The set could not be opened at all (its library failed): a repaired library plays it again, so the
        // stored choice stays. A scene without sentences or refused for old data is replaced for good.
        m_keptBigScene = CurrentBigScene;
        m_keptSmallScene = CurrentSmallScene;
    }
    if (!playable || set.RecordCount() == 0) {
        // Whatever failed, the program starts with the default scene rather than with nothing to play.
        CurrentBigScene = DefaultBigScene;
        CurrentSmallScene = DefaultSmallScene;
        rsSentence = sceneSets().openDefaultSceneSet();
        VoiceFile.clear();
        if (ReadRandom)
            startShuffledOrder();
    } else {
        rsSentence = std::move(set);
        VoiceFile = clip;
        // The stored position: a missing, non-numeric or too small value counts as the first record.
        const std::optional<qint64> stored = Settings::number(Settings::Current);
        const qint64 current = stored ? std::max<qint64>(1, *stored) : 1;
        rsSentence.MoveFirst();
        if (!ReadRandom && current <= rsSentence.RecordCount()) {
            PlayOrder::moveToRecord(rsSentence, current);
        } else if (ReadRandom) {
            startShuffledOrder();
        }
    }
    emit sceneChanged();
    m_view.sceneOpened();
    startShowStep(2000);
}

bool StudySession::keepsStoredScene()
{
    if (m_keptBigScene.isEmpty())
        return false;
    if (CurrentBigScene == DefaultBigScene && CurrentSmallScene == DefaultSmallScene)
        return true;
    // The learner has chosen another scene: from now on it is stored.
    m_keptBigScene.clear();
    m_keptSmallScene.clear();
    return false;
}

void StudySession::forgetSentenceProgress()
{
    RepeatCount = 0;
    pausedCycle = {};
}

void StudySession::NextSentence()
{
    // While a scene step opens its set there is no set to step in; the step re-arms the cycle itself.
    if (m_sceneStepping)
        return;
    m_view.stopCharacters();
    forgetSentenceProgress();
    m_endStep->setEnabled(false);
    cutReadingShort();
    if (!ReadRandom) {
        rsSentence.MoveNext();
        if (rsSentence.Eof())
            NextScene();
    } else {
        PlayOrder::moveToRecord(rsSentence, playOrder().step(rsSentence.RecordCount()));
    }
    startShowStep(10);
}

void StudySession::PreviousSentence()
{
    if (m_sceneStepping)
        return;
    m_view.stopCharacters();
    cutReadingShort();
    forgetSentenceProgress();
    m_endStep->setEnabled(false);
    if (ReadRandom) {
        // An order drawn for another set (or none yet) cannot be stepped back in.
        if (playOrder().size() != rsSentence.RecordCount())
            RandomNumberGenerate(rsSentence.RecordCount());
        setPlayOrderPos(std::max<qint64>(0, PlayOrderPos() - 1));
        PlayOrder::moveToRecord(rsSentence, playOrder().at(PlayOrderPos()));
    } else {
        rsSentence.MovePrevious();
        if (rsSentence.Bof())
            rsSentence.MoveFirst();
    }
    startShowStep(10);
}

void StudySession::NextScene()
{
    stepScene(1);
}

void StudySession::PreviousScene()
{
    stepScene(-1);
}

void StudySession::stepScene(int direction)
{
    if (m_sceneStepping)
        return;
    m_sceneStepping = true;
    forgetSentenceProgress();
    // No tick of the cycle may meet the set half opened.
    stopCycle();
    // Whatever happens below, the step ends with the wait gone, the scene's name shown and the cycle armed.
    const auto done = qScopeGuard([this] {
        stopCycle();
        m_view.sceneStepped();
        startShowStep(2000);
        m_sceneStepping = false;
    });

    // The neighbouring small scene of the current big scene, read from the library as it is now (another window,
    // dictation, may have changed the current scene). A current big scene that is no longer listed keeps its
    // small scene, whose set then gives way to the default scene.
    if (const std::optional<QString> small =
            SceneCatalog(*m_library).neighbour(CurrentBigScene, CurrentSmallScene, direction))
        CurrentSmallScene = *small;
    const auto showHint = [this] {
        m_view.showSceneHint(CurrentBigScene + QLatin1Char('-') + CurrentSmallScene);
    };
    showHint();
    SaveConfig();

    SceneSets::Choice choice = sceneSets().choose(CurrentBigScene, CurrentSmallScene, SceneSets::Entry::Step, &m_view);
    if (choice.isDefault) {
        CurrentBigScene = choice.bigScene;
        CurrentSmallScene = choice.smallScene;
        showHint();
        SaveConfig();
    }
    rsSentence = std::move(choice.set);
    VoiceFile = choice.voiceFile;
    rsSentence.MoveFirst();
    startShuffledOrder();
    emit sceneChanged();
    // A settings dialog that is open names the scene that now plays in its lists.
    if (SceneLists *lists = m_loadedSceneLists ? m_loadedSceneLists() : nullptr)
        lists->showCurrentScene();
}

// ==== Reading choices and their settings ====

PlaybackOptions StudySession::playbackOptions() const
{
    return { RepeatTimes, ReadInterval, Speed, readAloud(), ReadRandom, ReadRecordFirst, showsTranslation() };
}

void StudySession::setPlaybackOptions(const PlaybackOptions &options)
{
    RepeatTimes = options.repeatTimes;
    ReadInterval = options.readInterval;
    Speed = options.speed;
    setReadAloud(options.readAloud);
    ReadRandom = options.readRandom;
    ReadRecordFirst = options.readRecordFirst;
    setShowTranslation(options.showTranslation);
}

void StudySession::setCharacterFile(int which, const QString &file)
{
    (which == 1 ? Character1File : Character2File) = file;
}

void StudySession::useDefaultCharacters()
{
    Character1File = DefaultCharacter1;
    Character2File = DefaultCharacter2;
    Settings::write(Settings::Character1, Character1File);
    Settings::write(Settings::Character2, Character2File);
}

void StudySession::ReadConfig()
{
    const CycleNumbers::Values numbers = m_cycleNumbers.read();
    RepeatTimes = numbers.repeatTimes;
    ReadInterval = numbers.readInterval;
    Speed = numbers.speed;

    // The display and reading switches and the characters' files.
    m_switches.readStored(StudySwitches::ShowTranslation);
    DispCartoon = Settings::isOn(Settings::DispCartoon);
    Character1File = Settings::read(Settings::Character1);
    Character2File = Settings::read(Settings::Character2);
    m_switches.readStored(StudySwitches::ReadAloud);
    ReadRandom = Settings::isOn(Settings::ReadRandom);
    ReadRecordFirst = Settings::isOn(Settings::ReadRecordFirst);

    // Both characters or neither: a missing one brings back both defaults.
    if (Character1File.isEmpty() || Character2File.isEmpty())
        useDefaultCharacters();

    // The current scene.
    CurrentBigScene = Settings::read(Settings::SceneBig);
    CurrentSmallScene = Settings::read(Settings::SceneSmall);
    if (CurrentBigScene.trimmed().isEmpty() || CurrentSmallScene.trimmed().isEmpty()
        || (!m_keptBigScene.isEmpty() && CurrentBigScene == m_keptBigScene && CurrentSmallScene == m_keptSmallScene)) {
        // A kept scene that could not be opened is stored, but the default scene still plays in its place.
        CurrentBigScene = DefaultBigScene;
        CurrentSmallScene = DefaultSmallScene;
    }
    emit sceneChanged();
    m_view.settingsRead();
}

void StudySession::SaveConfig()
{
    m_cycleNumbers.write({ RepeatTimes, ReadInterval, Speed });
    m_switches.writeStored(StudySwitches::ShowTranslation);
    Settings::writeSwitch(Settings::DispCartoon, DispCartoon);
    Settings::writeSwitch(Settings::AutoHide, m_view.autoHideChosen());
    const bool kept = keepsStoredScene();
    Settings::write(Settings::SceneBig, kept ? m_keptBigScene : CurrentBigScene);
    Settings::write(Settings::SceneSmall, kept ? m_keptSmallScene : CurrentSmallScene);
    Settings::write(Settings::Character1, Character1File);
    Settings::write(Settings::Character2, Character2File);
    m_switches.writeStored(StudySwitches::ReadAloud);
    Settings::writeSwitch(Settings::ReadRandom, ReadRandom);
    m_switches.writeStored(StudySwitches::ShowPhonetics);
    Settings::writeSwitch(Settings::ReadRecordFirst, ReadRecordFirst);
    m_switches.writeStored(StudySwitches::SequenceMusic);
    if (m_switches.isOn(StudySwitches::SequenceMusic))
        Settings::write(Settings::Music, m_view.chosenMusic());
    // A full disk fails every key: one message for the whole save, once a run.
    ModPublic::ReportSettingsWriteFailure();
}

// ==== The sentence cycle: show the sentence, speak it, wait, repeat it and move on ====

CycleSteps StudySession::cycleSteps() const
{
    return { m_showStep->Enabled(), m_endStep->Enabled() };
}

void StudySession::setCycleSteps(CycleSteps steps)
{
    m_showStep->setEnabled(steps.showStep);
    m_endStep->setEnabled(steps.endStep);
}

bool StudySession::holdStopsCycle() const
{
    return m_holds && m_holds->stopsCycle();
}

void StudySession::startShowStep(qint64 interval)
{
    m_showStep->setInterval(interval);
    if (holdStopsCycle())
        m_holds->setCycleAfterHolds({ .showStep = true, .endStep = false });
    else
        m_showStep->setEnabled(true);
}

void StudySession::startEndStep()
{
    if (holdStopsCycle())
        m_holds->setCycleAfterHolds({ .showStep = false, .endStep = true });
    else
        m_endStep->setEnabled(true);
}

void StudySession::startEndStep(qint64 wait)
{
    m_endStep->setInterval(wait);
    startEndStep();
}

void StudySession::pause()
{
    // Remember which step of the sentence cycle was counting down, so that resuming goes on with that step
    // instead of running both (which would lose a repeat or skip a sentence).
    // Under a hold that stops the cycle, the step it was counting is the one the hold keeps for its release.
    pausedCycle =
        holdStopsCycle() ? m_holds->cycleAfterHolds() : CycleSteps { m_showStep->isArmed(), m_endStep->isArmed() };
    stopCycle();
}

void StudySession::resume()
{
    const CycleSteps paused = pausedCycle;
    const CycleSteps steps { paused.showStep || !paused.endStep, paused.endStep };
    // The pause ends, but a window whose hold stops the cycle keeps it stopped: the cycle goes on when that
    // window lets it go.
    if (holdStopsCycle()) {
        m_holds->setCycleAfterHolds(steps);
        return;
    }
    setCycleSteps(steps);
}

void StudySession::cutReadingShort()
{
    if (!m_switches.isOn(StudySwitches::ReadChinese))
        return;
    m_showStep->setEnabled(false);
    m_view.stopChineseVoice();
}

void StudySession::runShowStep()
{
    // The speech tags for the speed and the read-aloud switch.
    const QString speechPrefix = SentenceSpeech::SpeechTag(Speed, readAloud(), ModPublic::OSVersionCode);

    // Characters hidden by the menu are parked off screen.
    if (m_switches.isOn(StudySwitches::HideCharacters))
        m_view.putAwayHiddenCharacters();

    // The show step runs once; the end step re-arms it.
    m_showStep->setEnabled(false);
    m_view.stopMarquee();

    // An empty set has nothing to show: the cycle stays stopped until a scene with sentences is opened.
    if (rsSentence.RecordCount() == 0)
        return;
    if (rsSentence.Eof() || rsSentence.Bof())
        rsSentence.MoveFirst();

    const QString english = SentenceEnglish();
    const QString chinese = SentenceChinese();

    // The time the sentence takes to say, in full width, so a long sentence at a slow speed gets its whole time.
    const qint64 wait = std::max(
        Runtime::roundHalfEven(SentenceSpeech::SpeakingTimeEstimate(english.size(), Speed) + 500), MinimumWaitMs);

    m_view.takeTurns();
    m_view.showSentence(english, chinese);
    m_endStep->setInterval(soundSentence(speechPrefix, wait, english));

    // A step taken while the sentence was shown (a pause, another sentence) has its own end step; then the end
    // step of this one must not run as well.
    if (!m_switches.isOn(StudySwitches::Pause) && !m_showStep->Enabled())
        startEndStep();
    m_view.turnEnded();
    m_view.startMarquee(wait);
}

// Sounds the shown sentence, whose English is english: the learner's recording, the scene's recorded voice or
// speech. Returns how long the end step waits for it, in milliseconds.
qint64 StudySession::soundSentence(const QString &speechPrefix, qint64 wait, const QString &english)
{
    const QString speechText = SentenceSpeech::SpeechText(m_view.shownEnglishLine());

    // The sentence's stretch of the scene's recorded voice, and the learner's recording of it.
    const SentenceSpeech::ClipRange clip = SentenceSpeech::ClipBoundsOf(rsSentence);
    const QString recordingPath = recordFileName(english);

    const qint64 halfInterval = static_cast<qint64>(ReadInterval) * 500;
    // Only a file counts: a scene without a clip file names its set's folder, which exists.
    if (!recordingPath.isEmpty() && ReadRecordFirst && QFileInfo(recordingPath).isFile()) {
        // The learner's own recording sounds; the character only shows the text.
        m_view.speakerSpeaks(SentenceSpeech::BalloonOnlyTag(ModPublic::OSVersionCode) + speechText);
        const qint64 length = ClipPlayer::lengthMs(recordingPath).value_or(0);
        if (readAloud())
            m_view.playVoice(recordingPath, 0, length);
        return length > 0 ? length : wait + halfInterval;
    }
    const QString clipPath = clip.start != 0 || clip.end != 0 ? VoiceClipPath() : QString();
    if (!clipPath.isEmpty() && QFileInfo(clipPath).isFile()) {
        // The scene's recorded voice sounds; the end step waits for the clip's own length.
        m_view.speakerSpeaks(SentenceSpeech::BalloonOnlyTag(ModPublic::OSVersionCode) + speechText);
        if (readAloud())
            m_view.playVoice(clipPath, clip.start, clip.end);
        const qint64 length = clip.end - clip.start;
        return length > 0 ? length : wait + halfInterval;
    }
    // Speech: the speaker, and the English voice beside the characters it speaks for.
    m_view.speakerSpeaks(speechPrefix + speechText);
    // The one pause for events inside the cycle's steps: what the learner did while the sentence came up (a pause,
    // another sentence) is handled before the end step is armed, so that a pause taken now keeps this sentence,
    // its repeat not counted (the check after the sound below). Nothing else in the steps runs events.
    Runtime::DoEvents();
    if (readAloud())
        m_view.englishVoiceSpeaks(speechText);
    return wait;
}

void StudySession::runEndStep()
{
    m_endStep->setEnabled(false);

    // The pause before the next show, in full width, longer while the Chinese line is read aloud; it never drops to 0,
    // which would stop the cycle.
    const QString chinese = m_view.shownChineseLine();
    qint64 pause = static_cast<qint64>(ReadInterval) * 1000;
    if (m_switches.isOn(StudySwitches::ReadChinese) && chinese != LessonChineseLine) {
        pause += SentenceSpeech::ChineseReadingPause(chinese);
        m_view.speakChinese(SentenceSpeech::ChineseSpeechText(chinese));
    }
    m_showStep->setInterval(std::max(pause, MinimumPauseMs));

    // After its repeats the set moves on to the next sentence, in order or in the shuffled play order.
    ++RepeatCount;
    if (RepeatCount >= RepeatTimes) {
        RepeatCount = 0;
        const qint64 count = rsSentence.RecordCount();
        if (count > 0) {
            if (ReadRandom) {
                const qint64 record = playOrder().step(count);
                if (record > 0)
                    PlayOrder::moveToRecord(rsSentence, record);
            } else {
                rsSentence.MoveNext();
                if (rsSentence.Eof())
                    rsSentence.MoveFirst();
            }
        }
    }

    m_showStep->setEnabled(true);
}
