/*
 * Builds the starter libraries from the source data into a temporary folder and checks what a
 * learner would find in them. The fixture builds afresh for each test, and the tests then open the
 * resulting files, through the program's own connections or directly with SQL. Text columns that
 * are stored scrambled go through ModPublic::UnscrambleText before they are judged. The last test
 * stands outside the fixture because it needs a source folder that fails to build.
 */
#include "library/StarterLibrary.h"

#include "LibraryFixtures.h"
#include "library/LessonCutter.h"
#include "library/LibraryConnections.h"
#include "library/LibrarySchema.h"
#include "startup/ModPublic.h"
#include "support/ScriptedPrompt.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace LibrarySchema;
using LibraryFixtures::count;

class StarterLibraryTest : public ::testing::Test
{
protected:
    // A fatal failure here makes gtest skip the test body, so the tests can rely on the built
    // files being there. The builder's own error text is added to the failure message.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QString error;
        ASSERT_TRUE(StarterLibrary::build(QStringLiteral(MARVOLEN_SOURCE_DATA_DIR), m_dir.path(), &error))
            << error.toStdString();
    }

    QString file(const char *name) const { return m_dir.filePath(QString::fromLatin1(name)); }

    QTemporaryDir m_dir;
};

TEST_F(StarterLibraryTest, OpensCleanlyWithTheVersionsTheProgramNeeds)
{
    // Created before anything is opened, so that a message raised while connecting would be found
    // in shown(), which has to stay empty.
    ScriptedPrompt prompt;
    LibraryConnections connections(m_dir.path());
    ASSERT_TRUE(connections.Connect2Mdb());
    LibraryError voiceText;
    // The outcome of this call is judged by the error kind and VoiceTextDataOld below, not by a
    // return value.
    connections.Connect2Mvl2(&voiceText);
    ASSERT_TRUE(connections.Connect2MyText());
    EXPECT_FALSE(connections.VoiceTextDataOld());
    EXPECT_EQ(voiceText.kind, LibraryError::Kind::None);
    EXPECT_TRUE(prompt.shown().isEmpty());
    EXPECT_EQ(readVersion(connections.cnMain()), StarterLibrary::MainLibraryVersion);
    EXPECT_EQ(readVersion(connections.cnVoiceText()), StarterLibrary::VoiceTextVersion);
    EXPECT_EQ(readVersion(connections.cnMyText()), MyTextCurrentVersion);
}

TEST_F(StarterLibraryTest, MainLibraryHasTheDefaultSceneAndTopicScenes)
{
    Connection db;
    ASSERT_TRUE(db.open(file(MainLibraryFile)));
    EXPECT_GE(count(db, QStringLiteral("SELECT * FROM Sentences")), 1500);
    EXPECT_GE(count(db, QStringLiteral("SELECT * FROM BigScene")), 12);
    auto greetings = db.query(
        QStringLiteral("select * from Sentences where chineseSmallScene='问候语' and chinesebigScene='英语九百句'"));
    ASSERT_TRUE(greetings);
    EXPECT_GE(greetings->RecordCount(), 8);
    // Every small scene holds 8 to 15 pairs, and every scene's sentences read back.
    auto sizes = db.query(
        QStringLiteral("SELECT ChineseBigScene, ChineseSmallScene, count(*) AS n FROM Sentences GROUP BY 1, 2"));
    ASSERT_TRUE(sizes);
    for (sizes->MoveFirst(); !sizes->Eof(); sizes->MoveNext()) {
        EXPECT_GE(sizes->Fields(QStringLiteral("n")).toInt(), 8)
            << sizes->text(QStringLiteral("ChineseSmallScene")).toStdString();
        EXPECT_LE(sizes->Fields(QStringLiteral("n")).toInt(), 15);
    }
    // Besides the scenes, SmallScene holds the version row and the lessons' mark rows.
    EXPECT_EQ(count(db,
                  QStringLiteral(
                      "SELECT * FROM SmallScene WHERE ChineseBigScene <> ?1 AND substr(ChineseBigScene, 1, 3) <> ?2"),
                  { VersionBigScene, QStringLiteral("课文\\") }),
        count(db, QStringLiteral("SELECT DISTINCT ChineseBigScene, ChineseSmallScene FROM Sentences")));
    // The Chinese column holds scrambled bytes, so it is fetched with bytes() and unscrambled;
    // text() serves for the plain columns.
    EXPECT_EQ(ModPublic::UnscrambleText(greetings->bytes(QStringLiteral("Chinese"))).isEmpty(), false);
    // No scene has been dictated yet: every mark row holds zero passes, so the dictation tree shows it untried.
    EXPECT_EQ(
        count(db,
            QStringLiteral("SELECT * FROM SmallScene WHERE ChineseBigScene <> ?1 AND (Times IS NULL OR Times <> 0)"),
            { VersionBigScene }),
        0);
}

