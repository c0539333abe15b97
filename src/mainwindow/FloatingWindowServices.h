#pragma once

#include "mainwindow/SceneSets.h"
#include "platform/characters/CharacterRequest.h"

#include <QColor>
#include <QString>

#include <memory>

class BackgroundMusic;
class Character;
class CharacterReactions;
class Connection;
class FloatingWindowHolder;
class LibraryConnections;
class PlayOrder;
class RecordSet;
class SpeechVoice;
class StudySession;
class StudySwitches;

// What the other windows use of the floating window, grouped by what it serves. The floating window implements
// all five; a window keeps references to the groups it needs (FloatingWindowServices) and never reaches into the
// floating window's controls or fields. A window that needs something none of them offers adds an operation here.

// The scene being played and its sentence set, with the libraries they come from.
class SceneAndSentences
{
public:
    virtual ~SceneAndSentences() = default;

    // The three library connections: the main library, the learner's own library and the voice library.
    virtual Connection &cnMain() = 0;
    virtual Connection &cnMyText() = 0;
    virtual Connection &cnVoiceText() = 0;
    virtual LibraryConnections &library() = 0;
    // True when the voice library predates recorded-voice scenes.
    virtual bool VoiceTextDataOld() const = 0;

    // The sentence set the cycle plays; the record it is left on is where the cycle goes on.
    virtual RecordSet &sentences() = 0;
    // The names of the scene being played (set alone, they load nothing).
    virtual QString bigScene() const = 0;
    virtual QString smallScene() const = 0;
    virtual void setScene(const QString &bigScene, const QString &smallScene) = 0;
    // The current scene's recorded-voice file name (empty for a scene without one), and its path in the voice
    // folder.
    virtual QString voiceFile() const = 0;
    virtual void setVoiceFile(const QString &file) = 0;
    virtual QString VoiceClipPath() const = 0;
    // The current record's English and Chinese as the cycle shows them; empty without a current record.
    virtual QString SentenceEnglish() const = 0;
    virtual QString SentenceChinese() const = 0;
    // The learner's recording of the current record.
    virtual QString GetRecordFileName() = 0;

    // Opening scenes as sentence sets, and the default scene in place of one that cannot play.
    virtual SceneSets &sceneSets() = 0;
    // Plays a chosen scene as the current one: its set from the first sentence, its clip file, no repeats yet.
    virtual void playScene(SceneSets::Choice choice) = 0;
    // The set from its start: a new play order when reading at random, else its first sentence.
    virtual void restartSentenceSet() = 0;
    virtual void OpenCurrentScene() = 0;
    virtual void NextSentence() = 0;
    virtual void PreviousSentence() = 0;
    virtual void NextScene() = 0;
    virtual void PreviousScene() = 0;
    // Another sentence comes up: its repeats count from 0, and a paused cycle resumes with its show step.
    virtual void forgetSentenceProgress() = 0;
    // The play order of the sentence set: a new shuffle of count sentences (or none, reading in order).
    virtual PlayOrder &playOrder() = 0;
    virtual void RandomNumberGenerate(qint64 count) = 0;
};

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

// The sentence cycle, its settings and timers, the recorded voice and the music.
class PlaybackControl
{
public:
    virtual ~PlaybackControl() = default;

    virtual PlaybackOptions playbackOptions() const = 0;
    virtual void setPlaybackOptions(const PlaybackOptions &options) = 0;
    // One reading choice at a time, for the windows and menu items that change only that one.
    virtual void setRepeatTimes(int times) = 0;
    virtual void setSpeed(int wordsPerMinute) = 0;
    virtual void setReadAloud(bool on) = 0;
    virtual void setReadRandom(bool on) = 0;
    virtual void setReadRecordFirst(bool on) = 0;
    virtual void setShowTranslation(bool on) = 0;

    // Which step of the sentence cycle is counting down: the show step (a sentence is about to be shown and
    // spoken) or the end step (the pause after it). Neither: the cycle stands.
    struct CycleSteps
    {
        bool showStep = false;
        bool endStep = false;
    };
    virtual CycleSteps cycleSteps() const = 0;
    virtual void setCycleSteps(CycleSteps steps) = 0;
    // Both steps off: no sentence is shown or spoken until the cycle is started again.
    void stopCycle() { setCycleSteps({}); }

    // A dialog takes the window over: the symbol and the window disabled (through a hold of its own, taken once
    // however often it is asked), the cycle and the auto-hide stopped.
    virtual void stopForDialog() = 0;
    // The dialog gives the window back: its hold released, so the window and the symbol are enabled unless
    // another window's hold still disables them, and the cycle's show step in 10 ms (or when the holds let go).
    virtual void resumeAfterDialog() = 0;
    virtual void setAutoHide(bool on) = 0;
    virtual void pauseCycle() = 0;
    virtual void resumeCycle() = 0;
    virtual void showPauseEnded() = 0;
    virtual void startFlashing() = 0;
    virtual void stopFlashing() = 0;

    // Plays fromMs..toMs of a recorded-voice file; returns at once.
    virtual void PlayVoice(const QString &file, qint64 fromMs, qint64 toMs) = 0;
    virtual BackgroundMusic &music() = 0;

