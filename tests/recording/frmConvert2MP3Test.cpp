// The scene-to-MP3 window over the real floating window, in virtual time, recording the program's own mix: opening
// and closing, the scene tree's clicks, the checks before a conversion, the reading loop with its lyric lines, stop
// and close during a conversion, and an MP3 that decodes as asked.

#include "recording/frmConvert2MP3.h"

#include "library/LibraryWriter.h"
#include "library/PathRules.h"
#include "mainwindow/MainWindowFixture.h"
#include "mainwindow/SentenceSpeech.h"
#include "platform/AtomicFile.h"
#include "platform/Runtime.h"
#include "platform/Timer.h"
#include "platform/characters/Character.h"
#include "platform/database/Connection.h"
#include "platform/sound/PullAudioSink.h"
#include "platform/sound/WaveFile.h"
#include "shell/CommandMenuWindow.h"
#include "startup/ModPublic.h"
#include "startup/Settings.h"
#include "support/Controls.h"
#include "support/FakeFileChooser.h"
#include "support/FullDisk.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTreeWidget>

#include <cerrno>
#include <gtest/gtest.h>

using LibrarySchema::Library;

namespace {

// The library path joins the two names with a backslash and the MP3 name joins them with a hyphen,
// so the same pair yields 录音测试\三句 in the tree and 录音测试-三句.mp3 on disk.
const QString Big = QStringLiteral("录音测试");
const QString Small = QStringLiteral("三句");
// The order counts: tests match lyric lines and readings against these by index, and the number of
// sentences sets the expected number of lyric lines.
const QStringList English {
    QStringLiteral("A: Good morning."), QStringLiteral("B: Good morning, Tom."), QStringLiteral("A: How are you?")
};

// Feeds the conversion window from a small library written in SetUp and drives it with no real
// sound device or wall clock. A test opens the window, picks a scene through choose(), starts it
// by calling the click handler, and then lets time pass with run(). Outcomes are read from the
// recorded prompts and from the files in mp3Folder.
struct Convert2Mp3WindowTest : MainWindowFixture
{
    frmMarvolen *main = nullptr;
    // Takes the mix out of the fixture's mixer when run() asks for it, so sound moves forward only
    // together with the virtual clock.
    std::unique_ptr<PullAudioSink> sink;
    FakeFileChooser files;
    // Collects what the window hands to its openFolder service, so no real file manager is
    // started.
    QStringList openedFolders;
    QString mp3Folder;
    // The recorder's callback reads this list when it is called, so a test that wants a device in
    // the window's combo box has to fill it before open().
    QStringList captureDevices;

    // The library rows are written after the main window has started, because they go through its
    // session's connection, and before open(), which builds the tree's sources from the same
    // connection.
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // Set before any window is built, so positions and sizes don't follow the display the test
        // happens to run on.
        Runtime::setLogicalDpiOverride(96);
        main = &startWithSettings({ { QStringLiteral("Options/DispTips"), QStringLiteral("0") },
                                      { QStringLiteral("Options/AutoVer"), QStringLiteral("0") },
                                      { QStringLiteral("Options/DispCartoon"), QStringLiteral("1") },
                                      { QStringLiteral("Options/MusicEnabled"), QStringLiteral("1") } },
            {});
        sink = std::make_unique<PullAudioSink>(mixer);
        mp3Folder = temp.filePath(QStringLiteral("home/MarvolenMP3"));
        Connection &cn = main->session().cnMain();
        ASSERT_TRUE(LibraryWriter::addBigScene(cn, Big));
        ASSERT_TRUE(LibraryWriter::addSmallScene(cn, Big, Small));
        // This scene gets no sentences on purpose; it is the case where a start finds nothing to
        // read.
        ASSERT_TRUE(LibraryWriter::addSmallScene(cn, Big, QStringLiteral("空")));
        const QStringList chinese {
            QStringLiteral("早上好。"), QStringLiteral("早上好，汤姆。"), QStringLiteral("你好吗？")
        };
        // Sentence numbers in the library start at 1 while the lists start at 0, hence i + 1:
        // English[0] becomes sentence 1.
        for (int i = 0; i < English.size(); ++i)
            ASSERT_TRUE(LibraryWriter::addSentence(cn, Library::Main, i + 1, Big, Small, English[i], chinese[i]));
    }
    // Takes things down in the reverse of the order in which they depend on each other, ending
    // with the base fixture.
    void TearDown() override
    {
        // The window goes first, since its services point into the main window's characters,
        // session and holds, and at members of this fixture.
        unloadForm<frmConvert2MP3>();
        // Objects given to deleteLater() wait for an event loop that does not run here, so their
        // deletion is forced while the things they refer to still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The sink was built on the fixture's mixer and must be gone before the base class is torn
        // down.
        sink.reset();
        MainWindowFixture::TearDown();
    }

