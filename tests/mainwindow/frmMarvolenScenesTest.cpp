// The floating window's scenes over the starter library plus a few rows of the tests' own: the scene it shows at
// start-up, the settings dialog's scene lists and scene choice, stepping by keys and while the dialog is open. The
// session's own opening and stepping are in StudySessionScenesTest.

#include "library/LessonCutter.h"
#include "library/LibraryWriter.h"
#include "library/PlayOrder.h"
#include "mainwindow/MainWindowFixture.h"
#include "mainwindow/SceneSets.h"
#include "mainwindow/StarterScenesFixture.h"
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

using namespace StarterScenes;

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
        StarterScenes::addTestRows();
    }

    // current: the stored position, nullptr to leave the key out.
    frmMarvolen &startAt(const QString &big, const QString &small, const char *current = "1", bool random = false)
    {
        const std::map<QString, QString> keys = startKeys(big, small, current, random);
        writeConfig(keys);
        return start();
    }

    void restart()
    {
        TearDown();
        SetUp();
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
        EXPECT_EQ(main.session().bigScene(), c.openedBig);
        EXPECT_EQ(main.session().smallScene(), c.openedSmall);
        if (c.count >= 0) {
            EXPECT_EQ(main.session().sentences().RecordCount(), c.count);
        } else {
            EXPECT_GT(main.session().sentences().RecordCount(), 1);
        }
        EXPECT_EQ(main.session().sentences().AbsolutePosition(), 1);
        if (!c.firstEnglish.isEmpty()) {
            EXPECT_EQ(englishOf(main.session().sentences()), c.firstEnglish);
        }
        EXPECT_EQ(main.session().voiceFile(), c.voiceFile);
        EXPECT_EQ(inside(main).lblsentence[0]->text(), c.openedBig + QStringLiteral("--") + c.openedSmall);
        EXPECT_TRUE(main.session().showStep().isArmed());
        EXPECT_EQ(main.session().showStep().Interval(), 2000);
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
        EXPECT_EQ(main.session().bigScene(), Nine);
        EXPECT_EQ(main.session().smallScene(), Greet);
        EXPECT_EQ(main.session().sentences().RecordCount(), 15);
        EXPECT_EQ(inside(main).lblsentence[0]->text(), Nine + QStringLiteral("--") + Greet);
        EXPECT_EQ(prompt.shown().size(), 1); // the learner's library's message
        // The settings dialog's OK saves and reads the settings again: the stored choice stays, the default plays.
        main.SaveConfig();
        main.ReadConfig();
        EXPECT_EQ(stored(), sample);
        EXPECT_EQ(main.session().bigScene(), Nine);
        EXPECT_EQ(main.session().smallScene(), Greet);
    }
    restart(); // quit, which saves the settings
    EXPECT_EQ(stored(), sample);

    // Repaired, the library plays the learner's scene again.
    ASSERT_TRUE(QFile::remove(myText));
    ASSERT_TRUE(DataFolder::layOut());
    {
        frmMarvolen &main = start();
        EXPECT_EQ(main.session().bigScene(), Samples);
        EXPECT_EQ(main.session().sentences().RecordCount(), 10);
    }
    restart();

    // Broken again, until the learner steps to another scene: that one is stored from then on.
    breakLibrary();
    {
        frmMarvolen &main = start();
        EXPECT_EQ(main.session().smallScene(), Greet);
        main.NextScene();
        EXPECT_EQ(main.session().smallScene(), Thanks);
        EXPECT_EQ(stored(), Nine + QLatin1Char('/') + Thanks);
    }
    restart();
    EXPECT_EQ(stored(), Nine + QLatin1Char('/') + Thanks);
}

TEST_F(ScenesTest, SentenceStepsInOrderMode)
{
    frmMarvolen &main = startAt(Nine, Greet);
    // Two repeats of the sentence are over, and the end step counts down again.
    main.session().runEndStep();
    main.session().runEndStep();
    main.session().startEndStep(5000);
    main.NextSentence();
    EXPECT_EQ(main.session().sentences().AbsolutePosition(), 2);
    EXPECT_EQ(main.session().repeatCount(), 0);
    EXPECT_FALSE(main.session().endStep().Enabled());
    EXPECT_TRUE(main.session().showStep().isArmed());
    EXPECT_EQ(main.session().showStep().Interval(), 10);

    main.PreviousSentence();
    EXPECT_EQ(main.session().sentences().AbsolutePosition(), 1);
    // At the first record the step stays there; it never goes back into the previous scene.
    main.PreviousSentence();
    EXPECT_EQ(main.session().sentences().AbsolutePosition(), 1);
    EXPECT_EQ(main.session().smallScene(), Greet);
    EXPECT_FALSE(isFormLoaded<frmConfig>());

    // Past the last record the next small scene follows, from its first record.
    PlayOrder::moveToRecord(main.session().sentences(), 15);
    main.NextSentence();
    EXPECT_EQ(main.session().smallScene(), Thanks);
    EXPECT_EQ(main.session().sentences().AbsolutePosition(), 1);
    EXPECT_EQ(main.session().showStep().Interval(), 10);
    EXPECT_TRUE(main.isEnabled());
    // Neither sentence step writes the position.
    EXPECT_EQ(ReadIni(QStringLiteral("Options"), QStringLiteral("Current")), QStringLiteral("1"));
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
    EXPECT_TRUE(main.session().showStep().isArmed());
    EXPECT_EQ(main.session().showStep().Interval(), 10);
}

