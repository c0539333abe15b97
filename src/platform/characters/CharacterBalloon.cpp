#include "platform/characters/CharacterBalloon.h"

#include "platform/characters/TranslucentPicture.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTextLayout>

#include <algorithm>

namespace {

constexpr int kPadX = 14;
constexpr int kPadY = 10;
constexpr int kTail = 22; // room for the tail (speech) or the trail of bubbles (thought)
constexpr int kMargin = 4; // outline and shadow
constexpr int kMaxLines = 8;

} // namespace

CharacterBalloon::CharacterBalloon()
    : QWidget(nullptr,
        Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool | Qt::WindowDoesNotAcceptFocus
            | Qt::NoDropShadowWindowHint | Qt::WindowTransparentForInput)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Clicks go through the balloon to whatever window lies beneath it (the window system's input shape is
    // empty), not only past Qt's handlers.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_font = QFont(QStringLiteral("WenQuanYi Micro Hei"));
    m_font.setPixelSize(15);
    setFont(m_font);
}

CharacterBalloon::~CharacterBalloon() = default;

void CharacterBalloon::setContent(Kind kind, const QString &text, quint32 style)
{
    m_kind = kind;
    m_text = text;
    m_text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    m_text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    m_shown = kind == Thought ? -1 : 0;

    const QFontMetrics metrics(m_font);
    // The style's characters a line count Latin letters; a Chinese character takes the room of two.
    const int perLine = std::clamp(charactersPerLineOf(style), 12, 60);
    const int wrapWidth = perLine * metrics.horizontalAdvance(QLatin1Char('n'));
    QRect bounds = metrics.boundingRect(QRect(0, 0, wrapWidth, 10000), Qt::TextWordWrap | Qt::AlignLeft, m_text);
    const int minLines = std::clamp(linesOf(style), 1, kMaxLines);
    int height = std::max(bounds.height(), minLines * metrics.lineSpacing());
    height = std::min(height, kMaxLines * metrics.lineSpacing());
    int width = (style & SizeToText) ? bounds.width() : std::max(bounds.width(), wrapWidth * 2 / 3);
    width = std::max(width, metrics.horizontalAdvance(QStringLiteral("MMMM")));
    m_textSize = QSize(width, height);
    const int extra = kind == Thought ? 10 : 0;
    resize(m_textSize.width() + 2 * (kPadX + kMargin) + extra,
        m_textSize.height() + 2 * (kPadY + kMargin) + kTail + extra);
    update();
}

void CharacterBalloon::setShownLength(qsizetype length)
{
    if (length == m_shown)
        return;
    m_shown = length;
    // Only the text changes: the shapes around it stay as they are.
    update(textRect().toAlignedRect());
}

QString CharacterBalloon::shownText() const
{
    return m_shown < 0 ? m_text : m_text.left(m_shown);
}

void CharacterBalloon::placeBeside(const QRect &characterRect)
{
    const QScreen *screen = QGuiApplication::screenAt(characterRect.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);

    // The balloon sits over the upper part of the figure, a little to the side of its head.
    int x = characterRect.center().x() - width() / 2;
    x = std::clamp(x, area.left(), std::max(area.left(), area.right() - width()));
    int y = characterRect.top() + characterRect.height() / 8 - height();
    const bool tailDown = m_tailDown;
    const double tailX = m_tailX;
    m_tailDown = y >= area.top();
    if (!m_tailDown)
        y = characterRect.bottom() - characterRect.height() / 6;
    m_tailX = std::clamp(characterRect.center().x() - x, kMargin + kPadX, width() - kMargin - kPadX);
    move(x, y);
    // A balloon that only moves with its character keeps what it shows; a tail that turns or slides draws again.
    if (m_tailDown != tailDown || m_tailX != tailX)
        update();
}

QRectF CharacterBalloon::bubbleRect() const
{
    QRectF r = QRectF(rect()).adjusted(kMargin, kMargin, -kMargin, -kMargin);
    if (m_tailDown)
        r.setBottom(r.bottom() - kTail);
    else
        r.setTop(r.top() + kTail);
    return r;
}

const QPainterPath &CharacterBalloon::outline()
{
    const OutlineKey key { m_kind, size(), m_tailDown, m_tailX };
    if (m_outlineKey == key)
        return m_outline;
    const QRectF bubble = bubbleRect();
    const double tipY = m_tailDown ? height() - kMargin : kMargin;
    const double baseY = m_tailDown ? bubble.bottom() : bubble.top();

    QPainterPath shape;
    shape.addRoundedRect(bubble, 14, 14);
    QPainterPath tail;
    const double tx = std::clamp(m_tailX, bubble.left() + 24, bubble.right() - 24);
    tail.moveTo(tx - 10, baseY + (m_tailDown ? -2 : 2));
    tail.quadTo(tx - 2, (baseY + tipY) / 2, tx + 4, tipY);
    tail.quadTo(tx + 4, (baseY + tipY) / 2, tx + 10, baseY + (m_tailDown ? -2 : 2));
    tail.closeSubpath();
    m_outline = shape.united(tail);
    m_outlineKey = key;
    return m_outline;
}

