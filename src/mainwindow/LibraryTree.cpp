#include "mainwindow/LibraryTree.h"

#include <QApplication>
#include <QHeaderView>
#include <QStyle>
#include <QTreeWidget>

namespace {

constexpr int KeyRole = Qt::UserRole;
constexpr int KindRole = Qt::UserRole + 1;

// Makes the item of node below parent (a root when parent is null), runs the window's hook on it, then makes its
// children. The items are not in the tree widget yet: a whole tree of them goes in at once, so that the widget
// takes them in one insertion instead of one insertion and a change notice per item and value.
QTreeWidgetItem *makeItem(QTreeWidgetItem *parent,
    const LibraryNodes::Node &node,
    const QList<QIcon> &images,
    const LibraryTree::Options &options,
    QList<QTreeWidgetItem *> &highlighted)
{
    auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem();
    item->setText(0, node.text);
    item->setData(0, KeyRole, node.key);
    item->setData(0, KindRole, static_cast<int>(node.kind));
    if (node.image >= 1 && node.image <= images.size())
        item->setIcon(0, images.at(node.image - 1));
    if (options.nodeAdded)
        options.nodeAdded({ node.kind, item, node.name, node.text });
    if (node.highlighted)
        highlighted.append(item);
    for (const LibraryNodes::Node &child : node.children)
        makeItem(item, child, images, options, highlighted);
    return item;
}

} // namespace

bool LibraryTree::build(QTreeWidget &tree, const Sources &sources, const QList<QIcon> &images, QString *errorMessage)
{
    return build(tree, sources, images, Options(), errorMessage);
}

bool LibraryTree::build(QTreeWidget &tree,
    const Sources &sources,
    const QList<QIcon> &images,
    const Options &options,
    QString *errorMessage)
{
    tree.setColumnCount(1);
    tree.setHeaderHidden(true);
    scrollSideways(tree);
    // Lines and expand boxes below the root level only, pictures and text on every node.
    tree.setRootIsDecorated(false);
    tree.setItemsExpandable(true);

    std::vector<LibraryNodes::Node> roots;
    const bool ok = LibraryNodes::build(sources, options, roots, errorMessage);
    QList<QTreeWidgetItem *> highlighted;
    QList<QTreeWidgetItem *> items;
    items.reserve(static_cast<qsizetype>(roots.size()));
    for (const LibraryNodes::Node &root : roots)
        items.append(makeItem(nullptr, root, images, options, highlighted));
    roots.clear();
    if (options.nodesMade)
        options.nodesMade();
    tree.addTopLevelItems(items);
    // After the hooks and once the children are in, so that expanding shows them.
    for (QTreeWidgetItem *group : highlighted) {
        group->setForeground(0, QColor(0, 0, 255));
        group->setExpanded(true);
    }
    return ok;
}

void LibraryTree::scrollSideways(QTreeWidget &tree)
{
    tree.setTextElideMode(Qt::ElideNone);
    QHeaderView *header = tree.header();
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setStretchLastSection(false);
    // Every shown row counts, not only those near the visible part.
    header->setResizeContentsPrecision(-1);
    tree.setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

QList<QIcon> LibraryTree::defaultImages()
{
    QStyle *style = QApplication::style();
    return { style->standardIcon(QStyle::SP_DirClosedIcon),
        style->standardIcon(QStyle::SP_DirOpenIcon),
        style->standardIcon(QStyle::SP_FileIcon),
        style->standardIcon(QStyle::SP_FileDialogDetailedView) };
}

QString LibraryTree::key(const QTreeWidgetItem *item)
{
    return item ? item->data(0, KeyRole).toString() : QString();
}

LibraryTree::Kind LibraryTree::kind(const QTreeWidgetItem *item)
{
    return static_cast<Kind>(item ? item->data(0, KindRole).toInt() : 0);
}

QTreeWidgetItem *LibraryTree::findByKey(QTreeWidget &tree, const QString &key)
{
    for (QTreeWidgetItemIterator it(&tree); *it; ++it) {
        if (LibraryTree::key(*it) == key)
            return *it;
    }
    return nullptr;
}

QString LibraryTree::fullPath(const QTreeWidgetItem *item)
{
    QStringList texts;
    for (; item; item = item->parent())
        texts.prepend(item->text(0));
    return texts.join(QLatin1Char('\\'));
}

QTreeWidgetItem *LibraryTree::findByPath(QTreeWidget &tree, const QString &path)
{
    for (QTreeWidgetItemIterator it(&tree); *it; ++it) {
        if (fullPath(*it) == path)
            return *it;
    }
    return nullptr;
}
