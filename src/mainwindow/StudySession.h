#pragma once

#include "mainwindow/CycleNumbers.h"
#include "mainwindow/CycleSteps.h"
#include "mainwindow/SceneSets.h"
#include "mainwindow/StudySwitches.h"
#include "platform/database/RecordSet.h"
#include "startup/Settings.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class Connection;
class LibraryConnections;
class PlayOrder;
class SceneLists;
class Timer;

// The reading choices the settings dialog shows and sets.
struct PlaybackOptions
{
    int repeatTimes = 0;
    int readInterval = 0;
    int speed = 0;
    bool readAloud = false;
    bool readRandom = false;
    bool readRecordFirst = false;
    bool showTranslation = false;
};

// What the study needs of the window that shows it: the sentence laid out, the characters taking turns and
// speaking, the marquee and the window's own settings. The floating window
// implements it; tests drive the session with a fake one.
class StudyView : public WaitIndicator
{
public:
    // The auto-hide choice the settings store, and the music track chosen for playing in turn.
    virtual bool autoHideChosen() const = 0;
    virtual QString chosenMusic() const = 0;
    // The settings have been read into the session: the window shows them (menu marks, colours, the scene).
    virtual void settingsRead() = 0;

    // A scene's set has been opened at start: the window shows the scene's name.
    virtual void sceneOpened() = 0;
    // A scene step: the scene's name as the sentence lines' hint while it opens, and shown once it has opened.
    virtual void showSceneHint(const QString &hint) = 0;
    virtual void sceneStepped() = 0;

    // The show step's share: characters switched off by the menu go off screen; the characters take turns (the
    // speaker set to speak English); the sentence laid out; the English and Chinese lines as shown.
    virtual void putAwayHiddenCharacters() = 0;
    virtual void takeTurns() = 0;
    virtual void showSentence(const QString &english, const QString &chinese) = 0;
    virtual QString shownEnglishLine() const = 0;
    virtual QString shownChineseLine() const = 0;
    // The speaking character shows taggedText (spoken, or in its balloon only, by its tags); the English voice
    // reads text aloud when the speaker is one of the characters it speaks for.
    virtual void speakerSpeaks(const QString &taggedText) = 0;
    virtual void englishVoiceSpeaks(const QString &text) = 0;
    // The turn is over: without characters shown, the first character speaks next.
    virtual void turnEnded() = 0;
    // Plays fromMs..toMs of a recorded-voice file.
    virtual void playVoice(const QString &file, qint64 fromMs, qint64 toMs) = 0;
    // The Chinese voice reads text, or stops.
    virtual void speakChinese(const QString &text) = 0;
    virtual void stopChineseVoice() = 0;
    // Both characters stop what they do.
    virtual void stopCharacters() = 0;
    // The marquee of an English line too long for the window starts (for a sentence spoken in wait ms) or stops.
    virtual void startMarquee(qint64 wait) = 0;
    virtual void stopMarquee() = 0;
};

// The holds other windows take on the floating window, as far as they keep the sentence cycle stopped.
class CycleHolds
{
public:
    virtual ~CycleHolds() = default;
    // Whether a hold keeps the cycle stopped now.
    virtual bool stopsCycle() const = 0;
    // The steps the cycle goes on with when the last hold that stops it is released; whatever would start the
    // cycle meanwhile hands its steps over here instead.
    virtual CycleSteps cycleAfterHolds() const = 0;
    virtual void setCycleAfterHolds(CycleSteps steps) = 0;
};

// The learner's study, apart from any window: the three libraries, the current scene and its sentence set, the
// play order, the reading choices and their settings, the recordings' names and the clips' paths, and the sentence
// cycle on the program's clock. The cycle runs in two steps: the show step shows a sentence and has it spoken, the
// end step waits after it, repeats it or moves on, and starts the show step again. It touches no widget: what is
// shown and spoken goes through the StudyView.
class StudySession : public QObject
{
    Q_OBJECT

public:
    // loadedSceneLists gives the settings dialog's scene lists while the dialog is loaded (null otherwise).
    StudySession(StudyView &view, std::function<SceneLists *()> loadedSceneLists, QObject *parent = nullptr);
    ~StudySession() override;

