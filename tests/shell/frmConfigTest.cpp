#include "shell/frmConfig.h"

#include "library/LessonCutter.h"
#include "library/LibraryWriter.h"
#include "platform/database/Connection.h"
#include "startup/ModPublic.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(frmConfigTest, Text2SentenceCutsTheHolderIntoTempSentence)
{
    QTemporaryDir dir;
    auto cnMain = LibraryWriter::createLibrary(
        dir.filePath(QStringLiteral("Marvolen.mdb")), LibrarySchema::Library::Main, QStringLiteral("4.6.0"));
    ASSERT_TRUE(cnMain);
    frmConfig &config = form<frmConfig>();
    QString error;
    EXPECT_FALSE(config.Text2Sentence(QStringLiteral("Hello.\r\n"), QStringLiteral("L"), QStringLiteral("B"), &error));
    EXPECT_FALSE(error.isEmpty()); // no connection yet

    config.setMainConnection(&*cnMain);
    // Lines may end with LF only.
    config.txtText2Sentence = QStringLiteral("Lesson 1 Tom's day\nTom: Good morning! 早上好！\nNew words\nday 天");
    ASSERT_TRUE(
        config.Text2Sentence(config.txtText2Sentence, QStringLiteral("Lesson 1 Tom's day"), QStringLiteral("Book")));
    auto rs = cnMain->query(QStringLiteral("select * from TempSentence"));
    ASSERT_TRUE(rs);
    QStringList sentences;
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
        sentences.append(ModPublic::UnscrambleText(rs->bytes(QStringLiteral("English"))));
    EXPECT_EQ(sentences, (QStringList { QStringLiteral("Lesson 1 Tom's day"), QStringLiteral("Good morning!") }));
    rs->MoveFirst();
    EXPECT_EQ(rs->text(QStringLiteral("ChineseSmallScene")), QStringLiteral("Lesson 1 Tom's day")); // apostrophe once
    config.setMainConnection(nullptr);
    unloadForm<frmConfig>();
}

TEST(frmConfigTest, TheLessonHolderHandsTheTextOverUnchanged)
{
    QTemporaryDir dir;
    auto cnMain = LibraryWriter::createLibrary(
        dir.filePath(QStringLiteral("Marvolen.mdb")), LibrarySchema::Library::Main, QStringLiteral("4.6.0"));
    ASSERT_TRUE(cnMain);
    frmConfig &config = form<frmConfig>();
    config.setMainConnection(&*cnMain);
    // No-break spaces and line and paragraph separators stay the text's own: a line separator ends no sentence,
    // and "New words" with a no-break space starts no vocabulary list that would end the lesson.
    const QString text =
        QStringLiteral("Good morning.\r\nSee you\u2028later.\r\nNew\u00A0words are fun.\r\nThat\u2029is all.\r\n");
    config.txtText2Sentence = text;
    ASSERT_TRUE(config.Text2Sentence(config.txtText2Sentence, QStringLiteral("L"), QStringLiteral("B")));
    auto rs = cnMain->query(QStringLiteral("select * from TempSentence order by rowid"));
    ASSERT_TRUE(rs);
    QStringList stored;
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
        stored.append(ModPublic::UnscrambleText(rs->bytes(QStringLiteral("English"))));
    // The rows hold the sentences as the code page can store them.
    QStringList expected;
    for (const QString &sentence : LessonCutter::cutLesson(text))
        expected.append(ModPublic::UnscrambleText(ModPublic::ScrambleText(sentence)));
    EXPECT_EQ(expected.size(), 4);
    EXPECT_EQ(stored, expected);
    config.setMainConnection(nullptr);
    unloadForm<frmConfig>();
}

} // namespace