QList<CharacterBalloon::CloudPart> CharacterBalloon::cloudParts() const
{
    // A cloud: a rounded body with puffs along its edge.
    QList<CloudPart> parts;
    const QRectF core = bubbleRect().adjusted(6, 6, -6, -6);
    parts.append({ core, 18 });
    const auto puff = [&parts](const QPointF &centre, double rx, double ry) {
        parts.append({ QRectF(centre.x() - rx, centre.y() - ry, 2 * rx, 2 * ry), -1 });
    };
    const int puffsX = std::max(2, static_cast<int>(core.width() / 28));
    const int puffsY = std::max(1, static_cast<int>(core.height() / 26));
    for (int i = 0; i <= puffsX; ++i) {
        const double x = core.left() + core.width() * i / puffsX;
        puff(QPointF(x, core.top() + 2), 12, 9);
        puff(QPointF(x, core.bottom() - 2), 12, 9);
    }
    for (int i = 0; i <= puffsY; ++i) {
        const double y = core.top() + core.height() * i / puffsY;
        puff(QPointF(core.left() + 1, y), 9, 11);
        puff(QPointF(core.right() - 1, y), 9, 11);
    }
    return parts;
}

QRectF CharacterBalloon::textRect() const
{
    const QRectF bubble = bubbleRect();
    return { bubble.left() + kPadX + (m_kind == Thought ? 5 : 0),
        bubble.top() + kPadY + (m_kind == Thought ? 5 : 0),
        static_cast<qreal>(m_textSize.width()),
        static_cast<qreal>(m_textSize.height()) };
}

namespace {

// One part of a cloud, grown or shrunk by inset (negative grows) on every side.
void drawCloudPart(QPainter &p, const QRectF &rect, double radius, double inset, const QPointF &offset = {})
{
    const QRectF r = rect.adjusted(inset, inset, -inset, -inset).translated(offset);
    if (radius < 0)
        p.drawEllipse(r);
    else
        p.drawRoundedRect(r, radius - inset, radius - inset);
}

} // namespace

void CharacterBalloon::paintShapes(QPainter &p)
{
    const QColor fill(0xff, 0xfd, 0xf4);
    const QColor ink(0x4a, 0x3a, 0x30);
    const QColor shadow(0, 0, 0, 40);
    const double pen = 1.8;
    const QRectF bubble = bubbleRect();
    const double baseY = m_tailDown ? bubble.bottom() : bubble.top();

    if (m_kind == Speech) {
        const QPainterPath &shape = outline();
        p.setPen(Qt::NoPen);
        p.setBrush(shadow);
        p.drawPath(shape.translated(1.5, 2));
        p.setBrush(fill);
        p.setPen(QPen(ink, pen));
        p.drawPath(shape);
        return;
    }

    // The cloud is drawn part by part, which looks as the outline of all its parts united would (drawn with the
    // same pen over the same fill), without the cost of uniting them: the shadow of every part in one shade (the
    // parts replace rather than darken each other where they overlap), then every part's border line (the pen's
    // outer half outside the part, drawn twice as wide on the part shrunk by half the pen, so that the line is
    // solid under the fill's edge), then every part filled, shrunk by half the pen, which covers the lines where
    // one part reaches into another. The picture is transparent to begin with (see background()).
    const QList<CloudPart> parts = cloudParts();
    p.setPen(Qt::NoPen);
    p.setBrush(shadow);
    const QPainter::CompositionMode mode = p.compositionMode();
    p.setCompositionMode(QPainter::CompositionMode_Source);
    for (const CloudPart &part : parts)
        drawCloudPart(p, part.rect, part.radius, 0, QPointF(1.5, 2));
    p.setCompositionMode(mode);
    p.setPen(QPen(ink, 2 * pen));
    p.setBrush(Qt::NoBrush);
    for (const CloudPart &part : parts)
        drawCloudPart(p, part.rect, part.radius, pen / 2);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    for (const CloudPart &part : parts)
        drawCloudPart(p, part.rect, part.radius, pen / 2);

    // A trail of bubbles towards the head.
    p.setPen(QPen(ink, pen));
    const double tx = std::clamp(m_tailX, bubble.left() + 10, bubble.right() - 10);
    const double dir = m_tailDown ? 1 : -1;
    const double radii[] = { 5.0, 3.5, 2.2 };
    for (int i = 0; i < 3; ++i) {
        const QPointF c(tx + (i - 1) * 4, baseY + dir * (5 + i * 6.5));
        p.drawEllipse(c, radii[i], radii[i]);
    }
}

const QImage &CharacterBalloon::background()
{
    const OutlineKey key { m_kind, size(), m_tailDown, m_tailX };
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (m_backgroundKey == key && m_background.size() == pixels && m_background.devicePixelRatio() == ratio)
        return m_background;
    m_background = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    m_background.setDevicePixelRatio(ratio);
    m_background.fill(Qt::transparent);
    QPainter p(&m_background);
    p.setRenderHint(QPainter::Antialiasing);
    paintShapes(p);
    p.end();
    m_backgroundKey = key;
    return m_background;
}

void CharacterBalloon::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Qt hands a translucent window the area to draw cleared to transparent, where the shapes drawn into a
    // transparent picture give that picture itself: it is copied as it stands. Over a window without an alpha
    // channel (no compositing) the picture is laid over what is there, as drawing the shapes there would.
    TranslucentPicture::drawOver(p, event->region(), background(), TranslucentPicture::paintsOverTransparent(p));

    p.setPen(QColor(0x2d, 0x23, 0x1c));
    p.setFont(m_font);
    const QRectF textRect = this->textRect();
    const QString shown = shownText();
    // When a long speech outgrows the balloon, the newest lines stay in sight.
    const QFontMetrics metrics(m_font);
    const QRect needed = metrics.boundingRect(QRect(0, 0, m_textSize.width(), 100000), Qt::TextWordWrap, shown);
    p.save();
    p.setClipRect(textRect);
    const double overflow = std::max(0, needed.height() - m_textSize.height());
    p.drawText(textRect.adjusted(0, -overflow, 0, 0), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, shown);
    p.restore();
}
