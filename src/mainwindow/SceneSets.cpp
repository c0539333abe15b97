#include "mainwindow/SceneSets.h"

#include "library/LessonCutter.h"
#include "library/LibraryConnections.h"
#include "library/SceneKind.h"
#include "mainwindow/ShellHost.h"
#include "platform/Prompt.h"
#include "platform/Runtime.h"
#include "platform/database/Connection.h"
#include "startup/ModPublic.h"
#include "startup/Settings.h"

#include <QWidget>

#include <optional>

using SceneKind::Kind;

namespace {

// Rows of one small scene in their order; the learner's rows all carry OrderNo 0 and so keep the order in which
// they were written.
const QString SmallSceneSql =
    QStringLiteral("select * from Sentences where ChineseBigScene=?1 and ChineseSmallScene=?2 order by OrderNo, rowid");
const QString WholeBigSceneSql =
    QStringLiteral("select * from Sentences where ChineseBigScene=?1 order by ChineseSmallScene, OrderNo, rowid");

std::optional<RecordSet> querySentences(Connection &connection, const QString &bigScene, const QString &smallScene)
{
    if (!connection.isOpen())
        return std::nullopt;
    if (smallScene == SceneKind::WholeBigScene)
        return connection.query(WholeBigSceneSql, { bigScene });
    return connection.query(SmallSceneSql, { bigScene, smallScene });
}

// Shows the wait for as long as it lives.
class WaitShown
{
public:
    explicit WaitShown(WaitIndicator *wait)
        : m_wait(wait)
    {
        if (m_wait)
            m_wait->showWait();
    }
    ~WaitShown()
    {
        if (m_wait)
            m_wait->hideWait();
    }
    WaitShown(const WaitShown &) = delete;
    WaitShown &operator=(const WaitShown &) = delete;

private:
    WaitIndicator *m_wait;
};

// Whether TempSentence holds the lesson (book, lesson) as the last cut left it. Its rows carry the lesson title
// and either the book or the full big-scene name.
bool tempSentenceHolds(Connection &cnMain, const QString &bigScene, const QString &lesson)
{
    const auto rs = cnMain.query(QStringLiteral("select ChineseSmallScene, ChineseBigScene from TempSentence "
                                                "order by rowid limit 1"));
    if (!rs || rs->RecordCount() == 0)
        return false;
    const QString big = rs->text(QStringLiteral("ChineseBigScene"));
    return rs->text(QStringLiteral("ChineseSmallScene")) == lesson
        && (big == bigScene || big == SceneKind::storedName(bigScene));
}

} // namespace

WaitFrame::WaitFrame(QWidget *frame)
    : m_frame(frame)
{ }

void WaitFrame::showWait()
{
    if (!m_frame)
        return;
    if (QWidget *window = m_frame->parentWidget())
        m_frame->move((window->width() - m_frame->width()) / 2, (window->height() - m_frame->height()) / 2);
    m_frame->raise();
    m_frame->show();
    // The frame is painted before the lesson is cut, which holds the program for a while.
    Runtime::DoEvents();
}

void WaitFrame::hideWait()
{
    if (m_frame)
        m_frame->hide();
}

SceneSets::SceneSets(LibraryConnections &library, std::function<SceneLists *()> loadedSceneLists)
    : m_library(library)
    , m_loadedSceneLists(std::move(loadedSceneLists))
{ }

QString SceneSets::oldDataSceneText()
{
    return QStringLiteral("您安装的Marvolen资料是老版本的资料，不能播放真人语音和课文。\n将播放默认情景。");
}

bool SceneSets::isRefusedForOldData(const QString &bigScene) const
{
    const Kind kind = SceneKind::kindOf(bigScene);
    return m_library.VoiceTextDataOld() && (kind == Kind::Lesson || kind == Kind::RecordedVoice);
}

