/*
 * Plays through program starts on a temporary data folder: a test lays out library files, opens
 * them through LibraryConnections and then looks at the open databases, the returned LibraryError
 * and the files left behind. A delivered copy may take the place of the main library, with marks
 * and last lesson carried over, whereas the learner's own library is merged and is not replaced
 * when it is broken. The voice library is only judged by its version. Files have to be complete
 * before connecting, and connections closed before the files are changed again.
 */
#include "library/LibraryConnections.h"

#include "LibraryFixtures.h"
#include "library/LibrarySchema.h"
#include "support/ScriptedPrompt.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using namespace LibrarySchema;
using LibraryFixtures::count;

class LibraryConnectionsTest : public ::testing::Test
{
protected:
    // An invalid folder would give paths outside the test's own directory, so the test body is
    // skipped in that case.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    // The library returns what the learner is to be told and shows nothing itself.
    void TearDown() override { EXPECT_TRUE(m_prompt.shown().isEmpty()); }

    QString file(const char *name) const { return m_dir.filePath(QString::fromLatin1(name)); }

    // Makes a new object on the same folder, which amounts to another program start: what it knows
    // comes from the files alone.
    LibraryConnections connections() { return LibraryConnections(m_dir.path()); }

    // Which copy of the main library is open: the tag big scene it carries.
    static bool carries(Connection &db, const QString &tag)
    {
        // Exactly one row is asked for, so a tag carried over twice would fail as well.
        return count(db, QStringLiteral("SELECT * FROM BigScene WHERE ChineseBigScene = ?1"), { tag }) == 1;
    }

    // Only declared here, because its body needs Breakage and breakages(), which come further
    // down.
    template <typename Body> void eachBreakage(Body body);

    QTemporaryDir m_dir;
    ScriptedPrompt m_prompt;
};

TEST_F(LibraryConnectionsTest, DeliveredMainLibraryAloneIsRenamedIntoPlace)
{
    // The empty version leaves out the version row. With no installed library to compare with,
    // that must not keep the copy from being used.
    ASSERT_TRUE(LibraryFixtures::makeMainLibrary(file(MainLibraryUpdateFile), QString(), QStringLiteral("delivered")));
    QFile stale(file(MainLibraryFile) + QStringLiteral(".swap")); // left by a swap that was cut short
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    auto c = connections();
    LibraryError error;
    ASSERT_TRUE(c.Connect2Mdb(&error));
    EXPECT_TRUE(carries(c.cnMain(), QStringLiteral("delivered"))); // no version test: an old-looking copy is used
    EXPECT_FALSE(QFile::exists(file(MainLibraryUpdateFile)));
    // The leftover has to be gone as well, so an earlier interrupted swap neither blocks this one
    // nor stays in the folder.
    EXPECT_FALSE(stale.exists());
    EXPECT_EQ(error.kind, LibraryError::Kind::None);
}

TEST_F(LibraryConnectionsTest, DeliveredMainLibraryReplacesAnOlderInstalledOne)
{
    struct Case
    {
        QString installedVersion;
        bool replaced;
    };
    // The limit is 4.6 and not the version of the delivered copy: 4.6.0 stays although 4.7.0 is
    // waiting. Parts are compared one by one, and a missing part counts as zero, so 4.6 equals
    // 4.6.0. For 4.0.60 the second part decides, 0 being less than 6, although 4060 would be more
    // than 460. A version that is missing or is no number counts as old.
    const QList<Case> cases = { { QStringLiteral("4.5.9"), true },
        { QString(), true }, // no version row
        { QStringLiteral("4.6"), false },
        { QStringLiteral("4.6.0"), false },
        { QStringLiteral("4.10.0"), false }, // numbers, not digits run together
        { QStringLiteral("4.0.60"), true },
        { QStringLiteral("x.y"), true } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.installedVersion.toStdString());
        ASSERT_TRUE(
            LibraryFixtures::makeMainLibrary(file(MainLibraryFile), c.installedVersion, QStringLiteral("installed")));
        ASSERT_TRUE(LibraryFixtures::makeMainLibrary(
            file(MainLibraryUpdateFile), QStringLiteral("4.7.0"), QStringLiteral("delivered")));
        auto connection = connections();
        ASSERT_TRUE(connection.Connect2Mdb());
        EXPECT_EQ(carries(connection.cnMain(), QStringLiteral("delivered")), c.replaced);
        EXPECT_EQ(carries(connection.cnMain(), QStringLiteral("installed")), !c.replaced);
        // The delivered copy disappears in both outcomes, whether it was moved into place or was
        // not needed.
        EXPECT_FALSE(QFile::exists(file(MainLibraryUpdateFile)));
        EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files).size(), 1); // no temporary file left behind
        // Lets go of the file, as the next round writes a new library under the same name.
        connection.closeAll();
    }
}

