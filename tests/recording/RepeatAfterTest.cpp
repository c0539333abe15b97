/*
 * Drives the repeat-after window against a fake host, a fake recording device, a scripted prompt
 * and a virtual clock, so no sound is played and no real time passes. A test opens the window on
 * the host's sentence set, clicks by calling its slots and moves the clock to the millisecond at
 * which a timer is due. What was spoken is read from the host's log, what was recorded or played
 * from the device's events, and the rest from labels, buttons and the files in a temporary data
 * folder. The expected times rest on the arithmetic that the first test checks without a window.
 */
#include "RepeatAfterFakes.h"
#include "platform/Clock.h"
#include "platform/DataFolder.h"
#include "platform/Timer.h"
#include "recording/RepeatAfterTiming.h"
#include "recording/frmRecord.h"
#include "support/Controls.h"
#include "support/ScriptedPrompt.h"
#include "support/TempDataFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// A file that cannot be opened gives a marker and not empty bytes, so a comparison tells a lost
// recording from an empty one.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Hello there: 20 characters, so at speed 180 the estimate is the floor, 2000 ms.
const QString Hello = QStringLiteral("Hello there, friend!");

// Members are built in the order they are declared, and host asks DataFolder for its record folder
// while it is built, so temp has to stand before it.
struct RepeatAfterTest : ::testing::Test
{
    TempDataFolder temp;
    VirtualClock clock;
    ScriptedPrompt prompt;
    // The order numbers start at 7 so that a test can tell a sentence's OrderNo from its position
    // in the set.
    FakeRepeatAfterHost host { DataFolder::filePath(QStringLiteral("Record")),
        { { 7, Hello }, { 8, QStringLiteral("How are you today?") }, { 9, QStringLiteral("Fine, thanks.") } } };
    FakeRecordingDevice device;
    frmRecord *window = nullptr;

    void SetUp() override
    {
        Clock::setCurrent(&clock);
        // The speed tag is reset through the class and not through a window, so it can outlast
        // one. Without the reset, a test that records would change the text a later test expects
        // for its first spoken model.
        frmRecord::resetSpeedTag();
    }
    void TearDown() override
    {
        // Asks for the current instance because a test may have closed its window already. Closing
        // comes before the clock is taken away and while host and device, to which the window was
        // given pointers, still exist.
        if (frmRecord::instance())
            frmRecord::instance()->Unload();
        Clock::setCurrent(nullptr);
    }
    // Leaves openFolder and openJoiner unset; the test of the folder button fills in its own
    // services. The result is nullptr when the window refuses to open.
    frmRecord *open()
    {
        frmRecord::Services services;
        services.host = &host;
        services.device = &device;
        window = frmRecord::open(services);
        return window;
    }
    // The first sentence's recording, as the floating window names it.
    QString firstRecording() const
    {
        return DataFolder::filePath(QStringLiteral("Record/日常生活/问候/007Hello there, friend!.wav"));
    }
    // A failed ASSERT leaves just this helper: it marks the test as failed, but the caller goes
    // on.
    void writeRecording(const QByteArray &content)
    {
        ASSERT_TRUE(TempDataFolder::writeFile(firstRecording(), content));
    }
    int count(const QStringList &list, const QString &prefix) const
    {
        return static_cast<int>(std::count_if(list.begin(), list.end(), [&](const QString &s) {
            return s.startsWith(prefix);
        }));
    }
    // Lists the unfinished recordings beside the finished one. Their names begin with a dot, so
    // they need QDir::Hidden to be found at all.
    QStringList workFiles() const
    {
        return QDir(QFileInfo(firstRecording()).path())
            .entryList({ QStringLiteral(".recording-*") }, QDir::Files | QDir::Hidden);
    }
};

} // namespace

// The expected estimates fit length * 18000 / speed in milliseconds, rounded and never below 2000:
// 45 characters at speed 140 give 810000 / 140 = 5785.7, so 5786. Speed 0 must not reach the
// division.
TEST(RepeatAfterTiming, EstimateAndModelDuration)
{
    struct Case
    {
        qint64 length;
        int speed;
        qint64 expected;
    };
    const Case cases[] = {
        { 20, 180, 2000 }, // exactly the floor
        { 10, 220, 2000 }, // 818 raised to the floor
        { 45, 140, 5786 }, // 5785.7 rounded
        { 300, 60, 90000 }, // beyond a 16-bit interval
        { 30, 0, 2000 }, // no speed: the floor
    };
    for (const Case &c : cases)
        EXPECT_EQ(RepeatAfterTiming::estimate(c.length, c.speed), c.expected) << c.length << " at " << c.speed;
    // The stretch from 1000 to 4000 is 3000 ms long and the duration comes out 2000 ms longer. The
    // estimate of 2500 plays no part until the end lies before the start.
    EXPECT_EQ(RepeatAfterTiming::modelDuration(1000, 4000, 2500), 5000);
    EXPECT_EQ(RepeatAfterTiming::modelDuration(3000, 1000, 2500), 2500); // not positive: the estimate
}

