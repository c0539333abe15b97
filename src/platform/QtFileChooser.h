#pragma once

#include "platform/FileChooser.h"

// FileChooser through QFileDialog.
class QtFileChooser : public FileChooser
{
public:
    QString openFileName(QWidget *parent, const FileDialogOptions &options) override;
    QStringList openFileNames(QWidget *parent, const FileDialogOptions &options) override;
    QString saveFileName(QWidget *parent, const FileDialogOptions &options) override;
};
