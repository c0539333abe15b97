// The reader's reading engine as the window runs it: starting and stopping, the two timers that take and read one
// line and count the pause after it, and the controls that move the reading position, set the repeat count,
// switch continuous reading and the speech balloons. The rules themselves are ReadingEngine's.
#include "mainwindow/frmMarvolen.h"
#include "platform/RichTextBox.h"
#include "platform/Runtime.h"
#include "platform/Timer.h"
#include "platform/characters/Character.h"
#include "reader/ReaderFields.h"
#include "reader/ReaderSettings.h"
#include "reader/ReadingEngine.h"
#include "reader/TextViews.h"
#include "reader/frmReadText.h"
#include "startup/ModPublic.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QTextCursor>
#include <QToolButton>

#include <algorithm>

namespace {

const QString FirstCharacter = QStringLiteral("Character1");
const QString SecondCharacter = QStringLiteral("Character2");
// The hop into the next tick.
constexpr qint64 HopMs = 10;
// The characters' balloon with the switch ticked (on, sized to the text, auto-hide, auto-pace) and unticked.
constexpr quint32 BalloonShownStyle = 0x0220000D;
constexpr quint32 BalloonHiddenStyle = 0x021C000C;
constexpr int EnglishLanguage = 0x409;

// A text with nothing to read: blanks only, or a lone CR LF.
bool isBlankText(const QString &text)
{
    const QString trimmed = Runtime::trimBlanks(text);
    return trimmed.isEmpty() || trimmed == QLatin1String("\r\n");
}

} // namespace

void frmReadText::connectReadingControls()
{
    connect(rtbtext, &RichTextBox::clicked, this, &frmReadText::rtbtext_Click);
    connect(rtbChinese, &RichTextBox::clicked, this, &frmReadText::rtbChinese_Click);
    rtbtext->setKeyFilter([this](QKeyEvent *event) {
        return rtbtext_KeyDown(event->key());
    });
    rtbChinese->setKeyFilter([this](QKeyEvent *event) {
        return rtbChinese_KeyDown(event->key());
    });
}

// ---- Starting and stopping ----

void frmReadText::cmdRead_Click()
{
    ReaderFields &f = *m_fields;
    if (isBlankText(rtbtext->text()))
        return;
    // The first tick of continuous reading takes a line at once.
    f.ReadRepeatCount = f.ReadRepeatTimes;
    cmdStop->raise();
    setDirectionEnabled(true);
    f.ReadPos = 1;
    // A text of one line without a line end gets one, so that its line can be taken.
    if (!rtbtext->text().contains(QLatin1String("\r\n"))) {
        QTextCursor end(rtbtext->document());
        end.movePosition(QTextCursor::End);
        end.insertBlock();
    }
    const int index = std::clamp(lstSpeed->currentRow(), 0, ReaderSpeeds::Count - 1);
    f.ReadSpeed = ReaderSpeeds::speedOfIndex(index);
    ModPublic::WriteIni(ReaderSettings::Section, ReaderSettings::TextReadSpeed, QString::number(f.ReadSpeed));
    stopCharacters();
    tmrForeign->setInterval(HopMs);
    tmrForeign->setEnabled(true);
    rtbtext->setCaretPosition(1);
    rtbtext->setFocus();
}

void frmReadText::cmdStop_Click()
{
    stopCharacters();
    m_fields->ReadPos = 1;
    tmrForeign->setEnabled(false);
    tmrForeignInterval->setEnabled(false);
    rtbtext->setCaretPosition(1);
    setDirectionEnabled(false);
    cmdRead->raise();
}

bool frmReadText::isReading() const
{
    return tmrForeign->Enabled() || tmrForeignInterval->Enabled();
}

void frmReadText::stopCharacters()
{
    frmMarvolen *main = m_services.main;
    if (!main)
        return;
    for (Character *c : { main->Character1.data(), main->Character2.data() }) {
        if (c)
            c->Stop();
    }
}

// Every move reads its new line at once: the characters fall silent and the next tick comes in a hop. The pause
// being counted goes on being counted.
void frmReadText::restartReading()
{
    stopCharacters();
    tmrForeign->setEnabled(false);
    tmrForeign->setInterval(HopMs);
    tmrForeign->setEnabled(true);
}

void frmReadText::setDirectionEnabled(bool enabled)
{
    for (QToolButton *button : picDirection)
        button->setEnabled(enabled);
}

// ---- The two timers ----

