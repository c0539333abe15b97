// The study session without any window: the sentence cycle in virtual time with a fake view, stepping through the
// set, pausing, holds, and the settings it reads and writes.

#include "mainwindow/StudySession.h"

#include "library/PlayOrder.h"
#include "mainwindow/SentenceSetFixture.h"
#include "mainwindow/SentenceSpeech.h"
#include "mainwindow/StudySessionFixture.h"
#include "platform/Clock.h"
#include "platform/Timer.h"
#include "startup/ModPublic.h"
#include "startup/Settings.h"
#include "support/TempDataFolder.h"

#include <QSet>
#include <QSignalSpy>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

const QString Scene = QStringLiteral("日常生活");
const QString SmallScene = QStringLiteral("Shopping!");

struct StudySessionTest : SessionOnVirtualClock
{
    // A set of sentences "One.", "Two." ... of the ordinary library, current on its first one.
    void useSet(int count)
    {
        static const QStringList Words { QStringLiteral("One."),
            QStringLiteral("Two."),
            QStringLiteral("Three."),
            QStringLiteral("Four."),
            QStringLiteral("Five.") };
        QList<QVariantList> rows;
        for (int i = 0; i < count; ++i) {
            rows.append({ i + 1,
                Scene,
                SmallScene,
                ModPublic::ScrambleText(Words.at(i)),
                ModPublic::ScrambleText(QStringLiteral("句%1").arg(i + 1)),
                QVariant(),
                QVariant() });
        }
        session.playScene({ Scene, SmallScene, sentenceSet(rows), QString(), false });
    }

    void useOptions(int repeatTimes, bool readRandom)
    {
        session.setPlaybackOptions({ .repeatTimes = repeatTimes,
            .readInterval = 1,
            .speed = 140,
            .readAloud = true,
            .readRandom = readRandom,
            .readRecordFirst = false,
            .showTranslation = true });
    }

    // A short sentence is spoken for 2.5 s, then the interval of 1 s: one showing every 3.5 s.
    static constexpr qint64 Showing = 3500;
};

TEST_F(StudySessionTest, ASetPlaysInOrderWithItsRepeatsAndComesRoundAgain)
{
    useOptions(2, false);
    useSet(3);
    session.startShowStep(10);
    clock.advance(10 + 6 * Showing);
    EXPECT_EQ(view.shown,
        QStringList({ QStringLiteral("One."),
            QStringLiteral("One."),
            QStringLiteral("Two."),
            QStringLiteral("Two."),
            QStringLiteral("Three."),
            QStringLiteral("Three."),
            QStringLiteral("One.") }));
    EXPECT_EQ(view.chinese, QStringLiteral("句1"));
}

TEST_F(StudySessionTest, ASetAtRandomPlaysEverySentenceOnceARoundWithItsRepeats)
{
    useOptions(2, true);
    useSet(5);
    session.RandomNumberGenerate(5);
    PlayOrder::moveToRecord(session.sentences(), session.playOrder().at(0));
    session.startShowStep(10);
    clock.advance(10 + 9 * Showing);
    ASSERT_EQ(view.shown.size(), 10);
    QSet<QString> round;
    for (qsizetype i = 0; i < view.shown.size(); i += 2) {
        EXPECT_EQ(view.shown.at(i), view.shown.at(i + 1)) << "each sentence is shown twice in a row";
        round.insert(view.shown.at(i));
    }
    EXPECT_EQ(round.size(), 5);
}

TEST_F(StudySessionTest, ReadingChineseReadsTheLineAfterTheSentenceAndWaitsForIt)
{
    useOptions(1, false);
    useSet(2);
    session.switches().set(StudySwitches::ReadChinese, true);
    session.startShowStep(10);
    clock.advance(10 + 2500);
    EXPECT_EQ(view.chineseSpoken, QStringList({ QStringLiteral("句1") }));
    const qint64 reading = SentenceSpeech::ChineseReadingPause(QStringLiteral("句1"));
    ASSERT_GT(reading, 0);
    clock.advance(1000 + reading - 1);
    EXPECT_EQ(view.shown.size(), 1);
    clock.advance(1);
    EXPECT_EQ(view.shown, QStringList({ QStringLiteral("One."), QStringLiteral("Two.") }));

    // A step to another sentence, while the Chinese line is read, shows that sentence next; no end step is left.
    session.switches().set(StudySwitches::ReadChinese, true);
    session.NextSentence();
    EXPECT_EQ(session.cycleSteps().showStep, true);
    EXPECT_EQ(session.cycleSteps().endStep, false);
}

