// Dictation over the real main window: loading material from the tree, marking by button and keys, going on,
// skipping, peeking, starting over, the marks stored and the leaf recoloured, and the word under the mouse.

#include "dictation/DictationFixture.h"
#include "dictation/DictationReading.h"
#include "dictation/DictationTree.h"
#include "dictation/DictationWordPick.h"
#include "dictation/frmDictation.h"
#include "library/LibraryWriter.h"
#include "mainwindow/LibraryTree.h"
#include "mainwindow/MainWindowFixture.h"
#include "mainwindow/frmDictionary.h"
#include "platform/RichTextBox.h"
#include "platform/Runtime.h"
#include "platform/Timer.h"
#include "platform/database/Connection.h"
#include "shell/CommandMenuWindow.h"
#include "support/Controls.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

namespace {

// One big scene with two small ones: three sentences make marks of 33, 66 and 100 easy to follow,
// and the seven-sentence scene serves as other material to switch to.
const QString Big = QStringLiteral("听写练习");
const QString Three = QStringLiteral("三句");
const QString Seven = QStringLiteral("七句");
// The third sentence carries digits because marking looks at letters: an answer may leave out 101
// and still be right.
const QStringList ThreeSentences {
    QStringLiteral("Hello world."), QStringLiteral("The cat sat."), QStringLiteral("Room 101 is 3 floors up.")
};

// Every test starts with the dictation window opened from the real command menu and no material
// loaded. Timed work waits for clock.advance, and message boxes are collected in prompt, which
// also supplies queued answers. A test that expects a reading or the end of a peek must therefore
// move the clock itself.
struct MarkingTest : DictationFixture
{
    // Borrowed from the form registry, which keeps the window; the fixture must not delete it.
    frmDictation *window = nullptr;

    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // Random reading is switched off so that the sentences come in stored order. The tests
        // rely on this when they expect ThreeSentences.at(0) first and at(1) after going on.
        startMain({ { QStringLiteral("Options/ReadRandom"), QStringLiteral("0") } });
        using namespace LibraryWriter;
        Connection &db = main->session().cnMain();
        ASSERT_TRUE(addBigScene(db, Big) && addSmallScene(db, Big, Three) && addSmallScene(db, Big, Seven));
        // Order numbers and the Chinese texts count from 1 while the list counts from 0, so the
        // first sentence is paired with 中文1.
        for (int i = 0; i < ThreeSentences.size(); ++i)
            ASSERT_TRUE(addSentence(db,
                LibrarySchema::Library::Main,
                i + 1,
                Big,
                Three,
                ThreeSentences.at(i),
                QStringLiteral("中文%1").arg(i + 1)));
        // The sentences differ by a letter, b for i = 1 up to h for i = 7. A digit would not tell
        // them apart, since marking compares letters.
        for (int i = 1; i <= 7; ++i)
            ASSERT_TRUE(addSentence(db,
                LibrarySchema::Library::Main,
                i,
                Big,
                Seven,
                QStringLiteral("Sentence number %1 here.").arg(QChar(u'a' + i)),
                QStringLiteral("句子")));
        // The scenes are stored before the window opens, so its tree can list them. Advancing by 0
        // runs whatever is due at once, and clearing the prompt afterwards lets each test count
        // its own messages from zero.
        form<CommandMenuWindow>().mnuDictation_Click();
        clock.advance(0);
        window = FormRegistry::slot<frmDictation>().data();
        ASSERT_NE(window, nullptr);
        prompt.clear();
    }