void frmReadText::tmrForeign_Timer()
{
    ReaderFields &f = *m_fields;
    tmrForeign->setEnabled(false);
    const QString text = rtbtext->text();
    const ReadingEngine::Taking taking =
        ReadingEngine::takeLine(text, f.ReadPos, f.ReadRepeatCount, f.ReadRepeatTimes, chkAuto->isChecked());
    if (taking.newLine) {
        f.TakenLine = taking.line;
        f.CurrentLine = taking.line;
    }
    if (taking.caret)
        rtbtext->setCaretPosition(*taking.caret);

    // A fresh copy of the line as taken: a repeat reads (and plays) what the first reading did.
    const ReadingEngine::PreparedLine prepared = ReadingEngine::prepare(f.TakenLine);
    if (!prepared.chinese.isEmpty() && !chkEnglish->isChecked())
        highlightChinese(prepared.chinese);
    f.CurrentLine = prepared.line;
    if (prepared.isEmpty()) {
        // Nothing to say (a Chinese line, a speaker alone): on to the next tick without a pause.
        tmrForeign->setInterval(HopMs);
        tmrForeign->setEnabled(true);
        return;
    }
    if (chkEnglish->isChecked() && !chkChinese->isChecked())
        showChineseOfLine(ReadingEngine::englishPart(f.TakenLine));

    // The highlight: the line from the caret on. A line read again is found again where it was.
    const qsizetype found = text.indexOf(prepared.line, rtbtext->selectionStart(), Qt::CaseInsensitive);
    if (found >= 0)
        rtbtext->select(found, prepared.line.size());

    f.LineWait = ReadingEngine::lineWait(prepared.line.size(), f.ReadSpeed);
    speakOrPlay(prepared.orderSource, prepared.line);
    tmrForeignInterval->setEnabled(true);
}

void frmReadText::tmrForeignInterval_Timer()
{
    ReaderFields &f = *m_fields;
    ++f.WaitTickCount;
    if (f.WaitTickCount < f.LineWait)
        return;
    f.WaitTickCount = 0;
    tmrForeignInterval->setEnabled(false);
    tmrForeign->setInterval(HopMs);
    tmrForeign->setEnabled(true);
}

// The characters take turns line by line: the speaker waits until the other has finished its last request and
// looks toward it, then either the line's recorded-voice clip plays (the speaker only looks) or the speaker says
// the respelled line.
void frmReadText::speakOrPlay(const QString &orderSource, const QString &line)
{
    ReaderFields &f = *m_fields;
    frmMarvolen *main = m_services.main;
    if (!main) {
        f.CurrentLine = ReadingEngine::respell(line);
        return;
    }
    const bool secondSpeaks = main->CurrentSpeaker == FirstCharacter;
    Character *speaker = secondSpeaks ? main->Character2.data() : main->Character1.data();
    Character *other = secondSpeaks ? main->Character1.data() : main->Character2.data();
    const CharacterRequestPtr othersLast = secondSpeaks ? main->Character1Request : main->Character2Request;
    if (speaker && othersLast)
        speaker->Wait(othersLast);
    main->CurrentSpeaker = secondSpeaks ? SecondCharacter : FirstCharacter;
    if (speaker && other)
        speaker->Play(speaker->Left() < other->Left() ? QStringLiteral("LookLeft") : QStringLiteral("LookRight"));
    if (speaker)
        speaker->setLanguageID(EnglishLanguage);

    QString spoken = line;
    if (f.material.kind == Material::Kind::RecordedVoice) {
        const std::optional<ReadingEngine::Clip> clip =
            ReadingEngine::findClip(main->cnMain(), main->cnVoiceText(), f.material, orderSource);
        if (clip) {
            main->PlayVoice(clip->path, clip->fromMs, clip->endMs);
            f.LineWait = ReadingEngine::clipWait(f.LineWait, clip->fromMs, clip->endMs);
            return;
        }
        spoken = ReadingEngine::cutOrderNumber(spoken);
    }
    spoken = ReadingEngine::respell(spoken);
    f.CurrentLine = spoken;
    if (!speaker)
        return;
    const CharacterRequestPtr request =
        speaker->Speak(ReadingEngine::speedTag(f.ReadSpeed) + ReadingEngine::speechText(spoken));
    (secondSpeaks ? main->Character2Request : main->Character1Request) = request;
}

// The Chinese view highlights the Chinese part of the line being read, found from the start of the view.
void frmReadText::highlightChinese(const QString &chinese)
{
    const qsizetype found = rtbChinese->text().indexOf(chinese);
    if (found >= 0)
        rtbChinese->select(found, chinese.size());
}

// With the Chinese parts hidden, the strip under the text shows the Chinese of the line: first the English line,
// then its Chinese line from the full text when it is found there.
void frmReadText::showChineseOfLine(const QString &englishLine)
{
    QString english = englishLine;
    english.remove(u'\r');
    english.remove(u'\n');
    rtbDictation->setText(Runtime::trimBlanks(english));
    if (const std::optional<QString> chinese = ReadingEngine::chineseOfEnglish(rtbHidden->text(), englishLine))
        rtbDictation->setText(*chinese);
}

