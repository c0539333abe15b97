/*
 * Shows a frameless splash window that closes on a key or a plain click, while its two web labels
 * and the medal open something outside the program and leave it up. Form_Load fixes the window's
 * size, creates the painted frame and puts the labels and the medal on it as children. It then
 * makes the form the event filter of these widgets. The filter does the hit testing: it turns
 * moves into link underlining and a completed left click into the matching _Click method. The
 * picture, stars and medal are drawn in code by helpers that work on the painter they are handed,
 * so pen and brush settings carry over from one step to the next.
 */
#include "shell/frmSplash.h"

#include "mainwindow/frmMarvolen.h"
#include "platform/BgrColor.h"
#include "platform/Runtime.h"
#include "shell/PageOpener.h"
#include "shell/ProgramVersion.h"
#include "shell/WebAddresses.h"

#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include <cmath>

using Runtime::twipsRect;

namespace {

// Joins ten points, 36 degrees apart and alternately on the outer and the inner radius, into a
// five-pointed star. It sets no pen or brush, so the caller has to choose them first.
void paintStar(QPainter &p, QPointF centre, double outer, double inner)
{
    QPainterPath star;
    for (int i = 0; i < 10; ++i) {
        // Starting at -90 degrees puts the first tip straight up, because y grows downwards here.
        // Point 1 then lies at -54 degrees on the inner radius, point 2 at -18 degrees on the
        // outer one.
        const double angle = -M_PI / 2 + i * M_PI / 5;
        const double r = (i % 2 == 0) ? outer : inner;
        const QPointF point(centre.x() + r * std::cos(angle), centre.y() + r * std::sin(angle));
        if (i == 0)
            star.moveTo(point);
        else
            star.lineTo(point);
    }
    star.closeSubpath();
    p.drawPath(star);
}

// The open book at the bottom of the picture.
void paintBook(QPainter &p, const QRectF &art)
{
    const double bw = art.width() * 0.86;
    const double bh = art.height() * 0.36;
    // The spine's lower end is the origin for both pages: negative y offsets go up from it.
    const QPointF spine(art.center().x(), art.bottom() - art.height() * 0.06);
    // The factor side mirrors the x offsets, so one outline gives the left page (-1) and the right
    // page (1). Each page reaches half of bw from the spine, which is 0.43 of the art's width.
    for (int side : { -1, 1 }) {
        QPainterPath page;
        page.moveTo(spine);
        page.cubicTo(spine + QPointF(side * bw * 0.18, -bh * 0.18),
            spine + QPointF(side * bw * 0.34, -bh * 0.10),
            spine + QPointF(side * bw * 0.5, -bh * 0.12));
        page.lineTo(spine + QPointF(side * bw * 0.5, -bh));
        page.cubicTo(spine + QPointF(side * bw * 0.34, -bh * 0.98),
            spine + QPointF(side * bw * 0.18, -bh * 1.06),
            spine + QPointF(0, -bh * 0.88));
        page.closeSubpath();
        p.setPen(QPen(QColor(0x9a, 0x6b, 0x2f), 2));
        p.setBrush(QColor(0xfd, 0xf8, 0xec));
        p.drawPath(page);
        // Lines of text on the page.
        p.setPen(QPen(QColor(0xb9, 0xc6, 0xd6), 1.6, Qt::SolidLine, Qt::RoundCap));
        for (int line = 0; line < 4; ++line) {
            // The four lines sit at 0.78, 0.63, 0.48 and 0.33 of the book's height above the
            // spine, from top to bottom.
            const double y = spine.y() - bh * (0.78 - line * 0.15);
            p.drawLine(QPointF(spine.x() + side * bw * 0.08, y), QPointF(spine.x() + side * bw * 0.42, y));
        }
    }
}

// A speech bubble with text in it, its tail pointing down to the left (tailSide -1) or the right (1).
void paintBubble(
    QPainter &p, const QRectF &box, const QColor &fill, const QColor &ink, const QString &text, int tailSide)
{
    QPainterPath path;
    path.addRoundedRect(box, box.height() * 0.35, box.height() * 0.35);
    QPainterPath tail;
    const double tx = tailSide < 0 ? box.left() + box.width() * 0.28 : box.right() - box.width() * 0.28;
    // The tail's base starts 2 pixels inside the box, so the two shapes overlap and the union
    // below leaves no gap between them.
    tail.moveTo(tx - 7, box.bottom() - 2);
    tail.lineTo(tx + tailSide * 10, box.bottom() + 12);
    tail.lineTo(tx + 7, box.bottom() - 2);
    tail.closeSubpath();
    // Uniting the shapes gives one outline that runs round both. Drawn separately, the box's
    // border would cut across the top of the tail.
    path = path.united(tail);
    p.setPen(QPen(ink.darker(110), 1.5));
    p.setBrush(fill);
    p.drawPath(path);
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    font.setPixelSize(static_cast<int>(box.height() * 0.46));
    font.setBold(true);
    p.setFont(font);
    p.setPen(ink);
    // The text is centred in the box alone, so the tail does not pull it downwards.
    p.drawText(box, Qt::AlignCenter, text);
}

// Our own picture, in the area art: a soft glow, the open book and two speech bubbles above it saying hello in both
// languages.
void paintPicture(QPainter &p, const QRectF &art)
{
    // A soft glow behind the picture.
    QRadialGradient glow(art.center(), art.width() * 0.62);
    glow.setColorAt(0, QColor(255, 236, 160, 150));
    // The glow reaches full transparency at the radius of the ellipse drawn below, so the circle
    // has no visible edge. Change both 0.62 factors together.
    glow.setColorAt(1, QColor(255, 236, 160, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(art.center(), art.width() * 0.62, art.width() * 0.62);

    // The book comes after the glow and before the bubbles, since later drawing covers earlier
    // drawing.
    paintBook(p, art);

    // Two speech bubbles above the book.
    paintBubble(p,
        QRectF(
            art.left() + art.width() * 0.02, art.top() + art.height() * 0.02, art.width() * 0.52, art.height() * 0.2),
        QColor(0xff, 0xff, 0xff),
        QColor(0x1d, 0x5c, 0x99),
        QStringLiteral("Hello!"),
        1);
    paintBubble(p,
        QRectF(art.left() + art.width() * 0.46, art.top() + art.height() * 0.27, art.width() * 0.5, art.height() * 0.2),
        QColor(0xff, 0xe0, 0x6b),
        QColor(0x8a, 0x3b, 0x12),
        QStringLiteral("你好！"),
        -1);
}

// The content frame: a calm blue background with our own picture on the left.
class SplashFrame final : public QFrame
{
public:
    using QFrame::QFrame;

protected:
    // Places everything as fractions of the frame's size. The background fill must come first
    // because it covers the whole frame.
    void paintEvent(QPaintEvent *event) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient sky(0, 0, 0, height());
        sky.setColorAt(0, QColor(0x17, 0x3f, 0x6e));
        sky.setColorAt(1, QColor(0x1f, 0x74, 0x8f));
        p.fillRect(rect(), sky);

        paintPicture(p, QRectF(width() * 0.03, height() * 0.20, width() * 0.36, height() * 0.62));

        // A few small stars in the sky.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 190));
        paintStar(p, QPointF(width() * 0.05, height() * 0.86), 4, 1.8);
        paintStar(p, QPointF(width() * 0.36, height() * 0.17), 5, 2.2);
        paintStar(p, QPointF(width() * 0.93, height() * 0.12), 4, 1.8);

        // A thin line under the title rows.
        p.setPen(QPen(QColor(255, 255, 255, 90), 1));
        // This height has to fit between label rectangles that are given in twips: 0.335 of 4620
        // is about 1548, below the product name, which ends at 1455, and above Label1, which
        // starts at 1740.
        p.drawLine(QPointF(width() * 0.43, height() * 0.335), QPointF(width() * 0.96, height() * 0.335));
        // The frame's border, drawn here rather than by a style sheet, which would cost the splash a style of
        // its own on the way to the first window.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(QPen(QColor(0x0d, 0x27, 0x46), 2));
        p.setBrush(Qt::NoBrush);
        // A pen 2 wide reaches 1 pixel to each side of its line. Moving the rectangle in by 1
        // keeps the whole border inside the widget instead of clipping its outer half.
        p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
        QFrame::paintEvent(event);
    }
};

// The award badge: a gold medal with a star on two ribbons.
class AwardBadge final : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    // Draws the ribbons first, so that the medal hides their upper ends.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double w = width();
        const double h = height();
        const QPointF centre(w / 2, h * 0.42);
        // Taking the shorter side keeps the medal round and inside a widget that is not square.
        const double r = std::min(w, h) * 0.36;
        p.setPen(Qt::NoPen);
        for (int side : { -1, 1 }) {
            QPainterPath ribbon;
            ribbon.moveTo(centre + QPointF(side * r * 0.25, r * 0.5));
            ribbon.lineTo(centre + QPointF(side * r * 0.95, r * 0.5));
            ribbon.lineTo(centre + QPointF(side * r * 0.8, h * 0.55));
            // This point makes the notch in the ribbon's end. With a height of 100 the centre is
            // at 42, the two tips reach 97 and the notch is at 89.
            ribbon.lineTo(centre + QPointF(side * r * 0.55, h * 0.47));
            ribbon.lineTo(centre + QPointF(side * r * 0.3, h * 0.55));
            ribbon.closeSubpath();
            p.setBrush(side < 0 ? QColor(0xd6, 0x3a, 0x3a) : QColor(0xb8, 0x2a, 0x2a));
            p.drawPath(ribbon);
        }
        // The gradient's centre is shifted up and to the left of the medal's, which makes the
        // light seem to fall from there.
        QRadialGradient gold(centre - QPointF(r * 0.3, r * 0.3), r * 1.4);
        gold.setColorAt(0, QColor(0xff, 0xf1, 0x9a));
        gold.setColorAt(0.6, QColor(0xf2, 0xbe, 0x2c));
        gold.setColorAt(1, QColor(0xb9, 0x82, 0x12));
        p.setBrush(gold);
        p.setPen(QPen(QColor(0x9c, 0x6a, 0x0c), 1.5));
        p.drawEllipse(centre, r, r);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xff, 0xff, 0xff, 235));
        paintStar(p, centre, r * 0.58, r * 0.25);
    }
};

} // namespace

