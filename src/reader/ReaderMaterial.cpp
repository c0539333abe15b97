/*
 * Turns a tree node's texts into a material, and a material into the text the reader shows.
 * loadText takes the connection and SQL from queryOf, binds the big and small scene, has linesOf
 * join the rows, and then adds the line ends. The kind drives the switch in both helpers, so a
 * query must select the very columns linesOf reads for that kind. Nothing is kept between calls,
 * and the connections stay the caller's.
 */
#include "reader/ReaderMaterial.h"

#include "mainwindow/LibraryTree.h"
#include "platform/database/Connection.h"
#include "startup/ModPublic.h"

namespace ReaderMaterial {

namespace {

// A learner's big-scene or type node: its name and the one blank the tree puts after it.
QString ownName(const QString &nodeText)
{
    return nodeText.endsWith(u' ') ? nodeText.chopped(1) : nodeText;
}

// A text column: scrambled columns are turned back into text; Null stays Null.
std::optional<QString> column(const RecordSet &rows, const QString &name, bool scrambled)
{
    // Tested before the read so that Null stays distinct from an empty string: a scene row with a
    // Null text is dropped, one with an empty text still gives a line.
    if (rows.isNull(name))
        return std::nullopt;
    return scrambled ? ModPublic::UnscrambleText(rows.bytes(name)) : rows.text(name);
}

// An empty sql means there is nothing to read from a library. Since scrambled starts as true, the
// branches for the learner's plain texts must pass false themselves.
struct Query
{
    Connection *connection = nullptr;
    QString sql;
    bool scrambled = true;
};

Query queryOf(const Material &material, const Connections &c)
{
    using Kind = Material::Kind;
    switch (material.kind) {
    case Kind::Lesson:
        return { c.voiceTextDataOld ? c.main : c.voiceText,
            QStringLiteral("select texts from LessonTexts where Book = ?1 and Lesson = ?2 order by rowid limit 1") };
    case Kind::OwnDialogue:
        return { c.myText,
            QStringLiteral("select English, Chinese from Sentences where ChineseBigScene = ?1 "
                           "and ChineseSmallScene = ?2 order by rowid"),
            false };
    case Kind::OwnArticle:
        return { c.myText,
            QStringLiteral("select Text from Document where BookType = ?1 and Topic = ?2 order by rowid limit 1"),
            false };
    case Kind::RecordedVoice:
        // The old data keeps the sets in the main library, in the order they were stored.
        if (c.voiceTextDataOld)
            return { c.main,
                QStringLiteral("select OrderNo, English, Chinese from Sentences where ChineseBigScene = ?1 "
                               "and ChineseSmallScene = ?2 order by rowid") };
        return { c.voiceText,
            QStringLiteral("select OrderNo, English, Chinese from Sentences where ChineseBigScene = ?1 "
                           "and ChineseSmallScene = ?2 order by OrderNo, rowid") };
    case Kind::MainScene:
        return { c.main,
            QStringLiteral("select English, Chinese from Sentences where ChineseBigScene = ?1 "
                           "and ChineseSmallScene = ?2 order by OrderNo, rowid") };
    // These kinds have no query here and fall through to the empty Query, which loadText answers
    // with an empty text.
    case Kind::None:
    case Kind::File:
    case Kind::PastedText:
    case Kind::SearchResult:
        break;
    }
    return {};
}

// The lines of the rows, in the kind's form.
QString linesOf(const Material &material, RecordSet &rows, bool scrambled)
{
    using Kind = Material::Kind;
    const QString english = QStringLiteral("English");
    const QString chinese = QStringLiteral("Chinese");
    QString text;
    switch (material.kind) {
    case Kind::Lesson:
        rows.MoveFirst();
        if (!rows.Eof())
            text = column(rows, QStringLiteral("texts"), scrambled).value_or(QString());
        return text;
    case Kind::OwnArticle:
        rows.MoveFirst();
        if (!rows.Eof()) {
            // A Null body leaves the text wholly empty, while an empty body still gets its leading
            // blank.
            if (const auto body = column(rows, QStringLiteral("Text"), scrambled))
                text = articleText(*body);
        }
        return text;
    case Kind::RecordedVoice:
        for (rows.MoveFirst(); !rows.Eof(); rows.MoveNext()) {
            const QVariant number = rows.Fields(QStringLiteral("OrderNo"));
            const auto e = column(rows, english, scrambled);
            const auto c = column(rows, chinese, scrambled);
            if (!number.isNull() && e && c)
                text += voiceLine(number.toLongLong(), *e, *c);
        }
        return text;
    case Kind::MainScene:
    case Kind::OwnDialogue:
        for (rows.MoveFirst(); !rows.Eof(); rows.MoveNext()) {
            const auto e = column(rows, english, scrambled);
            const auto c = column(rows, chinese, scrambled);
            if (e && c)
                text += sceneLine(*e, *c);
        }
        return text;
    case Kind::None:
    case Kind::File:
    case Kind::PastedText:
    case Kind::SearchResult:
        break;
    }
    return text;
}

} // namespace

Material materialOf(const QStringList &nodeTexts)
{
    using Kind = Material::Kind;
    if (nodeTexts.size() < 2)
        return {};
    const QString &root = nodeTexts.at(0);
    if (root == LibraryTree::LessonGroupText) {
        // The depth must match exactly: a group or book node has fewer texts and gives the default
        // material.
        if (nodeTexts.size() != 3)
            return {};
        return Material::scene(Kind::Lesson, nodeTexts.at(1), nodeTexts.at(2));
    }
    if (root == LibraryTree::OwnGroupText) {
        if (nodeTexts.size() != 4)
            return {};
        const Kind kind = nodeTexts.at(1) == LibraryTree::DialoguesText ? Kind::OwnDialogue : Kind::OwnArticle;
        return Material::scene(kind, ownName(nodeTexts.at(2)), ownName(nodeTexts.at(3)));
    }
    if (root == LibraryTree::VoiceGroupText) {
        if (nodeTexts.size() != 3)
            return {};
        return Material::scene(Kind::RecordedVoice, nodeTexts.at(1), nodeTexts.at(2));
    }
    // Any other root text is itself the big scene's name, so the small scene sits one level below
    // it.
    if (nodeTexts.size() != 2)
        return {};
    return Material::scene(Kind::MainScene, root, nodeTexts.at(1));
}

QString sceneLine(const QString &english, const QString &chinese)
{
    return u' ' + english + WideBlank + chinese + CrLf;
}

QString voiceLine(qint64 orderNo, const QString &english, const QString &chinese)
{
    // ReadingEngine::orderNumber reads the digits before the first ".) " to find the recorded
    // clip, so this form must stay in step with it. Number 12 with "Hi" starts the line as "12.)
    // Hi".
    return QString::number(orderNo) + QStringLiteral(".) ") + english + WideBlank + WideBlank + chinese + CrLf;
}

QString articleText(const QString &text)
{
    return u' ' + text;
}

QString endWithLineBreak(const QString &text)
{
    // Only the full pair counts: a text ending in a lone LF still gets CR LF, and an empty text
    // becomes one empty line.
    return text.endsWith(CrLf) ? text : text + CrLf;
}

std::optional<QString> loadText(const Material &material, const Connections &connections, QString *errorMessage)
{
    using Kind = Material::Kind;
    const QString closing = CrLf.repeated(ClosingLineBreaks);
    const Query query = queryOf(material, connections);
    // Comes before the connection test, so a kind without a query succeeds even with no library
    // open, and gets no closing lines.
    if (query.sql.isEmpty())
        return QString();
    if (!query.connection || !query.connection->isOpen()) {
        if (errorMessage)
            *errorMessage = QStringLiteral("资料库没有打开。");
        return std::nullopt;
    }
    // Every query takes the same two values in this order; for a lesson they are the book and the
    // lesson, for an article the type and the title.
    std::optional<RecordSet> rows =
        query.connection->query(query.sql, { material.bigScene, material.smallScene }, errorMessage);
    // Only a failed query ends here. A query that finds no rows goes on and still gives at least
    // the closing lines.
    if (!rows)
        return std::nullopt;
    QString text = linesOf(material, *rows, query.scrambled);
    // An old lesson without its text still gives one blank line.
    if (material.kind == Kind::Lesson && text.isEmpty() && connections.voiceTextDataOld)
        text = u' ' + CrLf;
    // A lesson, an article and the learner's dialogue end in a line break of their own.
    if (material.kind == Kind::Lesson || material.kind == Kind::OwnDialogue || material.kind == Kind::OwnArticle)
        text = endWithLineBreak(text);
    // A lesson "Hi" becomes "Hi" and six CR LF pairs, one ending its line and five making the
    // empty lines. Main-library and recorded-voice lines already end in their own pair, so with no
    // rows those kinds give just the five.
    return text + closing;
}

} // namespace ReaderMaterial