    // Opens the window with services that borrow from the main window and this fixture. Nearly all
    // of them are plain pointers or lambdas over this, so both must outlive the window, which
    // TearDown sees to.
    frmConvert2MP3 &open()
    {
        frmConvert2MP3 &w = frmConvert2MP3::open([this] {
            frmConvert2MP3::Services s;
            s.characters = &main->characters();
            s.session = &main->session();
            s.playback = main;
            s.holder = &main->holds();
            s.library = LibraryTree::sources(main->session().cnMain(),
                main->session().cnVoiceText(),
                main->session().cnMyText(),
                main->VoiceTextDataOld());
            s.voiceText = &main->session().cnVoiceText();
            // The recorder takes its samples from the same mixer the sink renders, which is what
            // lets a test compare recorded length with elapsed virtual time.
            s.recorder = std::make_shared<SceneRecorder>(mixer, [this] {
                return captureDevices;
            });
            s.files = &files;
            s.mp3Folder = mp3Folder;
            s.homePage = QStringLiteral("https://marvolen.example/");
            s.openFolder = [this](const QString &folder) {
                openedFolders.append(folder);
            };
            return s;
        });
        return w;
    }

    // Virtual time in steps of 10 ms, the mix rendered alongside, so the recorded samples follow the clock.
    void run(qint64 ms)
    {
        // The time is rounded up to whole steps: run(20) makes two steps, and run(25) would make
        // three.
        for (qint64 t = 0; t < ms; t += 10) {
            // 441 frames for 10 ms come to 44100 a second. The sound of a step is rendered before
            // the clock moves, so a timer falling due at the end of the step acts after that sound
            // has been taken.
            sink->render(441);
            clock.advance(10);
            QCoreApplication::processEvents();
        }
    }

    // The item is looked up afresh on each call from a path such as 录音测试\三句, so callers keep no
    // item pointers across changes to the tree.
    QTreeWidgetItem *node(frmConvert2MP3 &w, const QString &path)
    {
        return LibraryTree::findByPath(*child<QTreeWidget>(w, "TreeViewText"), path);
    }
    // Calls the click handler directly with the item instead of sending mouse events, so the tree
    // needs no visible row or scrolling.
    void choose(frmConvert2MP3 &w, const QString &small = Small)
    {
        w.TreeViewText_NodeClick(node(w, Big + u'\\' + small));
    }
    // Built with forward slashes. Text taken from the window's name box has to go through
    // QDir::fromNativeSeparators before it is compared with this.
    QString scenePath() const { return mp3Folder + u'/' + Big + u'-' + Small + QStringLiteral(".mp3"); }
    // Gives the non-blank lines of the lyric file that belongs to an MP3. A file that cannot be
    // opened gives an empty list, the same as an empty file, so tests that care about the
    // difference check existence separately.
    QStringList lrcLines(const QString &mp3) const
    {
        QFile f(PathRules::lyricPath(mp3));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        // Only CRLF separates lines here; a file written with bare LF would come back as one long
        // line and fail the size checks.
        return QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }
    // Looks through all messages recorded since the last prompt.clear(), not only the newest, so a
    // test clears the list before the step whose messages it wants to judge.
    bool shownText(const QString &part) const
    {
        for (const MsgBoxRequest &r : prompt.shown()) {
            if (r.text.contains(part))
                return true;
        }
        return false;
    }
};

