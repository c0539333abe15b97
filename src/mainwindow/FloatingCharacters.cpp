/*
 * Runs the floating window's two characters and two voices: loading, placing, hiding and taking
 * turns to speak. loadCharacters() comes first, since it fills the character pointers the other
 * methods work on and makes the click handler; placeCharacters() then greets with the characters
 * or parks them. For a sentence, takeTurns() picks the speaker, and speakerSpeaks() and
 * englishVoiceSpeaks() work on that pick. Whether the characters show, and their file names, are
 * kept in the StudySession. A character or voice can be null, so its users check before calling
 * it.
 */
#include "mainwindow/FloatingCharacters.h"

#include "mainwindow/CharacterReactions.h"
#include "mainwindow/CommandMenu.h"
#include "mainwindow/MainServices.h"
#include "mainwindow/StudySession.h"
#include "platform/Runtime.h"
#include "platform/SpeechVoice.h"
#include "platform/characters/Character.h"
#include "platform/characters/CharacterService.h"
#include "startup/ModPublic.h"
#include "startup/Settings.h"

#include <QFile>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QScreen>

FloatingCharacters::FloatingCharacters(MainServices &services,
    StudySession &session,
    CharacterReactionsHost &host,
    std::function<CommandMenu &()> menu,
    QObject *parent)
    : QObject(parent)
    , m_services(services)
    , m_session(session)
    , m_host(host)
    , m_menu(std::move(menu))
{ }

FloatingCharacters::~FloatingCharacters() = default;

bool FloatingCharacters::charactersShown() const
{
    return m_session.charactersShown();
}

void FloatingCharacters::setCharactersShown(bool shown)
{
    m_session.setCharactersShown(shown);
}

QString FloatingCharacters::characterFile(int which) const
{
    return m_session.characterFile(which);
}

void FloatingCharacters::setCharacterFile(int which, const QString &file)
{
    m_session.setCharacterFile(which, file);
}

void FloatingCharacters::unloadCharacters()
{
    if (CharacterService *agent = m_services.characters) {
        agent->Unload(CharacterIds::Second);
        agent->Unload(CharacterIds::First);
    }
}

// Releases the Chinese voice, lets pending events run, then releases the English one and deletes
// two files from the data folder. The folder is empty until loadCharacters() has set it; without
// that check the bare names would point into the working directory.
void FloatingCharacters::closeVoices()
{
    m_voice.reset();
    Runtime::DoEvents();
    m_engVoice.reset();
    for (const char *name : { "mvChrcter1", "mvChrcter2" }) {
        const QString path = m_dataFolder + QString::fromLatin1(name);
        if (!m_dataFolder.isEmpty() && QFile::exists(path))
            QFile::remove(path);
    }
}

bool FloatingCharacters::loadCharacter(const QString &id, const QString &file, QString *errorMessage)
{
    CharacterService *agent = m_services.characters;
    return agent && agent->ensureLoaded(id, file, errorMessage);
}

void FloatingCharacters::refreshCharacterPointers()
{
    CharacterService *agent = m_services.characters;
    m_character1 = agent ? agent->character(CharacterIds::First) : nullptr;
    m_character2 = agent ? agent->character(CharacterIds::Second) : nullptr;
}

