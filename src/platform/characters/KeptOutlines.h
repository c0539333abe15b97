#pragma once

#include <QBrush>
#include <QPainterPath>
#include <QPen>

class QPainter;

// Shapes drawn with a pen whose outlines are kept from one drawing to the next. Qt's raster engine draws a pen at
// least a device pixel wide by tracing the shape's outline with the pen in the painter's own coordinates (the outline
// QPainterPathStroker makes, whatever the painter's transform) and filling that outline where the painter draws. A
// shape drawn again with the same points and pen (a figure's head, an eye, a wing that only turns, any shape while a
// figure grows) thus needs only the fills.
namespace KeptOutlines {

// Draws path with pen and brush as painter.drawPath() does, pixel for pixel: the inside filled with brush, then the
// pen's outline over it; the painter is left with pen and brush set. The second time the same shape comes with the
// same pen its outline is made and kept (shared by the threads that draw), and from then on only filled; where Qt
// draws the pen another way (a pen a device pixel wide or less, a dashed pen, no antialiasing) the path is drawn as
// it is.
void drawPath(QPainter &painter, const QPainterPath &path, const QPen &pen, const QBrush &brush);

// path with data of its own, shared with no other copy. Qt keeps what it works out about a path for drawing in the
// path's shared data without a lock, so a path kept for several threads is drawn through such copies.
QPainterPath ownCopy(QPainterPath path);

} // namespace KeptOutlines
