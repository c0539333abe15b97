/*
 * Shows usage tips one at a time, cut out of one long text in which a tip is a line ended by CR
 * LF. Loading fetches the text, builds the tip box, help line and buttons, then calls the Next
 * handler once to bring up the first tip. Next and Previous share a single position, the 1-based
 * start of the tip after the one on display, and work out the rest from it. The tick box is set
 * from the stored start-up choice on loading and written back on unloading.
 */
#include "shell/frmTips.h"

#include "platform/Prompt.h"
#include "platform/Runtime.h"
#include "shell/PageOpener.h"
#include "shell/TipsText.h"
#include "startup/ModPublic.h"
#include "startup/Settings.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// The line end is two characters long. The code below steps over it with e + 2, or e + 3 for a
// 1-based position, so those offsets depend on this text.
const QString &crlf()
{
    static const QString text = QStringLiteral("\r\n");
    return text;
}

// A small light bulb beside the tip: our own drawing.
class TipBulb final : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    // Sizes follow the width alone, so the widget has to be given enough height. At 44 pixels
    // wide, r is 13.2 and the centre lies at (22, 18.48); the grey base ends at 18.48 + 1.5 * 13.2
    // = 38.28, inside the 56 pixels createTipBox sets.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double w = width();
        const QPointF centre(w / 2, w * 0.42);
        const double r = w * 0.3;
        QRadialGradient glow(centre, r * 1.7);
        glow.setColorAt(0, QColor(255, 230, 120, 170));
        glow.setColorAt(1, QColor(255, 230, 120, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawEllipse(centre, r * 1.7, r * 1.7);
        QRadialGradient glass(centre - QPointF(r * 0.35, r * 0.35), r * 1.3);
        glass.setColorAt(0, QColor(0xff, 0xfb, 0xd6));
        glass.setColorAt(1, QColor(0xf6, 0xc5, 0x2e));
        p.setBrush(glass);
        p.setPen(QPen(QColor(0xc0, 0x8a, 0x10), 1.4));
        p.drawEllipse(centre, r, r);
        // Painted after the glass because the base begins at 0.95 r, inside the bulb, and has to
        // cover its lower rim.
        p.setBrush(QColor(0x8e, 0x97, 0xa3));
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(centre.x() - r * 0.45, centre.y() + r * 0.95, r * 0.9, r * 0.55), 2, 2);
        p.setPen(QPen(QColor(0xc0, 0x8a, 0x10), 1.4));
        p.drawLine(QPointF(centre.x() - r * 0.25, centre.y() + r * 0.2), QPointF(centre.x(), centre.y() - r * 0.25));
        p.drawLine(QPointF(centre.x() + r * 0.25, centre.y() + r * 0.2), QPointF(centre.x(), centre.y() - r * 0.25));
    }
};

} // namespace

// The child widgets stay null until Form_Load has built them, so the click handlers must not run
// before that.
frmTips::frmTips(QWidget *parent)
    : Form(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmTips"));
    setWindowTitle(QStringLiteral("Marvolen——使用技巧提示"));
}

frmTips::~frmTips() = default;

void frmTips::Form_Load()
{
    m_txtTips = tipsText();
    // At 96 dots an inch a pixel is 15 twips, which makes the window 460 by 190 pixels.
    setFixedSize(Runtime::twipsToPixelsX(6900), Runtime::twipsToPixelsY(2850));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 10);
    layout->setSpacing(8);
    layout->addWidget(createTipBox(), 1);
    layout->addLayout(createHelpRow());
    layout->addLayout(createButtonRow());
    m_cmdNext->setDefault(true);

    connect(m_cmdPrevious, &QPushButton::clicked, this, &frmTips::cmdPrevious_Click);
    connect(m_cmdNext, &QPushButton::clicked, this, &frmTips::cmdNext_Click);
    connect(m_cmdExit, &QPushButton::clicked, this, &frmTips::cmdExit_Click);

    // From position 1 the call shows tip 1 and leaves the position at tip 2. It needs both the
    // text and m_lblTips, hence its place after the rows are built.
    m_pos = 1;
    cmdNext_Click();
    // Ticked exactly when the tips would not show at the next start, by the same rule start-up reads the key
    // with, so closing the window never turns the tips off unasked.
    m_Check1->setChecked(!Settings::countsAsOn(Settings::DispTips));

    // rect() starts at (0, 0), so its centre is half the window's size; this relies on the fixed
    // size set above. Without a screen the window is not moved.
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - rect().center());
    }
}

