/*
 * Checks how lesson text is cut into sentences, how a word list is split off, and how the cut
 * sentences replace the content of the table TempSentence. The cutting tests compare strings only
 * and need no database. The table tests create a new main library in a temporary folder, store a
 * lesson through replaceTempSentence and read the rows back unscrambled. They depend on a
 * replacement being all or nothing: the new lesson stands alone in the table, or the previous one
 * stays.
 */
#include "library/LessonCutter.h"

#include "library/LibraryWriter.h"
#include "platform/database/Connection.h"
#include "startup/ModPublic.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct CutCase
{
    const char *name;
    QString text;
    QStringList sentences;
};

// fromUtf16 without a length reads up to the terminating zero, so the texts in the table must not
// contain a NUL.
QString s(const char16_t *text)
{
    return QString::fromUtf16(text);
}

TEST(LessonCutterTest, CutsLessonTextsIntoSentences)
{
    // The order of speaker label, end mark and Chinese text decides the result, so small changes
    // matter. For "new   words here." one collapse turns three blanks into two, which is still not
    // "new words"; the line is kept, with its three blanks, since the collapsing serves only the
    // comparison. In "A.\r\n.\r\nI.\r\n" the lone "." has one character and is dropped, while "A."
    // has two and stays.
    const QList<CutCase> cases = {
        { "two speakers on one line", s(u"A: Good morning. B: Hello!\r\n"), { s(u"Good morning."), s(u"Hello!") } },
        { "translation after the sentence",
            s(u"How are you? 你好吗？今天 fine.\r\nNext line.\r\n"),
            { s(u"How are you?"), s(u"Next line.") } },
        { "English then Chinese without end mark",
            s(u"Good night  晚安\r\nBye.\r\n"),
            { s(u"Good night"), s(u"Bye.") } },
        { "line starting with Chinese", s(u"课文一 Lesson one.\r\nHi there.\r\n"), { s(u"Hi there.") } },
        { "full-width colon drops the English", s(u"Note：Read it.\r\nDone.\r\n"), { s(u"Done.") } },
        { "quotes removed, marks inside end the sentence",
            s(u"He said, \"Stop!\" and left.\r\n"),
            { s(u"He said, Stop!"), s(u"and left.") } },
        { "one character is dropped, two are kept", s(u"A.\r\n.\r\nI.\r\n"), { s(u"A."), s(u"I.") } },
        { "stop rule: New words", s(u"Hello.\r\nNew words\r\nbook 书\r\n"), { s(u"Hello.") } },
        { "stop rule: upper case", s(u"Hello.\r\nNEW WORD list\r\n"), { s(u"Hello.") } },
        { "stop rule: two blanks collapse", s(u"Hello.\r\nnew  words list.\r\n"), { s(u"Hello.") } },
        { "three blanks collapse only once",
            s(u"Hello.\r\nnew   words here.\r\n"),
            { s(u"Hello."), s(u"new   words here.") } },
        { "stop rule only at a sentence start", s(u"Some new words.\r\n"), { s(u"Some new words.") } },
        { "text beginning with New Words", s(u"New Words\r\nHello.\r\n"), {} },
        { "blanks and line breaks only", s(u"   \r\n \r\n\r\n"), {} },
        { "last part without end is dropped", s(u"One.\r\nTwo"), { s(u"One.") } },
        { "LF line breaks count as line ends",
            s(u"First line\nSecond one.\n"),
            { s(u"First line"), s(u"Second one.") } },
        { "inner blanks and apostrophes kept",
            s(u"It's  a  pen; that's   all!"),
            { s(u"It's  a  pen;"), s(u"that's   all!") } },
        { "semicolon and question mark", s(u"Yes; no? Maybe."), { s(u"Yes;"), s(u"no?"), s(u"Maybe.") } },
        { "Chinese at the end of the text", s(u"Look 看"), { s(u"Look") } },
    };
    for (const CutCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LessonCutter::cutLesson(c.text), c.sentences);
    }
}

// The library is created anew for each test, so the table starts without a lesson from another
// test.
class TempSentenceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        auto db = LibraryWriter::createLibrary(
            m_dir.filePath(QStringLiteral("Marvolen.mdb")), LibrarySchema::Library::Main, QStringLiteral("4.6.0"));
        ASSERT_TRUE(db);
        // Moves the connection out of the optional into the member, so it outlives SetUp.
        m_db = std::move(*db);
    }

    // Returns the texts in the order the query gives them, which has to be the order of the
    // lesson. EXPECT is used inside because ASSERT needs a function that returns void.
    QStringList stored()
    {
        QStringList out;
        // A refused query becomes a marker text, so a missing table cannot pass for an empty
        // lesson.
        auto rs = m_db.query(QStringLiteral("select * from TempSentence"));
        if (!rs)
            return { QStringLiteral("<no table>") };
        for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
            EXPECT_EQ(rs->Fields(QStringLiteral("OrderNo")).toInt(), 0);
            EXPECT_EQ(rs->text(QStringLiteral("Chinese")), QStringLiteral("l"));
            // The column holds scrambled bytes, so it is read as bytes and turned back into text
            // before it is compared.
            out.append(ModPublic::UnscrambleText(rs->bytes(QStringLiteral("English"))));
        }
        return out;
    }

    QTemporaryDir m_dir;
    Connection m_db;
};

