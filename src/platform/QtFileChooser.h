#pragma once

#include "platform/FileChooser.h"

#include <QIdentityProxyModel>

// FileChooser through QFileDialog.
class QtFileChooser : public FileChooser
{
public:
    QString openFileName(QWidget *parent, const FileDialogOptions &options) override;
    QStringList openFileNames(QWidget *parent, const FileDialogOptions &options) override;
    QString saveFileName(QWidget *parent, const FileDialogOptions &options) override;
};

// The file dialog's size, type and date columns in Chinese. Qt words them after the system's language, and names a
// folder "Folder" in every language; the dialog shows them through this model instead, whatever the system's
// language is: "文件夹" or "TXT 文件", dates as "2024/5/6 08:09", sizes as "3.00 kB".
class ChineseFileColumns : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};
