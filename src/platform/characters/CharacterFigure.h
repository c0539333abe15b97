#pragma once

#include "platform/characters/CharacterDefinition.h"

#include <QRectF>

class QPainter;

// Draws a character's figure in a pose with vector shapes, so it stays crisp at any size.
namespace CharacterFigure {

// Paints the figure into target, keeping its proportions, standing on target's bottom edge.
void paint(QPainter &painter, const QRectF &target, const CharacterDefinition &definition, const CharacterPose &pose);

// The part of target that differs between the figure drawn in one pose and in another: empty when the poses are the
// same, the face alone when only the face changed (eyes, brows, mouth, smile, blush), a person's head in both poses
// when the head turned or tilted as well (as it does while talking), else the whole of target.
QRectF changedArea(
    const QRectF &target, const CharacterDefinition &definition, const CharacterPose &from, const CharacterPose &to);

} // namespace CharacterFigure