TEST_F(RepeatAfterTest, OpensOnTheFirstSentenceThroughTheHoldAndGivesEverythingBack)
{
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Marvolen——复读跟读 7/3"));
    EXPECT_EQ(child<QLabel>(*window, "lblsentence")->text(), Hello);
    EXPECT_EQ(child<QLabel>(*window, "lblDispScene")->text(), QStringLiteral("日常生活-问候"));
    EXPECT_EQ(child<QLabel>(*window, "lblCurRecordFile")->text(), QStringLiteral("当前没有录音文件。"));
    EXPECT_FALSE(host.readFirst);
    // An ASSERT, since first() on an empty list is undefined.
    ASSERT_EQ(host.holds.requests.size(), 1);
    const HoldRequest &r = host.holds.requests.first();
    EXPECT_TRUE(r.disableWindow && r.disablePicSymbol && r.stopCycle && r.silenceMusic);
    EXPECT_EQ(r.characters, HoldRequest::Characters::Park);
    EXPECT_EQ(r.balloonStyle, 0u);
    EXPECT_EQ(host.holds.holdCount(), 1);

    window->cmdNext_Click();
    host.repeat = 9; // changed meanwhile: the saved value comes back
    window->Unload();
    EXPECT_TRUE(host.readFirst);
    EXPECT_EQ(host.repeat, 3);
    EXPECT_EQ(host.holds.holdCount(), 0);
    // Resuming is the last entry, so the cycle starts after whatever else closing the window logs
    // on the host.
    EXPECT_EQ(host.log.last(), QStringLiteral("resume cycle"));
    // The main cycle goes on from the sentence last shown.
    EXPECT_EQ(host.set.Fields(QStringLiteral("OrderNo")).toInt(), 8);
}

// The set is checked before the hold is taken: no request, no log entry and an unchanged readFirst
// show that a refused window leaves nothing to give back.
TEST_F(RepeatAfterTest, AnEmptySetIsRefusedBeforeTheFloatingWindowIsTouched)
{
    host.set = RecordSet(QStringList { QStringLiteral("OrderNo"), QStringLiteral("English") }, {});
    EXPECT_EQ(open(), nullptr);
    ASSERT_EQ(prompt.shown().size(), 1);
    EXPECT_EQ(prompt.shown().first().text, frmRecord::emptySetText());
    EXPECT_TRUE(host.holds.requests.isEmpty());
    EXPECT_TRUE(host.readFirst);
    EXPECT_TRUE(host.log.isEmpty());
}

// On the clock: the model starts at 10 ms, its 2000 ms end at 2010, and the next model follows at
// 2020. The checks stand at 2019 and 2020.
TEST_F(RepeatAfterTest, WithoutARecordingTheModelPlaysOverAndOver)
{
    open();
    clock.advance(10);
    EXPECT_EQ(host.voices(), QStringList { QStringLiteral("character ") + Hello }); // no speed tag yet
    EXPECT_EQ(child<QLabel>(*window, "lblDisplay")->text(), QStringLiteral("正在播放原音..."));
    // Model (2000 ms), the play-back tick finds no file, the model again 10 ms later.
    clock.advance(2000 + 9);
    EXPECT_EQ(host.voices().size(), 1);
    clock.advance(1);
    EXPECT_EQ(host.voices().size(), 2);
    EXPECT_EQ(count(device.events, QStringLiteral("play")), 0);
}

// With a recording the loop plays that alone, first at 10 ms and again at 2510: the 2000 ms
// estimate plus 500. No model is heard between.
TEST_F(RepeatAfterTest, WithARecordingItPlaysOverAndOverAfterTheEstimateAndAHalfSecond)
{
    writeRecording("old");
    open();
    EXPECT_TRUE(child<QPushButton>(*window, "cmdPlay")->isEnabled());
    EXPECT_EQ(child<QLabel>(*window, "lblCurRecordFile")->text(), QStringLiteral("已有录音:") + firstRecording());
    clock.advance(10);
    EXPECT_EQ(device.events, QStringList { QStringLiteral("play ") + firstRecording() });
    clock.advance(2500 - 1);
    EXPECT_EQ(device.events.size(), 1);
    clock.advance(1);
    EXPECT_EQ(device.events.size(), 2);
    EXPECT_TRUE(host.voices().isEmpty());
}

