#pragma once

#include "platform/characters/CharacterRequest.h"

#include <QColor>
#include <QString>

#include <memory>

class BackgroundMusic;
class Character;
class CharacterReactions;
class FloatingWindowHolder;
class SpeechVoice;
class StudySession;

// What the other windows use of the floating window itself, grouped by what it serves: its playback (the pause,
// the clips and the music), its characters and voices, its place and hiding, and its sentence lines. The learner's
// study (the libraries, the scene and its sentences, the reading choices, the cycle's steps, the switches and the
// settings) is not the window's: windows take the StudySession for it. A window keeps the session, its hold and
// only the groups it uses, and never reaches into the floating window's controls or fields. A window that needs
// something none of them offers adds an operation here (or to the session, when it is the study's).

// What the floating window plays and shows of the cycle beside the session: the pause with its marker, the
// recorded-voice clips and the background music.
class PlaybackControl
{
public:
    virtual ~PlaybackControl() = default;

    // Pauses the sentence cycle: remembers the step that was counting down, shows the pause marker and silences
    // the characters and the English voice.
    virtual void pauseCycle() = 0;
    // Resumes the cycle with the step that was counting down when it paused (the show step when none was).
    virtual void resumeCycle() = 0;
    // The pause marker hidden and the pause picture in front; a later resume starts with the show step.
    virtual void showPauseEnded() = 0;

    // Plays fromMs..toMs of a recorded-voice file; returns at once.
    virtual void PlayVoice(const QString &file, qint64 fromMs, qint64 toMs) = 0;
    virtual BackgroundMusic &music() = 0;

    // The whole-text reader marks itself open when it loads and closed when it unloads.
    virtual void setReaderOpen(bool open) = 0;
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

// Where the floating window stands, its hiding, and the holds that move it out of the way.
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
    // Starts or stops hiding the window and the characters after a while without the pointer.
    virtual void setAutoHide(bool on) = 0;
    // The window's bottom edge flashes while the window and the characters are hidden; stopping the flash stops
    // the auto-hide too and leaves the edge red.
    virtual void startFlashing() = 0;
    virtual void stopFlashing() = 0;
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

// The learner's study and the floating window's groups, as the floating window hands them out; a window's factory
// passes on the ones the window uses.
struct FloatingWindowServices
{
    StudySession *session = nullptr;
    PlaybackControl *playback = nullptr;
    CharactersAndVoices *characters = nullptr;
    WindowPlacement *placement = nullptr;
    SentenceDisplay *display = nullptr;
};