// Chooses the files, loads both characters, then refreshes the pointers before the steps that use
// them. Without a character service it returns early, leaving no click handler.
void FloatingCharacters::loadCharacters()
{
    CharacterService *agent = m_services.characters;
    if (!agent)
        return;
    const QString folder = ModPublic::GetCharacterDir();
    // The names are appended to the folder, so they must be bare file names of files that exist.
    // If either name fails the test, both characters go back to the defaults.
    if (!QFile::exists(folder + characterFile(1)) || !QFile::exists(folder + characterFile(2))
        || !CharacterService::isBareFileName(characterFile(1)) || !CharacterService::isBareFileName(characterFile(2)))
        m_session.useDefaultCharacters();
    // Kept for closeVoices(), which deletes its files from this folder.
    m_dataFolder = ModPublic::GetDataDir();

    // A character that fails to load falls back to the defaults, both of them, as a pair; one that is already
    // loaded from its default file stays as it is.
    bool ok =
        loadCharacter(CharacterIds::First, characterFile(1)) && loadCharacter(CharacterIds::Second, characterFile(2));
    // The && above stops at the first failure, so the second character may not have been tried
    // yet; both are therefore loaded here. The results are not looked at: a character that fails
    // again is skipped later as a null pointer.
    if (!ok) {
        m_session.useDefaultCharacters();
        loadCharacter(CharacterIds::First, characterFile(1));
        loadCharacter(CharacterIds::Second, characterFile(2));
    }
    refreshCharacterPointers();
    // Effects are on from here; placeCharacters() turns them off once the greeting has been
    // requested, or leaves them on when the characters are hidden.
    setCharacterSoundEffects(true);
    turnOffCharacterMenus();
    // Made and connected once only, since a second connection would answer each click twice. It
    // survives a reload because it looks characters up by identifier.
    if (!m_characterReactions) {
        m_characterReactions = new CharacterReactions(*agent, m_host, this);
        connect(agent, &CharacterService::clicked, m_characterReactions, &CharacterReactions::myAgent_Click);
        connect(agent, &CharacterService::doubleClicked, m_characterReactions, &CharacterReactions::myAgent_DblClick);
    }
    // Cleared on each load, so the next double click enlarges.
    m_characterReactions->setCharacter1Enlarged(false);
    m_characterReactions->setCharacter2Enlarged(false);
}

// False until loadCharacters() has made the click handler.
bool FloatingCharacters::Character1Enlarged() const
{
    return m_characterReactions && m_characterReactions->isCharacter1Enlarged();
}

void FloatingCharacters::putCharactersInTheirPlaces()
{
    if (m_characterReactions)
        m_characterReactions->putCharactersInTheirPlaces();
}

// The same places as CharacterReactions computes, but left as fractions of a pixel: at 15 twips
// per pixel a 1920 pixel wide screen gives 1093.33 for the first character and 693.33 for the
// second. placeCharacters() cuts the fraction off for the characters and hands the full value to
// the settings.
QPointF FloatingCharacters::characterScreenPosition(int which) const
{
    const QRect screen =
        QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry() : QRect(0, 0, 1024, 768);
    const double widthTwips = Runtime::pixelsToTwipsX(screen.width());
    const double heightTwips = Runtime::pixelsToTwipsY(screen.height());
    const double leftTwips = which == 1 ? widthTwips / 2 + 2000 : widthTwips / 2 - 4000;
    return { leftTwips / Runtime::twipsPerPixelX(), (heightTwips / 2 + 1500) / Runtime::twipsPerPixelY() };
}

void FloatingCharacters::placeCharacters()
{
    for (Character *c : { m_character1.data(), m_character2.data() }) {
        if (c)
            c->Balloon().setStyle(BalloonStyleShown);
    }
    const QPointF p1 = characterScreenPosition(1);
    const QPointF p2 = characterScreenPosition(2);
    if (charactersShown()) {
        if (m_character1) {
            m_character1->setLeft(static_cast<int>(p1.x()));
            m_character1->setTop(static_cast<int>(p1.y()));
            m_character1->Show();
            m_character1->Think(
                QStringLiteral("你好！\r\n我是%1.\r\n鼠标点我一下，我会做很多动作哦").arg(m_character1->Name()));
            m_character1Request = m_character1->Play(QStringLiteral("wave"));
        }
        if (m_character2) {
            m_character2->setLeft(static_cast<int>(p2.x()));
            m_character2->setTop(static_cast<int>(p2.y()));
            m_character2->Show();
            m_character2->Think(QStringLiteral("我是%1.\r\n鼠标点我一下，我会做很多动作哦").arg(m_character2->Name()));
            m_character2Request = m_character2->Play(QStringLiteral("wave"));
        }
        setCharacterSoundEffects(false);
    } else {
        // The characters are about to be parked, so the standard places are stored instead of the
        // places they will really have.
        Settings::write(Settings::Character1X, ModPublic::SingleText(p1.x()));
        Settings::write(Settings::Character1Y, ModPublic::SingleText(p1.y()));
        Settings::write(Settings::Character2X, ModPublic::SingleText(p2.x()));
        Settings::write(Settings::Character2Y, ModPublic::SingleText(p2.y()));
        for (Character *c : { m_character1.data(), m_character2.data() }) {
            if (!c)
                continue;
            c->setLeft(ParkedCharacterPlace);
            c->setTop(ParkedCharacterPlace);
            c->Balloon().setStyle(BalloonStyleParked);
            c->Show(true);
        }
    }
    ModPublic::WaitSeconds(1);
}

