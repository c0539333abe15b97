// The reader window's material over the real main window and the starter library: tree clicks, the keyword
// search, the word under the mouse, opening, pasting and printing.

#include "mainwindow/FloatingWindowHolds.h"
#include "mainwindow/LibraryTree.h"
#include "mainwindow/MainWindowFixture.h"
#include "mainwindow/frmDictionary.h"
#include "platform/CodePage.h"
#include "platform/DataFolder.h"
#include "platform/RichTextBox.h"
#include "platform/Runtime.h"
#include "platform/TextFileReader.h"
#include "platform/database/Connection.h"
#include "reader/ReaderFields.h"
#include "reader/ReaderFixture.h"
#include "reader/ReaderSearch.h"
#include "reader/TextViews.h"
#include "reader/frmReadText.h"
#include "shell/FeatureWindowServices.h"
#include "support/Controls.h"
#include "support/FakeClipboard.h"
#include "support/FakeFileChooser.h"
#include "support/FakeTextPrinter.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// The one string serves two checks: findByPath takes it as the tree path, and the caption must
// repeat it whole. Its second part must come back as bigScene and its third as smallScene.
const QString Lesson = QStringLiteral("课文\\初一课文\\UNIT 1 Hello! Nice to meet you!");

struct ReaderMaterialTest : ReaderFixture
{
    // The services hold plain pointers to these fakes, so they are members that last as long as
    // the test and not locals of openReader.
    FakeFileChooser files;
    FakeClipboard clipboard;
    FakeTextPrinter printer;
    // openReader reads this pointer when it fills the services. A test that prints elsewhere must
    // change it before that call.
    TextPrinter *printerInUse = &printer;

    // The order matters: the base prepares the data, beforeStart may then alter it, and the main
    // window starts on the result. The hook is called from here and not from a constructor, so the
    // override of a derived fixture is reached.
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        beforeStart();
        startMain({ { QStringLiteral("Options/DispCartoon"), QStringLiteral("0") } });
    }
    virtual void beforeStart() { }

    // Takes the services of the real main window and replaces the screen size, file chooser,
    // clipboard and printer. It can be called again within a test; the reader then keeps the
    // material it shows, as the missing-file check relies on.
    frmReadText &openReader()
    {
        ReaderServices services = FeatureWindowServices::reader(*main);
        services.screenSize = QSize(1280, 800);
        services.files = &files;
        services.clipboard = &clipboard;
        services.printer = printerInUse;
        frmReadText::open(services);
        // Tests count messages from zero and read shown()[0], so whatever starting and opening
        // brought up must go first.
        prompt.clear();
        return *frmReadText::instance();
    }

    // Emits the tree's signal directly, so the item need not be visible and its parents need not
    // be expanded. Being static, it can be called from a lambda that captures only the reader. The
    // ASSERT leaves just this helper: after an unknown path the calling test runs on.
    static void click(frmReadText &reader, const QString &path)
    {
        QTreeWidgetItem *item = LibraryTree::findByPath(*child<QTreeWidget>(reader, "TreeViewText"), path);
        ASSERT_NE(item, nullptr) << path.toStdString();
        emit child<QTreeWidget>(reader, "TreeViewText")->itemClicked(item, 0);
    }
};

// ---- Library material ----