// Takes the main window's state before opening, checks that the conversion window has parked and
// disabled it, and compares again after Unload(). A second round does the same with the study
// cycle paused beforehand.
TEST_F(Convert2Mp3WindowTest, OpensOutOfTheWayAndGivesEverythingBack)
{
    const double left = main->Left();
    const double top = main->Top();
    const QPoint place1(main->characters().character1()->Left(), main->characters().character1()->Top());
    // At least one step timer must be running at this point; otherwise finding both off after
    // open() would prove nothing.
    ASSERT_TRUE(main->session().showStep().Enabled() || main->session().endStep().Enabled());
    frmConvert2MP3 &w = open();
    EXPECT_NEAR(main->Top(), -10000, 15) << "parked above the screen";
    EXPECT_FALSE(inside(main).PicSymbol->isEnabled());
    EXPECT_FALSE(main->session().showStep().Enabled());
    EXPECT_FALSE(main->session().endStep().Enabled());
    // The character has to leave its place while the window is open, so that the later comparison
    // with place1 shows a real return.
    EXPECT_NE(QPoint(main->characters().character1()->Left(), main->characters().character1()->Top()), place1);
    ASSERT_FALSE(prompt.shown().isEmpty());
    EXPECT_TRUE(prompt.shown().last().text.startsWith(QStringLiteral("如果电脑正在播放影片")));
    // The music stops for the window's life, and its setting is not written.
    EXPECT_EQ(Settings::read(Settings::MusicEnabled), QStringLiteral("1"));
    // Our own mix first and chosen; no mix line among the system's devices, and the window says so.
    ASSERT_GE(child<QComboBox>(w, "DeviceCombo")->count(), 1);
    EXPECT_EQ(child<QComboBox>(w, "DeviceCombo")->itemText(0), QStringLiteral("程序混音"));
    EXPECT_EQ(child<QComboBox>(w, "DeviceCombo")->currentIndex(), 0);
    // captureDevices is empty in this test, so the system offers no device to record from and the
    // note must appear.
    EXPECT_TRUE(child<QLabel>(w, "lblDeviceNote")->text().contains(QStringLiteral("没有找到")));

    // From here w is not used again; what follows looks at the main window only.
    w.Unload();
    EXPECT_DOUBLE_EQ(main->Left(), left);
    EXPECT_DOUBLE_EQ(main->Top(), top);
    EXPECT_TRUE(inside(main).PicSymbol->isEnabled());
    EXPECT_EQ(QPoint(main->characters().character1()->Left(), main->characters().character1()->Top()), place1);
    EXPECT_TRUE(main->session().showStep().Enabled() || main->session().endStep().Enabled());

    // A pause the learner set before is still there after closing.
    form<CommandMenuWindow>().mnuPause_Click();
    // Opens and closes in one go. Closing must put back the state found at opening, which is
    // paused here, and not simply switch the cycle on.
    open().Unload();
    EXPECT_FALSE(main->session().showStep().Enabled());
    EXPECT_FALSE(main->session().endStep().Enabled());
    // The menu command toggles, so this second click takes the pause off again.
    form<CommandMenuWindow>().mnuPause_Click();
}

// Follows one window through a group click, a scene click, a repeated click and an empty scene,
// because each step depends on what the one before it left loaded.
TEST_F(Convert2Mp3WindowTest, TreeClicksLoadOneSceneAtATime)
{
    frmConvert2MP3 &w = open();
    QTreeWidgetItem *big = node(w, Big);
    ASSERT_TRUE(big);
    // Remembered instead of assumed, so the check holds whether the tree opens with the group
    // expanded or collapsed.
    const bool expanded = big->isExpanded();
    w.TreeViewText_NodeClick(big);
    EXPECT_NE(big->isExpanded(), expanded);
    EXPECT_TRUE(child<QLabel>(w, "lbltext")->text().isEmpty());

    choose(w);
    EXPECT_EQ(child<QLabel>(w, "lbltext")->text(), Big + u'\\' + Small);
    EXPECT_EQ(child<QLineEdit>(w, "txtForeign")->text(), English[0]);
    EXPECT_EQ(child<QLineEdit>(w, "txtLocal")->text(), QStringLiteral("早上好。"));
    // The box shows the path with the platform's own separators, so they are turned into forward
    // slashes before the comparison.
    EXPECT_EQ(QDir::fromNativeSeparators(child<QLineEdit>(w, "txtFileName")->text()), scenePath());
    // The same scene again reloads nothing, even after the name was edited.
    child<QLineEdit>(w, "txtFileName")->setText(QStringLiteral("mine"));
    choose(w);
    EXPECT_EQ(child<QLineEdit>(w, "txtFileName")->text(), QStringLiteral("mine"));

    // A scene without rows leaves the texts empty, so the start refuses quietly.
    choose(w, QStringLiteral("空"));
    EXPECT_TRUE(child<QLineEdit>(w, "txtForeign")->text().isEmpty());
    // Opening the window has already shown a message, so the list is emptied to leave only what
    // the start adds, which should be nothing.
    prompt.clear();
    w.cmdStart_Click();
    EXPECT_FALSE(w.isConverting());
    EXPECT_TRUE(prompt.shown().isEmpty());
}