    QTreeWidgetItem *node(const QString &path) const
    {
        for (QTreeWidgetItemIterator it(child<QTreeWidget>(*window, "TreeViewText")); *it; ++it) {
            if (LibraryTree::fullPath(*it) == path)
                return *it;
        }
        return nullptr;
    }
    // Takes the first match in display order, so which lesson or own dialogue a test gets depends
    // on the fixture's libraries. Tests read the names from the leaf's material instead of
    // assuming them.
    QTreeWidgetItem *firstLeaf(Material::Kind kind) const
    {
        for (QTreeWidgetItemIterator it(child<QTreeWidget>(*window, "TreeViewText")); *it; ++it) {
            if (LibraryTree::materialOf(*it).kind == kind)
                return *it;
        }
        return nullptr;
    }
    // Does by hand what a mouse click causes: the item becomes current, then the handler runs. A
    // null item ends just this helper, not the calling test. Ten milliseconds are enough for the
    // first reading, which puts the sentence on the main window.
    void click(QTreeWidgetItem *item)
    {
        ASSERT_NE(item, nullptr);
        child<QTreeWidget>(*window, "TreeViewText")->setCurrentItem(item);
        window->TreeViewText_NodeClick(item);
        clock.advance(10); // the first reading
    }
    void load(const QString &small) { click(node(Big + QStringLiteral("\\") + small)); }
    // Reads the main window's sentence label, where the sentence being read appears. The dictation
    // window has a label of the same name, which stays empty until a peek or a marking.
    QString shown() const { return inside(main).lblsentence[0]->text().trimmed(); }
    // Types text into the empty input box and presses a key.
    void answer(const QString &text, Qt::Key key = Qt::Key_Return, Qt::KeyboardModifiers modifiers = {})
    {
        // The caret goes to the end because the key that follows may print: "the cat sat" with the
        // period key becomes "the cat sat.", not ".the cat sat".
        child<RichTextBox>(*window, "rtbDictation")->setText(text);
        child<RichTextBox>(*window, "rtbDictation")
            ->setCaretPosition(child<RichTextBox>(*window, "rtbDictation")->textLength());
        QTest::keyClick(child<RichTextBox>(*window, "rtbDictation"), key, modifiers);
    }
    // Goes to the database each time, so the tests see what was really stored and not what the
    // window holds in its fields.
    std::optional<DictationMarks::Row> stored(Connection &db, const QString &big, const QString &small) const
    {
        return DictationMarks::read(db, big, small);
    }
    // The leaf must exist: the node is used without a null check.
    QColor leafColour(const QString &small) const
    {
        return node(Big + QStringLiteral("\\") + small)->foreground(0).color();
    }
};

} // namespace

TEST_F(MarkingTest, LoadingShowsTheStoredMarksAndStartsAtTheFirstSentence)
{
    // The stored values are chosen to show what loading takes over. Marks and times appear as
    // stored, the minimum of 0 is displayed as 80, the stored maximum, and the stored position 2
    // is ignored in favour of the first sentence.
    ASSERT_TRUE(
        main->session().cnMain().execute(QStringLiteral("UPDATE SmallScene SET MaxMarks=80, MinMarks=0, Marks=75, "
                                                        "Times=3, \"Current\"=2, DictationFinished=0 "
                                                        "WHERE ChineseBigScene=?1 AND ChineseSmallScene=?2"),
            { Big, Three }));
    // A leftover count from earlier material, so that the zero expected below proves that loading
    // resets it.
    window->fields().RightCount = 2;
    load(Three);
    const QString path = Big + QStringLiteral("\\") + Three;
    EXPECT_EQ(child<QLabel>(*window, "lbltext")->text(), path);
    EXPECT_EQ(child<QLabel>(*window, "lbltext")->toolTip(), path);
    EXPECT_EQ(child<QLabel>(*window, "lblTotal")->text(), QStringLiteral("第 1/3 题"));
    EXPECT_EQ(child<QLabel>(*window, "lblMaxMarks")->text(), QStringLiteral("最高分 80"));
    EXPECT_EQ(child<QLabel>(*window, "lblMinMarks")->text(), QStringLiteral("最低分 80"));
    EXPECT_EQ(child<QLabel>(*window, "lblMarks")->text(), QStringLiteral("75分"));
    EXPECT_EQ(child<QLabel>(*window, "lblDictationTimes")->text(), QStringLiteral("第 3 次"));
    EXPECT_EQ(child<QLabel>(*window, "lblRight")->text(), QStringLiteral("答对 0 题"));
    EXPECT_EQ(child<QLabel>(*window, "lblRightPercent")->text(), QStringLiteral("正确率 0%"));
    EXPECT_EQ(window->fields().RightCount, 0);
    EXPECT_EQ(window->fields().TotalSentences, 3);
    EXPECT_EQ(main->session().bigScene(), Big);
    EXPECT_EQ(main->session().smallScene(), Three);
    EXPECT_EQ(inside(main).lblsentence[0]->toolTip(), Big + QStringLiteral("-") + Three);
    EXPECT_EQ(inside(main).lblsentence[1]->toolTip(), Big + QStringLiteral("-") + Three);
    EXPECT_EQ(shown(), ThreeSentences.at(0)); // whatever position was stored
    EXPECT_TRUE(child<Timer>(*window, "tmrRead")->Enabled());
    EXPECT_TRUE(window->compareInFront());
    // The reading order can be changed only before the pass moves on; after the first sentence the
    // box is disabled.
    EXPECT_TRUE(child<QCheckBox>(*window, "chkReadRandom")->isEnabled());
    EXPECT_TRUE(prompt.shown().isEmpty());
}