TEST_F(ReaderMaterialTest, ALeafLoadsOnceAndAGroupOnlyOpensOrCloses)
{
    frmReadText &reader = openReader();
    click(reader, Lesson);
    const QString text = child<RichTextBox>(reader, "rtbtext")->text();
    EXPECT_TRUE(text.startsWith(QStringLiteral("UNIT 1 Hello! Nice to meet you! 第一单元"))) << text.toStdString();
    // The box gives its line ends as CR LF, and the loaded lesson closes with six of them.
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n\r\n\r\n\r\n\r\n\r\n")));
    EXPECT_EQ(reader.fullText(), text);
    EXPECT_EQ(child<QLabel>(reader, "lbltext")->text(), Lesson);
    const Material &material = reader.fields().material;
    EXPECT_EQ(material.kind, Material::Kind::Lesson);
    EXPECT_EQ(material.bigScene, QStringLiteral("初一课文"));
    EXPECT_EQ(material.smallScene, QStringLiteral("UNIT 1 Hello! Nice to meet you!"));

    // The leaf shown is not loaded again.
    child<RichTextBox>(reader, "rtbtext")->setText(QStringLiteral("marker"));
    // The marker went straight into the box, past the reader, so the reader still holds the lesson
    // as its material. A second load would overwrite the marker.
    click(reader, Lesson);
    EXPECT_EQ(child<RichTextBox>(reader, "rtbtext")->text(), QStringLiteral("marker"));

    // A node with children opens and closes, and loads nothing.
    QTreeWidgetItem *book =
        LibraryTree::findByPath(*child<QTreeWidget>(reader, "TreeViewText"), QStringLiteral("课文\\初一课文"));
    ASSERT_NE(book, nullptr);
    // The starting state is read and not assumed. The first click must invert it and the second
    // restore it.
    const bool expanded = book->isExpanded();
    emit child<QTreeWidget>(reader, "TreeViewText")->itemClicked(book, 0);
    EXPECT_EQ(book->isExpanded(), !expanded);
    emit child<QTreeWidget>(reader, "TreeViewText")->itemClicked(book, 0);
    EXPECT_EQ(book->isExpanded(), expanded);
    EXPECT_EQ(child<QLabel>(reader, "lbltext")->text(), Lesson);
    EXPECT_EQ(child<RichTextBox>(reader, "rtbtext")->text(), QStringLiteral("marker"));

    // Another text in between: the same leaf loads again.
    clipboard.setText(QStringLiteral("pasted"));
    child<QPushButton>(reader, "cmdPaste")->click();
    // The paste replaced the material, so this leaf is no longer the one shown and the click must
    // go through. The box then has to equal the text saved at the start, not the marker or the
    // pasted word.
    click(reader, Lesson);
    EXPECT_EQ(child<RichTextBox>(reader, "rtbtext")->text(), text);
}

// The switch is set before the click because a tree load must keep the view in front. Opening a
// file, pasting and searching behave differently: their tests expect a switch that was off to be
// on again.
TEST_F(ReaderMaterialTest, AMainSceneLoadsItsLinesInTheViewTheSwitchesAsk)
{
    frmReadText &reader = openReader();
    child<QCheckBox>(reader, "chkEnglish")->setChecked(false); // Chinese only in front
    click(reader, QStringLiteral("英语九百句\\问候语"));
    EXPECT_TRUE(
        reader.fullText().startsWith(QStringLiteral(" See you.\u3000再见！\r\n Good evening.\u3000晚上好。\r\n")))
        << reader.fullText().toStdString();
    EXPECT_TRUE(child<RichTextBox>(reader, "rtbChinese")->text().startsWith(QStringLiteral("\u3000再见！\r\n")))
        << child<RichTextBox>(reader, "rtbChinese")->text().toStdString();
    EXPECT_FALSE(child<QCheckBox>(reader, "chkEnglish")->isChecked());
    EXPECT_EQ(reader.fields().material.kind, Material::Kind::MainScene);
}

TEST_F(ReaderMaterialTest, AClickWhileALoadPaintsItsWaitTextIsIgnored)
{
    frmReadText &reader = openReader();
    bool otherShown = false;
    // The flag stays set once the other scene's text has been in the box, even for a moment. The
    // checks at the end would miss a scene that was shown and then overwritten by the lesson.
    QObject::connect(child<RichTextBox>(reader, "rtbtext"),
        &QTextEdit::textChanged,
        child<RichTextBox>(reader, "rtbtext"),
        [&reader, &otherShown] {
            otherShown =
                otherShown || child<RichTextBox>(reader, "rtbtext")->toPlainText().contains(QStringLiteral("See you."));
        });
    // The second click arrives while the first load lets the wait text paint.
    QMetaObject::invokeMethod(
        child<QTreeWidget>(reader, "TreeViewText"),
        [&reader] {
            click(reader, QStringLiteral("英语九百句\\问候语"));
        },
        Qt::QueuedConnection);
    // The click on the other scene is already queued but cannot run until events are processed,
    // which first happens inside this load.
    click(reader, Lesson);
    // Delivers the queued click if the load did not. In that case the scene would load now and set
    // otherShown, so the test passes only when the click arrived during the load and was dropped.
    QCoreApplication::processEvents();
    EXPECT_FALSE(otherShown);
    EXPECT_EQ(child<QLabel>(reader, "lbltext")->text(), Lesson);
    EXPECT_TRUE(child<RichTextBox>(reader, "rtbtext")->text().startsWith(QStringLiteral("UNIT 1")))
        << child<RichTextBox>(reader, "rtbtext")->text().toStdString();
}

