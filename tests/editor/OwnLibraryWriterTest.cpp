// The editor's writes to the learner's library: groups made with their first entry and removed with their last,
// every change one transaction.

#include "editor/OwnLibraryWriter.h"

#include "editor/OwnLibrary.h"
#include "library/LibraryFixtures.h"
#include "library/LibraryWriter.h"
#include "platform/database/Connection.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using LibrarySchema::Library;
using Emptied = OwnLibraryWriter::Emptied;

// Each test runs against its own new library file, and the assertions read it back through the
// same connection with plain SQL or OwnLibrary. A wrong return value from the writer and a wrong
// row in a table therefore show up separately.
class OwnLibraryWriterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // createLibrary hands back an owner of the open connection. It is moved into db so that it
        // outlives SetUp and serves both the writer and the checks of the test body.
        auto own = LibraryWriter::createLibrary(dir.filePath(QStringLiteral("MyText.db")), Library::MyText, {});
        ASSERT_TRUE(own);
        db = std::move(*own);
        // The version is written before any scene exists, so the delete tests can read it back and
        // see that removing groups did not take it along.
        ASSERT_TRUE(LibrarySchema::writeVersion(db, LibrarySchema::MyTextCurrentVersion));
    }

    // Every row of the tables the editor writes, as text: what "unchanged" is compared with.
    QStringList snapshot()
    {
        // The first column is a letter for the table, so a BigScene row 甲 becomes "B|甲" and cannot
        // be mistaken for a row of another table. Sentences also carry their rowid, so a row
        // deleted and inserted again under another rowid counts as a change.
        QStringList rows;
        const QString tables[] = { QStringLiteral("select 'B', ChineseBigScene from BigScene"),
            QStringLiteral("select 'S', ChineseBigScene, ChineseSmallScene from SmallScene"),
            QStringLiteral(
                "select 'L', rowid, OrderNo, ChineseBigScene, ChineseSmallScene, English, Chinese from Sentences"),
            QStringLiteral("select 'T', Book, Remark from BookType"),
            QStringLiteral("select 'D', Id, BookType, Topic, Text from Document") };
        for (const QString &sql : tables) {
            // The order is fixed by rowid because SQL promises none without it, and two lists are
            // equal only when their rows stand in the same order. An empty table adds nothing to
            // the list.
            std::optional<RecordSet> rs = db.query(sql + QStringLiteral(" order by rowid"));
            EXPECT_TRUE(rs);
            for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
                QStringList fields;
                for (int i = 0; i < rs->fieldNames().size(); ++i)
                    fields << rs->value(i).toString();
                rows << fields.join(QLatin1Char('|'));
            }
        }
        return rows;
    }
    int count(const QString &sql, const QVariantList &parameters = {})
    {
        // The queries passed in select a constant 1, so the result is the number of matching rows
        // and a duplicate shows as 2.
        return LibraryFixtures::count(db, sql, parameters);
    }
    // A statement on table that fails from now on, as a full disk or a lock would make it fail.
    void failOn(const QString &when, const QString &table)
    {
        // RAISE(ABORT) undoes only the statement that hit the trigger and leaves the transaction
        // open with its earlier statements in it, so undoing those is left to the writer. As table
        // is followed directly by BEGIN, it may carry a condition: "Sentences WHEN NEW.English =
        // 'Two.'" blocks that one row only. The trigger's name is fixed, so it must be dropped
        // before the next call.
        ASSERT_TRUE(db.executeScript(QStringLiteral("CREATE TRIGGER injected %1 ON %2 BEGIN SELECT RAISE(ABORT, "
                                                    "'injected failure'); END;")
                                         .arg(when, table)));
    }
    qint64 rowOf(const QString &english)
    {
        // Descending rowid puts the newest of several equal sentences first. The result is 0 when
        // none matches.
        std::optional<RecordSet> rs =
            db.query(QStringLiteral("select rowid from Sentences where English = ? order by rowid desc"), { english });
        return rs && rs->RecordCount() > 0 ? rs->value(0).toLongLong() : 0;
    }

    // Members are destroyed in reverse order, so with dir declared first the connection goes away
    // before the directory and the library file in it are removed.
    QTemporaryDir dir;
    Connection db;
};