TEST_F(StarterLibraryTest, LessonsAndWordListCoverWhatShips)
{
    Connection db;
    ASSERT_TRUE(db.open(file(VoiceTextFile)));
    // Sorting by rowid makes the first row the book with the lowest rowid, which the check on the
    // first title depends on.
    auto books = db.query(QStringLiteral("SELECT Book FROM Book ORDER BY rowid"));
    ASSERT_TRUE(books);
    ASSERT_GE(books->RecordCount(), 3);
    EXPECT_EQ(books->text(QStringLiteral("Book")), QStringLiteral("初一课文"));
    auto first = db.query(
        QStringLiteral("SELECT * FROM LessonTexts WHERE Book = ?1 ORDER BY OrderNo"), { QStringLiteral("初一课文") });
    ASSERT_TRUE(first);
    EXPECT_EQ(first->text(QStringLiteral("Lesson")), QStringLiteral("UNIT 1 Hello! Nice to meet you!"));

    // Lookups in this set are exact in letter case. The words checked against it are lower-cased
    // first, so an entry with a capital letter would not cover them.
    QSet<QString> dictionary;
    auto words = db.query(QStringLiteral("SELECT english FROM mydict"));
    ASSERT_TRUE(words);
    for (words->MoveFirst(); !words->Eof(); words->MoveNext())
        dictionary.insert(words->text(QStringLiteral("english")));
    // The whole word list ships, not only the words of the shipped texts: a text the learner opens finds its
    // rarer words too, with their phonetics.
    EXPECT_GE(dictionary.size(), 70000);
    for (const char *rare : { "serendipity", "photosynthesis", "ubiquitous", "archipelago", "zucchini" }) {
        auto entry = db.query(
            QStringLiteral("SELECT chinese, engflag FROM mydict WHERE english = ?1"), { QString::fromLatin1(rare) });
        ASSERT_TRUE(entry);
        ASSERT_FALSE(entry->Eof()) << rare;
        EXPECT_FALSE(entry->text(QStringLiteral("chinese")).isEmpty()) << rare;
        EXPECT_FALSE(entry->text(QStringLiteral("engflag")).isEmpty()) << rare;
    }
    // Apostrophes count only between letters: "don't" is one word, while quotes around a word are
    // left off. A hyphen splits, so "well-known" gives two words, and digits are passed over.
    const QRegularExpression word(QStringLiteral("[A-Za-z]+(?:'[A-Za-z]+)*"));
    // Returns the first word that the dictionary lacks, or an empty string when none is missing,
    // so a failed comparison prints the word itself. A possessive may be covered by its base:
    // "Tom's" becomes "tom's", and if that is absent, "tom" is looked up.
    auto covered = [&](const QString &sentence) {
        for (const auto &m : word.globalMatch(sentence)) {
            QString w = m.captured().toLower();
            if (!dictionary.contains(w) && !(w.endsWith(QLatin1String("'s")) && dictionary.contains(w.chopped(2))))
                return w;
        }
        return QString();
    };

    auto lessons = db.query(QStringLiteral("SELECT * FROM LessonTexts"));
    ASSERT_TRUE(lessons);
    // The cursor was used above for the first title, so it is moved back before the walk over the
    // books.
    for (books->MoveFirst(); !books->Eof(); books->MoveNext())
        EXPECT_GE(count(db,
                      QStringLiteral("SELECT * FROM LessonTexts WHERE Book = ?1"),
                      { books->text(QStringLiteral("Book")) }),
            4);
    for (lessons->MoveFirst(); !lessons->Eof(); lessons->MoveNext()) {
        // The lesson is unscrambled first and then cut by the program's own cutter, so the
        // sentence count and the word check apply to the pieces that LessonCutter yields.
        const QStringList sentences =
            LessonCutter::cutLesson(ModPublic::UnscrambleText(lessons->bytes(QStringLiteral("texts"))));
        EXPECT_GE(sentences.size(), 6) << lessons->text(QStringLiteral("Lesson")).toStdString();
        for (const QString &s : sentences)
            EXPECT_EQ(covered(s), QString()) << s.toStdString();
    }

    // The main library is a separate file with its own connection, but its sentences are checked
    // against the word list of the voice and text library loaded above.
    Connection main;
    ASSERT_TRUE(main.open(file(MainLibraryFile)));
    auto all = main.query(QStringLiteral("SELECT English FROM Sentences"));
    ASSERT_TRUE(all);
    for (all->MoveFirst(); !all->Eof(); all->MoveNext()) {
        const QString s = ModPublic::UnscrambleText(all->bytes(QStringLiteral("English")));
        EXPECT_EQ(covered(s), QString()) << s.toStdString();
    }
}

