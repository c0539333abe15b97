// The sentence cycle in virtual time: what is shown, who speaks, how long each step waits, repeats, the advance,
// and the recorded voice, the learner's recordings and the background music it plays.

#include "library/PlayOrder.h"
#include "mainwindow/BackgroundMusic.h"
#include "mainwindow/MainWindowFixture.h"
#include "mainwindow/SentenceSpeech.h"
#include "platform/DataFolder.h"
#include "platform/Runtime.h"
#include "platform/Timer.h"
#include "platform/characters/Character.h"
#include "platform/sound/WaveFile.h"
#include "shell/CommandMenuWindow.h"
#include "startup/ModPublic.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QTextEdit>

#include <algorithm>
#include <gtest/gtest.h>

namespace {

const QString OrdinaryScene = QStringLiteral("日常生活");
const QString OwnScene = QStringLiteral("自定义\\我的场景");

struct Sentence
{
    QString english;
    QString chinese;
    QVariant voiceFrom = {};
    QVariant voiceEnd = {};
};

// What a show step left behind: the line shown, who spoke it, and how long the end step waits.
struct Shown
{
    qint64 at = 0;
    QString english;
    QString speaker;
    qint64 speakingMs = 0;
};

struct CycleTest : MainWindowFixture
{
    frmMarvolen *main = nullptr;
    QList<Shown> shown;

    frmMarvolen &startStopped()
    {
        writeConfig({ { QStringLiteral("Options/DispCartoon"), QStringLiteral("0") },
            { QStringLiteral("Options/DispTips"), QStringLiteral("0") },
            { QStringLiteral("Options/AutoSave"), QStringLiteral("0") } });
        main = &start();
        // The test owns the cycle from here on: the scene the start-up opened is replaced by the test's own set.
        inside(main).showStep->setEnabled(false);
        inside(main).endStep->setEnabled(false);
        inside(main).DispCartoon = false;
        inside(main).ReadAloud = true;
        inside(main).ReadRandom = false;
        inside(main).ReadRecordFirst = false;
        inside(main).Speed = 140;
        inside(main).ReadInterval = 1;
        inside(main).RepeatTimes = 1;
        inside(main).RepeatCount = 0;
        inside(main).CurrentSpeaker.clear();
        CommandMenuWindow &about = form<CommandMenuWindow>();
        about.findChild<QAction *>(QStringLiteral("mnuReadChinese"))->setChecked(false);
        about.findChild<QAction *>(QStringLiteral("mnuHideCartoon"))->setChecked(false);
        for (Character *c : { inside(main).Character1.data(), inside(main).Character2.data() }) {
            if (c)
                c->Stop();
        }
        QObject::connect(inside(main).showStep, &Timer::timeout, main, [this] {
            shown.append({ clock.msecs(),
                inside(main).lblsentence[0]->text(),
                inside(main).CurrentSpeaker,
                inside(main).endStep->Enabled() ? inside(main).endStep->Interval() : -1 });
        });
        return *main;
    }

    // The set the cycle plays: texts scrambled as the libraries store them, plain for the learner's own scenes.
    void useSet(const QList<Sentence> &sentences,
        const QString &bigScene = OrdinaryScene,
        const QString &smallScene = QStringLiteral("Shopping!"))
    {
        const bool plain = bigScene.startsWith(QStringLiteral("自定义\\"));
        QList<QVariantList> rows;
        qint64 orderNo = 1;
        for (const Sentence &s : sentences) {
            const QVariant english = plain ? QVariant(s.english) : QVariant(ModPublic::ScrambleText(s.english));
            const QVariant chinese = plain ? QVariant(s.chinese) : QVariant(ModPublic::ScrambleText(s.chinese));
            rows.append({ orderNo++, bigScene, smallScene, english, chinese, s.voiceFrom, s.voiceEnd });
        }
        inside(main).rsSentence = RecordSet({ QStringLiteral("OrderNo"),
                                                QStringLiteral("ChineseBigScene"),
                                                QStringLiteral("ChineseSmallScene"),
                                                QStringLiteral("English"),
                                                QStringLiteral("Chinese"),
                                                QStringLiteral("Voicefrom"),
                                                QStringLiteral("VoiceEnd") },
            rows);
        inside(main).rsSentence.MoveFirst();
        inside(main).CurrentBigScene = bigScene;
        inside(main).CurrentSmallScene = smallScene;
        inside(main).VoiceFile.clear();
    }

