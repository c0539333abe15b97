/*
 * Changes the learner's library, each public operation as one transaction, so that scenes and
 * sentences, or types and articles, do not end up half written. Adding creates the missing big
 * scene, small scene or book type along with the content; deleting a sentence, a small scene or an
 * article also removes the parents it leaves empty. The steps inside share run and exists, which
 * pass the database's error text out through errorMessage. A failed step makes the body return
 * false or nothing, and inTransaction then gives up the whole change.
 */
#include "editor/OwnLibraryWriter.h"

#include "library/DictationMarks.h"
#include "library/LibraryWriter.h"
#include "platform/database/Connection.h"

using LibrarySchema::Library;

namespace {

// These two queries decide whether a parent still has children and must stay.
const QString SentencesOfScene =
    QStringLiteral("select 1 from Sentences where ChineseBigScene = ? and ChineseSmallScene = ? limit 1");
const QString SmallScenesOfBigScene = QStringLiteral("select 1 from SmallScene where ChineseBigScene = ? limit 1");

// Runs body inside one transaction and commits when it succeeded; anything else rolls back.
template <typename Body>
auto inTransaction(Connection &connection, QString *errorMessage, Body body) -> decltype(body())
{
    Transaction transaction(connection, errorMessage);
    if (!transaction.isActive())
        return {};
    // The result is tested as a bool or as an optional. An optional holding Emptied::Nothing still
    // counts as success and is committed; an empty one rolls back.
    auto result = body();
    // A failed commit also comes back as false or nothing, so the caller is not told of a change
    // that was not kept.
    if (!result || !transaction.commit(errorMessage))
        return {};
    return result;
}

// A new small scene starts never dictated: zero marks and zero passes, as the starter library writes its scenes
// (an empty pass count would read as dictated). A library from before the dictation marks has no columns for them
// and gets nothing.
bool startUntried(Connection &connection, const QString &bigScene, const QString &smallScene, QString *errorMessage)
{
    // One missing column is enough to skip the marks. That returns true, because false would undo
    // the whole new dialogue.
    const QStringList columns = connection.columnNames(QStringLiteral("SmallScene"));
    for (const char *name : { "Marks", "MaxMarks", "MinMarks", "AvgMarks", "Times", "Current", "DictationFinished" }) {
        if (!columns.contains(QString::fromLatin1(name), Qt::CaseInsensitive))
            return true;
    }
    DictationMarks::Row untried;
    untried.marks = untried.maxMarks = untried.minMarks = untried.avgMarks = untried.times = untried.current = 0;
    // Set outright, like the zeros above, so that the row says "not finished" instead of leaving
    // the value open.
    untried.dictationFinished = false;
    return DictationMarks::write(connection, bigScene, smallScene, untried, errorMessage);
}

} // namespace

bool OwnLibraryWriter::run(const QString &sql, const QVariantList &parameters, QString *errorMessage)
{
    return m_connection.execute(sql, parameters, errorMessage);
}

// Three answers: found, not found, and nothing when the query failed. Taking a failure for "not
// found" could add a scene twice or delete a parent that still has children.
std::optional<bool> OwnLibraryWriter::exists(const QString &sql, const QVariantList &parameters, QString *errorMessage)
{
    std::optional<RecordSet> rows = m_connection.query(sql, parameters, errorMessage);
    if (!rows)
        return std::nullopt;
    return rows->RecordCount() > 0;
}

