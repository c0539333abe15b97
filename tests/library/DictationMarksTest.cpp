// Dictation marks: which database keeps the marks of which kind of scene, read and stored by name.

#include "library/DictationMarks.h"

#include "LibraryFixtures.h"
#include "platform/database/Connection.h"
#include "support/TempDataFolder.h"

#include <gtest/gtest.h>

// GoogleTest finds PrintTo through argument-dependent lookup, so both overloads stand in the
// namespace of DictationMarks and not in the unnamed one further down. Placed there they would be
// missed, and a failed comparison would show raw bytes. The quotes around the two names make a
// trailing blank visible, which matters for scene names that end in one.
void PrintTo(const DictationMarks::Route &r, std::ostream *out)
{
    *out << "store " << static_cast<int>(r.store) << " '" << r.bigScene.toStdString() << "' / '"
         << r.smallScene.toStdString() << "'";
}

// Writes the columns in a fixed order as pairs of name and value, so the two rows of a failed
// comparison can be matched column by column.
void PrintTo(const DictationMarks::Row &r, std::ostream *out)
{
    // The auto parameter lets one body take an optional of whatever type a column has. The cast to
    // qint64 gives them one form: true comes out as 1, and a fraction would be cut off.
    const auto field = [out](const char *name, const auto &v) {
        *out << name << " ";
        // This asks whether a value is present, not whether it is nonzero: a stored 0 prints as 0
        // and only an unset column prints as Null.
        if (v)
            *out << static_cast<qint64>(*v) << " ";
        else
            *out << "Null ";
    };
    field("Marks", r.marks);
    field("MaxMarks", r.maxMarks);
    field("MinMarks", r.minMarks);
    field("AvgMarks", r.avgMarks);
    field("Times", r.times);
    field("Current", r.current);
    field("Finished", r.dictationFinished);
}

