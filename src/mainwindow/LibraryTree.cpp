#include "mainwindow/LibraryTree.h"

#include <QApplication>
#include <QHeaderView>
#include <QStyle>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <functional>
#include <vector>

namespace {

constexpr int KeyRole = Qt::UserRole;
constexpr int KindRole = Qt::UserRole + 1;

// A node of the library tree: its kind, its stored name and a leaf's running number kept as they are, its key made
// only when asked for (LibraryTree::key reads it through the item's data like any other value).
class LibraryItem final : public QTreeWidgetItem
{
public:
    static constexpr int ItemType = QTreeWidgetItem::UserType + 1;

    LibraryItem(const LibraryNodes::Entry &entry, const QList<QIcon> &images)
        : QTreeWidgetItem(ItemType)
        , m_kind(entry.kind)
        , m_number(entry.number)
        , m_name(entry.name)
    {
        setText(0, entry.text());
        if (entry.image >= 1 && entry.image <= images.size())
            setIcon(0, images.at(entry.image - 1));
    }

    QVariant data(int column, int role) const override
    {
        if (column == 0 && role == KeyRole)
            return LibraryNodes::keyOf(m_kind, m_name, m_number);
        if (column == 0 && role == KindRole)
            return static_cast<int>(m_kind);
        return QTreeWidgetItem::data(column, role);
    }

    LibraryTree::Kind kind() const { return m_kind; }
    const QString &name() const { return m_name; }

private:
    LibraryTree::Kind m_kind;
    qint64 m_number;
    QString m_name;
};

const LibraryItem *libraryItem(const QTreeWidgetItem *item)
{
    return item && item->type() == LibraryItem::ItemType ? static_cast<const LibraryItem *>(item) : nullptr;
}

// Makes the items as the library's queries read the nodes, each below its parent (a root when depth is 0), and
// runs the window's hook on each. The items are not in the tree widget yet: a whole tree of them goes in at once,
// so that the widget takes them in one insertion instead of one insertion and a change notice per item and value.
class ItemMaker : public LibraryNodes::Sink
{
public:
    ItemMaker(const QList<QIcon> &images, const LibraryTree::Options &options)
        : m_images(images)
        , m_options(options)
    { }

    void add(const LibraryNodes::Entry &entry, int depth) override
    {
        m_path.resize(static_cast<size_t>(depth));
        auto *item = new LibraryItem(entry, m_images);
        if (depth == 0) {
            roots.append(item);
            if (LibraryNodes::isHighlightedGroup(entry.kind))
                groups.append(item);
        } else {
            m_path.back()->addChild(item);
        }
        m_path.push_back(item);
        if (m_options.nodeAdded)
            m_options.nodeAdded({ entry.kind, item, item->name() });
    }

    QList<QTreeWidgetItem *> roots;
    QList<QTreeWidgetItem *> groups;

private:
    const QList<QIcon> &m_images;
    const LibraryTree::Options &m_options;
    // The items from the root down to the newest one.
    std::vector<QTreeWidgetItem *> m_path;
};

// Every node whose full path is path, in the tree's order (parents before their children), below parent (the
// roots when parent is null) whose own path is the first from characters of path. A node's text is compared in
// place, so no path is put together; only the nodes whose path so far matches are looked into.
void nodesAt(QTreeWidget &tree,
    QTreeWidgetItem *parent,
    const QString &path,
    qsizetype from,
    const std::function<bool(QTreeWidgetItem *)> &found)
{
    const int count = parent ? parent->childCount() : tree.topLevelItemCount();
    const QStringView rest = QStringView(path).mid(from);
    for (int i = 0; i < count; ++i) {
        QTreeWidgetItem *item = parent ? parent->child(i) : tree.topLevelItem(i);
        const QString text = item->text(0);
        if (!rest.startsWith(text))
            continue;
        if (rest.size() == text.size()) {
            if (!found(item))
                return;
        } else if (rest.at(text.size()) == QLatin1Char('\\')) {
            nodesAt(tree, item, path, from + text.size() + 1, found);
        }
    }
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

    ItemMaker items(images, options);
    const bool ok = LibraryNodes::build(sources, options, items, errorMessage);
    if (options.nodesMade)
        options.nodesMade();
    tree.addTopLevelItems(items.roots);
    // After the hooks and once the children are in, so that expanding shows them; only once the whole tree was
    // read.
    if (ok && options.highlightGroups) {
        for (QTreeWidgetItem *group : std::as_const(items.groups)) {
            group->setForeground(0, QColor(0, 0, 255));
            group->setExpanded(true);
        }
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
    // Made once and kept with the style that drew them (so they go with it), shared by every tree.
    static constexpr char KeptImages[] = "marvolenLibraryTreeImages";
    QStyle *style = QApplication::style();
    const QVariant kept = style->property(KeptImages);
    if (kept.isValid())
        return kept.value<QList<QIcon>>();
    const QList<QIcon> images { style->standardIcon(QStyle::SP_DirClosedIcon),
        style->standardIcon(QStyle::SP_DirOpenIcon),
        style->standardIcon(QStyle::SP_FileIcon),
        style->standardIcon(QStyle::SP_FileDialogDetailedView) };
    style->setProperty(KeptImages, QVariant::fromValue(images));
    return images;
}

QString LibraryTree::key(const QTreeWidgetItem *item)
{
    return item ? item->data(0, KeyRole).toString() : QString();
}

LibraryTree::Kind LibraryTree::kind(const QTreeWidgetItem *item)
{
    if (const LibraryItem *node = libraryItem(item))
        return node->kind();
    return static_cast<Kind>(item ? item->data(0, KindRole).toInt() : 0);
}

QString LibraryTree::name(const QTreeWidgetItem *item)
{
    if (const LibraryItem *node = libraryItem(item))
        return node->name();
    return item ? item->text(0) : QString();
}

Material LibraryTree::materialOf(const QTreeWidgetItem *item)
{
    if (!item || !item->parent())
        return {};
    const Material::Kind kind = LibraryNodes::materialKind(LibraryTree::kind(item));
    if (kind == Material::Kind::None)
        return {};
    return Material::scene(kind, name(item->parent()), name(item));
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
    QTreeWidgetItem *first = nullptr;
    nodesAt(tree, nullptr, path, 0, [&first](QTreeWidgetItem *item) {
        first = item;
        return false;
    });
    return first;
}

QList<QTreeWidgetItem *> LibraryTree::findAllByPath(QTreeWidget &tree, const QString &path)
{
    QList<QTreeWidgetItem *> all;
    nodesAt(tree, nullptr, path, 0, [&all](QTreeWidgetItem *item) {
        all.append(item);
        return true;
    });
    return all;
}