TEST_F(StudySessionTest, APauseKeepsTheStepItPausedAndResumesIt)
{
    useOptions(1, false);
    useSet(2);
    session.startShowStep(10);
    clock.advance(10 + 1000); // "One." is being spoken: the end step counts down
    ASSERT_EQ(session.cycleSteps().endStep, true);
    session.pause();
    EXPECT_FALSE(session.cycleSteps().showStep || session.cycleSteps().endStep);
    clock.advance(60000);
    EXPECT_EQ(view.shown, QStringList({ QStringLiteral("One.") }));

    // The end step goes on, so "One." is not shown again: its showing counted.
    session.resume();
    EXPECT_EQ(session.cycleSteps().showStep, false);
    EXPECT_EQ(session.cycleSteps().endStep, true);
    clock.advance(2500 + 1000);
    EXPECT_EQ(view.shown, QStringList({ QStringLiteral("One."), QStringLiteral("Two.") }));

    // Paused in the interval after a showing, it resumes with the show step; a pause that ended otherwise (another
    // sentence came up) also starts with the show step.
    clock.advance(2500 + 500);
    session.pause();
    session.resume();
    EXPECT_EQ(session.cycleSteps().showStep, true);
    EXPECT_EQ(session.cycleSteps().endStep, false);
    session.pause();
    session.forgetPausedStep();
    session.resume();
    EXPECT_EQ(session.cycleSteps().showStep, true);
}

TEST_F(StudySessionTest, AHoldStopsTheCycleAndItsReleaseStartsItOnce)
{
    FakeHolds holds;
    session.setHolds(&holds);
    useOptions(1, false);
    useSet(3);
    holds.stops = true;

    // Nothing starts under the hold: the steps are handed to it instead.
    session.NextSentence();
    EXPECT_FALSE(session.cycleSteps().showStep || session.cycleSteps().endStep);
    EXPECT_TRUE(holds.after.showStep);
    session.pause();
    session.resume();
    EXPECT_FALSE(session.cycleSteps().showStep || session.cycleSteps().endStep);
    clock.advance(10000);
    EXPECT_TRUE(view.shown.isEmpty());

    // The release starts what the hold kept, once.
    holds.stops = false;
    session.setCycleSteps({ holds.after.showStep, !holds.after.showStep && holds.after.endStep });
    clock.advance(10 + 100);
    EXPECT_EQ(view.shown, QStringList({ QStringLiteral("Two.") }));
}

TEST_F(StudySessionTest, NextAndPreviousAtTheEndsOfTheSet)
{
    useOptions(1, false);
    useSet(2);
    // Before the first sentence there is none: Previous stays on it.
    session.PreviousSentence();
    EXPECT_EQ(session.SentenceEnglish(), QStringLiteral("One."));
    EXPECT_EQ(session.cycleSteps().showStep, true);
    session.NextSentence();
    EXPECT_EQ(session.SentenceEnglish(), QStringLiteral("Two."));
    EXPECT_EQ(view.sceneSteps, 0);
    // Past the last sentence the next scene comes up; without a library to play it from, the default scene stands
    // in, and the cycle shows it in 2 s.
    session.NextSentence();
    EXPECT_EQ(view.sceneSteps, 1);
    EXPECT_EQ(session.bigScene(), StudySession::DefaultBigScene);
    EXPECT_EQ(view.hint, StudySession::DefaultBigScene + QLatin1Char('-') + StudySession::DefaultSmallScene);
    EXPECT_EQ(session.cycleSteps().showStep, true);
    EXPECT_EQ(session.cycleSteps().endStep, false);

    // At random, Previous steps back in the play order and stops at its start.
    useOptions(1, true);
    useSet(3);
    session.RandomNumberGenerate(3);
    session.setPlayOrderPos(1);
    PlayOrder::moveToRecord(session.sentences(), session.playOrder().at(1));
    session.PreviousSentence();
    EXPECT_EQ(session.PlayOrderPos(), 0);
    EXPECT_EQ(session.sentences().AbsolutePosition(), session.playOrder().at(0));
    session.PreviousSentence();
    EXPECT_EQ(session.PlayOrderPos(), 0);
}