// Follows one recording from the click through its timed end into the compare loop. The log and
// the events are cleared first, so the later counts start at the recording.
TEST_F(RepeatAfterTest, RecordingRunsTheEstimatePlusAHalfSecondThenComparesInTurn)
{
    writeRecording("old");
    open();
    window->cmdOrgnVoice_Click(); // a model replay running when the learner records
    clock.advance(10);
    host.log.clear();
    device.events.clear();

    window->cmdRecord_Click();
    EXPECT_EQ(device.events, QStringList { QStringLiteral("record") });
    EXPECT_TRUE(child<QPushButton>(*window, "cmdStop")->isVisibleTo(window));
    // Stop takes the very place of the record button, so the two must never be shown together.
    EXPECT_EQ(child<QPushButton>(*window, "cmdStop")->geometry(), child<QPushButton>(*window, "cmdRecord")->geometry());
    for (QPushButton *b : { child<QPushButton>(*window, "cmdCompare"),
             child<QPushButton>(*window, "cmdPlay"),
             child<QPushButton>(*window, "cmdPrevious"),
             child<QPushButton>(*window, "cmdNext"),
             child<QPushButton>(*window, "cmdOrgnVoice") })
        EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
    // The old recording stays while the new one is made, and the model replay is off.
    EXPECT_EQ(readAll(firstRecording()), "old");
    // Calling the slot goes round the disabled button, so this checks that the slot itself
    // refuses; a model spoken now would sound into the recording.
    window->cmdOrgnVoice_Click();
    clock.advance(2500 - 1);
    EXPECT_TRUE(host.voices().isEmpty());
    EXPECT_TRUE(device.isRecording());

    // The millisecond that completes 2000 + 500 ends the recording, and the finished file replaces
    // the old one in the same step.
    clock.advance(1);
    EXPECT_FALSE(device.isRecording());
    EXPECT_EQ(readAll(firstRecording()), "new recording");
    EXPECT_TRUE(workFiles().isEmpty());
    EXPECT_FALSE(child<QPushButton>(*window, "cmdStop")->isVisibleTo(window));
    EXPECT_TRUE(child<QPushButton>(*window, "cmdNext")->isEnabled()
        && child<QPushButton>(*window, "cmdOrgnVoice")->isEnabled());
    // The new recording, then the model with the speed tag, then the recording again.
    clock.advance(10);
    EXPECT_EQ(device.events.last(), QStringLiteral("play ") + firstRecording());
    clock.advance(2500);
    EXPECT_EQ(host.voices(), QStringList { QStringLiteral("character \\Spd=180\\") + Hello });
    // The model takes its 2000 ms without the extra half second, then the recording plays for the
    // second time since the events were cleared.
    clock.advance(2000);
    EXPECT_EQ(count(device.events, QStringLiteral("play")), 2);
}

// Stopped by hand at 800 of 2500 ms, the window keeps what was recorded and the comparison starts
// with the model. After a recording that runs to its timed end, the recording itself comes first.
TEST_F(RepeatAfterTest, StopDuringTheRecordingKeepsItAndPlaysTheModelFirst)
{
    open();
    window->cmdRecord_Click();
    clock.advance(800);
    window->cmdStop_Click();
    EXPECT_EQ(readAll(firstRecording()), "new recording");
    EXPECT_EQ(child<QLabel>(*window, "lblCurRecordFile")->text(), QStringLiteral("已有录音:") + firstRecording());
    clock.advance(10);
    EXPECT_EQ(host.voices().size(), 1);
    clock.advance(2000);
    EXPECT_EQ(device.events.last(), QStringLiteral("play ") + firstRecording());
}

