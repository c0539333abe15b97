// The sentence cycle as the floating window plays it, in virtual time: who speaks and what is heard, the characters
// taking turns and put away, the marquee, the recorded voice, the learner's recordings and the background music.
// The cycle's own order, timing and pausing are the study session's (StudySessionCycleTest).

#include "mainwindow/BackgroundMusic.h"
#include "mainwindow/MainWindowFixture.h"
#include "mainwindow/SentenceSetFixture.h"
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
        StudySession &session = main->session();
        session.stopCycle();
        session.setCharactersShown(false);
        session.setPlaybackOptions({ .repeatTimes = 1,
            .readInterval = 1,
            .speed = 140,
            .readAloud = true,
            .readRandom = false,
            .readRecordFirst = false,
            .showTranslation = session.showsTranslation() });
        session.forgetSentenceProgress();
        main->characters().setCurrentSpeaker(QString());
        CommandMenuWindow &about = form<CommandMenuWindow>();
        about.findChild<QAction *>(QStringLiteral("mnuReadChinese"))->setChecked(false);
        about.findChild<QAction *>(QStringLiteral("mnuHideCartoon"))->setChecked(false);
        for (Character *c : { main->characters().character1(), main->characters().character2() }) {
            if (c)
                c->Stop();
        }
        QObject::connect(&session.showStep(), &Timer::timeout, main, [this] {
            shown.append({ clock.msecs(),
                inside(main).lblsentence[0]->text(),
                main->characters().currentSpeaker(),
                main->session().endStep().Enabled() ? main->session().endStep().Interval() : -1 });
        });
        return *main;
    }

    // The set the cycle plays: texts scrambled as the libraries store them, plain for the learner's own scenes.
    void useSet(const QList<Sentence> &sentences,
        const QString &bigScene = OrdinaryScene,
        const QString &smallScene = QStringLiteral("Shopping!"))
    {
        main->session().sentences() = storedSentenceSet(sentences, bigScene, smallScene);
        main->session().sentences().MoveFirst();
        main->session().setScene(bigScene, smallScene);
        main->session().setVoiceFile(QString());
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
        main->session().startShowStep(10);
        advance(ms);
    }

    // The end step stops; the show step stays as it is.
    void stopEndStep() { main->session().setCycleSteps({ main->session().cycleSteps().showStep, false }); }

    FakeSpeechVoice *englishVoice() const { return qobject_cast<FakeSpeechVoice *>(main->EngVoice()); }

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

