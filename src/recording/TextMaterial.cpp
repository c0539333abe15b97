/*
 * Builds the text to be spoken for one library material. composeText picks a reader by the
 * material's kind; the reader runs one query through rowsOf and shapes the rows into text, which
 * then gets its closing line break and extra blanks. Failure and emptiness stay apart on the whole
 * way: nullopt means the query gave no result set, while an empty string means there was nothing
 * to read.
 */
#include "recording/TextMaterial.h"

#include "library/LessonCutter.h"
#include "library/PathRules.h"
#include "platform/database/Connection.h"
#include "startup/ModPublic.h"

#include <QTreeWidget>

namespace TextMaterial {

namespace {

const QString CrLf = QStringLiteral("\r\n");
const QString WideBlank = QStringLiteral("\u3000");

// Binds bigScene to the first placeholder and smallScene to the second, so a query passed here
// needs exactly two, group before item: for a lesson they are Book and Lesson, for an article
// BookType and Topic.
std::optional<RecordSet> rowsOf(
    Connection *connection, const QString &sql, const Material &material, QString *errorMessage)
{
    if (!connection) {
        if (errorMessage)
            *errorMessage = QStringLiteral("资料库没有打开");
        return std::nullopt;
    }
    return connection->query(sql, { material.bigScene, material.smallScene }, errorMessage);
}

// The sentences of a scene, one line each; unscrambled when the library stores them scrambled.
std::optional<QString> sceneLines(
    Connection *connection, const Material &material, bool scrambled, QString *errorMessage)
{
    std::optional<RecordSet> rows = rowsOf(connection,
        QStringLiteral("select English, Chinese from Sentences where ChineseBigScene = ? and ChineseSmallScene = ?"),
        material,
        errorMessage);
    if (!rows)
        return std::nullopt;
    QString text;
    for (rows->MoveFirst(); !rows->Eof(); rows->MoveNext()) {
        // Scrambled columns are read as raw bytes and decoded, plain ones as text, so the wrong
        // flag for a library would garble the lines.
        const QString english = scrambled ? ModPublic::UnscrambleText(rows->bytes(QStringLiteral("English")))
                                          : rows->text(QStringLiteral("English"));
        const QString chinese = scrambled ? ModPublic::UnscrambleText(rows->bytes(QStringLiteral("Chinese")))
                                          : rows->text(QStringLiteral("Chinese"));
        text += u' ' + english + WideBlank + chinese + CrLf;
    }
    return text;
}

std::optional<QString> lessonText(
    const Material &material, const LibraryTree::Sources &sources, bool voiceTextDataOld, QString *errorMessage)
{
    std::optional<RecordSet> rows = rowsOf(sources.books,
        QStringLiteral("select texts from LessonTexts where Book = ? and Lesson = ?"),
        material,
        errorMessage);
    if (!rows)
        return std::nullopt;
    QString text;
    if (!rows->Eof())
        text = ModPublic::UnscrambleText(rows->bytes(QStringLiteral("texts")));
    // Comes before the cut: with old data a lesson whose row is missing or empty goes on as one
    // blank line instead of "".
    if (text.isEmpty() && voiceTextDataOld)
        text = u' ' + CrLf;
    return LessonCutter::textBeforeWordList(text);
}

std::optional<QString> articleText(const Material &material, Connection *myText, QString *errorMessage)
{
    std::optional<RecordSet> rows = rowsOf(
        myText, QStringLiteral("select Text from Document where BookType = ? and Topic = ?"), material, errorMessage);
    if (!rows)
        return std::nullopt;
    // A missing article stays "", while one whose Text is empty still gives a blank and CR LF.
    if (rows->Eof())
        return QString();
    return u' ' + rows->text(QStringLiteral("Text")) + CrLf;
}

} // namespace

bool loadTextTree(QTreeWidget &tree, const LibraryTree::Sources &sources, QString *errorMessage)
{
    LibraryTree::Options options;
    options.voiceSets = false;
    options.highlightGroups = false;
    options.bookImage = 1;
    return LibraryTree::build(tree, sources, LibraryTree::defaultImages(), options, errorMessage);
}

std::optional<QString> composeText(
    const Material &material, const LibraryTree::Sources &sources, bool voiceTextDataOld, QString *errorMessage)
{
    std::optional<QString> text;
    switch (material.kind) {
    case Material::Kind::MainScene:
    case Material::Kind::RecordedVoice:
        text = sceneLines(sources.main, material, true, errorMessage);
        break;
    case Material::Kind::Lesson:
        text = lessonText(material, sources, voiceTextDataOld, errorMessage);
        break;
    case Material::Kind::OwnDialogue:
        text = sceneLines(sources.myText, material, false, errorMessage);
        break;
    case Material::Kind::OwnArticle:
        text = articleText(material, sources.myText, errorMessage);
        break;
    default:
        return QString();
    }
    if (!text)
        return std::nullopt;
    // Done before the blanks are added, so "Hi." becomes "Hi. " and CR LF, and the result still
    // ends in CR LF.
    if (!text->isEmpty() && !text->endsWith(CrLf))
        *text += CrLf;
    return spacePunctuation(*text);
}

QString spacePunctuation(const QString &text)
{
    QString out;
    out.reserve(text.size() + text.size() / 8);
    for (const QChar c : text) {
        out += c;
        // The blank is added whatever follows: "Hi, Tom." gets two blanks after its comma, and
        // "3.5" becomes "3. 5".
        if (c == u'.' || c == u',' || c == u':' || c == u'!' || c == u'?')
            out += u' ';
    }
    return out;
}

QString proposedPath(const QString &mp3Folder, const Material &material)
{
    return PathRules::proposedMp3Path(mp3Folder, material.bigScene, material.smallScene);
}

} // namespace TextMaterial
