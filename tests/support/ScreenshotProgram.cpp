/*
 * Finds the picture's file name on the command line and, if given one, grabs the primary screen
 * from a one-shot timer, which needs the event loop started here.
 */
#include "support/ScreenshotProgram.h"

#include <QApplication>
#include <QScreen>
#include <QStringList>
#include <QTimer>

QString screenshotArgument()
{
    const QStringList args = QApplication::arguments();
    const qsizetype at = args.indexOf(QStringLiteral("--screenshot"));
    // A --screenshot with nothing after it counts as absent.
    return at >= 0 && at + 1 < args.size() ? args.at(at + 1) : QString();
}

int saveScreenThenQuit(QApplication &app, const QString &file, int delayMs)
{
    if (file.isEmpty())
        return 0;
    QTimer::singleShot(delayMs, &app, [&app, file] {
        if (QScreen *screen = QGuiApplication::primaryScreen())
            screen->grabWindow(0).save(file);
        app.quit();
    });
    return app.exec();
}
