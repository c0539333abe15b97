#pragma once

#include "mainwindow/StudySession.h"
#include "platform/Clock.h"
#include "support/TempDataFolder.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

// Records what the session asks of its window.
struct FakeView : StudyView
{
    // A recorded-voice file played, as the session asked for it.
    struct VoicePlay
    {
        QString file;
        qint64 fromMs = 0;
        qint64 toMs = 0;
    };

    QStringList shown; // the English line of every sentence shown
    QString english;
    QString chinese;
    QStringList spoken;
    QStringList chineseSpoken;
    int chineseStops = 0;
    QList<VoicePlay> voicePlays;
    int sceneSteps = 0;
    QString hint;
    int settingsReads = 0;
    bool autoHide = false;
    QString music;

    bool autoHideChosen() const override { return autoHide; }
    QString chosenMusic() const override { return music; }
    void settingsRead() override { ++settingsReads; }
    void sceneOpened() override { }
    void showSceneHint(const QString &text) override { hint = text; }
    void sceneStepped() override { ++sceneSteps; }
    void putAwayHiddenCharacters() override { }
    void takeTurns() override { }
    void showSentence(const QString &e, const QString &c) override
    {
        english = e;
        chinese = c;
        shown.append(e);
    }
    QString shownEnglishLine() const override { return english; }
    QString shownChineseLine() const override { return chinese; }
    void speakerSpeaks(const QString &taggedText) override { spoken.append(taggedText); }
    void englishVoiceSpeaks(const QString &) override { }
    void turnEnded() override { }
    void playVoice(const QString &file, qint64 fromMs, qint64 toMs) override
    {
        voicePlays.append({ file, fromMs, toMs });
    }
    void speakChinese(const QString &text) override { chineseSpoken.append(text); }
    void stopChineseVoice() override { ++chineseStops; }
    void stopCharacters() override { }
    void startMarquee(qint64) override { }
    void stopMarquee() override { }
    void showWait() override { }
    void hideWait() override { }
};

// Holds that keep the cycle stopped while stops is set, keeping the steps handed to them.
struct FakeHolds : CycleHolds
{
    bool stops = false;
    CycleSteps after;
    bool stopsCycle() const override { return stops; }
    CycleSteps cycleAfterHolds() const override { return after; }
    void setCycleAfterHolds(CycleSteps steps) override { after = steps; }
};

// The virtual clock as the program's clock while it lives: the session's timers run on it.
struct CurrentClock
{
    explicit CurrentClock(Clock &clock) { Clock::setCurrent(&clock); }
    ~CurrentClock() { Clock::setCurrent(nullptr); }
    CurrentClock(const CurrentClock &) = delete;
    CurrentClock &operator=(const CurrentClock &) = delete;
};

// The reading choices the cycle tests start from: one showing each, one second between, read aloud at 140 words a
// minute, in order, no recording first.
inline PlaybackOptions plainReading()
{
    return { .repeatTimes = 1,
        .readInterval = 1,
        .speed = 140,
        .readAloud = true,
        .readRandom = false,
        .readRecordFirst = false,
        .showTranslation = true };
}

// A session over a temp data folder, its timers on a virtual clock, showing into a fake view; no libraries are
// connected until a test connects them.
struct SessionOnVirtualClock : ::testing::Test
{
    TempDataFolder temp;
    VirtualClock clock;
    CurrentClock current { clock };
    FakeView view;
    StudySession session { view, [] {
                              return nullptr;
                          } };
};