TEST_F(LibraryConnectionsTest, MainLibrarySwapKeepsMarksAndTheLastLesson)
{
    ASSERT_TRUE(
        LibraryFixtures::makeMainLibrary(file(MainLibraryFile), QStringLiteral("4.5.0"), QStringLiteral("installed")));
    {
        // Lives in a block of its own, so this connection is gone before the swap touches the
        // file.
        Connection old;
        ASSERT_TRUE(old.open(file(MainLibraryFile)));
        // Current is a keyword of SQL and is therefore quoted. All seven mark columns get values
        // that the delivered copy does not have.
        ASSERT_TRUE(old.execute(
            QStringLiteral("UPDATE SmallScene SET Marks = 80, MaxMarks = 90, MinMarks = 70, AvgMarks = 80.5, "
                           "Times = 3, \"Current\" = 1, DictationFinished = 1 WHERE ChineseSmallScene = ?1"),
            { QStringLiteral("问候语") }));
        // The row of a lesson is added here and not updated, so the swap has to bring over whole
        // rows and not just fill in marks.
        ASSERT_TRUE(
            old.execute(QStringLiteral("INSERT INTO SmallScene (ChineseBigScene, ChineseSmallScene, Marks, Times) "
                                       "VALUES (?1, ?2, 60, 1)"),
                { QStringLiteral("课文\\初一课文"), QStringLiteral("UNIT 1") }));
        ASSERT_TRUE(
            old.execute(QStringLiteral("INSERT INTO TempSentence VALUES (0, 'UNIT 1', x'41', 'l', '初一课文')")));
    }
    ASSERT_TRUE(LibraryFixtures::makeMainLibrary(
        file(MainLibraryUpdateFile), QStringLiteral("4.6.0"), QStringLiteral("delivered")));
    auto c = connections();
    ASSERT_TRUE(c.Connect2Mdb());
    ASSERT_TRUE(carries(c.cnMain(), QStringLiteral("delivered")));
    auto marks = c.cnMain().query(
        QStringLiteral("SELECT * FROM SmallScene WHERE ChineseSmallScene = ?1"), { QStringLiteral("问候语") });
    ASSERT_TRUE(marks && marks->RecordCount() == 1);
    EXPECT_EQ(marks->Fields(QStringLiteral("marks")).toInt(), 80);
    // 80.5 has an exact binary form, so the doubles may be compared for equality; the fraction
    // must not be lost on the way.
    EXPECT_EQ(marks->Fields(QStringLiteral("AvgMarks")).toDouble(), 80.5);
    EXPECT_EQ(marks->Fields(QStringLiteral("times")).toInt(), 3);
    EXPECT_EQ(marks->Fields(QStringLiteral("DictationFinished")).toInt(), 1);
    // A scene without marks has to stay Null after the swap and not turn into 0, which would be a
    // real mark.
    EXPECT_TRUE(c.cnMain()
                    .query(QStringLiteral("SELECT * FROM SmallScene WHERE ChineseSmallScene = '告别'"))
                    ->isNull(QStringLiteral("Marks")));
    EXPECT_EQ(count(c.cnMain(),
                  QStringLiteral("SELECT * FROM SmallScene WHERE ChineseBigScene = ?1 AND Marks = 60"),
                  { QStringLiteral("课文\\初一课文") }),
        1);
    EXPECT_EQ(count(c.cnMain(), QStringLiteral("SELECT * FROM TempSentence")), 1);
    // Marks and lesson come from the old file, the version from the delivered one; an old version
    // carried along would trigger another swap at the next delivery.
    EXPECT_EQ(readVersion(c.cnMain()), QStringLiteral("4.6.0"));
}

