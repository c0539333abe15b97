// Dictation marking: the answer marked letter by letter, the counters and marks, going on, skipping, peeking,
// starting over and the keys of the input box.

#include "dictation/DictationMarking.h"
#include "dictation/DictationReading.h"
#include "dictation/DictationTree.h"
#include "dictation/frmDictation.h"
#include "library/DictationMarks.h"
#include "mainwindow/frmMarvolen.h"
#include "platform/RichTextBox.h"
#include "platform/Runtime.h"
#include "platform/Timer.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QTreeWidget>

namespace {

const QString MarkingTitle = QStringLiteral("Marvolen-听写");

// Each call replaces the label's whole style sheet, so the former colour goes with it. The colour
// must be one a Qt style sheet accepts, such as "blue".
void setColouredText(QLabel *label, const QString &text, const char *colour)
{
    label->setText(text);
    label->setStyleSheet(QStringLiteral("color: %1").arg(QLatin1String(colour)));
}

} // namespace

// An empty m_shownEnglish falls back to the main window's label. The checks before going on and
// after a key compare with this text, and skipping types it in.
QString frmDictation::referenceSentence() const
{
    // The sentence as read; the main window's line may carry blanks that line its words up with the phonetics.
    return m_shownEnglish.isEmpty() ? m_services.main->lblsentence[0]->text() : m_shownEnglish;
}

bool frmDictation::compareInFront() const
{
    // The two answer buttons share one stacked layout, so the widget in front also tells which
    // step the sentence is at.
    return m_answerButtons->currentWidget() == cmdCompare;
}

void frmDictation::bringToFront(QPushButton *button)
{
    // The button must already belong to the stacked layout; setCurrentWidget does not add it.
    m_answerButtons->setCurrentWidget(button);
}

// A message box with the reading held still while it waits; the reading goes on as it was afterwards.
MsgBoxResult frmDictation::showMessage(const QString &text, int style, const QString &title)
{
    // The timer's former state is put back rather than plain true: a message shown after the
    // reading has stopped must not start it again.
    const bool reading = tmrRead->Enabled();
    tmrRead->setEnabled(false);
    const MsgBoxResult answer = MsgBox(text, style, title);
    tmrRead->setEnabled(reading);
    return answer;
}

void frmDictation::showScore()
{
    const DictationScore &s = m_fields;
    lblDictationTimes->setText(QStringLiteral("第 %1 次").arg(s.DictationTimes));
    lblRight->setText(QStringLiteral("答对 %1 题").arg(s.RightCount));
    lblWrong->setText(QStringLiteral("答错 %1 题").arg(s.WrongCount));
    lblLook->setText(QStringLiteral("偷看 %1 题").arg(s.LookCount));
    // The mark doubles as the right rate, so this label and lblMarks show the same number. The
    // wrong rate is worked out separately from the wrong count and the total.
    lblRightPercent->setText(QStringLiteral("正确率 %1%").arg(s.Marks));
    lblWrongPercent->setText(
        QStringLiteral("错误率 %1%").arg(DictationMarking::WrongRate(s.WrongCount, s.TotalSentences)));
    lblMarks->setText(QStringLiteral("%1分").arg(s.Marks));
    lblAvgMarks->setText(QStringLiteral("平均分 %1").arg(s.AvgMarks));
    lblMaxMarks->setText(QStringLiteral("最高分 %1").arg(s.MaxMarks));
    lblMinMarks->setText(QStringLiteral("最低分 %1").arg(s.MinMarks));
}

