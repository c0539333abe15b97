#pragma once

#include "platform/characters/Character.h"

#include <QDateTime>
#include <QFileInfo>
#include <QObject>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>

class Clock;
class SpeechVoice;

// The identifiers the program loads its two characters under.
namespace CharacterIds {
inline const QString First = QStringLiteral("Character1");
inline const QString Second = QStringLiteral("Character2");
} // namespace CharacterIds

// The character service: loads characters from the character folder under identifiers ("Character1",
// "Character2"), holds them, and reports their mouse and request events with the identifier in front.
class CharacterService : public QObject
{
    Q_OBJECT

public:
    // characterFolder is the folder of the character files (ModPublic::GetCharacterDir()). voice, when given, is
    // the speech voice the characters speak with (else their words only appear); it must outlive the service.
    explicit CharacterService(const QString &characterFolder,
        SpeechVoice *voice = nullptr,
        Clock *clock = nullptr,
        QObject *parent = nullptr);
    ~CharacterService() override;

    QString characterFolder() const { return m_folder; }
    // The character files of the folder ("*.acs"), by name.
    QStringList characterFiles() const;
    // A file name from the settings is a bare name: no folder part, no "..".
    static bool isBareFileName(const QString &fileName);

    // Loads fileName from the character folder under characterId. Fails (with a message) for a name that is not
    // bare, a missing or unreadable file, an identifier already in use, or a file another identifier holds.
    bool Load(const QString &characterId, const QString &fileName, QString *errorMessage = nullptr);
    // Makes characterId the character of fileName: one already loaded from that file stays as it is (a character
    // is never loaded twice); another is unloaded and fileName loaded in its place.
    bool ensureLoaded(const QString &characterId, const QString &fileName, QString *errorMessage = nullptr);
    void Unload(const QString &characterId);
    // Reads and checks character files ahead of Load (while the program waits anyway), so that Load only builds
    // the character. A file changed since is read again by Load; names that are not bare or missing files are
    // skipped, Load reports them.
    void preload(const QStringList &fileNames);
    // nullptr when no character is loaded under the identifier.
    Character *character(const QString &characterId) const;
    QString fileOf(const QString &characterId) const;
    QStringList characterIds() const;

    // Idle characters blink now and then; the preview and the idle measurements can switch that off.
    void setIdleBlinking(bool on);

signals:
    void clicked(const QString &characterId, int button, int shift, int x, int y);
    void doubleClicked(const QString &characterId, int button, int shift, int x, int y);
    void dragStarted(const QString &characterId, int button, int shift, int x, int y);
    void dragCompleted(const QString &characterId, int button, int shift, int x, int y);
    void moved(const QString &characterId, int x, int y, Character::Cause cause);
    void shown(const QString &characterId, Character::Cause cause);
    void hidden(const QString &characterId, Character::Cause cause);
    void requestStarted(const CharacterRequestPtr &request);
    void requestCompleted(const CharacterRequestPtr &request);

private:
    struct Entry
    {
        QString filePath;
        std::unique_ptr<Character> character;
    };

    // A definition read ahead, with the file's state when it was read.
    struct Preloaded
    {
        QDateTime modified;
        qint64 size = 0;
        CharacterDefinition definition;

        // Whether the file is still as it was read (not changed or replaced since).
        bool isCurrent(const QFileInfo &file) const { return modified == file.lastModified() && size == file.size(); }
    };

    // The file's canonical path when it lies in the character folder, else empty.
    QString canonicalPathOf(const QString &fileName) const;
    std::optional<CharacterDefinition> readDefinition(const QString &canonical, QString *errorMessage);

    QString m_folder;
    Clock &m_clock;
    VoiceChannel m_voice;
    bool m_idleBlinking = true;
    std::map<QString, Entry> m_characters;
    std::map<QString, Preloaded> m_preloaded;
};
