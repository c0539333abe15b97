// Opening the current scene at start-up, the settings dialog's scene lists and scene choice, and stepping through
// sentences and scenes, over the starter library plus a few rows of the tests' own.

#include "library/LessonCutter.h"
#include "library/LibraryWriter.h"
#include "library/PlayOrder.h"
#include "mainwindow/MainWindowFixture.h"
#include "mainwindow/SceneSets.h"
#include "platform/DataFolder.h"
#include "platform/IniFile.h"
#include "platform/Runtime.h"
#include "platform/Timer.h"
#include "platform/database/Connection.h"
#include "shell/CommandMenuWindow.h"
#include "shell/frmConfig.h"
#include "shell/frmConfigControls.h"
#include "startup/ModPublic.h"
#include "startup/Settings.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

using LibrarySchema::Library;
using ModPublic::ReadIni;

namespace {

const QString Nine = QStringLiteral("英语九百句");
const QString Greet = QStringLiteral("问候语");
const QString Thanks = QStringLiteral("感谢与道歉");
const QString Whole = QStringLiteral("全部");
const QString Practice = QStringLiteral("练习");
const QString VoiceSet = QStringLiteral("真人语音\\日常对话");
const QString Book1 = QStringLiteral("课文\\初一课文");
const QString Lesson1 = QStringLiteral("UNIT 1 Hello! Nice to meet you!");
const QString Lesson2 = QStringLiteral("UNIT 2 This is my family.");
// The first sentence the cutter takes from the first lesson.
const QString Lesson1First = QStringLiteral("UNIT 1 Hello!");
const QString Samples = QStringLiteral("自定义\\Dorvan经典口号");
const QString TomsTalk = QStringLiteral("Tom's talk");
const QString ItsFine = QStringLiteral("It's fine");

QString englishOf(const RecordSet &set)
{
    const QVariant value = set.Fields(QStringLiteral("English"));
    return value.typeId() == QMetaType::QByteArray ? ModPublic::UnscrambleText(value.toByteArray()) : value.toString();
}

QStringList listEntries(const QListWidget *list)
{
    QStringList entries;
    for (int i = 0; i < list->count(); ++i)
        entries.append(list->item(i)->text());
    return entries;
}

QString selected(const QListWidget *list)
{
    return list->currentItem() ? list->currentItem()->text() : QString();
}

struct ScenesTest : MainWindowFixture
{
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        addRows();
    }

    // Rows of the tests' own beside the starter library: scenes with apostrophes, a one-record and an empty
    // small scene, a big scene whose name holds a kind mark in its middle, and a recorded-voice set (none
    // ships).
    void addRows()
    {
        Connection cnMain;
        Connection cnVoice;
        ASSERT_TRUE(cnMain.open(DataFolder::filePath(QStringLiteral("Marvolen.mdb"))));
        ASSERT_TRUE(cnVoice.open(DataFolder::filePath(QStringLiteral("Mvl2.mdb"))));
        if (cnMain.query(QStringLiteral("select * from BigScene where ChineseBigScene=?1"), { Practice })->RecordCount()
            > 0)
            return; // laid out by an earlier round of the same test
        using namespace LibraryWriter;
        ASSERT_TRUE(addBigScene(cnMain, TomsTalk));
        ASSERT_TRUE(addSmallScene(cnMain, TomsTalk, ItsFine));
        ASSERT_TRUE(addSentence(
            cnMain, Library::Main, 1, TomsTalk, ItsFine, QStringLiteral("It's fine."), QStringLiteral("没事。")));
        ASSERT_TRUE(addSentence(
            cnMain, Library::Main, 2, TomsTalk, ItsFine, QStringLiteral("Don't worry."), QStringLiteral("别担心。")));
        ASSERT_TRUE(addBigScene(cnMain, Practice));
        ASSERT_TRUE(addSmallScene(cnMain, Practice, QStringLiteral("一句")));
        ASSERT_TRUE(addSmallScene(cnMain, Practice, QStringLiteral("空组")));
        ASSERT_TRUE(addSentence(cnMain,
            Library::Main,
            1,
            Practice,
            QStringLiteral("一句"),
            QStringLiteral("Only me."),
            QStringLiteral("只有我。")));
        const QString marked = QStringLiteral("我的课文\\笔记");
        ASSERT_TRUE(addBigScene(cnMain, marked));
        ASSERT_TRUE(addSmallScene(cnMain, marked, QStringLiteral("一")));
        ASSERT_TRUE(addSentence(cnMain,
            Library::Main,
            1,
            marked,
            QStringLiteral("一"),
            QStringLiteral("A note."),
            QStringLiteral("笔记。")));
        ASSERT_TRUE(addBigScene(cnMain, VoiceSet));
        ASSERT_TRUE(addSmallScene(cnMain, VoiceSet, QStringLiteral("第一段"), QStringLiteral("clip1.wav")));
        ASSERT_TRUE(addSmallScene(cnMain, VoiceSet, QStringLiteral("第二段"), QStringLiteral("clip2.wav")));
        ASSERT_TRUE(addVoiceSentence(cnVoice,
            1,
            VoiceSet,
            QStringLiteral("第一段"),
            QStringLiteral("Good morning."),
            QStringLiteral("早上好。"),
            0,
            1500));
        ASSERT_TRUE(addVoiceSentence(cnVoice,
            1,
            VoiceSet,
            QStringLiteral("第二段"),
            QStringLiteral("Where are you going?"),
            QStringLiteral("你去哪儿？"),
            0,
            1800));
        ASSERT_TRUE(addVoiceSentence(cnVoice,
            2,
            VoiceSet,
            QStringLiteral("第二段"),
            QStringLiteral("To the park."),
            QStringLiteral("去公园。"),
            1800,
            3100));
    }