// Pairs for a known scene are added behind those it already has, and its marks stay as they are.
// An empty list still creates the scenes.
bool OwnLibraryWriter::addDialogue(
    const QString &bigScene, const QString &smallScene, const QList<DialogueLines::Pair> &pairs, QString *errorMessage)
{
    return inTransaction(m_connection, errorMessage, [&]() -> bool {
        const std::optional<bool> bigKnown = exists(
            QStringLiteral("select 1 from BigScene where ChineseBigScene = ? limit 1"), { bigScene }, errorMessage);
        // The big scene is added only when the query worked and found none; a failed query stops
        // here with its own error.
        if (!bigKnown || (!*bigKnown && !LibraryWriter::addBigScene(m_connection, bigScene, errorMessage)))
            return false;
        const std::optional<bool> smallKnown = exists(
            QStringLiteral("select 1 from SmallScene where ChineseBigScene = ? and ChineseSmallScene = ? limit 1"),
            { bigScene, smallScene },
            errorMessage);
        // The zero marks are written for a scene just added. For a known one they would wipe out
        // the learner's results.
        if (!smallKnown
            || (!*smallKnown
                && (!LibraryWriter::addSmallScene(m_connection, bigScene, smallScene, {}, errorMessage)
                    || !startUntried(m_connection, bigScene, smallScene, errorMessage))))
            return false;
        // Every pair of the learner's library has the number 0: they keep the order they were written in.
        for (const DialogueLines::Pair &pair : pairs) {
            // The first failure leaves the loop, and the rollback also takes back the pairs and
            // scenes written before it.
            if (!LibraryWriter::addSentence(
                    m_connection, Library::MyText, 0, bigScene, smallScene, pair.english, pair.chinese, errorMessage))
                return false;
        }
        return true;
    });
}

bool OwnLibraryWriter::addArticle(
    const QString &bookType, const QString &topic, const QString &text, QString *errorMessage)
{
    return inTransaction(m_connection, errorMessage, [&]() -> bool {
        // No search is made here for an article with the same type and title; a caller that minds
        // must ask beforehand.
        if (!LibraryWriter::addDocument(m_connection, bookType, topic, text, errorMessage))
            return false;
        const std::optional<bool> typeKnown =
            exists(QStringLiteral("select 1 from BookType where Book = ? limit 1"), { bookType }, errorMessage);
        // The type is added when this is its first article; a failed query counts as failure, not
        // as a missing type.
        return typeKnown && (*typeKnown || LibraryWriter::addBookType(m_connection, bookType, errorMessage));
    });
}

// The row id is the one OwnLibrary::dialogueLines gave out. The row stays in place, so the order
// of the dialogue does not change.
bool OwnLibraryWriter::updateSentence(
    qint64 rowId, const QString &english, const QString &chinese, QString *errorMessage)
{
    return inTransaction(m_connection, errorMessage, [&]() -> bool {
        return run(QStringLiteral("update Sentences set English = ?, Chinese = ? where rowid = ?"),
            { english, chinese, rowId },
            errorMessage);
    });
}

bool OwnLibraryWriter::updateArticle(
    const QString &bookType, const QString &topic, const QString &text, QString *errorMessage)
{
    return inTransaction(m_connection, errorMessage, [&]() -> bool {
        // All rows with this type and title get the text, and a match on no row is not an error in
        // SQL, so true does not prove that something changed.
        return run(QStringLiteral("update Document set Text = ? where BookType = ? and Topic = ?"),
            { text, bookType, topic },
            errorMessage);
    });
}

std::optional<OwnLibraryWriter::Emptied> OwnLibraryWriter::removeEmptyBigScene(
    const QString &bigScene, QString *errorMessage)
{
    const std::optional<bool> kept = exists(SmallScenesOfBigScene, { bigScene }, errorMessage);
    if (!kept)
        return std::nullopt;
    // The caller has just removed a small scene, so when others remain, that scene is the highest
    // level that went.
    if (*kept)
        return Emptied::SmallScene;
    if (!run(QStringLiteral("delete from BigScene where ChineseBigScene = ?"), { bigScene }, errorMessage))
        return std::nullopt;
    return Emptied::BigScene;
}

