#include "mainwindow/frmDictionary.h"

#include "mainwindow/CommandMenu.h"
#include "mainwindow/MainServices.h"
#include "mainwindow/ShellHost.h"
#include "mainwindow/StudySwitches.h"
#include "mainwindow/frmMarvolen.h"
#include "platform/BgrColor.h"
#include "platform/Prompt.h"
#include "platform/Runtime.h"
#include "platform/WindowSystem.h"
#include "platform/characters/Character.h"
#include "platform/characters/CharacterService.h"
#include "platform/database/Connection.h"
#include "startup/ModPublic.h"

#include <QAction>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QWindow>

#include <algorithm>

using Runtime::twipsRect;
using Runtime::twipsToPixelsX;
using Runtime::twipsToPixelsY;

namespace {

QFont boldFont(const QString &family, double points)
{
    QFont font(family);
    font.setPointSizeF(points);
    font.setBold(true);
    return font;
}

} // namespace

frmDictionary::frmDictionary(QWidget *parent)
    : Form(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool)
{
    setObjectName(QStringLiteral("frmDictionary"));
    setWindowTitle(QStringLiteral("英汉小字典"));
    createControls();
}

frmDictionary::~frmDictionary() = default;

void frmDictionary::createControls()
{
    resize(twipsToPixelsX(3510), twipsToPixelsY(2490));
    createFrameAndTitle();
    createWordControls();
}

// The window's frame and the title strip down its left side, by which the window is moved.
void frmDictionary::createFrameAndTitle()
{
    fraDict = new QFrame(this);
    fraDict->setObjectName(QStringLiteral("fraDict"));
    fraDict->setGeometry(rect());
    fraDict->setFrameShape(QFrame::Box);
    fraDict->setAutoFillBackground(true);
    QPalette back = fraDict->palette();
    back.setColor(QPalette::Window, colorFromBgr(0xFFC0C0));
    fraDict->setPalette(back);

    Label1 = new QLabel(QStringLiteral("              英汉小字典"), fraDict);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setToolTip(QStringLiteral("移动小字典"));
    Label1->setGeometry(twipsRect(15, 15, 375, 2475));
    Label1->setWordWrap(true);
    // Large enough that the strip holds one character a line: the title reads from top to bottom.
    Label1->setFont(boldFont(QStringLiteral("SimSun"), 11));
    Label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The caption's leading blanks keep the title below the close button and the speak picture. Wrapped in a
    // strip this narrow they would take a line of their own, so the title is shown without them and the same
    // room is given as a margin, as much of it as leaves the five characters whole in the fonts found here.
    Label1->setText(Label1->text().trimmed());
    const int titleHeight =
        QFontMetrics(Label1->font())
            .boundingRect(
                QRect(0, 0, Label1->width(), 10000), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, Label1->text())
            .height();
    Label1->setContentsMargins(0, std::clamp(Label1->height() - titleHeight, 0, twipsToPixelsY(750)), 0, 0);
    Label1->setStyleSheet(QStringLiteral("background: #c0c0c0; color: #0000ff;"));
    Label1->setCursor(Qt::SizeAllCursor);
    Label1->installEventFilter(this);
}