    // current: the stored position, nullptr to leave the key out.
    frmMarvolen &startAt(const QString &big, const QString &small, const char *current = "1", bool random = false)
    {
        std::map<QString, QString> keys { { QStringLiteral("Scene/Big"), big },
            { QStringLiteral("Scene/Small"), small },
            { QStringLiteral("Options/ReadRandom"), random ? QStringLiteral("1") : QStringLiteral("0") },
            { QStringLiteral("Options/AutoSave"), QStringLiteral("1") },
            { QStringLiteral("Options/DispTips"), QStringLiteral("0") } };
        if (current)
            keys[QStringLiteral("Options/Current")] = QString::fromLatin1(current);
        writeConfig(keys);
        return start();
    }

    void restart()
    {
        TearDown();
        SetUp();
    }

    int rowCount(const QString &sql, const QVariantList &parameters)
    {
        Connection cn;
        EXPECT_TRUE(cn.open(DataFolder::filePath(QStringLiteral("Marvolen.mdb"))));
        return cn.query(sql, parameters)->RecordCount();
    }
};

TEST_F(ScenesTest, EveryKindOfStoredSceneOpensOrFallsBackToTheDefaultScene)
{
    struct Case
    {
        QString big;
        QString small;
        QString openedBig; // after the fallback, if any
        QString openedSmall;
        int count;
        QString firstEnglish;
        QString voiceFile;
    };
    const QString marked = QStringLiteral("我的课文\\笔记");
    const Case cases[] = {
        { Nine, Thanks, Nine, Thanks, 15, QString(), QString() },
        { Nine, Whole, Nine, Whole, 126, QString(), QString() },
        { TomsTalk, ItsFine, TomsTalk, ItsFine, 2, QStringLiteral("It's fine."), QString() },
        // A kind mark inside the name does not make a lesson.
        { marked, QStringLiteral("一"), marked, QStringLiteral("一"), 1, QStringLiteral("A note."), QString() },
        { Book1, Lesson1, Book1, Lesson1, -1, Lesson1First, QString() },
        { Samples, QStringLiteral("经典口号"), Samples, QStringLiteral("经典口号"), 10, QString(), QString() },
        { Samples, Whole, Samples, Whole, 10, QString(), QString() },
        { VoiceSet,
            QStringLiteral("第二段"),
            VoiceSet,
            QStringLiteral("第二段"),
            2,
            QStringLiteral("Where are you going?"),
            QStringLiteral("clip2.wav") },
        // Missing, empty and unplayable scenes.
        { QStringLiteral("没有这个"), QStringLiteral("x"), Nine, Greet, 15, QString(), QString() },
        { Practice, QStringLiteral("空组"), Nine, Greet, 15, QString(), QString() },
        { VoiceSet, Whole, Nine, Greet, 15, QString(), QString() },
        { QStringLiteral("自定义\\已删除"), QStringLiteral("x"), Nine, Greet, 15, QString(), QString() },
        { Book1, QStringLiteral("No such lesson"), Nine, Greet, 15, QString(), QString() },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.big + QLatin1Char('/') + c.small).toStdString());
        frmMarvolen &main = startAt(c.big, c.small);
        EXPECT_EQ(inside(main).CurrentBigScene, c.openedBig);
        EXPECT_EQ(inside(main).CurrentSmallScene, c.openedSmall);
        if (c.count >= 0) {
            EXPECT_EQ(inside(main).rsSentence.RecordCount(), c.count);
        } else {
            EXPECT_GT(inside(main).rsSentence.RecordCount(), 1);
        }
        EXPECT_EQ(inside(main).rsSentence.AbsolutePosition(), 1);
        if (!c.firstEnglish.isEmpty()) {
            EXPECT_EQ(englishOf(inside(main).rsSentence), c.firstEnglish);
        }
        EXPECT_EQ(inside(main).VoiceFile, c.voiceFile);
        EXPECT_EQ(inside(main).lblsentence[0]->text(), c.openedBig + QStringLiteral("--") + c.openedSmall);
        EXPECT_TRUE(inside(main).showStep->isArmed());
        EXPECT_EQ(inside(main).showStep->Interval(), 2000);
        // The start-up never loads the settings dialog (it would pause the window).
        EXPECT_FALSE(isFormLoaded<frmConfig>());
        restart();
    }
}

TEST_F(ScenesTest, AStoredSceneWhoseLibraryFailsIsKeptUntilTheLearnerChoosesAnother)
{
    const QString myText = DataFolder::filePath(QStringLiteral("MyText.mdb"));
    const auto breakLibrary = [&] {
        QFile junk(myText);
        ASSERT_TRUE(junk.open(QIODevice::WriteOnly | QIODevice::Truncate));
        junk.write(QByteArray(4096, 'j'));
    };
    const auto stored = [] {
        return ReadIni(QStringLiteral("Scene"), QStringLiteral("Big")) + QLatin1Char('/')
            + ReadIni(QStringLiteral("Scene"), QStringLiteral("Small"));
    };
    const QString sample = Samples + QStringLiteral("/经典口号");
    breakLibrary();
    {
        frmMarvolen &main = startAt(Samples, QStringLiteral("经典口号"));
        // The default scene plays in its place, and says so on its line.
        EXPECT_EQ(inside(main).CurrentBigScene, Nine);
        EXPECT_EQ(inside(main).CurrentSmallScene, Greet);
        EXPECT_EQ(inside(main).rsSentence.RecordCount(), 15);
        EXPECT_EQ(inside(main).lblsentence[0]->text(), Nine + QStringLiteral("--") + Greet);
        EXPECT_EQ(prompt.shown().size(), 1); // the learner's library's message
        // The settings dialog's OK saves and reads the settings again: the stored choice stays, the default plays.
        main.SaveConfig();
        main.ReadConfig();
        EXPECT_EQ(stored(), sample);
        EXPECT_EQ(inside(main).CurrentBigScene, Nine);
        EXPECT_EQ(inside(main).CurrentSmallScene, Greet);
    }
    restart(); // quit, which saves the settings
    EXPECT_EQ(stored(), sample);

    // Repaired, the library plays the learner's scene again.
    ASSERT_TRUE(QFile::remove(myText));
    ASSERT_TRUE(DataFolder::layOut());
    {
        frmMarvolen &main = start();
        EXPECT_EQ(inside(main).CurrentBigScene, Samples);
        EXPECT_EQ(inside(main).rsSentence.RecordCount(), 10);
    }
    restart();

    // Broken again, until the learner steps to another scene: that one is stored from then on.
    breakLibrary();
    {
        frmMarvolen &main = start();
        EXPECT_EQ(inside(main).CurrentSmallScene, Greet);
        main.NextScene();
        EXPECT_EQ(inside(main).CurrentSmallScene, Thanks);
        EXPECT_EQ(stored(), Nine + QLatin1Char('/') + Thanks);
    }
    restart();
    EXPECT_EQ(stored(), Nine + QLatin1Char('/') + Thanks);
}