// Three sentences read twice make six readings. The test notes when each reading falls and who
// speaks, then holds the lyric tags, the turn-taking and the decoded MP3 against those notes.
TEST_F(Convert2Mp3WindowTest, ThreeSentencesTwiceGiveSixLyricLinesAndAnMp3AsAsked)
{
    // The settings are written before open(), because the window fills its controls from them when
    // it opens. The pairs hold references to the setting keys, not copies.
    for (const auto &[key, value] : std::initializer_list<std::pair<const Settings::Key &, QString>> {
             { Settings::Mp3Channels, QStringLiteral("单声道") },
             { Settings::Mp3Sampling, QStringLiteral("22050") },
             { Settings::Mp3BitRate, QStringLiteral("64") },
             { Settings::Mp3RepeatTimes, QStringLiteral("2") },
             { Settings::Mp3ReadInterval, QStringLiteral("1") } })
        Settings::write(key, value);
    frmConvert2MP3 &w = open();
    // The restored channel mode is the one used.
    EXPECT_EQ(child<QComboBox>(w, "cmbMP3Channels")->currentText(), QStringLiteral("单声道"));
    EXPECT_EQ(w.mp3Settings().channels(), 1);
    choose(w);
    // Messages from opening are dropped, so the last one seen after the run belongs to the
    // conversion.
    prompt.clear();
    w.cmdStart_Click();
    ASSERT_TRUE(w.isConverting());
    EXPECT_FALSE(child<QWidget>(w, "fraConfig")->isEnabled());
    EXPECT_TRUE(child<QPushButton>(w, "cmdStop")->isVisibleTo(&w));
    // The scene is marked red as soon as the conversion starts, before a single reading has been
    // made.
    EXPECT_EQ(node(w, Big + u'\\' + Small)->foreground(0).color(), QColor(255, 0, 0));
    // The time of each reading against the start, and the character whose turn it was.
    QList<qint64> readings;
    QStringList speakers;
    // The virtual clock stands still between the click and this line, so this is the very moment
    // the conversion started.
    const qint64 started = clock.msecs();
    // The window is the context object, so the connection ends with it. The lambda writes to
    // locals of this test and therefore only serves while the test body runs.
    QObject::connect(child<Timer>(w, "tmrForeign"), &Timer::timeout, &w, [&] {
        // A tick that arrives once the conversion has ended is not a reading; counting it would
        // break the exact count of six below.
        if (w.isConverting()) {
            readings.append(clock.msecs() - started);
            speakers.append(main->characters().currentSpeaker());
        }
    });
    run(4000);
    EXPECT_NE(child<QProgressBar>(w, "Meter0")->value(), 0)
        << "a level of silence still shows on the meters while recording";
    EXPECT_TRUE(child<QLabel>(w, "lblRecordTime")->text().startsWith(QStringLiteral("计时: 00:00:0")));
    // At most 200 virtual seconds are granted, so a conversion that never finishes fails the
    // assertion below instead of hanging the test.
    for (int i = 0; i < 200 && w.isConverting(); ++i)
        run(1000);
    ASSERT_FALSE(w.isConverting());
    EXPECT_EQ(child<QProgressBar>(w, "ProgressBar1")->value(), 100);
    EXPECT_EQ(child<QLabel>(w, "lblOutputPercent")->text(), QStringLiteral("100%"));
    ASSERT_FALSE(prompt.shown().isEmpty());
    EXPECT_EQ(prompt.shown().last().text, u'\'' + Big + u'\\' + Small + QStringLiteral("' 语音转MP3完成。"));
    EXPECT_TRUE(child<QWidget>(w, "fraConfig")->isEnabled());
    EXPECT_TRUE(child<QPushButton>(w, "cmdStart")->isVisibleTo(&w));

    const QStringList lines = lrcLines(scenePath());
    // Twelve is six header lines plus one line for each of the 3 × 2 readings, so the tagged lines
    // start at index 6.
    ASSERT_EQ(lines.size(), 12);
    EXPECT_EQ(lines[0], QStringLiteral("[ti:") + Small + u']');
    EXPECT_EQ(lines[2], QStringLiteral("[al:") + Big + u']');
    // The groups are minutes, seconds, hundredths and the sentence. A line such as [00:03.25]A:
    // Good morning. gives 3 × 1000 + 25 × 10 = 3250 ms in the loop below.
    const QRegularExpression tag(QStringLiteral("^\\[(\\d\\d):(\\d\\d)\\.(\\d\\d)\\](.*)$"));
    // Must stop the test on a mismatch, because the loop indexes readings up to 5.
    ASSERT_EQ(readings.size(), 6);
    // Starts below zero so that a first tag of [00:00.00] still counts as later than the one
    // before.
    qint64 last = -1;
    for (int i = 0; i < 6; ++i) {
        const QRegularExpressionMatch m = tag.match(lines[6 + i]);
        ASSERT_TRUE(m.hasMatch()) << lines[6 + i].toStdString();
        // Each sentence is repeated before the next one comes: i of 0 and 1 gives sentence 0, 2
        // and 3 gives 1, 4 and 5 gives 2.
        EXPECT_EQ(m.captured(4), English[i / 2]);
        const qint64 ms =
            m.captured(1).toLongLong() * 60000 + m.captured(2).toLongLong() * 1000 + m.captured(3).toLongLong() * 10;
        EXPECT_GT(ms, last);
        // The tolerance of 50 ms is five clock steps, and it also takes in the tag's rounding to
        // hundredths.
        EXPECT_NEAR(double(ms), double(readings[i]), 50.0) << i;
        last = ms;
    }
    // The characters take turns on every reading, repeats included.
    ASSERT_EQ(speakers.size(), 6);
    for (int i = 1; i < 6; ++i)
        EXPECT_NE(speakers[i], speakers[i - 1]) << i;

    const auto info = WaveFile::info(scenePath());
    ASSERT_TRUE(info);
    EXPECT_EQ(info->sampleRate, 22050);
    EXPECT_EQ(info->channels, 1);
    const double recorded = double(w.recorder().recordedFrames()) / SceneRecorder::sampleRate();
    // Recorder and MP3 run at different sample rates, so both lengths are compared in seconds. The
    // margin of 1152 samples at 22050 Hz is about 52 ms.
    EXPECT_NEAR(double(info->frames) / info->sampleRate, recorded, 1152.0 / 22050);
    EXPECT_EQ(Settings::read(Settings::Mp3RepeatTimes), QStringLiteral("2"));
}

