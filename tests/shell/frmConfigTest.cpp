#include "shell/frmConfig.h"

#include "library/LessonCutter.h"
#include "library/LibraryWriter.h"
#include "platform/database/Connection.h"
#include "startup/ModPublic.h"

#include <QLabel>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The settings dialog beside an empty main library, which each test hands it when it wants it to be there.
class frmConfigTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        cnMain = LibraryWriter::createLibrary(
            dir.filePath(QStringLiteral("Marvolen.mdb")), LibrarySchema::Library::Main, QStringLiteral("4.6.0"));
        ASSERT_TRUE(cnMain);
    }
    void TearDown() override
    {
        if (isFormLoaded<frmConfig>()) {
            form<frmConfig>().setMainConnection(nullptr);
            unloadForm<frmConfig>();
        }
    }

    // The English of the rows the lesson holder was cut into, in the order they were stored.
    QStringList storedSentences()
    {
        QStringList stored;
        auto rs = cnMain->query(QStringLiteral("select * from TempSentence order by rowid"));
        EXPECT_TRUE(rs);
        if (!rs)
            return stored;
        for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
            stored.append(ModPublic::UnscrambleText(rs->bytes(QStringLiteral("English"))));
        return stored;
    }

    QTemporaryDir dir;
    std::optional<Connection> cnMain;
};

TEST_F(frmConfigTest, Text2SentenceCutsTheHolderIntoTempSentence)
{
    frmConfig &config = form<frmConfig>();
    QString error;
    EXPECT_FALSE(config.Text2Sentence(QStringLiteral("Hello.\r\n"), QStringLiteral("L"), QStringLiteral("B"), &error));
    EXPECT_FALSE(error.isEmpty()); // no connection yet

    config.setMainConnection(&*cnMain);
    // Lines may end with LF only.
    config.txtText2Sentence = QStringLiteral("Lesson 1 Tom's day\nTom: Good morning! 早上好！\nNew words\nday 天");
    ASSERT_TRUE(
        config.Text2Sentence(config.txtText2Sentence, QStringLiteral("Lesson 1 Tom's day"), QStringLiteral("Book")));
    EXPECT_EQ(
        storedSentences(), (QStringList { QStringLiteral("Lesson 1 Tom's day"), QStringLiteral("Good morning!") }));
    auto rs = cnMain->query(QStringLiteral("select ChineseSmallScene from TempSentence order by rowid"));
    ASSERT_TRUE(rs);
    rs->MoveFirst();
    EXPECT_EQ(rs->text(QStringLiteral("ChineseSmallScene")), QStringLiteral("Lesson 1 Tom's day")); // apostrophe once
}

TEST_F(frmConfigTest, TheLessonHolderHandsTheTextOverUnchanged)
{
    frmConfig &config = form<frmConfig>();
    config.setMainConnection(&*cnMain);
    // No-break spaces and line and paragraph separators stay the text's own: a line separator ends no sentence,
    // and "New words" with a no-break space starts no vocabulary list that would end the lesson.
    const QString text =
        QStringLiteral("Good morning.\r\nSee you\u2028later.\r\nNew\u00A0words are fun.\r\nThat\u2029is all.\r\n");
    config.txtText2Sentence = text;
    ASSERT_TRUE(config.Text2Sentence(config.txtText2Sentence, QStringLiteral("L"), QStringLiteral("B")));
    const QStringList stored = storedSentences();
    // The rows hold the sentences as the code page can store them.
    QStringList expected;
    for (const QString &sentence : LessonCutter::cutLesson(text))
        expected.append(ModPublic::UnscrambleText(ModPublic::ScrambleText(sentence)));
    EXPECT_EQ(expected.size(), 4);
    EXPECT_EQ(stored, expected);
}

} // namespace

TEST(frmConfigKeys, TheTabKeyWalksTheDialogAsItReads)
{
    frmConfig config(frmConfig::Services {});
    // Every control the keyboard reaches, in the order it reaches them: the scene lists, the groups column by
    // column, the switches row by row, the buttons.
    const QStringList expected { QStringLiteral("lstBigScene"),
        QStringLiteral("lstSmallScene"),
        QStringLiteral("chkReadEnglish"),
        QStringLiteral("chkDisplayLocal"),
        QStringLiteral("chkReadRandom"),
        QStringLiteral("chkReadRecordFirst"),
        QStringLiteral("cmbSpeed"),
        QStringLiteral("VScrollRptTimes"),
        QStringLiteral("VScrollReadInterval"),
        QStringLiteral("cmbCharacter1"),
        QStringLiteral("cmbCharacter2"),
        QStringLiteral("chkCartoon"),
        QStringLiteral("sldBackground"),
        QStringLiteral("sldCartoon"),
        QStringLiteral("chkAutoStart"),
        QStringLiteral("chkAutoHide"),
        QStringLiteral("chkSaveWhileExit"),
        QStringLiteral("chkAutoDetectVersion"),
        QStringLiteral("chkAutoShowDesktopEnglish"),
        QStringLiteral("chkAutoChangeDesktopEnglish"),
        QStringLiteral("cmdReset"),
        QStringLiteral("cmdConfirm"),
        QStringLiteral("cmdCancel") };
    auto *first = config.findChild<QWidget *>(expected.first());
    ASSERT_TRUE(first);
    QStringList walked;
    QWidget *w = first;
    do {
        if (expected.contains(w->objectName()) && (w->focusPolicy() & Qt::TabFocus))
            walked << w->objectName();
        w = w->nextInFocusChain();
    } while (w && w != first);
    EXPECT_EQ(walked, expected);
}

// The repeat count and the pause are set from the keyboard too: the spinners take the focus by Tab and a click,
// and the arrow keys step their numbers, within their ranges.
TEST(frmConfigKeys, TheArrowKeysStepTheRepeatCountAndThePause)
{
    frmConfig config(frmConfig::Services {});
    struct Spinner
    {
        const char *bar;
        const char *number;
        int lowest;
        int highest;
    };
    for (const Spinner &spinner : { Spinner { "VScrollRptTimes", "lblRptTimes", 1, 5 },
             Spinner { "VScrollReadInterval", "lblReadInterval", 2, 7 } }) {
        SCOPED_TRACE(spinner.bar);
        auto *bar = config.findChild<QScrollBar *>(QString::fromLatin1(spinner.bar));
        auto *number = config.findChild<QLabel *>(QString::fromLatin1(spinner.number));
        ASSERT_TRUE(bar && number);
        EXPECT_EQ(bar->focusPolicy(), Qt::StrongFocus);
        bar->setEnabled(true); // the repeat count is open to change while the characters are hidden
        bar->setValue(bar->maximum());
        EXPECT_EQ(number->text(), QString::number(spinner.highest));
        QTest::keyClick(bar, Qt::Key_Up);
        EXPECT_EQ(number->text(), QString::number(spinner.highest - 1));
        QTest::keyClick(bar, Qt::Key_Down);
        QTest::keyClick(bar, Qt::Key_Down); // no higher
        EXPECT_EQ(number->text(), QString::number(spinner.highest));
        for (int i = spinner.lowest; i <= spinner.highest; ++i)
            QTest::keyClick(bar, Qt::Key_Up);
        EXPECT_EQ(number->text(), QString::number(spinner.lowest)); // no lower
    }
}
