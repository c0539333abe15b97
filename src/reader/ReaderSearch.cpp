#include "reader/ReaderSearch.h"

#include "platform/CodePage.h"
#include "platform/Runtime.h"
#include "platform/database/Connection.h"
#include "startup/ModPublic.h"

#include <algorithm>

namespace ReaderSearch {

QString searchKey(const QString &typed)
{
    return Runtime::trimBlanks(typed).toLower();
}

bool searchesChinese(const QString &key)
{
    return std::any_of(key.cbegin(), key.cend(), [](QChar c) {
        return CodePage::isDoubleByte(c);
    });
}

QString likePattern(const QString &key)
{
    QString pattern = QStringLiteral("%");
    pattern.reserve(key.size() * 2 + 2);
    for (const QChar c : key) {
        if (c == u'\\' || c == u'%' || c == u'_')
            pattern += u'\\';
        pattern += c;
    }
    return pattern + u'%';
}

std::optional<QStringList> findLines(Connection &main, const QString &key, QString *errorMessage)
{
    if (key.isEmpty())
        return QStringList();
    const bool chinese = searchesChinese(key);
    // unscramble() turns the stored column back into text inside the query; LIKE then ignores the case of
    // ASCII letters.
    // A Chinese key searches the Chinese text of every big scene, as an English key does the English text.
    const QString sql = chinese
        ? QStringLiteral("select English, Chinese from Sentences where unscramble(Chinese) like ?1 escape '\\' "
                         "order by rowid limit ?2")
        : QStringLiteral("select English, Chinese from Sentences where unscramble(English) like ?1 escape '\\' "
                         "order by rowid limit ?2");
    std::optional<RecordSet> rows = main.query(sql, { likePattern(key), MaxRows }, errorMessage);
    if (!rows)
        return std::nullopt;
    QStringList lines;
    for (rows->MoveFirst(); !rows->Eof(); rows->MoveNext()) {
        const QString line = ModPublic::UnscrambleText(rows->bytes(QStringLiteral("English")))
            + ModPublic::UnscrambleText(rows->bytes(QStringLiteral("Chinese")));
        // The exact stage: the whole line, letters of any script compared without regard to case.
        if (line.contains(key, Qt::CaseInsensitive))
            lines << line + QStringLiteral("\r\n");
    }
    return lines;
}

QString captionText(const QString &keyword)
{
    return QStringLiteral("关键词为'%1'的句子。。。(只显示前%2句)").arg(keyword, QString::number(MaxRows));
}

QString searchingText(const QString &keyword)
{
    return QStringLiteral("正在搜索关键词为'%1'的句子，请稍等。。。(只显示前%2句)")
        .arg(keyword, QString::number(MaxRows));
}

QString notFoundText(const QString &keyword)
{
    return QStringLiteral("找不到关键词为'%1'的记录").arg(keyword);
}

QString failedText(const QString &keyword, const QString &reason)
{
    return QStringLiteral("搜索关键词为'%1'的句子时无法读取资料库。%2").arg(keyword, reason);
}

} // namespace ReaderSearch