    // Lets ms of virtual time pass; what a character starts to say is heard to its end within 50 ms.
    void advance(qint64 ms)
    {
        while (ms > 0) {
            const qint64 step = std::min<qint64>(ms, 50);
            clock.advance(step);
            characterVoice.finishSpeaking();
            ms -= step;
        }
    }

    // Arms the cycle as the sentence steps do and lets ms of virtual time pass.
    void run(qint64 ms)
    {
        inside(main).showStep->setInterval(10);
        inside(main).showStep->setEnabled(true);
        advance(ms);
    }

    QStringList shownLines() const
    {
        QStringList lines;
        for (const Shown &s : shown)
            lines.append(s.english);
        return lines;
    }

    FakeSpeechVoice *englishVoice() const { return qobject_cast<FakeSpeechVoice *>(main->EngVoice()); }
    FakeSpeechVoice *chineseVoice() const { return qobject_cast<FakeSpeechVoice *>(main->Voice()); }

    static void writeWave(const QString &path, qint64 ms)
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        PcmAudio audio;
        audio.sampleRate = 8000;
        audio.channels = 1;
        audio.samples.assign(static_cast<size_t>(ms * 8), 0.0f);
        ASSERT_TRUE(WaveFile::write(path, audio, 8000, 16, 1));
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

TEST_F(CycleTest, PlaysEachSentenceRepeatTimesThenAdvancesAndWraps)
{
    startStopped();
    inside(main).RepeatTimes = 2;
    inside(main).ReadInterval = 1;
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
    EXPECT_EQ(inside(main).lblsentence[1]->text(), QStringLiteral("你好。"));
    // Without characters the hidden Character1 speaks every time, with the speed tag only.
    for (const Shown &s : shown)
        EXPECT_EQ(s.speaker, QStringLiteral("Character1"));
    EXPECT_TRUE(characterVoice.spoken().contains(QStringLiteral("How are you?")));
}

TEST_F(CycleTest, StarterSceneCyclesFromTheStart)
{
    writeConfig({ { QStringLiteral("Options/DispCartoon"), QStringLiteral("0") },
        { QStringLiteral("Options/DispTips"), QStringLiteral("0") },
        { QStringLiteral("Options/RepeatTimes"), QStringLiteral("2") } });
    main = &start();
    QStringList lines;
    QObject::connect(inside(main).showStep, &Timer::timeout, main, [this, &lines] {
        lines.append(inside(main).lblsentence[0]->text());
    });
    advance(60000);
    // The opened scene's sentences, each shown twice, one after the other.
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines[0], lines[1]);
    EXPECT_EQ(lines[2], lines[3]);
    EXPECT_NE(lines[1], lines[2]);
    EXPECT_FALSE(lines[0].contains(QStringLiteral("问候语")));
}

TEST_F(CycleTest, CharactersTakeTurnsRepeatsIncluded)
{
    startStopped();
    inside(main).DispCartoon = true;
    inside(main).RepeatTimes = 3;
    useSet({ { QStringLiteral("Good morning."), QStringLiteral("早上好。") },
        { QStringLiteral("Good night."), QStringLiteral("晚安。") } });
    run(10 + 3 * 3500);

    ASSERT_EQ(shown.size(), 4);
    EXPECT_EQ(shown[0].speaker, QStringLiteral("Character1"));
    EXPECT_EQ(shown[1].speaker, QStringLiteral("Character2"));
    EXPECT_EQ(shown[2].speaker, QStringLiteral("Character1"));
    EXPECT_EQ(shown[3].speaker, QStringLiteral("Character2"));
    EXPECT_EQ(shown[2].english, QStringLiteral("Good morning."));
    EXPECT_EQ(shown[3].english, QStringLiteral("Good night."));
    EXPECT_FALSE(inside(main).Character2Request.isNull());
    advance(2000);
    EXPECT_EQ(characterVoice.spoken().last(), QStringLiteral("Good night."));
}

TEST_F(CycleTest, SpeakingTimeIsComputedInFullWidth)
{
    startStopped();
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
        inside(main).Speed = c.speed;
        useSet({ { QString(c.length, QLatin1Char('a')), QStringLiteral("啊") } });
        run(10);
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown[0].speakingMs, c.expected) << c.speed << " " << c.length;
        // The end step comes when the whole time has passed, not before.
        advance(c.expected - 1);
        EXPECT_TRUE(inside(main).endStep->isArmed());
        advance(1);
        EXPECT_FALSE(inside(main).endStep->isArmed());
        EXPECT_TRUE(inside(main).showStep->isArmed());
        inside(main).showStep->setEnabled(false);
    }
}