// The close button, the speak picture, the word box with its find button, and the word's lines.
void frmDictionary::createWordControls()
{
    cmdClose = new QPushButton(QStringLiteral("X"), fraDict);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setToolTip(QStringLiteral("关闭小字典"));
    cmdClose->setGeometry(twipsRect(45, 15, 330, 330));
    cmdClose->setFocusPolicy(Qt::NoFocus);
    connect(cmdClose, &QPushButton::clicked, this, &frmDictionary::cmdClose_Click);

    imgRead = new QLabel(fraDict);
    imgRead->setObjectName(QStringLiteral("imgRead"));
    imgRead->setToolTip(QStringLiteral("朗读单词"));
    imgRead->setGeometry(twipsRect(90, 405, 285, 285));
    imgRead->setAlignment(Qt::AlignCenter);
    imgRead->setPixmap(style()->standardIcon(QStyle::SP_MediaVolume).pixmap(imgRead->size() - QSize(4, 4)));
    imgRead->setCursor(Qt::PointingHandCursor);
    imgRead->installEventFilter(this);

    txtWord = new QLineEdit(fraDict);
    txtWord->setObjectName(QStringLiteral("txtWord"));
    txtWord->setGeometry(twipsRect(405, 0, 2520, 360));
    txtWord->setFont(boldFont(QStringLiteral("Arial"), 10.5));
    txtWord->installEventFilter(this);

    cmdFind = new QPushButton(QStringLiteral("查找"), fraDict);
    cmdFind->setObjectName(QStringLiteral("cmdFind"));
    cmdFind->setToolTip(QStringLiteral("查找"));
    cmdFind->setGeometry(twipsRect(2925, 15, 585, 345));
    connect(cmdFind, &QPushButton::clicked, this, &frmDictionary::findAndReport);

    lblEngWord = new QLabel(fraDict);
    lblEngWord->setObjectName(QStringLiteral("lblEngWord"));
    lblEngWord->setGeometry(twipsRect(405, 375, 3105, 360));
    lblEngWord->setFont(boldFont(QStringLiteral("Arial"), 10.5));
    lblEngWord->setTextFormat(Qt::PlainText);

    // The transcriptions are IPA: a font with the IPA symbols stands in for the old phonetic font.
    lblEngFlag = new QLabel(fraDict);
    lblEngFlag->setObjectName(QStringLiteral("lblEngFlag"));
    lblEngFlag->setGeometry(twipsRect(405, 750, 3105, 360));
    lblEngFlag->setFont(boldFont(QStringLiteral("DejaVu Sans"), 12));
    lblEngFlag->setTextFormat(Qt::PlainText);
    lblEngFlag->setAutoFillBackground(true);
    QPalette flagBack = lblEngFlag->palette();
    flagBack.setColor(QPalette::Window, colorFromBgr(0xFF8080));
    lblEngFlag->setPalette(flagBack);

    lblChsWord = new QLabel(HintText, fraDict);
    lblChsWord->setObjectName(QStringLiteral("lblChsWord"));
    lblChsWord->setGeometry(twipsRect(405, 1125, 3105, 1365));
    QFont songTi(QStringLiteral("SimSun"));
    songTi.setPointSizeF(9);
    lblChsWord->setFont(songTi);
    lblChsWord->setTextFormat(Qt::PlainText);
    lblChsWord->setWordWrap(true);
    lblChsWord->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

// The floating window's groups are asked for at each use: the dictionary also opens without that window and can
// outlive it.
void frmDictionary::Form_Load()
{
    // Topmost comes with the window's flags. Right edge on the floating window's right edge, 20 twips below it.
    const FloatingWindowServices window = frmMarvolen::loadedWindowServices();
    if (!window.placement)
        return;
    const WindowPlacement &floating = *window.placement;
    const double width = Runtime::pixelsToTwipsX(this->width());
    move(twipsToPixelsX(floating.Left() + floating.Width() - width),
        twipsToPixelsY(floating.Top() + floating.Height() + 20));
}

QString frmDictionary::phoneticText(const QString &engflag)
{
    return QLatin1Char('[') + ModPublic::ReplaceAll(engflag, QStringLiteral("'"), QStringLiteral("ˈ"))
        + QLatin1Char(']');
}

bool frmDictionary::lookUp(const QString &word, QString *errorMessage)
{
    txtWord->setText(word);
    return cmdFind_Click(errorMessage);
}

QString frmDictionary::word() const
{
    return txtWord->text();
}

QString frmDictionary::meaning() const
{
    return lblChsWord->text();
}

void frmDictionary::showHint(const QString &hint)
{
    lblChsWord->setText(hint);
}

void frmDictionary::setCloseButtonShown(bool shown)
{
    cmdClose->setVisible(shown);
}

bool frmDictionary::cmdFind_Click(QString *errorMessage)
{
    const QString w = Runtime::trimBlanks(txtWord->text());
    if (w.isEmpty())
        return true;
    const FloatingWindowServices window = frmMarvolen::loadedWindowServices();
    Connection *words = window.session ? &window.session->cnVoiceText() : nullptr;
    if (!words || !words->isOpen()) {
        if (errorMessage)
            *errorMessage = QStringLiteral("英汉小字典的词库（语音课文资料）没有打开，无法查找单词。");
        return false;
    }
    // The word goes in as a parameter: a word with an apostrophe ("don't") is just a word.
    QString error;
    const std::optional<RecordSet> rs =
        words->query(QStringLiteral("select * from mydict where english = ?"), { w.toLower() }, &error);
    if (!rs) {
        if (errorMessage)
            *errorMessage = QStringLiteral("查找单词时出错：%1").arg(error);
        return false;
    }
    lblEngWord->setText(QLatin1Char(' ') + w);
    if (rs->Bof()) {
        lblChsWord->setText(NotFoundText);
        lblEngFlag->clear();
        return true;
    }
    lblChsWord->setText(rs->text(QStringLiteral("chinese")));
    const QString engflag = rs->text(QStringLiteral("engflag"));
    if (engflag.isEmpty())
        lblEngFlag->clear();
    else
        lblEngFlag->setText(phoneticText(engflag));
    return true;
}

void frmDictionary::findAndReport()
{
    QString error;
    if (!cmdFind_Click(&error))
        MsgBox(error, MsgBoxStyle::OkOnly | MsgBoxStyle::Exclamation, QStringLiteral("Marvolen--错误提示"));
}

void frmDictionary::txtWord_KeyPress(int keyAscii)
{
    if (keyAscii == 13)
        findAndReport();
    else if (keyAscii == 27)
        txtWord->clear();
}

void frmDictionary::cmdClose_Click()
{
    if (ShellHost *shell = MainServices::current().shell)
        shell->commandMenu().switches().set(StudySwitches::Dictionary, false);
    emit closeClicked();
    Unload();
}

void frmDictionary::imgRead_Click()
{
    const QString caption = lblEngWord->text();
    const FloatingWindowServices window = frmMarvolen::loadedWindowServices();
    if (Runtime::trimBlanks(caption).isEmpty() || !window.characters)
        return;
    const CharactersAndVoices &characters = *window.characters;
    Character *first = characters.character1();
    Character *second = characters.character2();
    for (Character *c : { first, second }) {
        if (c)
            c->Stop();
    }
    if (first)
        first->setLanguageID(0x409);
    if (second)
        second->setLanguageID(first ? first->LanguageID() : 0x409);
    Character *speaker = characters.currentSpeaker() == CharacterIds::Second ? first : second;
    if (speaker)
        speaker->Speak(QStringLiteral("\\Spd=140\\") + caption);
}

void frmDictionary::imgRead_MouseDown()
{
    imgRead->setFrameStyle(QFrame::Panel | QFrame::Sunken);
}

void frmDictionary::imgRead_MouseUp()
{
    imgRead->setFrameStyle(QFrame::NoFrame);
}

void frmDictionary::startMove(const QPoint &globalPos)
{
    // The window system moves the window when it can; otherwise the window follows the pointer itself.
    if (windowHandle() && windowHandle()->startSystemMove())
        return;
    m_dragging = true;
    m_dragOffset = globalPos - pos();
}

void frmDictionary::mousePressEvent(QMouseEvent *event)
{
    startMove(event->globalPosition().toPoint());
    event->accept();
}

void frmDictionary::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging && event->buttons() != Qt::NoButton)
        move(event->globalPosition().toPoint() - m_dragOffset);
}

