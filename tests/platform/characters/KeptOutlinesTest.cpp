#include "platform/characters/KeptOutlines.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

// Where a shape is drawn: the painter's scale and turn, and the picture's device pixels a pixel.
struct Placement
{
    double scale;
    double degrees;
    qreal ratio;
};

QImage blankPicture(qreal ratio)
{
    QImage picture(QSize(96, 96) * ratio, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    return picture;
}

// path drawn with pen and brush, antialiased, placed so, through KeptOutlines or straight through QPainter.
QImage drawn(const QPainterPath &path, const QPen &pen, const QBrush &brush, const Placement &at, bool kept)
{
    QImage picture = blankPicture(at.ratio);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(3.25, 2.5);
    painter.scale(at.scale, at.scale);
    painter.rotate(at.degrees);
    if (kept) {
        KeptOutlines::drawPath(painter, path, pen, brush);
        // The painter is left as drawPath leaves it.
        EXPECT_EQ(painter.pen(), pen);
        EXPECT_EQ(painter.brush(), brush);
    } else {
        painter.setPen(pen);
        painter.setBrush(brush);
        painter.drawPath(path);
    }
    return picture;
}

QList<QPainterPath> shapes()
{
    QPainterPath ellipse;
    ellipse.addEllipse(QPointF(30, 28), 18, 14.5);
    QPainterPath curve(QPointF(10, 40));
    curve.quadTo(QPointF(25, 20), QPointF(45, 38));
    QPainterPath closed(QPointF(12, 12));
    closed.cubicTo(QPointF(40, 5), QPointF(50, 30), QPointF(30, 44));
    closed.cubicTo(QPointF(20, 30), QPointF(8, 30), QPointF(12, 12));
    closed.closeSubpath();
    QPainterPath limb(QPointF(15, 15));
    limb.lineTo(QPointF(25, 30));
    limb.lineTo(QPointF(40, 33));
    QPainterPath line(QPointF(10, 10));
    line.lineTo(QPointF(40, 22));
    QPainterPath lines = line;
    lines.moveTo(QPointF(10, 30));
    lines.lineTo(QPointF(35, 44));
    return { ellipse, curve, closed, limb, line, lines };
}

// Each shape drawn one placement and pen after the other, its outline kept from the ones before: at other sizes,
// turned, at other device pixel ratios, with pens wide and thin (down to less than a device pixel, which Qt draws
// another way), round, flat and square capped, the kept drawing is Qt's own, pixel for pixel.
TEST(KeptOutlines, AShapeDrawnAgainAtAnotherSizeRatioOrWithAnotherPenIsDrawnAsQtDrawsIt)
{
    const std::vector<Placement> placements { { 1.44, 0, 1 },
        { 1.44, 0, 2 },
        { 0.5, 0, 1 },
        { 2.88, 12, 1.25 },
        { 1.0, 0, 1.25 },
        { 1.0, -7, 2 },
        { 0.3, 0, 1 },
        { 1.44, 0, 1 } };
    const std::vector<double> widths { 1.3, 2.6, 0.7, 0.9, 11 };
    int compared = 0;
    for (const QPainterPath &shape : shapes()) {
        for (const Placement &at : placements) {
            for (const double width : widths) {
                for (const Qt::PenCapStyle cap : { Qt::RoundCap, Qt::FlatCap, Qt::SquareCap }) {
                    const QPen pen(QColor(0x3b, 0x2a, 0x20, 230), width, Qt::SolidLine, cap, Qt::RoundJoin);
                    const QBrush brush = shape.elementCount() > 4 ? QBrush(QColor(0xf6, 0xd0, 0xa8)) : QBrush();
                    ASSERT_EQ(drawn(shape, pen, brush, at, true), drawn(shape, pen, brush, at, false))
                        << "shape of " << shape.elementCount() << " elements, scale " << at.scale << ", turned "
                        << at.degrees << ", ratio " << at.ratio << ", pen " << width << ", cap " << cap;
                    ++compared;
                }
            }
        }
    }
    EXPECT_EQ(compared, 6 * 8 * 5 * 3);
}

// The i-th of many ellipses, made afresh: each thread draws paths of its own, as the figure does (Qt works out what it
// needs to draw a path in the path's shared data).
QPainterPath manyEllipse(int i)
{
    QPainterPath ellipse;
    ellipse.addEllipse(QPointF(30 + i % 7, 28 + i % 5), 10 + i % 13, 8 + i / 13 % 11);
    return ellipse;
}

// More shapes than are kept, drawn by several threads at once and then the first of them again (kept no more, or
// kept again): every drawing is Qt's own.
TEST(KeptOutlines, ManyShapesDrawnOnSeveralThreadsAreDrawnAsQtDrawsThem)
{
    constexpr int kShapes = 700;
    const QPen pen(QColor(0x2c, 0x3e, 0x50), 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    const Placement at { 1.44, 0, 1 };
    std::vector<QImage> expected;
    for (int i = 0; i < kShapes; ++i)
        expected.push_back(drawn(manyEllipse(i), pen, Qt::white, at, false));

    std::vector<int> mismatches(4, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 2; ++round) {
                for (int i = t * 50; i < kShapes; ++i) {
                    if (drawn(manyEllipse(i), pen, Qt::white, at, true) != expected[i])
                        ++mismatches[t];
                }
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(mismatches, std::vector<int>(4, 0));
    for (int i = 0; i < 60; ++i)
        EXPECT_EQ(drawn(manyEllipse(i), pen, Qt::white, at, true), expected[i]) << i;
}

} // namespace
