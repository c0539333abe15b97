#pragma once

#include "mainwindow/FloatingWindowServices.h"
#include "platform/characters/Character.h"
#include "platform/characters/CharacterRequest.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class Character;
class CharacterReactions;
class CharacterReactionsHost;
class CommandMenu;
class SpeechVoice;
class StudySession;
struct MainServices;

// The floating window's two characters and two voices: loading and placing the characters, parking and showing
// them, their turns in the sentence cycle, their last speech requests, and the Chinese and the English voice.
// Owned by the window, which hands it out as its CharactersAndVoices group.
class FloatingCharacters : public QObject, public CharactersAndVoices
{
    Q_OBJECT

public:
    // The characters' behaviour asks the window (host) for its place and its command menu; showing the characters
    // loads the command menu (menu), whose check mark follows the switch.
    FloatingCharacters(MainServices &services,
        StudySession &session,
        CharacterReactionsHost &host,
        std::function<CommandMenu &()> menu,
        QObject *parent = nullptr);
    ~FloatingCharacters() override;

    // Where characters wait off screen (pixels): parked with the window or while another window holds it, and
    // put away by the cycle and the menu while the characters are switched off, far enough that no part shows.
    static constexpr int ParkedCharacterPlace = -320;
    static constexpr int HiddenCharacterLeft = -3200;
    // Balloon styles of the characters on screen and parked.
    static constexpr quint32 BalloonStyleShown = CharacterBalloonProperties::ShownStyle;
    static constexpr quint32 BalloonStyleParked = 0x021C000A;

    // ---- Characters and voices ----
    Character *character1() const override { return m_character1.data(); }
    Character *character2() const override { return m_character2.data(); }
    CharacterRequestPtr character1Request() const override { return m_character1Request; }
    CharacterRequestPtr character2Request() const override { return m_character2Request; }
    void setCharacter1Request(CharacterRequestPtr request) override { m_character1Request = std::move(request); }
    void setCharacter2Request(CharacterRequestPtr request) override { m_character2Request = std::move(request); }
    QString currentSpeaker() const override { return m_currentSpeaker; }
    void setCurrentSpeaker(const QString &characterId) override { m_currentSpeaker = characterId; }
    // The other character speaks the next sentence.
    void switchSpeaker() override;
    bool speaksWithEnglishVoice(const Character *character) const override;
    // The Chinese and the English speech voice.
    SpeechVoice *Voice() const override { return m_voice.get(); }
    SpeechVoice *EngVoice() const override { return m_engVoice.get(); }
    void setVoice(std::unique_ptr<SpeechVoice> voice) override;
    bool noChineseVoice() const override { return m_noChineseVoice; }
    bool charactersShown() const override;
    void setCharactersShown(bool shown) override;
    QString characterFile(int which) const override;
    void setCharacterFile(int which, const QString &file) override;
    // Loads the character id ("Character1" or "Character2") from file unless it is loaded from that file
    // already; false, with the service's message in errorMessage, when it cannot be loaded.
    bool loadCharacter(const QString &id, const QString &file, QString *errorMessage = nullptr) override;
    // Character1 and Character2 name the characters the service holds now.
    void refreshCharacterPointers() override;
    // Whether the characters show; hiding them parks them off screen and stops Character2's speech.
    void showCharacters(bool shown) override;
    // Both characters off screen, Character2 where Character1 stands, with the balloon style of hidden ones.
    void parkCharactersOffScreen() override;
    // The characters' own menus stay off: a right click on a character opens the command menu.
    void turnOffCharacterMenus() override;
    void setCharacterSoundEffects(bool on) override;
    void putCharactersInTheirPlaces() override;
    CharacterReactions *characterReactions() const override { return m_characterReactions; }
    // The first character's double-size flag, which lives with the characters' behaviour.
    bool Character1Enlarged() const;

    // ---- Start-up and close ----
    // The names of the characters whose speech the English voice also reads aloud.
    QString englishVoiceCharacters() const { return m_englishVoiceCharacters; }
    void setEnglishVoiceCharacters(const QString &names) { m_englishVoiceCharacters = names; }
    void loadCharacters();
    void placeCharacters();
    void createVoices();
    // Both characters unloaded from the service.
    void unloadCharacters();
    // The voices closed and the characters' work files removed.
    void closeVoices();

    // ---- Parking and the sentence cycle's turns ----
    // Both characters at left (pixels), Character2 where Character1 stands, with the balloon style of hidden ones.
    void parkCharactersAt(int left);
    void putAwayHiddenCharacters();
    // With both characters shown, they take turns to speak: the speaker looks at the listener, who makes a gesture.
    void takeTurns();
    void speakerSpeaks(const QString &taggedText);
    void englishVoiceSpeaks(const QString &text);
    void turnEnded();
    void speakChinese(const QString &text);
    void stopChineseVoice();
    void stopCharacters();

private:
    friend class FloatingWindowHolds;

    QPointF characterScreenPosition(int which) const;
    void playListenerGesture(Character *listener);

    MainServices &m_services;
    StudySession &m_session;
    CharacterReactionsHost &m_host;
    std::function<CommandMenu &()> m_menu;

    QPointer<Character> m_character1;
    QPointer<Character> m_character2;
    QString m_currentSpeaker;
    CharacterRequestPtr m_character1Request;
    CharacterRequestPtr m_character2Request;
    bool m_noChineseVoice = false;
    QString m_englishVoiceCharacters;
    CharacterReactions *m_characterReactions = nullptr;
    std::unique_ptr<SpeechVoice> m_voice;
    std::unique_ptr<SpeechVoice> m_engVoice;
    QString m_dataFolder;
    // The character that speaks the sentence shown now (chosen when the characters take turns).
    QPointer<Character> m_speaker;
};
