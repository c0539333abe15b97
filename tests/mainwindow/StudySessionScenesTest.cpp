// The study session over the starter library plus a few rows of the tests' own, without any window: the stored
// scene opened at start on its stored sentence, and stepping through sentences and scenes, in order and at random.

#include "library/LessonCutter.h"
#include "library/LibraryConnections.h"
#include "library/PlayOrder.h"
#include "mainwindow/StarterScenesFixture.h"
#include "mainwindow/StudySession.h"
#include "mainwindow/StudySessionFixture.h"
#include "platform/Clock.h"
#include "platform/DataFolder.h"
#include "platform/IniFile.h"
#include "platform/database/Connection.h"
#include "startup/ModPublic.h"
#include "support/ScriptedPrompt.h"
#include "support/TempDataFolder.h"

#include <QFile>

#include <gtest/gtest.h>
#include <map>
#include <memory>

namespace {

using namespace StarterScenes;

// Runs a real StudySession against a temp data folder, with a virtual clock and a fake view in
// place of a window. Each test goes through startAt, which writes a settings file for a big scene,
// a small scene and a position, then has start connect the libraries, read those settings and open
// the scene. The tests then step the session and compare its record set and play order. A test
// that needs another session calls restart first, which ends every reference to the old one.
struct SessionScenesTest : ::testing::Test
{
    TempDataFolder temp;
    VirtualClock clock;
    // Declared after clock and before session, so it is destroyed in between: the session goes
    // first, while its clock and view still exist.
    CurrentClock current { clock };
    ScriptedPrompt prompt;
    FakeView view;
    std::unique_ptr<StudySession> session;

    void SetUp() override
    {
        qputenv("MARVOLEN_SHARE", MARVOLEN_SHARE_DIR_BUILD);
        ASSERT_TRUE(DataFolder::layOut());
        // Comes after the layout, because the rows go into the library that the layout puts in
        // place.
        addTestRows();
    }

    // The session as the program starts it: the libraries, the settings, then the stored scene.
    StudySession &start()
    {
        session = std::make_unique<StudySession>(view, [] {
            return nullptr;
        });
        session->library().Connect2Mdb();
        session->library().Connect2Mvl2();
        session->library().Connect2MyText();
        // The settings name the scene that OpenCurrentScene opens, so they are read first, and the
        // libraries it reads from are connected before both.
        session->ReadConfig();
        session->OpenCurrentScene();
        return *session;
    }

    // current: the stored position, nullptr to leave the key out.
    StudySession &startAt(const QString &big, const QString &small, const char *current = "1", bool random = false)
    {
        const std::map<QString, QString> keys = startKeys(big, small, current, random);
        // Starts from no settings at all, so a key left out for a null position is really missing
        // and not left over from an earlier start.
        QFile::remove(ModPublic::SettingsFilePath());
        for (const auto &[path, value] : keys) {
            const QStringList parts = path.split(QLatin1Char('/'));
            // EXPECT and not ASSERT, since a fatal assertion cannot return from a function that
            // yields a reference.
            EXPECT_TRUE(IniFile::write(ModPublic::SettingsFilePath(), parts[0], parts[1], value));
        }
        return start();
    }

    void restart()
    {
        // Ends the old session before the data folder is laid out again under it. The folder
        // itself stays the same.
        session.reset();
        SetUp();
    }
};

TEST_F(SessionScenesTest, AWholeBigSceneIsOrderedBySmallSceneThenOrderNo)
{
    RecordSet &set = startAt(Nine, Whole).sentences();
    QString lastSmall;
    qint64 lastOrder = 0;
    for (set.MoveFirst(); !set.Eof(); set.MoveNext()) {
        const QString small = set.text(QStringLiteral("ChineseSmallScene"));
        const qint64 order = set.Fields(QStringLiteral("OrderNo")).toLongLong();
        EXPECT_EQ(set.text(QStringLiteral("ChineseBigScene")), Nine);
        // OrderNo must rise strictly within a small scene and may start over in the next: 1, 2,
        // then 1 in a new scene passes, while 1, 1 in the same scene fails.
        if (small == lastSmall) {
            EXPECT_GT(order, lastOrder);
        }
        lastSmall = small;
        lastOrder = order;
    }
}

TEST_F(SessionScenesTest, AtStartUpALessonPlaysTempSentenceOnlyWhenItHoldsThatLesson)
{
    // TempSentence holding another lesson (cut last by dictation, say) is cut anew for the current lesson.
    {
        Connection cn;
        ASSERT_TRUE(cn.open(DataFolder::filePath(QStringLiteral("Marvolen.mdb"))));
        ASSERT_TRUE(LessonCutter::replaceTempSentence(
            cn, { QStringLiteral("Other lesson."), QStringLiteral("Its second line.") }, Lesson2, Book1));
    }
    StudySession &main = startAt(Book1, Lesson1);
    EXPECT_EQ(main.smallScene(), Lesson1);
    EXPECT_EQ(englishOf(main.sentences()), Lesson1First);
    // Counts in the table itself, which shows that the cut was stored there and not only loaded
    // into the session.
    EXPECT_EQ(rowCount(QStringLiteral("select * from TempSentence where ChineseSmallScene=?1"), { Lesson1 }),
        main.sentences().RecordCount());

    // Holding the current lesson, the rows are played as they stand.
    restart();
    {
        Connection cn;
        ASSERT_TRUE(cn.open(DataFolder::filePath(QStringLiteral("Marvolen.mdb"))));
        // A line the lesson does not contain: cutting the lesson anew would replace it, so finding
        // it alone proves the rows were left as they were.
        ASSERT_TRUE(LessonCutter::replaceTempSentence(cn, { QStringLiteral("Kept as cut.") }, Lesson1, Book1));
    }
    StudySession &again = startAt(Book1, Lesson1);
    EXPECT_EQ(again.sentences().RecordCount(), 1);
    EXPECT_EQ(englishOf(again.sentences()), QStringLiteral("Kept as cut."));
}

TEST_F(SessionScenesTest, StoredPositionPicksTheFirstSentence)
{
    struct Case
    {
        const char *current; // nullptr: the key is missing
        int position;
    };
    // The scene holds 15 sentences, so 15 is the last position accepted and 16 the first refused.
    // Whatever is out of range, not a number or missing falls back to 1.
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
        StudySession &main = startAt(Nine, Greet, c.current);
        EXPECT_EQ(main.sentences().AbsolutePosition(), c.position);
        restart();
    }
}