// Ends a conversion in three ways on one window: by the stop button, by a stop that arrives in the
// middle of a reading, and by closing. Each part starts again over the file the previous part
// left.
TEST_F(Convert2Mp3WindowTest, StopAndCloseEndTheConversionForGood)
{
    // Three repeats of three sentences make nine readings, so a stop after three seconds falls
    // well inside the conversion.
    Settings::write(Settings::Mp3RepeatTimes, QStringLiteral("3"));
    frmConvert2MP3 &w = open();
    choose(w);
    w.cmdStart_Click();
    ASSERT_TRUE(w.isConverting());
    run(3000);
    prompt.clear();
    w.cmdStop_Click();
    EXPECT_FALSE(w.isConverting());
    // These timers carry the conversion from one reading to the next and count its time; one left
    // running could start another reading after the stop.
    EXPECT_FALSE(child<Timer>(w, "tmrForeign")->Enabled() || child<Timer>(w, "tmrForeignInterval")->Enabled()
        || child<Timer>(w, "tmrTimeCount")->Enabled());
    // Counted right after the stop, then compared after 20 more virtual seconds to show that no
    // line is added later.
    const qsizetype lyrics = lrcLines(scenePath()).size();
    run(20000);
    // Nothing reads on, nothing reports success; the file holds what was recorded up to the stop.
    EXPECT_EQ(lrcLines(scenePath()).size(), lyrics);
    EXPECT_TRUE(prompt.shown().isEmpty());
    const auto info = WaveFile::info(scenePath());
    ASSERT_TRUE(info);
    // The 20 seconds that passed after the stop must not be in the file; only the three before it
    // are.
    EXPECT_NEAR(double(info->frames) / info->sampleRate, 3.0, 0.1);

    // Stop pressed inside the pump of a reading: the loop is not armed again.
    w.cmdStart_Click(); // the overwrite question is answered OK
    ASSERT_TRUE(w.isConverting());
    run(20);
    // The first reading has armed this timer, so it is switched off by hand. If it is on
    // afterwards, only the direct call to tmrForeign_Timer() can have armed it.
    child<Timer>(w, "tmrForeignInterval")->setEnabled(false);
    // The queued call waits until events are processed. Nothing here does that except the reading
    // handler itself, so the stop lands in the middle of that handler.
    QMetaObject::invokeMethod(&w, &frmConvert2MP3::cmdStop_Click, Qt::QueuedConnection);
    w.tmrForeign_Timer();
    EXPECT_FALSE(child<Timer>(w, "tmrForeignInterval")->Enabled());
    EXPECT_FALSE(w.isConverting());

    // Closing while converting stops the recorder and gives the main window back its cycle.
    w.cmdStart_Click();
    ASSERT_TRUE(w.isConverting());
    run(1500);
    prompt.clear();
    w.Unload();
    EXPECT_TRUE(prompt.shown().isEmpty());
    EXPECT_TRUE(WaveFile::info(scenePath()).has_value());
    EXPECT_TRUE(main->session().showStep().Enabled() || main->session().endStep().Enabled());
}

