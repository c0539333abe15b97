/*
 * Answers the editor's questions about the learner's library with bound queries on a borrowed
 * connection, which must outlive the object. Lists go through column, yes-or-no questions through
 * exists, and the texts for the box are put together from records. Since failure and absence look
 * alike here, code that changes the library on the strength of an answer needs a check that tells
 * them apart.
 */
#include "editor/OwnLibrary.h"

#include "platform/database/Connection.h"

namespace {

const QString LineBreak = QStringLiteral("\r\n");
// The ideographic space between the English and the Chinese of a shown pair.
const QString PairSeparator = QStringLiteral("\u3000");

} // namespace

QStringList OwnLibrary::column(const QString &sql, const QVariantList &parameters) const
{
    return m_connection.textColumn(sql, parameters).value_or(QStringList());
}

QStringList OwnLibrary::bigScenes() const
{
    // Ordering by rowid gives a stable order, normally that of insertion.
    return column(QStringLiteral("select ChineseBigScene from BigScene order by rowid"));
}

QStringList OwnLibrary::bookTypes() const
{
    return column(QStringLiteral("select Book from BookType order by rowid"));
}

QStringList OwnLibrary::smallScenes(const QString &bigScene) const
{
    return column(QStringLiteral("select ChineseSmallScene from SmallScene where ChineseBigScene = ? order by rowid"),
        { bigScene });
}

QList<OwnLibrary::Line> OwnLibrary::dialogueLines(const QString &bigScene, const QString &smallScene) const
{
    QList<Line> lines;
    std::optional<RecordSet> rows =
        m_connection.query(QStringLiteral("select rowid, English, Chinese from Sentences where ChineseBigScene = ? and "
                                          "ChineseSmallScene = ? order by rowid"),
            { bigScene, smallScene });
    if (!rows)
        return lines;
    // The row id travels with each pair so that one sentence can later be changed or deleted by
    // its row, even when another has the same text.
    for (rows->MoveFirst(); !rows->Eof(); rows->MoveNext())
        lines.append({ rows->Fields(QStringLiteral("rowid")).toLongLong(),
            rows->text(QStringLiteral("English")),
            rows->text(QStringLiteral("Chinese")) });
    return lines;
}

QString OwnLibrary::boxText(const QList<Line> &lines)
{
    QString text;
    // The last line gets its break too, so two pairs give two CR LF and no lines give an empty
    // text.
    for (const Line &line : lines)
        text += line.english + PairSeparator + line.chinese + LineBreak;
    return text;
}

std::optional<QString> OwnLibrary::dialogueText(const QString &bigScene, const QString &smallScene) const
{
    const QList<Line> lines = dialogueLines(bigScene, smallScene);
    if (lines.isEmpty())
        return std::nullopt;
    // Built from the same lines in the same order as dialogueLines, so line n of the box belongs
    // to entry n of that list as long as no stored text contains a line break.
    return boxText(lines);
}

std::optional<QString> OwnLibrary::articleText(const QString &bookType, const QString &topic) const
{
    std::optional<RecordSet> rows = m_connection.query(
        QStringLiteral("select Text from Document where BookType = ? and Topic = ? order by rowid limit 1"),
        { bookType, topic });
    // No row means no article, whereas an article with an empty text still returns its CR LF.
    if (!rows || rows->RecordCount() == 0)
        return std::nullopt;
    rows->MoveFirst();
    return rows->text(QStringLiteral("Text")) + LineBreak;
}

bool OwnLibrary::exists(const QString &sql, const QVariantList &parameters) const
{
    std::optional<RecordSet> rows = m_connection.query(sql, parameters);
    // The queries select a constant with limit 1, so one matching row settles the answer.
    return rows && rows->RecordCount() > 0;
}

bool OwnLibrary::hasBigScene(const QString &bigScene) const
{
    return exists(QStringLiteral("select 1 from BigScene where ChineseBigScene = ? limit 1"), { bigScene });
}

bool OwnLibrary::hasSmallScene(const QString &bigScene, const QString &smallScene) const
{
    return exists(
        QStringLiteral("select 1 from SmallScene where ChineseBigScene = ? and ChineseSmallScene = ? limit 1"),
        { bigScene, smallScene });
}

bool OwnLibrary::hasBookType(const QString &bookType) const
{
    return exists(QStringLiteral("select 1 from BookType where Book = ? limit 1"), { bookType });
}

bool OwnLibrary::hasArticle(const QString &bookType, const QString &topic) const
{
    return exists(
        QStringLiteral("select 1 from Document where BookType = ? and Topic = ? limit 1"), { bookType, topic });
}