TEST_F(SessionScenesTest, RandomModeStartsAtTheFirstEntryOfANewOrder)
{
    StudySession &main = startAt(Nine, Greet, "7", true);
    EXPECT_EQ(main.playOrder().size(), 15);
    EXPECT_EQ(main.PlayOrderPos(), 0);
    // The stored 7 plays no part here. PlayOrderPos counts from 0, while the entries are record
    // positions counted from 1.
    EXPECT_EQ(main.sentences().AbsolutePosition(), main.playOrder().at(0));
}

TEST_F(SessionScenesTest, ASetOfOneRecordShowsItAgainEitherWay)
{
    StudySession &main = startAt(Practice, QStringLiteral("一句"));
    ASSERT_EQ(main.sentences().RecordCount(), 1);
    main.PreviousSentence();
    EXPECT_EQ(main.sentences().AbsolutePosition(), 1);
    // From here the same single record is stepped on and back at random, where the order has one
    // entry.
    main.setReadRandom(true);
    main.NextSentence();
    EXPECT_EQ(main.sentences().AbsolutePosition(), 1);
    main.PreviousSentence();
    EXPECT_EQ(main.sentences().AbsolutePosition(), 1);
}

TEST_F(SessionScenesTest, SentenceStepsInRandomMode)
{
    StudySession &main = startAt(Nine, Greet, "1", true);
    // A copy, so the first order can still be compared after the session has moved on.
    const QList<qint64> first = main.playOrder().entries();
    // Back from the first entry: the same sentence.
    main.PreviousSentence();
    EXPECT_EQ(main.PlayOrderPos(), 0);
    EXPECT_EQ(main.sentences().AbsolutePosition(), first.at(0));
    // Fourteen steps lead from entry 0 to entry 14, the last, without a new draw.
    for (int i = 1; i < 15; ++i) {
        main.NextSentence();
        EXPECT_EQ(main.sentences().AbsolutePosition(), first.at(i));
    }
    main.PreviousSentence();
    EXPECT_EQ(main.sentences().AbsolutePosition(), first.at(13));
    main.NextSentence();
    // Past the last entry a new order is drawn and its first entry plays; the scene stays.
    main.NextSentence();
    EXPECT_EQ(main.PlayOrderPos(), 0);
    // Compared with the order as it is now, not with first, because the draw has replaced it.
    EXPECT_EQ(main.sentences().AbsolutePosition(), main.playOrder().at(0));
    EXPECT_EQ(main.smallScene(), Greet);
}

TEST_F(SessionScenesTest, ASceneStepInRandomModeStartsANewOrder)
{
    StudySession &main = startAt(Nine, Greet, "1", true);
    main.NextScene();
    EXPECT_EQ(main.smallScene(), Thanks);
    // Both scenes have 15 sentences, so the size alone would not show the step; the scene name
    // above does.
    EXPECT_EQ(main.playOrder().size(), 15);
    EXPECT_EQ(main.PlayOrderPos(), 0);
    EXPECT_EQ(main.sentences().AbsolutePosition(), main.playOrder().at(0));
}

TEST_F(SessionScenesTest, RecordedVoiceStepsSetTheClipFile)
{
    StudySession &main = startAt(VoiceSet, QStringLiteral("第一段"));
    EXPECT_EQ(main.voiceFile(), QStringLiteral("clip1.wav"));
    main.NextScene();
    EXPECT_EQ(main.smallScene(), QStringLiteral("第二段"));
    EXPECT_EQ(main.voiceFile(), QStringLiteral("clip2.wav"));
    // The count and the clip's end come from the newly opened scene's rows, so the step has
    // changed the set as well as the file name.
    EXPECT_EQ(main.sentences().RecordCount(), 2);
    EXPECT_DOUBLE_EQ(main.sentences().Fields(QStringLiteral("VoiceEnd")).toDouble(), 1800);
    main.PreviousScene();
    // One step more than was taken forward: going back from the first scene stays there and does
    // not wrap to the last.
    main.PreviousScene();
    EXPECT_EQ(main.smallScene(), QStringLiteral("第一段"));
    EXPECT_EQ(main.voiceFile(), QStringLiteral("clip1.wav"));
}

} // namespace