// The window has no title bar to close it with, so it must be able to take the keyboard focus:
// keyPressEvent closes it.
frmSplash::frmSplash(QWidget *parent)
    : Form(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmSplash"));
    setWindowTitle(QStringLiteral("Marvolen"));
    setFocusPolicy(Qt::StrongFocus);
}

// Nothing is deleted by hand: the frame is a child of the form, and the labels and the medal are
// children of the frame, so Qt deletes them with it.
frmSplash::~frmSplash() = default;

// The order matters. The size is fixed before the frame copies it, the frame exists before the
// labels take it as parent, and the filter is installed once all the pointers in the list are set.
void frmSplash::Form_Load()
{
    const QRect size = twipsRect(0, 0, 7800, 4620);
    setFixedSize(size.size());

    m_Frame2 = new SplashFrame(this);
    m_Frame2->setObjectName(QStringLiteral("Frame2"));
    m_Frame2->setGeometry(0, 0, width(), height());
    m_Frame2->setFrameShape(QFrame::NoFrame);

    createNameLabels();
    createInfoLabels();
    createLinkLabels();
    // The captions in front of the two links are not in this list. A plain-text QLabel leaves
    // mouse presses unhandled, so a click on a caption passes on to the frame and counts as a
    // click there.
    for (QWidget *widget : std::initializer_list<QWidget *> { m_Frame2,
             m_lblProductName[0],
             m_lblProductName[1],
             m_lblCompanyProduct[0],
             m_lblCompanyProduct[1],
             m_Label1,
             m_Label4,
             m_lblVersion,
             m_lblPlatform,
             m_lblEmail,
             m_lblHttp,
             m_Image4 })
        widget->installEventFilter(this);

    // Centres the window in the area that panels and docks leave free. Without a primary screen
    // the position stays as it was.
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - rect().center());
    }
}

