// The reader's keyword search over a small main library: the key, the pattern with the learner's own wildcards
// taken literally, both stages without regard to case, the Chinese column of every big scene, the cap of
// 100 sentences, and a library that cannot be read.

#include "reader/ReaderSearch.h"

#include "library/LibrarySchema.h"
#include "library/LibraryWriter.h"
#include "platform/database/Connection.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ReaderSearch;

namespace {

// Checks the reader's search in two parts: the pure text functions on their own, and the whole
// search against a real library file. Before each library test, SetUp builds a fresh library in a
// temporary folder and stores eight sentences in two big scenes. Tests add further rows through
// add and search through find, which turns the typed text into a key and passes it to findLines as
// one step. Expected lines are the English, the Chinese and a CR LF joined without a separator.
class ReaderSearchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal assertion here keeps the test body from running against a half-built library.
        ASSERT_TRUE(dir.isValid());
        auto created = LibraryWriter::createLibrary(
            dir.filePath(QStringLiteral("Marvolen.mdb")), LibrarySchema::Library::Main, QString());
        ASSERT_TRUE(created);
        db = std::move(*created);
        ASSERT_TRUE(LibrarySchema::registerFunctions(db));
        // Some rows are near misses: "100 sure" would match an unescaped "100%", and "axb" an
        // unescaped "a_b".
        const std::pair<const char *, const char *> sentences[] = {
            { "Hello, Tom.", "你好，汤姆。" },
            { "Say hello to HELLO.", "问好。" },
            { "I am 100% sure.", "我百分之百确定。" },
            { "I am 100 sure.", "没有百分号。" },
            { "a_b is a name.", "下划线。" },
            { "axb is a name.", "没有下划线。" },
            { "C:\\temp is a folder.", "文件夹。" },
        };
        // Order numbers run on across both scenes: 1 to 7 here, 8 for the second scene.
        int n = 0;
        for (const auto &[english, chinese] : sentences)
            ASSERT_TRUE(add(++n, QStringLiteral("英语九百句"), english, chinese));
        ASSERT_TRUE(add(++n, QStringLiteral("日常用语"), "Good morning.", "早上好。"));
    }

    bool add(int orderNo, const QString &big, const char *english, const char *chinese)
    {
        return LibraryWriter::addSentence(db,
            LibrarySchema::Library::Main,
            orderNo,
            big,
            QStringLiteral("场景"),
            QString::fromUtf8(english),
            QString::fromUtf8(chinese));
    }

    // A failed search fails the test here, so the empty list returned in its place cannot pass for
    // "nothing found".
    QStringList find(const QString &typed)
    {
        QString error;
        const std::optional<QStringList> lines = findLines(db, searchKey(typed), &error);
        EXPECT_TRUE(lines.has_value()) << error.toStdString();
        return lines.value_or(QStringList());
    }

    // Declared before db, so the connection is destroyed first and the folder with its file is
    // removed after it.
    QTemporaryDir dir;
    Connection db;
};

TEST(ReaderSearchKey, TrimsLowersAndEscapes)
{
    EXPECT_EQ(searchKey(QStringLiteral("  Hello World ")), QStringLiteral("hello world"));
    EXPECT_FALSE(searchesChinese(QStringLiteral("hello")));
    // One Chinese character in a mixed key is enough to choose the Chinese column; an ideographic
    // space counts too.
    EXPECT_TRUE(searchesChinese(QStringLiteral("hello你")));
    EXPECT_TRUE(searchesChinese(QStringLiteral("\u3000")));
    // The outer percent signs match any text around the key, and the typed one gets a backslash:
    // the pattern is %100\%%.
    EXPECT_EQ(likePattern(QStringLiteral("100%")), QStringLiteral("%100\\%%"));
    EXPECT_EQ(likePattern(QStringLiteral("a_b\\c")), QStringLiteral("%a\\_b\\\\c%"));
}

