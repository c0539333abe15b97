// The editor's commands that change the learner's library: saving a new dialogue or article, editing a line,
// storing an article, and deleting lines, scenes, articles and types, each with its questions and messages.

#include "EditorFixture.h"
#include "platform/RichTextBox.h"
#include "support/Controls.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QRadioButton>
#include <QTest>

namespace {

using namespace EditorFixture;

// Message boxes about saving, and about a delete that failed, carry the first caption. The
// question about deleting a small scene from the tree carries the second.
const QString Title = QStringLiteral("Marvolen");
const QString SceneTitle = QStringLiteral("Marvolen-修改自定义情景库");

// The tests work the window through its controls or handlers, then compare three things: the
// recorded message boxes, the rows in the library and what the controls show. Where no answer is
// queued with answerNext, a question is expected to let the change go ahead.
class EditorCommandsTest : public EditorTest
{
protected:
    frmAddEdit &openAdd()
    {
        frmAddEdit &w = openEditor();
        w.showAddLayout();
        return w;
    }
    // Fills in the form and presses the button, so the save takes the same path as a click. The
    // boxes stay filled afterwards, and a test can repeat the same save by pressing cmdSaveNew
    // again.
    void saveDialogue(frmAddEdit &w, const QString &big, const QString &small, const QString &text)
    {
        child<QRadioButton>(w, "optDialogue")->setChecked(true);
        child<QComboBox>(w, "cmbBigScene")->setEditText(big);
        child<QComboBox>(w, "cmbSmallScene")->setEditText(small);
        child<RichTextBox>(w, "rtbtext")->setText(text);
        child<QPushButton>(w, "cmdSaveNew")->click();
    }
    // The type goes in as edited text, so it may be a name that the list does not hold yet, which
    // is how the tests bring in a new type.
    void saveArticle(frmAddEdit &w, const QString &type, const QString &title, const QString &text)
    {
        child<QRadioButton>(w, "optDocument")->setChecked(true);
        child<QComboBox>(w, "cmbBookType")->setEditText(type);
        child<QLineEdit>(w, "txtTopic")->setText(title);
        child<RichTextBox>(w, "rtbtext")->setText(text);
        child<QPushButton>(w, "cmdSaveNew")->click();
    }
    // The texts of the message boxes shown since the last call.
    QStringList messages()
    {
        // Reading also empties the record, so each call reports only what was shown after the one
        // before. A test that needs icon, buttons or caption must look at prompt.shown() first and
        // clear it itself.
        QStringList texts;
        for (const MsgBoxRequest &r : prompt.shown())
            texts << r.text;
        prompt.clear();
        return texts;
    }
    // Gives each row as "OrderNo|English|Chinese", for example "0|Hi.|嗨。". Rows come in rowid
    // order, because the editor writes OrderNo 0 for all the lines it adds.
    QStringList sentences(const QString &big, const QString &small)
    {
        QStringList rows;
        std::optional<RecordSet> rs =
            library.query(QStringLiteral("select OrderNo, English, Chinese from Sentences "
                                         "where ChineseBigScene = ? and ChineseSmallScene = ? "
                                         "order by rowid"),
                { big, small });
        for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
            rows << rs->text(QStringLiteral("OrderNo")) + QLatin1Char('|') + rs->text(QStringLiteral("English"))
                    + QLatin1Char('|') + rs->text(QStringLiteral("Chinese"));
        return rows;
    }
    int rows(const QString &sql, const QVariantList &parameters = {})
    {
        return LibraryFixtures::count(library, sql, parameters);
    }
    // Counts the rows with this name instead of asking whether one exists, so a big scene written
    // twice is noticed.
    int bigScenes(const QString &big)
    {
        return rows(QStringLiteral("select 1 from BigScene where ChineseBigScene = ?"), { big });
    }
    // Takes the name of the big scene, not of a small one, and counts all the small scenes filed
    // under it.
    int smallScenes(const QString &big)
    {
        return rows(QStringLiteral("select 1 from SmallScene where ChineseBigScene = ?"), { big });
    }