// Both names hold quote characters, which would end a string literal early if a statement were
// pasted together from text instead of having its values bound.
const QString Big = QStringLiteral("Tom's 对话");
const QString Small = QStringLiteral("It's \"一\"");

TEST_F(OwnLibraryWriterTest, ADialogueMakesItsScenesOnceAndKeepsEveryValueAsGiven)
{
    OwnLibraryWriter writer(db);
    // The second pair begins with one blank and ends with two. They must come back unchanged, as
    // the writer stores sentences without trimming them.
    const QList<DialogueLines::Pair> pairs { { QStringLiteral("It's Tom's."), QStringLiteral("是汤姆的'书'。") },
        { QStringLiteral(" Two  "), QStringLiteral("二") } };
    ASSERT_TRUE(writer.addDialogue(Big, Small, pairs));
    // mid(1) passes the second pair alone. The three calls write 2 + 1 + 1 sentences, into one big
    // scene with two small ones.
    ASSERT_TRUE(writer.addDialogue(Big, QStringLiteral("第二课"), pairs.mid(1)));
    ASSERT_TRUE(writer.addDialogue(Big, Small, pairs.mid(1)));
    EXPECT_EQ(count(QStringLiteral("select 1 from BigScene where ChineseBigScene = ? and Id = ' '"), { Big }), 1);
    EXPECT_EQ(count(QStringLiteral("select 1 from SmallScene where ChineseBigScene = ?"), { Big }), 2);
    // Every sentence gets OrderNo 0, so that column says nothing about sequence and readers depend
    // on the rowid for it.
    EXPECT_EQ(count(QStringLiteral("select 1 from Sentences where OrderNo = 0")), 4);
    const QList<OwnLibrary::Line> lines = OwnLibrary(db).dialogueLines(Big, Small);
    // Two lines come from the first call and one from the third. The line of the second call
    // belongs to 第二课 and must not appear here.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0].english, QStringLiteral("It's Tom's."));
    EXPECT_EQ(lines[0].chinese, QStringLiteral("是汤姆的'书'。"));
    EXPECT_EQ(lines[1].english, QStringLiteral(" Two  "));
    EXPECT_EQ(lines[2].english, QStringLiteral(" Two  "));
    // The two lines have the same text, so the rowid is all that tells them apart, and the one
    // added later has the larger one.
    EXPECT_LT(lines[1].rowId, lines[2].rowId);
}

TEST_F(OwnLibraryWriterTest, ANewSmallSceneStartsWithZeroMarksAndPassesAndAKnownOneKeepsItsMarks)
{
    OwnLibraryWriter writer(db);
    const QList<DialogueLines::Pair> pair { { QStringLiteral("Hi."), QStringLiteral("嗨。") } };
    ASSERT_TRUE(writer.addDialogue(Big, Small, pair));
    // A comparison with NULL is never true in SQL, so this query matches only when each of these
    // columns really holds 0. Current is quoted because it is also an SQL keyword.
    const QString untried = QStringLiteral(
        "select 1 from SmallScene where ChineseBigScene = ? and ChineseSmallScene = ? and Marks = 0 and MaxMarks = 0 "
        "and MinMarks = 0 and AvgMarks = 0 and Times = 0 and \"Current\" = 0 and DictationFinished = 0");
    EXPECT_EQ(count(untried, { Big, Small }), 1);
    // Marks the learner earned since stay when more pairs join the scene.
    ASSERT_TRUE(db.execute(
        QStringLiteral("update SmallScene set Marks = 80, Times = 2 where ChineseSmallScene = ?"), { Small }));
    // Were the scene's row written again here, the 80 marks and 2 passes would fall back to zero.
    ASSERT_TRUE(writer.addDialogue(Big, Small, pair));
    EXPECT_EQ(count(QStringLiteral("select 1 from SmallScene where ChineseSmallScene = ? and Marks = 80 and Times = 2"),
                  { Small }),
        1);
    ASSERT_TRUE(writer.addDialogue(Big, QStringLiteral("第二课"), pair));
    EXPECT_EQ(count(untried, { Big, QStringLiteral("第二课") }), 1);

    // A library from before the dictation marks still takes new scenes.
    ASSERT_TRUE(db.execute(QStringLiteral("alter table SmallScene drop column Times")));
    // One missing column is enough: the scene is then written without any marks, which is why
    // Marks is null below although that column still exists.
    ASSERT_TRUE(writer.addDialogue(Big, QStringLiteral("第三课"), pair));
    EXPECT_EQ(count(QStringLiteral("select 1 from SmallScene where ChineseSmallScene = ? and Marks is null"),
                  { QStringLiteral("第三课") }),
        1);
}

