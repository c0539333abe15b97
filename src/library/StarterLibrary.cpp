/*
 * Builds the three starter database files from a folder of text sources. build reads and parses
 * all sources into one Sources value first, then makes each file in turn through buildFile, which
 * creates a temporary library, runs that file's fill function inside a transaction, and renames
 * the result into place. The fill functions only read Sources, so the lessons can be written to
 * two of the libraries from the same data. Errors travel as a false result plus a message in
 * errorMessage, and the first one ends the build; files already moved into place stay there.
 */
#include "library/StarterLibrary.h"

#include "library/LibraryWriter.h"
#include "platform/database/Connection.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QSet>

#include <filesystem>
#include <system_error>

namespace StarterLibrary {

namespace {

using LibrarySchema::Library;

// Returns false in every case, so a caller can set the message and leave in one statement. A null
// errorMessage just drops the text.
bool fail(QString *errorMessage, const QString &message)
{
    if (errorMessage)
        *errorMessage = message;
    return false;
}

// Splits on LF and removes a CR before it, so both line ending styles read alike. Empty lines at
// the end are dropped; otherwise the file's final newline would give readTable a row with too few
// columns.
bool readLines(const QString &path, QStringList &lines, QString *errorMessage)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(errorMessage, QStringLiteral("无法读取“%1”。").arg(path));
    lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (QString &line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return true;
}

// The rows of a tab-separated file with a header line; each row must have at least the header's columns.
bool readTable(const QString &path, int columns, QList<QStringList> &rows, QString *errorMessage)
{
    QStringList lines;
    if (!readLines(path, lines, errorMessage))
        return false;
    // Index 0 is the header. The message uses i + 1 because editors count lines from 1. An empty
    // line between rows has one field and is therefore an error, while extra columns are kept and
    // ignored.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList fields = lines.at(i).split(QLatin1Char('\t'));
        if (fields.size() < columns)
            return fail(errorMessage, QStringLiteral("“%1”第 %2 行的列数不对。").arg(path, QString::number(i + 1)));
        rows.append(fields);
    }
    return true;
}

struct Lesson
{
    QString book;
    QString title;
    QString text;
};

// Parses a line format in which "[BOOK] " sets the current book, "[LESSON] " opens a lesson in it,
// and the lines after that are the lesson's text. Lines starting with "#" are skipped everywhere,
// even inside a lesson. The lessons stay in one flat list, each carrying its book's name.
bool readLessons(const QString &path, QStringList &books, QList<Lesson> &lessons, QString *errorMessage)
{
    QStringList lines;
    if (!readLines(path, lines, errorMessage))
        return false;
    QString book;
    QStringList body;
    bool inLesson = false;
    // Closes the open lesson, if there is one, and must run before another lesson is appended,
    // because it writes to the last list entry. A lesson without any text gets a single CRLF.
    auto finish = [&]() {
        if (!inLesson)
            return;
        inLesson = false;
        while (!body.isEmpty() && body.last().trimmed().isEmpty())
            body.removeLast();
        lessons.last().text = body.join(QLatin1String("\r\n")) + QLatin1String("\r\n");
        body.clear();
    };
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1String("[BOOK] "))) {
            finish();
            // 7 is the length of "[BOOK] " with its blank; the 9 used for "[LESSON] " is counted
            // the same way.
            book = line.mid(7).trimmed();
            books.append(book);
        } else if (line.startsWith(QLatin1String("[LESSON] "))) {
            finish();
            if (book.isEmpty())
                return fail(errorMessage, QStringLiteral("“%1”：课文前没有书名。").arg(path));
            lessons.append({ book, line.mid(9).trimmed(), QString() });
            inLesson = true;
        } else if (inLesson && (!body.isEmpty() || !line.trimmed().isEmpty())) {
            // Blank lines are kept only once the text has begun, so those under the heading vanish
            // and paragraph breaks survive. Text before the first lesson is ignored.
            body.append(line);
        }
    }
    // No heading follows the last lesson, so it has to be closed here or its text would be lost.
    finish();
    return true;
}