namespace {

using Kind = Material::Kind;
using Store = DictationMarks::Store;
using Row = DictationMarks::Row;
namespace Trap = LibraryFixtures::Trap;

// Lessons are kept under the book name with this prefix. It keeps the lessons of a book apart from
// a main scene whose big scene has the same name as the book.
const QString LessonBig = QStringLiteral("课文\\") + Trap::Book;
const QString SampleLessonBig = QStringLiteral("课文\\") + Trap::SampleBook;

// One line of the routing table. The flag old is handed to route() as its second argument and
// stands for voice data that is too old to keep marks. An expected value of {} means that no
// database keeps marks for the material.
struct RouteCase
{
    const char *name;
    Material material;
    bool old;
    DictationMarks::Route expected;
};

// Calls the static route() with the flag given directly, so no database is opened. Most scenes
// appear with both values of the flag, because only voice scenes and lessons outside the samples
// lose their place when it is set: the other voice scene goes to VoiceText with false and to {}
// with true.
TEST(DictationMarksRoute, EveryKindGoesToItsDatabase)
{
    const RouteCase cases[] = {
        { "main scene",
            Material::scene(Kind::MainScene, Trap::MainBig, Trap::MainSmall),
            false,
            { Store::Main, Trap::MainBig, Trap::MainSmall } },
        { "main scene, old data",
            Material::scene(Kind::MainScene, Trap::MainBig, Trap::MainSmall),
            true,
            { Store::Main, Trap::MainBig, Trap::MainSmall } },
        { "sample voice scene",
            Material::scene(Kind::RecordedVoice, Trap::VoiceBig, Trap::VoiceSample),
            false,
            { Store::Main, Trap::VoiceBig, Trap::VoiceSample } },
        { "sample voice scene, old data",
            Material::scene(Kind::RecordedVoice, Trap::VoiceBig, QStringLiteral("辨别物品")),
            true,
            { Store::Main, Trap::VoiceBig, QStringLiteral("辨别物品") } },
        { "other voice scene",
            Material::scene(Kind::RecordedVoice, Trap::VoiceBig, Trap::VoiceOther),
            false,
            { Store::VoiceText, Trap::VoiceBig, Trap::VoiceOther } },
        { "other voice scene, old data",
            Material::scene(Kind::RecordedVoice, Trap::VoiceBig, Trap::VoiceOther),
            true,
            {} },
        // A sample scene name under another voice set is not a sample.
        { "sample name in another set",
            Material::scene(Kind::RecordedVoice, QStringLiteral("真人语音\\日常对话"), Trap::VoiceSample),
            false,
            { Store::VoiceText, QStringLiteral("真人语音\\日常对话"), Trap::VoiceSample } },
        { "lesson",
            Material::scene(Kind::Lesson, Trap::Book, Trap::Lesson),
            false,
            { Store::VoiceText, LessonBig, Trap::Lesson } },
        { "lesson, old data", Material::scene(Kind::Lesson, Trap::Book, Trap::Lesson), true, {} },
        { "sample lesson, old data",
            Material::scene(Kind::Lesson, Trap::SampleBook, Trap::SampleLesson),
            true,
            { Store::Main, SampleLessonBig, Trap::SampleLesson } },
        { "own dialogue",
            Material::scene(Kind::OwnDialogue, Trap::OwnBigBlank, Trap::OwnSmall),
            true,
            { Store::MyText, Trap::OwnBigBlank, Trap::OwnSmall } },
        { "own article", Material::scene(Kind::OwnArticle, Trap::OwnBig, QStringLiteral("Monday")), false, {} },
        { "file", Material { Kind::File, {}, {}, QStringLiteral("/tmp/a.txt") }, false, {} },
        { "pasted text", Material { Kind::PastedText, {}, {}, {} }, false, {} },
        { "search result", Material { Kind::SearchResult, {}, {}, {} }, false, {} },
    };
    for (const RouteCase &c : cases) {
        // Adds the case name to a failure message; the checks below share two source lines, so the
        // line alone would not tell which case failed.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DictationMarks::route(c.material, c.old), c.expected);
        // With current data a material is a scene exactly when it has a store. With old data the
        // right side is true whatever the store is, since a lesson stays a scene even when its
        // marks have no home. A non-scene therefore belongs in the table with old set to false
        // only: an own article gives None and false, so isScene() has to be false.
        EXPECT_EQ(c.material.isScene(), c.expected.store != Store::None || c.old);
    }
}

// Lessons and own dialogues get their prefix here, while main and voice scenes give back the big
// scene as it stands. The blank at the end of the own dialogue's name has to survive the joining.
// Own articles and files have no current scene and give an empty string, even when a file name
// contains the lesson prefix.
TEST(MaterialTest, TheCurrentSceneNameCarriesTheKindsPrefix)
{
    const struct
    {
        Material material;
        QString current;
    } cases[] = {
        { Material::scene(Kind::MainScene, Trap::Book, Trap::Lesson), Trap::Book },
        { Material::scene(Kind::RecordedVoice, Trap::VoiceBig, Trap::VoiceOther), Trap::VoiceBig },
        { Material::scene(Kind::Lesson, Trap::Book, Trap::Lesson), LessonBig },
        { Material::scene(Kind::OwnDialogue, Trap::OwnBigBlank, Trap::OwnSmall), QStringLiteral("自定义\\日记 ") },
        { Material::scene(Kind::OwnArticle, Trap::OwnBig, Trap::OwnSmall), QString() },
        { Material { Kind::File, {}, {}, QStringLiteral("/tmp/课文.txt") }, QString() },
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.material.currentBigScene(), c.current) << c.current.toStdString();
}

// GoogleTest builds a new fixture object for each test, so marks written by one test do not reach
// the next. Members are destroyed in reverse order: the three connections go before temp, whose
// folder holds their files. Keep temp first when adding members.
struct DictationMarksTest : ::testing::Test
{
    TempDataFolder temp;
    LibraryFixtures::TrapLibraries paths;
    Connection main;
    Connection voice;
    Connection mine;