TEST_F(ScenesTest, AWholeBigSceneIsOrderedBySmallSceneThenOrderNo)
{
    frmMarvolen &main = startAt(Nine, Whole);
    QString lastSmall;
    qint64 lastOrder = 0;
    for (inside(main).rsSentence.MoveFirst(); !inside(main).rsSentence.Eof(); inside(main).rsSentence.MoveNext()) {
        const QString small = inside(main).rsSentence.text(QStringLiteral("ChineseSmallScene"));
        const qint64 order = inside(main).rsSentence.Fields(QStringLiteral("OrderNo")).toLongLong();
        EXPECT_EQ(inside(main).rsSentence.text(QStringLiteral("ChineseBigScene")), Nine);
        if (small == lastSmall) {
            EXPECT_GT(order, lastOrder);
        }
        lastSmall = small;
        lastOrder = order;
    }
}

TEST_F(ScenesTest, AtStartUpALessonPlaysTempSentenceOnlyWhenItHoldsThatLesson)
{
    // TempSentence holding another lesson (cut last by dictation, say) is cut anew for the current lesson.
    {
        Connection cn;
        ASSERT_TRUE(cn.open(DataFolder::filePath(QStringLiteral("Marvolen.mdb"))));
        ASSERT_TRUE(LessonCutter::replaceTempSentence(
            cn, { QStringLiteral("Other lesson."), QStringLiteral("Its second line.") }, Lesson2, Book1));
    }
    frmMarvolen &main = startAt(Book1, Lesson1);
    EXPECT_EQ(inside(main).CurrentSmallScene, Lesson1);
    EXPECT_EQ(englishOf(inside(main).rsSentence), Lesson1First);
    EXPECT_EQ(rowCount(QStringLiteral("select * from TempSentence where ChineseSmallScene=?1"), { Lesson1 }),
        inside(main).rsSentence.RecordCount());

    // Holding the current lesson, the rows are played as they stand.
    restart();
    {
        Connection cn;
        ASSERT_TRUE(cn.open(DataFolder::filePath(QStringLiteral("Marvolen.mdb"))));
        ASSERT_TRUE(LessonCutter::replaceTempSentence(cn, { QStringLiteral("Kept as cut.") }, Lesson1, Book1));
    }
    frmMarvolen &again = startAt(Book1, Lesson1);
    EXPECT_EQ(inside(again).rsSentence.RecordCount(), 1);
    EXPECT_EQ(englishOf(inside(again).rsSentence), QStringLiteral("Kept as cut."));
}

TEST_F(ScenesTest, StoredPositionPicksTheFirstSentence)
{
    struct Case
    {
        const char *current; // nullptr: the key is missing
        int position;
    };
    const Case cases[] = { { "1", 1 },
        { "7", 7 },
        { "15", 15 },
        { "16", 1 },
        { "70000", 1 },
        { "0", 1 },
        { "-3", 1 },
        { "abc", 1 },
        { "", 1 },
        { nullptr, 1 } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.current ? c.current : "(missing)");
        frmMarvolen &main = startAt(Nine, Greet, c.current);
        EXPECT_EQ(inside(main).rsSentence.AbsolutePosition(), c.position);
        restart();
    }
}

TEST_F(ScenesTest, RandomModeStartsAtTheFirstEntryOfANewOrder)
{
    frmMarvolen &main = startAt(Nine, Greet, "7", true);
    EXPECT_EQ(main.playOrder().size(), 15);
    EXPECT_EQ(main.PlayOrderPos(), 0);
    EXPECT_EQ(inside(main).rsSentence.AbsolutePosition(), main.playOrder().at(0));
}

TEST_F(ScenesTest, SentenceStepsInOrderMode)
{
    frmMarvolen &main = startAt(Nine, Greet);
    inside(main).RepeatCount = 2;
    inside(main).endStep->setInterval(5000);
    inside(main).endStep->setEnabled(true);
    main.NextSentence();
    EXPECT_EQ(inside(main).rsSentence.AbsolutePosition(), 2);
    EXPECT_EQ(inside(main).RepeatCount, 0);
    EXPECT_FALSE(inside(main).endStep->Enabled());
    EXPECT_TRUE(inside(main).showStep->isArmed());
    EXPECT_EQ(inside(main).showStep->Interval(), 10);

    main.PreviousSentence();
    EXPECT_EQ(inside(main).rsSentence.AbsolutePosition(), 1);
    // At the first record the step stays there; it never goes back into the previous scene.
    main.PreviousSentence();
    EXPECT_EQ(inside(main).rsSentence.AbsolutePosition(), 1);
    EXPECT_EQ(inside(main).CurrentSmallScene, Greet);
    EXPECT_FALSE(isFormLoaded<frmConfig>());

    // Past the last record the next small scene follows, from its first record.
    PlayOrder::moveToRecord(inside(main).rsSentence, 15);
    main.NextSentence();
    EXPECT_EQ(inside(main).CurrentSmallScene, Thanks);
    EXPECT_EQ(inside(main).rsSentence.AbsolutePosition(), 1);
    EXPECT_EQ(inside(main).showStep->Interval(), 10);
    EXPECT_TRUE(main.isEnabled());
    // Neither sentence step writes the position.
    EXPECT_EQ(ReadIni(QStringLiteral("Options"), QStringLiteral("Current")), QStringLiteral("1"));
}