TEST_F(LibraryConnectionsTest, DamagedInstalledMainLibraryIsReplacedByTheDeliveredOne)
{
    QFile junk(file(MainLibraryFile));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // These bytes do not begin with the header of an SQLite file, so the file cannot be read as a
    // database.
    junk.write(QByteArray(2048, 'j'));
    junk.close();
    ASSERT_TRUE(LibraryFixtures::makeMainLibrary(
        file(MainLibraryUpdateFile), QStringLiteral("4.6.0"), QStringLiteral("delivered")));
    auto c = connections();
    LibraryError error;
    ASSERT_TRUE(c.Connect2Mdb(&error));
    EXPECT_TRUE(carries(c.cnMain(), QStringLiteral("delivered")));
    // The swap counts as a full success: the damage is not reported once the delivered copy has
    // taken over.
    EXPECT_EQ(error.kind, LibraryError::Kind::None);
    // The damaged file is set aside, not deleted.
    QFile aside(file(MainLibraryFile) + QStringLiteral(".bad"));
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), QByteArray(2048, 'j'));
}

// The ways a library file can be broken while still opening as a database (or as nothing at all).
struct Breakage
{
    const char *name;
    QString script; // run on a library made by the program; empty: the file is emptied to 0 bytes
    QString named; // what the message names
};

// The first two leave a readable database with a wrong structure, found only by looking at tables
// and columns. The last one matters because SQLite accepts a file of 0 bytes as an empty database,
// so opening it does not fail by itself.
QList<Breakage> breakages()
{
    return {
        { "no English column", QStringLiteral("ALTER TABLE Sentences DROP COLUMN English"), QStringLiteral("English") },
        { "no Sentences table", QStringLiteral("DROP TABLE Sentences"), QStringLiteral("Sentences") },
        { "an empty file", QString(), QStringLiteral("0 字节") }
    };
}