// Builds a scene that has a recorded clip, checks that the clip is played and sets the wait, then
// changes to a scene without a clip in the same window to see that speech and its own wait come
// back.
TEST_F(Convert2Mp3WindowTest, OnlyRecordedVoiceScenesPlayTheirClipAndWaitItsLength)
{
    // open() passes this flag on to the tree's sources, so the test insists on the value it was
    // written for.
    ASSERT_FALSE(main->VoiceTextDataOld());
    const QString set = QStringLiteral("真人语音\\测试集");
    ASSERT_TRUE(LibraryWriter::addBigScene(main->session().cnMain(), set));
    ASSERT_TRUE(
        LibraryWriter::addSmallScene(main->session().cnMain(), set, QStringLiteral("第1课"), QStringLiteral("l1.wav")));
    // The last two arguments span 7000 ms. That span, and not the length of the sentence's text,
    // is what the expected wait below is built from.
    ASSERT_TRUE(LibraryWriter::addVoiceSentence(main->session().cnVoiceText(),
        1,
        set,
        QStringLiteral("第1课"),
        QStringLiteral("Hi."),
        QStringLiteral("嗨。"),
        0,
        7000));
    // The clip: seven seconds of silence.
    const QString clip = SentenceSpeech::VoiceClipPathOf(set, QStringLiteral("l1.wav"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(clip).absolutePath()));
    PcmAudio audio;
    audio.sampleRate = 8000;
    audio.channels = 1;
    // 8000 × 8 samples at 8000 Hz mono last eight seconds, longer than the 7000 ms the sentence
    // row asks for.
    audio.samples.assign(8000 * 8, 0.0f);
    ASSERT_TRUE(WaveFile::write(clip, audio, 8000, 16, 1));

    frmConvert2MP3 &w = open();
    w.TreeViewText_NodeClick(node(w, set + QStringLiteral("\\第1课")));
    EXPECT_EQ(w.voiceFile(), QStringLiteral("l1.wav"));
    // The big scene's name contains a backslash, which would split the file name into folders, so
    // it becomes a hyphen like the one before the lesson.
    EXPECT_EQ(QFileInfo(QDir::fromNativeSeparators(child<QLineEdit>(w, "txtFileName")->text())).fileName(),
        QStringLiteral("真人语音-测试集-第1课.mp3"));
    w.cmdStart_Click();
    ASSERT_TRUE(w.isConverting());
    run(20);
    EXPECT_TRUE(clips.isPlaying());
    // Half the two-second interval, then the clip's own seven seconds (longer than the 2500 ms speech wait).
    EXPECT_EQ(child<Timer>(w, "tmrForeignInterval")->Interval(), 8000);
    w.cmdStop_Click();
    // Silences the clip explicitly, so the later check that nothing is playing judges the new
    // conversion and not the rest of this clip.
    clips.stop();

    // Another scene forgets the clip and is spoken.
    choose(w);
    EXPECT_TRUE(w.voiceFile().isEmpty());
    w.cmdStart_Click();
    ASSERT_TRUE(w.isConverting());
    run(20);
    EXPECT_FALSE(clips.isPlaying());
    // Without a clip the wait is worked out from the length of the first sentence, 16 characters
    // here, and the playback speed in force.
    EXPECT_EQ(child<Timer>(w, "tmrForeignInterval")->Interval(),
        SceneToMp3::speechWaitMs(English[0].size(), main->session().playbackOptions().speed));
    w.cmdStop_Click();
}

// Three starts that must not convert: a declined overwrite, a device that cannot be opened and a
// blank file name. The old file written for the first is kept for the second to prove it was not
// touched.
TEST_F(Convert2Mp3WindowTest, StartRefusals)
{
    // Filled before open(), so the device appears in the combo box at index 1, after the program's
    // own mix at 0.
    captureDevices = { QStringLiteral("No such device") };
    frmConvert2MP3 &w = open();
    choose(w);
    const QString mp3 = scenePath();

    // Declining the overwrite marks the scene red and converts nothing.
    QDir().mkpath(mp3Folder);
    QFile old(mp3);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    prompt.clear();
    // Serves the next question only; the second start below meets the same overwrite question and
    // gets the usual OK.
    prompt.answerNext(MsgBoxResult::Cancel);
    w.cmdStart_Click();
    EXPECT_FALSE(w.isConverting());
    EXPECT_EQ(node(w, Big + u'\\' + Small)->foreground(0).color(), QColor(255, 0, 0));
    EXPECT_TRUE(prompt.shown().last().text.contains(QStringLiteral("文件已经存在")));

    // A device that cannot be opened refuses the start: no lyrics, no file, the settings unlocked.
    child<QComboBox>(w, "DeviceCombo")->setCurrentIndex(1);
    prompt.clear();
    // The overwrite is accepted this time, so the refusal comes from the device, and the old MP3
    // must survive although its replacement was agreed to.
    w.cmdStart_Click();
    EXPECT_FALSE(w.isConverting());
    EXPECT_TRUE(shownText(QStringLiteral("无法录音！")));
    EXPECT_FALSE(QFile::exists(PathRules::lyricPath(mp3)));
    EXPECT_TRUE(child<QWidget>(w, "fraConfig")->isEnabled());
    QFile kept(mp3);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("old"));

    // A bad name.
    child<QLineEdit>(w, "txtFileName")->setText(QStringLiteral("   "));
    prompt.clear();
    w.cmdStart_Click();
    EXPECT_TRUE(shownText(QStringLiteral("输入的文件名错误，请检查！")));
}