TEST_F(ReaderMaterialTest, AFailedLoadSaysSoAndTheSameLeafTriesAgain)
{
    frmReadText &reader = openReader();
    // The path is read before closing, because the same database is opened again further down.
    const QString path = main->session().cnVoiceText().path();
    main->session().cnVoiceText().close();
    click(reader, Lesson);
    ASSERT_EQ(prompt.shown().size(), 1);
    EXPECT_TRUE(prompt.shown()[0].text.contains(Lesson));
    // With the kind back at None the failed lesson does not count as the one shown. Otherwise the
    // next click on the same leaf would be ignored as a repeat.
    EXPECT_EQ(reader.fields().material.kind, Material::Kind::None);
    EXPECT_TRUE(child<RichTextBox>(reader, "rtbtext")->text().trimmed().isEmpty());

    ASSERT_TRUE(main->session().cnVoiceText().open(path));
    click(reader, Lesson);
    EXPECT_TRUE(child<RichTextBox>(reader, "rtbtext")->text().startsWith(QStringLiteral("UNIT 1")));
    // The prompt was not cleared in between, so a count of one means that the second load brought
    // no message.
    EXPECT_EQ(prompt.shown().size(), 1);
}

// ---- Keyword search ----

QColor colourAt(const RichTextBox &box, qsizetype pos)
{
    // The position counts in the box's text(), the string in which the keyword matches are found.
    return box.formatAt(pos).foreground().color();
}

TEST_F(ReaderMaterialTest, EnterSearchesAndEveryOccurrenceTurnsRed)
{
    frmReadText &reader = openReader();
    // Switched off first, so that the check below can see the search switch it on.
    child<QCheckBox>(reader, "chkChinese")->setChecked(false);
    // The blanks around the word must be gone before the search: the caption quotes 'Hello'
    // without them.
    child<QLineEdit>(reader, "txtSearch")->setText(QStringLiteral(" Hello "));
    QTest::keyClick(child<QLineEdit>(reader, "txtSearch"), Qt::Key_Return);

    EXPECT_EQ(child<QLabel>(reader, "lbltext")->text(), QStringLiteral("关键词为'Hello'的句子。。。(只显示前100句)"));
    EXPECT_TRUE(child<QCheckBox>(reader, "chkChinese")->isChecked());
    EXPECT_TRUE(child<QLineEdit>(reader, "txtSearch")->isEnabled());
    EXPECT_TRUE(child<QPushButton>(reader, "cmdSearch")->isEnabled());
    EXPECT_EQ(reader.fields().material.kind, Material::Kind::SearchResult);
    const QString text = child<RichTextBox>(reader, "rtbtext")->text();
    // The text can end in a line break. Without SkipEmptyParts that would leave an empty last
    // line, which fails the check that a line holds the keyword.
    const QStringList lines = text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_LE(lines.size(), ReaderSearch::MaxRows);
    // The sentence that begins with "Hello" is found by the lower-case key.
    EXPECT_TRUE(text.contains(QStringLiteral("Hello!你好。"))) << text.toStdString();
    const QList<qsizetype> matches = TextViews::keywordMatches(text, QStringLiteral("hello"));
    // A sentence is listed because it holds the keyword, so there is at least one match a line; a
    // sentence with the word twice gives more.
    ASSERT_GE(matches.size(), lines.size());
    for (qsizetype start : matches) {
        EXPECT_EQ(colourAt(*child<RichTextBox>(reader, "rtbtext"), start), QColor(Qt::red)) << start;
        // "hello" has five letters, at offsets 0 to 4 from the match. Checking the first and the
        // last shows that the colour covers the word to its end.
        EXPECT_EQ(colourAt(*child<RichTextBox>(reader, "rtbtext"), start + 4), QColor(Qt::red)) << start;
    }
    for (const QString &line : lines)
        EXPECT_TRUE(line.contains(QStringLiteral("hello"), Qt::CaseInsensitive)) << line.toStdString();
}

