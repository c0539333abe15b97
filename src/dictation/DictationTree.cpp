#include "dictation/DictationTree.h"

#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QTreeWidgetItemIterator>

namespace DictationTree {

namespace {

constexpr int MaterialRole = Qt::UserRole + 40;

Material::Kind materialKind(LibraryTree::Kind kind)
{
    switch (kind) {
    case LibraryTree::Kind::SmallScene:
        return Material::Kind::MainScene;
    case LibraryTree::Kind::VoiceSmallScene:
        return Material::Kind::RecordedVoice;
    case LibraryTree::Kind::Lesson:
        return Material::Kind::Lesson;
    case LibraryTree::Kind::OwnSmallScene:
        return Material::Kind::OwnDialogue;
    default:
        break;
    }
    return Material::Kind::None;
}

bool isParentKind(LibraryTree::Kind kind)
{
    return kind == LibraryTree::Kind::BigScene || kind == LibraryTree::Kind::VoiceSet || kind == LibraryTree::Kind::Book
        || kind == LibraryTree::Kind::OwnBigScene;
}

bool isGroupPath(const QString &path)
{
    return path == LibraryTree::VoiceGroupText || path == LibraryTree::OwnGroupText
        || path == LibraryTree::LessonGroupText;
}

// Colours and opens the group roots and selects the leaf dictated last, from the last node to the first.
void finish(QTreeWidget &tree, const QString &lastScene)
{
    QList<QTreeWidgetItem *> nodes;
    for (QTreeWidgetItemIterator it(&tree); *it; ++it)
        nodes.append(*it);
    QTreeWidgetItem *selected = nullptr;
    for (auto it = nodes.crbegin(); it != nodes.crend(); ++it) {
        const QString path = LibraryTree::fullPath(*it);
        if (isGroupPath(path)) {
            (*it)->setForeground(0, passedColour());
            (*it)->setExpanded(true);
        } else if (!lastScene.isEmpty() && path == lastScene) {
            selected = *it;
        }
    }
    if (selected) {
        // Selecting shows the leaf; it is loaded only when the learner clicks it.
        for (QTreeWidgetItem *up = selected->parent(); up; up = up->parent())
            up->setExpanded(true);
        tree.setCurrentItem(selected);
        selected->setSelected(true);
        tree.scrollToItem(selected);
    }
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
    for (QTreeWidgetItemIterator it(&tree); *it; ++it) {
        if (LibraryTree::fullPath(*it) == path)
            (*it)->setForeground(0, colour);
    }
}

Material materialOf(const QTreeWidgetItem *item)
{
    if (!item)
        return {};
    const QVariantList stored = item->data(0, MaterialRole).toList();
    if (stored.size() != 3)
        return {};
    return Material::scene(
        static_cast<Material::Kind>(stored.at(0).toInt()), stored.at(1).toString(), stored.at(2).toString());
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
    QString parentName;
    QList<Material> materials;
    QList<QTreeWidgetItem *> leaves;
    options.nodeAdded = [&](const LibraryTree::Node &node) {
        if (isParentKind(node.kind)) {
            parentName = node.name;
            return;
        }
        const Material::Kind kind = materialKind(node.kind);
        if (kind == Material::Kind::None)
            return;
        node.item->setData(0, MaterialRole, QVariantList { static_cast<int>(kind), parentName, node.name });
        materials.append(Material::scene(kind, parentName, node.name));
        leaves.append(node.item);
    };
    const bool ok = LibraryTree::build(tree, sources, LibraryTree::defaultImages(), options, errorMessage);
    // Each leaf's own row, found by its names in the database that keeps its kind's marks: all the leaves'
    // rows in one query per database.
    const std::vector<std::optional<DictationMarks::Row>> rows = marks.read(materials);
    for (qsizetype i = 0; i < leaves.size(); ++i)
        leaves.at(i)->setForeground(0, colourFor(rows.at(static_cast<size_t>(i))));
    finish(tree, lastScene);
    if (QTreeWidgetItem *first = tree.topLevelItemCount() > 0 ? tree.topLevelItem(0) : nullptr) {
        first->setExpanded(true);
        first->setExpanded(false);
    }
    return ok;
}

} // namespace DictationTree
