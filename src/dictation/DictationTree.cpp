#include "dictation/DictationTree.h"

#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QTreeWidgetItemIterator>

#include <utility>
#include <vector>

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

bool isGroupText(const QString &text)
{
    return text == LibraryTree::VoiceGroupText || text == LibraryTree::OwnGroupText
        || text == LibraryTree::LessonGroupText;
}

// Follows the full paths of the nodes as they are made (parents before their children, each parent's children right
// after it), keeping the path of every parent on the way from the root down to the newest node.
class PathWalk
{
public:
    // Whether the full path of the node just made below parent (nullptr for a root) is path. A node that may have
    // children is remembered with its path.
    bool isAt(const QTreeWidgetItem *item,
        const QTreeWidgetItem *parent,
        const QString &text,
        bool mayHaveChildren,
        const QString &path)
    {
        while (!m_parents.empty() && m_parents.back().first != parent)
            m_parents.pop_back();
        if (mayHaveChildren) {
            QString full = text;
            if (!m_parents.empty())
                full = m_parents.back().second + QLatin1Char('\\') + text;
            const bool at = full == path;
            m_parents.emplace_back(item, std::move(full));
            return at;
        }
        // A leaf's path is compared in place, without putting it together.
        if (m_parents.empty())
            return text == path;
        const QString &above = m_parents.back().second;
        return path.size() == above.size() + 1 + text.size() && path.startsWith(above)
            && path.at(above.size()) == QLatin1Char('\\') && path.endsWith(text);
    }

private:
    std::vector<std::pair<const QTreeWidgetItem *, QString>> m_parents;
};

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
    // Roots named like a group ("真人语音", "课文", "自定义情景库") are blue and open; the first node whose full path
    // is the scene dictated last (unless that is a group's name) is selected.
    QList<QTreeWidgetItem *> groups;
    QTreeWidgetItem *selected = nullptr;
    PathWalk paths;
    const bool findLast = !lastScene.isEmpty() && !isGroupText(lastScene);
    options.nodeAdded = [&](const LibraryTree::Node &node) {
        const QTreeWidgetItem *parent = node.item->parent();
        if (!parent && isGroupText(node.text)) {
            node.item->setForeground(0, passedColour());
            groups.append(node.item);
        }
        if (findLast && !selected
            && paths.isAt(node.item, parent, node.text, !LibraryTree::isLeafKind(node.kind), lastScene))
            selected = node.item;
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
    // Each leaf's own row, found by its names in the database that keeps its kind's marks: all the leaves' rows in
    // one query per database, and each leaf coloured before the tree widget takes it.
    options.nodesMade = [&] {
        const std::vector<std::optional<DictationMarks::Row>> rows = marks.read(materials);
        for (qsizetype i = 0; i < leaves.size(); ++i)
            leaves.at(i)->setForeground(0, colourFor(rows.at(static_cast<size_t>(i))));
    };
    const bool ok = LibraryTree::build(tree, sources, LibraryTree::defaultImages(), options, errorMessage);
    for (QTreeWidgetItem *group : groups)
        group->setExpanded(true);
    if (selected) {
        // Selecting shows the leaf; it is loaded only when the learner clicks it.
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