TEST_F(ReaderMaterialTest, TheKeywordBoxEmptiesOnEscOrAClickAndASearchCanFindNothing)
{
    frmReadText &reader = openReader();
    child<QLineEdit>(reader, "txtSearch")->setText(QStringLiteral("zzqxw"));
    child<QPushButton>(reader, "cmdSearch")->click();
    // When nothing is found the message takes the place of the sentences in the text box, while
    // the caption still names the keyword as after a successful search.
    EXPECT_EQ(child<RichTextBox>(reader, "rtbtext")->text(), QStringLiteral("找不到关键词为'zzqxw'的记录"));
    EXPECT_EQ(child<QLabel>(reader, "lbltext")->text(), QStringLiteral("关键词为'zzqxw'的句子。。。(只显示前100句)"));

    QTest::keyClick(child<QLineEdit>(reader, "txtSearch"), Qt::Key_Escape);
    EXPECT_TRUE(child<QLineEdit>(reader, "txtSearch")->text().isEmpty());
    child<QLineEdit>(reader, "txtSearch")->setText(QStringLiteral("请输入关键词"));
    // The hint stands in the box as ordinary text. If the click left it there, it would become
    // part of the keyword typed next.
    QTest::mouseClick(child<QLineEdit>(reader, "txtSearch"), Qt::LeftButton);
    EXPECT_TRUE(child<QLineEdit>(reader, "txtSearch")->text().isEmpty());

    // A blank keyword searches nothing.
    child<QLineEdit>(reader, "txtSearch")->setText(QStringLiteral("   "));
    child<QPushButton>(reader, "cmdSearch")->click();
    // The earlier message is still there. A search for the blanks would have replaced it with a
    // result for another keyword.
    EXPECT_EQ(child<RichTextBox>(reader, "rtbtext")->text(), QStringLiteral("找不到关键词为'zzqxw'的记录"));
}

// ---- Word lookup ----

// Moves the mouse over the character at a model position of the text box.
void moveOver(RichTextBox &box, qsizetype modelPos)
{
    QTextCursor cursor(box.document());
    // Callers pass an index into text(), where a line break is two characters; in the document it
    // is one. A word on the fifth line has four breaks before it, so its document position is four
    // less than its index.
    cursor.setPosition(static_cast<int>(box.toDocument(modelPos)));
    const QRect r = box.cursorRect(cursor);
    // The cursor rectangle is the thin caret at the character's left edge. Two pixels to the right
    // lie inside the character, and the vertical centre keeps the point on its line.
    const QPoint point(r.left() + 2, r.center().y());
    QMouseEvent move(QEvent::MouseMove, point, box.viewport()->mapToGlobal(point), Qt::NoButton, Qt::NoButton, {});
    // Mouse events of a text edit arrive at its viewport, and cursorRect is in viewport
    // coordinates too. sendEvent returns after the event is handled, so callers can check the
    // tooltip at once.
    QCoreApplication::sendEvent(box.viewport(), &move);
}