// Needs m_Frame2, which becomes the label's parent and owner. Text is taken literally, so
// characters that look like markup are shown as they are.
QLabel *frmSplash::makeLabel(
    const QString &name, const QString &text, const QRect &geometry, double points, bool bold, const QColor &colour)
{
    auto *label = new QLabel(text, m_Frame2);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(geometry);
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    font.setPointSizeF(points);
    font.setBold(bold);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

void frmSplash::createNameLabels()
{
    // Each name is written twice, the red copy 30 twips left of and 15 above the yellow one.
    const QColor yellow = colorFromBgr(0x0000FFFF);
    // The values hold blue, green and red from the high byte to the low one: 0x0000FFFF is full
    // green and red, hence yellow, and 0x000000FF is red alone.
    const QColor red = colorFromBgr(0x000000FF);
    m_lblCompanyProduct[0] = makeLabel(QStringLiteral("lblCompanyProduct0"),
        QStringLiteral("Marvolen"),
        twipsRect(270, 195, 2400, 420),
        13,
        true,
        yellow);
    m_lblCompanyProduct[1] = makeLabel(QStringLiteral("lblCompanyProduct1"),
        QStringLiteral("Marvolen"),
        twipsRect(240, 180, 2400, 420),
        13,
        true,
        red);
    m_lblProductName[0] = makeLabel(QStringLiteral("lblProductName0"),
        QStringLiteral("Marvolen"),
        twipsRect(3390, 555, 4200, 900),
        30,
        true,
        yellow);
    m_lblProductName[1] = makeLabel(
        QStringLiteral("lblProductName1"), QStringLiteral("Marvolen"), twipsRect(3360, 540, 4200, 900), 30, true, red);
    for (QLabel *label : { m_lblCompanyProduct[0], m_lblProductName[0] }) {
        QFont font = label->font();
        font.setItalic(true);
        label->setFont(font);
    }
    for (QLabel *label : { m_lblCompanyProduct[1], m_lblProductName[1] }) {
        QFont font = label->font();
        font.setItalic(true);
        label->setFont(font);
        // Raising puts the red copy on top, so the yellow one shows only as an edge at the lower
        // right.
        label->raise();
    }
}

void frmSplash::createInfoLabels()
{
    m_Label1 = makeLabel(QStringLiteral("Label1"),
        QStringLiteral("英语学习的利器，听说读写一条龙，迅速提高英语听力和口语水平！"),
        twipsRect(3390, 1740, 4200, 720),
        10.5,
        false,
        Qt::white);
    m_Label1->setWordWrap(true);

    const VersionNumber version = ProgramVersion::current();
    m_lblVersion = makeLabel(
        QStringLiteral("lblVersion"), QString(), twipsRect(3390, 2550, 4200, 330), 10, true, QColor(0xff, 0xe6, 0x8a));
    // The minor number and the revision run together, as every version caption of the program shows them:
    // 7.0.0 reads "7.00".
    m_lblVersion->setText(QStringLiteral("版本V%1.%2%3").arg(version.major).arg(version.minor).arg(version.revision));
    m_lblPlatform = makeLabel(QStringLiteral("lblPlatform"),
        QStringLiteral("适用于 简体中文 Linux 桌面"),
        twipsRect(3390, 2910, 4200, 330),
        9,
        false,
        QColor(0xd8, 0xe8, 0xf5));

    auto *badge = new AwardBadge(m_Frame2);
    badge->setObjectName(QStringLiteral("Image4"));
    badge->setGeometry(twipsRect(3330, 3330, 660, 660));
    badge->setCursor(Qt::PointingHandCursor);
    // The filter recognises the medal by this pointer. Its class is local to this file, so code
    // outside can know it only by a base type.
    m_Image4 = badge;
    m_Label4 = makeLabel(QStringLiteral("Label4"),
        QStringLiteral("五星级优秀软件"),
        twipsRect(4050, 3480, 2600, 360),
        11,
        true,
        QColor(0xff, 0xd2, 0x4a));
}

void frmSplash::createLinkLabels()
{
    const QColor link(0x9f, 0xe3, 0xff);
    makeLabel(QStringLiteral("lblMailCaption"),
        QStringLiteral("邮件："),
        twipsRect(270, 4080, 780, 300),
        9,
        false,
        Qt::white);
    m_lblEmail = makeLabel(
        QStringLiteral("lblEmail"), WebAddresses::supportMail(), twipsRect(930, 4080, 3000, 300), 9, false, link);
    makeLabel(QStringLiteral("lblHttpCaption"),
        QStringLiteral("主页："),
        twipsRect(4170, 4080, 780, 300),
        9,
        false,
        Qt::white);
    m_lblHttp = makeLabel(
        QStringLiteral("lblHttp"), WebAddresses::homePage(), twipsRect(4830, 4080, 2800, 300), 9, false, link);
    for (QLabel *label : { m_lblEmail, m_lblHttp }) {
        // Without tracking, Qt sends move events only while a button is held, and the underline
        // would not follow a plain hover.
        label->setMouseTracking(true);
        label->setCursor(Qt::PointingHandCursor);
    }
}

bool frmSplash::isWellInside(double x, double y, double widthTwips, double heightTwips)
{
    // All values are in twips and the limits themselves are outside. For a label of 3000 by 300, x
    // must lie between 30 and 2950 and y between 30 and 250, so y = 249 counts and y = 250 does
    // not.
    return x > 30 && x < widthTwips - 50 && y > 30 && y < heightTwips - 50;
}

void frmSplash::setUnderlined(QLabel *label, bool underlined)
{
    QFont font = label->font();
    // Runs for each mouse move over a link, so an unchanged state returns before the font is set
    // again and the label laid out anew.
    if (font.underline() == underlined)
        return;
    font.setUnderline(underlined);
    label->setFont(font);
}

// Expects x and y in twips and converts the label's pixel size to match. The underline goes off in
// the margin, before the pointer has left the label.
void frmSplash::hoverLink(QLabel *label, double x, double y)
{
    setUnderlined(
        label, isWellInside(x, y, Runtime::pixelsToTwipsX(label->width()), Runtime::pixelsToTwipsY(label->height())));
}

void frmSplash::lblEmail_MouseMove(double X, double Y)
{
    hoverLink(m_lblEmail, X, Y);
}

void frmSplash::lblHttp_MouseMove(double X, double Y)
{
    hoverLink(m_lblHttp, X, Y);
}

// Returning false lets the watched widget handle the event as well, as for moves and leaves;
// returning true ends it here. Clicks act on release, not on press.
bool frmSplash::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseMove && (watched == m_lblEmail || watched == m_lblHttp)) {
        const QPointF pos = static_cast<QMouseEvent *>(event)->position();
        const double x = Runtime::pixelsToTwipsX(pos.x());
        const double y = Runtime::pixelsToTwipsY(pos.y());
        if (watched == m_lblEmail)
            lblEmail_MouseMove(x, y);
        else
            lblHttp_MouseMove(x, y);
        return false;
    }
    // A pointer that leaves quickly may skip the margin where the underline goes off.
    if (event->type() == QEvent::Leave && (watched == m_lblEmail || watched == m_lblHttp)) {
        setUnderlined(static_cast<QLabel *>(watched), false);
        return false;
    }
    // Presses of every button are consumed, so they do not travel on from a label to the frame,
    // which has this same filter.
    if (event->type() == QEvent::MouseButtonPress) {
        event->accept();
        return true;
    }
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    auto *mouse = static_cast<QMouseEvent *>(event);
    // Form_Load installs the filter on widgets, so this cast holds.
    auto *widget = static_cast<QWidget *>(watched);
    // A release of another button, or one after dragging off the widget, does nothing. This lets
    // the user back out of a click.
    if (mouse->button() != Qt::LeftButton || !widget->rect().contains(mouse->position().toPoint()))
        return true;
    // Most of these handlers unload the form, so nothing after the chosen call touches a member. A
    // widget added to the filter list needs its own branch here, or clicks on it are swallowed
    // without effect.
    if (watched == m_Frame2)
        Frame2_Click();
    else if (watched == m_Label1)
        Label1_Click();
    else if (watched == m_Label4)
        Label4_Click();
    else if (watched == m_lblVersion)
        lblVersion_Click();
    else if (watched == m_lblPlatform)
        lblPlatform_Click();
    else if (watched == m_lblEmail)
        lblEmail_Click();
    else if (watched == m_lblHttp)
        lblHttp_Click();
    else if (watched == m_Image4)
        Image4_Click();
    else if (watched == m_lblProductName[0] || watched == m_lblProductName[1])
        lblProductName_Click(watched == m_lblProductName[0] ? 0 : 1);
    else if (watched == m_lblCompanyProduct[0] || watched == m_lblCompanyProduct[1])
        lblCompanyProduct_Click(watched == m_lblCompanyProduct[0] ? 0 : 1);
    return true;
}