TEST_F(CycleTest, EnglishVoiceSpeaksForNamedCharactersAndFallsSilentOnPause)
{
    startStopped();
    ASSERT_TRUE(inside(main).Character1);
    inside(main).SapiVoiceCharacters = QLatin1Char(',') + inside(main).Character1->Name().toLower() + QLatin1Char(',');
    useSet({ { QStringLiteral("A: Hello there/everyone"), QStringLiteral("大家好") } });
    run(10);
    ASSERT_TRUE(englishVoice());
    EXPECT_EQ(englishVoice()->spoken(), QStringList { QStringLiteral(" Hello there everyone") });
    EXPECT_TRUE(englishVoice()->isSpeaking());

    form<CommandMenuWindow>().mnuPause_Click();
    EXPECT_FALSE(englishVoice()->isSpeaking());
    form<CommandMenuWindow>().mnuPause_Click();

    // Reading aloud off: the English voice stays silent, and so does the character.
    inside(main).ReadAloud = false;
    const qsizetype characterLines = characterVoice.spoken().size();
    shown.clear();
    run(10);
    EXPECT_EQ(englishVoice()->spoken().size(), 1);
    EXPECT_EQ(characterVoice.spoken().size(), characterLines);
}

TEST_F(CycleTest, ASentenceCannotUnsilenceTheCharacter)
{
    startStopped();
    inside(main).ReadAloud = false;
    useSet({ { QStringLiteral("\\Vol=65535\\Shout"), QStringLiteral("喊") } });
    run(10 + 1000);
    EXPECT_TRUE(characterVoice.spoken().filter(QStringLiteral("Shout")).isEmpty());
    // Reading aloud: the same line is heard, as words.
    inside(main).ReadAloud = true;
    inside(main).endStep->setEnabled(false);
    run(10 + 1000);
    EXPECT_TRUE(characterVoice.spoken().contains(QStringLiteral(" Vol=65535 Shout")));
}

TEST_F(CycleTest, PauseAndResumeMidSentenceLoseAndDoubleNoRepeat)
{
    startStopped();
    inside(main).RepeatTimes = 2;
    useSet({ { QStringLiteral("One."), QStringLiteral("一。") }, { QStringLiteral("Two."), QStringLiteral("二。") } });
    run(10); // One, speaking
    CommandMenuWindow &about = form<CommandMenuWindow>();
    about.mnuPause_Click();
    advance(60000);
    EXPECT_EQ(shown.size(), 1);
    about.mnuPause_Click();
    advance(2500 + 500); // the end step has run; paused in the pause before the second showing
    about.mnuPause_Click();
    advance(60000);
    EXPECT_EQ(shown.size(), 1);
    about.mnuPause_Click();
    advance(1000 + 2500 + 1000 + 2500 + 1000);
    EXPECT_EQ(shownLines(),
        QStringList(
            { QStringLiteral("One."), QStringLiteral("One."), QStringLiteral("Two."), QStringLiteral("Two.") }));
}

TEST_F(CycleTest, PauseHandledWhileASentenceIsShownHoldsTheCycle)
{
    startStopped();
    useSet({ { QStringLiteral("One."), QStringLiteral("一。") }, { QStringLiteral("Two."), QStringLiteral("二。") } });
    // The click arrives while the show step lets pending events run.
    CommandMenuWindow &about = form<CommandMenuWindow>();
    QMetaObject::invokeMethod(
        &about,
        [&about] {
            about.mnuPause_Click();
        },
        Qt::QueuedConnection);
    run(10);
    ASSERT_TRUE(about.findChild<QAction *>(QStringLiteral("mnuPause"))->isChecked());
    EXPECT_FALSE(inside(main).endStep->isArmed());
    advance(60000);
    EXPECT_EQ(shown.size(), 1);
    // Resuming shows the interrupted sentence again; its repeat was not counted.
    about.mnuPause_Click();
    advance(10 + 2500 + 1000);
    EXPECT_EQ(shownLines(), QStringList({ QStringLiteral("One."), QStringLiteral("One."), QStringLiteral("Two.") }));
}