TEST_F(ReaderMaterialTest, TheWordUnderTheMouseIsLookedUpByCharacter)
{
    frmReadText &reader = openReader();
    // Chinese on the lines before: a byte count would shift the word on the fifth line.
    const QString text = QStringLiteral(" Good morning.\u3000早上好！\r\n 你好，世界。\r\n 中文中文中文\r\n"
                                        " 第四行，还是中文。\r\n 说：hello there, 朋友 Qwxyz 123\r\n");
    reader.showText(text, QStringLiteral("test"));
    RichTextBox &box = *child<RichTextBox>(reader, "rtbtext");
    // Positions are looked up in what the box returns and not in the string passed in, because
    // moveOver expects indexes into the box's own text.
    const QString shown = box.text();

    // Index plus 2 is the first "l", in the middle of the word. Getting "hello" back shows that
    // the word is extended in both directions from the character under the mouse.
    moveOver(box, shown.indexOf(QStringLiteral("hello")) + 2);
    frmDictionary &dictionary = form<frmDictionary>();
    EXPECT_EQ(child<QLineEdit>(dictionary, "txtWord")->text(), QStringLiteral("hello"));
    EXPECT_EQ(box.toolTip(), QStringLiteral("hello - ") + child<QLabel>(dictionary, "lblChsWord")->text());
    EXPECT_TRUE(child<QLabel>(dictionary, "lblChsWord")->text().contains(QStringLiteral("喂")))
        << child<QLabel>(dictionary, "lblChsWord")->text().toStdString();

    // The same point again looks nothing up.
    child<QLineEdit>(dictionary, "txtWord")->setText(QStringLiteral("unchanged"));
    // A new lookup would write "hello" over the marker in the dictionary's word field.
    moveOver(box, shown.indexOf(QStringLiteral("hello")) + 2);
    EXPECT_EQ(child<QLineEdit>(dictionary, "txtWord")->text(), QStringLiteral("unchanged"));

    moveOver(box, shown.indexOf(QStringLiteral("there")));
    EXPECT_EQ(child<QLineEdit>(dictionary, "txtWord")->text(), QStringLiteral("there"));
    // A word the list does not hold still gets its tooltip.
    moveOver(box, shown.indexOf(QStringLiteral("Qwxyz")) + 1);
    EXPECT_EQ(box.toolTip(), QStringLiteral("Qwxyz - ") + frmDictionary::NotFoundText);
    // A blank, punctuation, a digit and Chinese give no word.
    for (const QString &anchor :
        { QStringLiteral(" there"), QStringLiteral(","), QStringLiteral("23"), QStringLiteral("朋友") }) {
        // Going back to a real word first fills the tooltip again. Without this step an empty
        // tooltip could be left over from the anchor before.
        moveOver(box, shown.indexOf(QStringLiteral("Qwxyz")) + 1);
        // indexOf takes the first occurrence. The commas on the earlier lines are full-width, so
        // "," is the one after "there", and "23" puts the mouse on the middle digit of 123.
        moveOver(box, shown.indexOf(anchor));
        EXPECT_TRUE(box.toolTip().isEmpty()) << anchor.toStdString();
    }
}

// ---- Opening, pasting and printing ----

QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    // EXPECT and not ASSERT, because an ASSERT cannot stand in a function that returns a value.
    // The file is flushed and closed when f goes out of scope, before the caller opens the path.
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