bool breakLibrary(const QString &path, const Breakage &breakage)
{
    if (breakage.script.isEmpty()) {
        QFile file(path);
        // Opening with Truncate is enough to empty the file; nothing is written.
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    }
    // A local connection, so it is gone when the function returns and the caller reads the bytes
    // of the file.
    Connection db;
    return db.open(path) && db.executeScript(breakage.script);
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    // The marker keeps a missing file apart from an empty one, whose content is an empty array and
    // which is one of the breakages.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// Runs body for each breakage, without and with a delivered copy, each round in an empty folder.
template <typename Body> void LibraryConnectionsTest::eachBreakage(Body body)
{
    for (const Breakage &b : breakages()) {
        for (const bool delivered : { false, true }) {
            SCOPED_TRACE(std::string(b.name) + (delivered ? ", with a delivered copy" : ""));
            // This deletes the folder itself and not just its files, so it has to be made again
            // under the same path before the body runs.
            QDir(m_dir.path()).removeRecursively();
            QDir().mkpath(m_dir.path());
            // A failed ASSERT in the body leaves only the body, so the remaining rounds still run.
            body(b, delivered);
        }
    }
}

TEST_F(LibraryConnectionsTest, BrokenMainLibraryIsReportedOrSetAsideForTheDeliveredCopy)
{
    eachBreakage([&](const Breakage &b, bool delivered) {
        ASSERT_TRUE(LibraryFixtures::makeMainLibrary(
            file(MainLibraryFile), QStringLiteral("4.6.0"), QStringLiteral("installed")));
        ASSERT_TRUE(breakLibrary(file(MainLibraryFile), b));
        // Taken after the breaking and before the connecting, as the reference for whether the
        // file was altered.
        const QByteArray broken = contents(file(MainLibraryFile));
        if (delivered) {
            ASSERT_TRUE(LibraryFixtures::makeMainLibrary(
                file(MainLibraryUpdateFile), QStringLiteral("4.6.0"), QStringLiteral("delivered")));
        }
        auto c = connections();
        LibraryError error;
        if (delivered) {
            ASSERT_TRUE(c.Connect2Mdb(&error)) << error.reason.toStdString();
            EXPECT_TRUE(carries(c.cnMain(), QStringLiteral("delivered")));
            EXPECT_EQ(error.kind, LibraryError::Kind::None);
            // Set aside byte for byte: no attempt at repair or index creation may have touched the
            // file before it was renamed.
            EXPECT_EQ(contents(file(MainLibraryFile) + QStringLiteral(".bad")), broken);
            EXPECT_FALSE(QFile::exists(file(MainLibraryUpdateFile)));
        } else {
            // Treated as an unreadable library: its message with the download page, and the file left as it was.
            EXPECT_FALSE(c.Connect2Mdb(&error));
            // The library could be opened as a database but failed the structure check, so the
            // connection has to be closed again.
            EXPECT_FALSE(c.cnMain().isOpen());
            EXPECT_TRUE(error.reason.contains(b.named)) << error.reason.toStdString();
            EXPECT_EQ(error.kind, LibraryError::Kind::Reinstall);
            EXPECT_EQ(error.library, Library::Main);
            EXPECT_EQ(error.text, LibraryConnections::mainLibraryErrorText(error.reason));
            EXPECT_EQ(contents(file(MainLibraryFile)), broken);
        }
        // Releases the files before the next round deletes the folder.
        c.closeAll();
    });
}

TEST_F(LibraryConnectionsTest, AReadOnlyDataFolderIsNamedWithoutTheReinstallAdvice)
{
    // For the superuser the folder would stay writable and both connects would succeed, so the
    // test says nothing there.
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the superuser";
    ASSERT_TRUE(LibraryFixtures::makeMainLibrary(file(MainLibraryFile), QStringLiteral("4.6.0"), QStringLiteral("x")));
    ASSERT_TRUE(LibraryFixtures::makeMyText(file(MyTextFile), MyTextCurrentVersion, true, true));
    // Remembered so that the permissions can be put back below.
    const QFileDevice::Permissions writable = QFile::permissions(m_dir.path());
    // Reading and entering the folder stay possible, so the libraries are found, but no file can
    // be created, renamed or deleted in it.
    ASSERT_TRUE(QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    auto c = connections();
    LibraryError mainError;
    LibraryError ownError;
    EXPECT_FALSE(c.Connect2Mdb(&mainError));
    EXPECT_FALSE(c.Connect2MyText(&ownError));
    // Put back before the results are checked, and no ASSERT stands in between that could leave
    // early; otherwise the temporary folder could not be removed.
    QFile::setPermissions(m_dir.path(), writable);
    // The cause has to be recognised as a read-only place. Taken for a damaged file, it would lead
    // to the advice to reinstall, which does not help with permissions.
    EXPECT_EQ(mainError.reason, Connection::describe(Connection::ErrorKind::ReadOnly, file(MainLibraryFile)));
    for (const LibraryError &error : { mainError, ownError }) {
        // The cause named, with no download page for a permissions problem.
        EXPECT_EQ(error.kind, LibraryError::Kind::Cause);
        EXPECT_TRUE(error.text.contains(QStringLiteral("权限"))) << error.text.toStdString();
        EXPECT_FALSE(error.text.contains(QStringLiteral("重新安装"))) << error.text.toStdString();
    }
}

TEST_F(LibraryConnectionsTest, BrokenLearnersLibraryIsOnlyReported)
{
    eachBreakage([&](const Breakage &b, bool delivered) {
        // The empty version makes the library an old one, for which a delivered copy would
        // normally start the merge. The breakage has to be noticed before that.
        ASSERT_TRUE(LibraryFixtures::makeMyText(file(MyTextFile), QString(), true, true));
        ASSERT_TRUE(breakLibrary(file(MyTextFile), b));
        const QByteArray broken = contents(file(MyTextFile));
        QByteArray update;
        if (delivered) {
            ASSERT_TRUE(LibraryFixtures::makeMyText(file(MyTextUpdateFile), MyTextCurrentVersion, true, false));
            // Kept to show that the delivered copy is not merely still there but unchanged, ready
            // for a later start.
            update = contents(file(MyTextUpdateFile));
        }
        auto c = connections();
        LibraryError error;
        EXPECT_FALSE(c.Connect2MyText(&error));
        EXPECT_FALSE(c.cnMyText().isOpen());
        EXPECT_TRUE(error.reason.contains(b.named)) << error.reason.toStdString();
        EXPECT_EQ(error.kind, LibraryError::Kind::Reinstall);
        EXPECT_EQ(error.library, Library::MyText);
        EXPECT_EQ(error.text, LibraryConnections::myTextErrorText(error.reason));
        // Nothing replaced, nothing set aside.
        EXPECT_EQ(contents(file(MyTextFile)), broken);
        if (delivered) {
            EXPECT_EQ(contents(file(MyTextUpdateFile)), update);
        }
        // Counts the files so that leftovers under names not checked here are noticed too: the
        // library alone, or the library and the delivered copy.
        EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files).size(), delivered ? 2 : 1);
    });
}