    // Shows a small scene in the edit layout and clicks its line number k (0-based).
    void showScene(frmAddEdit &w, const QString &big, const QString &small)
    {
        // Only the click handler runs here. Tests of commands that follow the tree's selection set
        // the current item themselves.
        w.TreeViewText_NodeClick(node(w, QStringLiteral("情景对话\\") + big + QLatin1Char('\\') + small));
    }
    void clickLine(frmAddEdit &w, qsizetype k)
    {
        // The caret goes one position past the start of the line, so that it stands within line k
        // and not on the border to the line before. Moving it is no click, hence the direct call
        // of the handler afterwards.
        child<RichTextBox>(w, "rtbtext")
            ->setCaretPosition(DialogueLines::lineSpan(child<RichTextBox>(w, "rtbtext")->text(), k).start + 1);
        w.rtbtext_Click();
    }
};

// Two pairs with English first, separated by an empty line and followed by surplus line breaks.
// The apostrophes check that the text reaches the table as data.
const QString Dialogue = QStringLiteral("It's Tom's.\r\n是汤姆的。\r\n\r\nGood 'night'.\r\n晚安。\r\n\r\n");

// ---- Saving a new dialogue ----

TEST_F(EditorCommandsTest, ANewDialogueAsksOnceWritesItsRowsAndJoinsTheLists)
{
    frmAddEdit &w = openAdd();
    // The big scene is typed with a blank at each end. The question repeats it as typed, while the
    // rows, the list and the tree use the trimmed name.
    saveDialogue(w, QStringLiteral(" Tom's 日常 "), QStringLiteral("It's 第一课"), Dialogue);
    // One question covers both new names, and the second box reports success. The test stops here
    // on any other number because both entries are read by index below.
    ASSERT_EQ(prompt.shown().size(), 2);
    const MsgBoxRequest question = prompt.shown()[0];
    EXPECT_EQ(question.text,
        QStringLiteral("添加到新的大情景和小情景中？\r\n大情景： Tom's 日常 \r\n小情景：It's 第一课\r\n"));
    EXPECT_EQ(question.buttons(), MsgBoxStyle::OkCancel);
    EXPECT_EQ(question.icon(), MsgBoxStyle::Information);
    EXPECT_EQ(question.title, Title);
    EXPECT_EQ(prompt.shown()[1].text, QStringLiteral("新情景对话内容已经添加完成"));
    prompt.clear();
    // Trailing line breaks left the box; the pairs went in with their apostrophes, numbered 0.
    EXPECT_EQ(child<RichTextBox>(w, "rtbtext")->text(),
        QStringLiteral("It's Tom's.\r\n是汤姆的。\r\n\r\nGood 'night'.\r\n晚安。"));
    const QString big = QStringLiteral("Tom's 日常");
    // The pairs are compared in the order they were typed, and the empty line between them has
    // left no row.
    EXPECT_EQ(sentences(big, QStringLiteral("It's 第一课")),
        (QStringList { QStringLiteral("0|It's Tom's.|是汤姆的。"), QStringLiteral("0|Good 'night'.|晚安。") }));
    EXPECT_EQ(bigScenes(big), 1);
    EXPECT_EQ(smallScenes(big), 1);
    // The names are in the lists now, the boxes show what they showed, and the tree has the scene.
    EXPECT_GE(child<QComboBox>(w, "cmbBigScene")->findText(big), 0);
    EXPECT_GE(child<QComboBox>(w, "cmbSmallScene")->findText(QStringLiteral("It's 第一课")), 0);
    // The box keeps the untrimmed text although the list now has the trimmed name, so refilling
    // the list must not replace what the user typed.
    EXPECT_EQ(child<QComboBox>(w, "cmbBigScene")->currentText(), QStringLiteral(" Tom's 日常 "));
    EXPECT_TRUE(LibraryTree::findByPath(
        *child<QTreeWidget>(w, "TreeViewText"), QStringLiteral("情景对话\\Tom's 日常\\It's 第一课")));

    // Saving again appends the same pairs to the scene that now exists, without a question.
    child<QPushButton>(w, "cmdSaveNew")->click();
    EXPECT_EQ(messages(), QStringList { QStringLiteral("新情景对话内容已经添加完成") });
    // Saving does not look for equal sentences: 2 old rows and 2 new ones make 4.
    EXPECT_EQ(sentences(big, QStringLiteral("It's 第一课")).size(), 4);

    // A new small scene of that big scene asks and writes a SmallScene row, but no second BigScene row.
    saveDialogue(w, big, QStringLiteral("第二课"), QStringLiteral("Two.\r\n二。"));
    // The question and the report. The question comes although the big scene is known, because one
    // new name is enough to ask.
    EXPECT_EQ(messages().size(), 2);
    EXPECT_EQ(bigScenes(big), 1);
    EXPECT_EQ(smallScenes(big), 2);
    EXPECT_EQ(sentences(big, QStringLiteral("第二课")), QStringList { QStringLiteral("0|Two.|二。") });
}

TEST_F(EditorCommandsTest, CancellingTheQuestionWritesNothingAndTheNextSaveAsksAgain)
{
    frmAddEdit &w = openAdd();
    // The answer has to be queued before the save, since the question is asked and answered within
    // the button's click.
    prompt.answerNext(MsgBoxResult::Cancel);
    saveDialogue(w, QStringLiteral("新的"), QStringLiteral("小"), Dialogue);
    EXPECT_EQ(messages().size(), 1);
    // Counts cannot be negative, so a sum of 0 means that all three are 0.
    EXPECT_EQ(rows(QStringLiteral("select 1 from Sentences")) + smallScenes(QStringLiteral("新的"))
            + bigScenes(QStringLiteral("新的")),
        0);
    // The name must not enter the list on Cancel either. A list that already held it could make
    // the next save take the scene for a known one and leave out its rows.
    EXPECT_EQ(child<QComboBox>(w, "cmbBigScene")->findText(QStringLiteral("新的")), -1);
    // Saved again: still new, asked again, and written whole, so the scene is reachable.
    child<QPushButton>(w, "cmdSaveNew")->click();
    EXPECT_EQ(messages().size(), 2);
    EXPECT_EQ(bigScenes(QStringLiteral("新的")), 1);
    EXPECT_EQ(smallScenes(QStringLiteral("新的")), 1);
}

TEST_F(EditorCommandsTest, RefusalsOfADialogueShowOneMessageAndWriteNothing)
{
    // With this scene in the library, the cases about the text meet no question about new names.
    // It also accounts for the one BigScene row expected after each case.
    addScene(QStringLiteral("已有"), QStringLiteral("小"), {});
    struct Case
    {
        const char *name;
        QString big;
        QString text;
        QString message;
        QString marked; // the red, selected stretch; empty when no line is marked
    };
    // The first two cases fail on the name with a valid text, the others on the text with a known
    // scene. In the last case the lines must alternate between English and Chinese, so the fourth
    // line, "Hi.", is wrong while the equal first and third lines are right.
    const Case cases[] = {
        { "numeric big scene", QStringLiteral("2010"), Dialogue, QStringLiteral("大情景不能全为数字"), {} },
        { "version row's name",
            QStringLiteral("版本号"),
            Dialogue,
            QStringLiteral("“版本号”是情景库的保留名称，请更换大情景"),
            {} },
        { "one line",
            QStringLiteral("已有"),
            QStringLiteral("Hello.\r\n"),
            QStringLiteral("不能只有一句话，要求一句英文一句中文"),
            {} },
        { "comma in English",
            QStringLiteral("已有"),
            QStringLiteral("Hi.\r\n嗨。\r\nYes，sir.\r\n是。"),
            QStringLiteral("该行应该是英文"),
            QStringLiteral("Yes，sir.") },
        { "ASCII Chinese after an identical earlier line",
            QStringLiteral("已有"),
            QStringLiteral("Hi.\r\n你好。\r\nHi.\r\nHi."),
            QStringLiteral("该行应该是中文"),
            QStringLiteral("Hi.") },
    };
    frmAddEdit &w = openAdd();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        saveDialogue(w, c.big, QStringLiteral("小"), c.text);
        // Exactly one box also shows that a refused name such as 2010 is turned down before the
        // question about adding a new scene.
        ASSERT_EQ(prompt.shown().size(), 1);
        EXPECT_EQ(prompt.shown()[0].text, c.message);
        EXPECT_EQ(prompt.shown()[0].icon(), MsgBoxStyle::Information);
        EXPECT_EQ(prompt.shown()[0].title, Title);
        prompt.clear();
        EXPECT_EQ(rows(QStringLiteral("select 1 from Sentences")), 0);
        // The row is the one made at the start of the test. A refused big scene that had been
        // written anyway would raise the count to 2.
        EXPECT_EQ(rows(QStringLiteral("select 1 from BigScene")), 1);
        EXPECT_EQ(child<RichTextBox>(w, "rtbtext")->selectedText(), c.marked);
        if (!c.marked.isEmpty()) {
            // Positions count from 0 with two characters for each line break. In the comma case
            // the lines before take 5 + 4, so the selection starts at 9. In the last case they
            // take 5 + 5 + 5, so it starts at 15, not at 0 or 10 where "Hi." also stands.
            const qsizetype start = child<RichTextBox>(w, "rtbtext")->selectionStart();
            // The offending line itself is red, not an identical line before it.
            EXPECT_EQ(start, c.text.lastIndexOf(c.marked));
            // start + 1 is a position within the marked line, and 1 on the next line is within the
            // first line of the text, which has to keep its colour.
            EXPECT_EQ(child<RichTextBox>(w, "rtbtext")->formatAt(start + 1).foreground().color(), QColor(255, 0, 0));
            EXPECT_NE(child<RichTextBox>(w, "rtbtext")->formatAt(1).foreground().color(), QColor(255, 0, 0));
        }
    }
    // The next attempt starts black again.
    child<RichTextBox>(w, "rtbtext")->setRangeColor(0, 3, Qt::red);
    saveDialogue(w, QStringLiteral("已有"), QStringLiteral("小"), QStringLiteral("Hi.\r\n嗨。"));
    // The colour is checked after a save that succeeds, so the red is cleared by the attempt
    // itself and not by a refusal that marks another line.
    EXPECT_EQ(child<RichTextBox>(w, "rtbtext")->formatAt(1).foreground().color(), QColor(Qt::black));
}

