#include "shell/frmConfig.h"

#include "library/LibraryWriter.h"
#include "platform/database/Connection.h"
#include "startup/ModPublic.h"

#include <QPlainTextEdit>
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
    EXPECT_FALSE(config.Text2Sentence(config.txtText2Sentence(), QStringLiteral("L"), QStringLiteral("B"), &error));
    EXPECT_FALSE(error.isEmpty()); // no connection yet

    config.setMainConnection(&*cnMain);
    // A text box hands its lines over with LF only.
    config.txtText2Sentence()->setPlainText(
        QStringLiteral("Lesson 1 Tom's day\nTom: Good morning! 早上好！\nNew words\nday 天"));
    ASSERT_TRUE(
        config.Text2Sentence(config.txtText2Sentence(), QStringLiteral("Lesson 1 Tom's day"), QStringLiteral("Book")));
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

} // namespace