TEST_F(StudySessionTest, ReadingAloudAndTheTranslationAreTheirSwitches)
{
    // Set through the reading choices, one at a time, or as the switches (the command menu's ticks): each way
    // reads back the same from every side, and the switch says when it changed.
    QSignalSpy changed(&session.switches(), &StudySwitches::changed);
    session.setPlaybackOptions({ .repeatTimes = 1, .speed = 140, .readAloud = true, .showTranslation = true });
    EXPECT_TRUE(session.switches().isOn(StudySwitches::ReadAloud));
    EXPECT_TRUE(session.switches().isOn(StudySwitches::ShowTranslation));
    EXPECT_EQ(changed.count(), 2);

    session.setReadAloud(false);
    EXPECT_FALSE(session.switches().isOn(StudySwitches::ReadAloud));
    session.setShowTranslation(false);
    EXPECT_FALSE(session.switches().isOn(StudySwitches::ShowTranslation));

    session.switches().set(StudySwitches::ReadAloud, true);
    session.switches().set(StudySwitches::ShowTranslation, true);
    EXPECT_TRUE(session.readAloud() && session.playbackOptions().readAloud);
    EXPECT_TRUE(session.showsTranslation() && session.playbackOptions().showTranslation);

    // Reading the settings sets the switches too.
    Settings::writeSwitch(Settings::ReadAloud, false);
    Settings::writeSwitch(Settings::DispTrans, false);
    session.ReadConfig();
    EXPECT_FALSE(session.switches().isOn(StudySwitches::ReadAloud));
    EXPECT_FALSE(session.switches().isOn(StudySwitches::ShowTranslation));
    EXPECT_EQ(changed.count(), 8);
}

TEST_F(StudySessionTest, SaveConfigWritesWhatReadConfigReadsBack)
{
    session.setPlaybackOptions({ .repeatTimes = 3,
        .readInterval = 4,
        .speed = 150,
        .readAloud = true,
        .readRandom = true,
        .readRecordFirst = true,
        .showTranslation = true });
    session.setCharactersShown(true);
    session.setCharacterFile(1, QStringLiteral("one.acs"));
    session.setCharacterFile(2, QStringLiteral("two.acs"));
    session.setScene(Scene, SmallScene);
    view.autoHide = true;
    session.switches().set(StudySwitches::ShowPhonetics, true);
    session.switches().set(StudySwitches::SequenceMusic, true);
    view.music = QStringLiteral("rain.mp3");
    session.SaveConfig();

    EXPECT_TRUE(Settings::isOn(Settings::AutoHide));
    EXPECT_TRUE(Settings::isOn(Settings::DispPhonetic));
    EXPECT_TRUE(Settings::isOn(Settings::SequencePlayMusic));
    EXPECT_EQ(Settings::read(Settings::Music), QStringLiteral("rain.mp3"));

    FakeView otherView;
    StudySession read { otherView, [] {
                           return nullptr;
                       } };
    read.ReadConfig();
    const PlaybackOptions options = read.playbackOptions();
    EXPECT_EQ(options.repeatTimes, 3);
    EXPECT_EQ(options.readInterval, 4);
    EXPECT_EQ(options.speed, 150);
    EXPECT_TRUE(options.readAloud && options.readRandom && options.readRecordFirst && options.showTranslation);
    EXPECT_TRUE(read.charactersShown());
    EXPECT_EQ(read.characterFile(1), QStringLiteral("one.acs"));
    EXPECT_EQ(read.characterFile(2), QStringLiteral("two.acs"));
    EXPECT_EQ(read.bigScene(), Scene);
    EXPECT_EQ(read.smallScene(), SmallScene);
    EXPECT_EQ(otherView.settingsReads, 1);

    // Switched off, nothing of it lingers; a missing scene reads as the default one.
    read.setPlaybackOptions({ .repeatTimes = 1,
        .readInterval = 0,
        .speed = 140,
        .readAloud = false,
        .readRandom = false,
        .readRecordFirst = false,
        .showTranslation = false });
    read.setScene(QString(), QString());
    otherView.music = QStringLiteral("unused.mp3");
    read.SaveConfig();
    StudySession again { view, [] {
                            return nullptr;
                        } };
    again.ReadConfig();
    EXPECT_FALSE(again.playbackOptions().readRandom || again.playbackOptions().showTranslation);
    EXPECT_FALSE(Settings::isOn(Settings::AutoHide));
    EXPECT_EQ(Settings::read(Settings::Music), QStringLiteral("rain.mp3"));
    EXPECT_EQ(again.bigScene(), StudySession::DefaultBigScene);
    EXPECT_EQ(again.smallScene(), StudySession::DefaultSmallScene);
}

} // namespace