// Lets the conversion start normally and only then takes the room away, so the failure comes while
// recording or on saving, where a success message would be a lie.
TEST_F(Convert2Mp3WindowTest, AFileThatCannotBeWrittenIsNeverReportedAsDone)
{
    FullDisk disk(FullDisk::Kind::FileSizeLimit);
    ASSERT_TRUE(disk.isReady());
    frmConvert2MP3 &w = open();
    choose(w);
    // Without lyrics the MP3 is the only output, so the failure can come from nowhere else.
    child<QCheckBox>(w, "chkSongWords")->setChecked(false);
    const QString mp3 = disk.filePath(QStringLiteral("scene.mp3"));
    child<QLineEdit>(w, "txtFileName")->setText(QDir::toNativeSeparators(mp3));
    w.cmdStart_Click();
    ASSERT_TRUE(w.isConverting());
    // Done after the start has succeeded; filled earlier, the disk could turn this into a refused
    // start, which is a different case.
    ASSERT_TRUE(disk.fill());
    prompt.clear();
    for (int i = 0; i < 200 && w.isConverting(); ++i)
        run(1000);
    disk.release();
    ASSERT_FALSE(w.isConverting());
    EXPECT_FALSE(shownText(QStringLiteral("完成")));
    EXPECT_TRUE(shownText(QStringLiteral("MP3文件保存失败")));
    // Hidden files are listed too, because a leftover temporary may have a name that begins with a
    // dot.
    EXPECT_TRUE(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// The MP3 and its lyric file replace an older pair of their names together or not at all. While a conversion runs
// the older pair stands untouched and the new files grow under temporaries the start-up clean-up knows (all a kill
// leaves behind); a lyric file or an MP3 that cannot be written fails the conversion, both older files stay byte for
// byte and no temporary is left.
TEST_F(Convert2Mp3WindowTest, TheMp3AndItsLyricsReplaceTheOldPairTogetherOrNotAtAll)
{
    frmConvert2MP3 &w = open();
    choose(w);
    const QString mp3 = scenePath();
    const QString lrc = PathRules::lyricPath(mp3);
    ASSERT_TRUE(QDir().mkpath(mp3Folder));
    // Succeeds only if every byte was accepted; write() returns the number written, which is
    // compared with the size.
    const auto put = [](const QString &path, const QByteArray &data) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
    };
    // The marker text keeps a missing file apart from an empty one, so a lost file shows up
    // clearly in a failed comparison.
    const auto contents = [](const QString &path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    };
    // Asks AtomicFile which names are temporaries instead of matching a pattern here, so the test
    // also proves that the growing files carry names the program recognises.
    const auto temporaries = [this] {
        QStringList names = QDir(mp3Folder).entryList(QDir::Files | QDir::Hidden);
        names.removeIf([](const QString &name) {
            return !AtomicFile::isTemporaryName(name);
        });
        return names;
    };
    // Runs a whole conversion. Messages are cleared first and not afterwards, so the caller
    // decides from them whether it succeeded or failed.
    const auto convert = [&] {
        prompt.clear();
        w.cmdStart_Click(); // the overwrite question is answered OK
        EXPECT_TRUE(w.isConverting());
        for (int i = 0; i < 200 && w.isConverting(); ++i)
            run(1000);
        EXPECT_FALSE(w.isConverting());
    };
    ASSERT_TRUE(put(mp3, "old mp3"));
    ASSERT_TRUE(put(lrc, "old lyrics"));

    // The lyric file fails in the first pass and the MP3 in the second; a failure of either must
    // leave both old files alone. The second pass also relies on the first having left the old
    // pair in place.
    for (const QString &failing : { lrc, mp3 }) {
        SCOPED_TRACE(failing.toStdString());
        prompt.clear();
        w.cmdStart_Click();
        ASSERT_TRUE(w.isConverting());
        run(3000);
        EXPECT_EQ(contents(mp3), QByteArray("old mp3"));
        EXPECT_EQ(contents(lrc), QByteArray("old lyrics"));
        const QStringList growing = temporaries();
        // One temporary for the MP3 and one for the lyrics.
        ASSERT_EQ(growing.size(), 2);
        for (const QString &name : growing)
            EXPECT_TRUE(name.startsWith(u'.' + Big + u'-' + Small + u'.')) << name.toStdString();
        // From here on every write to the one file fails, as on a disk that went bad under it.
        AtomicFile::setFaultForTesting([failing](const QString &target) {
            // The fault is chosen by the final name, not by the temporary's, and a result of 0
            // lets the write to the other file go through.
            return target == failing ? EIO : 0;
        });
        for (int i = 0; i < 200 && w.isConverting(); ++i)
            run(1000);
        // The hook is static and would outlast this test, so it is removed before an assertion can
        // end the test early.
        AtomicFile::setFaultForTesting({});
        ASSERT_FALSE(w.isConverting());
        EXPECT_TRUE(shownText(QStringLiteral("MP3文件保存失败")));
        EXPECT_FALSE(shownText(QStringLiteral("完成")));
        EXPECT_EQ(contents(mp3), QByteArray("old mp3"));
        EXPECT_EQ(contents(lrc), QByteArray("old lyrics"));
        EXPECT_TRUE(temporaries().isEmpty()) << temporaries().join(u' ').toStdString();
    }

    // Written whole, the new pair takes the place of the old one.
    convert();
    EXPECT_TRUE(shownText(QStringLiteral("语音转MP3完成。")));
    EXPECT_TRUE(WaveFile::info(mp3).has_value());
    const QStringList lines = lrcLines(mp3);
    // Six header lines and, with the default of one reading for each sentence, three tagged lines:
    // nine in all.
    ASSERT_EQ(lines.size(), 6 + English.size());
    EXPECT_EQ(lines[0], QStringLiteral("[ti:") + Small + u']');
    EXPECT_TRUE(temporaries().isEmpty());

    // Without lyrics, a lyric file of the older MP3 stays while the new MP3 fails, and goes once it is complete.
    child<QCheckBox>(w, "chkSongWords")->setChecked(false);
    ASSERT_TRUE(put(lrc, "old lyrics"));
    AtomicFile::setFaultForTesting([mp3](const QString &target) {
        return target == mp3 ? ENOSPC : 0;
    });
    // This run fails at the MP3, so the old lyric file still belongs to a valid old MP3 and has to
    // stay.
    convert();
    AtomicFile::setFaultForTesting({});
    EXPECT_TRUE(shownText(QStringLiteral("MP3文件保存失败")));
    EXPECT_EQ(contents(lrc), QByteArray("old lyrics"));
    convert();
    EXPECT_TRUE(shownText(QStringLiteral("语音转MP3完成。")));
    EXPECT_FALSE(QFileInfo::exists(lrc));
    EXPECT_TRUE(temporaries().isEmpty());
}

// Checks that defaults reach the controls, the stored settings and the settings used for encoding,
// and then the button that opens the output folder.
TEST_F(Convert2Mp3WindowTest, DefaultsAndTheMp3Folder)
{
    // Starts away from the default, so that the change to 128 can only come from
    // cmdDefault_Click().
    Settings::write(Settings::Mp3BitRate, QStringLiteral("320"));
    frmConvert2MP3 &w = open();
    EXPECT_EQ(child<QComboBox>(w, "cmbBitRate")->currentText(), QStringLiteral("320"));
    w.cmdDefault_Click();
    EXPECT_EQ(child<QComboBox>(w, "cmbBitRate")->currentText(), QStringLiteral("128"));
    EXPECT_EQ(Settings::read(Settings::Mp3BitRate), QStringLiteral("128"));
    EXPECT_EQ(Settings::read(Settings::Mp3SongWords), QStringLiteral("1"));
    EXPECT_EQ(w.mp3Settings().bitRateKbps, 128);
    w.cmbSampling_Click(0);
    EXPECT_EQ(w.mp3Settings().sampleRate, 8000);
    // An index beyond the list must be ignored; the rate chosen just before, 8000, stays in force.
    w.cmbSampling_Click(99);
    EXPECT_EQ(w.mp3Settings().sampleRate, 8000);

    // The MP3's own folder opens; a folder that is not there is reported.
    prompt.clear();
    child<QLineEdit>(w, "txtFileName")->setText(QDir::toNativeSeparators(mp3Folder + QStringLiteral("/deep/er/x.mp3")));
    w.cmdViewMP3_Click();
    EXPECT_TRUE(shownText(QStringLiteral("找不到转MP3的文件夹")));
    QDir().mkpath(mp3Folder + QStringLiteral("/deep/er"));
    w.cmdViewMP3_Click();
    // Exactly one entry shows that the first click, made while the folder was missing, reported
    // the problem and opened nothing.
    EXPECT_EQ(openedFolders, QStringList { mp3Folder + QStringLiteral("/deep/er") });
}

} // namespace
