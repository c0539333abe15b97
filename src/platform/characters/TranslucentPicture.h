#pragma once

#include <QPoint>

class QImage;
class QPainter;
class QRegion;

// A picture drawn once and copied into a character's or a balloon's window when it paints.
namespace TranslucentPicture {

// Whether painter paints into a picture with an alpha channel: the area Qt hands a translucent window to paint,
// cleared to transparent. Over transparent pixels, blending a picture gives the picture itself.
bool paintsOverTransparent(const QPainter &painter);

// Draws picture (at its own device pixel ratio, its top left laid at origin, in device pixels, of the window) over
// each rectangle of region: copied as it stands when asItStands (a plain copy of each row), else blended over what is
// there. The painter's composition mode is left as it was.
void drawOver(
    QPainter &painter, const QRegion &region, const QImage &picture, bool asItStands, const QPoint &origin = {});

} // namespace TranslucentPicture