    // The holds on the floating window, which can keep the cycle stopped (set when they are made).
    void setHolds(CycleHolds *holds) { m_holds = holds; }

    // ---- The scene and its sentence set ----
    // The three library connections: the main library, the learner's own library and the voice library.
    Connection &cnMain();
    Connection &cnMyText();
    Connection &cnVoiceText();
    LibraryConnections &library() { return *m_library; }
    // True when the voice library predates recorded-voice scenes.
    bool VoiceTextDataOld() const;
    // The sentence set the cycle plays; the record it is left on is where the cycle goes on.
    RecordSet &sentences() { return rsSentence; }
    // The names of the scene being played (set alone, they load nothing).
    QString bigScene() const { return CurrentBigScene; }
    QString smallScene() const { return CurrentSmallScene; }
    void setScene(const QString &bigScene, const QString &smallScene);
    // The current scene's recorded-voice file name (empty for a scene without one).
    QString voiceFile() const { return VoiceFile; }
    void setVoiceFile(const QString &file) { VoiceFile = file; }
    // The recorded-voice file of the current scene; every name component stays inside the voice folder.
    QString VoiceClipPath() const;
    // The current record's English and Chinese as the cycle shows them (unscrambled, by scene kind); empty
    // without a current record.
    QString SentenceEnglish() const;
    QString SentenceChinese() const;
    // The learner's recording of the current record.
    QString GetRecordFileName();
    // Opening scenes as sentence sets, and the default scene in place of one that cannot play.
    SceneSets &sceneSets() { return *m_sceneSets; }
    // Plays a chosen scene as the current one: its set from the first sentence, its clip file, no repeats yet.
    void playScene(SceneSets::Choice choice);
    // The set from its start: a new play order when reading at random, else its first sentence.
    void restartSentenceSet();
    // Opens the stored scene at start (the default scene when it cannot play) on its stored sentence, and starts
    // the cycle's show step in 2 s.
    void OpenCurrentScene();
    void NextSentence();
    void PreviousSentence();
    void NextScene();
    void PreviousScene();
    // The previous or next small scene of the current big scene (direction -1 or 1) becomes the current scene,
    // from its first sentence; one that cannot play gives way to the default scene.
    void stepScene(int direction);
    // Another sentence comes up: its repeats count from 0, and a paused cycle resumes with its show step.
    void forgetSentenceProgress();
    // The play order of the sentence set: a new shuffle of count sentences (or none, reading in order).
    PlayOrder &playOrder() { return *m_playOrder; }
    void RandomNumberGenerate(qint64 count);
    qint64 PlayOrderPos() const;
    void setPlayOrderPos(qint64 position);

    // The run-time switches (pause, hiding, music, reading and showing), which the command menu mirrors.
    StudySwitches &switches() { return m_switches; }

    // ---- Reading choices and their settings ----
    PlaybackOptions playbackOptions() const;
    void setPlaybackOptions(const PlaybackOptions &options);
    void setRepeatTimes(int times) { RepeatTimes = times; }
    void setReadInterval(int seconds) { ReadInterval = seconds; }
    void setSpeed(int wordsPerMinute) { Speed = wordsPerMinute; }
    // Reading aloud and showing the translation are switches (StudySwitches::ReadAloud, ShowTranslation): these
    // read and set them there, so the command menu's marks follow.
    bool readAloud() const { return m_switches.isOn(StudySwitches::ReadAloud); }
    void setReadAloud(bool on) { m_switches.set(StudySwitches::ReadAloud, on); }
    void setReadRandom(bool on) { ReadRandom = on; }
    void setReadRecordFirst(bool on) { ReadRecordFirst = on; }
    bool showsTranslation() const { return m_switches.isOn(StudySwitches::ShowTranslation); }
    void setShowTranslation(bool on) { m_switches.set(StudySwitches::ShowTranslation, on); }
    bool charactersShown() const { return DispCartoon; }
    void setCharactersShown(bool shown) { DispCartoon = shown; }
    // The files the two characters (1 or 2) are loaded from.
    QString characterFile(int which) const { return which == 1 ? Character1File : Character2File; }
    void setCharacterFile(int which, const QString &file);
    // Both characters come from their default files, and the settings store them: the characters fall back as a
    // pair, never one alone.
    void useDefaultCharacters();
    // Reads the settings into the session, then lets the view show them.
    void ReadConfig();
    // Writes the session's settings and the view's switches.
    void SaveConfig();

