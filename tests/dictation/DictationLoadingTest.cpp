// Loading dictation material by kind: each kind's sentences and marks from its own library, a lesson cut into
// TempSentence, names as they stand, and what fails or is refused without touching anything.

#include "dictation/DictationLoading.h"

#include "library/LibraryFixtures.h"
#include "library/LibraryWriter.h"
#include "library/TrapLibraryTest.h"
#include "platform/database/Connection.h"
#include "startup/ModPublic.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace LibraryFixtures;
using DictationLoading::Outcome;

namespace {

// Each test starts from the trap libraries set up by the base class, with the old voice-and-text
// library opened beside them. A test asks for one piece of material through load() and then checks
// the outcome, the message, the marks and the sentences that come back. For lessons the tests also
// look at TempSentence in the main library, where the cut sentences are put, and at the waiting
// signals recorded during the load.
class DictationLoadingTest : public TrapLibraryTest
{
protected:
    void SetUp() override
    {
        // A fatal assertion only leaves the function it stands in, so without this wrapper a
        // failed base set-up would run on into the open below.
        ASSERT_NO_FATAL_FAILURE(TrapLibraryTest::SetUp());
        ASSERT_TRUE(cnOld.open(paths.oldVoiceText));
    }

    // Here old does two things at once: it picks the old connection and sets the flag in Sources.
    // A test that needs the old library without the flag has to build its own Sources. Clearing
    // waits first means it holds the signals of this load alone.
    DictationLoading::Result load(Material::Kind kind, const QString &big, const QString &small, bool old = false)
    {
        waits.clear();
        const DictationLoading::Sources sources { cnMain, old ? cnOld : cnVoiceText, cnMyText, old };
        return DictationLoading::Load(Material::scene(kind, big, small), sources, [this](bool on) {
            waits.append(on);
        });
    }

    // Library sentences are stored scrambled and read as bytes, while the learner's own dialogues
    // are plain text, hence the switch. The result cannot be const because reading moves its
    // cursor.
    static QStringList english(DictationLoading::Result &r, bool scrambled = true)
    {
        QStringList lines;
        for (r.sentences.MoveFirst(); !r.sentences.Eof(); r.sentences.MoveNext())
            lines << (scrambled ? ModPublic::UnscrambleText(r.sentences.bytes(QStringLiteral("English")))
                                : r.sentences.text(QStringLiteral("English")));
        // Puts the cursor back on the first sentence, so a position check made after this call
        // finds 1.
        r.sentences.MoveFirst();
        return lines;
    }

    Connection cnOld;
    // True when waiting begins and false when it ends, in the order received.
    QList<bool> waits;
};

} // namespace

TEST_F(DictationLoadingTest, EachKindFromItsLibraryWithItsMarks)
{
    using namespace Trap;
    using K = Material::Kind;
    struct Case
    {
        K kind;
        QString big;
        QString small;
        QStringList english;
        // Empty here means that the row may be missing or may be there with empty columns.
        std::optional<qint64> marks;
        std::optional<qint64> times;
        bool scrambled;
    };
    const Case cases[] = {
        { K::MainScene,
            MainBig,
            MainSmall,
            { QStringLiteral("It's \"fine\"."), QStringLiteral("C:\\temp") },
            50,
            2,
            true },
        { K::RecordedVoice, VoiceBig, VoiceSample, { QStringLiteral("Hello.") }, 90, 1, true }, // marks: main
        { K::RecordedVoice, VoiceBig, VoiceOther, { QStringLiteral("Hi, O'Brien.") }, 70, 4, true }, // voice-text
        { K::OwnDialogue, OwnBig, OwnSmall, { QStringLiteral("Dear diary.") }, 75, 1, false },
        { K::OwnDialogue, OwnBigBlank, OwnSmall, { QStringLiteral("Blank.") }, std::nullopt, std::nullopt, false },
    };
    for (const Case &c : cases) {
        DictationLoading::Result r = load(c.kind, c.big, c.small);
        // Stops the whole test, since the lines below read sentences that only a successful load
        // is sure to have.
        ASSERT_EQ(r.outcome, Outcome::Loaded) << c.small.toStdString() << r.message.toStdString();
        EXPECT_EQ(english(r, c.scrambled), c.english) << c.small.toStdString();
        EXPECT_EQ(r.sentences.AbsolutePosition(), 1);
        // A missing row passes only where no marks are expected. A row that is there is always
        // compared, so for the blank-named dialogue both of its columns must be empty.
        ASSERT_TRUE(r.marks || !c.marks) << c.small.toStdString();
        if (r.marks) {
            EXPECT_EQ(r.marks->marks, c.marks) << c.small.toStdString();
            EXPECT_EQ(r.marks->times, c.times) << c.small.toStdString();
        }
        EXPECT_TRUE(r.message.isEmpty()) << r.message.toStdString();
        EXPECT_TRUE(waits.isEmpty()); // only a lesson is waited for
    }
}