// Must run inside the caller's transaction and after its delete, since it counts what is left. It
// works upwards: a small scene without sentences goes, then a big scene without small scenes.
std::optional<OwnLibraryWriter::Emptied> OwnLibraryWriter::removeEmptyScenes(
    const QString &bigScene, const QString &smallScene, QString *errorMessage)
{
    const std::optional<bool> kept = exists(SentencesOfScene, { bigScene, smallScene }, errorMessage);
    if (!kept)
        return std::nullopt;
    // Sentences remain, so neither scene is touched and the delete itself still stands.
    if (*kept)
        return Emptied::Nothing;
    if (!run(QStringLiteral("delete from SmallScene where ChineseBigScene = ? and ChineseSmallScene = ?"),
            { bigScene, smallScene },
            errorMessage))
        return std::nullopt;
    return removeEmptyBigScene(bigScene, errorMessage);
}

std::optional<OwnLibraryWriter::Emptied> OwnLibraryWriter::deleteSentence(
    qint64 rowId, const QString &bigScene, const QString &smallScene, QString *errorMessage)
{
    return inTransaction(m_connection, errorMessage, [&]() -> std::optional<Emptied> {
        if (!run(QStringLiteral("delete from Sentences where rowid = ?"), { rowId }, errorMessage))
            return std::nullopt;
        // Deleting the only sentence of a scene whose big scene has a second small scene gives
        // Emptied::SmallScene; without that second one it gives Emptied::BigScene.
        return removeEmptyScenes(bigScene, smallScene, errorMessage);
    });
}

std::optional<OwnLibraryWriter::Emptied> OwnLibraryWriter::deleteSmallScene(
    const QString &bigScene, const QString &smallScene, QString *errorMessage)
{
    return inTransaction(m_connection, errorMessage, [&]() -> std::optional<Emptied> {
        if (!run(QStringLiteral("delete from Sentences where ChineseBigScene = ? and ChineseSmallScene = ?"),
                { bigScene, smallScene },
                errorMessage))
            return std::nullopt;
        // No sentence is left by now, so this removes the small scene itself and, if it was the
        // last, the big scene as well.
        return removeEmptyScenes(bigScene, smallScene, errorMessage);
    });
}

bool OwnLibraryWriter::deleteBigScene(const QString &bigScene, QString *errorMessage)
{
    return inTransaction(m_connection, errorMessage, [&]() -> bool {
        for (const QString &table :
            { QStringLiteral("Sentences"), QStringLiteral("SmallScene"), QStringLiteral("BigScene") }) {
            // A table name cannot be a bound parameter, so it is put into the text. It comes from
            // the fixed list above, while the scene's name stays bound.
            if (!run(QStringLiteral("delete from %1 where ChineseBigScene = ?").arg(table), { bigScene }, errorMessage))
                return false;
        }
        return true;
    });
}

bool OwnLibraryWriter::deleteArticle(const QString &bookType, const QString &topic, QString *errorMessage)
{
    return inTransaction(m_connection, errorMessage, [&]() -> bool {
        if (!run(QStringLiteral("delete from Document where BookType = ? and Topic = ?"),
                { bookType, topic },
                errorMessage))
            return false;
        // Asked after the delete, so the article just removed no longer counts.
        const std::optional<bool> kept =
            exists(QStringLiteral("select 1 from Document where BookType = ? limit 1"), { bookType }, errorMessage);
        // The type goes with its last article. If the query failed, nothing is deleted on a guess
        // and the article comes back through the rollback.
        return kept
            && (*kept || run(QStringLiteral("delete from BookType where Book = ?"), { bookType }, errorMessage));
    });
}

bool OwnLibraryWriter::deleteBookType(const QString &bookType, QString *errorMessage)
{
    return inTransaction(m_connection, errorMessage, [&]() -> bool {
        // The second delete runs only when the first succeeded; if either fails, both the articles
        // and the type remain.
        return run(QStringLiteral("delete from Document where BookType = ?"), { bookType }, errorMessage)
            && run(QStringLiteral("delete from BookType where Book = ?"), { bookType }, errorMessage);
    });
}
