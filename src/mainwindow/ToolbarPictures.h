#pragma once

#include <QPixmap>

// The pictures of the floating window, drawn for any screen scale: the six toolbar buttons and the symbol that
// opens the command menu.
namespace ToolbarPictures {

enum class Picture
{
    PreviousScene,
    NextScene,
    PreviousSentence,
    NextSentence,
    Play,
    Pause,
    Symbol
};

// A square picture sizePixels logical pixels wide, sharp at the given device pixel ratio.
QPixmap draw(Picture picture, int sizePixels, qreal devicePixelRatio = 1.0);

} // namespace ToolbarPictures