TEST_F(ScenesTest, ASetOfOneRecordShowsItAgainEitherWay)
{
    frmMarvolen &main = startAt(Practice, QStringLiteral("一句"));
    ASSERT_EQ(inside(main).rsSentence.RecordCount(), 1);
    main.PreviousSentence();
    EXPECT_EQ(inside(main).rsSentence.AbsolutePosition(), 1);
    inside(main).ReadRandom = true;
    main.NextSentence();
    EXPECT_EQ(inside(main).rsSentence.AbsolutePosition(), 1);
    main.PreviousSentence();
    EXPECT_EQ(inside(main).rsSentence.AbsolutePosition(), 1);
}

TEST_F(ScenesTest, SentenceStepsInRandomMode)
{
    frmMarvolen &main = startAt(Nine, Greet, "1", true);
    const QList<qint64> first = main.playOrder().entries();
    // Back from the first entry: the same sentence.
    main.PreviousSentence();
    EXPECT_EQ(main.PlayOrderPos(), 0);
    EXPECT_EQ(inside(main).rsSentence.AbsolutePosition(), first.at(0));
    for (int i = 1; i < 15; ++i) {
        main.NextSentence();
        EXPECT_EQ(inside(main).rsSentence.AbsolutePosition(), first.at(i));
    }
    main.PreviousSentence();
    EXPECT_EQ(inside(main).rsSentence.AbsolutePosition(), first.at(13));
    main.NextSentence();
    // Past the last entry a new order is drawn and its first entry plays; the scene stays.
    main.NextSentence();
    EXPECT_EQ(main.PlayOrderPos(), 0);
    EXPECT_EQ(inside(main).rsSentence.AbsolutePosition(), main.playOrder().at(0));
    EXPECT_EQ(inside(main).CurrentSmallScene, Greet);
}

TEST_F(ScenesTest, AReadingOfTheChineseLineIsCutShort)
{
    frmMarvolen &main = startAt(Nine, Greet);
    form<CommandMenuWindow>().findChild<QAction *>(QStringLiteral("mnuReadChinese"))->setChecked(true);
    auto *voice = createdVoices.value(0);
    ASSERT_TRUE(voice);
    voice->speak(QStringLiteral("你好"));
    main.NextSentence();
    EXPECT_FALSE(voice->isSpeaking());
    EXPECT_TRUE(inside(main).showStep->isArmed());
    EXPECT_EQ(inside(main).showStep->Interval(), 10);
}

TEST_F(ScenesTest, SceneStepsMoveThroughTheSmallScenesWithoutWrapping)
{
    frmMarvolen &main = startAt(Nine, Greet, "5");
    inside(main).tmrAutoHide->setInterval(1000);
    inside(main).tmrAutoHide->setEnabled(true);
    inside(main).RepeatCount = 2;

    // A scene step loads no settings dialog; the window, its symbol and the cycle stay with the window.
    main.PreviousScene();
    EXPECT_FALSE(isFormLoaded<frmConfig>());
    EXPECT_EQ(inside(main).CurrentSmallScene, Whole);
    EXPECT_EQ(inside(main).rsSentence.RecordCount(), 126);
    EXPECT_EQ(inside(main).rsSentence.AbsolutePosition(), 1);
    EXPECT_EQ(inside(main).RepeatCount, 0);
    EXPECT_TRUE(main.isEnabled());
    EXPECT_TRUE(inside(main).PicSymbol->isEnabled());
    EXPECT_TRUE(inside(main).tmrAutoHide->Enabled());
    EXPECT_FALSE(inside(main).endStep->Enabled());
    EXPECT_TRUE(inside(main).showStep->isArmed());
    EXPECT_EQ(inside(main).showStep->Interval(), 2000);
    EXPECT_EQ(inside(main).lblsentence[0]->text(), Nine + QStringLiteral("--") + Whole);
    EXPECT_TRUE(inside(main).lblsentence[1]->text().isEmpty());
    EXPECT_EQ(inside(main).lblsentence[1]->toolTip(), Nine + QStringLiteral("-") + Whole);
    EXPECT_EQ(ReadIni(QStringLiteral("Scene"), QStringLiteral("Small")), Whole);

    // Before "全部" there is nothing: the same scene again.
    main.PreviousScene();
    EXPECT_EQ(inside(main).CurrentSmallScene, Whole);
    main.NextScene();
    EXPECT_EQ(inside(main).CurrentSmallScene, Greet);
    EXPECT_EQ(inside(main).rsSentence.RecordCount(), 15);
    main.NextScene();
    EXPECT_EQ(inside(main).CurrentSmallScene, Thanks);
    frmConfig &config = form<frmConfig>();
    EXPECT_EQ(selected(controls(config).lstSmallScene), Thanks);

    // On the last small scene the same scene opens again from its first record.
    controls(config).lstSmallScene->setCurrentRow(controls(config).lstSmallScene->count() - 1);
    inside(main).CurrentSmallScene = selected(controls(config).lstSmallScene);
    main.NextScene();
    EXPECT_EQ(inside(main).CurrentSmallScene, QStringLiteral("日常用语8"));
    EXPECT_EQ(inside(main).CurrentBigScene, Nine);
    EXPECT_EQ(inside(main).rsSentence.AbsolutePosition(), 1);
}