TEST_F(ScenesTest, SceneStepsMoveThroughTheSmallScenesWithoutWrapping)
{
    frmMarvolen &main = startAt(Nine, Greet, "5");
    inside(main).tmrAutoHide->setInterval(1000);
    inside(main).tmrAutoHide->setEnabled(true);
    main.session().runEndStep(); // two repeats of the sentence are over
    main.session().runEndStep();

    // A scene step loads no settings dialog; the window, its symbol and the cycle stay with the window.
    main.PreviousScene();
    EXPECT_FALSE(isFormLoaded<frmConfig>());
    EXPECT_EQ(main.session().smallScene(), Whole);
    EXPECT_EQ(main.session().sentences().RecordCount(), 126);
    EXPECT_EQ(main.session().sentences().AbsolutePosition(), 1);
    EXPECT_EQ(main.session().repeatCount(), 0);
    EXPECT_TRUE(main.isEnabled());
    EXPECT_TRUE(inside(main).PicSymbol->isEnabled());
    EXPECT_TRUE(inside(main).tmrAutoHide->Enabled());
    EXPECT_FALSE(main.session().endStep().Enabled());
    EXPECT_TRUE(main.session().showStep().isArmed());
    EXPECT_EQ(main.session().showStep().Interval(), 2000);
    EXPECT_EQ(inside(main).lblsentence[0]->text(), Nine + QStringLiteral("--") + Whole);
    EXPECT_TRUE(inside(main).lblsentence[1]->text().isEmpty());
    EXPECT_EQ(inside(main).lblsentence[1]->toolTip(), Nine + QStringLiteral("-") + Whole);
    EXPECT_EQ(ReadIni(QStringLiteral("Scene"), QStringLiteral("Small")), Whole);

    // Before "全部" there is nothing: the same scene again.
    main.PreviousScene();
    EXPECT_EQ(main.session().smallScene(), Whole);
    main.NextScene();
    EXPECT_EQ(main.session().smallScene(), Greet);
    EXPECT_EQ(main.session().sentences().RecordCount(), 15);
    main.NextScene();
    EXPECT_EQ(main.session().smallScene(), Thanks);
    frmConfig &config = form<frmConfig>();
    EXPECT_EQ(selected(controls(config).lstSmallScene), Thanks);

    // On the last small scene the same scene opens again from its first record.
    controls(config).lstSmallScene->setCurrentRow(controls(config).lstSmallScene->count() - 1);
    main.session().setScene(main.session().bigScene(), selected(controls(config).lstSmallScene));
    main.NextScene();
    EXPECT_EQ(main.session().smallScene(), QStringLiteral("日常用语8"));
    EXPECT_EQ(main.session().bigScene(), Nine);
    EXPECT_EQ(main.session().sentences().AbsolutePosition(), 1);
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
    EXPECT_EQ(main.session().smallScene(), Thanks);
    EXPECT_EQ(main.session().sentences().RecordCount(), thanks.RecordCount());
    EXPECT_EQ(englishOf(main.session().sentences()), englishOf(thanks));
    EXPECT_TRUE(main.isEnabled());
    EXPECT_TRUE(inside(main).PicSymbol->isEnabled());
    EXPECT_EQ(main.session().showStep().Interval(), 2000);
    EXPECT_TRUE(main.session().showStep().isArmed());

    // The step goes from the current scene as it is now, also when another window changed it.
    main.session().setScene(TomsTalk, ItsFine);
    main.PreviousScene();
    EXPECT_FALSE(isFormLoaded<frmConfig>());
    EXPECT_EQ(main.session().smallScene(), Whole);
    EXPECT_EQ(main.session().sentences().RecordCount(), 2);

    // With the dialog open, its lists follow the steps, to the default scene too.
    form<CommandMenuWindow>().mnuConfig_Click();
    frmConfig &config = form<frmConfig>();
    ASSERT_TRUE(config.isVisible());
    main.NextScene();
    EXPECT_EQ(selected(controls(config).lstBigScene), TomsTalk);
    EXPECT_EQ(selected(controls(config).lstSmallScene), ItsFine);
    main.session().setScene(Practice, QStringLiteral("一句"));
    main.NextScene(); // "空组" has no sentences
    EXPECT_EQ(main.session().smallScene(), Greet);
    EXPECT_EQ(selected(controls(config).lstBigScene), Nine);
    EXPECT_EQ(selected(controls(config).lstSmallScene), Greet);
    EXPECT_FALSE(main.isEnabled()) << "the open dialog keeps the window";
}

