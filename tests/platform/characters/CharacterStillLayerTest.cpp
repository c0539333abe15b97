#include "platform/characters/CharacterDefinition.h"
#include "platform/characters/CharacterFigure.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QRegion>

#include <cmath>
#include <gtest/gtest.h>

namespace {

using P = CharacterPose;

QString shipped(const char *name)
{
    return QDir(QStringLiteral(MARVOLEN_CHARACTER_SOURCE_DIR)).filePath(QString::fromLatin1(name));
}

// Draws the figure in pose over area of two pictures of a window, as a moving character draws a frame (the area
// cleared, then drawn): directly into direct, and through layer into layered.
void drawFrameBothWays(QImage &direct,
    QImage &layered,
    const QRect &area,
    const QRectF &target,
    const CharacterDefinition &definition,
    const CharacterPose &pose,
    CharacterFigure::StillLayer &layer)
{
    for (QImage *picture : { &direct, &layered }) {
        QPainter painter(picture);
        painter.setClipRegion(QRegion(area));
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(target, Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        if (picture == &direct)
            CharacterFigure::paint(painter, target, definition, pose);
        else
            CharacterFigure::paintLayered(painter, target, definition, pose, layer);
    }
}

// The frames a character draws one after the other: every animation of its file at 12.5 frames a second, each
// followed by the way back to rest, and then two seconds of talking (mouth, brows and head tilt moving, as the
// character moves them while its words come).
QList<CharacterPose> framesOf(const CharacterDefinition &definition)
{
    QList<CharacterPose> frames;
    for (const CharacterAnimation &animation : definition.animations) {
        for (qint64 ms = 0; ms <= animation.durationMs(); ms += 80)
            frames.append(animation.poseAt(definition.rest, ms));
        const CharacterPose last = animation.poseAt(definition.rest, animation.durationMs());
        for (int step = 1; step <= 5; ++step)
            frames.append(CharacterPose::blend(last, definition.rest, step / 5.0));
    }
    for (qint64 ms = 0; ms < 2000; ms += 40) {
        CharacterPose pose = definition.rest;
        const double phase = ms / 75.0;
        pose[P::Mouth] = std::max(pose[P::Mouth], 0.15 + 0.55 * std::abs(std::sin(phase) * std::cos(phase * 0.37)));
        const CharacterFigure::TalkingSway sway = CharacterFigure::talkingSway(ms);
        pose[P::Brows] += sway.brows;
        pose[P::HeadTilt] += sway.headTilt;
        frames.append(pose);
    }
    return frames;
}

// A moving character draws each frame into the same picture, over the area that changed since the last one, after
// clearing that area, clipped to it: the whole figure, as before, and with the still parts copied from a layer and
// the shapes wholly outside the area left out. Both pictures hold the same pixels after every frame, for both
// characters, at one and two device pixels a pixel; and the layer is used (a talking head and a gesturing arm leave
// the body where it stood).
TEST(CharacterFigure, TheStillLayerDrawsEveryFrameAsTheFigureIsDrawnDirectly)
{
    for (const char *file : { "Benoit.acs", "Birdie.acs" }) {
        const auto definition = CharacterDefinition::load(shipped(file));
        ASSERT_TRUE(definition);
        const QList<CharacterPose> frames = framesOf(*definition);
        for (const qreal ratio : { 1.0, 2.0 }) {
            const QRectF target(0, 0, definition->width, definition->height);
            QImage direct((target.size() * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
            direct.setDevicePixelRatio(ratio);
            direct.fill(Qt::transparent);
            QImage layered = direct;
            CharacterFigure::StillLayer layer;
            int copied = 0;
            std::optional<CharacterPose> previous;
            for (qsizetype i = 0; i < frames.size(); ++i) {
                const CharacterPose &pose = frames.at(i);
                const QRect area = previous
                    ? CharacterFigure::changedArea(target, *definition, *previous, pose).toAlignedRect()
                    : target.toAlignedRect();
                previous = pose;
                if (area.isEmpty())
                    continue;
                drawFrameBothWays(direct, layered, area, target, *definition, pose, layer);
                copied += layer.holdsPicture() ? 1 : 0;
                if (direct != layered) {
                    ADD_FAILURE() << file << " at " << ratio << " device pixels a pixel: frame " << i << " differs";
                    break;
                }
            }
            EXPECT_GT(copied, frames.size() / 2) << file;
        }
    }
}

// Painting onto something other than a picture, or with the painter moved, draws the figure directly, as paint().
TEST(CharacterFigure, TheStillLayerIsLeftAsideWhereItCannotBeCopied)
{
    const auto definition = CharacterDefinition::load(shipped("Benoit.acs"));
    ASSERT_TRUE(definition);
    const QRectF target(0, 0, definition->width, definition->height);
    QImage direct(definition->width + 20, definition->height + 20, QImage::Format_ARGB32_Premultiplied);
    direct.fill(Qt::transparent);
    QImage layered = direct;
    CharacterFigure::StillLayer layer;
    for (int frame = 0; frame < 3; ++frame) {
        for (QImage *picture : { &direct, &layered }) {
            picture->fill(Qt::transparent);
            QPainter painter(picture);
            painter.translate(10, 10);
            if (picture == &direct)
                CharacterFigure::paint(painter, target, *definition, definition->rest);
            else
                CharacterFigure::paintLayered(painter, target, *definition, definition->rest, layer);
        }
        EXPECT_EQ(direct, layered);
    }
    EXPECT_FALSE(layer.holdsPicture());
}

// Talking as a character talks, with the brows and the head's tilt in the steps talkingSteps gives: a step moves
// the head's outline by half a device pixel at most (no pixel of the figure's silhouette changes by more than an
// edge moved that far can change it), most frames change the mouth alone, every pixel that differs between one
// frame and the next lies in the area changedArea gives, and drawing that area alone, with the still parts copied,
// gives the pixels drawing the figure whole there gives; at one and two device pixels a pixel, at the figure's size
// and enlarged.
TEST(CharacterFigure, TalkingInStepsRedrawsTheMouthAloneMostOfTheTimeAndCoversEveryChange)
{
    for (const char *file : { "Benoit.acs", "Birdie.acs" }) {
        const auto definition = CharacterDefinition::load(shipped(file));
        ASSERT_TRUE(definition);
        for (const double size : { 1.0, 1.6 }) {
            for (const qreal ratio : { 1.0, 2.0 }) {
                const std::string where = std::string(file) + " at " + std::to_string(size) + " times its size, "
                    + std::to_string(ratio) + " device pixels a pixel";
                const QRectF target(0, 0, std::round(definition->width * size), std::round(definition->height * size));
                const QSize pixels = (target.size() * ratio).toSize();
                const CharacterFigure::TalkingSteps steps = CharacterFigure::talkingSteps(target, *definition, ratio);
                ASSERT_GT(steps.headTilt, 0);
                ASSERT_GT(steps.brows, 0);
                const auto picture = [&] {
                    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
                    image.setDevicePixelRatio(ratio);
                    image.fill(Qt::transparent);
                    return image;
                };
                const auto whole = [&](const CharacterPose &pose) {
                    QImage image = picture();
                    QPainter painter(&image);
                    CharacterFigure::paint(painter, target, *definition, pose);
                    painter.end();
                    return image;
                };

                // The silhouette's edge moves by half a pixel at most: its alpha changes by at most what half a
                // pixel of an edge covers, far from the full pixel a step twice as large would uncover.
                CharacterPose tilted = definition->rest;
                tilted[P::HeadTilt] += steps.headTilt;
                QImage before = whole(definition->rest);
                const QImage after = whole(tilted);
                int largest = 0;
                for (int y = 0; y < pixels.height(); ++y) {
                    for (int x = 0; x < pixels.width(); ++x)
                        largest = std::max(largest, std::abs(qAlpha(before.pixel(x, y)) - qAlpha(after.pixel(x, y))));
                }
                EXPECT_LE(largest, 190) << where;

                QImage direct = picture();
                QImage layered = picture();
                CharacterFigure::StillLayer layer;
                CharacterPose previous = definition->rest;
                int mouthAlone = 0;
                for (qint64 ms = 40; ms <= 3000; ms += 40) {
                    CharacterPose pose = definition->rest;
                    const double phase = ms / 75.0;
                    pose[P::Mouth] =
                        std::max(pose[P::Mouth], 0.15 + 0.55 * std::abs(std::sin(phase) * std::cos(phase * 0.37)));
                    const CharacterFigure::TalkingSway sway = CharacterFigure::talkingSway(ms);
                    pose[P::Brows] += std::round(sway.brows / steps.brows) * steps.brows;
                    pose[P::HeadTilt] += std::round(sway.headTilt / steps.headTilt) * steps.headTilt;
                    const QRect area =
                        CharacterFigure::changedArea(target, *definition, previous, pose).toAlignedRect();
                    previous = pose;
                    mouthAlone += area.width() * area.height() * 12 < target.width() * target.height() ? 1 : 0;

                    const QImage next = whole(pose);
                    const QRect areaPixels(area.topLeft() * ratio, area.size() * ratio);
                    for (int y = 0; y < pixels.height(); ++y) {
                        for (int x = 0; x < pixels.width(); ++x) {
                            if (before.pixel(x, y) != next.pixel(x, y) && !areaPixels.contains(x, y)) {
                                ADD_FAILURE() << where << ": at " << ms << " ms pixel " << x << ", " << y
                                              << " changed outside the area drawn again";
                                return;
                            }
                        }
                    }
                    before = next;

                    drawFrameBothWays(direct, layered, area, target, *definition, pose, layer);
                    if (direct != layered) {
                        ADD_FAILURE() << where << ": at " << ms << " ms the area drawn with the layer differs";
                        break;
                    }
                }
                // The larger the figure is in device pixels, the finer the steps and the more often the head moves.
                if (size == 1.0 && ratio == 1.0)
                    EXPECT_GT(mouthAlone, 3000 / 40 / 2) << where;
                else
                    EXPECT_GT(mouthAlone, 0) << where;
            }
        }
    }
}

// A figure that shows nothing (a Show's first frame, grown from nothing) leaves every pixel as it was, over a
// transparent window and over one that shows something alike, so the window need not draw it; a figure a little
// larger shows.
TEST(CharacterFigure, AFigureThatShowsNothingLeavesEveryPixelAsItWas)
{
    for (const char *file : { "Benoit.acs", "Birdie.acs" }) {
        const auto definition = CharacterDefinition::load(shipped(file));
        ASSERT_TRUE(definition);
        const QSize size(definition->width, definition->height);
        const QRectF target(QPointF(), size);
        const CharacterAnimation *show = definition->animation(QStringLiteral("Show"));
        ASSERT_NE(show, nullptr);
        CharacterPose grownFrom = definition->rest;
        grownFrom[P::Scale] = 0;
        QImage painted(size, QImage::Format_ARGB32_Premultiplied);
        painted.fill(Qt::transparent);
        for (int y = 0; y < painted.height(); y += 3) {
            for (int x = 0; x < painted.width(); ++x)
                painted.setPixel(x, y, qRgba(x & 0xFF, y & 0xFF, 90, 0xFF));
        }
        QImage transparent(size, QImage::Format_ARGB32_Premultiplied);
        transparent.fill(Qt::transparent);
        for (const double scale : { 0.0, 0.004, 0.01, 0.011, 0.02 }) {
            for (const CharacterPose &start : { grownFrom, show->poseAt(grownFrom, 0), definition->rest }) {
                CharacterPose pose = start;
                pose[P::Scale] = scale;
                EXPECT_EQ(CharacterFigure::showsNothing(pose), scale <= 0.01) << file << " at " << scale;
                if (!CharacterFigure::showsNothing(pose))
                    continue;
                for (const QImage &before : { transparent, painted }) {
                    QImage after = before;
                    QPainter painter(&after);
                    CharacterFigure::paint(painter, target, *definition, pose);
                    painter.end();
                    EXPECT_EQ(after, before) << file << " at " << scale;
                }
            }
        }
        CharacterPose shows = grownFrom;
        shows[P::Scale] = 0.05;
        QImage drawn = transparent;
        QPainter painter(&drawn);
        CharacterFigure::paint(painter, target, *definition, shows);
        painter.end();
        EXPECT_NE(drawn, transparent) << file;
    }
}

} // namespace