TEST_F(TempSentenceTest, ReplacesTheLessonAndReadsBackExactly)
{
    // Texts whose scrambled bytes hold apostrophes and bars ("k" scrambles to "|", "0" to "'").
    const QStringList first = {
        QStringLiteral("Look, a kite!"), QStringLiteral("It's 0'clock | 100%."), QStringLiteral("我们")
    };
    ASSERT_TRUE(LessonCutter::replaceTempSentence(m_db, first, QStringLiteral("Lesson 1's"), QStringLiteral("Book")));
    EXPECT_EQ(stored(), first);
    // Looks at the first row only; the small scene name contains an apostrophe, which has to
    // arrive unchanged.
    auto names = m_db.query(QStringLiteral("SELECT * FROM TempSentence"));
    EXPECT_EQ(names->text(QStringLiteral("ChineseSmallScene")), QStringLiteral("Lesson 1's"));
    EXPECT_EQ(names->text(QStringLiteral("ChineseBigScene")), QStringLiteral("Book"));

    const QStringList second = { QStringLiteral("Second lesson.") };
    ASSERT_TRUE(LessonCutter::replaceTempSentence(m_db, second, QStringLiteral("L2"), QStringLiteral("Book")));
    // Only the second lesson is left: the three rows of the first one have to be gone, not
    // followed by a fourth.
    EXPECT_EQ(stored(), second);
}

TEST_F(TempSentenceTest, WorksWhenTheTableDoesNotExistYet)
{
    ASSERT_TRUE(m_db.executeScript(QStringLiteral("DROP TABLE TempSentence")));
    ASSERT_TRUE(LessonCutter::replaceTempSentence(
        m_db, { QStringLiteral("Hi there.") }, QStringLiteral("L"), QStringLiteral("B")));
    EXPECT_EQ(stored(), QStringList { QStringLiteral("Hi there.") });
    // An empty lesson is allowed and clears the table. The table itself stays, otherwise stored()
    // would return its marker instead of an empty list.
    ASSERT_TRUE(LessonCutter::replaceTempSentence(m_db, {}, QStringLiteral("L"), QStringLiteral("B")));
    EXPECT_EQ(stored(), QStringList());
}

TEST_F(TempSentenceTest, FailureKeepsThePreviousLesson)
{
    ASSERT_TRUE(
        LessonCutter::replaceTempSentence(m_db, { QStringLiteral("Kept.") }, QStringLiteral("L"), QStringLiteral("B")));
    Transaction outer(m_db); // a transaction already running: the replacement cannot start its own
    QString error;
    EXPECT_FALSE(LessonCutter::replaceTempSentence(
        m_db, { QStringLiteral("Lost.") }, QStringLiteral("L"), QStringLiteral("B"), &error));
    EXPECT_FALSE(error.isEmpty());
    // Ends the outer transaction before the table is read, so the check sees what was really
    // committed.
    outer.rollback();
    EXPECT_EQ(stored(), QStringList { QStringLiteral("Kept.") });
}

} // namespace

TEST(LessonCutterWordList, TextEndsBeforeAWordListHeadingAtALineStart)
{
    // The line break before the heading belongs to the kept text. Blanks ahead of the heading, the
    // full-width one included, do not hide it, and "New   word" counts with three blanks, unlike
    // in cutLesson. A text that begins with the heading leaves nothing.
    const std::pair<QString, QString> cases[] = {
        { QStringLiteral("Hi.\r\nNEW WORDS\r\nbook"), QStringLiteral("Hi.\r\n") },
        { QStringLiteral("Hi.\n  New   word:\nbook"), QStringLiteral("Hi.\n") },
        { QStringLiteral("Hi.\r\n\u3000new words"), QStringLiteral("Hi.\r\n") },
        { QStringLiteral("new words\r\nbook"), QString() },
        // Inside a sentence it is no heading.
        { QStringLiteral("I learn a new word.\r\nBye."), QStringLiteral("I learn a new word.\r\nBye.") },
        { QStringLiteral("Renew words"), QStringLiteral("Renew words") },
    };
    for (const auto &[text, kept] : cases)
        EXPECT_EQ(LessonCutter::textBeforeWordList(text), kept) << text.toStdString();
}