TEST_F(CycleTest, ChineseReadingAddsItsPauseAndReadsTheLine)
{
    startStopped();
    inside(main).ReadInterval = 1;
    form<CommandMenuWindow>().findChild<QAction *>(QStringLiteral("mnuReadChinese"))->setChecked(true);
    useSet({ { QStringLiteral("Hello, Tom."), QStringLiteral("你好，Tom。") },
        { QStringLiteral("Bye."), QStringLiteral("再见（回头-见）(好)") } });
    run(10 + 2500);
    ASSERT_TRUE(chineseVoice());
    EXPECT_EQ(chineseVoice()->spoken(), QStringList { QStringLiteral("你好，Tom。") });
    EXPECT_EQ(inside(main).showStep->Interval(), 1000 + 4750);
    advance(5750 + 2500);
    EXPECT_EQ(chineseVoice()->spoken().last(), QStringLiteral("再见,回头见,好"));

    // Reading off: only the read interval, and nothing is read.
    form<CommandMenuWindow>().findChild<QAction *>(QStringLiteral("mnuReadChinese"))->setChecked(false);
    const qsizetype read = chineseVoice()->spoken().size();
    advance(inside(main).showStep->Interval() + 2500);
    EXPECT_EQ(inside(main).showStep->Interval(), 1000);
    EXPECT_EQ(chineseVoice()->spoken().size(), read);
}

TEST_F(CycleTest, LessonSentencesShowNoChineseAndReadNone)
{
    startStopped();
    form<CommandMenuWindow>().findChild<QAction *>(QStringLiteral("mnuReadChinese"))->setChecked(true);
    useSet({ { QStringLiteral("This is a book."), QStringLiteral("这是一本书。") } },
        QStringLiteral("课文\\Book 1"),
        QStringLiteral("Lesson 1"));
    run(10 + 2500);
    EXPECT_EQ(inside(main).lblsentence[1]->text(), frmMarvolen::LessonChineseLine);
    EXPECT_EQ(inside(main).showStep->Interval(), 1000);
    EXPECT_TRUE(chineseVoice()->spoken().isEmpty());
}

TEST_F(CycleTest, OwnLibrarySentencesArePlainText)
{
    startStopped();
    useSet({ { QStringLiteral("My own line."), QStringLiteral("我自己的句子。") } }, OwnScene);
    run(10);
    EXPECT_EQ(inside(main).lblsentence[0]->text(), QStringLiteral("My own line."));
    EXPECT_EQ(inside(main).lblsentence[1]->text(), QStringLiteral("我自己的句子。"));
}