    // makeTrapLibraries has to run first, as it creates the files and fills in the paths that the
    // three opens use. A failed ASSERT in SetUp makes GoogleTest skip the test body, so the tests
    // can rely on open connections.
    void SetUp() override
    {
        ASSERT_TRUE(LibraryFixtures::makeTrapLibraries(temp.path(), &paths));
        ASSERT_TRUE(main.open(paths.main));
        ASSERT_TRUE(voice.open(paths.voiceText));
        ASSERT_TRUE(mine.open(paths.myText));
    }
    // Counts by both names, because a small scene name alone may also occur under another big
    // scene. The names are bound as parameters, so their quotes and backslashes need no escaping.
    int rows(Connection &db, const QString &big, const QString &small)
    {
        return LibraryFixtures::count(db,
            QStringLiteral("SELECT * FROM SmallScene WHERE ChineseBigScene = ?1 AND ChineseSmallScene = ?2"),
            { big, small });
    }
};

// Leaves the other columns unset. A comparison with the result therefore also demands that those
// columns are Null in the database.
Row withMarks(qint64 marks, qint64 times)
{
    Row r;
    r.marks = marks;
    r.times = times;
    return r;
}

// Two kinds of nothing are told apart here: Row {} is a row that exists with Null in its columns,
// while nullopt means that there is no row, or no database for the material.
TEST_F(DictationMarksTest, ReadsTheRowOfTheScenesOwnDatabaseByName)
{
    Row mainScene;
    // The lowest mark is a real 0 and has to come back as 0, not as unset. The average, Current
    // and the finished flag stay unset and are expected to be Null.
    mainScene.marks = 50;
    mainScene.maxMarks = 80;
    mainScene.minMarks = 0;
    mainScene.times = 2;
    struct Case
    {
        const char *name;
        Material material;
        std::optional<Row> expected;
    } cases[] = {
        { "main scene with quotes and a backslash",
            Material::scene(Kind::MainScene, Trap::MainBig, Trap::MainSmall),
            mainScene },
        { "Null columns and a trailing blank",
            Material::scene(Kind::MainScene, Trap::MainBig, Trap::NullSmall),
            Row {} },
        { "scene without sentences", Material::scene(Kind::MainScene, Trap::MainBig, Trap::EmptySmall), Row {} },
        { "scene without a marks row",
            Material::scene(Kind::MainScene, Trap::MainBig, Trap::RowlessSmall),
            std::nullopt },
        { "sample voice scene from the main library",
            Material::scene(Kind::RecordedVoice, Trap::VoiceBig, Trap::VoiceSample),
            withMarks(90, 1) },
        { "other voice scene from the voice library",
            Material::scene(Kind::RecordedVoice, Trap::VoiceBig, Trap::VoiceOther),
            withMarks(70, 4) },
        { "lesson of a book named like a big scene",
            Material::scene(Kind::Lesson, Trap::Book, Trap::Lesson),
            withMarks(40, 3) },
        { "own scene named like an article type",
            Material::scene(Kind::OwnDialogue, Trap::OwnBig, Trap::OwnSmall),
            withMarks(75, 1) },
        { "own scene whose name ends in a blank",
            Material::scene(Kind::OwnDialogue, Trap::OwnBigBlank, Trap::OwnSmall),
            Row {} },
        { "own article",
            Material::scene(Kind::OwnArticle, Trap::OwnBig, QStringLiteral("Monday's \"note\"")),
            std::nullopt },
    };
    // The last argument says that the voice library is not old, so lessons and voice scenes are
    // looked up there.
    const DictationMarks marks(main, voice, mine, false);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        EXPECT_EQ(marks.read(c.material, &error), c.expected);
        // A missing row is an ordinary answer: even the cases that expect nullopt must leave the
        // error text empty.
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    }
}