bool addLessons(Connection &db, const QStringList &books, const QList<Lesson> &lessons, QString *errorMessage)
{
    for (const QString &book : books) {
        if (!LibraryWriter::addBook(db, book, errorMessage))
            return false;
        // Numbers restart for each book, and ++order runs only when the book matches. Two lessons
        // in the first book and one in the second get 1, 2 and 1.
        qint64 order = 0;
        for (const Lesson &lesson : lessons) {
            if (lesson.book == book
                && !LibraryWriter::addLesson(db, book, lesson.title, ++order, lesson.text, errorMessage))
                return false;
        }
    }
    return true;
}

// Every scene of the starter library starts with zero marks and zero passes: a scene whose pass count is empty
// counts as dictated before, and its leaf would show it failed before the learner has tried it.
bool startUntried(Connection &db, QString *errorMessage)
{
    // Only rows whose Times is still NULL are touched, and the rows under VersionBigScene are left
    // out. buildFile runs this on all three libraries, so each needs a SmallScene table with these
    // columns.
    return db.execute(QStringLiteral("UPDATE SmallScene SET Marks = 0, MaxMarks = 0, MinMarks = 0, AvgMarks = 0, "
                                     "Times = 0, \"Current\" = 0, DictationFinished = 0 "
                                     "WHERE Times IS NULL AND ChineseBigScene <> ?1"),
        { LibrarySchema::VersionBigScene },
        errorMessage);
}

// Builds one file under a temporary name and moves it into place.
template <class Fill>
bool buildFile(const QString &path, Library library, const QString &version, Fill fill, QString *errorMessage)
{
    // The temporary file lies beside the target, so the rename stays in the same folder and the
    // final name never shows a half-filled library.
    const QString partial = path + QStringLiteral(".tmp");
    {
        // The inner block ends the life of the transaction and the connection before the file is
        // renamed.
        auto db = LibraryWriter::createLibrary(partial, library, version, errorMessage);
        if (!db)
            return false;
        Transaction transaction(*db, errorMessage);
        // startUntried must follow fill, since it updates the scene rows that fill adds. Commit
        // comes last, so a failure in either leaves nothing committed from this transaction.
        if (!transaction.isActive() || !fill(*db) || !startUntried(*db, errorMessage)
            || !transaction.commit(errorMessage)) {
            db->close();
            QFile::remove(partial);
            return false;
        }
    }
    // With an error code the rename reports failure without throwing. Unlike QFile::rename it
    // replaces an existing file, so a rebuild can overwrite an earlier library.
    std::error_code error;
    std::filesystem::rename(partial.toStdString(), path.toStdString(), error);
    if (error)
        return fail(errorMessage, QStringLiteral("无法写入“%1”。").arg(path));
    return true;
}

// The starter library's source files, read.
struct Sources
{
    QList<QStringList> sentences; // big scene, small scene, order number, English, Chinese
    QList<QStringList> words; // English, Chinese, phonetics
    QList<QStringList> slogans; // English, Chinese: the sample scene of the learner's own library
    QStringList books;
    QList<Lesson> lessons;
    QStringList article;
};

bool readSources(const QString &sourceFolder, Sources &sources, QString *errorMessage)
{
    // The column counts here are what allow the fill functions to use row.at without checks: 5
    // covers indexes 0 to 4. A source needing another column must raise its count too.
    const QDir source(sourceFolder);
    return readTable(source.filePath(QStringLiteral("sentences.tsv")), 5, sources.sentences, errorMessage)
        && readTable(source.filePath(QStringLiteral("mydict.tsv")), 3, sources.words, errorMessage)
        && readTable(source.filePath(QStringLiteral("mytext_sentences.tsv")), 2, sources.slogans, errorMessage)
        && readLessons(source.filePath(QStringLiteral("lessons.txt")), sources.books, sources.lessons, errorMessage)
        && readLines(source.filePath(QStringLiteral("mytext_article.txt")), sources.article, errorMessage);
}