// ---- Saving a new article ----

TEST_F(EditorCommandsTest, AnArticlesChecksComeInOrderAroundTheSpaceReplacement)
{
    frmAddEdit &w = openAdd();
    const QString text = QStringLiteral("\u3000\u3000It's a story.");
    // Each ideographic space becomes two blanks, so the two at the start turn into four.
    const QString stored = QStringLiteral("    It's a story.");
    // A long title is refused while the box is still untouched; an empty title after the spaces were replaced.
    saveArticle(w, QStringLiteral("杂文"), QString(51, QChar(u'题')), text);
    // 51 characters are one more than allowed. The text still has its ideographic spaces after
    // this refusal, which shows that the length is checked before they are replaced.
    EXPECT_EQ(messages(), QStringList { QStringLiteral("标题字符不能超过50个") });
    EXPECT_EQ(child<RichTextBox>(w, "rtbtext")->text(), text);
    // Two blanks count as an empty title because the title is trimmed before the check.
    saveArticle(w, QStringLiteral("杂文"), QStringLiteral("  "), text);
    EXPECT_EQ(messages(), QStringList { QStringLiteral("请填写文档的标题") });
    EXPECT_EQ(child<RichTextBox>(w, "rtbtext")->text(), stored);
    // The type's prompt is no type.
    saveArticle(w, QStringLiteral("请输入或选择文档类型"), QStringLiteral("A Story"), text);
    // The prompt stands in the box as ordinary text, so it has to be recognised. Otherwise it
    // would be offered as a new type of that name.
    EXPECT_EQ(messages(), QStringList { QStringLiteral("请填写文档的类型") });
    EXPECT_EQ(rows(QStringLiteral("select 1 from Document")), 0);

    // A new type is asked for, then written with its article; the lists are refilled.
    saveArticle(w, QStringLiteral(" O'Neil 杂文 "), QStringLiteral(" A Story "), text);
    // Type and title were entered with blanks around them. The question already shows the trimmed
    // type, and the row below is found only under the trimmed names.
    EXPECT_EQ(messages(), (QStringList { QStringLiteral("新增类型-'O'Neil 杂文'?"), QStringLiteral("已保存") }));
    EXPECT_EQ(rows(QStringLiteral("select 1 from Document where BookType = ? and Topic = ? and Text = ?"),
                  { QStringLiteral("O'Neil 杂文"), QStringLiteral("A Story"), stored }),
        1);
    EXPECT_EQ(rows(QStringLiteral("select 1 from BookType where Book = ?"), { QStringLiteral("O'Neil 杂文") }), 1);
    // The type box returns to its prompt when the lists are refilled, while the title box keeps
    // its text, blanks included. The next save must therefore supply the type again.
    EXPECT_EQ(child<QComboBox>(w, "cmbBookType")->currentText(), QStringLiteral("请输入或选择文档类型"));
    EXPECT_GE(child<QComboBox>(w, "cmbBookType")->findText(QStringLiteral("O'Neil 杂文")), 0);
    EXPECT_EQ(child<QLineEdit>(w, "txtTopic")->text(), QStringLiteral(" A Story "));

    // The same title under the same type is refused, under another known type accepted without a question.
    saveArticle(w, QStringLiteral("O'Neil 杂文"), QStringLiteral("A Story"), text);
    // Titles need to be unique only within their type, as the save under 日记 shows. The refusal
    // comes alone, without a question or a report.
    EXPECT_EQ(messages(), QStringList { QStringLiteral("已有相同标题的文档，请更换标题") });
    addArticle(QStringLiteral("日记"), QStringLiteral("Other"), QStringLiteral("x"));
    saveArticle(w, QStringLiteral("日记"), QStringLiteral("A Story"), text);
    EXPECT_EQ(messages(), QStringList { QStringLiteral("已保存") });
    // Cancelling the new type writes nothing.
    prompt.answerNext(MsgBoxResult::Cancel);
    saveArticle(w, QStringLiteral("第三类"), QStringLiteral("B"), text);
    EXPECT_EQ(messages().size(), 1);
    // The three are "A Story" under both types and "Other". The cancelled article and its type 第三类
    // are in neither count.
    EXPECT_EQ(rows(QStringLiteral("select 1 from Document")), 3);
    EXPECT_EQ(rows(QStringLiteral("select 1 from BookType")), 2);
}

