#pragma once

#include <QString>
#include <QStringList>

// Where the program keeps its files. The data folder is writable and holds everything the old program kept
// beside itself (config.ini, the databases, delivered updates, voice, music, Record). The share folder holds
// the read-only assets that ship with the program (starter library, characters, help, sample music).
namespace DataFolder {

// $MARVOLEN_HOME, else $XDG_DATA_HOME/marvolen, else ~/.local/share/marvolen. No trailing slash.
QString path();
// A file or folder name inside the data folder.
QString filePath(const QString &name);

// The learner's MP3 folder, ~/MarvolenMP3. No trailing slash.
QString mp3Path();

// $MARVOLEN_SHARE, else the folder set with setSharePath(), else <executable>/../share/marvolen.
QString sharePath();
void setSharePath(const QString &path);

// Creates the data folder and its subfolders and copies in the starter files of <share>/starter that are not
// there yet. The learner's files are never overwritten. Returns false with a message when the folder cannot be
// made writable.
bool layOut(QString *errorMessage = nullptr);

// Removes the temporaries that writers killed part-way left behind (AtomicFile::removeLeftovers) in the data folder
// and the MP3 folder, and the settings temporaries of an earlier writer ("config.ini." and six letters, plain files
// beside config.ini), and returns their paths. Nothing else is touched.
QStringList removeLeftoverTemporaries();

// Writes data to path atomically (an AtomicFile): a reader sees the old file or the whole new one, never a part,
// and a failed write (a full disk) leaves the old file as it was and returns false with a message.
bool writeFileAtomically(const QString &path, const QByteArray &data, QString *errorMessage = nullptr);

} // namespace DataFolder