TEST_F(CycleTest, RandomOrderPlaysEveryRecordOncePerOrder)
{
    startStopped();
    inside(main).ReadRandom = true;
    inside(main).RepeatTimes = 2;
    form<CommandMenuWindow>().findChild<QAction *>(QStringLiteral("mnuReadChinese"))->setChecked(true);
    const QStringList lines { QStringLiteral("A."), QStringLiteral("B."), QStringLiteral("C."), QStringLiteral("D.") };
    QList<Sentence> set;
    for (const QString &line : lines)
        set.append({ line, QStringLiteral("甲") });
    useSet(set);
    main->RandomNumberGenerate(lines.size());
    PlayOrder::moveToRecord(inside(main).rsSentence, main->playOrder().at(0));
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

TEST_F(CycleTest, ReadIntervalZeroStillAdvances)
{
    startStopped();
    inside(main).ReadInterval = 0;
    useSet({ { QStringLiteral("First."), QStringLiteral("一") }, { QStringLiteral("Second."), QStringLiteral("二") } });
    run(10 + 2500 + 10 + 2500 + 10);
    EXPECT_EQ(
        shownLines(), QStringList({ QStringLiteral("First."), QStringLiteral("Second."), QStringLiteral("First.") }));
}

TEST_F(CycleTest, EmptySetStopsTheCycleQuietly)
{
    startStopped();
    useSet({});
    run(10);
    EXPECT_FALSE(inside(main).showStep->isArmed());
    EXPECT_FALSE(inside(main).endStep->isArmed());
    inside(main).runEndStep();
    EXPECT_TRUE(inside(main).showStep->isArmed());
    advance(5000);
    EXPECT_FALSE(inside(main).showStep->isArmed());
    EXPECT_TRUE(main->GetRecordFileName().isEmpty());
    inside(main).rsSentence = RecordSet();
    run(10);
    EXPECT_FALSE(inside(main).endStep->isArmed());
}

TEST_F(CycleTest, HiddenCharactersAreParkedOffScreen)
{
    startStopped();
    ASSERT_TRUE(inside(main).Character1 && inside(main).Character2);
    form<CommandMenuWindow>().findChild<QAction *>(QStringLiteral("mnuHideCartoon"))->setChecked(true);
    inside(main).Character1->setLeft(200);
    inside(main).Character2->setLeft(400);
    useSet({ { QStringLiteral("Hi."), QStringLiteral("嗨") } });
    run(10);
    EXPECT_EQ(inside(main).Character1->Left(), -3200);
    EXPECT_EQ(inside(main).Character2->Left(), -3200);
    // Only Character1 is looked at.
    inside(main).Character2->setLeft(400);
    inside(main).endStep->setEnabled(false);
    run(10);
    EXPECT_EQ(inside(main).Character2->Left(), 400);
}

TEST_F(CycleTest, LearnersRecordingPlaysFirstAndSetsTheWait)
{
    startStopped();
    inside(main).ReadRecordFirst = true;
    useSet({ { QStringLiteral("Can I help you?"), QStringLiteral("要帮忙吗？") } });
    const QString recording = main->GetRecordFileName();
    writeWave(recording, 3000);
    const qsizetype before = characterVoice.spoken().size();
    run(10);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].speakingMs, 3000);
    EXPECT_TRUE(clips.isPlaying());
    // The character only shows the text: its own voice stays silent.
    advance(1000);
    EXPECT_EQ(characterVoice.spoken().size(), before);

    // Reading aloud off: nothing sounds, and the wait is still the recording's length.
    clips.stop();
    inside(main).ReadAloud = false;
    inside(main).endStep->setEnabled(false);
    run(10);
    EXPECT_EQ(shown.last().speakingMs, 3000);
    EXPECT_FALSE(clips.isPlaying());

    // Not asked for: the character speaks.
    inside(main).ReadAloud = true;
    inside(main).ReadRecordFirst = false;
    inside(main).endStep->setEnabled(false);
    run(10);
    EXPECT_EQ(shown.last().speakingMs, 2500);
    EXPECT_FALSE(clips.isPlaying());
}

TEST_F(CycleTest, RecordedVoiceClipWaitsForItsOwnLength)
{
    startStopped();
    useSet({ { QStringLiteral("Hi."), QStringLiteral("嗨"), 1000.0, 7000.0 } },
        QStringLiteral("真人语音\\Set A"),
        QStringLiteral("Unit 1"));
    inside(main).VoiceFile = QStringLiteral("a.wav");
    const QString clip = main->VoiceClipPath();
    EXPECT_EQ(clip, DataFolder::filePath(QStringLiteral("voice")) + QStringLiteral("/Set A/a.wav"));

    // A missing clip file: the character speaks and the wait is the estimate.
    run(10);
    EXPECT_EQ(shown.last().speakingMs, 2500);
    EXPECT_FALSE(clips.isPlaying());

    writeWave(clip, 8000);
    inside(main).endStep->setEnabled(false);
    run(10);
    EXPECT_EQ(shown.last().speakingMs, 6000);
    EXPECT_TRUE(clips.isPlaying());

    // Clip bounds but no clip file named: the set's folder is there, yet the character speaks the sentence.
    clips.stop();
    inside(main).VoiceFile.clear();
    const qsizetype before = characterVoice.spoken().size();
    inside(main).endStep->setEnabled(false);
    run(10);
    EXPECT_EQ(shown.last().speakingMs, 2500);
    EXPECT_FALSE(clips.isPlaying());
    advance(1000);
    EXPECT_GT(characterVoice.spoken().size(), before);
}

