#pragma once

#include <QString>

// What a feature window has loaded to read, dictate or convert, recorded by its loader when the material is
// chosen. Later steps (marks, captions, the main window's current scene) ask the kind, never a caption text.
struct Material
{
    enum class Kind
    {
        None, // nothing loaded yet
        MainScene, // a small scene of the main library
        RecordedVoice, // a small scene of a recorded-voice set
        Lesson, // a lesson of a textbook
        OwnDialogue, // a small scene of the learner's own library
        OwnArticle, // an article of the learner's own library
        File, // a text file
        PastedText, // text from the clipboard
        SearchResult // the sentences a library search found
    };

    Kind kind = Kind::None;
    // The names as the kind's own tables hold them (no "课文\" or "自定义\" before them):
    // main scene and recorded voice: ChineseBigScene (a recorded-voice set's begins with "真人语音\") and
    // ChineseSmallScene; lesson: Book and Lesson; own dialogue: ChineseBigScene and ChineseSmallScene of the
    // learner's library; own article: BookType and Topic. Empty for the other kinds.
    QString bigScene;
    QString smallScene;
    // The file a File material was read from.
    QString filePath;

    // Whether the material is a scene of the library that has dictation marks (a main, recorded-voice or own
    // scene, or a lesson).
    bool isScene() const
    {
        return kind == Kind::MainScene || kind == Kind::RecordedVoice || kind == Kind::Lesson
            || kind == Kind::OwnDialogue;
    }

    // The big-scene name as the main window's current scene and the scene lists carry it: "课文\" before a
    // book, "自定义\" before a big scene of the learner's library, the name itself for main and recorded-voice
    // scenes; empty for material that is not a scene.
    QString currentBigScene() const
    {
        switch (kind) {
        case Kind::Lesson:
            return QStringLiteral("课文\\") + bigScene;
        case Kind::OwnDialogue:
            return QStringLiteral("自定义\\") + bigScene;
        case Kind::MainScene:
        case Kind::RecordedVoice:
            return bigScene;
        case Kind::None:
        case Kind::OwnArticle:
        case Kind::File:
        case Kind::PastedText:
        case Kind::SearchResult:
            break;
        }
        return {};
    }

    static Material scene(Kind kind, const QString &bigScene, const QString &smallScene)
    {
        Material m;
        m.kind = kind;
        m.bigScene = bigScene;
        m.smallScene = smallScene;
        return m;
    }
};