TEST_F(MarkingTest, LoadingEachKindNamesTheMainWindowsScene)
{
    struct Case
    {
        Material::Kind kind;
        QString prefix;
        bool hints;
    };
    const Case cases[] = {
        { Material::Kind::Lesson, QStringLiteral("课文\\"), true },
        { Material::Kind::OwnDialogue, QStringLiteral("自定义\\"), false },
        { Material::Kind::MainScene, QString(), true },
    };
    for (const Case &c : cases) {
        QTreeWidgetItem *leaf = firstLeaf(c.kind);
        ASSERT_NE(leaf, nullptr) << int(c.kind);
        const Material material = LibraryTree::materialOf(leaf);
        // A marker set before each load. Own dialogues leave the main window's tips alone, so the
        // marker must survive there, while the other two kinds must overwrite it.
        inside(main).lblsentence[0]->setToolTip(QStringLiteral("x"));
        click(leaf);
        // The materials follow each other without a question because each one is still at its
        // first sentence.
        ASSERT_TRUE(prompt.shown().isEmpty()) << prompt.shown().value(0).text.toStdString();
        EXPECT_EQ(child<QLabel>(*window, "lbltext")->text(), LibraryTree::fullPath(leaf));
        EXPECT_EQ(main->session().bigScene(), c.prefix + material.bigScene);
        EXPECT_EQ(main->session().smallScene(), material.smallScene);
        EXPECT_EQ(inside(main).lblsentence[0]->toolTip(),
            c.hints ? main->session().bigScene() + QStringLiteral("-") + material.smallScene : QStringLiteral("x"));
        EXPECT_EQ(child<QLabel>(*window, "lblTotal")->text(),
            QStringLiteral("第 1/%1 题").arg(main->session().sentences().RecordCount()));
        EXPECT_GT(main->session().sentences().RecordCount(), 0);
        EXPECT_FALSE(shown().isEmpty());
    }
}

TEST_F(MarkingTest, ClicksThatLoadNothing)
{
    load(Three);
    // Skipping also counts the sentence as right, which is why RightCount is 1 further down. The
    // position and the count together show that clicking the loaded leaf again resets nothing.
    window->cmdIgnore_Click(); // on to the second sentence
    clock.advance(10);
    ASSERT_EQ(child<QLabel>(*window, "lblTotal")->text(), QStringLiteral("第 2/3 题"));

    // The loaded leaf: no question, no reload.
    load(Three);
    EXPECT_TRUE(prompt.shown().isEmpty());
    EXPECT_EQ(child<QLabel>(*window, "lblTotal")->text(), QStringLiteral("第 2/3 题"));
    EXPECT_EQ(window->fields().RightCount, 1);

    // A node with children opens and closes; nothing loads.
    QTreeWidgetItem *big = node(Big);
    ASSERT_NE(big, nullptr);
    // The state is remembered instead of assumed, since loading the leaf below may already have
    // opened this node. Two clicks must bring it back to where it was.
    const bool open = big->isExpanded();
    click(big);
    EXPECT_NE(big->isExpanded(), open);
    click(big);
    EXPECT_EQ(big->isExpanded(), open);
    EXPECT_EQ(child<QLabel>(*window, "lbltext")->text(), Big + QStringLiteral("\\") + Three);

    // Inside a pass another leaf asks first: Cancel keeps the material and the reading.
    prompt.answerNext(MsgBoxResult::Cancel);
    load(Seven);
    ASSERT_EQ(prompt.shown().size(), 1);
    EXPECT_EQ(prompt.shown().at(0).text, frmDictation::QuitQuestion);
    EXPECT_EQ(child<QLabel>(*window, "lbltext")->text(), Big + QStringLiteral("\\") + Three);
    EXPECT_TRUE(child<Timer>(*window, "tmrRead")->Enabled());
    prompt.answerNext(MsgBoxResult::Ok);
    load(Seven);
    EXPECT_EQ(child<QLabel>(*window, "lbltext")->text(), Big + QStringLiteral("\\") + Seven);
    EXPECT_EQ(child<QLabel>(*window, "lblTotal")->text(), QStringLiteral("第 1/7 题"));

    // At the first sentence nothing is asked.
    prompt.clear();
    load(Three);
    EXPECT_TRUE(prompt.shown().isEmpty());
    EXPECT_EQ(child<QLabel>(*window, "lbltext")->text(), Big + QStringLiteral("\\") + Three);
}

TEST_F(MarkingTest, ADoubleClickFoldsAwayEveryUnselectedNode)
{
    load(Three);
    QList<QTreeWidgetItem *> parents;
    for (QTreeWidgetItemIterator it(child<QTreeWidget>(*window, "TreeViewText")); *it; ++it) {
        // All parents are opened first, otherwise a node that was closed from the start would pass
        // as folded away. Only the selected one may remain open.
        if ((*it)->childCount() > 0) {
            (*it)->setExpanded(true);
            parents << *it;
        }
    }
    QTreeWidgetItem *selected = node(Big);
    child<QTreeWidget>(*window, "TreeViewText")->setCurrentItem(selected);
    window->TreeViewText_DblClick();
    for (QTreeWidgetItem *p : std::as_const(parents))
        EXPECT_EQ(p->isExpanded(), p == selected) << LibraryTree::fullPath(p).toStdString();
}