void frmDictation::cmdCompare_Click()
{
    // The button, Return, skipping and the check after a key all lead here. Without this guard one
    // sentence could be counted twice.
    if (m_fields.Answered)
        return;
    // Blank input leaves before Answered is set, so the sentence stays open and nothing is
    // counted.
    if (Runtime::trimBlanks(rtbDictation->text()).isEmpty()) {
        showMessage(EmptyInputText, MsgBoxStyle::Information, QStringLiteral("Marvolen-听写提示"));
        rtbDictation->setFocus();
        return;
    }
    frmMarvolen &main = *m_services.main;
    // This must come before the marking: both the comparison below and colourWrongStart read the
    // reference from this label.
    lblsentence->setText(referenceSentence());
    lblSentenceChinese->setText(main.lblsentence[1]->text());
    rtbDictation->setFocus();
    bringToFront(cmdNext);
    m_fields.Answered = true;

    const bool right = DictationMarking::SameLetters(rtbDictation->text(), lblsentence->text());
    DictationMarking::MarkSentence(m_fields, right);
    if (right) {
        setColouredText(lblTips, RightText, "blue");
    } else {
        setColouredText(lblTips, WrongText, "red");
        colourWrongStart();
    }
    // The labels have to be fresh before endPass, because the closing message takes the mark from
    // lblMarks.
    showScore();
    // Asked once, before endPass hands m_fields to DictationMarking::EndPass; the same answer then
    // tells storeMarks whether the pass is finished.
    const bool ended = DictationMarking::PassEnded(m_fields);
    if (ended)
        endPass();
    DictationTree::recolour(*TreeViewText, lbltext->text(), DictationTree::markColour(m_fields.Marks));
    storeMarks(ended);
}

// Everything from the first wrong letter on turns red, and the caret stands where the red begins.
void frmDictation::colourWrongStart()
{
    const QString answer = rtbDictation->text();
    const auto start = DictationMarking::WrongStart(answer, lblsentence->text());
    if (!start)
        return;
    // With a start of 4 in an answer of 12 characters, the 8 characters from position 4 turn red
    // and the caret goes to 4, ready for the correction.
    rtbDictation->setRangeColor(*start, answer.size() - *start, QColor(255, 0, 0));
    rtbDictation->select(*start, 0);
}

// The pass is over: the reading stops for good and the learner is told the mark.
void frmDictation::showPassEnd()
{
    tmrRead->setEnabled(false);
    // readyForInput turns both buttons on again. cmdIgnore_Click reads the state of cmdNext to
    // learn that the pass has just ended.
    cmdNext->setEnabled(false);
    cmdIgnore->setEnabled(false);
    MsgBox(lbltext->text() + QStringLiteral("\r\n") + FinishedText + lblMarks->text(),
        MsgBoxStyle::Information,
        MarkingTitle);
}

void frmDictation::endPass()
{
    showPassEnd();
    DictationMarking::EndPass(m_fields);
    // showScore ran before EndPass, so the lowest mark is written again from the closed pass.
    lblMinMarks->setText(QStringLiteral("最低分 %1").arg(m_fields.MinMarks));
}

void frmDictation::storeMarks(bool finished)
{
    const Material &material = m_fields.material;
    // Marks are stored for scenes alone; other material is marked on screen and leaves no row.
    if (!material.isScene())
        return;
    frmMarvolen &main = *m_services.main;
    const DictationMarks marks(main.cnMain(), main.cnVoiceText(), main.cnMyText(), main.VoiceTextDataOld());
    // A record position of 0 or below is stored as 1.
    const DictationMarks::Row row =
        DictationMarking::StoredRow(m_fields, finished, std::max(main.rsSentence.AbsolutePosition(), 1));
    QString error;
    if (marks.write(material, row, &error))
        return;
    // The cause is looked for after the write has failed: a store without the mark columns gets
    // its own message, while a missing store or another failure shows the error text.
    Connection *store = marks.connection(marks.route(material).store);
    if (store && DictationMarking::LacksMarkColumns(*store))
        showMessage(OldMarksText, MsgBoxStyle::Information, QStringLiteral("Marvolen"));
    else
        showMessage(QStringLiteral("无法保存听写分数：%1").arg(error),
            MsgBoxStyle::Information,
            QStringLiteral("Marvolen-错误提示"));
}

