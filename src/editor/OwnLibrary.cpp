#include "editor/OwnLibrary.h"

#include "platform/database/Connection.h"

namespace {

const QString LineBreak = QStringLiteral("\r\n");
// The ideographic space between the English and the Chinese of a shown pair.
const QString PairSeparator = QStringLiteral("\u3000");

} // namespace

QStringList OwnLibrary::column(const QString &sql, const QVariantList &parameters) const
{
    QStringList values;
    std::optional<RecordSet> rows = m_connection.query(sql, parameters);
    if (!rows)
        return values;
    const QString name = rows->fieldNames().value(0);
    for (rows->MoveFirst(); !rows->Eof(); rows->MoveNext())
        values << rows->text(name);
    return values;
}

QStringList OwnLibrary::bigScenes() const
{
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

std::optional<QString> OwnLibrary::dialogueText(const QString &bigScene, const QString &smallScene) const
{
    std::optional<RecordSet> rows =
        m_connection.query(QStringLiteral("select English, Chinese from Sentences where ChineseBigScene = ? and "
                                          "ChineseSmallScene = ? order by rowid"),
            { bigScene, smallScene });
    if (!rows || rows->RecordCount() == 0)
        return std::nullopt;
    QString text;
    for (rows->MoveFirst(); !rows->Eof(); rows->MoveNext())
        text +=
            rows->text(QStringLiteral("English")) + PairSeparator + rows->text(QStringLiteral("Chinese")) + LineBreak;
    return text;
}

std::optional<QString> OwnLibrary::articleText(const QString &bookType, const QString &topic) const
{
    std::optional<RecordSet> rows = m_connection.query(
        QStringLiteral("select Text from Document where BookType = ? and Topic = ? order by rowid limit 1"),
        { bookType, topic });
    if (!rows || rows->RecordCount() == 0)
        return std::nullopt;
    rows->MoveFirst();
    return rows->text(QStringLiteral("Text")) + LineBreak;
}
