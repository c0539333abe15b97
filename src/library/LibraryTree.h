#pragma once

#include <QIcon>
#include <QList>
#include <QString>

#include <functional>

class Connection;
class QTreeWidget;
class QTreeWidgetItem;

// Builds the library tree the feature windows show (reader, dictation, MP3 converters, wallpaper, editor): the
// main library's big scenes with their small scenes, the recorded-voice sets under "真人语音", the books and
// lessons under "课文", and the learner's scenes and articles under "自定义情景库". Each window builds its own
// tree once with the options it needs and adds its own touches (leaf colours, a selection) through the hook.
//
// Keys are unique by construction: leaves are "Child" and a running number; every other node's key is its kind
// and its name, so a book or a learner's scene named like a big scene, or a big scene named "课文", gets a node of
// its own. The nodes' texts (and so their full paths, which the windows work with) are the names as stored.
class LibraryTree
{
public:
    enum class Kind
    {
        BigScene, // root: a big scene of the main library
        VoiceGroup, // root "真人语音"
        VoiceSet, // a recorded-voice set under "真人语音"
        LessonGroup, // root "课文"
        Book,
        OwnGroup, // root "自定义情景库"
        Dialogues, // "情景对话" under "自定义情景库"
        Articles, // "文章集锦" under "自定义情景库"
        OwnBigScene, // a learner's big scene; its text ends in one blank
        ArticleType, // a learner's article type; its text ends in one blank
        SmallScene, // leaves from here on
        VoiceSmallScene,
        Lesson,
        OwnSmallScene,
        Article
    };

    // A node just added, for the window's hook. name is the stored name (without the own library's blank).
    struct Node
    {
        Kind kind;
        QTreeWidgetItem *item;
        QString name;
    };

    // Where the rows come from: the lessons are in the main library while the voice-and-text data is old.
    struct Sources
    {
        Connection *main = nullptr;
        Connection *books = nullptr;
        Connection *myText = nullptr;
    };
    static Sources sources(Connection &cnMain, Connection &cnVoiceText, Connection &cnMyText, bool voiceTextDataOld);

    struct Options
    {
        bool mainScenes = true;
        // The recorded-voice sets under their own root "真人语音"; false lists them with the other big scenes.
        bool groupVoiceSets = true;
        // false leaves the recorded-voice sets out of the tree altogether (with groupVoiceSets or without).
        bool voiceSets = true;
        bool lessons = true;
        bool ownScenes = true;
        bool articles = true;
        // The learner's "情景对话" and "文章集锦" under the root "自定义情景库"; false makes them roots.
        bool ownRoot = true;
        // The learner's big scenes' texts end in one blank, as the article types' do; false shows them as stored
        // (the editor's tree, where only the types carry the blank).
        bool ownBigSceneBlank = true;
        // Draws the group roots "真人语音", "课文" and "自定义情景库" in blue and expands them.
        bool highlightGroups = true;
        // Picture of a book (1-based into the image list); voice sets and leaves show picture 3, the rest 1.
        int bookImage = 3;
        int firstLeafNumber = 1;
        // Called for every node right after it was added.
        std::function<void(const Node &)> nodeAdded;
    };

    // Adds the tree to an empty tree widget and sets its look. Stops at the first query that fails (the nodes
    // added so far stay) and returns false with the reason.
    static bool build(QTreeWidget &tree,
        const Sources &sources,
        const QList<QIcon> &images,
        const Options &options,
        QString *errorMessage = nullptr);
    static bool build(
        QTreeWidget &tree, const Sources &sources, const QList<QIcon> &images, QString *errorMessage = nullptr);

    // Four pictures for a window's image list: 1 a closed folder, 2 an open one, 3 a page, 4 a list.
    static QList<QIcon> defaultImages();

    static QString keyFor(Kind kind, const QString &name = QString());
    static QString key(const QTreeWidgetItem *item);
    static Kind kind(const QTreeWidgetItem *item);
    static bool isLeafKind(Kind kind) { return kind >= Kind::SmallScene; }
    static QTreeWidgetItem *findByKey(QTreeWidget &tree, const QString &key);
    // The texts from the root down to item, joined by "\".
    static QString fullPath(const QTreeWidgetItem *item);
    static QTreeWidgetItem *findByPath(QTreeWidget &tree, const QString &path);

    static inline const QString VoiceGroupText = QStringLiteral("真人语音");
    static inline const QString LessonGroupText = QStringLiteral("课文");
    static inline const QString OwnGroupText = QStringLiteral("自定义情景库");
    static inline const QString DialoguesText = QStringLiteral("情景对话");
    static inline const QString ArticlesText = QStringLiteral("文章集锦");
};
