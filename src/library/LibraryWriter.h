#pragma once

#include "library/LibrarySchema.h"

#include <QString>

#include <optional>

class Connection;

// Writes library rows the way the program stores them (scrambled columns scrambled, names plain). The starter
// library builder and the tests' fixture databases both go through here, so both match what the program reads.
namespace LibraryWriter {

// Creates a new database file at path (replacing any file there) with the tables of the library and, when
// version is not empty, its version row. Returns the open connection.
std::optional<Connection> createLibrary(
    const QString &path, LibrarySchema::Library library, const QString &version, QString *errorMessage = nullptr);

bool addBigScene(Connection &connection, const QString &bigScene, QString *errorMessage = nullptr);
bool addSmallScene(Connection &connection,
    const QString &bigScene,
    const QString &smallScene,
    const QString &voiceFile = QString(),
    QString *errorMessage = nullptr);
// A sentence pair; scrambled unless the library is the learner's (whose texts are plain).
bool addSentence(Connection &connection,
    LibrarySchema::Library library,
    qint64 orderNo,
    const QString &bigScene,
    const QString &smallScene,
    const QString &english,
    const QString &chinese,
    QString *errorMessage = nullptr);
// A recorded-voice sentence with its clip bounds (voice-and-text database).
bool addVoiceSentence(Connection &connection,
    qint64 orderNo,
    const QString &bigScene,
    const QString &smallScene,
    const QString &english,
    const QString &chinese,
    double voiceFrom,
    double voiceEnd,
    QString *errorMessage = nullptr);
bool addBook(Connection &connection, const QString &book, QString *errorMessage = nullptr);
// A lesson: its text scrambled, plus the lesson's mark row ("课文\" & book) in SmallScene.
bool addLesson(Connection &connection,
    const QString &book,
    const QString &lesson,
    qint64 orderNo,
    const QString &text,
    QString *errorMessage = nullptr);
bool addWord(Connection &connection,
    const QString &english,
    const QString &chinese,
    const QString &phonetic,
    QString *errorMessage = nullptr);
bool addBookType(Connection &connection, const QString &book, QString *errorMessage = nullptr);
bool addDocument(Connection &connection,
    const QString &bookType,
    const QString &topic,
    const QString &text,
    QString *errorMessage = nullptr);

} // namespace LibraryWriter
