/*
 * Walks the tree from the top, each parent before its children, and compares full paths with their
 * ends trimmed to find the remembered text and the one after it. Nothing here changes the tree or
 * the settings: the caller stores the path it gets, and stores its dates through dateText, since
 * advanceDue compares them as text.
 */
#include "desktop/DesktopTextTree.h"

#include "mainwindow/LibraryTree.h"

#include <QList>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace DesktopTextTree {

bool samePath(const QString &treePath, const QString &storedPath)
{
    return treePath.trimmed() == storedPath.trimmed();
}

QTreeWidgetItem *findPath(QTreeWidget &tree, const QString &path)
{
    for (QTreeWidgetItemIterator it(&tree); *it; ++it) {
        if (samePath(LibraryTree::fullPath(*it), path))
            return *it;
    }
    return nullptr;
}

bool advanceDue(bool autoChange, const QString &lastWriteDate, const QString &lastAdvanceDate, const QDate &today)
{
    const QString day = dateText(today);
    return autoChange && lastWriteDate != day && lastAdvanceDate != day;
}

QString nextTextPath(QTreeWidget &tree, const QString &remembered)
{
    QList<QTreeWidgetItem *> nodes;
    qsizetype found = -1;
    for (QTreeWidgetItemIterator it(&tree); *it; ++it) {
        if (found < 0 && samePath(LibraryTree::fullPath(*it), remembered))
            found = nodes.size();
        nodes.append(*it);
    }
    const qsizetype count = nodes.size();
    for (qsizetype step = 1; step <= count; ++step) {
        // With no match found is -1, so step 1 looks at node 0. With found 4 in a tree of 5 nodes,
        // step 1 gives (4 + 1) % 5 = 0, and step 5 comes back to node 4 itself.
        QTreeWidgetItem *node = nodes.at((found + step) % count);
        if (!LibraryTree::isLeafKind(LibraryTree::kind(node)))
            continue;
        // Two texts of one name share a path, which always finds the first: moving onto the second would
        // leave the remembered text where it was.
        const QString path = LibraryTree::fullPath(node);
        if (found < 0 || !samePath(path, remembered) || count == 1)
            return path;
    }
    return found >= 0 && LibraryTree::isLeafKind(LibraryTree::kind(nodes.at(found)))
        ? LibraryTree::fullPath(nodes.at(found))
        : QString();
}

QString dateText(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace DesktopTextTree
