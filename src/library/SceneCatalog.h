#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class Connection;
class LibraryConnections;

// The scenes the learner can play, as data: every big scene of the three libraries and the small scenes of each,
// in the order the settings dialog's scene lists show them, and the neighbours the scene steps move to. It keeps
// nothing between calls: each answer is read from the libraries as they are then, one query per list (a step reads
// only the big scene it stays in), the names bound as parameters.
class SceneCatalog
{
public:
    // main: the main library; books: where the lesson books are (the main library while the voice and text data
    // are old, else the voice-and-text library); myText: the learner's library. A connection that is not open
    // adds nothing.
    SceneCatalog(Connection &main, Connection &books, Connection &myText);
    // Over the program's three library connections.
    explicit SceneCatalog(LibraryConnections &library);

    // Every big scene: the main library's (recorded-voice sets among them, their "真人语音\" part of the stored
    // name), then "课文\" + each book, then "自定义\" + each big scene of the learner's library; each group in the
    // order its table holds the rows. A group whose query fails is left out.
    QStringList bigScenes() const;

    // The small scenes of a big scene: "全部" first for an ordinary or own big scene, then its small scenes in table
    // order, or a book's lessons by their order numbers. A big scene without small scenes (or whose query fails)
    // gives "全部" alone, or nothing for a book or a recorded-voice set.
    QStringList smallScenes(const QString &bigScene) const;

    // Where a small scene stands among smallScenes: the first entry equal to it, else the first that equals it once
    // blanks around both are trimmed (a name stored with blanks around it); -1 when there is none.
    static int indexOf(const QStringList &smallScenes, const QString &smallScene);

    // The small scene a scene step reaches from smallScene of bigScene: the entry before it (direction < 0) or
    // after it (direction > 0), or the same entry at either end of the list, without moving to another big scene;
    // the first entry when smallScene is not listed. None when the big scene is not listed or has no small scenes.
    std::optional<QString> neighbour(const QString &bigScene, const QString &smallScene, int direction) const;
    std::optional<QString> previous(const QString &bigScene, const QString &smallScene) const
    {
        return neighbour(bigScene, smallScene, -1);
    }
    std::optional<QString> next(const QString &bigScene, const QString &smallScene) const
    {
        return neighbour(bigScene, smallScene, 1);
    }

private:
    // Whether bigScenes lists the big scene, asking only the library that could hold it.
    bool isListed(const QString &bigScene) const;

    Connection &m_main;
    Connection &m_books;
    Connection &m_myText;
};
