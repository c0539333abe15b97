#pragma once

#include <QDate>
#include <QString>

class QTreeWidget;
class QTreeWidgetItem;

// The wallpaper dialog's tree as a list of texts: finding the remembered text by its path and moving it on to
// the next text once a day.
namespace DesktopTextTree {

// Whether two tree paths name the same node. The settings file gives values back trimmed, so a path that ends in
// a blank (a scene whose name ends in one) is compared with its ends trimmed on both sides.
bool samePath(const QString &treePath, const QString &storedPath);

// The first node, in the tree's order from the top, whose path is path; nullptr when none is.
QTreeWidgetItem *findPath(QTreeWidget &tree, const QString &path);

// Whether the remembered text moves on today: the daily change is on, nothing was written to the wallpaper
// today, and it has not moved on today already.
bool advanceDue(bool autoChange, const QString &lastWriteDate, const QString &lastAdvanceDate, const QDate &today);

// The path of the text after the remembered one: the next text leaf in the tree's order after the node with
// path remembered (from the top when no node has it), wrapping round to the top after the last. Groups are never
// chosen, even empty ones. "" when the tree holds no text at all.
QString nextTextPath(QTreeWidget &tree, const QString &remembered);

// The date as the settings file holds it, "yyyy-mm-dd".
QString dateText(const QDate &date);

} // namespace DesktopTextTree