// ---- Editing a line ----

TEST_F(EditorCommandsTest, EditingOneOfTwoIdenticalLinesChangesOnlyThatRow)
{
    const std::pair<QString, QString> same { QStringLiteral("Hi."), QStringLiteral("嗨。") };
    // The first and third lines are equal and a different one stands between them, so a wrong
    // choice of row shows in the order of the result.
    addScene(Mine, MineSmall, { same, { QStringLiteral("Mid."), QStringLiteral("中。") }, same });
    frmAddEdit &w = openEdit();
    showScene(w, Mine, MineSmall);
    // Nothing is taken while no line is selected.
    w.cmdEditCurrent_Click();
    // The button frame is locked while a line is being edited, so its being enabled shows that no
    // edit has begun.
    EXPECT_TRUE(child<QGroupBox>(w, "fraBtnText")->isEnabled());

    clickLine(w, 2);
    child<QPushButton>(w, "cmdEditCurrent")->click();
    // The shown line is split at its ideographic space: what stands before it goes to the English
    // box, what follows to the Chinese one.
    EXPECT_EQ(child<QLineEdit>(w, "txtEnglish")->text(), QStringLiteral("Hi."));
    EXPECT_EQ(child<QLineEdit>(w, "txtChinese")->text(), QStringLiteral("嗨。"));
    // Buttons, tree and menu are locked together, so no other entry can be shown or deleted while
    // this row is open for editing.
    EXPECT_FALSE(child<QGroupBox>(w, "fraBtnText")->isEnabled());
    EXPECT_FALSE(child<QTreeWidget>(w, "TreeViewText")->isEnabled());
    EXPECT_FALSE(child<QMenu>(w, "mnuOperation")->isEnabled());

    // English with a double-byte character is refused; the editor stays with both texts.
    child<QLineEdit>(w, "txtEnglish")->setText(QStringLiteral("It's “me”."));
    // The curly quotes in the English are what is refused. Straight quotes in the Chinese are
    // accepted and stored as they are.
    child<QLineEdit>(w, "txtChinese")->setText(QStringLiteral("是'我'。"));
    child<QPushButton>(w, "cmdEdit")->click();
    EXPECT_EQ(messages(), QStringList { QStringLiteral("英文句子中不能含有中文") });
    EXPECT_FALSE(child<QGroupBox>(w, "fraBtnText")->isEnabled());
    EXPECT_EQ(child<QLineEdit>(w, "txtEnglish")->text(), QStringLiteral("It's “me”."));

    // Only the English is corrected. The Chinese typed before the refusal must still be in its box
    // and is saved with it.
    child<QLineEdit>(w, "txtEnglish")->setText(QStringLiteral("It's me."));
    child<QPushButton>(w, "cmdEdit")->click();
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_TRUE(child<QGroupBox>(w, "fraBtnText")->isEnabled());
    EXPECT_TRUE(child<QTreeWidget>(w, "TreeViewText")->isEnabled());
    EXPECT_TRUE(child<QMenu>(w, "mnuOperation")->isEnabled());
    // The changed sentence keeps its third place in rowid order, so the row was updated where it
    // stood and its twin in the first place was left alone.
    EXPECT_EQ(sentences(Mine, MineSmall),
        (QStringList {
            QStringLiteral("0|Hi.|嗨。"), QStringLiteral("0|Mid.|中。"), QStringLiteral("0|It's me.|是'我'。") }));
    EXPECT_EQ(child<RichTextBox>(w, "rtbtext")->text(),
        QStringLiteral("Hi.\u3000嗨。\r\nMid.\u3000中。\r\nIt's me.\u3000是'我'。\r\n"));
    // The box was filled again from the library, so the edited line has to be found and selected
    // anew, with its new text.
    EXPECT_EQ(child<RichTextBox>(w, "rtbtext")->selectedText(), QStringLiteral("It's me.\u3000是'我'。"));

    // Cancel writes nothing and selects the line again.
    clickLine(w, 0);
    // This time the menu entry starts the edit instead of the button, and both lead to the same
    // editing state.
    child<QAction>(w, "mnuEditCurrent")->trigger();
    child<QLineEdit>(w, "txtEnglish")->setText(QStringLiteral("Changed."));
    child<QPushButton>(w, "cmdCancel")->click();
    EXPECT_TRUE(child<QGroupBox>(w, "fraBtnText")->isEnabled());
    EXPECT_EQ(sentences(Mine, MineSmall).first(), QStringLiteral("0|Hi.|嗨。"));
    EXPECT_EQ(child<RichTextBox>(w, "rtbtext")->selectedText(), QStringLiteral("Hi.\u3000嗨。"));
}