TEST(ReaderSearchTexts, ShowTheKeywordAsTyped)
{
    // "%2" looks like a QString::arg placeholder: filling in the keyword and then the reason by
    // chained calls would put the reason inside the keyword.
    const QString typed = QStringLiteral("It's %2");
    EXPECT_EQ(captionText(typed), QStringLiteral("关键词为'It's %2'的句子。。。(只显示前100句)"));
    EXPECT_EQ(searchingText(typed), QStringLiteral("正在搜索关键词为'It's %2'的句子，请稍等。。。(只显示前100句)"));
    EXPECT_EQ(notFoundText(typed), QStringLiteral("找不到关键词为'It's %2'的记录"));
    EXPECT_TRUE(failedText(typed, QStringLiteral("原因")).startsWith(QStringLiteral("搜索关键词为'It's %2'")));
}

TEST_F(ReaderSearchTest, FindsTheKeyInAnyLetterCase)
{
    // "hello" finds the sentence that begins with "Hello" and the one with "HELLO".
    EXPECT_EQ(find(QStringLiteral("hello")),
        QStringList(
            { QStringLiteral("Hello, Tom.你好，汤姆。\r\n"), QStringLiteral("Say hello to HELLO.问好。\r\n") }));
    EXPECT_EQ(find(QStringLiteral("  TOM ")), QStringList({ QStringLiteral("Hello, Tom.你好，汤姆。\r\n") }));
    EXPECT_TRUE(find(QStringLiteral("goodbye")).isEmpty());
}

TEST_F(ReaderSearchTest, TakesTheLearnersWildcardsLiterally)
{
    EXPECT_EQ(find(QStringLiteral("100%")), QStringList({ QStringLiteral("I am 100% sure.我百分之百确定。\r\n") }));
    EXPECT_EQ(find(QStringLiteral("a_b")), QStringList({ QStringLiteral("a_b is a name.下划线。\r\n") }));
    // The typed backslash is itself the escape character, so it must be doubled in the pattern to
    // match the single one stored.
    EXPECT_EQ(find(QStringLiteral("c:\\t")), QStringList({ QStringLiteral("C:\\temp is a folder.文件夹。\r\n") }));
    // An apostrophe must reach the query as plain text: the search succeeds and finds nothing.
    EXPECT_EQ(find(QStringLiteral("it's")), QStringList());
}

TEST_F(ReaderSearchTest, SearchesChineseInEveryBigScene)
{
    // "好" is in sentences of both big scenes: all of them are listed, in stored order; the English column is not
    // searched for a Chinese key.
    EXPECT_EQ(find(QStringLiteral("好")),
        QStringList({ QStringLiteral("Hello, Tom.你好，汤姆。\r\n"),
            QStringLiteral("Say hello to HELLO.问好。\r\n"),
            QStringLiteral("Good morning.早上好。\r\n") }));
    EXPECT_EQ(find(QStringLiteral("你好")), QStringList({ QStringLiteral("Hello, Tom.你好，汤姆。\r\n") }));
    EXPECT_TRUE(find(QStringLiteral("晚安")).isEmpty());
}

TEST_F(ReaderSearchTest, ListsAtMostTheFirstHundredSentences)
{
    Transaction transaction(db);
    for (int i = 0; i < 150; ++i) {
        // The byte array is named so that the pointer passed to add stays valid during the call.
        const QByteArray english = QStringLiteral("Many number %1.").arg(i).toUtf8();
        ASSERT_TRUE(add(100 + i, QStringLiteral("多"), english.constData(), "多。"));
    }
    ASSERT_TRUE(transaction.commit());
    const QStringList lines = find(QStringLiteral("many"));
    ASSERT_EQ(lines.size(), MaxRows);
    EXPECT_EQ(lines.first(), QStringLiteral("Many number 0.多。\r\n"));
    // Numbering starts at 0, so the hundredth sentence is number 99.
    EXPECT_EQ(lines.last(), QStringLiteral("Many number 99.多。\r\n"));
    // A Chinese key the same.
    const QStringList chinese = find(QStringLiteral("多"));
    ASSERT_EQ(chinese.size(), MaxRows);
    EXPECT_EQ(chinese.last(), QStringLiteral("Many number 99.多。\r\n"));
}

TEST_F(ReaderSearchTest, ALibraryThatCannotBeReadIsNoEmptyResult)
{
    db.close();
    QString error;
    // Calls findLines directly because find would report the expected failure as a test failure.
    EXPECT_FALSE(findLines(db, QStringLiteral("hello"), &error).has_value());
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