void frmDictation::cmdNext_Click()
{
    // Turned off ahead of the checks, so even a click that goes no further locks the choice.
    chkReadRandom->setEnabled(false);
    // Only a marked sentence whose letters are now right goes on.
    if (!m_fields.Answered)
        return;
    // Compared with referenceSentence() and not with the label, which tmrKeek_Timer may have
    // cleared since the marking.
    if (!DictationMarking::SameLetters(rtbDictation->text(), referenceSentence())) {
        showMessage(CorrectFirstText, MsgBoxStyle::Information, MarkingTitle);
        return;
    }
    // The answer is right by now, so the red from colourWrongStart goes. After the last sentence
    // the text stays in the box and shows this.
    rtbDictation->setRangeColor(0, rtbDictation->textLength(), QColor(0, 0, 0));
    rtbDictation->setRangeFontFamily(0, rtbDictation->textLength(), QStringLiteral("Arial"));
    // Return in the input box gets here even when cmdNext is turned off. The closing message then
    // comes again, but EndPass is not run a second time.
    if (DictationMarking::PassEnded(m_fields)) {
        showPassEnd();
        return;
    }
    moveToNextSentence();
}

void frmDictation::moveToNextSentence()
{
    frmMarvolen &main = *m_services.main;
    if (!main.ReadRandom) {
        main.rsSentence.MoveNext();
        // With no record left the method stops before the reset below: the sentence stays
        // answered, so it cannot be marked again.
        if (main.rsSentence.Eof()) {
            tmrRead->setEnabled(false);
            return;
        }
    } else {
        ++m_fields.OrderIndex;
        if (m_fields.OrderIndex >= m_fields.ReadOrder.size()) {
            tmrRead->setEnabled(false);
            return;
        }
        main.rsSentence.MoveFirst();
        // ReadOrder holds record numbers counted from 1. An entry of 5 goes to the first record
        // and 4 further, to the fifth.
        main.rsSentence.Move(m_fields.ReadOrder.at(m_fields.OrderIndex) - 1);
    }
    lblsentence->clear();
    lblSentenceChinese->clear();
    rtbDictation->setText(QString());
    rtbDictation->setFocus();
    StartReading();
    bringToFront(cmdCompare);
    setColouredText(lblTips, TipsText, "black");
    m_fields.Looked = false;
    m_fields.Answered = false;
    lblTotal->setText(QStringLiteral("第 %1/%2 题").arg(CurrentPosition()).arg(m_fields.TotalSentences));
}

void frmDictation::cmdIgnore_Click()
{
    // Skipping types the reference in as the answer, so the comparisons in marking and in going on
    // both hold.
    rtbDictation->setText(referenceSentence());
    // A sentence counts as looked at once, and not after it was marked. The count is raised before
    // cmdCompare_Click so that the score shown and stored there includes it.
    if (!m_fields.Looked && !m_fields.Answered) {
        ++m_fields.LookCount;
        lblLook->setText(QStringLiteral("偷看 %1 题").arg(m_fields.LookCount));
        m_fields.Looked = true;
    }
    cmdCompare_Click();
    // Marking the last sentence turns cmdNext off; going on regardless would show the closing
    // message twice.
    if (cmdNext->isEnabled())
        cmdNext_Click();
}

void frmDictation::cmdLookEnglish_Click()
{
    lblsentence->setText(referenceSentence());
    tmrKeek->setEnabled(true);
    rtbDictation->setFocus();
    // Three peeks at one unmarked sentence raise LookCount by 1, since Looked stays set until the
    // next sentence.
    if (!m_fields.Looked && !m_fields.Answered) {
        ++m_fields.LookCount;
        lblLook->setText(QStringLiteral("偷看 %1 题").arg(m_fields.LookCount));
        m_fields.Looked = true;
    }
}

// A look at the Chinese line is free: neither LookCount nor Looked changes.
void frmDictation::cmdLookChinese_Click()
{
    lblSentenceChinese->setText(m_services.main->lblsentence[1]->text());
    tmrKeek->setEnabled(true);
    rtbDictation->setFocus();
}