TEST_F(ScenesTest, AStepPlaysTheNeighbouringSceneWithoutTheSettingsDialog)
{
    frmMarvolen &main = startAt(Nine, Greet, "3");
    RecordSet thanks;
    {
        Connection cn;
        ASSERT_TRUE(cn.open(DataFolder::filePath(QStringLiteral("Marvolen.mdb"))));
        thanks = *cn.query(QStringLiteral("select * from Sentences where ChineseBigScene=?1 and ChineseSmallScene=?2 "
                                          "order by OrderNo, rowid"),
            { Nine, Thanks });
    }
    main.NextScene();
    EXPECT_FALSE(isFormLoaded<frmConfig>());
    EXPECT_EQ(inside(main).CurrentSmallScene, Thanks);
    EXPECT_EQ(inside(main).rsSentence.RecordCount(), thanks.RecordCount());
    EXPECT_EQ(englishOf(inside(main).rsSentence), englishOf(thanks));
    EXPECT_TRUE(main.isEnabled());
    EXPECT_TRUE(inside(main).PicSymbol->isEnabled());
    EXPECT_EQ(inside(main).showStep->Interval(), 2000);
    EXPECT_TRUE(inside(main).showStep->isArmed());

    // The step goes from the current scene as it is now, also when another window changed it.
    inside(main).CurrentBigScene = TomsTalk;
    inside(main).CurrentSmallScene = ItsFine;
    main.PreviousScene();
    EXPECT_FALSE(isFormLoaded<frmConfig>());
    EXPECT_EQ(inside(main).CurrentSmallScene, Whole);
    EXPECT_EQ(inside(main).rsSentence.RecordCount(), 2);

    // With the dialog open, its lists follow the steps, to the default scene too.
    form<CommandMenuWindow>().mnuConfig_Click();
    frmConfig &config = form<frmConfig>();
    ASSERT_TRUE(config.isVisible());
    main.NextScene();
    EXPECT_EQ(selected(controls(config).lstBigScene), TomsTalk);
    EXPECT_EQ(selected(controls(config).lstSmallScene), ItsFine);
    inside(main).CurrentBigScene = Practice;
    inside(main).CurrentSmallScene = QStringLiteral("一句");
    main.NextScene(); // "空组" has no sentences
    EXPECT_EQ(inside(main).CurrentSmallScene, Greet);
    EXPECT_EQ(selected(controls(config).lstBigScene), Nine);
    EXPECT_EQ(selected(controls(config).lstSmallScene), Greet);
    EXPECT_FALSE(main.isEnabled()) << "the open dialog keeps the window";
}

TEST_F(ScenesTest, ASceneStepInRandomModeStartsANewOrder)
{
    frmMarvolen &main = startAt(Nine, Greet, "1", true);
    main.NextScene();
    EXPECT_EQ(inside(main).CurrentSmallScene, Thanks);
    EXPECT_EQ(main.playOrder().size(), 15);
    EXPECT_EQ(main.PlayOrderPos(), 0);
    EXPECT_EQ(inside(main).rsSentence.AbsolutePosition(), main.playOrder().at(0));
}

TEST_F(ScenesTest, AnEmptySmallSceneFallsBackToTheDefaultSceneEverywhere)
{
    frmMarvolen &main = startAt(Practice, QStringLiteral("一句"));
    main.NextScene();
    EXPECT_EQ(inside(main).CurrentBigScene, Nine);
    EXPECT_EQ(inside(main).CurrentSmallScene, Greet);
    EXPECT_EQ(inside(main).rsSentence.RecordCount(), 15);
    EXPECT_TRUE(inside(main).VoiceFile.isEmpty());
    EXPECT_EQ(ReadIni(QStringLiteral("Scene"), QStringLiteral("Big")), Nine);
    EXPECT_EQ(ReadIni(QStringLiteral("Scene"), QStringLiteral("Small")), Greet);
    EXPECT_EQ(inside(main).lblsentence[0]->toolTip(), Nine + QStringLiteral("-") + Greet);
    EXPECT_TRUE(inside(main).showStep->isArmed());
    frmConfig &config = form<frmConfig>();
    EXPECT_EQ(selected(controls(config).lstBigScene), Nine);
    EXPECT_EQ(selected(controls(config).lstSmallScene), Greet);

    // Chosen in the dialog, the empty scene falls back too, and the lists name what plays.
    config.selectScene(Practice, QStringLiteral("空组"));
    config.ApplySceneChoice();
    EXPECT_EQ(inside(main).rsSentence.RecordCount(), 15);
    EXPECT_EQ(inside(main).CurrentBigScene, Nine);
    EXPECT_EQ(inside(main).CurrentSmallScene, Greet);
    EXPECT_EQ(selected(controls(config).lstBigScene), Nine);
    EXPECT_EQ(selected(controls(config).lstSmallScene), Greet);
}

TEST_F(ScenesTest, LessonStepsCutEachLessonAndHaveNoWholeEntry)
{
    frmMarvolen &main = startAt(Book1, Lesson1);
    main.NextScene();
    EXPECT_EQ(inside(main).CurrentSmallScene, Lesson2);
    EXPECT_EQ(englishOf(inside(main).rsSentence), Lesson2);
    EXPECT_EQ(rowCount(QStringLiteral("select * from TempSentence where ChineseSmallScene=?1"), { Lesson2 }),
        inside(main).rsSentence.RecordCount());
    EXPECT_FALSE(inside(main).fraWait->isVisible());
    main.PreviousScene();
    main.PreviousScene();
    EXPECT_EQ(inside(main).CurrentSmallScene, Lesson1);
    EXPECT_EQ(englishOf(inside(main).rsSentence), Lesson1First);
    EXPECT_FALSE(listEntries(controls(form<frmConfig>()).lstSmallScene).contains(Whole));
}