TEST_F(StarterLibraryTest, LearnersLibraryCarriesTheSamples)
{
    Connection db;
    ASSERT_TRUE(db.open(file(MyTextFile)));
    EXPECT_GE(count(db,
                  QStringLiteral(
                      "SELECT * FROM Sentences WHERE ChineseBigScene = ?1 AND ChineseSmallScene = ?2 AND OrderNo = 0"),
                  { SampleBigScene, SampleSmallScene }),
        8);
    EXPECT_EQ(count(db, QStringLiteral("SELECT * FROM BookType WHERE Book = ?1"), { SampleBookType }), 1);
    auto article = db.query(
        QStringLiteral("SELECT * FROM Document WHERE BookType = ?1 AND Topic = ?2"), { SampleBookType, SampleTopic });
    // The pointer is tested first, so a failed query ends the test here instead of being
    // dereferenced.
    ASSERT_TRUE(article && article->RecordCount() == 1);
    // The article is read with text() and no unscrambling, unlike the sentences and lessons.
    EXPECT_GT(article->text(QStringLiteral("Text")).size(), 200);
}

// Builds a second time into another folder and compares the files byte by byte. Anything that
// differs from run to run, such as a time stamp or the order of a hash table, would break this if
// it reached a file.
TEST_F(StarterLibraryTest, TheSameSourcesGiveTheSameBytes)
{
    QTemporaryDir again;
    ASSERT_TRUE(StarterLibrary::build(QStringLiteral(MARVOLEN_SOURCE_DATA_DIR), again.path()));
    for (const char *name : { MainLibraryFile, VoiceTextFile, MyTextFile }) {
        QFile a(file(name));
        QFile b(again.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        // The comparison sits inside EXPECT_TRUE so that a mismatch prints the file name and not
        // the contents of two whole libraries.
        EXPECT_TRUE(a.readAll() == b.readAll()) << name;
    }
}

// A source folder whose name holds "%1" or "%2" is named as it stands when a table is malformed.
TEST(StarterLibrarySources, AMalformedTableIsNamedWithItsLine)
{
    QTemporaryDir dir;
    // If the message were put together with chained arg() calls, a marker inside the path would be
    // replaced by a later argument. These names would expose that.
    const QString folder = dir.filePath(QStringLiteral("src %2 %1"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile table(folder + QStringLiteral("/sentences.tsv"));
    ASSERT_TRUE(table.open(QIODevice::WriteOnly));
    table.write("big\tsmall\torder\tenglish\tchinese\n"
                "a\tb\t1\tHi\t\xe4\xbd\xa0\xe5\xa5\xbd\n"
                "a\tb\n");
    // Closing writes out the buffered data, so the builder reads the complete table.
    table.close();
    QString error;
    EXPECT_FALSE(StarterLibrary::build(folder, dir.filePath(QStringLiteral("out")), &error));
    EXPECT_EQ(error, QStringLiteral("“") + table.fileName() + QStringLiteral("”第 3 行的列数不对。"));
}

} // namespace