QWidget *frmTips::createTipBox()
{
    auto *tipBox = new QWidget(this);
    tipBox->setObjectName(QStringLiteral("tipBox"));
    tipBox->setAttribute(Qt::WA_StyledBackground);
    // The rule names the object, which keeps the border off the label and the bulb inside the box.
    tipBox->setStyleSheet(
        QStringLiteral("#tipBox { background: #fffdf3; border: 1px solid #e0cf97; border-radius: 6px; }"));
    auto *tipRow = new QHBoxLayout(tipBox);
    tipRow->setContentsMargins(8, 8, 10, 8);
    auto *bulb = new TipBulb(tipBox);
    bulb->setFixedSize(44, 56);
    tipRow->addWidget(bulb, 0, Qt::AlignTop);
    m_lblTips = new QLabel(tipBox);
    m_lblTips->setObjectName(QStringLiteral("lblTips"));
    // Plain text keeps characters such as < and & in a tip from being read as markup.
    m_lblTips->setTextFormat(Qt::PlainText);
    m_lblTips->setWordWrap(true);
    m_lblTips->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont tipFont = m_lblTips->font();
    tipFont.setPointSizeF(10.5);
    m_lblTips->setFont(tipFont);
    tipRow->addWidget(m_lblTips, 1);
    return tipBox;
}

// The labels get the window as parent; the layout is returned without one and is taken over by
// addLayout in Form_Load.
QLayout *frmTips::createHelpRow()
{
    auto *helpRow = new QHBoxLayout;
    helpRow->setSpacing(0);
    m_Label2 = new QLabel(QStringLiteral("更多的使用技巧和问题请察看帮助，点"), this);
    m_Label2->setObjectName(QStringLiteral("Label2"));
    m_Label3 = new QLabel(QStringLiteral("这里"), this);
    m_Label3->setObjectName(QStringLiteral("Label3"));
    QFont linkFont = m_Label3->font();
    linkFont.setUnderline(true);
    m_Label3->setFont(linkFont);
    QPalette linkPalette = m_Label3->palette();
    linkPalette.setColor(QPalette::WindowText, QColor(0x1a, 0x5f, 0xb4));
    m_Label3->setPalette(linkPalette);
    // QLabel has no clicked signal, so clicks reach the handlers through eventFilter.
    for (QLabel *label : { m_Label2, m_Label3 }) {
        label->setCursor(Qt::PointingHandCursor);
        label->installEventFilter(this);
    }
    helpRow->addWidget(m_Label2);
    helpRow->addWidget(m_Label3);
    helpRow->addStretch(1);
    return helpRow;
}

QLayout *frmTips::createButtonRow()
{
    auto *buttonRow = new QHBoxLayout;
    m_Check1 = new QCheckBox(QStringLiteral("下次启动时不再显示本窗口"), this);
    m_Check1->setObjectName(QStringLiteral("Check1"));
    m_cmdPrevious = new QPushButton(QStringLiteral("上一个"), this);
    m_cmdPrevious->setObjectName(QStringLiteral("cmdPrevious"));
    m_cmdNext = new QPushButton(QStringLiteral("下一个 "), this);
    m_cmdNext->setObjectName(QStringLiteral("cmdNext"));
    m_cmdExit = new QPushButton(QStringLiteral("关闭"), this);
    m_cmdExit->setObjectName(QStringLiteral("cmdExit"));
    buttonRow->addWidget(m_Check1);
    buttonRow->addStretch(1);
    buttonRow->addWidget(m_cmdPrevious);
    buttonRow->addWidget(m_cmdNext);
    buttonRow->addWidget(m_cmdExit);
    return buttonRow;
}