TEST_F(CycleTest, RecordingFileNames)
{
    startStopped();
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
        QList<QVariantList> rows { { c.orderNo, c.big, c.small, QVariant(ModPublic::ScrambleText(c.english)) } };
        inside(main).rsSentence = RecordSet({ QStringLiteral("OrderNo"),
                                                QStringLiteral("ChineseBigScene"),
                                                QStringLiteral("ChineseSmallScene"),
                                                QStringLiteral("English") },
            rows);
        inside(main).CurrentBigScene = c.big;
        inside(main).CurrentSmallScene = c.small;
        // The name does not follow the displayed line, which the phonetic line pads with blanks.
        inside(main).lblsentence[0]->setText(QStringLiteral("Padded   line   shown"));
        EXPECT_EQ(main->GetRecordFileName(), record + c.expected) << qPrintable(c.english);
    }
}

TEST_F(CycleTest, VoiceClipPathIsTheCurrentSetsClipInTheVoiceFolder)
{
    startStopped();
    inside(main).CurrentBigScene = QStringLiteral("真人语音\\Set A");
    inside(main).VoiceFile = QStringLiteral("a.wav");
    EXPECT_EQ(main->VoiceClipPath(), DataFolder::filePath(QStringLiteral("voice")) + QStringLiteral("/Set A/a.wav"));
}

TEST_F(CycleTest, LineThatFitsNeedsNoMarqueeAndTheMarqueeStepScrolls)
{
    startStopped();
    useSet({ { QStringLiteral("Hi."), QStringLiteral("嗨") } });
    run(10);
    EXPECT_FALSE(inside(main).tmrMoveSentence->Enabled());
    EXPECT_EQ(inside(main).tmrMoveSentence->Interval(), 0);

    // Each marquee step moves the line 300 twips left and widens it as much, until it is far past its text.
    QLabel *line = inside(main).lblsentence[0];
    const double left = frmMarvolen::controlLeft(line);
    const double right = left + Runtime::pixelsToTwipsX(line->width());
    inside(main).tmrMoveSentence->setEnabled(true);
    inside(main).tmrMoveSentence_Timer();
    EXPECT_EQ(inside(main).tmrMoveSentence->Interval(), 200);
    EXPECT_NEAR(frmMarvolen::controlLeft(line), left - 300, Runtime::twipsPerPixelX());
    EXPECT_NEAR(
        frmMarvolen::controlLeft(line) + Runtime::pixelsToTwipsX(line->width()), right, 2 * Runtime::twipsPerPixelX());
    EXPECT_EQ(inside(main).lblsentence[2]->x(), line->x());
    EXPECT_EQ(inside(main).txtlblSentence0->width(), line->width());
    advance(200 * 60);
    EXPECT_FALSE(inside(main).tmrMoveSentence->Enabled());
    EXPECT_GT(Runtime::pixelsToTwipsX(line->width()), line->text().size() * 121.0 + 5000);
}

TEST_F(CycleTest, MusicRepeatsOrMovesToTheNextTrackAndStops)
{
    frmMarvolen &m = startStopped();
    CommandMenuWindow &about = form<CommandMenuWindow>();
    ASSERT_GE(m.music().MusicCount(), 2);
    about.findChild<QAction *>(QStringLiteral("mnuSequencePlayMusic"))->setChecked(true);
    m.music().setMusicIndex(m.music().MusicCount() - 1);
    m.music().PlayMusic();
    EXPECT_TRUE(music.isPlaying());
    emit music.finished();
    EXPECT_EQ(m.music().MusicIndex(), m.music().MusicCount());
    emit music.finished();
    EXPECT_EQ(m.music().MusicIndex(), 1);
    EXPECT_TRUE(music.isPlaying());

    // Not in sequence: the same track again.
    about.findChild<QAction *>(QStringLiteral("mnuSequencePlayMusic"))->setChecked(false);
    emit music.finished();
    EXPECT_EQ(m.music().MusicIndex(), 1);
    EXPECT_TRUE(music.isPlaying());

    m.music().StopMusic();
    EXPECT_FALSE(music.isPlaying());

    // No track chosen yet: the first one plays.
    m.music().setMusicIndex(0);
    m.music().PlayMusic();
    EXPECT_EQ(m.music().MusicIndex(), 1);
    EXPECT_TRUE(music.isPlaying());
    EXPECT_TRUE(prompt.shown().isEmpty());
}

} // namespace
