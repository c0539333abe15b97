#include "dictation/DictationTree.h"

#include <QBrush>
#include <QTreeWidget>
#include <QTreeWidgetItem>

namespace DictationTree {

namespace {

bool isGroupText(const QString &text)
{
    return text == LibraryTree::VoiceGroupText || text == LibraryTree::OwnGroupText
        || text == LibraryTree::LessonGroupText;
}

} // namespace

QColor passedColour()
{
    return QColor(0, 0, 255);
}

QColor untriedColour()
{
    return QColor(0, 0, 0);
}

QColor failedColour()
{
    return QColor(255, 0, 0);
}

QColor colourFor(const std::optional<DictationMarks::Row> &row)
{
    if (!row)
        return untriedColour();
    if (row->marks && *row->marks > 60)
        return passedColour();
    if (row->times && *row->times == 0)
        return untriedColour();
    // A row without marks and without a pass count was never written by a dictation (the editor used to add its
    // scenes so): never dictated.
    if (!row->marks && !row->times)
        return untriedColour();
    return failedColour();
}

QColor markColour(qint64 mark)
{
    if (mark > 60)
        return passedColour();
    return mark > 0 ? failedColour() : untriedColour();
}

void recolour(QTreeWidget &tree, const QString &path, const QColor &colour)
{
    if (path.isEmpty())
        return;
    for (QTreeWidgetItem *item : LibraryTree::findAllByPath(tree, path))
        item->setForeground(0, colour);
}

bool build(QTreeWidget &tree,
    const LibraryTree::Sources &sources,
    const DictationMarks &marks,
    const QString &lastScene,
    QString *errorMessage)
{
    tree.setToolTip(Hint);
    LibraryTree::Options options;
    options.articles = false;
    QList<Material> materials;
    QList<QTreeWidgetItem *> leaves;
    options.nodeAdded = [&](const LibraryTree::Node &node) {
        const Material::Kind kind = LibraryNodes::materialKind(node.kind);
        if (kind == Material::Kind::None)
            return;
        materials.append(Material::scene(kind, LibraryTree::name(node.item->parent()), node.name));
        leaves.append(node.item);
    };
    // Each leaf's own row, found by its names in the database that keeps its kind's marks: all the leaves' rows in
    // one query per database, and each leaf coloured before the tree widget takes it. The three colours are made
    // once and shared by the leaves.
    options.nodesMade = [&] {
        const std::vector<std::optional<DictationMarks::Row>> rows = marks.read(materials);
        const QList<QColor> colours { passedColour(), failedColour(), untriedColour() };
        QVariantList brushes;
        for (const QColor &colour : colours)
            brushes.append(QBrush(colour));
        for (qsizetype i = 0; i < leaves.size(); ++i) {
            const QColor colour = colourFor(rows.at(static_cast<size_t>(i)));
            leaves.at(i)->setData(0, Qt::ForegroundRole, brushes.at(colours.indexOf(colour)));
        }
    };
    const bool ok = LibraryTree::build(tree, sources, LibraryTree::defaultImages(), options, errorMessage);
    // Roots named like a group ("真人语音", "课文", "自定义情景库") are blue and open.
    for (int i = 0; i < tree.topLevelItemCount(); ++i) {
        QTreeWidgetItem *root = tree.topLevelItem(i);
        if (isGroupText(root->text(0))) {
            root->setForeground(0, passedColour());
            root->setExpanded(true);
        }
    }
    // The first node whose full path is the scene dictated last (unless that is a group's name) is selected;
    // selecting shows the leaf, which is loaded only when the learner clicks it.
    if (QTreeWidgetItem *selected =
            lastScene.isEmpty() || isGroupText(lastScene) ? nullptr : LibraryTree::findByPath(tree, lastScene)) {
        for (QTreeWidgetItem *up = selected->parent(); up; up = up->parent())
            up->setExpanded(true);
        tree.setCurrentItem(selected);
        selected->setSelected(true);
        tree.scrollToItem(selected);
    }
    if (QTreeWidgetItem *first = tree.topLevelItemCount() > 0 ? tree.topLevelItem(0) : nullptr) {
        first->setExpanded(true);
        first->setExpanded(false);
    }
    return ok;
}

} // namespace DictationTree
