// The sentence cycle of the study session in virtual time, without any window: what is shown, how long each step
// waits, repeats, the advance, pausing, the Chinese reading, and the rules the cycle speaks and times a sentence by.

#include "library/PlayOrder.h"
#include "mainwindow/SentenceSetFixture.h"
#include "mainwindow/SentenceSpeech.h"
#include "mainwindow/StudySession.h"
#include "mainwindow/StudySessionFixture.h"
#include "platform/Clock.h"
#include "platform/DataFolder.h"
#include "platform/Timer.h"
#include "startup/ModPublic.h"
#include "support/TempDataFolder.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

const QString OrdinaryScene = QStringLiteral("日常生活");
const QString OwnScene = QStringLiteral("自定义\\我的场景");

// What a show step left behind: the line shown and how long the end step waits (-1 when it does not).
struct Shown
{
    qint64 at = 0;
    QString english;
    qint64 speakingMs = 0;
};

struct SessionCycleTest : SessionOnVirtualClock
{
    QList<Shown> shown;

    void SetUp() override
    {
        session.setPlaybackOptions(plainReading());
        session.setCharactersShown(false);
        QObject::connect(&session.showStep(), &Timer::timeout, &session, [this] {
            shown.append(
                { clock.msecs(), view.english, session.endStep().Enabled() ? session.endStep().Interval() : -1 });
        });
    }

    void change(const std::function<void(PlaybackOptions &)> &edit)
    {
        PlaybackOptions options = session.playbackOptions();
        edit(options);
        session.setPlaybackOptions(options);
    }

    // The set the cycle plays: texts scrambled as the libraries store them, plain for the learner's own scenes.
    void useSet(const QList<Sentence> &sentences,
        const QString &bigScene = OrdinaryScene,
        const QString &smallScene = QStringLiteral("Shopping!"))
    {
        session.playScene(
            { bigScene, smallScene, storedSentenceSet(sentences, bigScene, smallScene), QString(), false });
    }

    // Arms the cycle as the sentence steps do and lets ms of virtual time pass.
    void run(qint64 ms)
    {
        session.startShowStep(10);
        clock.advance(ms);
    }

    // The command menu's pause: the switch, then the cycle pauses, or resumes and forgets the paused step.
    void togglePause()
    {
        const bool on = !session.switches().isOn(StudySwitches::Pause);
        session.switches().set(StudySwitches::Pause, on);
        if (on) {
            session.pause();
        } else {
            session.resume();
            session.forgetPausedStep();
        }
    }

    QStringList shownLines() const
    {
        QStringList lines;
        for (const Shown &s : shown)
            lines.append(s.english);
        return lines;
    }
};

TEST(CycleRules, SpeechTags)
{
    EXPECT_EQ(SentenceSpeech::SpeechTag(140, true, QStringLiteral("9")), QStringLiteral("\\Spd=140\\"));
    EXPECT_EQ(SentenceSpeech::SpeechTag(140, true, QStringLiteral("6")), QStringLiteral("\\Spd=140\\"));
    EXPECT_EQ(SentenceSpeech::SpeechTag(95, false, QStringLiteral("9")), QStringLiteral("\\Spd=95\\\\Vol=1\\"));
    EXPECT_EQ(
        SentenceSpeech::SpeechTag(95, false, QStringLiteral("6")), QStringLiteral("\\Spd=95\\\\<volume level='0'>"));
    EXPECT_EQ(SentenceSpeech::BalloonOnlyTag(QStringLiteral("7")), QStringLiteral("\\Spd=140\\\\Vol=1\\"));
    EXPECT_EQ(SentenceSpeech::BalloonOnlyTag(QStringLiteral("6")), QStringLiteral("\\Spd=140\\\\<volume level='0'>\\"));
}

TEST(CycleRules, SpeechTextCutsOneLeadingLabel)
{
    const std::pair<QString, QString> cases[] = {
        { QStringLiteral("A: Hello there/everyone"), QStringLiteral(" Hello there everyone") },
        { QStringLiteral("B：你好 Tom"), QStringLiteral("你好 Tom") },
        { QStringLiteral("12. Good"), QStringLiteral(" Good") },
        { QStringLiteral("1.Hi"), QStringLiteral("Hi") },
        { QStringLiteral("AB: No"), QStringLiteral("AB: No") },
        { QStringLiteral("A.B"), QStringLiteral("A.B") },
        { QStringLiteral("1"), QStringLiteral("1") },
        { QString(), QString() },
        // A sentence cannot steer the voice: no backslash is left for the speech tags to read.
        { QStringLiteral("\\Vol=65535\\Loud"), QStringLiteral(" Vol=65535 Loud") },
    };
    for (const auto &[line, spoken] : cases)
        EXPECT_EQ(SentenceSpeech::SpeechText(line), spoken) << qPrintable(line);
}

