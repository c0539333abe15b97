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
        pose[P::Brows] += 0.15 * std::sin(ms / 400.0);
        pose[P::HeadTilt] += 2.5 * std::sin(ms / 650.0);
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
                for (QImage *picture : { &direct, &layered }) {
                    QPainter painter(picture);
                    painter.setClipRegion(QRegion(area));
                    painter.setCompositionMode(QPainter::CompositionMode_Source);
                    painter.fillRect(target, Qt::transparent);
                    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
                    if (picture == &direct)
                        CharacterFigure::paint(painter, target, *definition, pose);
                    else
                        CharacterFigure::paintLayered(painter, target, *definition, pose, layer);
                }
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

} // namespace
