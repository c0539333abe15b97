/*
 * Holds the loaded characters by identifier and joins them to one shared voice and one clock.
 * Load() checks the names, resolves the file to a canonical path inside the folder, takes the
 * definition from the preloaded ones or from disk, then builds the character and forwards its
 * signals. Canonical paths are the key throughout: they decide whether a file is taken and whether
 * a preloaded definition fits. preload() is optional and only fills that store. Unload() frees
 * both the identifier and the file for another Load().
 */
#include "platform/characters/CharacterService.h"

#include "platform/Clock.h"
#include "platform/SpeechVoice.h"

#include <QDir>
#include <QFileInfo>

// The clock is kept by reference, so it must outlive the service. Without a voice nothing is
// connected here and the channel's voice stays null.
CharacterService::CharacterService(const QString &characterFolder, SpeechVoice *voice, Clock *clock, QObject *parent)
    : QObject(parent)
    , m_folder(characterFolder)
    , m_clock(clock ? *clock : Clock::current())
{
    m_voice.voice = voice;
    if (voice) {
        // One voice serves both characters; its events go to whichever character speaks now.
        connect(voice, &SpeechVoice::wordReached, this, [this](int position, int length) {
            // Events can arrive while no character holds the voice; they are then dropped.
            if (m_voice.owner)
                m_voice.owner->voiceWordReached(position, length);
        });
        connect(voice, &SpeechVoice::finished, this, [this] {
            if (m_voice.owner)
                m_voice.owner->voiceFinished();
        });
        connect(voice, &SpeechVoice::failed, this, [this](const QString &) {
            if (m_voice.owner)
                m_voice.owner->voiceFailed();
        });
    }
}

CharacterService::~CharacterService()
{
    // Characters go first: they may still hand their speech back to the voice.
    m_characters.clear();
}

QStringList CharacterService::characterFiles() const
{
    return QDir(m_folder).entryList({ QStringLiteral("*.acs") }, QDir::Files | QDir::Readable, QDir::Name);
}

// The test for ".." looks anywhere in the name, so "a..b.acs" is refused as well as "../a.acs".
// Backslash and colon are refused on every platform, as are control characters.
bool CharacterService::isBareFileName(const QString &fileName)
{
    if (fileName.isEmpty() || fileName == QLatin1String(".") || fileName.contains(QLatin1String("..")))
        return false;
    for (const QChar c : fileName) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 0x20)
            return false;
    }
    return true;
}

bool CharacterService::ensureLoaded(const QString &characterId, const QString &fileName, QString *errorMessage)
{
    if (character(characterId) && fileOf(characterId) == fileName)
        return true;
    // Load() refuses an identifier in use, so the old character has to go first. If Load() then
    // fails, the identifier is left without a character.
    Unload(characterId);
    return Load(characterId, fileName, errorMessage);
}

// The character enters the map only after every check has passed, so a failed call adds none.
bool CharacterService::Load(const QString &characterId, const QString &fileName, QString *errorMessage)
{
    auto fail = [errorMessage](const QString &message) {
        if (errorMessage)
            *errorMessage = message;
        return false;
    };
    if (characterId.isEmpty())
        return fail(QStringLiteral("角色标识为空。"));
    if (m_characters.count(characterId))
        return fail(QStringLiteral("角色%1已经装入。").arg(characterId));
    if (!isBareFileName(fileName))
        return fail(QStringLiteral("角色文件名无效：%1").arg(fileName));

    // Tested apart from the canonical path, which comes back empty both for a missing file and for
    // one outside the folder; this way each gets its own message.
    if (!QFileInfo(QDir(m_folder).filePath(fileName)).isFile())
        return fail(QStringLiteral("找不到角色文件：%1").arg(fileName));
    const QString canonical = canonicalPathOf(fileName);
    if (canonical.isEmpty())
        return fail(QStringLiteral("角色文件名无效：%1").arg(fileName));
    // Comparing canonical paths also catches one file reached under two names, such as a link
    // beside its target.
    for (const auto &[id, entry] : m_characters) {
        if (entry.filePath == canonical)
            return fail(QStringLiteral("角色文件%1已被%2使用。").arg(fileName, id));
    }

    QString parseError;
    std::optional<CharacterDefinition> definition = readDefinition(canonical, &parseError);
    if (!definition)
        return fail(QStringLiteral("角色文件%1无法装入：%2").arg(fileName, parseError));

    auto character = std::make_unique<Character>(characterId, std::move(*definition), m_voice, m_clock);
    // The setting may have been changed before this character existed, so it is passed on here.
    character->setIdleBlinking(m_idleBlinking);
    Character *c = character.get();
    // The character's own signals carry no identifier; each lambda holds a copy and puts it in
    // front.
    connect(c, &Character::clicked, this, [this, characterId](int button, int shift, int x, int y) {
        emit clicked(characterId, button, shift, x, y);
    });
    connect(c, &Character::doubleClicked, this, [this, characterId](int button, int shift, int x, int y) {
        emit doubleClicked(characterId, button, shift, x, y);
    });
    connect(c, &Character::dragStarted, this, [this, characterId](int button, int shift, int x, int y) {
        emit dragStarted(characterId, button, shift, x, y);
    });
    connect(c, &Character::dragCompleted, this, [this, characterId](int button, int shift, int x, int y) {
        emit dragCompleted(characterId, button, shift, x, y);
    });
    connect(c, &Character::moved, this, [this, characterId](int x, int y, Character::Cause cause) {
        emit moved(characterId, x, y, cause);
    });
    connect(c, &Character::shownBy, this, [this, characterId](Character::Cause cause) {
        emit shown(characterId, cause);
    });
    connect(c, &Character::hiddenBy, this, [this, characterId](Character::Cause cause) {
        emit hidden(characterId, cause);
    });
    // A request already knows its characterId(), so these two signals are passed on unchanged.
    connect(c, &Character::requestStarted, this, &CharacterService::requestStarted);
    connect(c, &Character::requestCompleted, this, &CharacterService::requestCompleted);
    m_characters[characterId] = Entry { canonical, std::move(character) };
    return true;
}