// cancel is left as it came, so a failed save does not hold the window open. The write comes first
// in the condition: TakeSettingsWriteMessage is asked only once it has failed.
void frmTips::Form_Unload(bool &cancel)
{
    Q_UNUSED(cancel);
    const QString value = m_Check1->isChecked() ? QStringLiteral("0") : QStringLiteral("1");
    // A full disk fails the main window's save as well: the learner hears of unsaved settings once a run.
    if (!Settings::write(Settings::DispTips, value) && ModPublic::TakeSettingsWriteMessage()) {
        MsgBox(QStringLiteral("无法保存“下次启动时不再显示本窗口”的选择：设置文件 config.ini 无法写入。"),
            MsgBoxStyle::Information,
            QStringLiteral("Marvolen--错误提示"));
    }
}

// For "ab\r\ncd\r\n" the result is 1 and 5. Text after the last CR LF gets no entry.
QList<qsizetype> frmTips::tipStarts() const
{
    QList<qsizetype> starts;
    qsizetype from = 0;
    for (qsizetype e = m_txtTips.indexOf(crlf()); e >= 0; e = m_txtTips.indexOf(crlf(), from)) {
        starts.append(from + 1);
        from = e + 2;
    }
    return starts;
}

QString frmTips::tip(qsizetype number) const
{
    const QList<qsizetype> starts = tipStarts();
    if (number < 1 || number > starts.size())
        return QString();
    // The search for the end succeeds, because tipStarts lists only lines that have a CR LF.
    const qsizetype begin = starts.at(number - 1) - 1;
    return m_txtTips.mid(begin, m_txtTips.indexOf(crlf(), begin) - begin);
}

// With "ab\r\ncd\r\n" and position 1, the CR is found at 2, "ab" is shown and the position becomes
// 5. The next call finds the CR at 6, shows "cd" and gets 9, which is past the 8 characters and so
// goes back to 1.
void frmTips::cmdNext_Click()
{
    const QString &T = m_txtTips;
    qsizetype e = T.indexOf(crlf(), m_pos - 1); // 0-based
    if (e < 0) {
        m_pos = 1;
        e = T.indexOf(crlf());
        if (e < 0) {
            // No line at all: the whole text is the one tip.
            m_lblTips->setText(T);
            return;
        }
        m_lblTips->setText(T.left(e));
        m_pos = e + 3;
        return;
    }
    m_lblTips->setText(T.mid(m_pos - 1, e - (m_pos - 1)));
    m_pos = e + 3;
    if (m_pos > T.size())
        m_pos = 1;
}

// The CR LFs before the position count the tips up to the one on display. On tip 3 that gives 3:
// tip 2 is shown and the position moves to the start of tip 3, so Next brings tip 3 back.
void frmTips::cmdPrevious_Click()
{
    const QList<qsizetype> starts = tipStarts();
    if (starts.isEmpty())
        return;
    // The first tip comes up on the first two tips and right after Next has wrapped (pos back at 1).
    const qsizetype shown = m_pos <= 1 ? 1 : m_txtTips.left(m_pos - 1).count(crlf());
    if (shown <= 2) {
        m_lblTips->setText(tip(1));
        m_pos = starts.size() > 1 ? starts.at(1) : 1;
        return;
    }
    m_lblTips->setText(tip(shown - 1));
    m_pos = starts.at(shown - 1);
}

void frmTips::cmdExit_Click()
{
    Unload();
}

void frmTips::Label2_Click()
{
    Label3_Click();
}

void frmTips::Label3_Click()
{
    ShellOpen::openLocalFile(ShellOpen::helpFilePath());
}

// Presses and releases on the two labels end here. Qt sends the release to the label that was
// pressed even if the pointer has left it, so the rectangle test lets the user drag off to call
// the click off.
bool frmTips::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        event->accept();
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton
            && static_cast<QWidget *>(watched)->rect().contains(mouse->position().toPoint())) {
            if (watched == m_Label2)
                Label2_Click();
            else if (watched == m_Label3)
                Label3_Click();
        }
        return true;
    }
    return false;
}