TEST_F(DictationLoadingTest, ASceneWithoutAMarksRowStartsFromNothing)
{
    // Having no marks row is no error: the load succeeds without a message, and marks stays unset
    // rather than holding zeros.
    DictationLoading::Result r = load(Material::Kind::MainScene, Trap::MainBig, Trap::RowlessSmall);
    ASSERT_EQ(r.outcome, Outcome::Loaded);
    EXPECT_EQ(english(r), QStringList { QStringLiteral("No row.") });
    EXPECT_FALSE(r.marks.has_value());
    EXPECT_TRUE(r.message.isEmpty());

    // A scene without sentences fails with its name.
    r = load(Material::Kind::MainScene, Trap::MainBig, Trap::EmptySmall);
    EXPECT_EQ(r.outcome, Outcome::Failed);
    EXPECT_TRUE(r.message.contains(Trap::EmptySmall)) << r.message.toStdString();
}

TEST_F(DictationLoadingTest, ALessonIsCutIntoTempSentenceWithItsNamesAsTheyStand)
{
    // Both names carry an apostrophe, to show that they pass through storing, finding and copying
    // unchanged.
    const QString book = QStringLiteral("Tom's Book");
    const QString lesson = QStringLiteral("It's Lesson 1");
    ASSERT_TRUE(LibraryWriter::addBook(cnVoiceText, book));
    // Four lines give two sentences: the Chinese after "Don't go!" is cut off, and nothing from
    // "New words" onwards counts as a sentence.
    ASSERT_TRUE(LibraryWriter::addLesson(
        cnVoiceText, book, lesson, 1, QStringLiteral("It's a cat.\r\nDon't go! 别走！\r\nNew words\r\ncat 猫\r\n")));
    DictationLoading::Result r = load(Material::Kind::Lesson, book, lesson);
    ASSERT_EQ(r.outcome, Outcome::Loaded) << r.message.toStdString();
    EXPECT_EQ(english(r), (QStringList { QStringLiteral("It's a cat."), QStringLiteral("Don't go!") }));
    // Waiting is switched on once and off once.
    EXPECT_EQ(waits, (QList<bool> { true, false }));
    const auto rows =
        cnMain.query(QStringLiteral("select ChineseBigScene, ChineseSmallScene, English from TempSentence"));
    // Testing rows first keeps a failed query from being dereferenced. The count of 2 also shows
    // that TempSentence holds nothing but this lesson.
    ASSERT_TRUE(rows && rows->RecordCount() == 2);
    EXPECT_EQ(rows->text(QStringLiteral("ChineseBigScene")), book);
    EXPECT_EQ(rows->text(QStringLiteral("ChineseSmallScene")), lesson); // one apostrophe, not two or four
    EXPECT_EQ(ModPublic::UnscrambleText(rows->bytes(QStringLiteral("English"))), QStringLiteral("It's a cat."));
    ASSERT_TRUE(r.marks.has_value()); // the lesson's own row ("课文\" & book)
    // A fresh lesson may have its times empty or zero; both mean never dictated.
    EXPECT_EQ(r.marks->times.value_or(0), 0);

    // The trap lesson's row holds marks.
    r = load(Material::Kind::Lesson, Trap::Book, Trap::Lesson);
    ASSERT_EQ(r.outcome, Outcome::Loaded);
    ASSERT_TRUE(r.marks.has_value());
    EXPECT_EQ(r.marks->marks, 40);
    EXPECT_EQ(r.marks->times, 3);
}