// Without a delivered copy there is nothing to fall back on, so the same junk that is replaced in
// the test above ends in an error here.
TEST_F(LibraryConnectionsTest, UnreadableMainLibraryFails)
{
    QFile junk(file(MainLibraryFile));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(2048, 'j'));
    junk.close();
    auto c = connections();
    LibraryError error;
    EXPECT_FALSE(c.Connect2Mdb(&error));
    EXPECT_EQ(error.kind, LibraryError::Kind::Reinstall);
    EXPECT_EQ(error.library, Library::Main);
}

TEST_F(LibraryConnectionsTest, VoiceTextDatabaseVersions)
{
    struct Case
    {
        QString version; // "-" : no file
        bool old;
        bool told; // the learner is told so
    };
    // The limit is 5.0.0, and 5.0 counts as equal to it. A missing file and a missing version row
    // both make the data old, but only an existing file is worth a message: without one the
    // learner simply has no voice library.
    const QList<Case> cases = { { QStringLiteral("4.9.9"), true, true },
        { QStringLiteral("-"), true, false },
        { QString(), true, true },
        { QStringLiteral("5.0.0"), false, false },
        { QStringLiteral("5.0"), false, false },
        { QStringLiteral("5.1.2"), false, false } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.version.toStdString());
        // Removes the file of the round before; otherwise the case without a file would find it.
        QFile::remove(file(VoiceTextFile));
        if (c.version != QStringLiteral("-")) {
            ASSERT_TRUE(LibraryFixtures::makeVoiceText(file(VoiceTextFile), c.version));
        }
        auto connection = connections();
        LibraryError error;
        // The outcome is read from VoiceTextDataOld() and the error, since old data limits the
        // program but does not stop it.
        connection.Connect2Mvl2(&error);
        EXPECT_EQ(connection.VoiceTextDataOld(), c.old);
        EXPECT_EQ(error.kind, c.told ? LibraryError::Kind::OldData : LibraryError::Kind::None);
        if (c.told) {
            EXPECT_EQ(error.library, Library::VoiceText);
            EXPECT_EQ(error.text, LibraryConnections::voiceTextOldText());
        }
    }
    // Opening the voice library must not create the learner's library along the way.
    EXPECT_FALSE(QFile::exists(file(MyTextFile)));
}

TEST_F(LibraryConnectionsTest, CurrentLearnersLibraryDropsTheDeliveredCopy)
{
    ASSERT_TRUE(LibraryFixtures::makeMyText(file(MyTextFile), MyTextCurrentVersion, true, true));
    ASSERT_TRUE(LibraryFixtures::makeMyText(file(MyTextUpdateFile), MyTextCurrentVersion, true, false));
    auto c = connections();
    ASSERT_TRUE(c.Connect2MyText());
    EXPECT_FALSE(QFile::exists(file(MyTextUpdateFile)));
    // The library already has the current version, so the copy is discarded without a merge and
    // the number of sentences stays the same.
    EXPECT_EQ(count(c.cnMyText(), QStringLiteral("SELECT * FROM Sentences")), 4);
}