TEST(CycleRules, ChineseSpeechTextReadsOpeningBracketsAsCommas)
{
    // The cycle's Chinese voice and the MP3 export read a Chinese line through this one rule.
    const std::pair<QString, QString> cases[] = {
        { QStringLiteral("再见（回头-见）(好)"), QStringLiteral("再见,回头见,好") },
        { QStringLiteral("书（book）-本(s)"), QStringLiteral("书,book本,s") },
        { QStringLiteral("你好，Tom。"), QStringLiteral("你好，Tom。") },
        { QStringLiteral("（）()--"), QStringLiteral(",,") },
        { QString(), QString() },
    };
    for (const auto &[line, read] : cases)
        EXPECT_EQ(SentenceSpeech::ChineseSpeechText(line), read) << qPrintable(line);
}

TEST(CycleRules, ChineseReadingPauseGrowsWithEachCountedCharacter)
{
    // 7 characters: 2000 + 875, and the counter after each is 0, 0, 1, 2, 3, 4, 5.
    EXPECT_EQ(SentenceSpeech::ChineseReadingPause(QStringLiteral("你好，Tom。")), 4750);
    EXPECT_EQ(SentenceSpeech::ChineseReadingPause(QString()), 2000);
    // Blanks never count; the counter still adds after them.
    EXPECT_EQ(SentenceSpeech::ChineseReadingPause(QStringLiteral("a b")), 2000 + 375 + 125 * (1 + 1 + 2));
    // A long line does not wrap around 16 bits.
    EXPECT_EQ(
        SentenceSpeech::ChineseReadingPause(QString(300, QLatin1Char('x'))), 2000 + 125 * 300 + 125 * 300 * 301 / 2);
}

TEST(CycleRules, ClipBoundsAreMillisecondsNullAsZero)
{
    const auto bounds = SentenceSpeech::ClipBounds(QVariant(1500.4), QVariant(qint64(4200)));
    EXPECT_EQ(bounds.start, 1500);
    EXPECT_EQ(bounds.end, 4200);
    EXPECT_EQ(SentenceSpeech::ClipBounds(QVariant(2.5), QVariant(3.5)).start, 2); // ties to even
    EXPECT_EQ(SentenceSpeech::ClipBounds(QVariant(2.5), QVariant(3.5)).end, 4);
    const auto none = SentenceSpeech::ClipBounds(QVariant(), QVariant(QStringLiteral("x")));
    EXPECT_EQ(none.start, 0);
    EXPECT_EQ(none.end, 0);
}

TEST_F(SessionCycleTest, PlaysEachSentenceRepeatTimesThenAdvancesAndWraps)
{
    session.setRepeatTimes(2);
    useSet({ { QStringLiteral("Hello."), QStringLiteral("你好。") },
        { QStringLiteral("How are you?"), QStringLiteral("你好吗？") },
        { QStringLiteral("Fine, thanks."), QStringLiteral("很好，谢谢。") } });
    run(10 + 7 * 3500);

    EXPECT_EQ(shownLines(),
        QStringList({ QStringLiteral("Hello."),
            QStringLiteral("Hello."),
            QStringLiteral("How are you?"),
            QStringLiteral("How are you?"),
            QStringLiteral("Fine, thanks."),
            QStringLiteral("Fine, thanks."),
            QStringLiteral("Hello."),
            QStringLiteral("Hello.") }));
    // Each short sentence waits the 2500 ms floor, then the read interval of one second.
    for (qsizetype i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i].speakingMs, 2500);
        if (i > 0) {
            EXPECT_EQ(shown[i].at - shown[i - 1].at, 3500);
        }
    }
    EXPECT_EQ(view.chinese, QStringLiteral("你好。"));
}

TEST_F(SessionCycleTest, SpeakingTimeIsComputedInFullWidth)
{
    struct Case
    {
        int speed;
        int length;
        qint64 expected;
    };
    const Case cases[] = {
        { 140, 100, 13357 }, // 12857.14 + 500
        { 140, 10, 2500 }, // below the floor
        { 60, 120, 36500 }, // more than 16 bits hold: the whole time
        { 60, 4000, 1200500 }, // beyond the old 65,535 ms ceiling
        { 0, 10, 2500 }, // no speed: the floor, no division by zero
    };
    for (const Case &c : cases) {
        shown.clear();
        session.setSpeed(c.speed);
        useSet({ { QString(c.length, QLatin1Char('a')), QStringLiteral("啊") } });
        run(10);
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown[0].speakingMs, c.expected) << c.speed << " " << c.length;
        // The end step comes when the whole time has passed, not before.
        clock.advance(c.expected - 1);
        EXPECT_TRUE(session.endStep().isArmed());
        clock.advance(1);
        EXPECT_FALSE(session.endStep().isArmed());
        EXPECT_TRUE(session.showStep().isArmed());
        session.stopCycle();
    }
}