TEST_F(DictationLoadingTest, AnEmptyOrMissingLessonLeavesTempSentenceAlone)
{
    // Fills TempSentence with a good lesson, so that the failing loads below have something they
    // could destroy.
    ASSERT_EQ(load(Material::Kind::Lesson, Trap::SampleBook, Trap::SampleLesson).outcome, Outcome::Loaded);
    const int before = count(cnMain, QStringLiteral("select * from TempSentence"));
    // With nothing in the table, the later comparisons would hold even if a failed load had
    // emptied it.
    ASSERT_GT(before, 0);
    ASSERT_TRUE(LibraryWriter::addLesson(cnVoiceText, Trap::SampleBook, QStringLiteral("空课"), 2, QString()));
    // This lesson has text but only a word list, so it yields no sentence. The heading is written
    // "New Words" here and "New words" in the test above, and both must be recognised.
    ASSERT_TRUE(LibraryWriter::addLesson(
        cnVoiceText, Trap::SampleBook, QStringLiteral("生词"), 3, QStringLiteral("New Words\r\ncat 猫\r\n")));
    // In turn: a lesson without text, one with only a word list, and one that was never added.
    for (const QString &lesson : { QStringLiteral("空课"), QStringLiteral("生词"), QStringLiteral("没有这课") }) {
        const DictationLoading::Result r = load(Material::Kind::Lesson, Trap::SampleBook, lesson);
        EXPECT_EQ(r.outcome, Outcome::Failed) << lesson.toStdString();
        EXPECT_TRUE(r.message.contains(lesson)) << r.message.toStdString();
        // Counting by the sample lesson's name shows that the rows still belong to it, not just
        // that some rows remain.
        EXPECT_EQ(count(cnMain,
                      QStringLiteral("select * from TempSentence where ChineseSmallScene=?1"),
                      { Trap::SampleLesson }),
            before);
        // These loads fail before any waiting is signalled.
        EXPECT_TRUE(waits.isEmpty());
    }
}

TEST_F(DictationLoadingTest, OldVoiceAndTextData)
{
    // Only the sample lesson and the three sample scenes are offered; the others are refused without a word.
    EXPECT_EQ(load(Material::Kind::Lesson, Trap::Book, Trap::Lesson, true).outcome, Outcome::Refused);
    EXPECT_EQ(load(Material::Kind::RecordedVoice, Trap::VoiceBig, Trap::VoiceOther, true).outcome, Outcome::Refused);
    // The sample scene reads its sentences from the main library, which has none here.
    EXPECT_EQ(load(Material::Kind::RecordedVoice, Trap::VoiceBig, Trap::VoiceSample, true).outcome, Outcome::Failed);

    // A voice-and-text library without the mark columns: the lesson loads and the learner is told.
    const DictationLoading::Sources sources { cnMain, cnOld, cnMyText, false };
    // The flag is false although the library is old, so nothing is refused and the load itself has
    // to notice that the columns are absent. The waiting callback is left out, as it is optional.
    DictationLoading::Result r =
        DictationLoading::Load(Material::scene(Material::Kind::Lesson, Trap::SampleBook, Trap::SampleLesson), sources);
    ASSERT_EQ(r.outcome, Outcome::Loaded);
    EXPECT_EQ(english(r), QStringList { QStringLiteral("Hello!") });
    EXPECT_FALSE(r.marks.has_value());
    // A message can accompany a successful load, so callers must judge success by the outcome and
    // not by an empty message.
    EXPECT_EQ(r.message, QStringLiteral("您的 '课文\\初一课文' 资料是老版本的，无法记录分数"));
}