// Makes two separate voices from the same factory, one for Chinese and one for English. Either may
// come back null, and without a factory both stay as they are.
void FloatingCharacters::createVoices()
{
    if (!m_services.newVoice)
        return;
    m_voice = m_services.newVoice();
    if (m_voice) {
        const QList<VoiceInfo> voices = m_voice->voices();
        if (!voices.isEmpty()) {
            // Assumed until a match is found. When the voice list is empty the flag keeps its
            // earlier value.
            m_noChineseVoice = true;
            for (const VoiceInfo &v : voices) {
                if (v.description.toLower().contains(QLatin1String("chinese"))) {
                    m_voice->setVoice(v.id);
                    m_voice->setRate(0);
                    m_noChineseVoice = false;
                    // The first Chinese voice wins, unlike the English choice below.
                    break;
                }
            }
        }
    }
    m_engVoice = m_services.newVoice();
    if (m_engVoice) {
        // Version code 7 looks for "anna" at rate -2; all others look for "mary", at rate 0 for
        // code 6 and 2 for the rest. With no match the voice keeps its initial settings.
        const bool seven = ModPublic::OSVersionCode == QLatin1String("7");
        const QLatin1String wanted = seven ? QLatin1String("anna") : QLatin1String("mary");
        const int rate = seven ? -2 : (ModPublic::OSVersionCode == QLatin1String("6") ? 0 : 2);
        // Every match is taken, so the last one stays chosen.
        for (const VoiceInfo &v : m_engVoice->voices()) {
            if (v.description.toLower().contains(wanted)) {
                m_engVoice->setVoice(v.id);
                m_engVoice->setRate(rate);
            }
        }
    }
}

void FloatingCharacters::setVoice(std::unique_ptr<SpeechVoice> voice)
{
    m_voice = std::move(voice);
}

// The commas around the name make it match as a whole: "ann" is not found in ",anna,". The names
// in the list must be in lower case, as the character's name is lowered first.
bool FloatingCharacters::speaksWithEnglishVoice(const Character *character) const
{
    return character
        && m_englishVoiceCharacters.contains(QLatin1Char(',') + character->Name().toLower() + QLatin1Char(','));
}

void FloatingCharacters::stopCharacters()
{
    for (Character *c : { m_character1.data(), m_character2.data() }) {
        if (c)
            c->Stop();
    }
}

// The listener must not be null; takeTurns() checks it. The bound is exclusive, so 5 names give
// indexes 0 to 4, and the empty list is turned away before it.
void FloatingCharacters::playListenerGesture(Character *listener)
{
    const QStringList names = listener->AnimationNames();
    if (names.isEmpty())
        return;
    // Every gesture of the character can come up, the last one of its list included.
    const auto index = static_cast<qsizetype>(QRandomGenerator::global()->bounded(static_cast<quint32>(names.size())));
    listener->Play(names.at(index).toLower());
}

void FloatingCharacters::putAwayHiddenCharacters()
{
    // Only Character1 is looked at; Character2 follows it.
    if (m_character1 && m_character1->Left() >= 0) {
        m_character1->setLeft(HiddenCharacterLeft);
        if (m_character2)
            m_character2->setLeft(m_character1->Left());
    }
}