TEST_F(EditorCommandsTest, ALineWithoutChineseIsAllEnglish)
{
    // The Chinese is missing altogether, so the shown line has no second part to split off and the
    // whole of it must land in the English box.
    addScene(Mine, MineSmall, { { QStringLiteral("Only English."), QString() } });
    frmAddEdit &w = openEdit();
    showScene(w, Mine, MineSmall);
    clickLine(w, 0);
    child<QPushButton>(w, "cmdEditCurrent")->click();
    EXPECT_EQ(child<QLineEdit>(w, "txtEnglish")->text(), QStringLiteral("Only English."));
    EXPECT_TRUE(child<QLineEdit>(w, "txtChinese")->text().isEmpty());
    child<QLineEdit>(w, "txtChinese")->setText(QStringLiteral("只有英文。"));
    // Enter in a sentence box confirms.
    QTest::keyClick(child<QLineEdit>(w, "txtChinese"), Qt::Key_Return);
    EXPECT_EQ(sentences(Mine, MineSmall), QStringList { QStringLiteral("0|Only English.|只有英文。") });
}

// ---- Storing an article ----

TEST_F(EditorCommandsTest, StoringAnArticleAsksForTheShownOneAndTurnsIdeographicSpacesIntoBlanks)
{
    addArticle(QStringLiteral("O'Neil 杂文"), QStringLiteral("It's me"), QStringLiteral("Old."));
    addArticle(QStringLiteral("O'Neil 杂文"), QStringLiteral("Other"), QStringLiteral("Other."));
    frmAddEdit &w = openEdit();
    // A type's node carries a trailing blank in its text, so the path needs it too. The question
    // and the rows use the name without it.
    w.TreeViewText_NodeClick(node(w, QStringLiteral("文章集锦\\O'Neil 杂文 \\It's me")));
    child<RichTextBox>(w, "rtbtext")->setText(QStringLiteral("\u3000New text.\r\n"));
    // The name boxes changed meanwhile: the question still names the article that is written.
    child<QLineEdit>(w, "txtTopic")->setText(QStringLiteral("Other"));
    prompt.answerNext(MsgBoxResult::Cancel);
    child<QPushButton>(w, "cmdSaveClose")->click();
    EXPECT_EQ(messages(), QStringList { QStringLiteral("保存到 'O'Neil 杂文\\It's me'") });
    // On Cancel the text in the box stays as typed. The ideographic space is replaced only once
    // the question has been confirmed.
    EXPECT_EQ(child<RichTextBox>(w, "rtbtext")->text(), QStringLiteral("\u3000New text.\r\n"));
    EXPECT_EQ(rows(QStringLiteral("select 1 from Document where Text = 'Old.'")), 1);

    child<QPushButton>(w, "cmdSaveClose")->click();
    EXPECT_EQ(messages().size(), 1);
    // One ideographic space gives two blanks. The box keeps its closing line break, while the
    // stored text checked below has none.
    EXPECT_EQ(child<RichTextBox>(w, "rtbtext")->text(), QStringLiteral("  New text.\r\n"));
    // The line break the box shows after the article is no part of it.
    EXPECT_EQ(rows(QStringLiteral("select 1 from Document where Topic = ? and Text = ?"),
                  { QStringLiteral("It's me"), QStringLiteral("  New text.") }),
        1);
    // This is the article named in the title box. A save that took its target from the box would
    // have overwritten it.
    EXPECT_EQ(rows(QStringLiteral("select 1 from Document where Topic = 'Other' and Text = 'Other.'")), 1);
}