TEST_F(CycleTest, WithoutCharactersTheHiddenCharacter1SpeaksEveryTime)
{
    startStopped();
    main->session().setRepeatTimes(2);
    useSet({ { QStringLiteral("Hello."), QStringLiteral("你好。") },
        { QStringLiteral("How are you?"), QStringLiteral("你好吗？") },
        { QStringLiteral("Fine, thanks."), QStringLiteral("很好，谢谢。") } });
    run(10 + 7 * 3500);

    ASSERT_EQ(shown.size(), 8);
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
    QObject::connect(&main->session().showStep(), &Timer::timeout, main, [this, &lines] {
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
    main->session().setCharactersShown(true);
    main->session().setRepeatTimes(3);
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
    EXPECT_FALSE(main->characters().character2Request().isNull());
    advance(2000);
    EXPECT_EQ(characterVoice.spoken().last(), QStringLiteral("Good night."));
}

TEST_F(CycleTest, EnglishVoiceSpeaksForNamedCharactersAndFallsSilentOnPause)
{
    startStopped();
    ASSERT_TRUE(main->characters().character1());
    main->characters().setEnglishVoiceCharacters(
        QLatin1Char(',') + main->characters().character1()->Name().toLower() + QLatin1Char(','));
    useSet({ { QStringLiteral("A: Hello there/everyone"), QStringLiteral("大家好") } });
    run(10);
    ASSERT_TRUE(englishVoice());
    EXPECT_EQ(englishVoice()->spoken(), QStringList { QStringLiteral(" Hello there everyone") });
    EXPECT_TRUE(englishVoice()->isSpeaking());

    form<CommandMenuWindow>().mnuPause_Click();
    EXPECT_FALSE(englishVoice()->isSpeaking());
    form<CommandMenuWindow>().mnuPause_Click();

    // Reading aloud off: the English voice stays silent, and so does the character.
    main->session().setReadAloud(false);
    const qsizetype characterLines = characterVoice.spoken().size();
    shown.clear();
    run(10);
    EXPECT_EQ(englishVoice()->spoken().size(), 1);
    EXPECT_EQ(characterVoice.spoken().size(), characterLines);
}

TEST_F(CycleTest, ASentenceCannotUnsilenceTheCharacter)
{
    startStopped();
    main->session().setReadAloud(false);
    useSet({ { QStringLiteral("\\Vol=65535\\Shout"), QStringLiteral("喊") } });
    run(10 + 1000);
    EXPECT_TRUE(characterVoice.spoken().filter(QStringLiteral("Shout")).isEmpty());
    // Reading aloud: the same line is heard, as words.
    main->session().setReadAloud(true);
    stopEndStep();
    run(10 + 1000);
    EXPECT_TRUE(characterVoice.spoken().contains(QStringLiteral(" Vol=65535 Shout")));
}

TEST_F(CycleTest, EmptySetStopsTheCycleQuietly)
{
    startStopped();
    useSet({});
    run(10);
    EXPECT_FALSE(main->session().showStep().isArmed());
    EXPECT_FALSE(main->session().endStep().isArmed());
    main->session().runEndStep();
    EXPECT_TRUE(main->session().showStep().isArmed());
    advance(5000);
    EXPECT_FALSE(main->session().showStep().isArmed());
    EXPECT_TRUE(main->GetRecordFileName().isEmpty());
    main->session().sentences() = RecordSet();
    run(10);
    EXPECT_FALSE(main->session().endStep().isArmed());
}

TEST_F(CycleTest, HiddenCharactersAreParkedOffScreen)
{
    startStopped();
    ASSERT_TRUE(main->characters().character1() && main->characters().character2());
    form<CommandMenuWindow>().findChild<QAction *>(QStringLiteral("mnuHideCartoon"))->setChecked(true);
    main->characters().character1()->setLeft(200);
    main->characters().character2()->setLeft(400);
    useSet({ { QStringLiteral("Hi."), QStringLiteral("嗨") } });
    run(10);
    EXPECT_EQ(main->characters().character1()->Left(), -3200);
    EXPECT_EQ(main->characters().character2()->Left(), -3200);
    // Only Character1 is looked at.
    main->characters().character2()->setLeft(400);
    stopEndStep();
    run(10);
    EXPECT_EQ(main->characters().character2()->Left(), 400);
}

TEST_F(CycleTest, LearnersRecordingPlaysFirstAndSetsTheWait)
{
    startStopped();
    main->session().setReadRecordFirst(true);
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
    main->session().setReadAloud(false);
    stopEndStep();
    run(10);
    EXPECT_EQ(shown.last().speakingMs, 3000);
    EXPECT_FALSE(clips.isPlaying());

    // Not asked for: the character speaks.
    main->session().setReadAloud(true);
    main->session().setReadRecordFirst(false);
    stopEndStep();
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
    main->session().setVoiceFile(QStringLiteral("a.wav"));
    const QString clip = main->VoiceClipPath();
    EXPECT_EQ(clip, DataFolder::filePath(QStringLiteral("voice")) + QStringLiteral("/Set A/a.wav"));

    // A missing clip file: the character speaks and the wait is the estimate.
    run(10);
    EXPECT_EQ(shown.last().speakingMs, 2500);
    EXPECT_FALSE(clips.isPlaying());

    writeWave(clip, 8000);
    stopEndStep();
    run(10);
    EXPECT_EQ(shown.last().speakingMs, 6000);
    EXPECT_TRUE(clips.isPlaying());

    // Clip bounds but no clip file named: the set's folder is there, yet the character speaks the sentence.
    clips.stop();
    main->session().setVoiceFile(QString());
    const qsizetype before = characterVoice.spoken().size();
    stopEndStep();
    run(10);
    EXPECT_EQ(shown.last().speakingMs, 2500);
    EXPECT_FALSE(clips.isPlaying());
    advance(1000);
    EXPECT_GT(characterVoice.spoken().size(), before);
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