TEST_F(ScenesTest, AStepDuringALessonCutIsIgnored)
{
    frmMarvolen &main = startAt(Book1, Lesson1);
    // The cut shows the wait frame and lets pending events run once: a key press queued then must not nest.
    int nested = 0;
    QMetaObject::invokeMethod(
        &main,
        [&main, &nested] {
            ++nested;
            main.NextScene();
            main.NextSentence();
        },
        Qt::QueuedConnection);
    main.NextScene();
    EXPECT_EQ(nested, 1);
    EXPECT_EQ(inside(main).CurrentSmallScene, Lesson2);
    EXPECT_EQ(inside(main).rsSentence.AbsolutePosition(), 1);
    EXPECT_EQ(inside(main).showStep->Interval(), 2000);
    EXPECT_FALSE(inside(main).fraWait->isVisible());
}

TEST_F(ScenesTest, RecordedVoiceStepsSetTheClipFile)
{
    frmMarvolen &main = startAt(VoiceSet, QStringLiteral("第一段"));
    EXPECT_EQ(inside(main).VoiceFile, QStringLiteral("clip1.wav"));
    main.NextScene();
    EXPECT_EQ(inside(main).CurrentSmallScene, QStringLiteral("第二段"));
    EXPECT_EQ(inside(main).VoiceFile, QStringLiteral("clip2.wav"));
    EXPECT_EQ(inside(main).rsSentence.RecordCount(), 2);
    EXPECT_DOUBLE_EQ(inside(main).rsSentence.Fields(QStringLiteral("VoiceEnd")).toDouble(), 1800);
    main.PreviousScene();
    main.PreviousScene();
    EXPECT_EQ(inside(main).CurrentSmallScene, QStringLiteral("第一段"));
    EXPECT_EQ(inside(main).VoiceFile, QStringLiteral("clip1.wav"));
}

int oldDataMessages(const ScriptedPrompt &prompt)
{
    int n = 0;
    for (const MsgBoxRequest &request : prompt.shown()) {
        if (request.text == SceneSets::oldDataSceneText()) {
            EXPECT_EQ(request.title, QStringLiteral("Marvolen-提示"));
            EXPECT_EQ(request.icon(), MsgBoxStyle::Information);
            ++n;
        }
    }
    return n;
}

TEST_F(ScenesTest, OldVoiceAndTextDataRefuseRecordedVoiceAndLessons)
{
    ASSERT_TRUE(LibraryWriter::createLibrary(
        DataFolder::filePath(QStringLiteral("Mvl2.mdb")), Library::VoiceText, QStringLiteral("4.0.0")));
    // At start-up: the default scene, without a message of its own.
    frmMarvolen &main = startAt(VoiceSet, QStringLiteral("第一段"));
    ASSERT_TRUE(main.VoiceTextDataOld());
    EXPECT_EQ(inside(main).CurrentBigScene, Nine);
    EXPECT_EQ(inside(main).CurrentSmallScene, Greet);
    EXPECT_TRUE(inside(main).VoiceFile.isEmpty());
    EXPECT_EQ(inside(main).rsSentence.RecordCount(), 15);
    EXPECT_EQ(oldDataMessages(prompt), 0);

    // A scene step inside a recorded-voice set: the message, then the default scene.
    inside(main).CurrentBigScene = VoiceSet;
    inside(main).CurrentSmallScene = QStringLiteral("第一段");
    inside(main).VoiceFile = QStringLiteral("clip1.wav");
    main.NextScene();
    EXPECT_EQ(oldDataMessages(prompt), 1);
    EXPECT_EQ(inside(main).CurrentBigScene, Nine);
    EXPECT_EQ(inside(main).CurrentSmallScene, Greet);
    EXPECT_TRUE(inside(main).VoiceFile.isEmpty());
    EXPECT_EQ(inside(main).rsSentence.RecordCount(), 15);
    EXPECT_TRUE(inside(main).showStep->isArmed());
    EXPECT_EQ(ReadIni(QStringLiteral("Scene"), QStringLiteral("Big")), Nine);

    // Chosen in the dialog: the message, the lists reset to the default scene, which plays.
    frmConfig &config = form<frmConfig>();
    config.selectScene(VoiceSet, QStringLiteral("第二段"));
    ASSERT_EQ(selected(controls(config).lstSmallScene), QStringLiteral("第二段"));
    config.ApplySceneChoice();
    EXPECT_EQ(oldDataMessages(prompt), 2);
    EXPECT_EQ(selected(controls(config).lstBigScene), Nine);
    EXPECT_EQ(selected(controls(config).lstSmallScene), Greet);
    EXPECT_EQ(inside(main).CurrentSmallScene, Greet);
    EXPECT_EQ(inside(main).rsSentence.RecordCount(), 15);
    EXPECT_TRUE(inside(main).VoiceFile.isEmpty());
}