    // The whole-text reader marks itself open when it loads and closed when it unloads.
    virtual void setReaderOpen(bool open) = 0;

    virtual void ReadConfig() = 0;
    virtual void SaveConfig() = 0;

    // The run-time switches (pause, hiding, music, reading and showing), which the command menu mirrors.
    virtual StudySwitches &switches() = 0;
};

// The two cartoon characters and the two speech voices.
class CharactersAndVoices
{
public:
    virtual ~CharactersAndVoices() = default;

    // The characters the service holds now ("Character1" and "Character2"); null when one is not loaded.
    virtual Character *character1() const = 0;
    virtual Character *character2() const = 0;
    // The request of each character's last speech; a window that makes a character speak stores it here.
    virtual CharacterRequestPtr character1Request() const = 0;
    virtual CharacterRequestPtr character2Request() const = 0;
    virtual void setCharacter1Request(CharacterRequestPtr request) = 0;
    virtual void setCharacter2Request(CharacterRequestPtr request) = 0;
    // "Character1" or "Character2": the character whose turn it is when the two take turns.
    virtual QString currentSpeaker() const = 0;
    virtual void setCurrentSpeaker(const QString &characterId) = 0;
    // The other character speaks the next sentence.
    virtual void switchSpeaker() = 0;
    // Whether the character's text is spoken by the English voice instead of, or besides, its own speech.
    virtual bool speaksWithEnglishVoice(const Character *character) const = 0;

    // The Chinese and the English speech voice (null when there is none).
    virtual SpeechVoice *Voice() const = 0;
    virtual SpeechVoice *EngVoice() const = 0;
    virtual void setVoice(std::unique_ptr<SpeechVoice> voice) = 0;
    // True when no Chinese speech voice was found at start-up.
    virtual bool noChineseVoice() const = 0;

    // Whether the characters are shown (the menu's switch), and the files they are loaded from.
    virtual bool charactersShown() const = 0;
    virtual void setCharactersShown(bool shown) = 0;
    virtual QString characterFile(int which) const = 0;
    virtual void setCharacterFile(int which, const QString &file) = 0;
    // Loads the character id ("Character1" or "Character2") from file unless it is loaded from that file
    // already; false, with the service's message in errorMessage, when it cannot be loaded.
    virtual bool loadCharacter(const QString &id, const QString &file, QString *errorMessage = nullptr) = 0;
    // character1() and character2() name the characters the service holds now.
    virtual void refreshCharacterPointers() = 0;
    // Whether the characters show; hiding them parks them off screen and stops the second one's speech.
    virtual void showCharacters(bool shown) = 0;
    virtual void parkCharactersOffScreen() = 0;
    virtual void turnOffCharacterMenus() = 0;
    virtual void setCharacterSoundEffects(bool on) = 0;
    // Both characters at their places near the middle of the screen, shown at once.
    virtual void putCharactersInTheirPlaces() = 0;
    virtual CharacterReactions *characterReactions() const = 0;
};

// Where the floating window stands, and the holds that move it out of the way.
class WindowPlacement
{
public:
    virtual ~WindowPlacement() = default;

    // Geometry in twips.
    virtual double Left() const = 0;
    virtual double Top() const = 0;
    virtual double Width() const = 0;
    virtual double Height() const = 0;
    virtual void setLeft(double twips) = 0;
    virtual void setTop(double twips) = 0;
    // Where the window parks for the lines now shown.
    virtual double ParkedTop() const = 0;
    virtual void HideWindow() = 0;
    virtual void KeepOnScreen() = 0;
    // The menu symbol takes clicks (and the characters answer them) only while it is enabled.
    virtual void setSymbolEnabled(bool enabled) = 0;
    // The holds the feature windows take on the window while they are open.
    virtual FloatingWindowHolder &holds() = 0;
    // Slides the window up to targetTop in ten steps while events run; false when something else moved the window
    // meanwhile (the pointer brought it back).
    virtual bool SlideWindowUp(double targetTop) = 0;
};

// The sentence lines as the window shows them.
class SentenceDisplay
{
public:
    virtual ~SentenceDisplay() = default;

    // Shows a sentence when it differs (case ignored) from the one shown last.
    virtual void DisplaySentence(const QString &english, const QString &chinese) = 0;
    // The English and the Chinese line as shown now.
    virtual QString shownEnglish() const = 0;
    virtual QString shownChinese() const = 0;
    // The hint both lines show under the pointer.
    virtual void setSentenceHint(const QString &hint) = 0;
    virtual QColor BackColor() const = 0;
};

// The groups a window takes of the floating window, passed into it where it is made.
struct FloatingWindowServices
{
    SceneAndSentences *sentences = nullptr;
    PlaybackControl *playback = nullptr;
    CharactersAndVoices *characters = nullptr;
    WindowPlacement *placement = nullptr;
    SentenceDisplay *display = nullptr;
    // The learner's study itself, which also serves as the scene and sentences group.
    StudySession *session = nullptr;
};
