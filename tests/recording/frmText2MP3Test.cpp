// The text-to-MP3 window over the real floating window: its modes, voices, rate, the checks before a conversion,
// the progress and completion texts, stopping, and what it gives back when it closes.

#include "recording/frmText2MP3.h"

#include "mainwindow/MainWindowFixture.h"
#include "platform/RichTextBox.h"
#include "platform/Runtime.h"
#include "platform/Timer.h"
#include "platform/characters/Character.h"
#include "platform/sound/EspeakEngine.h"
#include "shell/CommandMenuWindow.h"
#include "startup/ModPublic.h"
#include "support/Controls.h"
#include "support/FakeClipboard.h"
#include "support/FakeFileChooser.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTreeWidget>

#include <future>
#include <gtest/gtest.h>
#include <utility>

namespace {

// A conversion that writes the text into the file as it is, reporting 1/8 and the end; when told to fail, fails
// with a message; when told to pause, waits after its first report until the test lets it go on. With real set it
// is the real speech conversion instead, telling the test when the speech has begun.
struct ScriptedWorker
{
    // Filled on the conversion's own thread, so tests read the entries after waitForFinished(), or
    // check that the list is empty when no conversion was started.
    QList<TextToMp3::Job> jobs;
    // The three switches are read when a conversion runs, so a test sets them before the start.
    // real is looked at first and overrules the other two.
    bool fail = false;
    bool pause = false;
    bool real = false;
    // A promise can be fulfilled once and its future taken once, so a test with several
    // conversions assigns a new one before each.
    std::promise<void> reached;
    // Fulfilled by the test to release a paused conversion; until then the conversion's thread
    // stays blocked.
    std::promise<void> proceed;

    // The returned function holds a pointer to this object, so the object must outlive any
    // conversion that uses it. It stands in for the speech conversion behind the same signature.
    TextToMp3::Worker worker()
    {
        return [this](const TextToMp3::Job &job,
                   const std::atomic<bool> &cancel,
                   const std::function<void(qint64, qint64)> &progress,
                   QString *error) {
            // Recorded before any outcome is decided, so failed conversions are counted too.
            jobs.append(job);
            if (real) {
                TextToMp3::Job spoken = job;
                // The voice ids in the window come from a made-up list, so the copy of the job
                // gets an id that the speech engine itself resolves.
                spoken.voiceId = EspeakEngine::resolveVoice(QStringLiteral("en")).value_or(QString());
                bool told = false;
                return TextToMp3::speechWorker()(
                    spoken,
                    cancel,
                    [&](qint64 done, qint64 total) {
                        // exchange() returns false the first time only. Setting the promise again
                        // on a later report would throw std::future_error.
                        if (!std::exchange(told, true))
                            reached.set_value();
                        progress(done, total);
                    },
                    error);
            }
            // The window puts its own words in front of this text, which is how the test knows the
            // reason was passed on.
            if (fail) {
                *error = QStringLiteral("语音合成失败。");
                return false;
            }
            // One part of eight is 12.5 percent, which lets the test see how the window rounds.
            progress(1, 8);
            if (pause) {
                // Signalled after the first report, so a test woken by it knows that the report
                // has already been sent.
                reached.set_value();
                proceed.get_future().wait();
            }
            QFile f(job.path);
            if (!f.open(QIODevice::WriteOnly))
                return false;
            f.write(job.text.toUtf8());
            progress(8, 8);
            return true;
        };
    }
};

// Runs the text-to-MP3 window with a fake voice, clipboard and file chooser. A test usually calls
// convert(), which pastes a text, names the file and starts, and then waits for the conversion and
// checks the label, the prompts and the recorded jobs.
struct Text2Mp3WindowTest : MainWindowFixture
{
    frmMarvolen *main = nullptr;
    FakeClipboard clipboard;
    FakeFileChooser files;
    ScriptedWorker conversions;
    QStringList openedFolders;
    QString mp3Folder;
    // Only the first two may appear in the window. The fourth has an English language code but a
    // Chinese accent in its name, so judging by the code alone would let it through.
    QList<VoiceInfo> voices {
        { QStringLiteral("en-us"), QStringLiteral("English (America) (en-us)"), QStringLiteral("en-us") },
        { QStringLiteral("en"), QStringLiteral("English (Great Britain) (en)"), QStringLiteral("en") },
        { QStringLiteral("cmn"), QStringLiteral("Chinese (Mandarin) (cmn)"), QStringLiteral("cmn") },
        { QStringLiteral("en-zh"), QStringLiteral("English, CHINESE accent"), QStringLiteral("en") },
        { QStringLiteral("fr"), QStringLiteral("French (fr)"), QStringLiteral("fr") }
    };

