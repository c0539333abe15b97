#pragma once

#include <QString>

class QApplication;

// What the preview programs share: they put a window up and save a picture of the whole screen for checking it by
// eye under a virtual display.

// The file named after --screenshot on the command line, empty when there is none.
QString screenshotArgument();

// With a file: lets the windows settle for delayMs, saves a picture of the whole screen there and quits; returns the
// event loop's result. Without a file: returns 0 at once.
int saveScreenThenQuit(QApplication &app, const QString &file, int delayMs = 1500);
