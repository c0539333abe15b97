#pragma once

#include "platform/database/RecordSet.h"

#include <QPointer>
#include <QString>

#include <functional>

class LibraryConnections;
class QWidget;
class SceneLists;

// What the learner sees while a lesson is cut: shown before the work starts and hidden after it.
class WaitIndicator
{
public:
    virtual ~WaitIndicator() = default;
    virtual void showWait() = 0;
    virtual void hideWait() = 0;
};

// A please-wait frame shown centred on its window.
class WaitFrame : public WaitIndicator
{
public:
    explicit WaitFrame(QWidget *frame);
    void showWait() override;
    void hideWait() override;

private:
    QPointer<QWidget> m_frame;
};

// Opening a scene of the library as the sentence set the floating window plays: the query by scene kind, the
// lesson cut into TempSentence, the clip file of a recorded-voice scene, the refusal of scenes the old voice and
// text data cannot play, and the default scene in place of one that cannot be played.
class SceneSets
{
public:
    // Where a scene is opened from; the opening differs a little between them.
    enum class Entry
    {
        StartUp, // a lesson plays TempSentence as it stands when it holds that lesson
        Dialog, // the settings dialog's scene choice
        Step // the previous or next scene
    };

    // loadedSceneLists gives the settings dialog's scene lists while the dialog is loaded (null otherwise): a cut
    // lesson's text is shown in its lesson holder.
    SceneSets(LibraryConnections &library, std::function<SceneLists *()> loadedSceneLists);

    // The opening recipe: puts the sentence set of (bigScene, smallScene) into set, on its first record, and the
    // clip file of a recorded-voice scene into voiceFile (empty for every other kind). A lesson is cut into
    // TempSentence first, with the wait shown meanwhile. Returns false when the scene cannot be played here (a
    // lesson or recorded-voice scene while the voice and text data are old, a connection that is not open, a
    // failing query or cut); an empty set is returned as it is.
    bool openSceneSet(const QString &bigScene,
        const QString &smallScene,
        Entry entry,
        WaitIndicator *wait,
        RecordSet &set,
        QString &voiceFile);
    // The default scene's set on cnMain, on its first record (empty when even that query fails).
    RecordSet openDefaultSceneSet();
    // The message for a lesson or recorded-voice scene chosen while the voice and text data are old.
    static QString oldDataSceneText();
    // Whether a lesson or recorded-voice scene is refused because the voice and text data are old.
    bool isRefusedForOldData(const QString &bigScene) const;

    // A scene the learner chose, as it will play.
    struct Choice
    {
        QString bigScene;
        QString smallScene;
        RecordSet set;
        QString voiceFile;
        bool isDefault = false; // the chosen scene could not be played: the default scene stands in
    };
    // Opens the chosen scene; a scene refused for old data says so in a message. A scene that cannot be played
    // or has no sentences gives way to the default scene.
    Choice choose(const QString &bigScene, const QString &smallScene, Entry entry, WaitIndicator *wait);
    // The same with a please-wait frame of a window.
    Choice choose(const QString &bigScene, const QString &smallScene, Entry entry, QWidget *waitFrame);

private:
    LibraryConnections &m_library;
    std::function<SceneLists *()> m_loadedSceneLists;
};
