/*
 * Positions characters and windows on the primary screen, and does nothing when there is none.
 * Characters use the full screen area, windows the area left free by panels.
 */
#include "recording/RecordingWindows.h"

#include "platform/characters/Character.h"

#include <QGuiApplication>
#include <QScreen>

namespace RecordingWindows {

void placeCharactersInBottomCorners(Character *first, Character *second)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    if (second) {
        second->setLeft(area.left());
        // bottom() is the last row inside the area, hence the 1: with rows 0 to 1079 and a height
        // of 200, the top is 880.
        second->setTop(area.bottom() + 1 - second->Height());
    }
    if (first) {
        first->setLeft(area.right() + 1 - first->Width());
        first->setTop(area.bottom() + 1 - first->Height());
    }
}

void centreOnScreen(QWidget *window)
{
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        window->move(area.center() - QPoint(window->width() / 2, window->height() / 2));
    }
}

} // namespace RecordingWindows