TEST_F(ScenesTest, AnEmptySmallSceneFallsBackToTheDefaultSceneEverywhere)
{
    frmMarvolen &main = startAt(Practice, QStringLiteral("一句"));
    main.NextScene();
    EXPECT_EQ(main.session().bigScene(), Nine);
    EXPECT_EQ(main.session().smallScene(), Greet);
    EXPECT_EQ(main.session().sentences().RecordCount(), 15);
    EXPECT_TRUE(main.session().voiceFile().isEmpty());
    EXPECT_EQ(ReadIni(QStringLiteral("Scene"), QStringLiteral("Big")), Nine);
    EXPECT_EQ(ReadIni(QStringLiteral("Scene"), QStringLiteral("Small")), Greet);
    EXPECT_EQ(inside(main).lblsentence[0]->toolTip(), Nine + QStringLiteral("-") + Greet);
    EXPECT_TRUE(main.session().showStep().isArmed());
    frmConfig &config = form<frmConfig>();
    EXPECT_EQ(selected(controls(config).lstBigScene), Nine);
    EXPECT_EQ(selected(controls(config).lstSmallScene), Greet);

    // Chosen in the dialog, the empty scene falls back too, and the lists name what plays.
    config.selectScene(Practice, QStringLiteral("空组"));
    config.ApplySceneChoice();
    EXPECT_EQ(main.session().sentences().RecordCount(), 15);
    EXPECT_EQ(main.session().bigScene(), Nine);
    EXPECT_EQ(main.session().smallScene(), Greet);
    EXPECT_EQ(selected(controls(config).lstBigScene), Nine);
    EXPECT_EQ(selected(controls(config).lstSmallScene), Greet);
}

TEST_F(ScenesTest, LessonStepsCutEachLessonAndHaveNoWholeEntry)
{
    frmMarvolen &main = startAt(Book1, Lesson1);
    main.NextScene();
    EXPECT_EQ(main.session().smallScene(), Lesson2);
    EXPECT_EQ(englishOf(main.session().sentences()), Lesson2);
    EXPECT_EQ(rowCount(QStringLiteral("select * from TempSentence where ChineseSmallScene=?1"), { Lesson2 }),
        main.session().sentences().RecordCount());
    EXPECT_FALSE(inside(main).fraWait->isVisible());
    main.PreviousScene();
    main.PreviousScene();
    EXPECT_EQ(main.session().smallScene(), Lesson1);
    EXPECT_EQ(englishOf(main.session().sentences()), Lesson1First);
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
    EXPECT_EQ(main.session().smallScene(), Lesson2);
    EXPECT_EQ(main.session().sentences().AbsolutePosition(), 1);
    EXPECT_EQ(main.session().showStep().Interval(), 2000);
    EXPECT_FALSE(inside(main).fraWait->isVisible());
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
    EXPECT_EQ(main.session().bigScene(), Nine);
    EXPECT_EQ(main.session().smallScene(), Greet);
    EXPECT_TRUE(main.session().voiceFile().isEmpty());
    EXPECT_EQ(main.session().sentences().RecordCount(), 15);
    EXPECT_EQ(oldDataMessages(prompt), 0);

    // A scene step inside a recorded-voice set: the message, then the default scene.
    main.session().setScene(VoiceSet, QStringLiteral("第一段"));
    main.session().setVoiceFile(QStringLiteral("clip1.wav"));
    main.NextScene();
    EXPECT_EQ(oldDataMessages(prompt), 1);
    EXPECT_EQ(main.session().bigScene(), Nine);
    EXPECT_EQ(main.session().smallScene(), Greet);
    EXPECT_TRUE(main.session().voiceFile().isEmpty());
    EXPECT_EQ(main.session().sentences().RecordCount(), 15);
    EXPECT_TRUE(main.session().showStep().isArmed());
    EXPECT_EQ(ReadIni(QStringLiteral("Scene"), QStringLiteral("Big")), Nine);

    // Chosen in the dialog: the message, the lists reset to the default scene, which plays.
    frmConfig &config = form<frmConfig>();
    config.selectScene(VoiceSet, QStringLiteral("第二段"));
    ASSERT_EQ(selected(controls(config).lstSmallScene), QStringLiteral("第二段"));
    config.ApplySceneChoice();
    EXPECT_EQ(oldDataMessages(prompt), 2);
    EXPECT_EQ(selected(controls(config).lstBigScene), Nine);
    EXPECT_EQ(selected(controls(config).lstSmallScene), Greet);
    EXPECT_EQ(main.session().smallScene(), Greet);
    EXPECT_EQ(main.session().sentences().RecordCount(), 15);
    EXPECT_TRUE(main.session().voiceFile().isEmpty());
}

