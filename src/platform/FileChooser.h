#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// What a file dialog shows: title, starting folder or file, and the filter list in the old "description|pattern"
// pairs ("All Files (*.*)|*.*|MP3 Files (*.mp3)|*.mp3") with the 1-based index of the preselected pair.
struct FileDialogOptions
{
    QString title;
    QString initialPath;
    QString filter;
    int filterIndex = 1;
};

// The open and save dialogs, behind an interface so tests can script the learner's answer.
// Every call returns "" (or an empty list) when the learner cancels.
class FileChooser
{
public:
    virtual ~FileChooser() = default;
    virtual QString openFileName(QWidget *parent, const FileDialogOptions &options) = 0;
    virtual QStringList openFileNames(QWidget *parent, const FileDialogOptions &options) = 0;
    // Asks before overwriting an existing file.
    virtual QString saveFileName(QWidget *parent, const FileDialogOptions &options) = 0;

    // The "description|pattern|..." filter as Qt's name filters ("MP3 Files (*.mp3)"); "*.*" becomes "*", which
    // matches names without a dot too.
    static QStringList qtFilters(const QString &pairs);
};
