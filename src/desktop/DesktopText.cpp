/*
 * Turns a leaf of the library tree into the text the desktop dialog works with. leafOf takes the
 * names from the tree item, and read uses them to query the library that holds that kind of leaf.
 * compose or withoutChinese then puts the path on top and, where wanted, cuts the Chinese away. A
 * failed read gives nullopt, while an empty string means that there was nothing to show. Lines are
 * joined and split at CR LF throughout, so stored texts with other breaks are converted first.
 */
#include "desktop/DesktopText.h"

#include "platform/CodePage.h"
#include "platform/database/Connection.h"
#include "startup/ModPublic.h"

#include <QTreeWidgetItem>

namespace DesktopText {

namespace {

using Kind = LibraryTree::Kind;

const QString Ideographic = QStringLiteral("\u3000");

// Lines of sentences: prefix(row) English separator Chinese, CR LF.
template <class Prefix>
std::optional<QString> sentenceLines(Connection &connection,
    const QString &sql,
    const Leaf &leaf,
    bool scrambled,
    const QString &separator,
    Prefix prefix,
    QString *errorMessage)
{
    // The names are bound by position: every statement passed in must ask for the parent first and
    // the leaf's own name second.
    auto rows = connection.query(sql, { leaf.parent, leaf.name }, errorMessage);
    if (!rows)
        return std::nullopt;
    // Null is caught before unscrambling and reads as empty, so a sentence without Chinese still
    // gives its English and the separator.
    const auto column = [&](const QString &name) {
        if (rows->isNull(name))
            return QString();
        return scrambled ? ModPublic::UnscrambleText(rows->bytes(name)) : rows->text(name);
    };
    QString text;
    for (rows->MoveFirst(); !rows->Eof(); rows->MoveNext())
        text +=
            prefix(*rows) + column(QStringLiteral("English")) + separator + column(QStringLiteral("Chinese")) + CrLf;
    // No rows give an empty text, not nullopt, which is kept for a failed query.
    return text;
}

// The first row's column, "" when there is no row or it is Null.
std::optional<QString> firstText(
    Connection &connection, const QString &sql, const Leaf &leaf, bool scrambled, QString *errorMessage)
{
    auto rows = connection.query(sql, { leaf.parent, leaf.name }, errorMessage);
    if (!rows)
        return std::nullopt;
    rows->MoveFirst();
    if (rows->Eof() || rows->value(0).isNull())
        return QString();
    return scrambled ? ModPublic::UnscrambleText(rows->value(0).toByteArray()) : rows->value(0).toString();
}

// An empty text becomes a single break.
QString endingInBreak(QString text)
{
    if (!text.endsWith(CrLf))
        text += CrLf;
    return text;
}

// Library texts may break lines with LF or CR alone; the dialog's text uses CR LF throughout.
QString crLfBreaks(const QString &text)
{
    // CR LF pairs go first: were single CRs replaced before them, each pair would turn into two
    // breaks. "a CR LF b CR c" becomes "a LF b LF c", and then both LFs become CR LF.
    QString out = text;
    out.replace(CrLf, QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return out.replace(QLatin1Char('\n'), CrLf);
}

// Hands the connection through, so callers can test it before use; the message is set only when
// there is none, and errorMessage may be null.
Connection *need(Connection *connection, QString *errorMessage)
{
    if (!connection && errorMessage)
        *errorMessage = QStringLiteral("情景库没有打开。");
    return connection;
}

std::optional<QString> readLesson(const Leaf &leaf, const Sources &sources, QString *errorMessage)
{
    Connection *books = need(sources.voiceTextDataOld ? sources.main : sources.voiceText, errorMessage);
    if (!books)
        return std::nullopt;
    auto text = firstText(*books,
        QStringLiteral("select texts from LessonTexts where Book = ? and Lesson = ? limit 1"),
        leaf,
        true,
        errorMessage);
    if (!text)
        return std::nullopt;
    // A lesson that is missing, Null or empty shows as one blank line.
    if (text->isEmpty())
        return QStringLiteral(" ") + CrLf;
    QString lesson = crLfBreaks(*text);
    // Everything from the first "new word" on is dropped, in any case and wherever it stands, even
    // inside a sentence. If it opens the lesson, only a break is left.
    const qsizetype words = lesson.indexOf(QLatin1String("new word"), 0, Qt::CaseInsensitive);
    if (words >= 0)
        lesson.truncate(words);
    return endingInBreak(lesson);
}

} // namespace

std::optional<Leaf> leafOf(const QTreeWidgetItem *item)
{
    // A top-level item has no parent name to query with, so it is never a leaf.
    if (!item || !item->parent())
        return std::nullopt;
    const Kind kind = LibraryTree::kind(item);
    if (!LibraryTree::isLeafKind(kind))
        return std::nullopt;
    QString parent = item->parent()->text(0);
    // The learner's scenes and article types show their names with one blank appended.
    if (kind == Kind::OwnSmallScene || kind == Kind::Article)
        parent.chop(1);
    return Leaf { kind, parent, item->text(0) };
}

std::optional<QString> read(const Leaf &leaf, const Sources &sources, QString *errorMessage)
{
    const auto blank = [](const RecordSet &) {
        return QStringLiteral(" ");
    };
    switch (leaf.kind) {
    case Kind::SmallScene:
        if (!need(sources.main, errorMessage))
            return std::nullopt;
        return sentenceLines(*sources.main,
            QStringLiteral("select English, Chinese from Sentences where ChineseBigScene = ? and "
                           "ChineseSmallScene = ? order by OrderNo"),
            leaf,
            true,
            Ideographic,
            blank,
            errorMessage);
    case Kind::VoiceSmallScene: {
        Connection *voice = need(sources.voiceTextDataOld ? sources.main : sources.voiceText, errorMessage);
        if (!voice)
            return std::nullopt;
        // Two ideographic spaces part the languages here, and the row's number leads: order number
        // 3 gives "3.) Hello", the two spaces, then the Chinese.
        return sentenceLines(
            *voice,
            QStringLiteral("select OrderNo, English, Chinese from Sentences where ChineseBigScene = ? and "
                           "ChineseSmallScene = ? order by OrderNo"),
            leaf,
            true,
            Ideographic + Ideographic,
            [](const RecordSet &row) {
                return QString::number(row.Fields(QStringLiteral("OrderNo")).toLongLong()) + QStringLiteral(".) ");
            },
            errorMessage);
    }
    case Kind::Lesson:
        return readLesson(leaf, sources, errorMessage);
    case Kind::OwnSmallScene: {
        if (!need(sources.myText, errorMessage))
            return std::nullopt;
        // The learner's own texts are stored plain, so nothing is unscrambled. Without an "order
        // by" the rows come in whatever order the database returns them.
        auto text = sentenceLines(*sources.myText,
            QStringLiteral("select English, Chinese from Sentences where ChineseBigScene = ? and "
                           "ChineseSmallScene = ?"),
            leaf,
            false,
            Ideographic,
            blank,
            errorMessage);
        return text ? std::optional(text->isEmpty() ? *text : endingInBreak(*text)) : std::nullopt;
    }
    case Kind::Article: {
        if (!need(sources.myText, errorMessage))
            return std::nullopt;
        auto text = firstText(*sources.myText,
            QStringLiteral("select Text from Document where BookType = ? and Topic = ? limit 1"),
            leaf,
            false,
            errorMessage);
        if (!text)
            return std::nullopt;
        return endingInBreak(QStringLiteral(" ") + crLfBreaks(*text));
    }
    default:
        // Other kinds have no text; this is not a failure, and errorMessage stays untouched.
        return QString();
    }
}

// Keeps each line up to its first double-byte character and drops the rest, including any English
// after it: "Hi 你好 ok" becomes "Hi ". A line that starts with Chinese is left empty, but its break
// stays.
QString stripChinese(const QString &text)
{
    QString out;
    out.reserve(text.size());
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf(CrLf, start);
        // A last line without a break gets none added; a text that ends in CR LF leaves the loop
        // through its condition instead.
        const bool lastLine = end < 0;
        if (lastLine)
            end = text.size();
        qsizetype cut = start;
        while (cut < end && !CodePage::isDoubleByte(text.at(cut)))
            ++cut;
        out += QStringView(text).mid(start, cut - start);
        if (lastLine)
            break;
        out += CrLf;
        start = end + CrLf.size();
    }
    return out;
}

namespace {

// The path is looked for anywhere in the text, so a second call does not add it again. Double
// breaks are collapsed last, which also covers one formed where the path meets an empty first
// line.
QString titledAndCollapsed(const QString &text, const QString &path)
{
    QString out = text;
    if (!out.contains(path))
        out = path + CrLf + out;
    return ModPublic::ReplaceAll(out, CrLf + CrLf, CrLf);
}

} // namespace

QString withoutChinese(const QString &text, const QString &path)
{
    // Stripping comes before titling, or a Chinese path would be cut away too. With path "购物", the
    // text "购物 CR LF Hello 你好" strips to an empty line and "Hello ", and the path is then put back
    // above "Hello ".
    return titledAndCollapsed(stripChinese(text), path);
}

QString compose(const QString &text, const QString &path, bool showChinese)
{
    // Without Chinese the text arrives here already titled, and the outer call finds the path in
    // it.
    return titledAndCollapsed(showChinese ? text : withoutChinese(text, path), path);
}

} // namespace DesktopText
