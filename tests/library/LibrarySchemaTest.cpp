/*
 * Checks the version rules and the tables of the library databases by writing rows and reading
 * them back. LibraryWriter or LibraryFixtures fills a database in a temporary folder, plain
 * queries read it, and ModPublic::UnscrambleText restores text from scrambled columns. Sentences
 * come back scrambled from the main and the voice-and-text library, but plain from the learner's.
 * The queries spell table and column names in varying case, which must not matter.
 */
#include "library/LibrarySchema.h"

#include "LibraryFixtures.h"
#include "library/LibraryWriter.h"
#include "startup/ModPublic.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace LibrarySchema;
using LibraryFixtures::count;

TEST(LibrarySchemaTest, VersionsCompareAsNumbersPartByPart)
{
    EXPECT_LT(compareVersions(QStringLiteral("4.5.9"), QStringLiteral("4.6.0")), 0);
    EXPECT_EQ(compareVersions(QStringLiteral("5.0"), QStringLiteral("5.0.0")), 0);
    // Without their dots both would read 50 and be equal; part by part it is 5 against 50.
    EXPECT_LT(compareVersions(QStringLiteral("5.0"), QStringLiteral("50")), 0);
    // As numbers 10 is more than 6, though as text "4.10.0" would sort before "4.6.0".
    EXPECT_GT(compareVersions(QStringLiteral("4.10.0"), QStringLiteral("4.6.0")), 0);
    EXPECT_TRUE(isAtLeast(QStringLiteral("4.6.0"), MainLibraryMinimumVersion));
    EXPECT_TRUE(isAtLeast(QStringLiteral(" 5.0.0 "), VoiceTextMinimumVersion));
    // A missing version, an empty one and one with a part that is no number fail the minimum, so a
    // library that cannot state its version counts as too old.
    EXPECT_FALSE(isAtLeast(std::nullopt, MainLibraryMinimumVersion));
    EXPECT_FALSE(isAtLeast(QString(), MainLibraryMinimumVersion));
    EXPECT_FALSE(isAtLeast(QStringLiteral("4.6.x"), MainLibraryMinimumVersion));
    EXPECT_TRUE(isAtLeast(QStringLiteral("460"), QStringLiteral("4.6.0"))); // a major version of 460
}

// Gives each test a temporary folder of its own, so several tests can use the same file names.
class LibraryTablesTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QTemporaryDir m_dir;
};

TEST_F(LibraryTablesTest, NamesWithApostrophesAndNumericLookingTextRoundTrip)
{
    auto db =
        LibraryWriter::createLibrary(m_dir.filePath(QStringLiteral("m.mdb")), Library::Main, QStringLiteral("4.6.0"));
    ASSERT_TRUE(db);
    // An apostrophe breaks SQL that is put together from strings, and a doubled one must not
    // shrink to one. 007 and 1.50 would come back as 7 and 1.5 if a column turned them into
    // numbers.
    const QStringList names = {
        QStringLiteral("Tom's day"), QStringLiteral("''"), QStringLiteral("007"), QStringLiteral("1.50")
    };
    for (const QString &name : names) {
        ASSERT_TRUE(LibraryWriter::addSmallScene(*db, name, name));
        ASSERT_TRUE(LibraryWriter::addSentence(*db, Library::Main, 1, name, name, name, name));
    }
    for (const QString &name : names) {
        auto rs =
            db->query(QStringLiteral("SELECT * FROM Sentences WHERE ChineseBigScene = ?1 AND ChineseSmallScene = ?2 "
                                     "ORDER BY OrderNo"),
                { name, name });
        ASSERT_TRUE(rs);
        ASSERT_EQ(rs->RecordCount(), 1);
        EXPECT_EQ(rs->text(QStringLiteral("ChineseBigScene")), name); // stored with one apostrophe, digits kept
        EXPECT_EQ(ModPublic::UnscrambleText(rs->bytes(QStringLiteral("English"))), name);
        EXPECT_EQ(rs->Fields(QStringLiteral("English")).typeId(), QMetaType::QByteArray);
    }
    EXPECT_EQ(readVersion(*db), QStringLiteral("4.6.0"));
}

TEST_F(LibraryTablesTest, NamesMatchWithoutAsciiCaseAndRowsKeepInsertionOrder)
{
    auto db =
        LibraryWriter::createLibrary(m_dir.filePath(QStringLiteral("t.mdb")), Library::MyText, MyTextCurrentVersion);
    ASSERT_TRUE(db);
    // These are not in alphabetical order and are all stored with order number 0. The query below
    // has no ORDER BY, so the order it must give back is that of insertion.
    const QStringList sentences = {
        QStringLiteral("Zebra."), QStringLiteral("apple."), QStringLiteral("Mango."), QStringLiteral("banana.")
    };
    for (const QString &s : sentences)
        ASSERT_TRUE(LibraryWriter::addSentence(
            *db, Library::MyText, 0, QStringLiteral("My Scene"), QStringLiteral("Part One"), s, s));
    // The values differ in case from the stored ones too, and the query itself does nothing to
    // fold them.
    auto rs = db->query(QStringLiteral("SELECT * FROM Sentences WHERE chineseSmallScene = ?1 AND chinesebigScene = ?2"),
        { QStringLiteral("PART ONE"), QStringLiteral("my scene") });
    ASSERT_TRUE(rs);
    ASSERT_EQ(rs->RecordCount(), sentences.size());
    for (const QString &s : sentences) {
        EXPECT_EQ(rs->text(QStringLiteral("english")), s);
        rs->MoveNext();
    }
    // Only ASCII letters fold: full-width letters stay distinct.
    EXPECT_EQ(count(*db,
                  QStringLiteral("SELECT * FROM Sentences WHERE ChineseBigScene = ?1"),
                  { QStringLiteral("ＭＹ SCENE") }),
        0);
}