TEST_F(ScenesTest, TheListsHoldEveryKindOfBigSceneAndTheirSmallScenes)
{
    frmMarvolen &main = startAt(Nine, Thanks);
    frmConfig &config = form<frmConfig>();
    // Loading the dialog pauses the window until someone restores it.
    EXPECT_FALSE(main.isEnabled());
    EXPECT_FALSE(main.session().showStep().Enabled());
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
    EXPECT_EQ(controls(config).cmbCharacter1->currentText(), main.session().characterFile(1).toLower());

    // A current big scene in no list leaves no selection and the small scenes as they were.
    const QStringList before = listEntries(controls(config).lstSmallScene);
    main.session().setScene(QStringLiteral("自定义\\已删除"), main.session().smallScene());
    config.DisplayScenes();
    EXPECT_EQ(controls(config).lstBigScene->currentRow(), -1);
    EXPECT_EQ(listEntries(controls(config).lstSmallScene), before);
    // Letter case counts in the big-scene comparison.
    main.session().setScene(QStringLiteral("tom's TALK"), main.session().smallScene());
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
    main.session().setScene(main.session().bigScene(), QStringLiteral("留白"));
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
    ASSERT_EQ(main.session().smallScene(), smalls[1]);
    ASSERT_EQ(main.session().sentences().RecordCount(), 1);
    // The next step goes to the neighbour, not back to "全部", and the dialog opened now selects the scene too.
    main.NextScene();
    EXPECT_EQ(main.session().smallScene(), smalls[2]);
    main.PreviousScene();
    EXPECT_EQ(main.session().smallScene(), smalls[1]);
    form<frmConfig>().DisplayScenes();
    EXPECT_EQ(selected(controls(form<frmConfig>()).lstSmallScene), smalls[1]);
    main.PreviousScene();
    EXPECT_EQ(main.session().smallScene(), smalls[0]);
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
        main.session().setVoiceFile(QStringLiteral("stale.wav"));
        config.ApplySceneChoice();
        if (c.count >= 0) {
            EXPECT_EQ(main.session().sentences().RecordCount(), c.count);
        }
        EXPECT_EQ(main.session().sentences().AbsolutePosition(), 1);
        if (!c.firstEnglish.isEmpty()) {
            EXPECT_EQ(englishOf(main.session().sentences()), c.firstEnglish);
        }
        EXPECT_EQ(main.session().voiceFile(), c.voiceFile);
        EXPECT_EQ(main.session().bigScene(), c.big);
        EXPECT_EQ(main.session().smallScene(), c.small);
        EXPECT_FALSE(controls(config).fraWait->isVisible());
    }
    // The lesson went through the lesson holder, its title stored with one apostrophe.
    EXPECT_EQ(rowCount(QStringLiteral("select * from TempSentence where ChineseSmallScene=?1"), { Lesson2 }),
        main.session().sentences().RecordCount());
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
        ASSERT_EQ(main.session().bigScene(), nulBig);
        main.session().setReadRandom(true);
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
    EXPECT_EQ(start().session().bigScene(), bellBig);
    ModPublic::ForgetSettingsWriteFailure();
}

TEST_F(ScenesTest, TheArrowAndPageKeysStepSentencesAndScenes)
{
    frmMarvolen &main = startAt(Nine, Greet);
    QTest::keyClick(&main, Qt::Key_Down);
    EXPECT_EQ(main.session().sentences().AbsolutePosition(), 2);
    QTest::keyClick(&main, Qt::Key_Up);
    EXPECT_EQ(main.session().sentences().AbsolutePosition(), 1);
    QTest::keyClick(&main, Qt::Key_PageDown);
    EXPECT_EQ(main.session().smallScene(), Thanks);
    QTest::keyClick(&main, Qt::Key_PageUp);
    EXPECT_EQ(main.session().smallScene(), Greet);
    // Paused, the keys step nothing.
    form<CommandMenuWindow>().findChild<QAction *>(QStringLiteral("mnuPause"))->setChecked(true);
    QTest::keyClick(&main, Qt::Key_PageDown);
    QTest::keyClick(&main, Qt::Key_Down);
    EXPECT_EQ(main.session().smallScene(), Greet);
    EXPECT_EQ(main.session().sentences().AbsolutePosition(), 1);
}

} // namespace