void frmSplash::keyPressEvent(QKeyEvent *event)
{
    // Passes Qt's key code, not a character, so keys such as Shift close the window too.
    Form_KeyPress(event->key());
    event->accept();
}

void frmSplash::Form_KeyPress(int KeyAscii)
{
    Q_UNUSED(KeyAscii);
    Unload();
}

void frmSplash::Frame2_Click()
{
    Unload();
}

void frmSplash::Label1_Click()
{
    Unload();
}

void frmSplash::Label4_Click()
{
    Unload();
}

// The index tells the yellow copy (0) from the red one (1); a click on either has the same effect.
void frmSplash::lblCompanyProduct_Click(int Index)
{
    Q_UNUSED(Index);
    Unload();
}

void frmSplash::lblProductName_Click(int Index)
{
    Q_UNUSED(Index);
    Unload();
}

void frmSplash::lblPlatform_Click()
{
    Unload();
}

void frmSplash::lblVersion_Click()
{
    Unload();
}

// Unlike the plain labels, the links and the medal do not unload the form, so the splash stays
// open behind what they start. The address comes from the same function as the label's text, so
// the two agree.
void frmSplash::lblEmail_Click()
{
    ShellOpen::openMail(WebAddresses::supportMail(), QStringLiteral("Marvolen"));
}

void frmSplash::lblHttp_Click()
{
    ShellOpen::openHomePage();
}

void frmSplash::Image4_Click()
{
    ShellOpen::openWebPage(WebAddresses::awardPage());
}