// The main library: the scenes with their sentences, each scene added at its first sentence, and the lessons.
bool fillMain(Connection &db, const Sources &sources, QString *errorMessage)
{
    // Remembers what has been added, so the rows of a scene need not stand together. Small scenes
    // are keyed with their big scene, as two big scenes may use the same small-scene name. The tab
    // between them cannot occur in a field, so two different pairs never give one key.
    QSet<QString> bigScenes;
    QSet<QString> smallScenes;
    for (const QStringList &row : sources.sentences) {
        const QString &big = row.at(0);
        const QString &small = row.at(1);
        if (!bigScenes.contains(big)) {
            bigScenes.insert(big);
            if (!LibraryWriter::addBigScene(db, big, errorMessage))
                return false;
        }
        if (!smallScenes.contains(big + QLatin1Char('\t') + small)) {
            smallScenes.insert(big + QLatin1Char('\t') + small);
            if (!LibraryWriter::addSmallScene(db, big, small, QString(), errorMessage))
                return false;
        }
        // toLongLong gives 0 for text that is not a number, so a bad order number does not stop
        // the build.
        if (!LibraryWriter::addSentence(
                db, Library::Main, row.at(2).toLongLong(), big, small, row.at(3), row.at(4), errorMessage))
            return false;
    }
    // Lessons also live here for the time the voice-and-text database is missing or old.
    return addLessons(db, sources.books, sources.lessons, errorMessage);
}

// The voice-and-text library: the lessons and the word list.
bool fillVoiceText(Connection &db, const Sources &sources, QString *errorMessage)
{
    if (!addLessons(db, sources.books, sources.lessons, errorMessage))
        return false;
    for (const QStringList &row : sources.words) {
        if (!LibraryWriter::addWord(db, row.at(0), row.at(1), row.at(2), errorMessage))
            return false;
    }
    return true;
}

// The learner's own library: a sample scene of slogans and a sample article.
bool fillMyText(Connection &db, const Sources &sources, QString *errorMessage)
{
    using namespace LibrarySchema;
    if (!LibraryWriter::addBigScene(db, SampleBigScene, errorMessage)
        || !LibraryWriter::addSmallScene(db, SampleBigScene, SampleSmallScene, QString(), errorMessage))
        return false;
    for (const QStringList &row : sources.slogans) {
        // The learner's sentences are given order number 0, for which PathRules::recordingNumber
        // falls back to the position in the set.
        if (!LibraryWriter::addSentence(
                db, Library::MyText, 0, SampleBigScene, SampleSmallScene, row.at(0), row.at(1), errorMessage))
            return false;
    }
    // The article file: its title, an empty line, then the body.
    const QString title = sources.article.value(0).trimmed();
    // Index 2 is the third line; the second is skipped whatever it holds. A file that is too short
    // gives an empty title or body here, not an index error.
    const QString body = sources.article.mid(2).join(QLatin1String("\r\n"));
    return LibraryWriter::addBookType(db, SampleBookType, errorMessage)
        && LibraryWriter::addDocument(db, SampleBookType, title, body, errorMessage);
}

} // namespace

bool build(const QString &sourceFolder, const QString &outputFolder, QString *errorMessage)
{
    Sources sources;
    // Reading comes before mkpath, so a missing or malformed source leaves the output folder
    // untouched.
    if (!readSources(sourceFolder, sources, errorMessage))
        return false;
    if (!QDir().mkpath(outputFolder))
        return fail(errorMessage, QStringLiteral("无法创建文件夹“%1”。").arg(outputFolder));
    const QDir out(outputFolder);
    // The three files in turn; the first that fails stops the build.
    struct Target
    {
        const char *file;
        Library library;
        QString version;
        bool (*fill)(Connection &, const Sources &, QString *);
    };
    const Target targets[] = {
        { LibrarySchema::MainLibraryFile, Library::Main, MainLibraryVersion, fillMain },
        { LibrarySchema::VoiceTextFile, Library::VoiceText, VoiceTextVersion, fillVoiceText },
        { LibrarySchema::MyTextFile, Library::MyText, LibrarySchema::MyTextCurrentVersion, fillMyText },
    };
    for (const Target &target : targets) {
        // Binds the sources and errorMessage, so that buildFile needs to pass only the connection.
        const auto fill = [&](Connection &db) {
            return target.fill(db, sources, errorMessage);
        };
        if (!buildFile(
                out.filePath(QString::fromLatin1(target.file)), target.library, target.version, fill, errorMessage))
            return false;
    }
    return true;
}

} // namespace StarterLibrary
