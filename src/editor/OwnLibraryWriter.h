#pragma once

#include "editor/DialogueLines.h"

#include <QList>
#include <QString>

#include <optional>

class Connection;

// The editor's changes to the learner's own library. Each call is one transaction: it is written whole, or on any
// failure not at all, and errorMessage then says why. Names and texts go in as bound parameters exactly as given;
// a group (big scene, article type) is created when its first entry is written and removed with its last one, so
// the library never keeps an empty group or an entry without its group.
class OwnLibraryWriter
{
public:
    explicit OwnLibraryWriter(Connection &connection)
        : m_connection(connection)
    { }

    // A dialogue's pairs appended to a small scene, in order; the big and the small scene are created when missing.
    bool addDialogue(const QString &bigScene,
        const QString &smallScene,
        const QList<DialogueLines::Pair> &pairs,
        QString *errorMessage = nullptr);
    // A new article; its type is created when missing.
    bool addArticle(
        const QString &bookType, const QString &topic, const QString &text, QString *errorMessage = nullptr);

    // One sentence row, by its rowid.
    bool updateSentence(qint64 rowId, const QString &english, const QString &chinese, QString *errorMessage = nullptr);
    // The text of the type's articles of that title.
    bool updateArticle(
        const QString &bookType, const QString &topic, const QString &text, QString *errorMessage = nullptr);

    // What a delete took away beyond the entry itself.
    enum class Emptied
    {
        Nothing, // the small scene keeps other sentences
        SmallScene, // the small scene went with its last sentence
        BigScene // and the big scene with its last small scene
    };
    // One sentence row, by its rowid, and the scene it leaves empty. Nothing when the delete failed.
    std::optional<Emptied> deleteSentence(
        qint64 rowId, const QString &bigScene, const QString &smallScene, QString *errorMessage = nullptr);
    // A small scene with its sentences, and its big scene when that has no other small scene.
    std::optional<Emptied> deleteSmallScene(
        const QString &bigScene, const QString &smallScene, QString *errorMessage = nullptr);
    // A big scene with its small scenes and their sentences.
    bool deleteBigScene(const QString &bigScene, QString *errorMessage = nullptr);
    // The type's articles of that title, and the type when it holds no other article.
    bool deleteArticle(const QString &bookType, const QString &topic, QString *errorMessage = nullptr);
    // A type with all its articles.
    bool deleteBookType(const QString &bookType, QString *errorMessage = nullptr);

private:
    bool run(const QString &sql, const QVariantList &parameters, QString *errorMessage);
    std::optional<bool> exists(const QString &sql, const QVariantList &parameters, QString *errorMessage);
    // Removes the small scene when it holds no sentence, then the big scene when it holds no small scene.
    std::optional<Emptied> removeEmptyScenes(const QString &bigScene, const QString &smallScene, QString *errorMessage);
    std::optional<Emptied> removeEmptyBigScene(const QString &bigScene, QString *errorMessage);

    Connection &m_connection;
};
