#pragma once

#include "platform/characters/CharacterDefinition.h"

#include <QRectF>

class QPainter;

// Draws a character's figure in a pose with vector shapes, so it stays crisp at any size.
namespace CharacterFigure {

// Paints the figure into target, keeping its proportions, standing on target's bottom edge.
void paint(QPainter &painter, const QRectF &target, const CharacterDefinition &definition, const CharacterPose &pose);

} // namespace CharacterFigure
