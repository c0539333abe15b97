/*
 * Paints a picture from plain shapes onto a transparent pixmap, in small grid units that the
 * painter scales to the requested size. The toolbar figures share one grid and one brush, while
 * the symbol has its own grid, colours and pen, and returns before the others are reached.
 */
#include "mainwindow/ToolbarPictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace ToolbarPictures {

namespace {

// The buttons are drawn on a 16-unit grid and keep one unit free at each edge, so the pressed border never
// touches the figure.
const QColor Figure(255, 236, 96);
const QColor SymbolFace(255, 214, 0);
const QColor SymbolMark(0, 0, 192);

void triangle(QPainter &p, QPointF a, QPointF b, QPointF c)
{
    p.drawPolygon(QPolygonF({ a, b, c }));
}

} // namespace

QPixmap draw(Picture picture, int sizePixels, qreal devicePixelRatio)
{
    // Device pixels: 16 logical pixels at ratio 1.5 give 24. The minimum of 1 keeps a zero size
    // from making a null pixmap, on which no painter can start.
    const int device = qMax(1, qRound(sizePixels * devicePixelRatio));
    QPixmap pixmap(device, device);
    pixmap.fill(Qt::transparent);
    // Set before the painter opens, so that it works in logical pixels; the scaling below
    // therefore uses sizePixels and leaves the ratio out.
    pixmap.setDevicePixelRatio(devicePixelRatio);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Figure);

    if (picture == Picture::Symbol) {
        // A speech bubble with an M: the program's mark.
        p.scale(sizePixels / 19.0, sizePixels / 19.0);
        QPainterPath bubble;
        bubble.addRoundedRect(QRectF(1, 1, 17, 14), 4, 4);
        QPainterPath tail;
        tail.addPolygon(QPolygonF({ QPointF(4, 13), QPointF(9, 13), QPointF(4, 18) }));
        p.setBrush(SymbolFace);
        // The tail overlaps the bubble from y 13 to 15. Uniting them gives one outline; both added
        // to one path would leave that overlap unfilled under the default odd-even rule.
        p.drawPath(bubble.united(tail));
        // The width is in grid units and scales with the picture: at 38 logical pixels the stroke
        // is 4 wide.
        QPen mark(SymbolMark, 2.0);
        mark.setJoinStyle(Qt::MiterJoin);
        mark.setCapStyle(Qt::FlatCap);
        p.setPen(mark);
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(
            QPolygonF({ QPointF(5, 12), QPointF(5, 4.5), QPointF(9.5, 9), QPointF(14, 4.5), QPointF(14, 12) }));
        p.end();
        return pixmap;
    }

    p.scale(sizePixels / 16.0, sizePixels / 16.0);
    switch (picture) {
    case Picture::PreviousScene:
        p.drawRect(QRectF(3, 3, 2, 10));
        triangle(p, { 13, 3 }, { 13, 13 }, { 5.5, 8 });
        break;
    case Picture::NextScene:
        triangle(p, { 3, 3 }, { 3, 13 }, { 10.5, 8 });
        p.drawRect(QRectF(11, 3, 2, 10));
        break;
    case Picture::PreviousSentence:
        triangle(p, { 8, 3.5 }, { 13.5, 11.5 }, { 2.5, 11.5 });
        break;
    case Picture::NextSentence:
        triangle(p, { 2.5, 4.5 }, { 13.5, 4.5 }, { 8, 12.5 });
        break;
    case Picture::Play:
        triangle(p, { 4.5, 2.5 }, { 4.5, 13.5 }, { 13, 8 });
        break;
    case Picture::Pause:
        p.drawRect(QRectF(3.5, 3, 3, 10));
        p.drawRect(QRectF(9.5, 3, 3, 10));
        break;
    case Picture::Symbol:
        break;
    }
    p.end();
    return pixmap;
}

} // namespace ToolbarPictures