// ---- Moving the reading position ----

void frmReadText::picDirection_Click(int Index)
{
    ReaderFields &f = *m_fields;
    const QString text = rtbtext->text();
    const ReadingEngine::Move move = Index == 0 ? ReadingEngine::moveToPrevious(text, f.ReadPos, f.CurrentLine)
                                                : ReadingEngine::moveToNext(text, f.ReadPos, f.CurrentLine);
    if (move.stop) {
        // The text is read to its end.
        cmdStop_Click();
        return;
    }
    f.ReadPos = move.pos;
    f.TakenLine = move.line;
    f.CurrentLine = move.line;
    if (move.caret)
        rtbtext->setCaretPosition(*move.caret);
    restartReading();
}

// Up and Down move also while reading is stopped, and then show the reading state as a start does.
void frmReadText::moveByKey(int Index)
{
    if (!isReading()) {
        cmdStop->raise();
        setDirectionEnabled(true);
    }
    picDirection_Click(Index);
}

void frmReadText::rtbtext_Click()
{
    ReaderFields &f = *m_fields;
    const QString text = rtbtext->text();
    if (isBlankText(text))
        return;
    // The clicked line becomes the current one, the position at its start.
    const qint64 after = ReadingEngine::positionAfterClickedLine(text, rtbtext->caretPosition());
    const ReadingEngine::Walk walk = ReadingEngine::previousParagraph(text, after);
    f.ReadPos = walk.pos;
    f.TakenLine = walk.line;
    f.CurrentLine = walk.line;
    if (walk.caret)
        rtbtext->setCaretPosition(*walk.caret);
    if (!chkAuto->isChecked()) {
        restartReading();
        cmdStop->raise();
        setDirectionEnabled(true);
    } else {
        cmdStop->raise();
        restartReading();
    }
    if (chkEnglish->isChecked() && !chkChinese->isChecked())
        showChineseOfLine(walk.line);
}

void frmReadText::rtbChinese_Click()
{
    ReaderFields &f = *m_fields;
    const std::optional<QString> chinese =
        ReadingEngine::clickedChinese(rtbChinese->text(), rtbChinese->caretPosition());
    if (!chinese)
        return;
    const std::optional<ReadingEngine::EnglishLine> english =
        ReadingEngine::englishOfChinese(rtbtext->text(), *chinese);
    if (!english)
        return;
    rtbtext->select(english->start, english->english.size());
    const bool manual = !chkAuto->isChecked();
    if (manual) {
        f.ReadPos = english->pos;
        f.TakenLine = english->english;
        f.CurrentLine = english->english;
    }
    rtbDictation->setText(english->english);
    // Continuous reading moves nothing: its next highlight search starts at the selection.
    if (manual) {
        cmdStop->raise();
        restartReading();
    }
}

// ---- Keys ----

bool frmReadText::rtbtext_KeyDown(int KeyCode)
{
    switch (KeyCode) {
    case Qt::Key_Space:
        chkAuto->setChecked(!chkAuto->isChecked());
        break;
    case Qt::Key_Up:
        moveByKey(0);
        break;
    case Qt::Key_Down:
        moveByKey(1);
        break;
    default:
        break;
    }
    // Every key is cancelled: the text is not for typing.
    return true;
}

bool frmReadText::rtbChinese_KeyDown(int KeyCode)
{
    if (KeyCode == Qt::Key_Space) {
        chkAuto->setChecked(!chkAuto->isChecked());
        return false;
    }
    return true;
}

// ---- Repeat count, continuous reading, balloons ----

void frmReadText::cmbRptTimes_Click()
{
    bool ok = false;
    const int times = cmbRptTimes->currentText().toInt(&ok);
    if (!ok)
        return;
    m_fields->ReadRepeatTimes = times;
    ModPublic::WriteIni(ReaderSettings::Section, ReaderSettings::TextRepeatTimes, QString::number(times));
}

void frmReadText::chkAuto_Click()
{
    cmbRptTimes->setEnabled(chkAuto->isChecked());
}

void frmReadText::chkDispBalloon_Click()
{
    frmMarvolen *main = m_services.main;
    if (!main)
        return;
    const quint32 style = chkDispBalloon->isChecked() ? BalloonShownStyle : BalloonHiddenStyle;
    if (Character *first = main->Character1.data())
        first->Balloon().setStyle(style);
    if (Character *second = main->Character2.data())
        second->Balloon().setStyle(main->Character1 ? main->Character1->Balloon().Style() : style);
}
