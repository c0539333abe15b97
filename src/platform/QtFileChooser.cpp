/*
 * Runs modal file dialogs and returns the chosen paths, or an empty result when the user cancels.
 * Each of the three choosers builds a dialog on the stack, lets prepare apply the caller's
 * options, then sets its own accept and file modes before exec. prepare turns the filter text into
 * Qt's form through qtFilters and puts ChineseFileColumns between the file system model and the
 * view.
 */
#include "platform/QtFileChooser.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLocale>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>
#include <QTreeView>

// Text and patterns alternate between bars: "Texts (*.txt)|*.txt;*.text|All|*.*" gives "Texts
// (*.txt *.text)" and "All (*)".
QStringList FileChooser::qtFilters(const QString &pairs)
{
    const QStringList parts = pairs.split(u'|');
    QStringList filters;
    // A last part without a partner is dropped, so text without a bar gives no filters.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        const qsizetype paren = description.indexOf(u'(');
        // Patterns written in the description are cut, since the real ones are appended in
        // brackets below; a description that begins with a bracket stays whole.
        if (paren > 0)
            description = description.left(paren).trimmed();
        QStringList patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts);
        for (QString &p : patterns) {
            p = p.trimmed();
            // As a wildcard "*.*" would miss names without a dot.
            if (p == QLatin1String("*.*"))
                p = QStringLiteral("*");
        }
        filters << description + QStringLiteral(" (") + patterns.join(u' ') + u')';
    }
    return filters;
}

QVariant ChineseFileColumns::data(const QModelIndex &index, int role) const
{
    const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
    // Names, icons, alignment and other roles pass through unchanged, as does everything when the
    // source is not a file system model.
    if (role != Qt::DisplayRole || !files || index.column() < 1 || index.column() > 3)
        return QIdentityProxyModel::data(index, role);
    // The index belongs to this proxy, so it must be mapped before the source model can use it.
    const QFileInfo info = files->fileInfo(mapToSource(index));
    switch (index.column()) {
    case 1: {
        if (info.isDir())
            return QString();
        const QLocale chinese(QLocale::Chinese, QLocale::China);
        // Traditional format counts in 1024s but writes kB: 3072 bytes become "3.00 kB".
        return chinese.formattedDataSize(info.size(), 2, QLocale::DataSizeTraditionalFormat);
    }
    case 2:
        if (info.isDir())
            return QStringLiteral("文件夹");
        if (info.suffix().isEmpty())
            return QStringLiteral("文件");
        // The suffix is what follows the last dot, so "a.tar.gz" shows as "GZ 文件".
        return info.suffix().toUpper() + QStringLiteral(" 文件");
    default:
        return info.lastModified().toString(QStringLiteral("yyyy/M/d hh:mm"));
    }
}

namespace {

void prepare(QFileDialog &dialog, const FileDialogOptions &options)
{
    dialog.setWindowTitle(options.title);
    // Qt's own dialog (where no desktop's dialog stands in for it) shows its columns in Chinese.
    dialog.setProxyModel(new ChineseFileColumns(&dialog));
    // Its detail view sizes the date column for an English date ("10/29/81 02:02PM"), which cuts a whole date and
    // time short: the column is widened to hold the longest date as its items draw it. A width, not a resize mode:
    // the dialog stores its columns for every Qt program of the account, and the learner can still drag it.
    if (auto *details = dialog.findChild<QTreeView *>(QStringLiteral("treeView"))) {
        // A throwaway one-cell model lets the view's own delegate measure the sample text.
        QStandardItemModel longest(1, 1);
        longest.setData(longest.index(0, 0), QStringLiteral("2026/12/28 23:58"));
        QStyleOptionViewItem option;
        option.initFrom(details->viewport());
        const int width = details->itemDelegate()->sizeHint(option, longest.index(0, 0)).width();
        QHeaderView *columns = details->header();
        // Section 3 is the date column; taking the larger width never narrows one that is already
        // wider.
        columns->resizeSection(3, std::max(columns->sectionSize(3), width));
    }
    const QStringList filters = FileChooser::qtFilters(options.filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // filterIndex counts from 1 and is clamped: with three filters, 0 and 1 select the first
        // and 9 the last.
        dialog.selectNameFilter(filters.value(std::clamp<qsizetype>(options.filterIndex - 1, 0, filters.size() - 1)));
    }
    const QFileInfo start(options.initialPath);
    if (start.isDir()) {
        dialog.setDirectory(options.initialPath);
    } else if (!options.initialPath.isEmpty()) {
        // A path that is no existing folder counts as a file: its folder opens and its name is
        // preselected, even if the file doesn't exist yet.
        dialog.setDirectory(start.absolutePath());
        dialog.selectFile(start.fileName());
    }
}

} // namespace

QString QtFileChooser::openFileName(QWidget *parent, const FileDialogOptions &options)
{
    QFileDialog dialog(parent);
    prepare(dialog, options);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

QStringList QtFileChooser::openFileNames(QWidget *parent, const FileDialogOptions &options)
{
    QFileDialog dialog(parent);
    prepare(dialog, options);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
}

QString QtFileChooser::saveFileName(QWidget *parent, const FileDialogOptions &options)
{
    QFileDialog dialog(parent);
    prepare(dialog, options);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // AnyFile accepts a name that does not exist yet, as saving needs.
    dialog.setFileMode(QFileDialog::AnyFile);
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}