    // ---- The sentence cycle ----
    using CycleSteps = ::CycleSteps;
    CycleSteps cycleSteps() const;
    void setCycleSteps(CycleSteps steps);
    void stopCycle() { setCycleSteps({}); }
    // Starts the show step (after interval ms) or the end step, unless a hold keeps the cycle stopped: then the
    // step is handed to the holds, which start it when the last such hold is released.
    void startShowStep(qint64 interval);
    void startEndStep();
    // Starts the end step to wait wait ms, as the show step does once the sentence has been sounded.
    void startEndStep(qint64 wait);
    // Pausing remembers the step that was counting down and stops the cycle; resuming goes on with that step (the
    // show step when none was); a pause that ended otherwise resumes with the show step.
    void pause();
    void resume();
    void forgetPausedStep() { pausedCycle = {}; }
    // The two steps' countdowns, to look at: whether each is armed and how long it waits.
    const Timer &showStep() const { return *m_showStep; }
    const Timer &endStep() const { return *m_endStep; }
    // The end step now, as its timer runs it: the pause after the sentence, its repeat or the next sentence, and
    // the show step started again.
    void runEndStep();
    // How often the current sentence has been repeated so far; it moves on when this reaches the repeat times.
    int repeatCount() const { return RepeatCount; }

    // The Chinese line shown for a lesson sentence, which carries no translation.
    static inline const QString LessonChineseLine = QStringLiteral("< 课文不显示中文 >");
    static inline const QString DefaultBigScene = QString::fromUtf8(Settings::SceneBig.defaultValue);
    static inline const QString DefaultSmallScene = QString::fromUtf8(Settings::SceneSmall.defaultValue);
    static inline const QString DefaultCharacter1 = QString::fromUtf8(Settings::Character1.defaultValue);
    static inline const QString DefaultCharacter2 = QString::fromUtf8(Settings::Character2.defaultValue);

signals:
    // The current scene's names changed.
    void sceneChanged();

private:
    // Whether the default scene still stands in for the stored scene that could not be opened at start; once the
    // learner has chosen another scene, the stored scene is forgotten.
    bool keepsStoredScene();
    bool holdStopsCycle() const;
    // A new shuffled order for the set, and the set on the first sentence of that order.
    void startShuffledOrder();
    // The Chinese voice stops reading, and the show step with it, when the Chinese line is being read.
    void cutReadingShort();
    // The steps themselves, as their timers run them.
    void runShowStep();
    qint64 soundSentence(const QString &speechPrefix, qint64 wait, const QString &english);
    // The learner's recording of the current record, whose English (as SentenceEnglish gives it) is english.
    QString recordFileName(const QString &english) const;

    StudyView &m_view;
    CycleHolds *m_holds = nullptr;
    StudySwitches m_switches;
    std::unique_ptr<LibraryConnections> m_library;
    std::unique_ptr<PlayOrder> m_playOrder;
    std::function<SceneLists *()> m_loadedSceneLists;
    std::unique_ptr<SceneSets> m_sceneSets;

    RecordSet rsSentence;
    QString VoiceFile;
    QString CurrentBigScene;
    QString CurrentSmallScene;
    // The stored scene whose set could not be opened at start (its library failed): the default scene plays in
    // its place, but the settings keep naming it until the learner chooses another scene. Empty when none.
    QString m_keptBigScene;
    QString m_keptSmallScene;
    bool m_sceneStepping = false;

    int RepeatTimes = 0;
    int RepeatCount = 0;
    int ReadInterval = 0;
    int Speed = 0;
    bool ReadRandom = false;
    bool ReadRecordFirst = false;
    bool DispCartoon = false;
    QString Character1File;
    QString Character2File;
    // The repeats, interval and speed as the settings file holds them, for SaveConfig.
    CycleNumbers m_cycleNumbers;

    // The show step and the end step of the cycle.
    Timer *m_showStep = nullptr;
    Timer *m_endStep = nullptr;
    // Which step was counting down when the cycle was paused; resuming goes on with it.
    CycleSteps pausedCycle;
};