TEST_F(OwnLibraryWriterTest, EditsAndLineDeletesTouchOnlyTheirRow)
{
    OwnLibraryWriter writer(db);
    const DialogueLines::Pair same { QStringLiteral("Hi."), QStringLiteral("嗨。") };
    // Three equal pairs make a match by text useless. An edit or delete that searched for the
    // sentence instead of using the rowid would hit all three.
    ASSERT_TRUE(writer.addDialogue(Big, Small, { same, same, same }));
    const QList<OwnLibrary::Line> lines = OwnLibrary(db).dialogueLines(Big, Small);
    ASSERT_TRUE(writer.updateSentence(lines[1].rowId, QStringLiteral("Hello, it's me."), QStringLiteral("是我。")));
    ASSERT_EQ(writer.deleteSentence(lines[2].rowId, Big, Small), Emptied::Nothing);
    // Each line is the English, an ideographic space, the Chinese and a line break. Of three lines
    // one is edited and one deleted, so two remain, still in rowid order.
    EXPECT_EQ(OwnLibrary::boxText(OwnLibrary(db).dialogueLines(Big, Small)),
        QStringLiteral("Hi.\u3000嗨。\r\nHello, it's me.\u3000是我。\r\n"));
}

TEST_F(OwnLibraryWriterTest, DeletesTakeEmptiedGroupsAlong)
{
    OwnLibraryWriter writer(db);
    const DialogueLines::Pair pair { QStringLiteral("Hi."), QStringLiteral("嗨。") };
    // Gives the number of big scene rows first and of small scene rows second, so (1, 1) means the
    // big scene is still there with one small scene left.
    const auto scenes = [this](const QString &big) {
        return std::pair { count(QStringLiteral("select 1 from BigScene where ChineseBigScene = ?"), { big }),
            count(QStringLiteral("select 1 from SmallScene where ChineseBigScene = ?"), { big }) };
    };
    // The only line of a small scene whose big scene has another one.
    ASSERT_TRUE(writer.addDialogue(QStringLiteral("甲"), QStringLiteral("一"), { pair }));
    ASSERT_TRUE(writer.addDialogue(
        QStringLiteral("甲"), QStringLiteral("二"), { { QStringLiteral("Two."), QStringLiteral("二。") } }));
    // The result names the highest group that went along. 甲 still has 二 at this point, so only the
    // small scene 一 is emptied.
    EXPECT_EQ(writer.deleteSentence(rowOf(QStringLiteral("Hi.")), QStringLiteral("甲"), QStringLiteral("一")),
        Emptied::SmallScene);
    EXPECT_EQ(scenes(QStringLiteral("甲")), std::pair(1, 1));
    // The only line of the only small scene.
    EXPECT_EQ(writer.deleteSentence(rowOf(QStringLiteral("Two.")), QStringLiteral("甲"), QStringLiteral("二")),
        Emptied::BigScene);
    EXPECT_EQ(scenes(QStringLiteral("甲")), std::pair(0, 0));
    // A small scene from the tree, first beside another, then the last one.
    ASSERT_TRUE(writer.addDialogue(QStringLiteral("乙"), QStringLiteral("一"), { pair, pair }));
    ASSERT_TRUE(writer.addDialogue(QStringLiteral("乙"), QStringLiteral("二"), { pair }));
    EXPECT_EQ(writer.deleteSmallScene(QStringLiteral("乙"), QStringLiteral("一")), Emptied::SmallScene);
    EXPECT_EQ(scenes(QStringLiteral("乙")), std::pair(1, 1));
    EXPECT_EQ(writer.deleteSmallScene(QStringLiteral("乙"), QStringLiteral("二")), Emptied::BigScene);
    EXPECT_EQ(scenes(QStringLiteral("乙")), std::pair(0, 0));
    // A big scene with all it holds; another scene and the version row stay.
    ASSERT_TRUE(writer.addDialogue(QStringLiteral("丙"), QStringLiteral("一"), { pair }));
    ASSERT_TRUE(writer.addDialogue(QStringLiteral("丙"), QStringLiteral("二"), { pair }));
    ASSERT_TRUE(writer.addDialogue(QStringLiteral("丁"), QStringLiteral("一"), { pair }));
    ASSERT_TRUE(writer.deleteBigScene(QStringLiteral("丙")));
    EXPECT_EQ(scenes(QStringLiteral("丙")), std::pair(0, 0));
    // 丙 held two sentences and 丁 one. The groups before them are already gone, so a single row is
    // left in the whole table.
    EXPECT_EQ(count(QStringLiteral("select 1 from Sentences")), 1);
    EXPECT_EQ(scenes(QStringLiteral("丁")), std::pair(1, 1));
    EXPECT_EQ(LibrarySchema::readVersion(db), LibrarySchema::MyTextCurrentVersion);

    // Articles: the last one of a type takes the type along; a type takes all its articles.
    ASSERT_TRUE(writer.addArticle(QStringLiteral("O'Neil 杂文"), QStringLiteral("一"), QStringLiteral("One.")));
    ASSERT_TRUE(writer.addArticle(QStringLiteral("O'Neil 杂文"), QStringLiteral("二"), QStringLiteral("Two.")));
    ASSERT_TRUE(writer.addArticle(QStringLiteral("日记"), QStringLiteral("一"), QStringLiteral("Dear.")));
    EXPECT_EQ(count(QStringLiteral("select 1 from BookType")), 2);
    ASSERT_TRUE(writer.deleteArticle(QStringLiteral("O'Neil 杂文"), QStringLiteral("一")));
    // One article of the type is still stored, so the type has to stay until the next delete takes
    // the second one.
    EXPECT_EQ(count(QStringLiteral("select 1 from BookType where Book = ?"), { QStringLiteral("O'Neil 杂文") }), 1);
    ASSERT_TRUE(writer.deleteArticle(QStringLiteral("O'Neil 杂文"), QStringLiteral("二")));
    EXPECT_EQ(count(QStringLiteral("select 1 from BookType where Book = ?"), { QStringLiteral("O'Neil 杂文") }), 0);
    ASSERT_TRUE(writer.addArticle(QStringLiteral("日记"), QStringLiteral("二"), QStringLiteral("Again.")));
    ASSERT_TRUE(writer.deleteBookType(QStringLiteral("日记")));
    EXPECT_EQ(count(QStringLiteral("select 1 from Document")) + count(QStringLiteral("select 1 from BookType")), 0);
}