TEST_F(ReaderMaterialTest, OpenReadsUtf8GbkAndRtfAndAsksAgainForAMissingFile)
{
    QTemporaryDir dir;
    struct Case
    {
        QString name;
        QByteArray bytes;
        QString expected;
    };
    // Two of the files are .txt with different encodings, so the name cannot tell the reader which
    // one to use. In the RTF, the four escaped bytes are read under code page 936, two to a
    // character, and must give 中文.
    const Case cases[] = {
        { QStringLiteral("utf8.txt"),
            QStringLiteral("Hi there.你好。\r\n").toUtf8(),
            QStringLiteral("Hi there.你好。") },
        { QStringLiteral("gbk.txt"), CodePage::toAnsi(u"GBK text.中文。\r\n"), QStringLiteral("GBK text.中文。") },
        { QStringLiteral("story.rtf"),
            QByteArray("{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0 SimSun;}}\\f0 RTF line.\\'d6\\'d0\\'ce\\'c4\\par}"),
            QStringLiteral("RTF line.中文") },
    };
    for (const Case &c : cases) {
        frmReadText &reader = openReader();
        // Switched off anew for each file, so that each opening has to switch it on again.
        child<QCheckBox>(reader, "chkEnglish")->setChecked(false);
        const QString path = writeFile(dir, c.name, c.bytes);
        // The answer must be queued before the click, since the dialog is asked for and answered
        // while the click is handled.
        files.queueAnswer(path);
        child<QPushButton>(reader, "cmdOpen")->click();
        EXPECT_TRUE(child<RichTextBox>(reader, "rtbtext")->text().startsWith(c.expected))
            << child<RichTextBox>(reader, "rtbtext")->text().toStdString();
        EXPECT_EQ(child<QLabel>(reader, "lbltext")->text(), QStringLiteral("文档 ") + path);
        EXPECT_TRUE(child<QCheckBox>(reader, "chkEnglish")->isChecked());
        EXPECT_EQ(reader.fields().material.kind, Material::Kind::File);
        EXPECT_EQ(reader.fields().material.filePath, path);
    }
    // The requests of all three openings are collected here; the first stands for them.
    ASSERT_FALSE(files.requests().isEmpty());
    EXPECT_EQ(files.requests()[0].options.title, QStringLiteral("打开文本文件"));
    EXPECT_EQ(files.requests()[0].options.filter, QStringLiteral("文档文件(*.txt,*.rtf)|*.txt;*.rtf"));

    // A missing file: the message, the dialog again; Cancel then changes nothing.
    frmReadText &reader = openReader();
    const QString before = child<RichTextBox>(reader, "rtbtext")->text();
    const QString missing = dir.filePath(QStringLiteral("missing.txt"));
    // Only one answer is queued. The dialog that follows the message finds none left and ends as
    // Cancel.
    files.queueAnswer(missing);
    child<QPushButton>(reader, "cmdOpen")->click();
    ASSERT_EQ(prompt.shown().size(), 1);
    EXPECT_EQ(prompt.shown()[0].text, missing + QStringLiteral(" 没有找到!"));
    EXPECT_EQ(prompt.shown()[0].icon(), MsgBoxStyle::Exclamation);
    EXPECT_EQ(child<RichTextBox>(reader, "rtbtext")->text(), before);
    // The caption still names the third file, the last one opened, so neither the failed attempt
    // nor opening the reader again has replaced the material.
    EXPECT_EQ(child<QLabel>(reader, "lbltext")->text(), QStringLiteral("文档 ") + dir.filePath(cases[2].name));
}

TEST_F(ReaderMaterialTest, PasteTakesTheClipboardEvenWhenItIsEmpty)
{
    frmReadText &reader = openReader();
    child<QCheckBox>(reader, "chkChinese")->setChecked(false);
    // An empty clipboard is still a paste: the text goes, and caption, switches and kind change as
    // they do for a paste with content.
    clipboard.setText(QString());
    child<QPushButton>(reader, "cmdPaste")->click();
    EXPECT_TRUE(child<RichTextBox>(reader, "rtbtext")->text().trimmed().isEmpty());
    EXPECT_EQ(child<QLabel>(reader, "lbltext")->text(), QStringLiteral("粘贴的文本内容"));
    EXPECT_TRUE(child<QCheckBox>(reader, "chkChinese")->isChecked());
    EXPECT_TRUE(child<QCheckBox>(reader, "chkEnglish")->isChecked());
    EXPECT_EQ(reader.fields().material.kind, Material::Kind::PastedText);

    clipboard.setText(QStringLiteral("Pasted line.粘贴。\r\n"));
    child<QPushButton>(reader, "cmdPaste")->click();
    EXPECT_EQ(child<RichTextBox>(reader, "rtbtext")->text(), QStringLiteral("Pasted line.粘贴。\r\n"));
    EXPECT_EQ(reader.fullText(), child<RichTextBox>(reader, "rtbtext")->text());
}

