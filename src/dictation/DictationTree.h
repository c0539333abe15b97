#pragma once

#include "library/DictationMarks.h"
#include "library/MaterialKind.h"
#include "mainwindow/LibraryTree.h"

#include <QColor>
#include <QString>

#include <optional>

class QTreeWidget;
class QTreeWidgetItem;

// Dictation's library tree: the shared library tree without the articles, every leaf coloured by the marks stored
// for it, the group roots blue and open, and the leaf dictated last selected (not loaded).
namespace DictationTree {

inline const QString Hint = QStringLiteral("选择听写材料-黑色尚未听写,蓝色及格,红色不及格");

// Leaf colours: passed, never dictated, not passed.
QColor passedColour();
QColor untriedColour();
QColor failedColour();
// The colour of a leaf from its marks row: Marks above 60 passed; else Times 0 never dictated; else (Times
// missing or above 0) not passed. A scene without a row, or whose row has neither Marks nor Times, has never been
// dictated.
QColor colourFor(const std::optional<DictationMarks::Row> &row);

// The colour of a leaf after a marking, by the pass mark: above 60 passed, 1 to 60 not passed, 0 never dictated.
QColor markColour(qint64 mark);
// Gives every node whose full path is path the colour.
void recolour(QTreeWidget &tree, const QString &path, const QColor &colour);

// Fills the empty tree. Every leaf's marks are read by its names through marks (all of them at once). The node whose
// full path is lastScene is selected and scrolled into view. Stops at the first query that fails (what was added stays;
// the roots are still coloured) and returns false with the reason.
bool build(QTreeWidget &tree,
    const LibraryTree::Sources &sources,
    const DictationMarks &marks,
    const QString &lastScene,
    QString *errorMessage = nullptr);

} // namespace DictationTree