TEST_F(OwnLibraryWriterTest, AFailureInTheMiddleLeavesTheLibraryAsItWas)
{
    OwnLibraryWriter writer(db);
    const DialogueLines::Pair pair { QStringLiteral("Hi."), QStringLiteral("嗨。") };
    ASSERT_TRUE(writer.addDialogue(QStringLiteral("甲"), QStringLiteral("一"), { pair }));
    ASSERT_TRUE(writer.addArticle(QStringLiteral("样例"), QStringLiteral("A"), QStringLiteral("Text.")));
    // The rowid is read once and used again after the loop. It stays valid because each failed
    // change must put the very same row back.
    const qint64 row = rowOf(QStringLiteral("Hi."));
    // One change with the place where it is made to fail. change returns whether the writer
    // reported success and passes on the error text through its second argument.
    struct Case
    {
        const char *name;
        QString when;
        QString table;
        std::function<bool(OwnLibraryWriter &, QString *)> change;
    };
    const Case cases[] = {
        // Each fails after an earlier statement of the same change has run.
        { "a line delete that would empty its scenes",
            QStringLiteral("BEFORE DELETE"),
            QStringLiteral("BigScene"),
            [row](OwnLibraryWriter &w, QString *e) {
                // The scene deletes return an optional, and Emptied::Nothing inside it is also a
                // success. Only a missing value means failure, so has_value is what counts.
                return w.deleteSentence(row, QStringLiteral("甲"), QStringLiteral("一"), e).has_value();
            } },
        { "a small scene from the tree",
            QStringLiteral("BEFORE DELETE"),
            QStringLiteral("SmallScene"),
            [](OwnLibraryWriter &w, QString *e) {
                return w.deleteSmallScene(QStringLiteral("甲"), QStringLiteral("一"), e).has_value();
            } },
        { "a big scene",
            QStringLiteral("BEFORE DELETE"),
            QStringLiteral("BigScene"),
            [](OwnLibraryWriter &w, QString *e) {
                return w.deleteBigScene(QStringLiteral("甲"), e);
            } },
        { "a dialogue into new scenes, its second pair",
            QStringLiteral("BEFORE INSERT"),
            QStringLiteral("Sentences WHEN NEW.English = 'Two.'"),
            [pair](OwnLibraryWriter &w, QString *e) {
                // The trigger lets "Hi." through and stops "Two.". Without a rollback the library
                // would keep scene 乙 with half of its dialogue.
                return w.addDialogue(QStringLiteral("乙"),
                    QStringLiteral("一"),
                    { pair, { QStringLiteral("Two."), QStringLiteral("二。") } },
                    e);
            } },
        { "an article under a new type",
            QStringLiteral("BEFORE INSERT"),
            QStringLiteral("BookType"),
            [](OwnLibraryWriter &w, QString *e) {
                return w.addArticle(QStringLiteral("新类型"), QStringLiteral("B"), QStringLiteral("Text."), e);
            } },
        { "the last article of its type",
            QStringLiteral("BEFORE DELETE"),
            QStringLiteral("BookType"),
            [](OwnLibraryWriter &w, QString *e) {
                return w.deleteArticle(QStringLiteral("样例"), QStringLiteral("A"), e);
            } },
        { "a type",
            QStringLiteral("BEFORE DELETE"),
            QStringLiteral("BookType"),
            [](OwnLibraryWriter &w, QString *e) {
                return w.deleteBookType(QStringLiteral("样例"), e);
            } },
    };
    // Taken once for all cases, so a row left behind by one case also fails the cases after it.
    const QStringList before = snapshot();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        failOn(c.when, c.table);
        QString error;
        EXPECT_FALSE(c.change(writer, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(snapshot(), before);
        // An open transaction would swallow the statements that follow, including the removal of
        // the trigger, so the failed change must have ended its own.
        EXPECT_FALSE(db.isInTransaction());
        ASSERT_TRUE(db.executeScript(QStringLiteral("DROP TRIGGER injected")));
    }
    // The same changes go through once nothing fails.
    EXPECT_TRUE(writer.deleteSentence(row, QStringLiteral("甲"), QStringLiteral("一")).has_value());
    // 甲 was the only scene ever committed. A big scene 乙 surviving from the failed dialogue would
    // make this 1.
    EXPECT_EQ(count(QStringLiteral("select 1 from BigScene")), 0);
}

} // namespace