// With both characters shown, they take turns to speak: the speaker looks at the listener, who makes a gesture.
// The speaker is Character1 when the characters do not show; it speaks English.
void FloatingCharacters::takeTurns()
{
    const bool showsCharacters = charactersShown();
    QPointer<Character> speaker = m_character1;
    QPointer<Character> listener;
    if (showsCharacters) {
        // m_currentSpeaker names who spoke last, so the other one speaks now and is recorded in
        // its place. While the characters are hidden it is not touched here.
        if (m_currentSpeaker == CharacterIds::First) {
            speaker = m_character2;
            listener = m_character1;
            m_currentSpeaker = CharacterIds::Second;
        } else {
            speaker = m_character1;
            listener = m_character2;
            m_currentSpeaker = CharacterIds::First;
        }
    }
    if (showsCharacters && speaker) {
        speaker->StopAll();
        if (listener && speaker->Left() < listener->Left())
            speaker->Play(QStringLiteral("LookLeft"));
        else
            speaker->Play(QStringLiteral("LookRight"));
    }
    if (showsCharacters && listener)
        playListenerGesture(listener);
    // Set on every turn, because a click on the character sets another language for its balloon
    // text.
    if (speaker)
        speaker->setLanguageID(0x409);
    // Remembered for speakerSpeaks() and englishVoiceSpeaks(), which do nothing while it is null.
    m_speaker = speaker;
}

void FloatingCharacters::speakerSpeaks(const QString &taggedText)
{
    if (!m_speaker)
        return;
    CharacterRequestPtr request = m_speaker->Speak(taggedText);
    // The request is kept under the character that speaks, replacing its previous one, such as the
    // greeting's wave.
    if (m_speaker == m_character2)
        m_character2Request = std::move(request);
    else
        m_character1Request = std::move(request);
}

// Speaks only for a character on the English voice list, and only after takeTurns() has chosen a
// speaker.
void FloatingCharacters::englishVoiceSpeaks(const QString &text)
{
    if (m_speaker && EngVoice() && speaksWithEnglishVoice(m_speaker))
        EngVoice()->speak(text);
}

// With the characters hidden, the first one does all the speaking. Recording it as the last
// speaker means the second one takes the first turn after they are shown again.
void FloatingCharacters::turnEnded()
{
    if (!charactersShown())
        m_currentSpeaker = CharacterIds::First;
}

void FloatingCharacters::speakChinese(const QString &text)
{
    if (Voice())
        Voice()->speak(text);
}

void FloatingCharacters::stopChineseVoice()
{
    if (Voice())
        Voice()->stop();
}

void FloatingCharacters::showCharacters(bool shown)
{
    setCharactersShown(shown);
    m_menu(); // the menu's check mark follows the switch
    m_session.switches().set(StudySwitches::HideCharacters, !shown);
    if (shown) {
        // Only a parked character is brought back; one already on the screen stays where it is.
        // Placing them also restores the balloon style that parking took away.
        if (m_character1 && m_character1->Left() < 0)
            putCharactersInTheirPlaces();
        return;
    }
    if (m_character2)
        m_character2->Stop();
    parkCharactersOffScreen();
}

void FloatingCharacters::parkCharactersOffScreen()
{
    parkCharactersAt(HiddenCharacterLeft);
}

void FloatingCharacters::parkCharactersAt(int left)
{
    if (m_character1)
        m_character1->setLeft(left);
    // Copies the place the first character really holds, so both share one left edge.
    if (m_character2)
        m_character2->setLeft(m_character1 ? m_character1->Left() : left);
    for (Character *c : { m_character1.data(), m_character2.data() }) {
        if (c)
            c->Balloon().setStyle(CommandMenu::BalloonStyleHidden);
    }
}

// Changes who counts as the last speaker, which makes the same character speak again: after First
// has spoken this records Second, and takeTurns() then picks First.
void FloatingCharacters::switchSpeaker()
{
    m_currentSpeaker = m_currentSpeaker == CharacterIds::First ? CharacterIds::Second : CharacterIds::First;
}

// A click with another button pops up the command menu through CharacterReactions, so the
// characters' own menus are turned off.
void FloatingCharacters::turnOffCharacterMenus()
{
    for (Character *c : { m_character1.data(), m_character2.data() }) {
        if (c)
            c->setAutoPopupMenu(false);
    }
}

void FloatingCharacters::setCharacterSoundEffects(bool on)
{
    for (Character *c : { m_character1.data(), m_character2.data() }) {
        if (c)
            c->setSoundEffectsOn(on);
    }
}