    void SetUp() override
    {
        MainWindowFixture::SetUp();
        Runtime::setLogicalDpiOverride(96);
        main = &startWithSettings({ { QStringLiteral("Options/DispTips"), QStringLiteral("0") },
                                      { QStringLiteral("Options/AutoVer"), QStringLiteral("0") },
                                      { QStringLiteral("Options/DispCartoon"), QStringLiteral("1") } },
            {});
        mp3Folder = temp.filePath(QStringLiteral("home/MarvolenMP3"));
    }
    // The window is unloaded and its pending deletions are carried out before the main window
    // goes, because its services point into the main window.
    void TearDown() override
    {
        unloadForm<frmText2MP3>();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        MainWindowFixture::TearDown();
    }

    // Opens the window on services borrowed from the main window and this fixture, so both have to
    // outlive it.
    frmText2MP3 &open()
    {
        return frmText2MP3::showWindow([this] {
            Text2Mp3Services s;
            s.holds = &main->holds();
            s.characters = &main->characters();
            // The window takes ownership of the voice, and each opening gets a new one; a rate or
            // voice found after reopening therefore comes from stored settings or defaults, not
            // from the old object.
            auto voice = std::make_unique<FakeSpeechVoice>();
            voice->setVoices(voices);
            s.voice = std::move(voice);
            s.convert = conversions.worker();
            s.files = &files;
            s.clipboard = &clipboard;
            s.library = LibraryTree::sources(main->session().cnMain(),
                main->session().cnVoiceText(),
                main->session().cnMyText(),
                main->VoiceTextDataOld());
            s.mp3Folder = mp3Folder;
            s.openFolder = [this](const QString &folder) {
                openedFolders.append(folder);
            };
            return s;
        });
    }
    // The cast holds because open() supplies no other kind of voice.
    FakeSpeechVoice &voiceOf(frmText2MP3 &w) { return static_cast<FakeSpeechVoice &>(w.voice()); }
    // The study cycle alternates between two timers, so it counts as running when either is on.
    bool cycleRuns() const { return main->session().showStep().Enabled() || main->session().endStep().Enabled(); }
    // Pastes text and starts a conversion into name.
    void convert(frmText2MP3 &w, const QString &text, const QString &name)
    {
        clipboard.setText(text);
        w.mnuPaste_Click();
        // Must follow the paste, which proposes a file name of its own and would overwrite this
        // one.
        child<QLineEdit>(w, "txtFileName")->setText(name);
        w.cmdStart_Click();
    }
};

// Runs the same opening and closing twice, first with the study cycle running and then paused, to
// show that closing restores what it found.
TEST_F(Text2Mp3WindowTest, OpeningHoldsTheFloatingWindowAndClosingGivesItBackKeepingAPause)
{
    for (const bool pausedBefore : { false, true }) {
        CommandMenuWindow &about = form<CommandMenuWindow>();
        // The menu command toggles, so it is clicked only when the present state differs from the
        // wanted one.
        if (about.switches().isOn(StudySwitches::Pause) != pausedBefore)
            about.mnuPause_Click();
        ASSERT_EQ(cycleRuns(), !pausedBefore);
        const QPoint place1(main->characters().character1()->Left(), main->characters().character1()->Top());
        const QPoint place2(main->characters().character2()->Left(), main->characters().character2()->Top());

        frmText2MP3 &w = open();
        EXPECT_FALSE(main->isEnabled());
        EXPECT_FALSE(inside(main).PicSymbol->isEnabled());
        EXPECT_FALSE(cycleRuns());
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        EXPECT_EQ(main->characters().character2()->Left(), screen.left()) << "bottom left";
        // QRect::bottom() is the last row inside the screen, so the edge lies one further: on a
        // screen 1080 high starting at 0, bottom() is 1079 and the character must end at 1080.
        EXPECT_EQ(
            main->characters().character2()->Top() + main->characters().character2()->Height(), screen.bottom() + 1);
        // QRect::right() is also the last column inside, hence the same + 1.
        EXPECT_EQ(
            main->characters().character1()->Left() + main->characters().character1()->Width(), screen.right() + 1)
            << "bottom right";

        w.mnuExit_Click();
        EXPECT_TRUE(main->isEnabled());
        EXPECT_TRUE(inside(main).PicSymbol->isEnabled());
        EXPECT_EQ(cycleRuns(), !pausedBefore) << "paused before: " << pausedBefore;
        EXPECT_EQ(about.switches().isOn(StudySwitches::Pause), pausedBefore);
        EXPECT_EQ(QPoint(main->characters().character1()->Left(), main->characters().character1()->Top()), place1);
        EXPECT_EQ(QPoint(main->characters().character2()->Left(), main->characters().character2()->Top()), place2);
        // Deletes the closed window now, so the next pass starts with a new one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Goes through the voice list, the rate and the preview, closing and reopening the window in the
// middle to see that the rate was stored.
TEST_F(Text2Mp3WindowTest, VoiceListRateAndPreview)
{
    frmText2MP3 &w = open();
    QStringList listed;
    for (int i = 0; i < child<QComboBox>(w, "VoiceCB")->count(); ++i)
        listed << child<QComboBox>(w, "VoiceCB")->itemText(i);
    EXPECT_EQ(listed,
        (QStringList { QStringLiteral("English (America) (en-us)"), QStringLiteral("English (Great Britain) (en)") }));
    // It starts on the voice already in use, and a choice sets the voice by its id.
    EXPECT_EQ(child<QComboBox>(w, "VoiceCB")->currentIndex(), 1);
    EXPECT_EQ(w.voice().voice(), QStringLiteral("en"));
    // Changing the index alone is not taken as the user's choice here, so the click handler is
    // called after it.
    child<QComboBox>(w, "VoiceCB")->setCurrentIndex(0);
    w.VoiceCB_Click();
    EXPECT_EQ(w.voice().voice(), QStringLiteral("en-us"));

    // The rate: a fresh settings file starts at 0; a move is stored and the next opening starts there.
    EXPECT_EQ(child<QSlider>(w, "RateSldr")->value(), 0);
    // Moving the slider is enough: the setting and the voice are checked right after it with no
    // handler called by hand.
    child<QSlider>(w, "RateSldr")->setValue(-10);
    EXPECT_EQ(ModPublic::ReadIni(QStringLiteral("Options"), QStringLiteral("MP3_Rate")), QStringLiteral("-10"));
    EXPECT_EQ(w.voice().rate(), -10);
    w.mnuExit_Click();
    // w is gone after this line; the rest of the test works with the second window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    frmText2MP3 &again = open();
    EXPECT_EQ(child<QSlider>(again, "RateSldr")->value(), -10);
    EXPECT_EQ(again.voice().rate(), -10);

    // The preview speaks the box's text, highlights the word heard and goes back to its button at the end.
    again.cmdSpeak_Click();
    EXPECT_TRUE(voiceOf(again).spoken().isEmpty()) << "an empty box is not previewed";
    clipboard.setText(QStringLiteral("Hello world"));
    again.mnuPaste_Click();
    again.cmdSpeak_Click();
    EXPECT_EQ(voiceOf(again).spoken(), QStringList { QStringLiteral("Hello world") });
    EXPECT_TRUE(again.Speaking());
    // Position 6 and length 5 in "Hello world" cover the characters after the blank, which is
    // "world".
    emit again.voice().wordReached(6, 5);
    EXPECT_EQ(child<RichTextBox>(again, "rtbtext")->selectedText(), QStringLiteral("world"));
    voiceOf(again).finishSpeaking();
    EXPECT_FALSE(again.Speaking());
}

// Takes one window from the library to pasted text, to a text file and back again; each change
// must replace the text, label, proposed name and title left by the mode before.
TEST_F(Text2Mp3WindowTest, TheThreeModes)
{
    frmText2MP3 &w = open();
    EXPECT_TRUE(child<QAction>(w, "mnuTexts")->isChecked());
    EXPECT_TRUE(child<QTreeWidget>(w, "TreeViewText")->isVisibleTo(&w));

    // Pasted text, markup and all, is shown (and so spoken) as plain text.
    clipboard.setText(QStringLiteral("<b>Bold</b> & <speak>tags</speak>"));
    w.mnuPaste_Click();
    EXPECT_EQ(child<RichTextBox>(w, "rtbtext")->text(), QStringLiteral("<b>Bold</b> & <speak>tags</speak>"));
    EXPECT_EQ(child<QLabel>(w, "lbltext")->text(), QStringLiteral("粘贴的文本内容"));
    EXPECT_EQ(child<QLineEdit>(w, "txtFileName")->text(), mp3Folder + QStringLiteral("/粘贴的文本内容.MP3"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Marvolen-粘贴文本内容转MP3"));
    EXPECT_FALSE(child<QTreeWidget>(w, "TreeViewText")->isVisibleTo(&w));
    EXPECT_TRUE(child<QAction>(w, "mnuPaste")->isChecked() && !child<QAction>(w, "mnuTexts")->isChecked());
    // Pasting from an empty clipboard must clear the box; text left over from the earlier paste
    // could otherwise be converted by mistake.
    clipboard.setText(QString());
    w.mnuPaste_Click();
    EXPECT_EQ(child<RichTextBox>(w, "rtbtext")->text(), QString());

    // A text file: a missing one is reported and the dialog comes again; the name is proposed from the file.
    const QString file = temp.filePath(QStringLiteral("lesson1.txt"));
    ASSERT_TRUE(TempDataFolder::writeFile(file, "Good morning.\r\n"));
    // Two answers are queued because the first names a file that does not exist, so the window has
    // to ask again. The single message checked below shows that the second answer was accepted.
    files.queueAnswer(temp.filePath(QStringLiteral("gone.txt")));
    files.queueAnswer(file);
    prompt.clear();
    w.mnuOpen_Click();
    ASSERT_EQ(prompt.shown().size(), 1);
    EXPECT_EQ(prompt.shown()[0].text, temp.filePath(QStringLiteral("gone.txt")) + QStringLiteral(" 没有找到!"));
    EXPECT_EQ(child<RichTextBox>(w, "rtbtext")->text(), QStringLiteral("Good morning.\r\n"));
    EXPECT_EQ(child<QLabel>(w, "lbltext")->text(), QStringLiteral("文档 ") + file);
    // The file's base name is put in capitals and gets a new extension: lesson1.txt becomes
    // LESSON1.mp3.
    EXPECT_EQ(child<QLineEdit>(w, "txtFileName")->text(), mp3Folder + QStringLiteral("/LESSON1.mp3"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Marvolen-文件转MP3"));
    EXPECT_EQ(files.requests().last().options.title, QStringLiteral("读入文本文件"));

    // Cancelling the dialog leaves the mode empty; a conversion then stops at the empty text.
    w.mnuOpen_Click();
    EXPECT_EQ(child<RichTextBox>(w, "rtbtext")->text(), QString());
    EXPECT_EQ(child<QLabel>(w, "lbltext")->text(), QString());
    EXPECT_EQ(child<QLineEdit>(w, "txtFileName")->text(), QString());
    prompt.clear();
    w.cmdStart_Click();
    ASSERT_EQ(prompt.shown().size(), 1);
    EXPECT_EQ(prompt.shown()[0].text, QStringLiteral("转换的内容为空，无法转换！"));
    // The empty text is caught before a job is made, so the worker was never called.
    EXPECT_TRUE(conversions.jobs.isEmpty());

    // Back to the library: a click on a leaf loads it and proposes its name; a click on a group opens or closes it.
    w.mnuTexts_Click();
    EXPECT_TRUE(child<QTreeWidget>(w, "TreeViewText")->isVisibleTo(&w));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Marvolen-资料转MP3"));
    QTreeWidgetItem *group = child<QTreeWidget>(w, "TreeViewText")->topLevelItem(0);
    // Stops the test if the library has no group with a child, because child(0) is used below
    // without another check.
    ASSERT_TRUE(group && group->childCount() > 0);
    const bool expanded = group->isExpanded();
    w.TreeViewText_NodeClick(group);
    EXPECT_NE(group->isExpanded(), expanded);
    w.TreeViewText_NodeClick(group->child(0));
    EXPECT_EQ(child<QLabel>(w, "lbltext")->text(), LibraryTree::fullPath(group->child(0)));
    EXPECT_FALSE(child<RichTextBox>(w, "rtbtext")->text().isEmpty());
    EXPECT_TRUE(
        child<QLineEdit>(w, "txtFileName")->text().startsWith(mp3Folder + u'/' + group->text(0).trimmed() + u'-'));
    EXPECT_EQ(w.material().kind, Material::Kind::MainScene);
    // A second click on the loaded item changes nothing, even after an edit of the name.
    child<QLineEdit>(w, "txtFileName")->setText(QStringLiteral("mine"));
    w.TreeViewText_NodeClick(group->child(0));
    EXPECT_EQ(child<QLineEdit>(w, "txtFileName")->text(), QStringLiteral("mine"));
}

// Starts several conversions one after another in one window: into a missing folder, over an
// existing file, with a blank name and with a failing worker. The job count carries over from one
// part to the next.
TEST_F(Text2Mp3WindowTest, ConversionChecksQuestionsProgressAndCompletion)
{
    frmText2MP3 &w = open();
    // Both new and deeper are missing, so accepting the question has to create two levels.
    const QString out = temp.filePath(QStringLiteral("new/deeper/out.mp3"));

    // The folder question: Cancel converts nothing; OK makes every level and converts.
    prompt.answerNext(MsgBoxResult::Cancel);
    prompt.clear();
    convert(w, QStringLiteral("Hello."), out);
    ASSERT_EQ(prompt.shown().size(), 1);
    EXPECT_EQ(prompt.shown()[0].text,
        temp.filePath(QStringLiteral("new/deeper")) + QStringLiteral(" 目录不存在，创建该目录吗？"));
    EXPECT_EQ(prompt.shown()[0].buttons(), MsgBoxStyle::OkCancel);
    EXPECT_TRUE(conversions.jobs.isEmpty());
    // Checks the upper level, since declining must not leave even part of the path behind.
    EXPECT_FALSE(QFileInfo::exists(temp.filePath(QStringLiteral("new"))));

    prompt.answerNext(MsgBoxResult::Ok);
    child<QSlider>(w, "RateSldr")->setValue(4);
    // The blanks around the name have to be trimmed; the job's path is compared with the plain
    // name below.
    convert(w, QStringLiteral("Hello."), QStringLiteral("  ") + out + QStringLiteral("  "));
    EXPECT_FALSE(child<QPushButton>(w, "cmdStart")->isEnabled());
    EXPECT_TRUE(child<QPushButton>(w, "cmdStop")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(w, "cmdSpeak")->isEnabled());
    // The clock moves before the window takes in the end of the conversion at waitForFinished(),
    // so the label reports 12 seconds however quickly the worker was done.
    clock.advance(12'000);
    w.conversion().waitForFinished();
    ASSERT_EQ(conversions.jobs.size(), 1);
    EXPECT_EQ(conversions.jobs[0].path, out);
    EXPECT_EQ(conversions.jobs[0].voiceId, QStringLiteral("en"));
    EXPECT_EQ(conversions.jobs[0].rate, 4);
    EXPECT_EQ(child<QLabel>(w, "lblOutputPercent")->text(), QStringLiteral("完成100% 需时12秒 MP3输出完毕"));
    EXPECT_EQ(child<QProgressBar>(w, "ProgressBar1")->value(), 100);
    EXPECT_TRUE(child<QPushButton>(w, "cmdStart")->isEnabled() && child<QPushButton>(w, "cmdSpeak")->isEnabled()
        && !child<QPushButton>(w, "cmdStop")->isEnabled());
    EXPECT_EQ(openedFolders, QStringList { temp.filePath(QStringLiteral("new/deeper")) });
    EXPECT_TRUE(QFileInfo(out).isFile());

    // An existing file: Cancel keeps it; OK replaces it, and an old lyric file of that name goes once it is done.
    const QString upper = temp.filePath(QStringLiteral("new/deeper/X.MP3"));
    ASSERT_TRUE(TempDataFolder::writeFile(upper, "old"));
    ASSERT_TRUE(TempDataFolder::writeFile(temp.filePath(QStringLiteral("new/deeper/X.lrc")), "[00:00]old"));
    prompt.clear();
    prompt.answerNext(MsgBoxResult::Cancel);
    convert(w, QStringLiteral("New text."), upper);
    ASSERT_EQ(prompt.shown().size(), 1);
    EXPECT_EQ(prompt.shown()[0].text, u'"' + upper + QStringLiteral("\"文件已经存在，确认覆盖它吗？"));
    // Still the one job from the first part, so declining the overwrite started nothing.
    EXPECT_EQ(conversions.jobs.size(), 1);
    prompt.answerNext(MsgBoxResult::Ok);
    // The scripted worker writes the text itself as the file's content, so reading the file back
    // shows which conversion produced it.
    convert(w, QStringLiteral("New text."), upper);
    w.conversion().waitForFinished();
    QFile replaced(upper);
    ASSERT_TRUE(replaced.open(QIODevice::ReadOnly));
    EXPECT_EQ(replaced.readAll(), QByteArray("New text."));
    EXPECT_FALSE(QFileInfo::exists(temp.filePath(QStringLiteral("new/deeper/X.lrc"))));

    // An empty name, and a failure reported in Chinese with the buttons back to idle.
    prompt.clear();
    convert(w, QStringLiteral("Hello."), QStringLiteral("   "));
    ASSERT_EQ(prompt.shown().size(), 1);
    EXPECT_EQ(prompt.shown()[0].text, QStringLiteral("输入的文件名错误，请检查！"));
    conversions.fail = true;
    prompt.clear();
    // The folder exists and the file does not, so no question is asked and the one message counted
    // below is the failure.
    convert(w, QStringLiteral("Hello."), temp.filePath(QStringLiteral("fails.mp3")));
    w.conversion().waitForFinished();
    ASSERT_EQ(prompt.shown().size(), 1);
    EXPECT_EQ(prompt.shown()[0].text, QStringLiteral("MP3输出失败：语音合成失败。"));
    EXPECT_TRUE(child<QPushButton>(w, "cmdStart")->isEnabled() && !child<QPushButton>(w, "cmdStop")->isEnabled());
}

// Holds a conversion at its first report to look at the label, the bar and the tree mark halfway,
// then lets it finish and looks again.
TEST_F(Text2Mp3WindowTest, ProgressShownWhileConvertingAndTheRedMarkOnlyForConvertedMaterial)
{
    frmText2MP3 &w = open();
    clock.advance(5'000); // time before the start does not count
    QTreeWidgetItem *node = child<QTreeWidget>(w, "TreeViewText")->topLevelItem(0)->child(0);
    // The click handler is called directly and no real click selects the row, so the current item
    // is set by hand first.
    child<QTreeWidget>(w, "TreeViewText")->setCurrentItem(node);
    w.TreeViewText_NodeClick(node);
    const QColor before = node->foreground(0).color();

    // Cancel on the overwrite question marks nothing.
    const QString out = temp.filePath(QStringLiteral("scene.mp3"));
    ASSERT_TRUE(TempDataFolder::writeFile(out, "old"));
    prompt.answerNext(MsgBoxResult::Cancel);
    // Set after the item is loaded, because loading proposes a name and would replace this one.
    child<QLineEdit>(w, "txtFileName")->setText(out);
    w.cmdStart_Click();
    EXPECT_TRUE(conversions.jobs.isEmpty());
    EXPECT_EQ(node->foreground(0).color(), before);

    conversions.pause = true;
    prompt.answerNext(MsgBoxResult::Ok);
    w.cmdStart_Click();
    conversions.reached.get_future().wait();
    clock.advance(3'000);
    // The report was made on another thread and waits in the queue as a call to the conversion
    // object. Delivering just that object's calls brings it to the window after the clock has
    // moved by three seconds.
    QCoreApplication::sendPostedEvents(&w.conversion(), QEvent::MetaCall);
    // 1 of 8 is 12.5 percent and is cut down to 12, for the bar as well.
    EXPECT_EQ(child<QLabel>(w, "lblOutputPercent")->text(), QStringLiteral("12%   3秒"));
    EXPECT_EQ(child<QProgressBar>(w, "ProgressBar1")->value(), 12);
    EXPECT_EQ(node->foreground(0).color(), before) << "not converted yet";
    // Without this the worker would stay blocked and the wait below would not return.
    conversions.proceed.set_value();
    clock.advance(1'000);
    w.conversion().waitForFinished();
    EXPECT_EQ(node->foreground(0).color(), QColor(255, 0, 0)) << "converted";
    EXPECT_EQ(child<QLabel>(w, "lblOutputPercent")->text(), QStringLiteral("完成100% 需时4秒 MP3输出完毕"));
}

// Interrupts a real conversion over an existing file, once with the stop button and once by
// closing the window. Either way the old file must be unchanged and nothing else may be left
// beside it.
TEST_F(Text2Mp3WindowTest, StopAndClosingLeaveNoPartialFileAndTheOldFileIntact)
{
    // The scripted worker writes straight into the target file, so only the real conversion can
    // show that an interrupted one leaves the old file alone.
    conversions.real = true;
    const QString out = temp.filePath(QStringLiteral("old.mp3"));
    ASSERT_TRUE(TempDataFolder::writeFile(out, "the learner's old file"));
    // 59 characters times 300 make 17700, enough speech for the stop to arrive long before the
    // end.
    const QString longText =
        QStringLiteral("This sentence is read again and again until it is stopped. ").repeated(300);
    for (const bool byClosing : { false, true }) {
        // The promise of the first pass has been fulfilled and its future taken, so the second
        // pass needs a new one.
        conversions.reached = {};
        frmText2MP3 &w = open();
        // The overwrite is agreed to, and still the old file has to stay, because no finished MP3
        // ever takes its place.
        prompt.answerNext(MsgBoxResult::Ok);
        convert(w, longText, out);
        // Waits until speech is really being produced, so the interruption hits a conversion in
        // progress and not one that has yet to begin.
        conversions.reached.get_future().wait();
        if (byClosing)
            w.mnuExit_Click();
        else
            w.cmdStop_Click();
        if (!byClosing) {
            EXPECT_TRUE(
                child<QPushButton>(w, "cmdStart")->isEnabled() && !child<QPushButton>(w, "cmdStop")->isEnabled());
            // The stopped window is closed as well, so that both passes end without a window and
            // the next opening builds a new one.
            w.mnuExit_Click();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The two patterns, together with hidden files, also match temporaries that begin with a
        // dot or add something after .mp3, so a leftover of either form would show up in the list.
        EXPECT_EQ(QDir(temp.path())
                      .entryList({ QStringLiteral("*.mp3*"), QStringLiteral(".*mp3*") }, QDir::Files | QDir::Hidden),
            QStringList { QStringLiteral("old.mp3") });
        QFile old(out);
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll(), QByteArray("the learner's old file")) << "by closing: " << byClosing;
    }
}

} // namespace
