#pragma once

#include <QString>

#include <functional>

class Character;
class QWidget;

// What the recording windows need of the desktop and of the command menu, which the menu hands them when it opens
// them (the menu's own layer owns these services).
struct RecordingDesktop
{
    // Opens a folder in the file manager, or a file with its program (the joined recording plays in the desktop's
    // player).
    std::function<bool(const QString &)> openFolder;
    std::function<bool(const QString &)> openFile;
    // Pauses the main window's sentence cycle unless a pause is already set; true when this call set it. Ends a
    // pause when one is set: only the window that set a pause ends it, never one the learner set.
    std::function<bool()> pauseCycle;
    std::function<void()> resumePausedCycle;
};

namespace RecordingWindows {

// Puts the second character into the bottom-left corner of the screen and the first into the bottom-right one,
// out of the way of a window in the middle.
void placeCharactersInBottomCorners(Character *first, Character *second);

// Places a window in the middle of the screen, clear of the floating window at the top, whatever the window
// manager (or none) would choose.
void centreOnScreen(QWidget *window);

} // namespace RecordingWindows
