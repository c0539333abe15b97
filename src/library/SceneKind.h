#pragma once

#include <QString>

// The kind of a scene, told by the prefix of its big-scene name as the scene lists, the [Scene] Big setting and
// the main window's current names carry it. Only the start of the name counts: a big scene of the main library
// whose name merely contains one of the marks somewhere inside stays an ordinary scene.
namespace SceneKind {

enum class Kind
{
    Ordinary, // a big scene of the main library
    MyText, // "自定义\" + a big scene of the learner's own library
    Lesson, // "课文\" + a book; its small scenes are the lesson titles
    RecordedVoice // "真人语音\" + a recorded-voice set (the prefix is part of the stored name)
};

inline const QString MyTextPrefix = QStringLiteral("自定义\\");
inline const QString LessonPrefix = QStringLiteral("课文\\");
inline const QString RecordedVoicePrefix = QStringLiteral("真人语音\\");
// The small-scene entry that stands for all small scenes of an ordinary or own big scene; never stored.
inline const QString WholeBigScene = QStringLiteral("全部");

inline Kind kindOf(const QString &bigScene)
{
    if (bigScene.startsWith(MyTextPrefix))
        return Kind::MyText;
    if (bigScene.startsWith(LessonPrefix))
        return Kind::Lesson;
    if (bigScene.startsWith(RecordedVoicePrefix))
        return Kind::RecordedVoice;
    return Kind::Ordinary;
}

// The name the kind's own database knows the big scene by: the book for a lesson, the bare name for the
// learner's library, the full name otherwise.
inline QString storedName(const QString &bigScene)
{
    switch (kindOf(bigScene)) {
    case Kind::MyText:
        return bigScene.mid(MyTextPrefix.size());
    case Kind::Lesson:
        return bigScene.mid(LessonPrefix.size());
    case Kind::Ordinary:
    case Kind::RecordedVoice:
        break;
    }
    return bigScene;
}

// Whether the small-scene list of the big scene begins with the whole-big-scene entry.
inline bool hasWholeBigScene(const QString &bigScene)
{
    const Kind kind = kindOf(bigScene);
    return kind == Kind::Ordinary || kind == Kind::MyText;
}

// Whether the pair names a whole big scene (only ordinary and own big scenes have one).
inline bool isWholeBigScene(const QString &bigScene, const QString &smallScene)
{
    return smallScene == WholeBigScene && hasWholeBigScene(bigScene);
}

} // namespace SceneKind