TEST_F(ScenesTest, TheListsHoldEveryKindOfBigSceneAndTheirSmallScenes)
{
    frmMarvolen &main = startAt(Nine, Thanks);
    frmConfig &config = form<frmConfig>();
    // Loading the dialog pauses the window until someone restores it.
    EXPECT_FALSE(main.isEnabled());
    EXPECT_FALSE(inside(main).showStep->Enabled());
    const QStringList big = listEntries(controls(config).lstBigScene);
    EXPECT_EQ(big.first(), Nine);
    for (const QString &entry : { TomsTalk,
             Practice,
             VoiceSet,
             Book1,
             QStringLiteral("课文\\初二课文"),
             QStringLiteral("课文\\日常会话"),
             Samples })
        EXPECT_TRUE(big.contains(entry)) << entry.toStdString();
    // Groups in their order: main library, books, the learner's own.
    EXPECT_LT(big.indexOf(VoiceSet), big.indexOf(Book1));
    EXPECT_LT(big.indexOf(Book1), big.indexOf(Samples));
    EXPECT_EQ(selected(controls(config).lstBigScene), Nine);
    EXPECT_EQ(listEntries(controls(config).lstSmallScene).first(), Whole);
    EXPECT_EQ(selected(controls(config).lstSmallScene), Thanks);

    struct Case
    {
        QString big;
        QStringList small;
        QString selected;
    };
    const Case cases[] = {
        { TomsTalk, { Whole, ItsFine }, Whole },
        { VoiceSet, { QStringLiteral("第一段"), QStringLiteral("第二段") }, QStringLiteral("第一段") },
        { Book1,
            { Lesson1,
                Lesson2,
                QStringLiteral("UNIT 3 Is this your pencil?"),
                QStringLiteral("UNIT 4 Where's my schoolbag?") },
            Lesson1 },
        { Samples, { Whole, QStringLiteral("经典口号") }, Whole },
    };
    for (const Case &c : cases) {
        controls(config).lstBigScene->setCurrentRow(static_cast<int>(big.indexOf(c.big)));
        EXPECT_EQ(listEntries(controls(config).lstSmallScene), c.small) << c.big.toStdString();
        EXPECT_EQ(selected(controls(config).lstSmallScene), c.selected) << c.big.toStdString();
    }

    // Filled again (a fallback's call), each character file is there once; the texts are the current files.
    config.DisplayScenes();
    config.DisplayScenes();
    QStringList characters;
    for (int i = 0; i < controls(config).cmbCharacter1->count(); ++i)
        characters.append(controls(config).cmbCharacter1->itemText(i));
    EXPECT_EQ(characters, (QStringList { QStringLiteral("Benoit.acs"), QStringLiteral("Birdie.acs") }));
    EXPECT_EQ(controls(config).cmbCharacter2->count(), 2);
    EXPECT_EQ(controls(config).cmbCharacter1->currentText(), inside(main).Character1File.toLower());

    // A current big scene in no list leaves no selection and the small scenes as they were.
    const QStringList before = listEntries(controls(config).lstSmallScene);
    inside(main).CurrentBigScene = QStringLiteral("自定义\\已删除");
    config.DisplayScenes();
    EXPECT_EQ(controls(config).lstBigScene->currentRow(), -1);
    EXPECT_EQ(listEntries(controls(config).lstSmallScene), before);
    // Letter case counts in the big-scene comparison.
    inside(main).CurrentBigScene = QStringLiteral("tom's TALK");
    config.DisplayScenes();
    EXPECT_EQ(controls(config).lstBigScene->currentRow(), -1);
}

TEST_F(ScenesTest, ASmallSceneEntryWithBlanksStillMatches)
{
    {
        Connection cn;
        ASSERT_TRUE(cn.open(DataFolder::filePath(QStringLiteral("Marvolen.mdb"))));
        ASSERT_TRUE(LibraryWriter::addSmallScene(cn, Practice, QStringLiteral(" 留白 ")));
    }
    frmMarvolen &main = startAt(Practice, QStringLiteral("一句"));
    inside(main).CurrentSmallScene = QStringLiteral("留白");
    frmConfig &config = form<frmConfig>();
    EXPECT_EQ(selected(controls(config).lstSmallScene), QStringLiteral(" 留白 "));
}

TEST_F(ScenesTest, SceneStepsGoOnFromASmallSceneStoredWithBlanks)
{
    const QString big = QStringLiteral("留白练习");
    const QStringList smalls { QStringLiteral("甲"), QStringLiteral(" 乙 "), QStringLiteral("丙") };
    {
        Connection cn;
        ASSERT_TRUE(cn.open(DataFolder::filePath(QStringLiteral("Marvolen.mdb"))));
        ASSERT_TRUE(LibraryWriter::addBigScene(cn, big));
        for (const QString &small : smalls) {
            ASSERT_TRUE(LibraryWriter::addSmallScene(cn, big, small));
            ASSERT_TRUE(LibraryWriter::addSentence(
                cn, Library::Main, 1, big, small, QStringLiteral("Line ") + small, QStringLiteral("句")));
        }
    }
    frmMarvolen &main = startAt(big, smalls[0]);
    main.NextScene();
    ASSERT_EQ(inside(main).CurrentSmallScene, smalls[1]);
    ASSERT_EQ(inside(main).rsSentence.RecordCount(), 1);
    // The next step goes to the neighbour, not back to "全部", and the dialog opened now selects the scene too.
    main.NextScene();
    EXPECT_EQ(inside(main).CurrentSmallScene, smalls[2]);
    main.PreviousScene();
    EXPECT_EQ(inside(main).CurrentSmallScene, smalls[1]);
    form<frmConfig>().DisplayScenes();
    EXPECT_EQ(selected(controls(form<frmConfig>()).lstSmallScene), smalls[1]);
    main.PreviousScene();
    EXPECT_EQ(inside(main).CurrentSmallScene, smalls[0]);
}

