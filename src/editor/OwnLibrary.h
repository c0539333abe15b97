#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class Connection;

// What the editor reads of the learner's own library. Names go in as bound parameters, exactly as stored (an
// apostrophe, a backslash or a trailing blank is part of the name); a query that fails reads as no rows.
class OwnLibrary
{
public:
    explicit OwnLibrary(Connection &connection)
        : m_connection(connection)
    { }

    QStringList bigScenes() const;
    QStringList bookTypes() const;
    QStringList smallScenes(const QString &bigScene) const;

    // One stored sentence pair and the row that holds it.
    struct Line
    {
        qint64 rowId = 0;
        QString english;
        QString chinese;
    };
    // The scene's sentence pairs in the order they were stored.
    QList<Line> dialogueLines(const QString &bigScene, const QString &smallScene) const;
    // Lines as the box shows them: each "English　Chinese" and CR LF.
    static QString boxText(const QList<Line> &lines);
    // The scene's box text; nothing when the scene has no sentence.
    std::optional<QString> dialogueText(const QString &bigScene, const QString &smallScene) const;
    // The first article of the type with the title, its text followed by CR LF; nothing when there is none.
    std::optional<QString> articleText(const QString &bookType, const QString &topic) const;

    bool hasBigScene(const QString &bigScene) const;
    bool hasSmallScene(const QString &bigScene, const QString &smallScene) const;
    bool hasBookType(const QString &bookType) const;
    bool hasArticle(const QString &bookType, const QString &topic) const;

private:
    QStringList column(const QString &sql, const QVariantList &parameters = {}) const;
    bool exists(const QString &sql, const QVariantList &parameters) const;

    Connection &m_connection;
};