// Three ways for a recording to fail, with the same demand on the files: the old content stays and
// no work file is left. The message of the last case is nullptr and is not read, because closing
// takes the other branch.
TEST_F(RepeatAfterTest, AFailedRecordingLeavesTheOldOne)
{
    struct Case
    {
        const char *name;
        bool busy;
        bool failOnFinish;
        bool closeWhileRecording;
        const char *message;
    };
    const Case cases[] = {
        { "busy device", true, false, false, "录音装置正在被其他程序使用中，请检查！" },
        { "save fails", false, true, false, "录音没有保存，原有的录音保持不变。\r\n无法写入录音文件。" },
        { "window closed", false, false, true, nullptr },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The files, the prompt and the device's flags are set anew for each case, so nothing
        // carries over from the one before.
        writeRecording("old");
        prompt.clear();
        host.log.clear();
        device.busy = c.busy;
        device.failOnFinish = c.failOnFinish;
        open();
        window->cmdRecord_Click();
        if (c.closeWhileRecording) {
            window->Unload();
            EXPECT_EQ(device.events.last(), QStringLiteral("cancel"));
        } else {
            // Runs to the timed end because a failure to save shows up when the recording is
            // finished, not when it starts.
            clock.advance(2500);
            ASSERT_EQ(prompt.shown().size(), 1);
            EXPECT_EQ(prompt.shown().first().text, QString::fromUtf8(c.message));
            EXPECT_EQ(prompt.shown().first().title, QStringLiteral("Marvolen-错误提示"));
            // It goes on in the compare loop.
            EXPECT_TRUE(window->CompareMode());
            EXPECT_TRUE(child<QPushButton>(*window, "cmdRecord")->isEnabled());
            window->Unload();
        }
        EXPECT_EQ(readAll(firstRecording()), "old");
        EXPECT_TRUE(workFiles().isEmpty());
    }
}

// A missing device, unlike a busy one, must not lead into the compare loop while the sentence has
// no recording, as there is nothing to compare.
TEST_F(RepeatAfterTest, WithoutAMicrophoneTheStatusAndButtonsSayThatNothingWasRecorded)
{
    device.noDevice = true;
    open();
    // Lets the first model start, so that the refusal has a running loop and its status text to
    // replace.
    clock.advance(10);
    ASSERT_EQ(child<QLabel>(*window, "lblDisplay")->text(), QStringLiteral("正在播放原音..."));
    host.log.clear();
    const int voicesBefore = static_cast<int>(host.voices().size());
    window->cmdRecord_Click();
    ASSERT_EQ(prompt.shown().size(), 1);
    EXPECT_EQ(prompt.shown().first().text, QStringLiteral("没有合适的录音设备！"));
    // The status names the reason and stays: no loop claims to play a model or a recording.
    EXPECT_EQ(child<QLabel>(*window, "lblDisplay")->text(), QStringLiteral("没有合适的录音设备！"));
    EXPECT_EQ(child<QLabel>(*window, "lblCurRecordFile")->text(), QStringLiteral("当前没有录音文件。"));
    EXPECT_FALSE(child<QPushButton>(*window, "cmdPlay")->isEnabled()) << "no recording to hear";
    EXPECT_TRUE(
        child<QPushButton>(*window, "cmdRecord")->isVisible() && child<QPushButton>(*window, "cmdRecord")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(*window, "cmdStop")->isVisible());
    EXPECT_TRUE(child<QPushButton>(*window, "cmdOrgnVoice")->isEnabled()
        && child<QPushButton>(*window, "cmdNext")->isEnabled());
    // A loop still running would speak about every two seconds, so ten seconds would show it in
    // the count and in the status.
    clock.advance(10000);
    EXPECT_EQ(child<QLabel>(*window, "lblDisplay")->text(), QStringLiteral("没有合适的录音设备！"));
    EXPECT_EQ(static_cast<int>(host.voices().size()), voicesBefore);
    EXPECT_TRUE(workFiles().isEmpty());
    // The model can still be heard on demand.
    window->cmdOrgnVoice_Click();
    clock.advance(10);
    EXPECT_EQ(child<QLabel>(*window, "lblDisplay")->text(), QStringLiteral("正在播放原音..."));

    // A sentence that has a recording goes on comparing it with the model, with 听录音 available.
    writeRecording("old");
    // The device is still missing, but now a file exists: the refused click ends in compare mode,
    // which begins with the model.
    window->cmdRecord_Click();
    EXPECT_TRUE(child<QPushButton>(*window, "cmdPlay")->isEnabled());
    EXPECT_TRUE(window->CompareMode());
    clock.advance(10);
    EXPECT_EQ(child<QLabel>(*window, "lblDisplay")->text(), QStringLiteral("正在播放原音..."));
}

