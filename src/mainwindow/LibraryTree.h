#pragma once

#include "library/LibraryNodes.h"
#include "library/MaterialKind.h"
#include "mainwindow/StudySession.h"

#include <QIcon>
#include <QList>
#include <QString>

#include <functional>

class Connection;
class QTreeWidget;
class QTreeWidgetItem;

// Fills a window's tree widget with the library tree (library/LibraryNodes), an item made for each node as the
// queries read it, and finds its nodes again: each item keeps its node's kind and stored name and gives its key.
// Each window builds its own tree once with the options it needs and adds its own touches (leaf colours, a
// selection) through the hook.
class LibraryTree
{
public:
    using Kind = LibraryNodes::Kind;
    using Sources = LibraryNodes::Sources;

    // A node just made, for the window's hook. name is the stored name (without the own library's blank).
    struct Node
    {
        Kind kind;
        QTreeWidgetItem *item;
        QString name;
    };

    struct Options : LibraryNodes::Options
    {
        // Called for every node right after it was made, parents before their children. The item already has its
        // text, key, kind, picture and parent item, but is not in the tree widget yet: what the hook sets on it
        // costs no change notice to the widget.
        std::function<void(const Node &)> nodeAdded;
        // Called once every node is made, right before they all go into the tree widget at once.
        std::function<void()> nodesMade;
    };

    static Sources sources(Connection &cnMain, Connection &cnVoiceText, Connection &cnMyText, bool voiceTextDataOld)
    {
        return LibraryNodes::sources(cnMain, cnVoiceText, cnMyText, voiceTextDataOld);
    }
    // The same, from the floating window's libraries.
    static Sources sources(StudySession &library)
    {
        return sources(library.cnMain(), library.cnVoiceText(), library.cnMyText(), library.VoiceTextDataOld());
    }

    // Adds the tree to an empty tree widget and sets its look; highlighted group roots are drawn in blue and
    // expanded. Stops at the first query that fails (the nodes read so far are added) and returns false with the
    // reason.
    static bool build(QTreeWidget &tree,
        const Sources &sources,
        const QList<QIcon> &images,
        const Options &options,
        QString *errorMessage = nullptr);
    static bool build(
        QTreeWidget &tree, const Sources &sources, const QList<QIcon> &images, QString *errorMessage = nullptr);

    // Names are never cut short: the column is as wide as the widest name shown (with its indent and picture), and
    // the tree scrolls sideways when that is wider than the tree. build does this itself.
    static void scrollSideways(QTreeWidget &tree);

    // Four pictures for a window's image list: 1 a closed folder, 2 an open one, 3 a page, 4 a list.
    static QList<QIcon> defaultImages();

    static QString keyFor(Kind kind, const QString &name = QString()) { return LibraryNodes::keyFor(kind, name); }
    static QString key(const QTreeWidgetItem *item);
    static Kind kind(const QTreeWidgetItem *item);
    static bool isLeafKind(Kind kind) { return LibraryNodes::isLeafKind(kind); }
    // The material a leaf stands for (its kind's, by its parent's name and its own); Kind::None for a node that is
    // no leaf.
    static Material materialOf(const QTreeWidgetItem *item);
    // The node's name as stored (its text without the blank the own library's nodes show).
    static QString name(const QTreeWidgetItem *item);
    static QTreeWidgetItem *findByKey(QTreeWidget &tree, const QString &key);
    // The texts from the root down to item, joined by "\".
    static QString fullPath(const QTreeWidgetItem *item);
    // The first node (parents before their children) whose full path is path, and every such node.
    static QTreeWidgetItem *findByPath(QTreeWidget &tree, const QString &path);
    static QList<QTreeWidgetItem *> findAllByPath(QTreeWidget &tree, const QString &path);

    static inline const QString &VoiceGroupText = LibraryNodes::VoiceGroupText;
    static inline const QString &LessonGroupText = LibraryNodes::LessonGroupText;
    static inline const QString &OwnGroupText = LibraryNodes::OwnGroupText;
    static inline const QString &DialoguesText = LibraryNodes::DialoguesText;
    static inline const QString &ArticlesText = LibraryNodes::ArticlesText;
};
