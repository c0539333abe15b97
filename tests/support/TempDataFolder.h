#pragma once

#include <QString>
#include <QTemporaryDir>

// Points the data folder (MARVOLEN_HOME) and the share folder at fresh temporary folders for one test, and
// restores the previous values afterwards.
class TempDataFolder
{
public:
    TempDataFolder();
    ~TempDataFolder();
    TempDataFolder(const TempDataFolder &) = delete;
    TempDataFolder &operator=(const TempDataFolder &) = delete;

    QString path() const { return m_data.path(); }
    QString sharePath() const { return m_share.path(); }
    QString filePath(const QString &name) const { return m_data.filePath(name); }

    // Writes a file (making its folders) under the data or the share folder.
    static bool writeFile(const QString &path, const QByteArray &content);

private:
    QTemporaryDir m_data;
    QTemporaryDir m_share;
    QByteArray m_oldHome;
    QByteArray m_oldShare;
};