TEST_F(SessionCycleTest, PauseAndResumeMidSentenceLoseAndDoubleNoRepeat)
{
    session.setRepeatTimes(2);
    useSet({ { QStringLiteral("One."), QStringLiteral("一。") }, { QStringLiteral("Two."), QStringLiteral("二。") } });
    run(10); // One, speaking
    togglePause();
    clock.advance(60000);
    EXPECT_EQ(shown.size(), 1);
    togglePause();
    clock.advance(2500 + 500); // the end step has run; paused in the pause before the second showing
    togglePause();
    clock.advance(60000);
    EXPECT_EQ(shown.size(), 1);
    togglePause();
    clock.advance(1000 + 2500 + 1000 + 2500 + 1000);
    EXPECT_EQ(shownLines(),
        QStringList(
            { QStringLiteral("One."), QStringLiteral("One."), QStringLiteral("Two."), QStringLiteral("Two.") }));
}

TEST_F(SessionCycleTest, PauseHandledWhileASentenceIsShownHoldsTheCycle)
{
    useSet({ { QStringLiteral("One."), QStringLiteral("一。") }, { QStringLiteral("Two."), QStringLiteral("二。") } });
    // The pause arrives while the show step lets pending events run.
    QMetaObject::invokeMethod(
        &session,
        [this] {
            togglePause();
        },
        Qt::QueuedConnection);
    run(10);
    ASSERT_TRUE(session.switches().isOn(StudySwitches::Pause));
    EXPECT_FALSE(session.endStep().isArmed());
    clock.advance(60000);
    EXPECT_EQ(shown.size(), 1);
    // Resuming shows the interrupted sentence again; its repeat was not counted.
    togglePause();
    clock.advance(10 + 2500 + 1000);
    EXPECT_EQ(shownLines(), QStringList({ QStringLiteral("One."), QStringLiteral("One."), QStringLiteral("Two.") }));
}

TEST_F(SessionCycleTest, ChineseReadingAddsItsPauseAndReadsTheLine)
{
    session.switches().set(StudySwitches::ReadChinese, true);
    useSet({ { QStringLiteral("Hello, Tom."), QStringLiteral("你好，Tom。") },
        { QStringLiteral("Bye."), QStringLiteral("再见（回头-见）(好)") } });
    run(10 + 2500);
    EXPECT_EQ(view.chineseSpoken, QStringList { QStringLiteral("你好，Tom。") });
    EXPECT_EQ(session.showStep().Interval(), 1000 + 4750);
    clock.advance(5750 + 2500);
    EXPECT_EQ(view.chineseSpoken.last(), QStringLiteral("再见,回头见,好"));

    // Reading off: only the read interval, and nothing is read.
    session.switches().set(StudySwitches::ReadChinese, false);
    const qsizetype read = view.chineseSpoken.size();
    clock.advance(session.showStep().Interval() + 2500);
    EXPECT_EQ(session.showStep().Interval(), 1000);
    EXPECT_EQ(view.chineseSpoken.size(), read);
}

TEST_F(SessionCycleTest, LessonSentencesShowNoChineseAndReadNone)
{
    session.switches().set(StudySwitches::ReadChinese, true);
    useSet({ { QStringLiteral("This is a book."), QStringLiteral("这是一本书。") } },
        QStringLiteral("课文\\Book 1"),
        QStringLiteral("Lesson 1"));
    run(10 + 2500);
    EXPECT_EQ(view.chinese, StudySession::LessonChineseLine);
    EXPECT_EQ(session.showStep().Interval(), 1000);
    EXPECT_TRUE(view.chineseSpoken.isEmpty());
}

TEST_F(SessionCycleTest, OwnLibrarySentencesArePlainText)
{
    useSet({ { QStringLiteral("My own line."), QStringLiteral("我自己的句子。") } }, OwnScene);
    run(10);
    EXPECT_EQ(view.english, QStringLiteral("My own line."));
    EXPECT_EQ(view.chinese, QStringLiteral("我自己的句子。"));
}