// The two ends differ: going back from the first sentence does nothing, while going on from the
// last returns to the first.
TEST_F(RepeatAfterTest, StepsWrapAfterTheLastAndStayOnTheFirst)
{
    open();
    window->cmdPrevious_Click();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Marvolen——复读跟读 7/3"));
    window->cmdNext_Click();
    window->cmdNext_Click();
    EXPECT_EQ(child<QLabel>(*window, "lblsentence")->text(), QStringLiteral("Fine, thanks."));
    window->cmdNext_Click();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Marvolen——复读跟读 7/3"));
    EXPECT_EQ(child<QLabel>(*window, "lblsentence")->text(), Hello);
}

TEST_F(RepeatAfterTest, TheModelIsTheRecordedVoiceTheEnglishVoiceOrTheCharacter)
{
    const QString clip = temp.filePath(QStringLiteral("voice/set/a.wav"));
    // Four bytes are enough, since the fake host logs the clip instead of decoding it; what counts
    // is that the file exists.
    ASSERT_TRUE(TempDataFolder::writeFile(clip, "RIFF"));
    struct Case
    {
        const char *name;
        QString big;
        QString clip;
        bool englishVoice;
        QString expected;
        qint64 duration;
    };
    // The clip is used when the big scene lies under 真人语音 and its file exists; a missing file
    // falls back to the character. The last case still has a valid clip, but its big scene is an
    // ordinary one, so the English voice speaks. For the clip the second model is due at 10 + 5000
    // + 10 = 5020 ms.
    const Case cases[] = {
        { "recorded voice",
            QStringLiteral("真人语音\\set"),
            clip,
            false,
            QStringLiteral("clip %1 1000-4000").arg(clip),
            5000 },
        { "clip missing",
            QStringLiteral("真人语音\\set"),
            clip + QStringLiteral("x"),
            false,
            QStringLiteral("character ") + Hello,
            2000 },
        { "english voice", QStringLiteral("日常生活"), clip, true, QStringLiteral("english ") + Hello, 2000 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        host.big = c.big;
        host.clip = c.clip;
        host.stretch = { 1000, 4000 };
        host.englishVoice = c.englishVoice;
        host.log.clear();
        open();
        clock.advance(10);
        EXPECT_EQ(host.voices(), QStringList { c.expected });
        EXPECT_EQ(window->RecordTime(), c.duration);
        // The next model comes after the model's duration and the play-back tick's 10 ms.
        clock.advance(c.duration + 9);
        EXPECT_EQ(host.voices().size(), 1);
        clock.advance(1);
        EXPECT_EQ(host.voices().size(), 2);
        window->Unload();
    }
}

// 300 characters at speed 60 are estimated at 90000 ms, and the half second makes 90500. That is
// more than the 65535 a 16-bit interval can hold, so a cut value would end the recording early.
TEST_F(RepeatAfterTest, ALongSentenceAtSpeedSixtyRecordsToItsEnd)
{
    host.set = RecordSet(QStringList { QStringLiteral("OrderNo"), QStringLiteral("English") },
        { { 1, QString(300, QLatin1Char('a')) } });
    host.speedValue = 60;
    open();
    window->cmdRecord_Click();
    clock.advance(90500 - 1);
    EXPECT_TRUE(device.isRecording());
    clock.advance(1);
    EXPECT_FALSE(device.isRecording());
}

TEST_F(RepeatAfterTest, TheFolderButtonOpensTheRecordingsOrSaysThereAreNone)
{
    QStringList opened;
    frmRecord::Services services;
    services.host = &host;
    services.device = &device;
    services.openFolder = [&](const QString &f) {
        opened.append(f);
        return true;
    };
    services.openJoiner = [&](const QString &f) {
        opened.append(QStringLiteral("joiner ") + f);
    };
    window = frmRecord::open(services);
    const QString folder = QFileInfo(firstRecording()).path();
    window->cmdViewRecordFile_Click();
    ASSERT_EQ(prompt.shown().size(), 1);
    EXPECT_EQ(prompt.shown().first().text,
        QStringLiteral(" 不存在目录 '") + folder + QStringLiteral("'！\r\n请先进行录音，然后再浏览。"));
    EXPECT_EQ(prompt.shown().first().title, QStringLiteral("Marvolen——提示"));
    // Writing the recording also creates its folder, which is what the second click needs. The
    // first click must have added nothing to the opened list.
    writeRecording("old");
    window->cmdViewRecordFile_Click();
    window->cmdRecordFile2MP3_Click();
    EXPECT_EQ(opened, (QStringList { folder, QStringLiteral("joiner ") + folder }));
}