TEST_F(ScenesTest, TheDialogsSceneChoiceOpensEveryKind)
{
    frmMarvolen &main = startAt(Nine, Greet);
    frmConfig &config = form<frmConfig>();
    struct Case
    {
        QString big;
        QString small;
        int count;
        QString firstEnglish;
        QString voiceFile;
    };
    const Case cases[] = {
        { TomsTalk, ItsFine, 2, QStringLiteral("It's fine."), QString() },
        { Samples, Whole, 10, QString(), QString() },
        { VoiceSet, QStringLiteral("第二段"), 2, QStringLiteral("Where are you going?"), QStringLiteral("clip2.wav") },
        { Book1, Lesson2, -1, Lesson2, QString() },
        { Nine, Whole, 126, QString(), QString() },
        { Book1,
            QStringLiteral("UNIT 4 Where's my schoolbag?"),
            -1,
            QStringLiteral("UNIT 4 Where's my schoolbag?"),
            QString() },
        { Book1, Lesson2, -1, Lesson2, QString() },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.big + QLatin1Char('/') + c.small).toStdString());
        config.selectScene(c.big, c.small);
        inside(main).VoiceFile = QStringLiteral("stale.wav");
        config.ApplySceneChoice();
        if (c.count >= 0) {
            EXPECT_EQ(inside(main).rsSentence.RecordCount(), c.count);
        }
        EXPECT_EQ(inside(main).rsSentence.AbsolutePosition(), 1);
        if (!c.firstEnglish.isEmpty()) {
            EXPECT_EQ(englishOf(inside(main).rsSentence), c.firstEnglish);
        }
        EXPECT_EQ(inside(main).VoiceFile, c.voiceFile);
        EXPECT_EQ(inside(main).CurrentBigScene, c.big);
        EXPECT_EQ(inside(main).CurrentSmallScene, c.small);
        EXPECT_FALSE(controls(config).fraWait->isVisible());
    }
    // The lesson went through the lesson holder, its title stored with one apostrophe.
    EXPECT_EQ(rowCount(QStringLiteral("select * from TempSentence where ChineseSmallScene=?1"), { Lesson2 }),
        inside(main).rsSentence.RecordCount());
    EXPECT_TRUE(config.txtText2Sentence.startsWith(Lesson2));
}

// The library takes a scene name holding a NUL, which the settings file cannot hold: saving the settings then keeps
// the stored name as it was and everything else saves; the file stays readable and writable and is not set aside at
// the next start. A name holding another control character is stored and opens again at the next start.
TEST_F(ScenesTest, ASceneNameTheSettingsFileCannotHoldNeverSpoilsIt)
{
    const QString nulBig = QStringLiteral("坏") + QChar(0) + QStringLiteral("名");
    const QString bellBig = QStringLiteral("铃\x07声");
    const QString one = QStringLiteral("一");
    {
        Connection cn;
        ASSERT_TRUE(cn.open(DataFolder::filePath(QStringLiteral("Marvolen.mdb"))));
        for (const QString &big : { nulBig, bellBig }) {
            ASSERT_TRUE(LibraryWriter::addBigScene(cn, big));
            ASSERT_TRUE(LibraryWriter::addSmallScene(cn, big, one));
            ASSERT_TRUE(LibraryWriter::addSentence(
                cn, Library::Main, 1, big, one, QStringLiteral("Ring."), QStringLiteral("铃响。")));
        }
    }
    const QString settings = ModPublic::SettingsFilePath();
    {
        frmMarvolen &main = startAt(Nine, Thanks);
        frmConfig &config = form<frmConfig>();
        config.selectScene(nulBig, one);
        config.ApplySceneChoice();
        ASSERT_EQ(inside(main).CurrentBigScene, nulBig);
        inside(main).ReadRandom = true;
        main.SaveConfig();
        EXPECT_EQ(IniFile::encodingOf(settings), IniFile::Encoding::Utf8);
        EXPECT_EQ(ReadIni(QStringLiteral("Scene"), QStringLiteral("Big")), Nine);
        EXPECT_EQ(ReadIni(QStringLiteral("Options"), QStringLiteral("ReadRandom")), QStringLiteral("1"));
        EXPECT_TRUE(Settings::write(Settings::Mp3BitRate, QStringLiteral("64")));
        EXPECT_EQ(Settings::read(Settings::Mp3BitRate), QStringLiteral("64"));
    }
    restart(); // quit, which saves the settings again
    EXPECT_FALSE(ModPublic::CheckSettingsFile());
    EXPECT_FALSE(QFileInfo::exists(settings + QStringLiteral(".bad")));
    EXPECT_EQ(ReadIni(QStringLiteral("Options"), QStringLiteral("ReadRandom")), QStringLiteral("1"));
    {
        frmMarvolen &main = start();
        form<frmConfig>().selectScene(bellBig, one);
        form<frmConfig>().ApplySceneChoice();
        main.SaveConfig();
        EXPECT_EQ(ReadIni(QStringLiteral("Scene"), QStringLiteral("Big")), bellBig);
    }
    restart();
    EXPECT_EQ(inside(start()).CurrentBigScene, bellBig);
    ModPublic::ForgetSettingsWriteFailure();
}

TEST_F(ScenesTest, TheArrowAndPageKeysStepSentencesAndScenes)
{
    frmMarvolen &main = startAt(Nine, Greet);
    QTest::keyClick(&main, Qt::Key_Down);
    EXPECT_EQ(inside(main).rsSentence.AbsolutePosition(), 2);
    QTest::keyClick(&main, Qt::Key_Up);
    EXPECT_EQ(inside(main).rsSentence.AbsolutePosition(), 1);
    QTest::keyClick(&main, Qt::Key_PageDown);
    EXPECT_EQ(inside(main).CurrentSmallScene, Thanks);
    QTest::keyClick(&main, Qt::Key_PageUp);
    EXPECT_EQ(inside(main).CurrentSmallScene, Greet);
    // Paused, the keys step nothing.
    form<CommandMenuWindow>().findChild<QAction *>(QStringLiteral("mnuPause"))->setChecked(true);
    QTest::keyClick(&main, Qt::Key_PageDown);
    QTest::keyClick(&main, Qt::Key_Down);
    EXPECT_EQ(inside(main).CurrentSmallScene, Greet);
    EXPECT_EQ(inside(main).rsSentence.AbsolutePosition(), 1);
}

} // namespace