TEST_F(SessionCycleTest, RandomOrderPlaysEveryRecordOncePerOrder)
{
    session.setReadRandom(true);
    session.setRepeatTimes(2);
    session.switches().set(StudySwitches::ReadChinese, true);
    const QStringList lines { QStringLiteral("A."), QStringLiteral("B."), QStringLiteral("C."), QStringLiteral("D.") };
    QList<Sentence> set;
    for (const QString &line : lines)
        set.append({ line, QStringLiteral("甲") });
    useSet(set);
    session.RandomNumberGenerate(lines.size());
    PlayOrder::moveToRecord(session.sentences(), session.playOrder().at(0));
    const qint64 step = 2500 + 1000 + SentenceSpeech::ChineseReadingPause(QStringLiteral("甲"));
    run(10 + 15 * step);

    ASSERT_EQ(shown.size(), 16);
    for (int order = 0; order < 2; ++order) {
        QStringList seen;
        for (int i = 0; i < 4; ++i) {
            const int n = order * 8 + i * 2;
            EXPECT_EQ(shown[n].english, shown[n + 1].english);
            seen.append(shown[n].english);
            // The pause and the Chinese reading follow the last repeat as well.
            if (n + 2 < shown.size()) {
                EXPECT_EQ(shown[n + 2].at - shown[n + 1].at, step);
            }
        }
        seen.sort();
        EXPECT_EQ(seen, lines);
    }
}

TEST_F(SessionCycleTest, ReadIntervalZeroStillAdvances)
{
    change([](PlaybackOptions &options) {
        options.readInterval = 0;
    });
    useSet({ { QStringLiteral("First."), QStringLiteral("一") }, { QStringLiteral("Second."), QStringLiteral("二") } });
    run(10 + 2500 + 10 + 2500 + 10);
    EXPECT_EQ(
        shownLines(), QStringList({ QStringLiteral("First."), QStringLiteral("Second."), QStringLiteral("First.") }));
}

TEST_F(SessionCycleTest, RecordingFileNames)
{
    const QString record = DataFolder::filePath(QStringLiteral("Record"));
    struct Case
    {
        QString big;
        QString small;
        qint64 orderNo;
        QString english;
        QString expected;
    };
    const Case cases[] = {
        { QStringLiteral("日常生活"),
            QStringLiteral("Shopping!"),
            7,
            QStringLiteral("Can I help you? Yes, I'd like to buy a shirt."),
            QStringLiteral("/日常生活/Shopping/007Can I help you  Yes, I'd like .wav") },
        { QStringLiteral("日常生活"),
            QStringLiteral(" a.b "),
            1234,
            QStringLiteral("Hi!"),
            QStringLiteral("/日常生活/a b/1234Hi!.wav") },
        // OrderNo 0 (lessons, own scenes): the sentence's place in its set, here the first.
        { QStringLiteral("日常生活"),
            QStringLiteral("x"),
            0,
            QStringLiteral("a/b*c"),
            QStringLiteral("/日常生活/x/001a b c.wav") },
        { QStringLiteral("课文\\Book 1"),
            QStringLiteral("Lesson 2"),
            3,
            QStringLiteral("Short."),
            QStringLiteral("/课文/Book 1/Lesson 2/003Short .wav") },
        // Names from the library never lead out of the recordings folder.
        { QStringLiteral("..\\..\\etc"),
            QStringLiteral(".."),
            1,
            QStringLiteral("x"),
            QStringLiteral("/_/_/etc/_/001x.wav") },
        { QStringLiteral("a/../b"),
            QStringLiteral("c/d"),
            1,
            QStringLiteral("x"),
            QStringLiteral("/a .. b/c d/001x.wav") },
        // Names too long for the file system are cut to 255 bytes between whole characters.
        { QString(100, QChar(0x8BFE)),
            QStringLiteral("x") + QString(100, QChar(0x957F)),
            2,
            QStringLiteral("x"),
            QLatin1Char('/') + QString(85, QChar(0x8BFE)) + QStringLiteral("/x") + QString(84, QChar(0x957F))
                + QStringLiteral("/002x.wav") },
    };
    for (const Case &c : cases) {
        const QList<QVariantList> rows { { c.orderNo,
            c.big,
            c.small,
            QVariant(ModPublic::ScrambleText(c.english)),
            QVariant(),
            QVariant(),
            QVariant() } };
        session.playScene({ c.big, c.small, sentenceSet(rows), QString(), false });
        // The name does not follow the displayed line, which the phonetic line pads with blanks.
        view.english = QStringLiteral("Padded   line   shown");
        EXPECT_EQ(session.GetRecordFileName(), record + c.expected) << qPrintable(c.english);
    }
}

TEST_F(SessionCycleTest, VoiceClipPathIsTheCurrentSetsClipInTheVoiceFolder)
{
    session.setScene(QStringLiteral("真人语音\\Set A"), session.smallScene());
    session.setVoiceFile(QStringLiteral("a.wav"));
    EXPECT_EQ(session.VoiceClipPath(), DataFolder::filePath(QStringLiteral("voice")) + QStringLiteral("/Set A/a.wav"));
}

} // namespace