TEST_F(ReaderMaterialTest, APasteOfTooManyLinesIsRefusedBeforeAnythingChanges)
{
    frmReadText &reader = openReader();
    clipboard.setText(QStringLiteral("Kept line.保留。\r\n"));
    child<QPushButton>(reader, "cmdPaste")->click();
    // With Chinese off the box shows one view while fullText holds both languages. The two are
    // saved separately, so a change to either would be noticed.
    child<QCheckBox>(reader, "chkChinese")->setChecked(false);
    const QString shown = child<RichTextBox>(reader, "rtbtext")->text();
    const QString hidden = reader.fullText();
    // Another paste would set the same caption as the first one did. A caption written by hand
    // shows whether it was touched.
    child<QLabel>(reader, "lbltext")->setText(QStringLiteral("caption"));
    prompt.clear();

    // The repeated part gives exactly MaxLines finished lines and the last piece adds one, which
    // makes the smallest text over the limit.
    clipboard.setText(QStringLiteral("Go\r\n").repeated(TextFileReader::MaxLines) + QStringLiteral("one more"));
    child<QPushButton>(reader, "cmdPaste")->click();
    ASSERT_EQ(prompt.shown().size(), 1);
    EXPECT_EQ(prompt.shown()[0].text, TextFileReader::PastedTooManyLinesText);
    EXPECT_EQ(prompt.shown()[0].icon(), MsgBoxStyle::Exclamation);
    EXPECT_EQ(child<RichTextBox>(reader, "rtbtext")->text(), shown);
    EXPECT_EQ(reader.fullText(), hidden);
    EXPECT_EQ(child<QLabel>(reader, "lbltext")->text(), QStringLiteral("caption"));
    // An accepted paste switches both languages on. This one is still off, so the refusal comes
    // before the switches are reset.
    EXPECT_FALSE(child<QCheckBox>(reader, "chkChinese")->isChecked());
}

TEST_F(ReaderMaterialTest, PrintingComposesTheHeaderCaptionAndTheBoxInFrontOnA4)
{
    frmReadText &reader = openReader();
    clipboard.setText(QStringLiteral("Line one.第一行。\r\nLine two.第二行。\r\n"));
    child<QPushButton>(reader, "cmdPaste")->click();

    // Cancel has to be queued before the click, as the question is answered while printing is
    // handled.
    prompt.answerNext(MsgBoxResult::Cancel);
    child<QPushButton>(reader, "cmdPrint")->click();
    ASSERT_EQ(prompt.shown().size(), 1);
    EXPECT_EQ(prompt.shown()[0].text, QStringLiteral("请放好A4纸，按“确定”开始打印文本框中显示的所有内容"));
    EXPECT_EQ(prompt.shown()[0].style, MsgBoxStyle::OkCancel | MsgBoxStyle::Information);
    EXPECT_EQ(prompt.shown()[0].title, QStringLiteral("Marvolen——打印"));
    EXPECT_TRUE(printer.printedTexts().isEmpty());

    // No answer is queued this time, and the fake prompt then lets the printing go on.
    child<QPushButton>(reader, "cmdPrint")->click();
    ASSERT_EQ(printer.printedTexts().size(), 1);
    // The page is the header, the caption, an empty line and then the text of the box in front,
    // with its CR LF turned into plain line feeds.
    EXPECT_EQ(printer.printedTexts()[0],
        QStringLiteral("MarvolenMarvolen-资料\n粘贴的文本内容\n\nLine one.第一行。\nLine two.第二行。\n"));
    EXPECT_EQ(printer.pageSizes()[0], QPageSize::A4);
    EXPECT_EQ(printer.fonts()[0].pointSize(), 9);
    EXPECT_EQ(printer.fonts()[0].families().value(0), TextViews::ChineseFontName);

    // The Chinese view in front prints the Chinese lines; the English view the English parts.
    child<QCheckBox>(reader, "chkEnglish")->setChecked(false);
    child<QPushButton>(reader, "cmdPrint")->click();
    // value(1) gives an empty string if the second print never happened, so the check fails
    // without reading past the end of the list.
    EXPECT_EQ(printer.printedTexts().value(1),
        QStringLiteral("MarvolenMarvolen-资料\n粘贴的文本内容\n\n第一行。\n第二行。\n"));
    // English goes on before Chinese goes off, so at no moment are both switches off.
    child<QCheckBox>(reader, "chkEnglish")->setChecked(true);
    child<QCheckBox>(reader, "chkChinese")->setChecked(false);
    child<QPushButton>(reader, "cmdPrint")->click();
    EXPECT_EQ(printer.printedTexts().value(2),
        QStringLiteral("MarvolenMarvolen-资料\n粘贴的文本内容\n\nLine one.\nLine two.\n"));

    // A printer that fails says so.
    printer.failWith(QStringLiteral("没有可用的打印机，无法打印！"));
    prompt.clear();
    child<QPushButton>(reader, "cmdPrint")->click();
    // The question comes first even when the printer fails, so the failure is the second message.
    ASSERT_EQ(prompt.shown().size(), 2);
    EXPECT_EQ(prompt.shown()[1].text, QStringLiteral("没有可用的打印机，无法打印！"));
}