QString CharacterService::canonicalPathOf(const QString &fileName) const
{
    // The file must really lie in the character folder, also when a link points elsewhere.
    const QString canonical = QFileInfo(QDir(m_folder).filePath(fileName)).canonicalFilePath();
    // Both sides are canonical, so a folder itself reached through a link still matches. A link in
    // the folder to /other/a.acs resolves to the parent /other and is refused.
    if (canonical.isEmpty() || QFileInfo(canonical).absolutePath() != QFileInfo(m_folder).canonicalFilePath())
        return {};
    return canonical;
}

std::optional<CharacterDefinition> CharacterService::readDefinition(const QString &canonical, QString *errorMessage)
{
    const QFileInfo file(canonical);
    if (const auto it = m_preloaded.find(canonical); it != m_preloaded.end()) {
        // Returns a copy, so the entry can serve a later load of the same file. An outdated entry
        // is dropped and the file read from disk, without being stored again.
        if (it->second.isCurrent(file))
            return it->second.definition;
        m_preloaded.erase(it);
    }
    return CharacterDefinition::load(canonical, errorMessage);
}

void CharacterService::preload(const QStringList &fileNames)
{
    for (const QString &fileName : fileNames) {
        if (!isBareFileName(fileName))
            continue;
        const QString canonical = canonicalPathOf(fileName);
        if (canonical.isEmpty())
            continue;
        const QFileInfo file(canonical);
        // A file named twice (the learner's character is also a default one) is read once.
        if (const auto it = m_preloaded.find(canonical); it != m_preloaded.end() && it->second.isCurrent(file))
            continue;
        // Time and size are taken before the file is read: if it changes during the reading, they
        // no longer match and the definition is read again.
        Preloaded entry { file.lastModified(), file.size(), {} };
        std::optional<CharacterDefinition> definition = CharacterDefinition::load(canonical);
        // A file that cannot be read is passed over quietly; Load() reads it again and reports the
        // error.
        if (!definition)
            continue;
        entry.definition = std::move(*definition);
        m_preloaded.insert_or_assign(canonical, std::move(entry));
    }
}

void CharacterService::Unload(const QString &characterId)
{
    auto it = m_characters.find(characterId);
    if (it == m_characters.end())
        return;
    // The entry leaves the map before the character is stopped, so lookups made meanwhile no
    // longer find it. Disconnecting first keeps Stop() and hide() from sending hidden or
    // requestCompleted through the service. The character is destroyed when this function returns.
    std::unique_ptr<Character> character = std::move(it->second.character);
    m_characters.erase(it);
    character->disconnect(this);
    character->Stop();
    character->hide();
}

// The service keeps ownership; the pointer is valid until the character is unloaded or the service
// destroyed.
Character *CharacterService::character(const QString &characterId) const
{
    auto it = m_characters.find(characterId);
    return it == m_characters.end() ? nullptr : it->second.character.get();
}

QString CharacterService::fileOf(const QString &characterId) const
{
    auto it = m_characters.find(characterId);
    return it == m_characters.end() ? QString() : QFileInfo(it->second.filePath).fileName();
}

QStringList CharacterService::characterIds() const
{
    QStringList ids;
    for (const auto &[id, entry] : m_characters)
        ids.append(id);
    return ids;
}

void CharacterService::setIdleBlinking(bool on)
{
    // Kept for characters loaded later; the loop reaches those already here.
    m_idleBlinking = on;
    for (const auto &[id, entry] : m_characters)
        entry.character->setIdleBlinking(on);
}
