/*
 * Creates library database files and inserts single rows into them with bound parameters.
 * createLibrary() hands back an open connection, which the add functions then take; each reports
 * failure by returning false. None of them opens a transaction or checks that a parent row exists,
 * so grouping the inserts and adding the big scene, book or type that a row names is up to the
 * caller.
 */
#include "library/LibraryWriter.h"

#include "platform/database/Connection.h"
#include "startup/ModPublic.h"

#include <QFile>

namespace LibraryWriter {

using LibrarySchema::Library;

// The old file is deleted first, so a later failure does not bring it back. The tables must exist
// before the version is written, since that is a row of SmallScene.
std::optional<Connection> createLibrary(
    const QString &path, Library library, const QString &version, QString *errorMessage)
{
    // The exists test comes first because QFile::remove also returns false for a file that is not
    // there.
    if (QFile::exists(path) && !QFile::remove(path)) {
        if (errorMessage)
            *errorMessage = QStringLiteral("无法替换文件“%1”。").arg(path);
        return std::nullopt;
    }
    Connection connection;
    if (!connection.open(path, Connection::OpenMode::CreateIfMissing, errorMessage))
        return std::nullopt;
    if (!LibrarySchema::create(connection, library, errorMessage))
        return std::nullopt;
    if (!version.isEmpty() && !LibrarySchema::writeVersion(connection, version, errorMessage))
        return std::nullopt;
    // Ownership of the open connection passes to the caller.
    return connection;
}

bool addBigScene(Connection &connection, const QString &bigScene, QString *errorMessage)
{
    // The first column is not read; the learner's library writes one blank there.
    return connection.execute(
        QStringLiteral("INSERT INTO BigScene (Id, ChineseBigScene) VALUES (' ', ?1)"), { bigScene }, errorMessage);
}

bool addSmallScene(Connection &connection,
    const QString &bigScene,
    const QString &smallScene,
    const QString &voiceFile,
    QString *errorMessage)
{
    // The table itself is asked, because an insert that names voicefile fails where the column is
    // absent. In that case voiceFile is dropped and the call can still succeed.
    if (connection.columnNames(QStringLiteral("SmallScene")).contains(QStringLiteral("voicefile"), Qt::CaseInsensitive))
        return connection.execute(
            QStringLiteral(
                "INSERT INTO SmallScene (ChineseBigScene, ChineseSmallScene, voicefile) VALUES (?1, ?2, ?3)"),
            { bigScene, smallScene, voiceFile },
            errorMessage);
    return connection.execute(
        QStringLiteral("INSERT INTO SmallScene (ChineseBigScene, ChineseSmallScene) VALUES (?1, ?2)"),
        { bigScene, smallScene },
        errorMessage);
}

bool addSentence(Connection &connection,
    Library library,
    qint64 orderNo,
    const QString &bigScene,
    const QString &smallScene,
    const QString &english,
    const QString &chinese,
    QString *errorMessage)
{
    // library must describe the database behind connection; nothing compares the two. Scene names
    // stay plain in every library because queries match them by equality.
    const bool plain = library == Library::MyText;
    return connection.execute(QStringLiteral("INSERT INTO Sentences (OrderNo, ChineseSmallScene, English, Chinese, "
                                             "ChineseBigScene) VALUES (?1, ?2, ?3, ?4, ?5)"),
        { orderNo,
            smallScene,
            plain ? QVariant(english) : QVariant(ModPublic::ScrambleText(english)),
            plain ? QVariant(chinese) : QVariant(ModPublic::ScrambleText(chinese)),
            bigScene },
        errorMessage);
}

// Always scrambles the texts, and needs a Sentences table with the Voicefrom and VoiceEnd columns.
// The bounds are stored as given, with no check of their order.
bool addVoiceSentence(Connection &connection,
    qint64 orderNo,
    const QString &bigScene,
    const QString &smallScene,
    const QString &english,
    const QString &chinese,
    double voiceFrom,
    double voiceEnd,
    QString *errorMessage)
{
    return connection.execute(
        QStringLiteral("INSERT INTO Sentences (OrderNo, ChineseSmallScene, English, Chinese, "
                       "ChineseBigScene, Voicefrom, VoiceEnd) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)"),
        { orderNo,
            smallScene,
            ModPublic::ScrambleText(english),
            ModPublic::ScrambleText(chinese),
            bigScene,
            voiceFrom,
            voiceEnd },
        errorMessage);
}

// addLesson() does not add this row. The library tree starts from Book, so lessons of a book
// without one are not listed.
bool addBook(Connection &connection, const QString &book, QString *errorMessage)
{
    return connection.execute(QStringLiteral("INSERT INTO Book (Book) VALUES (?1)"), { book }, errorMessage);
}

bool addLesson(Connection &connection,
    const QString &book,
    const QString &lesson,
    qint64 orderNo,
    const QString &text,
    QString *errorMessage)
{
    // The second insert runs only after the first succeeded; if it fails, the lesson row stays
    // unless the caller rolls back. Book "B1" with lesson "L1" gives the mark row "课文\B1", "L1",
    // the same big-scene form that Material::currentBigScene() builds for a lesson.
    return connection.execute(
               QStringLiteral("INSERT INTO LessonTexts (Book, Lesson, OrderNo, texts) VALUES (?1, ?2, ?3, ?4)"),
               { book, lesson, orderNo, ModPublic::ScrambleText(text) },
               errorMessage)
        && connection.execute(
            QStringLiteral("INSERT INTO SmallScene (ChineseBigScene, ChineseSmallScene) VALUES (?1, ?2)"),
            { QStringLiteral("课文\\") + book, lesson },
            errorMessage);
}

bool addWord(Connection &connection,
    const QString &english,
    const QString &chinese,
    const QString &phonetic,
    QString *errorMessage)
{
    // "Apple" is stored as "apple", so spellings that differ only in case give the same english
    // value. The phonetic text goes into engflag, and nothing is scrambled here.
    return connection.execute(QStringLiteral("INSERT INTO mydict (english, chinese, engflag) VALUES (?1, ?2, ?3)"),
        { english.toLower(), chinese, phonetic },
        errorMessage);
}

bool addBookType(Connection &connection, const QString &book, QString *errorMessage)
{
    // The type's name goes into the Book column, where the library tree reads it; Remark gets one
    // blank.
    return connection.execute(
        QStringLiteral("INSERT INTO BookType (Book, Remark) VALUES (?1, ' ')"), { book }, errorMessage);
}

bool addDocument(
    Connection &connection, const QString &bookType, const QString &topic, const QString &text, QString *errorMessage)
{
    // Id is 0 in every row, so it cannot tell documents apart. bookType must equal a BookType.Book
    // value for the tree to list the topic, and the text is stored plain.
    return connection.execute(QStringLiteral("INSERT INTO Document (Id, BookType, Topic, Text) VALUES (0, ?1, ?2, ?3)"),
        { bookType, topic, text },
        errorMessage);
}

} // namespace LibraryWriter