TEST_F(ReaderMaterialTest, PrintingIntoAPdfGivesAnA4PageWithTheText)
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    // The finished PDF is read back with outside programs, so on a machine without them the test
    // is skipped and does not fail.
    if (pdftotext.isEmpty() || pdfinfo.isEmpty())
        GTEST_SKIP() << "pdftotext and pdfinfo (poppler-utils) are not installed";
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("print.pdf"));
    const auto pdfPrinter = QtTextPrinter::toPdfFile(pdf);
    // Must come before openReader, which copies this pointer into the services. pdfPrinter keeps
    // ownership and stays alive through the print below.
    printerInUse = pdfPrinter.get();
    frmReadText &reader = openReader();
    clipboard.setText(QStringLiteral("Printed sentence.打印的句子。\r\n"));
    child<QPushButton>(reader, "cmdPaste")->click();
    child<QPushButton>(reader, "cmdPrint")->click();

    // Waits up to 30 seconds for the program. A program that does not start or finish is reported,
    // but the lambda still returns the output it has, and the checks on the text then fail as
    // well.
    const auto run = [](const QString &program, const QStringList &arguments) {
        QProcess process;
        process.start(program, arguments);
        EXPECT_TRUE(process.waitForFinished(30000));
        return QString::fromUtf8(process.readAllStandardOutput());
    };
    // The "-" sends the text to standard output, where run collects it; the encoding option
    // matches its fromUtf8.
    const QString text = run(pdftotext, { QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-") });
    EXPECT_TRUE(text.contains(QStringLiteral("MarvolenMarvolen-资料"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("粘贴的文本内容"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Printed sentence.打印的句子。"))) << text.toStdString();
    const QString info = run(pdfinfo, { pdf });
    // pdfinfo adds the paper name in brackets when the page size matches a known format.
    EXPECT_TRUE(info.contains(QStringLiteral("(A4)"))) << info.toStdString();
}

// Without the voice-and-text data there is no word list: the mouse looks nothing up.
struct OldDataReaderMaterialTest : ReaderMaterialTest
{
    // Runs once the base has prepared the data folder and before the main window starts on it. If
    // the file cannot be removed, the fatal failure in SetUp keeps the test body from running with
    // the wrong data.
    void beforeStart() override { ASSERT_TRUE(QFile::remove(DataFolder::filePath(QStringLiteral("Mvl2.mdb")))); }
};

TEST_F(OldDataReaderMaterialTest, NoLookupWithOldVoiceAndTextData)
{
    // Confirms the starting condition. Without it the checks for no lookup could pass for another
    // reason.
    ASSERT_TRUE(main->VoiceTextDataOld());
    frmReadText &reader = openReader();
    reader.showText(QStringLiteral(" hello there\r\n"), QStringLiteral("test"));
    // In " hello there" the blank is index 0, so 3 is the first "l". The mouse is well inside a
    // word that would be looked up if there were a word list.
    moveOver(*child<RichTextBox>(reader, "rtbtext"), 3);
    // The dictionary window must not even be loaded, which is stricter than finding its word field
    // empty.
    EXPECT_FALSE(isFormLoaded<frmDictionary>());
    EXPECT_TRUE(child<RichTextBox>(reader, "rtbtext")->toolTip().isEmpty());
    // The lesson then comes from the main library.
    click(reader, Lesson);
    EXPECT_TRUE(child<RichTextBox>(reader, "rtbtext")->text().startsWith(QStringLiteral("UNIT 1")))
        << child<RichTextBox>(reader, "rtbtext")->text().toStdString();
}

} // namespace
