// Opening the current scene as the sentence set, and stepping through sentences and scenes.

#include "library/LessonCutter.h"
#include "library/LibraryConnections.h"
#include "library/PlayOrder.h"
#include "library/SceneKind.h"
#include "mainwindow/CommandMenu.h"
#include "mainwindow/ShellHost.h"
#include "mainwindow/frmMarvolen.h"
#include "platform/Prompt.h"
#include "platform/Runtime.h"
#include "platform/SpeechVoice.h"
#include "platform/Timer.h"
#include "platform/characters/Character.h"
#include "platform/database/Connection.h"
#include "startup/ModPublic.h"
#include "startup/Settings.h"

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>

#include <algorithm>
#include <optional>

using SceneKind::Kind;

namespace {

const QString WaitText = QStringLiteral("正在导入数据，请稍候。。。");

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

// Shows a please-wait frame centred on its window for as long as it lives, painted before the work starts.
class WaitFrameShown
{
public:
    explicit WaitFrameShown(QWidget *frame)
        : m_frame(frame)
    {
        if (!m_frame)
            return;
        if (QWidget *window = m_frame->parentWidget())
            m_frame->move((window->width() - m_frame->width()) / 2, (window->height() - m_frame->height()) / 2);
        m_frame->raise();
        m_frame->show();
        Runtime::DoEvents();
    }
    ~WaitFrameShown()
    {
        if (m_frame)
            m_frame->hide();
    }
    WaitFrameShown(const WaitFrameShown &) = delete;
    WaitFrameShown &operator=(const WaitFrameShown &) = delete;

private:
    QPointer<QWidget> m_frame;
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

QString frmMarvolen::oldDataSceneText()
{
    return QStringLiteral("您安装的Marvolen资料是老版本的资料，不能播放真人语音和课文。\n将播放默认情景。");
}

bool frmMarvolen::isRefusedForOldData(const QString &bigScene) const
{
    const Kind kind = SceneKind::kindOf(bigScene);
    return VoiceTextDataOld() && (kind == Kind::Lesson || kind == Kind::RecordedVoice);
}

bool frmMarvolen::openSceneSet(const QString &bigScene,
    const QString &smallScene,
    SceneEntry entry,
    QWidget *waitFrame,
    RecordSet &set,
    QString &voiceFile)
{
    voiceFile.clear();
    if (isRefusedForOldData(bigScene))
        return false;
    std::optional<RecordSet> rs;
    switch (SceneKind::kindOf(bigScene)) {
    case Kind::Ordinary:
        rs = querySentences(cnMain(), bigScene, smallScene);
        break;
    case Kind::MyText:
        rs = querySentences(cnMyText(), SceneKind::storedName(bigScene), smallScene);
        break;
    case Kind::RecordedVoice: {
        // The whole-big-scene entry does not exist for recorded voice: the name is taken as it stands.
        if (!cnVoiceText().isOpen())
            return false;
        const auto clip = cnMain().query(QStringLiteral("select voicefile from SmallScene where ChineseBigScene=?1 "
                                                        "and ChineseSmallScene=?2 order by rowid limit 1"),
            { bigScene, smallScene });
        // Without its SmallScene row the scene still plays, spoken instead of from the clip.
        if (clip && clip->RecordCount() > 0)
            voiceFile = clip->text(QStringLiteral("voicefile"));
        rs = cnVoiceText().query(SmallSceneSql, { bigScene, smallScene });
        break;
    }
    case Kind::Lesson: {
        const QString book = SceneKind::storedName(bigScene);
        if (entry != SceneEntry::StartUp || !tempSentenceHolds(cnMain(), bigScene, smallScene)) {
            if (!cnVoiceText().isOpen())
                return false;
            WaitFrameShown shown(waitFrame);
            const auto lesson = cnVoiceText().query(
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
            if (SceneLists *lists = shell().loadedSceneLists())
                lists->setLessonText(text);
            // The rows carry the book from the dialog, the full big-scene name otherwise; nothing reads it.
            const bool cut = LessonCutter::replaceTempSentence(
                cnMain(), LessonCutter::cutLesson(text), smallScene, entry == SceneEntry::Dialog ? book : bigScene);
            if (!cut)
                return false;
        }
        rs = cnMain().query(QStringLiteral("select * from TempSentence order by rowid"));
        break;
    }
    }
    if (!rs)
        return false;
    set = std::move(*rs);
    set.MoveFirst();
    return true;
}

RecordSet frmMarvolen::openDefaultSceneSet()
{
    auto rs = querySentences(cnMain(), DefaultBigScene, DefaultSmallScene);
    RecordSet set = rs ? std::move(*rs) : RecordSet();
    set.MoveFirst();
    return set;
}

QWidget *frmMarvolen::waitFrame()
{
    if (!fraWait) {
        fraWait = new QWidget(this);
        fraWait->setObjectName(QStringLiteral("fraWait"));
        fraWait->setAutoFillBackground(true);
        QPalette p = fraWait->palette();
        p.setColor(QPalette::Window, colorFromBgr(0xFF0000));
        fraWait->setPalette(p);
        fraWait->resize(width(), height());
        auto *label = new QLabel(WaitText, fraWait);
        label->setObjectName(QStringLiteral("lblWait"));
        label->setAlignment(Qt::AlignCenter);
        label->setStyleSheet(QStringLiteral("color: #ffffff;"));
        label->setFont(QFont(QStringLiteral("SimSun")));
        label->setGeometry(0, 0, fraWait->width(), fraWait->height());
        fraWait->hide();
    }
    return fraWait;
}

void frmMarvolen::OpenCurrentScene()
{
    RecordSet set;
    QString clip;
    const bool playable = openSceneSet(CurrentBigScene, CurrentSmallScene, SceneEntry::StartUp, waitFrame(), set, clip);
    if (!playable && !isRefusedForOldData(CurrentBigScene)) {
        // The set could not be opened at all (its library failed): a repaired library plays it again, so the
        // stored choice stays. A scene without sentences or refused for old data is replaced for good.
        m_keptBigScene = CurrentBigScene;
        m_keptSmallScene = CurrentSmallScene;
    }
    if (!playable || set.RecordCount() == 0) {
        // Whatever failed, the program starts with the default scene rather than with nothing to play.
        CurrentBigScene = DefaultBigScene;
        CurrentSmallScene = DefaultSmallScene;
        rsSentence = openDefaultSceneSet();
        VoiceFile.clear();
        if (ReadRandom) {
            RandomNumberGenerate(rsSentence.RecordCount());
            PlayOrder::moveToRecord(rsSentence, playOrder().at(0));
        }
    } else {
        rsSentence = std::move(set);
        VoiceFile = clip;
        // The stored position: a missing, non-numeric or too small value counts as the first record.
        const auto stored = Runtime::numberValue(Settings::read(Settings::Current));
        const qint64 current = stored ? std::max<qint64>(1, Runtime::roundHalfEven(*stored)) : 1;
        rsSentence.MoveFirst();
        if (!ReadRandom && current <= rsSentence.RecordCount()) {
            PlayOrder::moveToRecord(rsSentence, current);
        } else if (ReadRandom) {
            RandomNumberGenerate(rsSentence.RecordCount());
            PlayOrder::moveToRecord(rsSentence, playOrder().at(0));
        }
    }
    lblsentence[0]->setText(CurrentBigScene + QStringLiteral("--") + CurrentSmallScene);
    lblsentence[0]->setGeometry(cmdExpand->width(), lblsentence[0]->y(), width(), lblsentence[0]->height());
    tmrForeign->setInterval(2000);
    tmrForeign->setEnabled(true);
}

bool frmMarvolen::keepsStoredScene()
{
    if (m_keptBigScene.isEmpty())
        return false;
    if (CurrentBigScene == DefaultBigScene && CurrentSmallScene == DefaultSmallScene)
        return true;
    // The learner has chosen another scene: from now on it is stored.
    m_keptBigScene.clear();
    m_keptSmallScene.clear();
    return false;
}

void frmMarvolen::stopCharacters()
{
    for (Character *c : { Character1.data(), Character2.data() }) {
        if (c)
            c->Stop();
    }
}

void frmMarvolen::cutReadingShort()
{
    if (!shell().isCommandMenuLoaded() || !commandMenu().mnuReadChinese->isChecked())
        return;
    tmrForeign->setEnabled(false);
    if (Voice())
        Voice()->stop();
}

void frmMarvolen::forgetSentenceProgress()
{
    RepeatCount = 0;
    pausedCycle = {};
}

void frmMarvolen::NextSentence()
{
    // While a scene step opens its set there is no set to step in; the step re-arms the cycle itself.
    if (m_sceneStepping)
        return;
    stopCharacters();
    forgetSentenceProgress();
    tmrForeignInterval->setEnabled(false);
    cutReadingShort();
    if (!ReadRandom) {
        rsSentence.MoveNext();
        if (rsSentence.Eof())
            NextScene();
    } else {
        PlayOrder::moveToRecord(rsSentence, playOrder().step(rsSentence.RecordCount()));
    }
    tmrForeign->setInterval(10);
    tmrForeign->setEnabled(true);
}

void frmMarvolen::PreviousSentence()
{
    if (m_sceneStepping)
        return;
    stopCharacters();
    cutReadingShort();
    forgetSentenceProgress();
    tmrForeignInterval->setEnabled(false);
    if (ReadRandom) {
        // An order drawn for another set (or none yet) cannot be stepped back in.
        if (playOrder().size() != rsSentence.RecordCount())
            RandomNumberGenerate(rsSentence.RecordCount());
        setPlayOrderPos(std::max<qint64>(0, PlayOrderPos() - 1));
        PlayOrder::moveToRecord(rsSentence, playOrder().at(PlayOrderPos()));
    } else {
        rsSentence.MovePrevious();
        if (rsSentence.Bof())
            rsSentence.MoveFirst();
    }
    tmrForeign->setInterval(10);
    tmrForeign->setEnabled(true);
}

void frmMarvolen::PreviousScene()
{
    stepScene(-1);
}

void frmMarvolen::NextScene()
{
    stepScene(1);
}

void frmMarvolen::syncSceneLists()
{
    // The lists are the stepping's memory of the scene, but another window (dictation) may have changed the
    // current scene behind them: then they are filled anew around the current scene.
    SceneLists &config = shell().sceneLists();
    const QListWidgetItem *big = config.bigSceneList()->currentItem();
    const QListWidgetItem *small = config.smallSceneList()->currentItem();
    // A small scene stored with blanks around its name is current under the list's text, blanks and all.
    if (!big || big->text() != CurrentBigScene || !small
        || Runtime::trimBlanks(small->text()) != Runtime::trimBlanks(CurrentSmallScene))
        config.DisplayScenes();
}

void frmMarvolen::stepScene(int direction)
{
    if (m_sceneStepping)
        return;
    m_sceneStepping = true;
    forgetSentenceProgress();
    // No tick of the cycle may meet the set half opened.
    tmrForeign->setEnabled(false);
    tmrForeignInterval->setEnabled(false);
    const bool autoHide = tmrAutoHide->Enabled();
    // Whatever happens below, the step ends with the window usable, the wait frame gone and the cycle armed.
    const auto done = qScopeGuard([this, autoHide] {
        if (fraWait)
            fraWait->hide();
        PicSymbol->setEnabled(true);
        setEnabled(true);
        if (tmrAutoHide->Enabled() != autoHide)
            tmrAutoHide->setEnabled(autoHide);
        tmrForeign->setEnabled(false);
        tmrForeignInterval->setEnabled(false);
        lblsentence[0]->setText(CurrentBigScene + QStringLiteral("--") + CurrentSmallScene);
        lblsentence[1]->clear();
        lblsentence[2]->clear();
        tmrForeign->setInterval(2000);
        tmrForeign->setEnabled(true);
        m_sceneStepping = false;
    });

    // Touching the dialog loads it hidden; its load pauses this window, which the guard above undoes.
    syncSceneLists();
    SceneLists &config = shell().sceneLists();
    QListWidget *list = config.smallSceneList();
    if (list->count() > 0) {
        int row = list->currentRow();
        if (row < 0)
            row = 0;
        else if (direction < 0 && row > 0)
            --row;
        else if (direction > 0 && row < list->count() - 1)
            ++row;
        list->setCurrentRow(row);
        CurrentSmallScene = list->item(row)->text();
    }
    const auto setToolTips = [this] {
        const QString tip = CurrentBigScene + QLatin1Char('-') + CurrentSmallScene;
        lblsentence[0]->setToolTip(tip);
        lblsentence[1]->setToolTip(tip);
    };
    setToolTips();
    SaveConfig();
    PicSymbol->setEnabled(true);
    setEnabled(true);

    RecordSet set;
    QString clip;
    const bool refused = isRefusedForOldData(CurrentBigScene);
    const bool playable =
        !refused && openSceneSet(CurrentBigScene, CurrentSmallScene, SceneEntry::Step, waitFrame(), set, clip);
    if (refused)
        MsgBox(oldDataSceneText(), MsgBoxStyle::OkOnly | MsgBoxStyle::Information, QStringLiteral("Marvolen-提示"));
    if (!playable || set.RecordCount() == 0) {
        set = openDefaultSceneSet();
        clip.clear();
        CurrentBigScene = DefaultBigScene;
        CurrentSmallScene = DefaultSmallScene;
        setToolTips();
        SaveConfig();
        config.DisplayScenes();
    }
    rsSentence = std::move(set);
    VoiceFile = clip;
    rsSentence.MoveFirst();
    RandomNumberGenerate(rsSentence.RecordCount());
    PlayOrder::moveToRecord(rsSentence, playOrder().at(0));
}