bool SceneSets::openSceneSet(const QString &bigScene,
    const QString &smallScene,
    Entry entry,
    WaitIndicator *wait,
    RecordSet &set,
    QString &voiceFile)
{
    voiceFile.clear();
    if (isRefusedForOldData(bigScene))
        return false;
    std::optional<RecordSet> rs;
    switch (SceneKind::kindOf(bigScene)) {
    case Kind::Ordinary:
        rs = querySentences(m_library.cnMain(), bigScene, smallScene);
        break;
    case Kind::MyText:
        rs = querySentences(m_library.cnMyText(), SceneKind::storedName(bigScene), smallScene);
        break;
    case Kind::RecordedVoice: {
        // The whole-big-scene entry does not exist for recorded voice: the name is taken as it stands.
        if (!m_library.cnVoiceText().isOpen())
            return false;
        const auto clip =
            m_library.cnMain().query(QStringLiteral("select voicefile from SmallScene where ChineseBigScene=?1 "
                                                    "and ChineseSmallScene=?2 order by rowid limit 1"),
                { bigScene, smallScene });
        // Without its SmallScene row the scene still plays, spoken instead of from the clip.
        if (clip && clip->RecordCount() > 0)
            voiceFile = clip->text(QStringLiteral("voicefile"));
        rs = m_library.cnVoiceText().query(SmallSceneSql, { bigScene, smallScene });
        break;
    }
    case Kind::Lesson: {
        const QString book = SceneKind::storedName(bigScene);
        if (entry != Entry::StartUp || !tempSentenceHolds(m_library.cnMain(), bigScene, smallScene)) {
            if (!m_library.cnVoiceText().isOpen())
                return false;
            WaitShown shown(wait);
            const auto lesson = m_library.cnVoiceText().query(
                QStringLiteral("select texts from LessonTexts where Book=?1 and Lesson=?2 order by rowid limit 1"),
                { book, smallScene });
            // A lesson that is not there is not cut: TempSentence keeps another lesson, which must not play
            // under this lesson's name.
            if (!lesson || lesson->RecordCount() == 0)
                return false;
            const QByteArray texts = lesson->bytes(QStringLiteral("texts"));
            const QString text = texts.isEmpty() ? QStringLiteral(" \r\n") : ModPublic::UnscrambleText(texts);
            // A loaded dialog's lesson holder shows the text cut; at start-up the dialog is not loaded, and loading
            // it would pause the window that is starting.
            if (SceneLists *lists = m_loadedSceneLists ? m_loadedSceneLists() : nullptr)
                lists->setLessonText(text);
            // The rows carry the book from the dialog, the full big-scene name otherwise; nothing reads it.
            const bool cut = LessonCutter::replaceTempSentence(m_library.cnMain(),
                LessonCutter::cutLesson(text),
                smallScene,
                entry == Entry::Dialog ? book : bigScene);
            if (!cut)
                return false;
        }
        rs = m_library.cnMain().query(QStringLiteral("select * from TempSentence order by rowid"));
        break;
    }
    }
    if (!rs)
        return false;
    set = std::move(*rs);
    set.MoveFirst();
    return true;
}

RecordSet SceneSets::openDefaultSceneSet()
{
    auto rs = querySentences(
        m_library.cnMain(), Settings::defaultValue(Settings::SceneBig), Settings::defaultValue(Settings::SceneSmall));
    RecordSet set = rs ? std::move(*rs) : RecordSet();
    set.MoveFirst();
    return set;
}

SceneSets::Choice SceneSets::choose(const QString &bigScene, const QString &smallScene, Entry entry, QWidget *waitFrame)
{
    WaitFrame wait(waitFrame);
    return choose(bigScene, smallScene, entry, &wait);
}

SceneSets::Choice SceneSets::choose(
    const QString &bigScene, const QString &smallScene, Entry entry, WaitIndicator *wait)
{
    Choice choice { bigScene, smallScene, RecordSet(), QString(), false };
    const bool refused = isRefusedForOldData(bigScene);
    const bool playable = !refused && openSceneSet(bigScene, smallScene, entry, wait, choice.set, choice.voiceFile);
    if (refused)
        MsgBox(oldDataSceneText(), MsgBoxStyle::OkOnly | MsgBoxStyle::Information, QStringLiteral("Marvolen-提示"));
    if (!playable || choice.set.RecordCount() == 0) {
        choice.bigScene = Settings::defaultValue(Settings::SceneBig);
        choice.smallScene = Settings::defaultValue(Settings::SceneSmall);
        choice.set = openDefaultSceneSet();
        choice.voiceFile.clear();
        choice.isDefault = true;
    }
    return choice;
}