TEST_F(LibraryTablesTest, UnscrambleFunctionLetsASearchMatchThePlainText)
{
    auto db =
        LibraryWriter::createLibrary(m_dir.filePath(QStringLiteral("m.mdb")), Library::Main, QStringLiteral("4.6.0"));
    ASSERT_TRUE(db);
    // The SQL below calls unscramble, which the connection knows only after this registration.
    ASSERT_TRUE(registerFunctions(*db));
    ASSERT_TRUE(LibraryWriter::addSentence(*db,
        Library::Main,
        1,
        QStringLiteral("B"),
        QStringLiteral("S"),
        QStringLiteral("What's the WEATHER like?"),
        QStringLiteral("天气怎么样？")));
    ASSERT_TRUE(LibraryWriter::addSentence(*db,
        Library::Main,
        2,
        QStringLiteral("B"),
        QStringLiteral("S"),
        QStringLiteral("Hello."),
        QStringLiteral("你好。")));
    // The column holds scrambled bytes, so LIKE can find the word just through unscramble. The
    // lower-case pattern matches WEATHER because LIKE ignores ASCII case, and the second sentence
    // does not match, which leaves one row.
    auto rs = db->query(QStringLiteral("SELECT unscramble(English) AS e, unscramble(Chinese) AS c FROM Sentences "
                                       "WHERE unscramble(English) LIKE ?1"),
        { QStringLiteral("%weather%") });
    ASSERT_TRUE(rs);
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(rs->text(QStringLiteral("e")), QStringLiteral("What's the WEATHER like?"));
    EXPECT_EQ(rs->text(QStringLiteral("c")), QStringLiteral("天气怎么样？"));
    EXPECT_EQ(count(*db,
                  QStringLiteral("SELECT * FROM Sentences WHERE unscramble(Chinese) LIKE ?1"),
                  { QStringLiteral("%你好%") }),
        1);
}

TEST_F(LibraryTablesTest, LessonMarkRowsCarryTheBookPrefix)
{
    const QString path = m_dir.filePath(QStringLiteral("v.mdb"));
    ASSERT_TRUE(LibraryFixtures::makeVoiceText(path, VoiceTextMinimumVersion));
    Connection db;
    ASSERT_TRUE(db.open(path));
    // Mark rows name the book as 课文\初一课文, one row for each of its two lessons, whereas LessonTexts
    // below has the bare book name. Code that goes from a lesson to its marks has to add the
    // prefix.
    EXPECT_EQ(count(db,
                  QStringLiteral("SELECT * FROM SmallScene WHERE ChineseBigScene = ?1"),
                  { QStringLiteral("课文\\初一课文") }),
        2);
    auto lesson = db.query(
        QStringLiteral("SELECT * FROM LessonTexts WHERE Book = ?1 ORDER BY OrderNo"), { QStringLiteral("初一课文") });
    ASSERT_TRUE(lesson && lesson->RecordCount() == 2);
    // The record set stands on its first row after a query, and ORDER BY makes that the lesson
    // with the lowest order number.
    EXPECT_TRUE(
        ModPublic::UnscrambleText(lesson->bytes(QStringLiteral("texts"))).startsWith(QStringLiteral("UNIT 1 Hello!")));
    auto word = db.query(QStringLiteral("SELECT * FROM mydict WHERE english = ?1"), { QStringLiteral("hello") });
    ASSERT_TRUE(word && word->RecordCount() == 1);
    EXPECT_EQ(word->text(QStringLiteral("english")), QStringLiteral("hello")); // stored in lower case
    EXPECT_EQ(word->text(QStringLiteral("engflag")), QStringLiteral("həˈloʊ"));
}

TEST_F(LibraryTablesTest, RecordedVoiceSetSpansBothDatabases)
{
    auto main =
        LibraryWriter::createLibrary(m_dir.filePath(QStringLiteral("m.mdb")), Library::Main, QStringLiteral("4.6.0"));
    auto voice = LibraryWriter::createLibrary(
        m_dir.filePath(QStringLiteral("v.mdb")), Library::VoiceText, QStringLiteral("5.0.0"));
    ASSERT_TRUE(main && voice);
    ASSERT_TRUE(LibraryFixtures::addVoiceSet(*main, *voice, QStringLiteral("dialog2.mp3")));
    const QString big = QStringLiteral("真人语音\\日常对话");
    auto clip =
        main->query(QStringLiteral("select * from smallscene where chineseSmallScene=?1 and chinesebigScene=?2"),
            { QStringLiteral("第二段"), big });
    ASSERT_TRUE(clip && clip->RecordCount() == 1);
    EXPECT_EQ(clip->text(QStringLiteral("VOICEFILE")), QStringLiteral("dialog2.mp3"));
    // The sentences are found under the same big and small scene names as the clip; this pair of
    // names links the two databases.
    auto rs = voice->query(
        QStringLiteral("select * from Sentences where ChineseBigScene=?1 and ChineseSmallScene=?2 order by orderno"),
        { big, QStringLiteral("第二段") });
    ASSERT_TRUE(rs && rs->RecordCount() == 2);
    rs->MoveLast();
    EXPECT_EQ(ModPublic::UnscrambleText(rs->bytes(QStringLiteral("English"))), QStringLiteral("To the park."));
    EXPECT_EQ(rs->Fields(QStringLiteral("voicefrom")).toDouble(), 1800.0);
    // The .5 shows that clip bounds are not cut to whole numbers.
    EXPECT_EQ(rs->Fields(QStringLiteral("VoiceEnd")).toDouble(), 3100.5);
}

} // namespace