void frmDictionary::mouseReleaseEvent(QMouseEvent *)
{
    m_dragging = false;
}

bool frmDictionary::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Label1) {
        // Null for the label's other events (paint, enter, leave, ...), which are not mouse events.
        auto *mouse = dynamic_cast<QMouseEvent *>(event);
        if (event->type() == QEvent::MouseButtonPress) {
            startMove(mouse->globalPosition().toPoint());
            return true;
        }
        if (event->type() == QEvent::MouseMove) {
            mouseMoveEvent(mouse);
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            mouseReleaseEvent(mouse);
            return true;
        }
    } else if (watched == imgRead) {
        if (event->type() == QEvent::MouseButtonPress) {
            imgRead_MouseDown();
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            imgRead_MouseUp();
            if (imgRead->rect().contains(static_cast<QMouseEvent *>(event)->position().toPoint()))
                imgRead_Click();
            return true;
        }
    } else if (watched == txtWord && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            txtWord_KeyPress(13);
            return true;
        }
        if (key == Qt::Key_Escape) {
            txtWord_KeyPress(27);
            return true;
        }
    }
    return Form::eventFilter(watched, event);
}

void frmDictionary::closeEvent(QCloseEvent *event)
{
    // Closed by the window system: as the close button, so the menu's check mark does not claim it is shown.
    if (event->spontaneous() && !isUnloaded()) {
        cmdClose_Click();
        event->accept();
        return;
    }
    Form::closeEvent(event);
}

void frmDictionary::showBeside(QWidget &window, PlaceBeside placeFor)
{
    show();
    const auto placeNow = [self = QPointer<frmDictionary>(this), beside = QPointer<QWidget>(&window), placeFor] {
        if (!self || !beside || self->isUnloaded())
            return;
        const WindowSystem &system = WindowSystem::current();
        self->setPlace(placeFor(system.frame(beside), system.frame(self).size()));
    };
    placeNow();
    // The window manager may still frame, move or maximise the feature window that was just shown; and the
    // feature window, brought to the front as it opened, must not cover the dictionary beside it.
    WindowSystem::current().whenPlaced(&window, [self = QPointer<frmDictionary>(this), placeNow] {
        placeNow();
        if (self && self->isVisible())
            self->raise();
    });
}