void frmDictation::tmrKeek_Timer()
{
    lblsentence->clear();
    lblSentenceChinese->clear();
    // The timer ends itself after one tick; left on, it would go on clearing lines that marking
    // has since filled.
    tmrKeek->setEnabled(false);
}

void frmDictation::cmdRestart_Click()
{
    frmMarvolen &main = *m_services.main;
    main.rsSentence.MoveFirst();
    if (main.ReadRandom) {
        MakeReadOrder(main.rsSentence.RecordCount());
        // A new order starts at its own first entry: with 3 there, the record set moves 2 on from
        // the first record. An empty order leaves it on the first.
        if (!m_fields.ReadOrder.isEmpty())
            main.rsSentence.Move(m_fields.ReadOrder.at(0) - 1);
    }
    DictationMarking::Restart(m_fields);
    // Written one by one rather than through showScore, so the labels for the average, highest and
    // lowest mark keep what they show.
    lblMarks->setText(QStringLiteral("0分"));
    lblRight->setText(QStringLiteral("答对 0 题"));
    lblWrong->setText(QStringLiteral("答错 0 题"));
    lblLook->setText(QStringLiteral("偷看 0 题"));
    lblTotal->setText(QStringLiteral("第 1/%1 题").arg(m_fields.TotalSentences));
    lblRightPercent->setText(QStringLiteral("正确率 0%"));
    lblWrongPercent->setText(QStringLiteral("错误率 0%"));
    readyForInput();
    StartReading();
}

// The input box empty and focused, the marking button in front, the prompt shown: a new sentence to answer.
void frmDictation::readyForInput()
{
    lblsentence->clear();
    lblSentenceChinese->clear();
    rtbDictation->setText(QString());
    rtbDictation->setFocus();
    cmdNext->setEnabled(true);
    cmdIgnore->setEnabled(true);
    bringToFront(cmdCompare);
    setColouredText(lblTips, TipsText, "black");
    m_fields.Looked = false;
    m_fields.Answered = false;
}

// The selection collapses to its start: with characters 3 to 8 selected, the caret ends up at 3
// and the text stays whole.
void frmDictation::rtbDictation_KeyDown()
{
    // A key never replaces a selection.
    if (rtbDictation->selectionLength() > 0)
        rtbDictation->select(rtbDictation->selectionStart(), 0);
}

// Setting KeyAscii to 0 tells keyFilter that the key is used up. 13 marks an open sentence or goes
// on from a marked one.
void frmDictation::rtbDictation_KeyPress(int &KeyAscii)
{
    if (KeyAscii == 13) {
        KeyAscii = 0;
        if (m_fields.Answered)
            cmdNext_Click();
        else
            cmdCompare_Click();
    } else if (KeyAscii == 10) {
        // Ctrl with Return goes on from a marked sentence but does not mark an open one.
        KeyAscii = 0;
        if (m_fields.Answered)
            cmdNext_Click();
    }
    // A complete answer is marked at the next key, Enter or not.
    const QString typed = rtbDictation->text();
    // When Return has just gone on, the box is empty and the blank test keeps the new sentence
    // from being marked. A sentence already marked is turned away inside cmdCompare_Click.
    if (!Runtime::trimBlanks(typed).isEmpty() && DictationMarking::SameLetters(typed, referenceSentence()))
        cmdCompare_Click();
}

// Return becomes 13, Ctrl with Return 10, and other keys the first character of their text, so "a"
// gives 97. The result is true when rtbDictation_KeyPress used the key up.
bool frmDictation::keyFilter(QKeyEvent *event)
{
    rtbDictation_KeyDown();
    int key = 0;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        key = event->modifiers().testFlag(Qt::ControlModifier) ? 10 : 13;
    else if (!event->text().isEmpty() && !event->modifiers().testFlag(Qt::ControlModifier))
        key = event->text().at(0).unicode();
    // Keys without text, such as the arrows, and other Ctrl combinations leave here. Further down,
    // a 0 would be taken for a used key.
    if (key == 0)
        return false;
    rtbDictation_KeyPress(key);
    return key == 0;
}