TEST_F(MarkingTest, EnterMarksThenGoesOn)
{
    load(Three);
    ASSERT_EQ(shown(), ThreeSentences.at(0));
    // Right despite the comma, the capitals and the absent full stop: only the letters count,
    // whatever their case.
    answer(QStringLiteral("Hello, WORLD"));
    EXPECT_TRUE(window->fields().Answered);
    EXPECT_EQ(child<QLabel>(*window, "lblTips")->text(), frmDictation::RightText);
    EXPECT_EQ(child<QLabel>(*window, "lblsentence")->text().trimmed(), ThreeSentences.at(0));
    EXPECT_EQ(child<QLabel>(*window, "lblSentenceChinese")->text().trimmed(), QStringLiteral("中文1"));
    // One right of three sentences: 100 / 3, cut to 33. Marks are reckoned over the whole scene
    // and not over the sentences done so far, so they climb during a pass.
    EXPECT_EQ(child<QLabel>(*window, "lblMarks")->text(), QStringLiteral("33分"));
    EXPECT_EQ(child<QLabel>(*window, "lblRightPercent")->text(), QStringLiteral("正确率 33%"));
    EXPECT_EQ(child<QLabel>(*window, "lblRight")->text(), QStringLiteral("答对 1 题"));
    EXPECT_EQ(child<QLabel>(*window, "lblDictationTimes")->text(), QStringLiteral("第 1 次"));
    EXPECT_FALSE(window->compareInFront());
    // The leaf is recoloured at each marking and not just at the end: 33 marks with one pass
    // stored is failed.
    EXPECT_EQ(leafColour(Three), DictationTree::failedColour());
    auto row = stored(main->session().cnMain(), Big, Three);
    ASSERT_TRUE(row);
    // With a single pass behind it the row's four mark values agree, and the pass is not yet
    // finished.
    EXPECT_EQ(*row, (DictationMarks::Row { 33, 33, 33, 33, 1, 1, false }));

    // A second marking does nothing; Enter goes on.
    window->cmdCompare_Click();
    EXPECT_EQ(window->fields().RightCount, 1);
    // The same key has two meanings, decided by Answered: before marking, Enter marks; afterwards
    // it goes on, empties the box and puts the compare button in front again.
    QTest::keyClick(child<RichTextBox>(*window, "rtbDictation"), Qt::Key_Return);
    EXPECT_FALSE(window->fields().Answered);
    EXPECT_TRUE(window->compareInFront());
    EXPECT_TRUE(child<RichTextBox>(*window, "rtbDictation")->text().isEmpty());
    EXPECT_FALSE(child<QCheckBox>(*window, "chkReadRandom")->isEnabled());
    EXPECT_EQ(child<QLabel>(*window, "lblTotal")->text(), QStringLiteral("第 2/3 题"));
    EXPECT_EQ(child<QLabel>(*window, "lblTips")->text(), frmDictation::TipsText);
    clock.advance(10);
    EXPECT_EQ(shown(), ThreeSentences.at(1));

    // A complete answer is marked at the next key without Enter; a key after that does nothing more.
    answer(QStringLiteral("the cat sat"), Qt::Key_Period);
    EXPECT_TRUE(window->fields().Answered);
    EXPECT_EQ(window->fields().RightCount, 2);
    // The key that triggers the marking still types its own character, so the full stop is in the
    // box.
    EXPECT_EQ(child<RichTextBox>(*window, "rtbDictation")->text(), QStringLiteral("the cat sat."));
    QTest::keyClick(child<RichTextBox>(*window, "rtbDictation"), Qt::Key_Space);
    EXPECT_EQ(window->fields().RightCount, 2);
    // Ctrl+Enter goes on after marking.
    QTest::keyClick(child<RichTextBox>(*window, "rtbDictation"), Qt::Key_Return, Qt::ControlModifier);
    clock.advance(10);
    EXPECT_EQ(shown(), ThreeSentences.at(2));
    // Ctrl+Enter before marking does nothing.
    answer(QStringLiteral("Room"), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_FALSE(window->fields().Answered);
    EXPECT_TRUE(prompt.shown().isEmpty());
}

TEST_F(MarkingTest, AWrongAnswerIsCorrectedAndThePassEndsStored)
{
    load(Three);
    // Two skips give two right answers, so the third sentence alone decides how the pass ends.
    window->cmdIgnore_Click();
    clock.advance(10);
    window->cmdIgnore_Click();
    clock.advance(10);
    ASSERT_EQ(shown(), ThreeSentences.at(2));
    ASSERT_EQ(window->fields().RightCount, 2);

    answer(QStringLiteral("Room is 3 flours up"));
    EXPECT_EQ(window->fields().WrongCount, 1);
    EXPECT_EQ(child<QLabel>(*window, "lblTips")->text(), frmDictation::WrongText);
    EXPECT_EQ(child<QLabel>(*window, "lblWrong")->text(), QStringLiteral("答错 1 题"));
    // One wrong of three gives 33, cut like the marks.
    EXPECT_EQ(child<QLabel>(*window, "lblWrongPercent")->text(), QStringLiteral("错误率 33%"));
    // Red from the first wrong letter on, the caret where it begins.
    EXPECT_EQ(child<RichTextBox>(*window, "rtbDictation")->formatAt(13).foreground().color(), QColor(255, 0, 0));
    EXPECT_NE(child<RichTextBox>(*window, "rtbDictation")->formatAt(12).foreground().color(), QColor(255, 0, 0));
    // The answer without 101 agrees letter by letter through "Room is 3 flo", which is 13
    // characters, 0 to 12. The "u" of "flours" at 13 is the first letter that differs, so the red
    // and the caret begin there, counted in the typed text with its blanks and digits.
    EXPECT_EQ(child<RichTextBox>(*window, "rtbDictation")->caretPosition(), 13);
    // The pass is over: the mark of the right ones, told, stored as finished; the leaf is blue.
    ASSERT_EQ(prompt.shown().size(), 1);
    // Two right of three: 200 / 3 is cut to 66. That is above 60, so the leaf turns to the passed
    // colour.
    EXPECT_EQ(
        prompt.shown().at(0).text, Big + QStringLiteral("\\") + Three + QStringLiteral("\r\n听写完毕，您的得分是66分"));
    EXPECT_EQ(prompt.shown().at(0).title, QStringLiteral("Marvolen-听写"));
    EXPECT_FALSE(child<Timer>(*window, "tmrRead")->Enabled());
    EXPECT_FALSE(child<QPushButton>(*window, "cmdNext")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(*window, "cmdIgnore")->isEnabled());
    EXPECT_EQ(leafColour(Three), DictationTree::passedColour());
    auto row = stored(main->session().cnMain(), Big, Three);
    ASSERT_TRUE(row);
    EXPECT_EQ(*row, (DictationMarks::Row { 66, 66, 66, 66, 1, 1, true }));

    // Going on needs the letters right first; the reading stays off either way.
    prompt.clear();
    // The next button is disabled by now, but Enter still reaches the going-on step, which first
    // asks for the letters to be right.
    QTest::keyClick(child<RichTextBox>(*window, "rtbDictation"), Qt::Key_Return);
    ASSERT_EQ(prompt.shown().size(), 1);
    EXPECT_EQ(prompt.shown().at(0).text, frmDictation::CorrectFirstText);
    EXPECT_FALSE(child<Timer>(*window, "tmrRead")->Enabled());
    child<RichTextBox>(*window, "rtbDictation")->setText(QStringLiteral("Room is 3 floors up"));
    // The new text is partly reddened by hand, so that the black expected below must come from the
    // accepted correction.
    child<RichTextBox>(*window, "rtbDictation")->setRangeColor(0, 4, QColor(255, 0, 0));
    QTest::keyClick(child<RichTextBox>(*window, "rtbDictation"), Qt::Key_Return);
    ASSERT_EQ(prompt.shown().size(), 2);
    // The closing message comes again with the same 66: correcting a wrong answer lets the learner
    // go on but never raises the mark.
    EXPECT_TRUE(prompt.shown().at(1).text.endsWith(QStringLiteral("听写完毕，您的得分是66分")));
    EXPECT_EQ(child<RichTextBox>(*window, "rtbDictation")->formatAt(0).foreground().color(), QColor(0, 0, 0));
    EXPECT_FALSE(child<Timer>(*window, "tmrRead")->Enabled());
}

TEST_F(MarkingTest, EveryEmptiedInputBoxTypesBlackInItsOwnFont)
{
    // Typed characters take over the format at the caret, so a box emptied after red text could go
    // on typing red. This types three letters and looks at the second one's colour, family and
    // size.
    const auto typesPlain = [this](const char *after) {
        SCOPED_TRACE(after);
        ASSERT_TRUE(child<RichTextBox>(*window, "rtbDictation")->text().isEmpty());
        QTest::keyClicks(child<RichTextBox>(*window, "rtbDictation"), QStringLiteral("Sen"));
        const QTextCharFormat typed = child<RichTextBox>(*window, "rtbDictation")->formatAt(1);
        EXPECT_EQ(typed.foreground().color(), QColor(0, 0, 0));
        EXPECT_EQ(typed.font().family(), QStringLiteral("Arial"));
        EXPECT_EQ(typed.font().pointSizeF(), child<RichTextBox>(*window, "rtbDictation")->font().pointSizeF());
    };
    // Wrong from the first letter: all of it red, the caret at its start.
    const auto markWrong = [this] {
        QTest::keyClicks(child<RichTextBox>(*window, "rtbDictation"), QStringLiteral("Jello world"));
        QTest::keyClick(child<RichTextBox>(*window, "rtbDictation"), Qt::Key_Return);
        // Makes sure the risky state is really there: the caret stands at the start, in red text.
        // Without it the checks after emptying the box could pass for nothing.
        ASSERT_EQ(child<QLabel>(*window, "lblTips")->text(), frmDictation::WrongText);
        ASSERT_EQ(child<RichTextBox>(*window, "rtbDictation")
                      ->formatAt(child<RichTextBox>(*window, "rtbDictation")->caretPosition())
                      .foreground()
                      .color(),
            QColor(255, 0, 0));
    };

    load(Three);
    markWrong();
    window->cmdRestart_Click();
    typesPlain("starting over");

    // The check before left "Sen" in the box, which would stand in front of the next answer.
    child<RichTextBox>(*window, "rtbDictation")->setText(QString());
    markWrong();
    load(Seven);
    typesPlain("other material");

    // The learner deleting the whole red answer.
    load(Three);
    markWrong();
    // Marking put the caret at the first wrong letter, here the very start, where Backspace
    // deletes nothing. "Jello world" has 11 characters, so 20 presses surely empty the box; the
    // surplus ones find nothing to delete.
    child<RichTextBox>(*window, "rtbDictation")
        ->setCaretPosition(child<RichTextBox>(*window, "rtbDictation")->textLength());
    for (int i = 0; i < 20; ++i)
        QTest::keyClick(child<RichTextBox>(*window, "rtbDictation"), Qt::Key_Backspace);
    typesPlain("deleting it all");
}

TEST_F(MarkingTest, SkippingCountsAPeekAndARightAnswerOnce)
{
    load(Three);
    // One skip raises two counts, the peeks and the right answers.
    window->cmdIgnore_Click();
    EXPECT_EQ(window->fields().LookCount, 1);
    EXPECT_EQ(window->fields().RightCount, 1);
    EXPECT_EQ(child<QLabel>(*window, "lblLook")->text(), QStringLiteral("偷看 1 题"));
    clock.advance(10);
    ASSERT_EQ(shown(), ThreeSentences.at(1));

    // Skipping a sentence marked wrong replaces the answer and goes on without counting.
    answer(QStringLiteral("The bat sat"));
    ASSERT_EQ(window->fields().WrongCount, 1);
    // The sentence already counts as wrong, so all three counts stay put. Unlike Enter, skipping
    // doesn't demand a corrected answer first, which is why no message appears.
    window->cmdIgnore_Click();
    EXPECT_EQ(window->fields().LookCount, 1);
    EXPECT_EQ(window->fields().RightCount, 1);
    EXPECT_EQ(window->fields().WrongCount, 1);
    clock.advance(10);
    EXPECT_EQ(shown(), ThreeSentences.at(2));
    EXPECT_TRUE(prompt.shown().isEmpty());
}

TEST_F(MarkingTest, EmptyInputAndPeeks)
{
    load(Three);
    ASSERT_TRUE(child<Timer>(*window, "tmrRead")->Enabled());
    // Blanks alone count as empty. The attempt is not marked, so no pass begins and DictationTimes
    // remains 0, and the reading timer is running again after the message.
    answer(QStringLiteral("   "));
    ASSERT_EQ(prompt.shown().size(), 1);
    EXPECT_EQ(prompt.shown().at(0).text, frmDictation::EmptyInputText);
    EXPECT_EQ(prompt.shown().at(0).title, QStringLiteral("Marvolen-听写提示"));
    EXPECT_TRUE(child<Timer>(*window, "tmrRead")->Enabled());
    EXPECT_FALSE(window->fields().Answered);
    EXPECT_EQ(window->fields().DictationTimes, 0);

    // An English peek counts once and lasts one interval of tmrKeek.
    window->cmdLookEnglish_Click();
    // The second click falls into the same sentence and must not count again.
    window->cmdLookEnglish_Click();
    EXPECT_EQ(child<QLabel>(*window, "lblsentence")->text().trimmed(), ThreeSentences.at(0));
    EXPECT_EQ(window->fields().LookCount, 1);
    // The border is checked from both sides: the line is still there after 1999 ms and gone at
    // 2000, when the timer also switches itself off.
    clock.advance(1999);
    EXPECT_FALSE(child<QLabel>(*window, "lblsentence")->text().isEmpty());
    clock.advance(1);
    EXPECT_TRUE(child<QLabel>(*window, "lblsentence")->text().isEmpty());
    EXPECT_FALSE(child<Timer>(*window, "tmrKeek")->Enabled());

    // A Chinese peek after marking clears the English line marking showed, and counts nothing.
    answer(QStringLiteral("hello world"));
    // The sentence is already marked, so looking gives nothing away and LookCount stays at 1. When
    // the peek ends both lines are cleared, including the English one that the marking had put
    // there.
    window->cmdLookChinese_Click();
    EXPECT_EQ(child<QLabel>(*window, "lblSentenceChinese")->text().trimmed(), QStringLiteral("中文1"));
    clock.advance(2000);
    EXPECT_TRUE(child<QLabel>(*window, "lblsentence")->text().isEmpty());
    EXPECT_TRUE(child<QLabel>(*window, "lblSentenceChinese")->text().isEmpty());
    EXPECT_EQ(window->fields().LookCount, 1);
}

TEST_F(MarkingTest, RestartKeepsTheScenesMarks)
{
    load(Three);
    answer(QStringLiteral("Hello world"));
    window->cmdNext_Click();
    clock.advance(10);
    answer(QStringLiteral("The cat sat"));
    ASSERT_EQ(window->fields().Marks, 66);
    // Only the running pass goes back to zero. Maximum, average and number of passes belong to the
    // scene and stay, and the number rises at the next first marking, not at the restart.
    window->cmdRestart_Click();
    EXPECT_EQ(child<QLabel>(*window, "lblMarks")->text(), QStringLiteral("0分"));
    EXPECT_EQ(child<QLabel>(*window, "lblRight")->text(), QStringLiteral("答对 0 题"));
    EXPECT_EQ(child<QLabel>(*window, "lblTotal")->text(), QStringLiteral("第 1/3 题"));
    EXPECT_EQ(child<QLabel>(*window, "lblMaxMarks")->text(), QStringLiteral("最高分 66"));
    EXPECT_EQ(child<QLabel>(*window, "lblAvgMarks")->text(), QStringLiteral("平均分 66"));
    EXPECT_EQ(child<QLabel>(*window, "lblDictationTimes")->text(), QStringLiteral("第 1 次"));
    EXPECT_TRUE(window->compareInFront());
    EXPECT_TRUE(child<RichTextBox>(*window, "rtbDictation")->text().isEmpty());
    clock.advance(10);
    EXPECT_EQ(shown(), ThreeSentences.at(0));
    // The next marking is a new pass.
    answer(QStringLiteral("Hello world"));
    EXPECT_EQ(child<QLabel>(*window, "lblDictationTimes")->text(), QStringLiteral("第 2 次"));
    EXPECT_EQ(child<QLabel>(*window, "lblAvgMarks")->text(), QStringLiteral("平均分 50")); // (66 + 33) / 2 = 49.5
}

TEST_F(MarkingTest, EachKindStoresItsMarksInItsOwnLibrary)
{
    // A scene whose marks row has gone gets one.
    ASSERT_TRUE(main->session().cnMain().execute(
        QStringLiteral("DELETE FROM SmallScene WHERE ChineseBigScene=?1 AND ChineseSmallScene=?2"), { Big, Seven }));
    struct Case
    {
        QTreeWidgetItem *leaf;
        Connection *db;
    };
    // The leaves are looked up before the loop and must stay valid through all three loads, so
    // loading material may recolour the tree's items but not rebuild them. Each leaf is paired
    // with the library where its row is expected.
    const Case cases[] = {
        { node(Big + QStringLiteral("\\") + Seven), &main->session().cnMain() },
        { firstLeaf(Material::Kind::Lesson), &main->session().cnVoiceText() },
        { firstLeaf(Material::Kind::OwnDialogue), &main->session().cnMyText() },
    };
    for (const Case &c : cases) {
        ASSERT_NE(c.leaf, nullptr);
        click(c.leaf);
        const Material material = window->fields().material;
        // The names in the marks row can differ from those in the material, as with the 课文 prefix
        // of lessons. The route gives the names to search for.
        const DictationMarks::Route route = DictationMarks::route(material, false);
        const int total = window->fields().TotalSentences;
        for (int i = 0; i < total; ++i) {
            // Every skip counts as right, so n skips of n sentences give 100 marks whatever the
            // length of the material.
            window->cmdIgnore_Click();
            clock.advance(10);
        }
        const auto row = stored(*c.db, route.bigScene, route.smallScene);
        ASSERT_TRUE(row) << child<QLabel>(*window, "lbltext")->text().toStdString();
        EXPECT_EQ(row->marks, 100);
        EXPECT_EQ(row->times, 1);
        EXPECT_EQ(row->dictationFinished, true);
        EXPECT_EQ(window->fields().LookCount, total);
        EXPECT_EQ(c.leaf->foreground(0).color(), DictationTree::passedColour());
        // Just the closing message. A question from this round's click would be counted here too,
        // so this also shows that finished material can be left without asking.
        ASSERT_EQ(prompt.shown().size(), 1);
        prompt.clear();
    }
}

TEST_F(MarkingTest, TheWordUnderTheMouseIsLookedUp)
{
    // The dictionary window is opened first, so that there is a word field for the lookup to fill.
    frmDictionary &dictionary = form<frmDictionary>();
    QLabel *line = child<QLabel>(*window, "lblsentence");
    line->setText(QStringLiteral("I don't know."));
    // A point over the "o" of "don't", as the label lays its text out.
    QPointF over(-1, -1);
    for (int x = 0; x < line->width() && over.x() < 0; ++x) {
        if (DictationWordPick::CharacterAt(*line, QPointF(x, line->height() / 2.0)) == 3)
            over = QPointF(x, line->height() / 2.0);
    }
    ASSERT_GE(over.x(), 0);
    window->lblsentence_MouseMove(over);
    EXPECT_EQ(child<QLineEdit>(dictionary, "txtWord")->text(), QStringLiteral("don't"));

    // Nothing while the letter mask is shown.
    child<QLineEdit>(dictionary, "txtWord")->clear();
    line->setText(DictationReading::LetterMask(QStringLiteral("I don't know.")));
    // The same point as before, so only the mask can be the reason that nothing is looked up.
    window->lblsentence_MouseMove(over);
    EXPECT_TRUE(child<QLineEdit>(dictionary, "txtWord")->text().isEmpty());

    // The input box: by character, Chinese before the word counting one each; the same point looks up once.
    child<RichTextBox>(*window, "rtbDictation")->setText(QStringLiteral("中文 hello"));
    // Counted from 0, the two Chinese characters and the blank take 0 to 2 and "h" is 3, so 4 is
    // the "e". If a Chinese character counted as two, position 4 would fall on the blank.
    window->rtbDictation_MouseMove(4, QPoint(40, 5));
    EXPECT_EQ(child<QLineEdit>(dictionary, "txtWord")->text(), QStringLiteral("hello"));
    child<QLineEdit>(dictionary, "txtWord")->clear();
    // The field was just cleared, so it would fill again if the unmoved mouse caused a second
    // lookup. One pixel further, on the next letter of the same word, the word is looked up anew.
    window->rtbDictation_MouseMove(4, QPoint(40, 5));
    EXPECT_TRUE(child<QLineEdit>(dictionary, "txtWord")->text().isEmpty());
    window->rtbDictation_MouseMove(5, QPoint(41, 5));
    EXPECT_EQ(child<QLineEdit>(dictionary, "txtWord")->text(), QStringLiteral("hello"));
}

TEST_F(MarkingTest, AClickWhileALessonIsCutIsIgnored)
{
    QTreeWidgetItem *lesson = firstLeaf(Material::Kind::Lesson);
    QTreeWidgetItem *other = node(Big + QStringLiteral("\\") + Seven);
    ASSERT_TRUE(lesson && other);
    // The wait frame is painted through one pass of the event loop: a click queued for it finds the load running.
    QString captionDuringLoad;
    bool waitShown = false;
    // Queued before the load and run by the event loop, not by the test's clock, so it fires in
    // the middle of click(lesson). It writes to locals by reference, which works because that
    // happens before the test returns.
    QTimer::singleShot(0, window, [&] {
        waitShown = child<QFrame>(*window, "fraWait")->isVisible();
        window->TreeViewText_NodeClick(other);
        captionDuringLoad = child<QLabel>(*window, "lbltext")->text();
    });
    click(lesson);
    EXPECT_TRUE(waitShown);
    // The caption is empty while the load runs. Had the inner click been obeyed, it would show the
    // other leaf's path here; the checks below make sure that the lesson is what ends up loaded.
    EXPECT_TRUE(captionDuringLoad.isEmpty());
    EXPECT_FALSE(child<QFrame>(*window, "fraWait")->isVisible());
    EXPECT_EQ(child<QLabel>(*window, "lbltext")->text(), LibraryTree::fullPath(lesson));
    EXPECT_EQ(window->fields().material.kind, Material::Kind::Lesson);
}