TEST_F(LibraryConnectionsTest, OldLearnersLibraryIsCarriedOverOnceAndNothingIsLost)
{
    ASSERT_TRUE(LibraryFixtures::makeMyText(file(MyTextFile), QString(), true, true));
    ASSERT_TRUE(LibraryFixtures::makeMyText(file(MyTextUpdateFile), MyTextCurrentVersion, true, false));
    // The delivered copy is made once, before the loop. The first round merges it and the second
    // opens the result, so the same checks show that the merge does not happen again.
    for (int start = 0; start < 2; ++start) { // a second start changes nothing
        auto c = connections();
        ASSERT_TRUE(c.Connect2MyText());
        Connection &db = c.cnMyText();
        EXPECT_FALSE(QFile::exists(file(MyTextUpdateFile)));
        // The samples are in demand from both files; the count of 1 shows that they were not
        // doubled.
        EXPECT_EQ(
            count(db, QStringLiteral("SELECT * FROM BigScene WHERE ChineseBigScene = ?1"), { SampleBigScene }), 1);
        EXPECT_EQ(count(db, QStringLiteral("SELECT * FROM BookType WHERE Book = ?1"), { SampleBookType }), 1);
        EXPECT_EQ(count(db, QStringLiteral("SELECT * FROM Document WHERE Topic = ?1"), { SampleTopic }), 1);
        EXPECT_EQ(
            count(db, QStringLiteral("SELECT * FROM SmallScene WHERE ChineseBigScene = ?1"), { VersionBigScene }), 1);
        // Every row of the learner's own, the small scene that shares the sample's name included.
        auto mine = db.query(QStringLiteral("SELECT * FROM Sentences WHERE ChineseBigScene = ?1 ORDER BY rowid"),
            { QStringLiteral("tom's WORDS") });
        // Letter case does not matter in the comparison of names, so "tom's WORDS" finds the rows
        // of "Tom's words".
        ASSERT_TRUE(mine);
        ASSERT_EQ(mine->RecordCount(), 3);
        EXPECT_EQ(mine->text(QStringLiteral("English")), QStringLiteral("It's mine."));
        mine->MoveNext();
        // Has to remain text: taken for a number on the way, it would come back as 7.
        EXPECT_EQ(mine->text(QStringLiteral("English")), QStringLiteral("007"));
        EXPECT_EQ(count(db,
                      QStringLiteral("SELECT * FROM SmallScene WHERE ChineseBigScene = ?1"),
                      { QStringLiteral("Tom's words") }),
            2);
        // Three sentences are the learner's own from above, which leaves one more in the whole
        // table.
        EXPECT_EQ(count(db, QStringLiteral("SELECT * FROM Sentences")), 4);
        EXPECT_EQ(count(db, QStringLiteral("SELECT * FROM Document")), 2);
    }
}

TEST_F(LibraryConnectionsTest, FailedCarryOverLeavesBothFilesForTheNextStart)
{
    ASSERT_TRUE(LibraryFixtures::makeMyText(file(MyTextFile), QString(), true, true));
    // Here the learner's library is sound and the delivered copy is junk, so the failure comes up
    // during the merge.
    QFile junk(file(MyTextUpdateFile));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(2048, 'j'));
    junk.close();
    {
        // The block ends this start before the files are exchanged below.
        auto c = connections();
        LibraryError error;
        EXPECT_FALSE(c.Connect2MyText(&error));
        EXPECT_EQ(error.kind, LibraryError::Kind::Reinstall);
        EXPECT_EQ(error.library, Library::MyText);
        // Only the end is compared: the cause comes first in the text, and the fixed advice
        // follows after a line break.
        EXPECT_TRUE(error.text.endsWith(
            QStringLiteral("\n自定义库错误！请卸载Marvolen，然后重新安装Marvolen最新版本的完全安装版！")));
        EXPECT_FALSE(c.cnMyText().isOpen());
    }
    EXPECT_TRUE(QFile::exists(file(MyTextFile)));
    EXPECT_TRUE(QFile::exists(file(MyTextUpdateFile)));
    // Just the two files: a merge that failed must not leave a temporary or set-aside file behind.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files).size(), 2);

    // A good delivered copy arrives: the next start carries the rows over.
    ASSERT_TRUE(QFile::remove(file(MyTextUpdateFile)));
    ASSERT_TRUE(LibraryFixtures::makeMyText(file(MyTextUpdateFile), MyTextCurrentVersion, true, false));
    auto c = connections();
    ASSERT_TRUE(c.Connect2MyText());
    // The four sentences of an undisturbed merge, so the failed attempt cost nothing and added
    // nothing.
    EXPECT_EQ(count(c.cnMyText(), QStringLiteral("SELECT * FROM Sentences")), 4);
}

