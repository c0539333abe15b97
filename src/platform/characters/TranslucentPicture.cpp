/*
 * Tells whether a painter's target image has an alpha channel, and copies or blends the parts of a
 * ready picture that a repaint region needs.
 */
#include "platform/characters/TranslucentPicture.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPoint>
#include <QRegion>

bool TranslucentPicture::paintsOverTransparent(const QPainter &painter)
{
    const QPaintDevice *device = painter.paintEngine() ? painter.paintEngine()->paintDevice() : nullptr;
    return device && device->devType() == QInternal::Image && static_cast<const QImage *>(device)->hasAlphaChannel();
}

void TranslucentPicture::drawOver(
    QPainter &painter, const QRegion &region, const QImage &picture, bool asItStands, const QPoint &origin)
{
    const QPainter::CompositionMode mode = painter.compositionMode();
    if (asItStands)
        painter.setCompositionMode(QPainter::CompositionMode_Source);
    const qreal ratio = picture.devicePixelRatio();
    for (const QRect &r : region) {
        // The region is in logical pixels, the source in device pixels: at ratio 2 with origin (4,
        // 0), a 20x10 rectangle at (10, 5) reads 40x20 from (16, 10).
        painter.drawImage(r, picture, QRectF(QPointF(r.topLeft()) * ratio - QPointF(origin), QSizeF(r.size()) * ratio));
    }
    painter.setCompositionMode(mode);
}