// ---- Deleting ----

TEST_F(EditorCommandsTest, DeletingALineRemovesThatRowAndSelectsTheNextOrTheNewLast)
{
    const std::pair<QString, QString> same { QStringLiteral("Hi."), QStringLiteral("嗨。") };
    // Deleting the second line and then the last one covers both rules for the new selection: the
    // following line when there is one, else the new last line.
    addScene(Mine, MineSmall, { same, same, { QStringLiteral("Three."), QStringLiteral("三。") } });
    frmAddEdit &w = openEdit();
    showScene(w, Mine, MineSmall);
    w.cmdDelete_Click(); // no line selected
    EXPECT_EQ(sentences(Mine, MineSmall).size(), 3);

    // The second of two identical lines: only it goes, no question, and the line after it is selected.
    clickLine(w, 1);
    // Remembered before the delete because the following line moves up into the gap. It must then
    // start at the same position, which is compared below.
    const qsizetype start = w.CurrentLineStart;
    child<QPushButton>(w, "cmdDelete")->click();
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_EQ(
        sentences(Mine, MineSmall), (QStringList { QStringLiteral("0|Hi.|嗨。"), QStringLiteral("0|Three.|三。") }));
    EXPECT_EQ(child<RichTextBox>(w, "rtbtext")->selectedText(), QStringLiteral("Three.\u3000三。"));
    EXPECT_EQ(w.CurrentLineStart, start);
    // The last line: the new last line is selected.
    child<QAction>(w, "mnuDeleteCurrent")->trigger();
    // The first delete left "Three." selected, and the menu entry acts on that line without
    // another click.
    EXPECT_EQ(sentences(Mine, MineSmall), QStringList { QStringLiteral("0|Hi.|嗨。") });
    EXPECT_EQ(child<RichTextBox>(w, "rtbtext")->selectedText(), QStringLiteral("Hi.\u3000嗨。"));
    // CurrentLineStart counts from 1, so this is the first line of the box.
    EXPECT_EQ(w.CurrentLineStart, 1);
}

TEST_F(EditorCommandsTest, TheLastLineOfASceneTakesItsEmptyScenesAlong)
{
    const std::pair<QString, QString> pair { QStringLiteral("Hi."), QStringLiteral("嗨。") };
    // Both small scenes hold a single line, so each of the two deletes below empties a scene:
    // first one with a neighbour, then the last one of its big scene.
    addScene(Mine, MineSmall, { pair });
    addScene(Mine, QStringLiteral("第二课"), { pair });
    frmAddEdit &w = openEdit();
    // The only line of a small scene beside another: the SmallScene row goes, the BigScene row stays.
    showScene(w, Mine, MineSmall);
    clickLine(w, 0);
    child<QPushButton>(w, "cmdDelete")->click();
    EXPECT_EQ(bigScenes(Mine), 1);
    EXPECT_EQ(smallScenes(Mine), 1);
    // The emptied scene was the one on display, so the box must be cleared along with the tree
    // node.
    EXPECT_TRUE(child<RichTextBox>(w, "rtbtext")->text().isEmpty());
    EXPECT_FALSE(LibraryTree::findByPath(*child<QTreeWidget>(w, "TreeViewText"),
        QStringLiteral("情景对话\\") + Mine + QStringLiteral("\\") + MineSmall));
    // The only line of the only small scene: both rows go.
    showScene(w, Mine, QStringLiteral("第二课"));
    clickLine(w, 0);
    child<QPushButton>(w, "cmdDelete")->click();
    EXPECT_EQ(bigScenes(Mine) + smallScenes(Mine), 0);
    EXPECT_FALSE(LibraryTree::findByPath(*child<QTreeWidget>(w, "TreeViewText"), QStringLiteral("情景对话\\") + Mine));
    // With no entry on display, later commands have nothing left that refers to the deleted scene.
    EXPECT_EQ(w.shown(), frmAddEdit::Shown::Nothing);
}

