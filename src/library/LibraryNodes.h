#pragma once

#include "library/MaterialKind.h"

#include <QString>

class Connection;

// The library tree the feature windows show (reader, dictation, MP3 converters, wallpaper, editor), handed one
// node at a time to a sink as the queries read them: the main library's big scenes with their small scenes, the
// recorded-voice sets under "真人语音", the books and lessons under "课文", and the learner's scenes and articles
// under "自定义情景库". mainwindow/LibraryTree fills a tree widget from the sink; each window chooses the branches
// it needs through the options.
//
// Keys are unique by construction: leaves are "Child" and a running number; every other node's key is its kind
// and its name, so a book or a learner's scene named like a big scene, or a big scene named "课文", gets a node of
// its own. The nodes' texts (and so their full paths, which the windows work with) are the names as stored.
class LibraryNodes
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
        // Marks the group roots "真人语音", "课文" and "自定义情景库" as highlighted once the whole tree is built.
        bool highlightGroups = true;
        // Picture of a book (1-based into the image list); voice sets and leaves show picture 3, the rest 1.
        int bookImage = 3;
        int firstLeafNumber = 1;
    };

    // A node as it is read, for a Sink: its text and key made only when asked for.
    struct Entry
    {
        Kind kind;
        const QString &name; // as stored
        qint64 number; // a leaf's running number (its key's), 0 for any other node
        int image;
        bool blank; // the text is the name and one blank

        QString text() const { return blank ? name + QLatin1Char(' ') : name; }
        QString key() const { return keyOf(kind, name, number); }
    };
    // Takes the nodes one by one as the queries read them: parents before their children, each parent's children
    // right after it. depth is 0 for a root, 1 for its children, and so on.
    class Sink
    {
    public:
        virtual ~Sink() = default;
        virtual void add(const Entry &entry, int depth) = 0;
    };
    // Hands the roots of the tree, from the three libraries in the order the windows show them, to sink node by
    // node, without keeping any (highlights are left to the sink: isHighlightedGroup). Stops at the first query
    // that fails, the nodes read so far handed over, and returns false with the reason.
    static bool build(const Sources &sources, const Options &options, Sink &sink, QString *errorMessage = nullptr);

    static QString keyFor(Kind kind, const QString &name = QString());
    static QString leafKey(qint64 number) { return QStringLiteral("Child") + QString::number(number); }
    // A node's key: a leaf's by its running number, any other node's by its kind and its name.
    static QString keyOf(Kind kind, const QString &name, qint64 number)
    {
        return isLeafKind(kind) ? leafKey(number) : keyFor(kind, name);
    }
    static bool isLeafKind(Kind kind) { return kind >= Kind::SmallScene; }
    // The kind of material a leaf of this kind stands for; Kind::None for a node that is no leaf.
    static Material::Kind materialKind(Kind kind);
    // The group roots the options' highlightGroups marks once the whole tree is built.
    static bool isHighlightedGroup(Kind kind)
    {
        return kind == Kind::VoiceGroup || kind == Kind::LessonGroup || kind == Kind::OwnGroup;
    }

    static inline const QString VoiceGroupText = QStringLiteral("真人语音");
    static inline const QString LessonGroupText = QStringLiteral("课文");
    static inline const QString OwnGroupText = QStringLiteral("自定义情景库");
    static inline const QString DialoguesText = QStringLiteral("情景对话");
    static inline const QString ArticlesText = QStringLiteral("文章集锦");
};
