#pragma once

#include <functional>

// Drawing a character's picture on the pool's thread: drawn on the window's thread, Qt's raster engine hands the
// spans of every larger shape to that same thread and waits for them, a thread switch for each shape.
namespace PoolDrawing {

// Runs draw on the pool's thread and waits until it is done; false (draw not run) when the pool stays busy with other
// work. The pool's one thread is most often only returning from the drawing before (the other character's frame, drawn
// in the same turn of the event loop): for that, it is tried again for a moment.
bool drawAndWait(const std::function<void()> &draw);

} // namespace PoolDrawing