TEST_F(DictationMarksTest, ManyScenesAtOnceReadAsEachOneOnItsOwn)
{
    // A second row of a scene (the first one counts), names in another letter case (the names compare as their
    // columns do), a NUL and a quote in a name.
    ASSERT_TRUE(main.execute(QStringLiteral("INSERT INTO SmallScene (ChineseBigScene, ChineseSmallScene, Marks) "
                                            "VALUES (?1, ?2, 99), (?3, ?4, 12), (?5, ?6, 33)"),
        { Trap::MainBig,
            Trap::MainSmall,
            QStringLiteral("TOM'S \"BEST\" DAY"),
            QStringLiteral("it's 上\\下 again"),
            QStringLiteral("a\u0000b"),
            QStringLiteral("[\"]") }));
    // The checks below pick results by position: 0, 1 and 4 have known marks, 5 has none, 7 lives
    // in the voice library and 9 in the learner's. Add new scenes at the end. The last entry
    // repeats the first one, so a scene asked for twice has to be answered twice.
    const QList<Material> materials = {
        Material::scene(Kind::MainScene, Trap::MainBig, Trap::MainSmall),
        Material::scene(Kind::MainScene, QStringLiteral("tom's \"best\" day"), QStringLiteral("IT'S 上\\下 AGAIN")),
        Material::scene(Kind::MainScene, Trap::MainBig, Trap::NullSmall),
        Material::scene(Kind::MainScene, Trap::MainBig, Trap::RowlessSmall),
        Material::scene(Kind::MainScene, QStringLiteral("a\u0000b"), QStringLiteral("[\"]")),
        Material::scene(Kind::MainScene, QStringLiteral("a"), QStringLiteral("[\"]")),
        Material::scene(Kind::RecordedVoice, Trap::VoiceBig, Trap::VoiceSample),
        Material::scene(Kind::RecordedVoice, Trap::VoiceBig, Trap::VoiceOther),
        Material::scene(Kind::Lesson, Trap::Book, Trap::Lesson),
        Material::scene(Kind::OwnDialogue, Trap::OwnBig, Trap::OwnSmall),
        Material::scene(Kind::OwnDialogue, Trap::OwnBigBlank, Trap::OwnSmall),
        Material::scene(Kind::OwnArticle, Trap::OwnBig, QStringLiteral("Monday's \"note\"")),
        Material::scene(Kind::MainScene, Trap::MainBig, Trap::MainSmall),
    };
    // The yardstick for the list version: one query per scene, with the results in the order of
    // the list. It takes the marks object as a parameter so that it can be run again with the old
    // voice library.
    const auto eachOnItsOwn = [&](const DictationMarks &marks) {
        std::vector<std::optional<Row>> rows;
        for (const Material &m : materials)
            rows.push_back(marks.read(m));
        return rows;
    };
    const DictationMarks marks(main, voice, mine, false);
    QString error;
    const std::vector<std::optional<Row>> atOnce = marks.read(materials, &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    // Compares length, order and all columns at once. The single values below guard against both
    // ways of reading being wrong in the same manner.
    EXPECT_EQ(atOnce, eachOnItsOwn(marks));
    // The scene now has two rows, the delivered one with 50 and the later one with 99; the earlier
    // one wins.
    EXPECT_EQ(atOnce.at(0).value().marks, 50);
    EXPECT_EQ(atOnce.at(1).value().marks, 12);
    // The name with the NUL finds its row with 33. The next entry asks for "a" alone and has to
    // find nothing; a name cut off at the NUL would mix the two up.
    EXPECT_EQ(atOnce.at(4).value().marks, 33);
    EXPECT_FALSE(atOnce.at(5).has_value());
    EXPECT_TRUE(marks.read(QList<Material>()).empty());

    // A library that is closed or whose table refuses the query answers no marks for its scenes; the others are
    // still read.
    Connection old;
    ASSERT_TRUE(old.open(paths.oldVoiceText));
    // The flag stays false although the voice library is an old one. Voice scenes and lessons are
    // thus still sent to it and its table refuses the query, which is the failure wanted here;
    // with true they would not be asked for at all.
    const DictationMarks withOld(main, old, mine, false);
    // Closed only after withOld was built: it works on the connection it was given, so it meets
    // the closed library when it reads.
    mine.close();
    const std::vector<std::optional<Row>> partly = withOld.read(materials, &error);
    // The error reports that some library failed, yet the result is still complete in length:
    // scene 0 from the main library keeps its 50, while scenes 7 and 9 come back without a row.
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(partly, eachOnItsOwn(withOld));
    EXPECT_EQ(partly.at(0).value().marks, 50);
    EXPECT_FALSE(partly.at(7).has_value());
    EXPECT_FALSE(partly.at(9).has_value());
}

// A tree's worth of scenes is read from one pass over the whole table, and still each scene gets the row a query by
// its names finds: the first of several rows, a row stored in another letter case or with trailing blanks (the
// names compare as their columns do), and no row for names stored nowhere or only in a neighbour's group.
TEST_F(DictationMarksTest, AWholeTablesWorthOfScenesReadsAsEachOneOnItsOwn)
{
    // Gathers the many inserts into one transaction in place of one commit per row. It has to be
    // committed before the reads that are to be compared.
    Transaction transaction(main);
    QList<Material> materials;
    // Makes twelve big scenes of ten small ones, with the index as the mark. Scene 12 lies in
    // group 12 / 10 = 1 with mark 12 and is also entry 12 of materials, so position and mark can
    // be checked against each other.
    for (int i = 0; i < 120; ++i) {
        const QString big = QStringLiteral("大情景%1").arg(i / 10);
        const QString small = QStringLiteral("Scene %1").arg(i);
        ASSERT_TRUE(main.execute(QStringLiteral("INSERT INTO SmallScene (ChineseBigScene, ChineseSmallScene, Marks, "
                                                "Times) VALUES (?1, ?2, ?3, 1)"),
            { big, small, i }));
        materials.append(Material::scene(Kind::MainScene, big, small));
    }
    // Only stores a row and leaves materials alone, so that the list can ask for these scenes
    // under other spellings. The result goes back to the caller for its ASSERT.
    const auto add = [&](const QString &big, const QString &small, int marks) {
        return main.execute(QStringLiteral("INSERT INTO SmallScene (ChineseBigScene, ChineseSmallScene, Marks) "
                                           "VALUES (?1, ?2, ?3)"),
            { big, small, marks });
    };
    // A second row of a scene; a scene stored twice in two letter cases; one stored with a trailing blank.
    ASSERT_TRUE(add(QStringLiteral("大情景1"), QStringLiteral("Scene 12"), 201));
    ASSERT_TRUE(add(QStringLiteral("Twice"), QStringLiteral("Hello"), 202));
    // Differs from the row before only in letter case. Both count as the same scene, and this one
    // comes second, so its 203 should not be returned for any spelling.
    ASSERT_TRUE(add(QStringLiteral("TWICE"), QStringLiteral("hello"), 203));
    ASSERT_TRUE(add(QStringLiteral("Blank"), QStringLiteral("end "), 204));
    ASSERT_TRUE(add(QStringLiteral("a\u0000b"), QStringLiteral("[\"]"), 205));
    ASSERT_TRUE(transaction.commit());
    // These follow the 120 generated scenes and so start at position 120. The last one ends in
    // half of a surrogate pair, which has no valid UTF-8 form, and still has to give the same
    // answer both ways.
    materials << Material::scene(Kind::MainScene, QStringLiteral("Twice"), QStringLiteral("Hello"))
              << Material::scene(Kind::MainScene, QStringLiteral("twice"), QStringLiteral("HELLO"))
              << Material::scene(Kind::MainScene, QStringLiteral("TWICE"), QStringLiteral("hello"))
              << Material::scene(Kind::MainScene, QStringLiteral("Blank"), QStringLiteral("end"))
              << Material::scene(Kind::MainScene, QStringLiteral("Blank"), QStringLiteral("end "))
              << Material::scene(Kind::MainScene, QStringLiteral("大情景1"), QStringLiteral("scene 12"))
              << Material::scene(Kind::MainScene, QStringLiteral("a\u0000b"), QStringLiteral("[\"]"))
              << Material::scene(Kind::MainScene, QStringLiteral("Nowhere"), QStringLiteral("Scene 1"))
              << Material::scene(Kind::MainScene, Trap::MainBig, Trap::MainSmall)
              << Material::scene(Kind::MainScene, QStringLiteral("大情景0"), QStringLiteral("Scene 1") + QChar(0xD800));
    const DictationMarks marks(main, voice, mine, false);
    QString error;
    const std::vector<std::optional<Row>> atOnce = marks.read(materials, &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    // Fatal on purpose: with a shorter result the at() calls below would throw instead of
    // reporting a mismatch.
    ASSERT_EQ(atOnce.size(), static_cast<size_t>(materials.size()));
    for (qsizetype i = 0; i < materials.size(); ++i) {
        SCOPED_TRACE(materials.at(i).bigScene.toStdString() + " / " + materials.at(i).smallScene.toStdString());
        EXPECT_EQ(atOnce.at(static_cast<size_t>(i)), marks.read(materials.at(i)));
    }
    // Scene 12 was stored first with 12 and again with 201; the first row counts.
    EXPECT_EQ(atOnce.at(12).value().marks, 12);
    EXPECT_EQ(atOnce.at(121).value().marks, 202);
    // Even the exact spelling "TWICE" gets 202 and not its own 203, because letter case does not
    // separate the rows and the earlier one wins.
    EXPECT_EQ(atOnce.at(122).value().marks, 202);
    EXPECT_EQ(atOnce.at(124).value().marks, 204);
    EXPECT_EQ(atOnce.at(125).value().marks, 12);
    // "Scene 1" is stored, but under another big scene, so a match on the small name alone would
    // be caught here.
    EXPECT_FALSE(atOnce.at(127).has_value());
}

TEST_F(DictationMarksTest, StoresIntoTheScenesOwnRowAndAddsAMissingOne)
{
    // home is the database expected to take the marks, and rowBefore tells whether the fixture
    // already has a row there, that is, whether the first write updates or adds.
    struct Case
    {
        const char *name;
        Material material;
        Connection *home;
        bool rowBefore;
    } cases[] = {
        { "main scene", Material::scene(Kind::MainScene, Trap::MainBig, Trap::MainSmall), &main, true },
        { "main scene without a row",
            Material::scene(Kind::MainScene, Trap::MainBig, Trap::RowlessSmall),
            &main,
            false },
        { "sample voice scene", Material::scene(Kind::RecordedVoice, Trap::VoiceBig, Trap::VoiceSample), &main, true },
        { "other voice scene", Material::scene(Kind::RecordedVoice, Trap::VoiceBig, Trap::VoiceOther), &voice, true },
        { "lesson", Material::scene(Kind::Lesson, Trap::Book, Trap::Lesson), &voice, true },
        { "lesson without a row",
            Material::scene(Kind::Lesson, Trap::Book, QStringLiteral("Lesson 2")),
            &voice,
            false },
        { "own scene", Material::scene(Kind::OwnDialogue, Trap::OwnBigBlank, Trap::OwnSmall), &mine, true },
    };
    const DictationMarks marks(main, voice, mine, false);
    // Goes up by one per case, from 1 to 7, so a mark found in the wrong place cannot be mistaken
    // for that of an earlier case.
    qint64 mark = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Gives the names as they are stored, with the lesson prefix for instance, which the
        // direct row counts below need.
        const auto route = marks.route(c.material);
        // Compares addresses: the store has to lead to the very connection of the fixture.
        ASSERT_EQ(marks.connection(route.store), c.home);
        EXPECT_EQ(rows(*c.home, route.bigScene, route.smallScene), c.rowBefore ? 1 : 0);
        Row row;
        // Gives all columns a value, so a column left out when writing or reading shows up in the
        // comparison below.
        row.marks = mark;
        row.maxMarks = 100;
        row.minMarks = mark;
        row.avgMarks = 66;
        row.times = 3;
        row.current = 2;
        row.dictationFinished = false;
        QString error;
        ASSERT_TRUE(marks.write(c.material, row, &error)) << error.toStdString();
        // Twice: the second write updates the row the first one added.
        row.dictationFinished = true;
        ASSERT_TRUE(marks.write(c.material, row, &error)) << error.toStdString();
        EXPECT_EQ(rows(*c.home, route.bigScene, route.smallScene), 1);
        EXPECT_EQ(marks.read(c.material), row);
        // No other database got a row of that name.
        for (Connection *other : { &main, &voice, &mine }) {
            // Looks only at scenes that had a row before. value_or turns a missing row into unset
            // marks, which also differ from mark, so the check passes both without a row and with
            // a row holding other marks.
            if (other != c.home && c.rowBefore) {
                EXPECT_NE(DictationMarks::read(*other, route.bigScene, route.smallScene).value_or(Row {}).marks, mark);
            }
        }
        ++mark;
    }
    // The neighbours of the trap names kept their marks.
    EXPECT_EQ(marks.read(Material::scene(Kind::OwnDialogue, Trap::OwnBig, Trap::OwnSmall)), withMarks(75, 1));
    // The main library has a row of this name as well, although the scene belongs to the voice
    // library. It keeps its 11 and 9 after the write above.
    EXPECT_EQ(DictationMarks::read(main, Trap::VoiceBig, Trap::VoiceOther), withMarks(11, 9));
}

TEST_F(DictationMarksTest, OldVoiceDataKeepsOnlyTheSampleLessonInTheMainLibrary)
{
    Connection old;
    ASSERT_TRUE(old.open(paths.oldVoiceText));
    // With true, only the sample scenes are still routed, and they go to the main library; the old
    // table itself is not used.
    const DictationMarks marks(main, old, mine, true);
    const Material sample = Material::scene(Kind::Lesson, Trap::SampleBook, Trap::SampleLesson);
    // No row exists yet, so the write that follows has to add one rather than update it.
    EXPECT_EQ(marks.read(sample), std::nullopt);
    ASSERT_TRUE(marks.write(sample, withMarks(100, 1)));
    EXPECT_EQ(marks.read(sample), withMarks(100, 1));
    EXPECT_EQ(rows(main, SampleLessonBig, Trap::SampleLesson), 1);

    // Another lesson or voice scene keeps nothing: nothing is read, nothing is written, no failure.
    for (const Material &m : { Material::scene(Kind::Lesson, Trap::SampleBook, QStringLiteral("UNIT 2")),
             Material::scene(Kind::RecordedVoice, Trap::VoiceBig, Trap::VoiceOther) }) {
        EXPECT_EQ(marks.read(m), std::nullopt);
        // Success although nothing is stored: a caller need not treat a scene without a home as an
        // error.
        EXPECT_TRUE(marks.write(m, withMarks(5, 5)));
    }
    // The main library has a row with the names of this voice scene. Unchanged marks show that the
    // write was dropped and not diverted there.
    EXPECT_EQ(DictationMarks::read(main, Trap::VoiceBig, Trap::VoiceOther), withMarks(11, 9));

    // The old table itself refuses marks with a message, and reading it finds none.
    QString error;
    // The static overload skips the routing and goes straight to the given database, the only way
    // here to make a write reach the old table.
    EXPECT_FALSE(DictationMarks::write(old, SampleLessonBig, Trap::SampleLesson, withMarks(1, 1), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(DictationMarks::read(old, SampleLessonBig, Trap::SampleLesson), std::nullopt);
}

} // namespace
