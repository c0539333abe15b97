// The editor window on its own: its layouts, the library tree, the node display, line clicks and the text box
// commands, over a small learner's library with names that break careless code.

#include "editor/frmAddEdit.h"

#include "EditorFixture.h"
#include "library/LibraryFixtures.h"
#include "library/LibraryWriter.h"
#include "mainwindow/LibraryTree.h"
#include "platform/RichTextBox.h"
#include "platform/Runtime.h"
#include "platform/TextFileReader.h"
#include "platform/database/Connection.h"
#include "support/Controls.h"
#include "support/FakeClipboard.h"
#include "support/FakeFileChooser.h"
#include "support/ScriptedPrompt.h"

#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

using LibrarySchema::Library;

namespace {

using namespace EditorFixture;

// ---- Loading and the layouts ----

TEST_F(EditorTest, LoadingTakesOneHoldThatParksTheWindowAndKeepsTheCharactersForTheEditorToMove)
{
    // The holder belongs to the fixture and records each hold request, so the test reads what the
    // editor asked for instead of watching a real main window being held.
    frmAddEdit &w = openEditor();
    ASSERT_EQ(holder.requests.size(), 1u);
    const HoldRequest &r = holder.requests.front();
    EXPECT_TRUE(r.disablePicSymbol);
    // Parking and disabling are separate choices: the main window is moved to parkTop while it
    // stays enabled, and only the picture symbol is disabled.
    EXPECT_FALSE(r.disableWindow);
    EXPECT_TRUE(r.stopCycle);
    EXPECT_TRUE(r.stopDeferredWork);
    EXPECT_TRUE(r.stopAutoHide);
    EXPECT_EQ(r.placement, HoldRequest::Placement::Park);
    EXPECT_EQ(r.parkTop, -1100);
    EXPECT_EQ(r.characters, HoldRequest::Characters::Keep);
    // The hold is counted. Opening must raise the count to exactly 1 and unloading must bring it
    // back to 0, because a hold left behind would keep the main window parked with no editor open
    // to release it.
    EXPECT_EQ(holder.holdCount(), 1);
    child<QPushButton>(w, "cmdClose")->click();
    EXPECT_EQ(holder.holdCount(), 0);
    EXPECT_FALSE(isFormLoaded<frmAddEdit>());
    // Objects given to deleteLater are destroyed only when an event loop delivers the event, and
    // none runs between the lines of a test. Sending it by hand makes sure the old window is
    // really gone before another one is opened.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Closed by its title bar, the window unloads the same way and opens afresh in its design state.
    frmAddEdit &again = openEditor();
    // The edit layout moves the options and buttons away from their design state. Without this
    // step the checks on the fresh window below would also pass if state had leaked over from the
    // closed one.
    again.showEditLayout();
    EXPECT_EQ(holder.holdCount(), 1);
    again.close();
    EXPECT_EQ(holder.holdCount(), 0);
    EXPECT_FALSE(isFormLoaded<frmAddEdit>());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    frmAddEdit &fresh = openEditor();
    EXPECT_TRUE(child<QRadioButton>(fresh, "optAddNew")->isChecked());
    EXPECT_TRUE(child<QRadioButton>(fresh, "optDialogue")->isChecked());
    EXPECT_TRUE(child<QPushButton>(fresh, "cmdSaveNew")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(fresh, "cmdEditCurrent")->isEnabled());
}

TEST_F(EditorTest, TheTwoLayoutsAndTheWindowsOwnMenu)
{
    // One way into a layout and what must hold afterwards. Sizes are in twips, as in the form's
    // design, and are converted to pixels only at the comparison; path names the row in a failure
    // message.
    struct Expected
    {
        const char *path;
        QString caption;
        int height;
        int frameLeft;
        int boxTop;
        int boxHeight;
        bool entryFrameShown;
        QList<bool> buttons; // clear, open, save, delete, save new, close, paste, edit current
        bool addOption;
    };
    // The frame ends at the same right edge in both layouts. Add starts at 0 and is DesignWidth -
    // 100 wide; edit starts at 2280, beside the tree, and is narrower by that same 2280.
    const int frameWidthAdd = frmAddEdit::DesignWidth - 100;
    const int frameWidthEdit = frmAddEdit::DesignWidth - 2280 - 100;
    // The lists differ in the middle three: add offers save new but neither save nor delete, edit
    // the reverse. Edit current is off in both, since it needs a line selected by a click.
    const QList<bool> add { true, true, false, false, true, true, true, false };
    const QList<bool> edit { true, true, true, true, false, true, true, false };
    // The steps run in turn on one window, add, edit, add, edit, so each has to undo what the step
    // before it changed. The box ends at 5775 in three of them, as in 480 + 5295 and 240 + 5535;
    // the window menu's add leaves it 50 shorter, ending at 5725.
    const std::pair<std::function<void(frmAddEdit &)>, Expected> steps[] = {
        { [](frmAddEdit &w) {
             w.showAddLayout();
         },
            { "command menu: add", QStringLiteral("新增自定义情景库"), 7365, 0, 480, 5775 - 480, true, add, true } },
        { [](frmAddEdit &w) {
             w.showEditLayout();
         },
            { "command menu: edit",
                QStringLiteral("修改自定义情景库"),
                6450,
                2280,
                240,
                5775 - 240,
                false,
                edit,
                false } },
        { [](frmAddEdit &w) {
             // Triggering the action goes through the menu's own connection, so a menu entry wired
             // to the wrong layout fails here while the direct calls above would still pass.
             child<QAction>(w, "mnuNew")->trigger();
         },
            { "window menu: 新增",
                QStringLiteral("新增自定义情景库"),
                7365,
                0,
                480,
                5775 - 480 - 50,
                true,
                add,
                true } },
        { [](frmAddEdit &w) {
             child<QAction>(w, "mnuEditMyMdb")->trigger();
         },
            { "window menu: 修改",
                QStringLiteral("修改自定义情景库"),
                6450,
                2280,
                240,
                5775 - 240,
                false,
                edit,
                false } },
    };
    frmAddEdit &w = openEditor();
    EXPECT_EQ(child<QMenu>(w, "mnuOperation")->title(), QStringLiteral("情景库操作"));
    for (const auto &[apply, e] : steps) {
        apply(w);
        // The trace is placed after the step and names the row in the failures that follow, which
        // would otherwise all point at the same lines of the loop.
        SCOPED_TRACE(e.path);
        EXPECT_EQ(w.windowTitle(), e.caption);
        EXPECT_EQ(w.heightTwips(), e.height);
        EXPECT_EQ(child<QGroupBox>(w, "fraBtnText")->x(), Runtime::twipsToPixelsX(e.frameLeft));
        // A frame at 0 marks the add layout, so the width follows from frameLeft and needs no
        // column of its own.
        const int frameWidth = e.frameLeft == 0 ? frameWidthAdd : frameWidthEdit;
        EXPECT_EQ(child<QGroupBox>(w, "fraBtnText")->width(), Runtime::twipsToPixelsX(frameWidth));
        EXPECT_EQ(child<RichTextBox>(w, "rtbtext")->y(), Runtime::twipsToPixelsY(e.boxTop));
        EXPECT_EQ(child<RichTextBox>(w, "rtbtext")->height(), Runtime::twipsToPixelsY(e.boxHeight));
        EXPECT_EQ(child<RichTextBox>(w, "rtbtext")->width(), Runtime::twipsToPixelsX(frameWidth - 1680));
        // In Qt isVisible is true only when the parents are shown as well, so for the add rows
        // this also requires the editor window itself to be on screen.
        EXPECT_EQ(child<QGroupBox>(w, "Frame1")->isVisible(), e.entryFrameShown);
        // The entry frame lies inside the client area only in the add layout.
        EXPECT_EQ(child<QGroupBox>(w, "Frame1")->geometry().bottom() < child<QWidget>(w, "client")->height(),
            e.entryFrameShown);
        EXPECT_EQ(buttons(w), e.buttons);
        EXPECT_EQ(child<QRadioButton>(w, "optAddNew")->isChecked(), e.addOption);
        EXPECT_EQ(child<QRadioButton>(w, "optEdit")->isChecked(), !e.addOption);
        EXPECT_FALSE(child<RichTextBox>(w, "rtbtext")->isReadOnly());
    }
    // The hint is visible above the box in the add layout and covered by it in the edit layout.
    w.showAddLayout();
    // QRect::bottom is the last pixel row inside the rectangle, top + height - 1. The comparison
    // therefore tolerates one shared row, which leaves room for rounding from twips.
    EXPECT_LE(child<QLabel>(w, "Label7")->geometry().bottom(), child<RichTextBox>(w, "rtbtext")->geometry().top());
    w.showEditLayout();
    EXPECT_TRUE(child<RichTextBox>(w, "rtbtext")->geometry().contains(child<QLabel>(w, "Label7")->geometry().center()));
}

// The two menu entries refresh different things. Both empty the box, but the new entry reloads the
// combo boxes and leaves the tree alone, while the edit entry rebuilds the tree.
TEST_F(EditorTest, TheWindowsMenuEmptiesTheBoxAndRefillsWhatItShould)
{
    addScene(Mine, MineSmall, { { QStringLiteral("Hi."), QStringLiteral("你好。") } });
    frmAddEdit &w = openEdit();
    // Nodes are found by their visible texts joined with backslashes: root, big scene, small
    // scene.
    w.TreeViewText_NodeClick(node(w, QStringLiteral("情景对话\\") + Mine + QStringLiteral("\\") + MineSmall));
    // Asserted first because the checks for an empty box below would prove nothing if the click
    // had shown no text.
    ASSERT_FALSE(child<RichTextBox>(w, "rtbtext")->text().isEmpty());
    // A scene added meanwhile shows up in the combo box through "新增", and in the tree only through "修改".
    addScene(QStringLiteral("新的"), QStringLiteral("小"), {});
    child<QAction>(w, "mnuNew")->trigger();
    EXPECT_TRUE(child<RichTextBox>(w, "rtbtext")->text().isEmpty());
    EXPECT_TRUE(child<QGroupBox>(w, "fraBtnText")->title().isEmpty());
    // The two items are the scene from the start of the test and the one added since. The prompt
    // is only the text in the edit field; as an item it would make the count 3.
    EXPECT_EQ(child<QComboBox>(w, "cmbBigScene")->count(), 2);
    EXPECT_EQ(child<QComboBox>(w, "cmbBigScene")->currentText(), QStringLiteral("请输入或选择大情景"));
    EXPECT_FALSE(LibraryTree::findByPath(*child<QTreeWidget>(w, "TreeViewText"), QStringLiteral("情景对话\\新的")));
    child<QAction>(w, "mnuEditMyMdb")->trigger();
    EXPECT_TRUE(child<RichTextBox>(w, "rtbtext")->text().isEmpty());
    EXPECT_TRUE(LibraryTree::findByPath(*child<QTreeWidget>(w, "TreeViewText"), QStringLiteral("情景对话\\新的\\小")));
    // filter keeps the lines that contain the given text, so a size of 1 means the new leaf was
    // put into the tree once and not twice.
    EXPECT_EQ(nodes(w).filter(QStringLiteral("新的\\小")).size(), 1);
}

// Showing a dialogue makes the box read-only and switches paste off. Both ways into the add layout
// have to take that back, or the learner would face an entry form that accepts no text.
TEST_F(EditorTest, TheAddLayoutAfterAShownDialogueHasAllItsTextCommands)
{
    addScene(Mine, MineSmall, { { QStringLiteral("Hi."), QStringLiteral("你好。") } });
    const QList<bool> add { true, true, false, false, true, true, true, false };
    const std::pair<const char *, std::function<void(frmAddEdit &)>> ways[] = {
        { "window menu: 新增",
            [](frmAddEdit &w) {
                child<QAction>(w, "mnuNew")->trigger();
            } },
        { "command menu: add",
            [](frmAddEdit &w) {
                w.showAddLayout();
            } },
    };
    for (const auto &[name, way] : ways) {
        SCOPED_TRACE(name);
        // Each way gets a window of its own, because the first one already repairs the state that
        // the second has to start from.
        frmAddEdit &w = openEdit();
        w.TreeViewText_NodeClick(node(w, QStringLiteral("情景对话\\") + Mine + QStringLiteral("\\") + MineSmall));
        // These two asserts confirm the locked state. If the click had not produced it, the checks
        // after the switch would pass without testing anything.
        ASSERT_TRUE(child<RichTextBox>(w, "rtbtext")->isReadOnly());
        ASSERT_FALSE(child<QPushButton>(w, "cmdPaste")->isEnabled());
        way(w);
        EXPECT_EQ(buttons(w), add);
        EXPECT_FALSE(child<RichTextBox>(w, "rtbtext")->isReadOnly());
        // This is the fixture's clipboard, which the paste button reads; the system clipboard is
        // not touched.
        clipboard.setText(QStringLiteral("Hi.\r\n嗨。"));
        child<QPushButton>(w, "cmdPaste")->click();
        EXPECT_EQ(child<RichTextBox>(w, "rtbtext")->text(), QStringLiteral("Hi.\r\n嗨。"));
        child<QPushButton>(w, "cmdClear")->click();
        EXPECT_TRUE(child<RichTextBox>(w, "rtbtext")->text().isEmpty());
        // The window is unloaded and its deferred deletion delivered inside the loop, so the next
        // round does not get this one back with its layout already changed.
        unloadForm<frmAddEdit>();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(EditorTest, TheKindOfANewEntryByItsOptionOrItsLabel)
{
    frmAddEdit &w = openEditor();
    w.showAddLayout();
    // The two frames share one place and the front one is seen. QWidget::raise moves a widget to
    // the end of its parent's child list, so the frame with the higher index is in front: index 5
    // covers index 4. A frame that is no child of Frame1 gives -1 and is reported as behind.
    const auto inFront = [&w](QWidget *frame) {
        return child<QGroupBox>(w, "Frame1")->children().indexOf(frame)
            > child<QGroupBox>(w, "Frame1")
                  ->children()
                  .indexOf(frame == child<QFrame>(w, "fraDialogue") ? child<QFrame>(w, "fraDocument")
                                                                    : child<QFrame>(w, "fraDialogue"));
    };
    EXPECT_TRUE(child<QRadioButton>(w, "optDialogue")->isChecked());
    EXPECT_TRUE(inFront(child<QFrame>(w, "fraDialogue")));
    // The click lands on the label and not on the radio button, so the label has to pass the
    // choice on: check the option, raise the matching frame and change the hint.
    QTest::mouseClick(child<QLabel>(w, "lblDocument"), Qt::LeftButton);
    EXPECT_TRUE(child<QRadioButton>(w, "optDocument")->isChecked());
    EXPECT_TRUE(inFront(child<QFrame>(w, "fraDocument")));
    EXPECT_EQ(child<QLabel>(w, "Label7")->text(), frmAddEdit::ArticleHint);
    // The hint's width follows the box, 300 twips narrower, and is checked here after the article
    // text has replaced the dialogue one.
    EXPECT_EQ(
        child<QLabel>(w, "Label7")->width(), child<RichTextBox>(w, "rtbtext")->width() - Runtime::twipsToPixelsX(300));
    QTest::mouseClick(child<QLabel>(w, "lblDialogue"), Qt::LeftButton);
    EXPECT_TRUE(child<QRadioButton>(w, "optDialogue")->isChecked());
    EXPECT_TRUE(inFront(child<QFrame>(w, "fraDialogue")));
    EXPECT_EQ(child<QLabel>(w, "Label7")->text(), frmAddEdit::DialogueHint);
}

// ---- Open, paste, clear ----

TEST_F(EditorTest, OpenAMissingFileThenCancelAndThenTextAndRtfFiles)
{
    frmAddEdit &w = openEditor();
    w.showAddLayout();
    // A failed or cancelled open must leave what the learner has typed, so the box gets a known
    // text that can be looked for afterwards.
    child<RichTextBox>(w, "rtbtext")->setText(QStringLiteral("kept"));
    const QString missing = dir.filePath(QStringLiteral("gone.txt"));
    // Only one answer is queued. The first dialog returns the missing path; after the message the
    // dialog is shown again, finds nothing queued and counts as cancelled, which ends the command.
    files.queueAnswer(missing);
    child<QPushButton>(w, "cmdOpen")->click();
    ASSERT_EQ(files.requests().size(), 2); // the dialog came again, and was cancelled
    EXPECT_EQ(files.requests()[0].options.title, QStringLiteral("打开文本文件"));
    EXPECT_EQ(files.requests()[0].options.filter, QStringLiteral("文档文件(*.txt,*.rtf)|*.txt;*.rtf"));
    // There is one message for two dialogs: the missing file is reported, the cancel is silent.
    ASSERT_EQ(prompt.shown().size(), 1);
    EXPECT_EQ(prompt.shown()[0].text, missing + QStringLiteral(" 没有找到!"));
    EXPECT_EQ(prompt.shown()[0].icon(), MsgBoxStyle::Exclamation);
    EXPECT_EQ(prompt.shown()[0].title, QStringLiteral("Marvolen"));
    EXPECT_EQ(child<RichTextBox>(w, "rtbtext")->text(), QStringLiteral("kept"));

    // Writes a file into the test's temporary directory and returns its full path. The QFile
    // closes when the lambda returns, so the bytes are flushed before the editor opens the file.
    const auto write = [this](const QString &name, const QByteArray &bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    // The file is UTF-8 without a byte order mark and has bare line feeds. The box reports its
    // text with CR LF, so each \n comes back as \r\n, the last one included.
    files.queueAnswer(write(QStringLiteral("a.txt"), QStringLiteral("Hello.\n你好。\n").toUtf8()));
    child<QPushButton>(w, "cmdOpen")->click();
    EXPECT_EQ(child<RichTextBox>(w, "rtbtext")->text(), QStringLiteral("Hello.\r\n你好。\r\n"));
    files.queueAnswer(write(QStringLiteral("b.rtf"), "{\\rtf1\\ansi Good\\par morning.}"));
    child<QPushButton>(w, "cmdOpen")->click();
    // \par becomes the line break, and the single space after a control word only ends that word.
    // That is why neither "Good" nor "morning." has a leading space.
    EXPECT_EQ(child<RichTextBox>(w, "rtbtext")->text(), QStringLiteral("Good\r\nmorning."));
    // A truncated RTF file ends without hanging and loads what it has.
    files.queueAnswer(write(QStringLiteral("c.rtf"), "{\\rtf1{{{{ Cut"));
    child<QPushButton>(w, "cmdOpen")->click();
    EXPECT_TRUE(child<RichTextBox>(w, "rtbtext")->text().contains(QStringLiteral("Cut")));
}

TEST_F(EditorTest, PasteReplacesTheBoxAndClearEmptiesIt)
{
    frmAddEdit &w = openEditor();
    w.showAddLayout();
    child<RichTextBox>(w, "rtbtext")->setText(QStringLiteral("old"));
    clipboard.setText(QStringLiteral("Hi.\r\n嗨。"));
    child<QPushButton>(w, "cmdPaste")->click();
    EXPECT_EQ(child<RichTextBox>(w, "rtbtext")->text(), QStringLiteral("Hi.\r\n嗨。"));
    // An empty clipboard is no special case: paste still replaces, so the old text goes and the
    // box ends up empty.
    clipboard.setText(QString());
    child<QPushButton>(w, "cmdPaste")->click();
    EXPECT_TRUE(child<RichTextBox>(w, "rtbtext")->text().isEmpty());
    // The box is already empty at this point, so it gets a text again to give the clear button
    // something to remove.
    child<RichTextBox>(w, "rtbtext")->setText(QStringLiteral("x"));
    child<QPushButton>(w, "cmdClear")->click();
    EXPECT_TRUE(child<RichTextBox>(w, "rtbtext")->text().isEmpty());
}

// The limit has to hold on both ways into the box, the button and the box's own paste, and a
// refusal must leave the present text unchanged.
TEST_F(EditorTest, APasteOfTooManyLinesIsRefusedBeforeItReachesTheBox)
{
    frmAddEdit &w = openEditor();
    w.showAddLayout();
    child<RichTextBox>(w, "rtbtext")->setText(QStringLiteral("kept"));
    // The piece holds two lines, so n / 2 + 1 copies give n + 2 lines for an even limit n and n +
    // 1 for an odd one. The text is just over the limit whichever it is.
    clipboard.setText(QStringLiteral("Hi.\r\n嗨。\r\n").repeated(TextFileReader::MaxLines / 2 + 1));
    child<QPushButton>(w, "cmdPaste")->click();
    ASSERT_EQ(prompt.shown().size(), 1);
    EXPECT_EQ(prompt.shown()[0].text, TextFileReader::PastedTooManyLinesText);
    EXPECT_EQ(prompt.shown()[0].icon(), MsgBoxStyle::Exclamation);
    EXPECT_EQ(child<RichTextBox>(w, "rtbtext")->text(), QStringLiteral("kept"));

    // The same with the keys, through the system clipboard; a short paste still goes in.
    QGuiApplication::clipboard()->setText(clipboard.text());
    // The box's own paste reads the system clipboard and does not pass through the button, so it
    // needs the check separately. The message count rising to 2 shows that it was made here too.
    child<RichTextBox>(w, "rtbtext")->paste();
    ASSERT_EQ(prompt.shown().size(), 2);
    EXPECT_EQ(prompt.shown()[1].text, TextFileReader::PastedTooManyLinesText);
    EXPECT_EQ(child<RichTextBox>(w, "rtbtext")->text(), QStringLiteral("kept"));
    QGuiApplication::clipboard()->setText(QStringLiteral(" and more"));
    // Unlike the button, this paste inserts at the caret instead of replacing the box. The caret
    // is moved to the end first so that the result is "kept" followed by " and more".
    child<RichTextBox>(w, "rtbtext")->moveCursor(QTextCursor::End);
    child<RichTextBox>(w, "rtbtext")->paste();
    EXPECT_EQ(child<RichTextBox>(w, "rtbtext")->text(), QStringLiteral("kept and more"));
    // The count is still 2, so the short paste raised no message.
    EXPECT_EQ(prompt.shown().size(), 2);
}

// ---- The tree and the node display ----

TEST_F(EditorTest, AnEmptyLibraryShowsTheTwoRootsAndARootClickEmptiesTheBox)
{
    frmAddEdit &w = openEdit();
    EXPECT_EQ(nodes(w),
        (QStringList { QStringLiteral("情景对话 | Group:情景对话"), QStringLiteral("文章集锦 | Group:文章集锦") }));
    for (const QString &root : { QStringLiteral("情景对话"), QStringLiteral("文章集锦") }) {
        // The box is filled again for each root, so each click has to empty it by itself and the
        // second cannot pass on the work of the first.
        child<RichTextBox>(w, "rtbtext")->setText(QStringLiteral("old"));
        w.TreeViewText_NodeClick(node(w, root));
        EXPECT_TRUE(child<RichTextBox>(w, "rtbtext")->text().isEmpty());
        // A root shows no entry but still puts its path into the frame's title, so the title alone
        // does not tell whether something is shown; shown() does.
        EXPECT_EQ(child<QGroupBox>(w, "fraBtnText")->title(), root);
        EXPECT_EQ(w.shown(), frmAddEdit::Shown::Nothing);
    }
    EXPECT_EQ(child<QComboBox>(w, "cmbBigScene")->count(), 0);
    EXPECT_EQ(child<QComboBox>(w, "cmbBookType")->currentText(), QStringLiteral("请输入或选择文档类型"));
}

TEST_F(EditorTest, ASmallSceneShowsItsPairsReadOnlyInTheOrderStored)
{
    // Z, A, M is neither ascending nor descending, so sorting in either direction would show up in
    // the text below. The apostrophe is there for code that puts names or sentences into quoted
    // text.
    addScene(Mine,
        MineSmall,
        { { QStringLiteral("Zoo."), QStringLiteral("动物园。") },
            { QStringLiteral("Apple's red."), QStringLiteral("苹果是红的。") },
            { QStringLiteral("Mid."), QStringLiteral("中。") } });
    addScene(Mine, QStringLiteral("没有句子"), {});
    frmAddEdit &w = openEdit();
    // Red is set beforehand so that the black found after the click proves the display resets the
    // colour and does not merely inherit a default.
    child<RichTextBox>(w, "rtbtext")->setTextColor(Qt::red);
    const QString path = QStringLiteral("情景对话\\") + Mine + QStringLiteral("\\") + MineSmall;
    w.TreeViewText_NodeClick(node(w, path));
    // Each pair makes one line: English, an ideographic space (U+3000), Chinese, CR LF. The last
    // line has its break too, and the line clicks rely on this shape when they work out offsets.
    EXPECT_EQ(child<RichTextBox>(w, "rtbtext")->text(),
        QStringLiteral("Zoo.\u3000动物园。\r\nApple's red.\u3000苹果是红的。\r\nMid.\u3000中。\r\n"));
    EXPECT_TRUE(child<RichTextBox>(w, "rtbtext")->isReadOnly());
    EXPECT_EQ(child<RichTextBox>(w, "rtbtext")->formatAt(0).foreground().color(), QColor(Qt::black));
    // A lock taken while the box is being filled must be released by the end of the display.
    EXPECT_FALSE(child<RichTextBox>(w, "rtbtext")->isUpdateLocked());
    EXPECT_EQ(child<QGroupBox>(w, "fraBtnText")->title(), path);
    EXPECT_EQ(w.shown(), frmAddEdit::Shown::Dialogue);
    EXPECT_TRUE(w.DialogueShown);
    EXPECT_EQ(w.ShownGroup, Mine);
    EXPECT_EQ(w.ShownItem, MineSmall);
    // The combo boxes follow the clicked scene, so the entry fields name the same scene as the
    // box.
    EXPECT_EQ(child<QComboBox>(w, "cmbBigScene")->currentText(), Mine);
    EXPECT_EQ(child<QComboBox>(w, "cmbSmallScene")->currentText(), MineSmall);
    // Only Close is left until a line is clicked.
    EXPECT_EQ(buttons(w), (QList<bool> { false, false, false, false, false, true, false, false }));

    // A scene without sentences leaves the box empty and the rest as it was.
    w.TreeViewText_NodeClick(node(w, QStringLiteral("情景对话\\") + Mine + QStringLiteral("\\没有句子")));
    EXPECT_TRUE(child<RichTextBox>(w, "rtbtext")->text().isEmpty());
    // The combo box still names the earlier scene although the box is empty, so it must not be
    // taken as the sign of what is displayed; shown() has already gone back to Nothing.
    EXPECT_EQ(child<QComboBox>(w, "cmbSmallScene")->currentText(), MineSmall);
    EXPECT_EQ(w.shown(), frmAddEdit::Shown::Nothing);
}

// Articles differ from dialogues in two ways seen here: the box stays editable, and the full set
// of edit buttons is on at once instead of waiting for a line to be clicked.
TEST_F(EditorTest, AnArticleShowsEditableWithItsNamesAsStored)
{
    addArticle(QStringLiteral("O'Neil's 杂文"), QStringLiteral("Don't \\ stop"), QStringLiteral("It's fine."));
    frmAddEdit &w = openEdit();
    // A type's node text has a space after the stored name, so the path reads "O'Neil's 杂文 \"
    // while the library holds the name without it.
    w.TreeViewText_NodeClick(node(w, QStringLiteral("文章集锦\\O'Neil's 杂文 \\Don't \\ stop")));
    EXPECT_EQ(child<RichTextBox>(w, "rtbtext")->text(), QStringLiteral("It's fine.\r\n"));
    EXPECT_FALSE(child<RichTextBox>(w, "rtbtext")->isReadOnly());
    EXPECT_EQ(w.shown(), frmAddEdit::Shown::Article);
    EXPECT_FALSE(w.DialogueShown);
    EXPECT_EQ(w.ShownGroup, QStringLiteral("O'Neil's 杂文"));
    // The title contains a backslash, the separator of the paths. Cutting the path at its last
    // backslash would give " stop", so the names have to come from what was stored and not from
    // the node's path.
    EXPECT_EQ(w.ShownItem, QStringLiteral("Don't \\ stop"));
    EXPECT_EQ(child<QComboBox>(w, "cmbBookType")->currentText(), QStringLiteral("O'Neil's 杂文"));
    EXPECT_EQ(child<QLineEdit>(w, "txtTopic")->text(), QStringLiteral("Don't \\ stop"));
    EXPECT_EQ(buttons(w), (QList<bool> { true, true, true, true, false, true, true, false }));
}

// Names in the library are free text, so they may equal a root, look like a node key or contain
// the path separator. Each entry must still get a key of its own and lead back to its own rows.
TEST_F(EditorTest, CollidingNamesEachGetTheirOwnNodeAndShowTheirOwnRows)
{
    // Big scenes named like the roots, like a leaf key and with a backslash; a type and a big scene of one name;
    // an article whose type and title hold "情景对话".
    addScene(QStringLiteral("情景对话"), QStringLiteral("s1"), { { QStringLiteral("One."), QStringLiteral("一。") } });
    addScene(QStringLiteral("文章集锦"), QStringLiteral("s2"), { { QStringLiteral("Two."), QStringLiteral("二。") } });
    // Leaf keys have the form Child plus a number, as Child0 below shows, so a big scene with such
    // a name would clash if its plain name served as its key.
    addScene(QStringLiteral("Child3"), QStringLiteral("s3"), { { QStringLiteral("Three."), QStringLiteral("三。") } });
    addScene(QStringLiteral("A\\B"), QStringLiteral("C\\D"), { { QStringLiteral("Four."), QStringLiteral("四。") } });
    addScene(QStringLiteral("日记"), QStringLiteral("周一"), { { QStringLiteral("Five."), QStringLiteral("五。") } });
    // This name differs from the one above only by its trailing space, and it also equals the node
    // text of the article type 日记, which is shown with a space added. Trimming or comparing
    // visible texts would mix them up.
    addScene(QStringLiteral("日记 "), QStringLiteral("周二"), { { QStringLiteral("Six."), QStringLiteral("六。") } });
    addArticle(QStringLiteral("日记"), QStringLiteral("周一"), QStringLiteral("Dear diary."));
    addArticle(QStringLiteral("情景对话"), QStringLiteral("情景对话练习"), QStringLiteral("Practice."));
    frmAddEdit &w = openEdit();

    QStringList keys;
    for (QTreeWidgetItemIterator it(child<QTreeWidget>(w, "TreeViewText")); *it; ++it)
        keys << LibraryTree::key(*it);
    // A set drops duplicates, so equal sizes mean that no key occurs twice in the whole tree.
    EXPECT_EQ(keys.size(), static_cast<qsizetype>(QSet<QString>(keys.begin(), keys.end()).size()));
    // The big scenes named like the roots must sit below a root and not become or replace one.
    EXPECT_EQ(child<QTreeWidget>(w, "TreeViewText")->topLevelItemCount(), 2);
    EXPECT_EQ(LibraryTree::key(node(w, QStringLiteral("情景对话\\情景对话\\s1"))), QStringLiteral("Child0"));

    // Keeps the visible path apart from the stored names, because the one cannot be derived from
    // the other: in 情景对话\A\B\C\D the group is A\B and the item C\D, yet the path could be cut in
    // other places as well.
    struct Leaf
    {
        QString path;
        QString text;
        frmAddEdit::Shown shown;
        QString group;
        QString item;
    };
    const Leaf leaves[] = {
        { QStringLiteral("情景对话\\情景对话\\s1"),
            QStringLiteral("One.\u3000一。\r\n"),
            frmAddEdit::Shown::Dialogue,
            QStringLiteral("情景对话"),
            QStringLiteral("s1") },
        { QStringLiteral("情景对话\\文章集锦\\s2"),
            QStringLiteral("Two.\u3000二。\r\n"),
            frmAddEdit::Shown::Dialogue,
            QStringLiteral("文章集锦"),
            QStringLiteral("s2") },
        { QStringLiteral("情景对话\\Child3\\s3"),
            QStringLiteral("Three.\u3000三。\r\n"),
            frmAddEdit::Shown::Dialogue,
            QStringLiteral("Child3"),
            QStringLiteral("s3") },
        { QStringLiteral("情景对话\\A\\B\\C\\D"),
            QStringLiteral("Four.\u3000四。\r\n"),
            frmAddEdit::Shown::Dialogue,
            QStringLiteral("A\\B"),
            QStringLiteral("C\\D") },
        { QStringLiteral("情景对话\\日记\\周一"),
            QStringLiteral("Five.\u3000五。\r\n"),
            frmAddEdit::Shown::Dialogue,
            QStringLiteral("日记"),
            QStringLiteral("周一") },
        { QStringLiteral("情景对话\\日记 \\周二"),
            QStringLiteral("Six.\u3000六。\r\n"),
            frmAddEdit::Shown::Dialogue,
            QStringLiteral("日记 "),
            QStringLiteral("周二") },
        { QStringLiteral("文章集锦\\日记 \\周一"),
            QStringLiteral("Dear diary.\r\n"),
            frmAddEdit::Shown::Article,
            QStringLiteral("日记"),
            QStringLiteral("周一") },
        { QStringLiteral("文章集锦\\情景对话 \\情景对话练习"),
            QStringLiteral("Practice.\r\n"),
            frmAddEdit::Shown::Article,
            QStringLiteral("情景对话"),
            QStringLiteral("情景对话练习") },
    };
    for (const Leaf &leaf : leaves) {
        SCOPED_TRACE(leaf.path.toStdString());
        // "日记 \周一" is both the article and, by its text, nothing else: the path finds the first match, so the
        // dialogue leaf of "日记 " is looked up under its own parent.
        QTreeWidgetItem *item = node(w, leaf.path);
        // The click handler works on the node it is given, so a path that matches nothing stops
        // the test here.
        ASSERT_TRUE(item);
        w.TreeViewText_NodeClick(item);
        EXPECT_EQ(child<RichTextBox>(w, "rtbtext")->text(), leaf.text);
        EXPECT_EQ(w.shown(), leaf.shown);
        // The stored names are compared as well as the text, since a node can display the right
        // rows and still remember a wrong name, such as 日记 with the space from its node text.
        EXPECT_EQ(w.ShownGroup, leaf.group);
        EXPECT_EQ(w.ShownItem, leaf.item);
    }
    // A click on the article about dialogues selects no line.
    w.TreeViewText_NodeClick(node(w, QStringLiteral("文章集锦\\情景对话 \\情景对话练习")));
    // This article's path contains the name of the dialogue root twice below its own root, so a
    // search for that name would take it for a dialogue. Position 3 lies inside "Practice.", where
    // a dialogue would have its line selected.
    child<RichTextBox>(w, "rtbtext")->setCaretPosition(3);
    w.rtbtext_Click();
    EXPECT_EQ(child<RichTextBox>(w, "rtbtext")->selectionLength(), 0);
    EXPECT_FALSE(child<QPushButton>(w, "cmdEditCurrent")->isEnabled());
}

TEST_F(EditorTest, AGroupClickTogglesItAndTellsItsSide)
{
    addScene(Mine, MineSmall, { { QStringLiteral("Hi."), QStringLiteral("嗨。") } });
    addArticle(QStringLiteral("样例"), QStringLiteral("A Mistake"), QStringLiteral("t"));
    frmAddEdit &w = openEdit();
    // Both pointers are used across several clicks, so a group click must leave the tree's items
    // in place and not rebuild them.
    QTreeWidgetItem *scene = node(w, QStringLiteral("情景对话\\") + Mine);
    QTreeWidgetItem *type = node(w, QStringLiteral("文章集锦\\样例 "));
    EXPECT_FALSE(scene->isExpanded());
    w.TreeViewText_NodeClick(scene);
    EXPECT_TRUE(scene->isExpanded());
    // For a group, DialogueShown only tells which root it belongs to. It is true here although no
    // scene has been displayed and the box stays empty to the end of the test.
    EXPECT_TRUE(w.DialogueShown);
    w.TreeViewText_NodeClick(type);
    EXPECT_FALSE(w.DialogueShown);
    // The second click on the scene closes it again. The click on the type in between does not
    // disturb this, because the toggle depends on the node's own state.
    w.TreeViewText_NodeClick(scene);
    EXPECT_FALSE(scene->isExpanded());
    EXPECT_TRUE(w.DialogueShown);
    EXPECT_TRUE(child<RichTextBox>(w, "rtbtext")->text().isEmpty());
}

// The small scenes are looked up by the big scene's exact name. Its trailing space must survive
// the way through the combo box, since a trimmed name would find nothing.
TEST_F(EditorTest, TheBigSceneComboListsItsSmallScenesByTheNameAsStored)
{
    addScene(QStringLiteral("日记 "), QStringLiteral("周二"), {});
    // Adds a big scene without small ones, the case in which the second combo box has nothing to
    // list.
    ASSERT_TRUE(LibraryWriter::addBigScene(library, QStringLiteral("空的")));
    frmAddEdit &w = openEditor();
    w.showAddLayout();
    EXPECT_EQ(child<QComboBox>(w, "cmbSmallScene")->currentText(), QStringLiteral("请输入或选择小情景"));
    // The argument is the index in the combo box: 0 is the scene with the trailing space, 1 the
    // empty one.
    w.cmbBigScene_Click(0);
    EXPECT_EQ(child<QComboBox>(w, "cmbSmallScene")->count(), 1);
    EXPECT_EQ(child<QComboBox>(w, "cmbSmallScene")->itemText(0), QStringLiteral("周二"));
    w.cmbBigScene_Click(1);
    EXPECT_EQ(child<QComboBox>(w, "cmbSmallScene")->count(), 0);
    // With nothing to choose from, the prompt asks only for input and drops the words about
    // choosing that the first prompt has.
    EXPECT_EQ(child<QComboBox>(w, "cmbSmallScene")->currentText(), QStringLiteral("请输入小情景"));
}

// ---- Line clicks ----

TEST_F(EditorTest, AClickSelectsTheLineThatHoldsTheCaretAtEveryPosition)
{
    // The pairs are kept in a list because they are used twice, to fill the library and to work
    // out the expected line and offset for each caret position.
    const QList<std::pair<QString, QString>> pairs { { QStringLiteral("It's."), QStringLiteral("是。") },
        { QStringLiteral("No."), QStringLiteral("不。") },
        { QStringLiteral("Yes."), QStringLiteral("对。") } };
    addScene(Mine, MineSmall, pairs);
    frmAddEdit &w = openEdit();
    w.TreeViewText_NodeClick(node(w, QStringLiteral("情景对话\\") + Mine + QStringLiteral("\\") + MineSmall));
    const QString text = child<RichTextBox>(w, "rtbtext")->text();
    // Zero-based offset of the current line in the box's text, counting each CR LF as two. The
    // lines are 8, 6 and 7 characters long, so they start at 0, 10 and 18.
    qsizetype lineStart = 0;
    for (const auto &[english, chinese] : pairs) {
        const QString line = english + QStringLiteral("\u3000") + chinese;
        // Every position from the line's first character to the one just before its line break.
        for (qsizetype caret = lineStart; caret <= lineStart + line.size(); ++caret) {
            // The first line is tried at positions 0 to 8. Position 8 lies behind the last
            // character but before the break and still belongs to this line; the next line begins
            // at 10.
            child<RichTextBox>(w, "rtbtext")->setCaretPosition(caret);
            w.rtbtext_Click();
            EXPECT_EQ(child<RichTextBox>(w, "rtbtext")->selectedText(), line) << "caret " << caret;
            // CurrentLineStart counts from 1, so the three lines give 1, 11 and 19. The selection
            // itself must leave out the line break.
            EXPECT_EQ(w.CurrentLineStart, lineStart + 1) << "caret " << caret;
        }
        lineStart += line.size() + 2;
    }
    // The starts add up to 27, the length of the whole text. This confirms that the offsets above
    // count the breaks as the box does, with nothing left over at the end.
    EXPECT_EQ(lineStart, text.size());
    // Displaying the scene left both buttons off; a selected line is what turns them on.
    EXPECT_TRUE(child<QPushButton>(w, "cmdEditCurrent")->isEnabled());
    EXPECT_TRUE(child<QPushButton>(w, "cmdDelete")->isEnabled());

    // A real click at the very start of the second line selects that line, not the one above.
    w.show();
    // Blocks are numbered from 0, so block 1 is the second line. cursorRect gives the caret's
    // place there in viewport coordinates, which is also what the mouse event needs.
    const QRect start =
        child<RichTextBox>(w, "rtbtext")
            ->cursorRect(QTextCursor(child<RichTextBox>(w, "rtbtext")->document()->findBlockByNumber(1)));
    // Scroll areas receive the mouse on their viewport, so the click is sent there. One pixel to
    // the right of the caret's middle keeps the point on the line's first character.
    QTest::mouseClick(child<RichTextBox>(w, "rtbtext")->viewport(), Qt::LeftButton, {}, start.center() + QPoint(1, 0));
    EXPECT_EQ(child<RichTextBox>(w, "rtbtext")->selectedText(), QStringLiteral("No.\u3000不。"));
}

TEST_F(EditorTest, RightClicksOpenThePopupMenusAndSelectTheNodeUnderTheMouse)
{
    addScene(Mine, MineSmall, { { QStringLiteral("Hi."), QStringLiteral("嗨。") } });
    frmAddEdit &w = openEdit();
    w.show();
    QTreeWidgetItem *scenes = node(w, QStringLiteral("情景对话"));
    QTreeWidgetItem *articles = node(w, QStringLiteral("文章集锦"));
    // The other root is made current first, so finding the articles root selected afterwards can
    // only come from the right press.
    child<QTreeWidget>(w, "TreeViewText")->setCurrentItem(scenes);
    // A press alone is enough, without the release. The checks run while the menu is open, so
    // opening it must not block until a choice is made.
    QTest::mousePress(child<QTreeWidget>(w, "TreeViewText")->viewport(),
        Qt::RightButton,
        {},
        child<QTreeWidget>(w, "TreeViewText")->visualItemRect(articles).center());
    EXPECT_TRUE(child<QMenu>(w, "mnuEditTreeView")->isVisible());
    // The popup acts on the node it was opened over.
    EXPECT_EQ(child<QTreeWidget>(w, "TreeViewText")->currentItem(), articles);
    // An open popup takes the mouse input for itself, so it is hidden before the next press is
    // sent.
    child<QMenu>(w, "mnuEditTreeView")->hide();
    // Below the last node there is none: the selection stays.
    QTest::mousePress(child<QTreeWidget>(w, "TreeViewText")->viewport(),
        Qt::RightButton,
        {},
        QPoint(5, child<QTreeWidget>(w, "TreeViewText")->viewport()->height() - 3));
    EXPECT_EQ(child<QTreeWidget>(w, "TreeViewText")->currentItem(), articles);
    child<QMenu>(w, "mnuEditTreeView")->hide();
    // The text box has a popup of its own, separate from the tree's, and a press on its viewport
    // must open that one.
    QTest::mousePress(child<RichTextBox>(w, "rtbtext")->viewport(), Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_TRUE(child<QMenu>(w, "mnuEdit")->isVisible());
    child<QMenu>(w, "mnuEdit")->hide();
    EXPECT_EQ(child<QMenu>(w, "mnuEdit")->actions().size(), 3);
    EXPECT_EQ(child<QMenu>(w, "mnuEditTreeView")->actions().first()->text(), QStringLiteral("删除"));
}

} // namespace