TEST_F(EditorCommandsTest, TreeDeletesAskAndFollowTheSelectedNode)
{
    const std::pair<QString, QString> pair { QStringLiteral("Hi."), QStringLiteral("嗨。") };
    addScene(Mine, MineSmall, { pair });
    addScene(Mine, QStringLiteral("第二课"), { pair });
    addScene(QStringLiteral("别的"), QStringLiteral("一"), { pair });
    addArticle(QStringLiteral("杂文"), QStringLiteral("A"), QStringLiteral("a"));
    addArticle(QStringLiteral("杂文"), QStringLiteral("B"), QStringLiteral("b"));
    addArticle(QStringLiteral("日记"), QStringLiteral("C"), QStringLiteral("c"));
    frmAddEdit &w = openEdit();
    // Makes a node current without running the click handler, so the selected node and the entry
    // shown in the box can be different ones.
    const auto select = [&w](const QString &path) {
        child<QTreeWidget>(w, "TreeViewText")->setCurrentItem(node(w, path));
    };

    // Nothing selected, or a root: nothing happens.
    w.mnuDeleteNode_Click();
    // The two roots only group the entries and have no row of their own, so the command must leave
    // them alone without asking.
    for (const QString &root : { QStringLiteral("情景对话"), QStringLiteral("文章集锦") }) {
        select(root);
        child<QAction>(w, "mnuDeleteNode")->trigger();
    }
    EXPECT_TRUE(messages().isEmpty());

    // A small scene, though an article was the last thing clicked; cancelled first.
    w.TreeViewText_NodeClick(node(w, QStringLiteral("文章集锦\\杂文 \\A")));
    // The article is still on display, but the menu command goes by the selected node. Had it
    // followed the display, the article would be the one asked about.
    select(QStringLiteral("情景对话\\") + Mine + QStringLiteral("\\") + MineSmall);
    prompt.answerNext(MsgBoxResult::Cancel);
    child<QAction>(w, "mnuDeleteNode")->trigger();
    ASSERT_EQ(prompt.shown().size(), 1);
    EXPECT_EQ(prompt.shown()[0].text, QStringLiteral("确认删除小情景-'") + MineSmall + QStringLiteral("'?"));
    EXPECT_EQ(prompt.shown()[0].title, SceneTitle);
    EXPECT_EQ(prompt.shown()[0].buttons(), MsgBoxStyle::OkCancel);
    // Cleared by hand because the caption and buttons were read as well. The list compared further
    // down begins with the repeated question for this scene.
    prompt.clear();
    EXPECT_EQ(smallScenes(Mine), 2);
    select(QStringLiteral("情景对话\\") + Mine + QStringLiteral("\\") + MineSmall);
    child<QAction>(w, "mnuDeleteNode")->trigger();
    EXPECT_EQ(smallScenes(Mine), 1);
    EXPECT_EQ(bigScenes(Mine), 1);
    // The last small scene takes its big scene along.
    select(QStringLiteral("情景对话\\") + Mine + QStringLiteral("\\第二课"));
    child<QAction>(w, "mnuDeleteNode")->trigger();
    EXPECT_EQ(bigScenes(Mine) + smallScenes(Mine), 0);
    // A big scene with all it holds; the box showing it empties.
    showScene(w, QStringLiteral("别的"), QStringLiteral("一"));
    select(QStringLiteral("情景对话\\别的"));
    child<QAction>(w, "mnuDeleteNode")->trigger();
    // Three deletes since the record was cleared, each with one question. Removing the last small
    // scene takes the big scene along without a second question about it.
    EXPECT_EQ(messages(),
        (QStringList { QStringLiteral("确认删除小情景-'") + MineSmall + QStringLiteral("'?"),
            QStringLiteral("确认删除小情景-'第二课'?"),
            QStringLiteral("确认删除大情景-'别的'?") }));
    EXPECT_EQ(rows(QStringLiteral("select 1 from Sentences")) + rows(QStringLiteral("select 1 from BigScene")), 0);
    EXPECT_TRUE(child<RichTextBox>(w, "rtbtext")->text().isEmpty());

    // An article node; then a type with its articles. The type's question shows the node's text with its blank.
    select(QStringLiteral("文章集锦\\杂文 \\B"));
    child<QAction>(w, "mnuDeleteNode")->trigger();
    select(QStringLiteral("文章集锦\\杂文 "));
    child<QAction>(w, "mnuDeleteNode")->trigger();
    EXPECT_EQ(
        messages(), (QStringList { QStringLiteral("确认删除文档-'B'？"), QStringLiteral("确认删除类型-'杂文 '？") }));
    // B was deleted by its own node and A together with the type, so none is left under 杂文.
    EXPECT_EQ(rows(QStringLiteral("select 1 from Document where BookType = '杂文'")), 0);
    EXPECT_EQ(rows(QStringLiteral("select 1 from BookType")), 1);
    EXPECT_EQ(nodes(w).size(), 4); // two roots, 日记 and its article
}

