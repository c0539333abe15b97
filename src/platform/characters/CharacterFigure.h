#pragma once

#include "platform/characters/CharacterDefinition.h"

#include <QImage>
#include <QRectF>
#include <QRegion>

#include <optional>

class QPainter;

// Draws a character's figure in a pose with vector shapes, so it stays crisp at any size.
namespace CharacterFigure {

// Paints the figure into target, keeping its proportions, standing on target's bottom edge.
void paint(QPainter &painter, const QRectF &target, const CharacterDefinition &definition, const CharacterPose &pose);

// Whether the figure in pose leaves every pixel as it was: grown from nothing (a Show's first frame), it has no size
// and its shadow no shade.
bool showsNothing(const CharacterPose &pose);

// The parts of a figure that stay where they are while its arms, wings, face or head move: the shadow, a person's
// legs and body, a bird's feet, tail, crest and body. Kept as a picture and copied, instead of drawn shape by shape,
// for as long as they stand still. One per figure drawn: it remembers the last frame's still parts.
class StillLayer
{
public:
    // Whether the layer holds a picture (for tests).
    bool holdsPicture() const { return m_pictureKey.has_value(); }

private:
    friend void paintLayered(
        QPainter &, const QRectF &, const CharacterDefinition &, const CharacterPose &, StillLayer &);
    struct Key
    {
        QRectF target;
        QSize pixels;
        qreal ratio = 1;
        double bodyY = 0;
        double lean = 0;
        double scale = 0;
        double headTilt = 0;
        bool operator==(const Key &) const = default;
    };
    std::optional<Key> m_lastKey; // the still parts of the last frame drawn
    std::optional<Key> m_pictureKey; // the still parts the picture shows
    QImage m_picture;
    // Within the area last drawn again: the still parts with the moving parts drawn before the mouth over them, in
    // a pose that differs from the next one's in the mouth alone while a figure talks.
    struct FaceKey
    {
        Key still;
        CharacterPose pose; // with the mouth closed
        QRegion area;
        bool operator==(const FaceKey &) const = default;
    };
    std::optional<FaceKey> m_lastFaceKey; // the face of the last frame drawn over part of the figure
    std::optional<FaceKey> m_faceKey; // the face the picture shows
    QImage m_face;
};

// As paint(), pixel for pixel, into a picture (QImage::Format_ARGB32_Premultiplied) that is transparent wherever
// the painter may draw, with the painter untransformed. Still parts that stand as they stood in the last frame are
// copied from layer (drawn into it once, the second frame in a row they stand still); otherwise they are drawn.
// When the painter is clipped to the same area as in the last frame and the pose differs from that frame's in the
// mouth alone (talking), all but the mouth is copied from layer too and only the mouth is drawn.
void paintLayered(QPainter &painter,
    const QRectF &target,
    const CharacterDefinition &definition,
    const CharacterPose &pose,
    StillLayer &layer);

// The part of target that differs between the figure drawn in one pose and in another: empty when the poses are the
// same, the mouth (or beak) alone when only it opened or closed, the face alone when only the face changed (eyes,
// brows, mouth, smile, blush), a person's head in both poses when the head turned or tilted as well, else the whole
// of target.
QRectF changedArea(
    const QRectF &target, const CharacterDefinition &definition, const CharacterPose &from, const CharacterPose &to);

// The steps the head's tilt (degrees) and the brows move by while a figure talks, for the figure drawn into target
// at ratio device pixels a pixel, at its normal size (a pose's Scale of 1; a figure grown larger than that moves a
// little more a step): a step moves no point of the head's outline, and no brow, by more than half a device pixel,
// too little for anyone to see it jump. Frames in which neither reaches its next step change the mouth alone.
struct TalkingSteps
{
    double headTilt = 0;
    double brows = 0;
};
TalkingSteps talkingSteps(const QRectF &target, const CharacterDefinition &definition, qreal ratio);

// How far the brows and the head's tilt (degrees) have swayed from the pose elapsedMs after the figure began to talk:
// slowly, the brows by up to 0.15 either way and the head by up to 2.5 degrees, each to and fro in a few seconds.
// Added to the pose in the steps talkingSteps gives.
struct TalkingSway
{
    double headTilt = 0;
    double brows = 0;
};
TalkingSway talkingSway(qint64 elapsedMs);

} // namespace CharacterFigure