TEST_F(LibraryConnectionsTest, DeliveredLearnersLibraryWithoutVersionRowGetsOne)
{
    ASSERT_TRUE(LibraryFixtures::makeMyText(file(MyTextFile), QString(), false, true));
    // Neither file has a version row. The merged library must get one all the same, because the
    // next start decides by it whether a merge is still due.
    ASSERT_TRUE(LibraryFixtures::makeMyText(file(MyTextUpdateFile), QString(), true, false));
    {
        auto c = connections();
        ASSERT_TRUE(c.Connect2MyText());
    }
    // Even so, a delivered copy that turns up again later is not merged a second time.
    ASSERT_TRUE(LibraryFixtures::makeMyText(file(MyTextUpdateFile), QString(), true, false));
    auto c = connections();
    ASSERT_TRUE(c.Connect2MyText());
    // A second merge would add the rows again; four is the number after one.
    EXPECT_EQ(count(c.cnMyText(), QStringLiteral("SELECT * FROM Sentences")), 4);
}

TEST_F(LibraryConnectionsTest, MissingLearnersLibraryShowsItsMessage)
{
    auto c = connections();
    LibraryError error;
    EXPECT_FALSE(c.Connect2MyText(&error));
    EXPECT_EQ(error.kind, LibraryError::Kind::Reinstall);
    EXPECT_EQ(error.library, Library::MyText);
    // SQLite creates a missing file on opening by default. An empty library made that way would
    // hide the loss, so none may appear.
    EXPECT_FALSE(QFile::exists(file(MyTextFile)));
}

// A library from before the index on the scene names gets it when it is opened, every row as it was.
TEST_F(LibraryConnectionsTest, EveryLibraryGetsTheSceneIndexWhenOpenedAndKeepsItsRows)
{
    ASSERT_TRUE(LibraryFixtures::makeMainLibrary(file(MainLibraryFile), QStringLiteral("4.6.0"), QStringLiteral("x")));
    ASSERT_TRUE(LibraryFixtures::makeVoiceText(file(VoiceTextFile), VoiceTextMinimumVersion));
    ASSERT_TRUE(LibraryFixtures::makeMyText(file(MyTextFile), MyTextCurrentVersion, true, true));
    // Turns the whole table into one text. quote() writes Null as NULL, which keeps it apart from
    // 0 and from an empty string, and the inner ORDER BY fixes the order, so a changed, lost or
    // moved row alters the text.
    const QString rowsSql = QStringLiteral("SELECT group_concat(quote(ChineseBigScene) || quote(ChineseSmallScene) || "
                                           "quote(Marks) || quote(Times), '|') AS r FROM (SELECT * FROM SmallScene "
                                           "ORDER BY rowid)");
    const QString indexSql = QStringLiteral(
        "SELECT * FROM sqlite_master WHERE type = 'index' AND tbl_name = 'SmallScene' AND name = 'SmallSceneScene'");
    QStringList before;
    for (const char *name : { MainLibraryFile, VoiceTextFile, MyTextFile }) {
        Connection older;
        ASSERT_TRUE(older.open(file(name)));
        // Puts the library into the state from before the index. IF EXISTS lets the statement
        // succeed for a library that has none.
        ASSERT_TRUE(older.execute(QStringLiteral("DROP INDEX IF EXISTS SmallSceneScene")));
        ASSERT_EQ(count(older, indexSql), 0);
        const auto rows = older.query(rowsSql);
        ASSERT_TRUE(rows && rows->RecordCount() == 1);
        before << rows->text(QStringLiteral("r"));
        // Guards the comparison at the end: two empty texts would be equal without showing
        // anything.
        EXPECT_FALSE(before.last().isEmpty());
    }
    auto c = connections();
    ASSERT_TRUE(c.Connect2Mdb());
    c.Connect2Mvl2();
    // An old voice library would not be prepared in the same way, so the test goes on only with a
    // current one.
    ASSERT_FALSE(c.VoiceTextDataOld());
    ASSERT_TRUE(c.Connect2MyText());
    // In the same order as the file names above, because the texts in before are found by
    // position.
    Connection *opened[] = { &c.cnMain(), &c.cnVoiceText(), &c.cnMyText() };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(count(*opened[i], indexSql), 1);
        const auto rows = opened[i]->query(rowsSql);
        ASSERT_TRUE(rows && rows->RecordCount() == 1);
        EXPECT_EQ(rows->text(QStringLiteral("r")), before.at(i));
    }
}

} // namespace