TEST_F(EditorCommandsTest, AnEntryDeletedWhileShownLeavesNoHeadingBehind)
{
    const std::pair<QString, QString> pair { QStringLiteral("Hi."), QStringLiteral("嗨。") };
    addScene(Mine, MineSmall, { pair });
    addScene(QStringLiteral("别的"), QStringLiteral("一"), { pair });
    addScene(QStringLiteral("还有"), QStringLiteral("二"), { pair });
    addArticle(QStringLiteral("杂文"), QStringLiteral("A"), QStringLiteral("a"));
    frmAddEdit &w = openEdit();
    // The frame's title is the heading of the entry on display, and an empty one means that
    // nothing is shown.
    auto *frame = child<QGroupBox>(w, "fraBtnText");
    const auto select = [&w](const QString &path) {
        child<QTreeWidget>(w, "TreeViewText")->setCurrentItem(node(w, path));
    };
    // The small scene shown, from the tree; the big scene shown, from the tree; the last line, with the button;
    // the article shown.
    showScene(w, Mine, MineSmall);
    // The heading is checked before the delete too, so that the empty title afterwards is the
    // result of the delete.
    EXPECT_EQ(frame->title(), QStringLiteral("情景对话\\") + Mine + QStringLiteral("\\") + MineSmall);
    select(QStringLiteral("情景对话\\") + Mine + QStringLiteral("\\") + MineSmall);
    child<QAction>(w, "mnuDeleteNode")->trigger();
    EXPECT_EQ(frame->title(), QString());
    showScene(w, QStringLiteral("别的"), QStringLiteral("一"));
    select(QStringLiteral("情景对话\\别的"));
    child<QAction>(w, "mnuDeleteNode")->trigger();
    EXPECT_EQ(frame->title(), QString());
    showScene(w, QStringLiteral("还有"), QStringLiteral("二"));
    clickLine(w, 0);
    child<QPushButton>(w, "cmdDelete")->click();
    EXPECT_EQ(frame->title(), QString());
    select(QStringLiteral("文章集锦\\杂文 \\A"));
    // The node is both selected and clicked here, since the delete button is meant for the article
    // on display.
    w.TreeViewText_NodeClick(node(w, QStringLiteral("文章集锦\\杂文 \\A")));
    EXPECT_FALSE(frame->title().isEmpty());
    child<QPushButton>(w, "cmdDelete")->click();
    EXPECT_EQ(frame->title(), QString());
    // The three scenes and the article are all gone, so the empty headings come from real deletes
    // and not from a display cleared too early.
    EXPECT_EQ(rows(QStringLiteral("select 1 from Sentences")) + rows(QStringLiteral("select 1 from Document")), 0);
    EXPECT_TRUE(child<RichTextBox>(w, "rtbtext")->text().isEmpty());
}

TEST_F(EditorCommandsTest, TheDeleteButtonOnAnArticleAndOnAType)
{
    // The title ends in a blank, which the node's path repeats. The question shows it trimmed,
    // whereas the question about a type below keeps the blank of the node's text.
    addArticle(QStringLiteral("杂文"), QStringLiteral("It's A "), QStringLiteral("a"));
    addArticle(QStringLiteral("日记"), QStringLiteral("B"), QStringLiteral("b"));
    addArticle(QStringLiteral("日记"), QStringLiteral("C"), QStringLiteral("c"));
    frmAddEdit &w = openEdit();
    QTreeWidgetItem *article = node(w, QStringLiteral("文章集锦\\杂文 \\It's A "));
    child<QTreeWidget>(w, "TreeViewText")->setCurrentItem(article);
    w.TreeViewText_NodeClick(article);
    child<QPushButton>(w, "cmdDelete")->click();
    EXPECT_EQ(messages(), QStringList { QStringLiteral("确认删除文档-'It's A'？") });
    // The last article of its type takes the type along.
    EXPECT_EQ(rows(QStringLiteral("select 1 from BookType where Book = '杂文'")), 0);
    EXPECT_TRUE(child<RichTextBox>(w, "rtbtext")->text().isEmpty());
    QTreeWidgetItem *type = node(w, QStringLiteral("文章集锦\\日记 "));
    child<QTreeWidget>(w, "TreeViewText")->setCurrentItem(type);
    w.TreeViewText_NodeClick(type);
    child<QPushButton>(w, "cmdDelete")->click();
    EXPECT_EQ(messages(), QStringList { QStringLiteral("确认删除类型-'日记 '？") });
    // Both articles of 日记 went with their type under a single question. 杂文 was already gone, so
    // both tables are empty.
    EXPECT_EQ(rows(QStringLiteral("select 1 from Document")) + rows(QStringLiteral("select 1 from BookType")), 0);
}

TEST_F(EditorCommandsTest, AFailureInACascadeLeavesTheLibraryAndTheBoxAsTheyWere)
{
    addScene(Mine, MineSmall, { { QStringLiteral("Hi."), QStringLiteral("嗨。") } });
    // The scene has one line, so deleting it must also remove the small and the big scene.
    // Blocking only the BigScene delete makes the cascade fail near its end, when there is already
    // something to undo.
    ASSERT_TRUE(library.executeScript(QStringLiteral(
        "CREATE TRIGGER injected BEFORE DELETE ON BigScene BEGIN SELECT RAISE(ABORT, 'injected failure'); END;")));
    frmAddEdit &w = openEdit();
    showScene(w, Mine, MineSmall);
    clickLine(w, 0);
    child<QPushButton>(w, "cmdDelete")->click();
    ASSERT_EQ(prompt.shown().size(), 1);
    // Only the fixed beginning is compared, which leaves the rest of the message free to vary.
    EXPECT_TRUE(prompt.shown()[0].text.startsWith(QStringLiteral("删除没有完成，自定义情景库没有改变。")));
    EXPECT_EQ(prompt.shown()[0].title, Title);
    EXPECT_EQ(sentences(Mine, MineSmall), QStringList { QStringLiteral("0|Hi.|嗨。") });
    // One big scene row and one small scene row make 2. A small scene deleted but not restored
    // would leave 1.
    EXPECT_EQ(bigScenes(Mine) + smallScenes(Mine), 2);
    // The box and the tree must still show the line and the scene, so they may change only after
    // the library has accepted the delete.
    EXPECT_EQ(child<RichTextBox>(w, "rtbtext")->text(), QStringLiteral("Hi.\u3000嗨。\r\n"));
    EXPECT_TRUE(LibraryTree::findByPath(*child<QTreeWidget>(w, "TreeViewText"),
        QStringLiteral("情景对话\\") + Mine + QStringLiteral("\\") + MineSmall));
}

} // namespace
