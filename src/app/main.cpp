#include "mainwindow/frmMarvolen.h"
#include "platform/DataFolder.h"
#include "platform/Prompt.h"
#include "platform/SingleInstance.h"
#include "startup/ModPublic.h"

#include <QApplication>
#include <QFileInfo>
#include <QScreen>
#include <QTimer>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Marvolen"));
    QApplication::setQuitOnLastWindowClosed(false);

    QStringList args = QApplication::arguments().mid(1);
    // --self-test: start, show the window and quit after half a second (the smoke test).
    const bool selfTest = args.removeAll(QStringLiteral("--self-test")) > 0;
    // --screenshot <file>: save a picture of the whole screen two seconds after start, then quit (for checking
    // the windows by eye under a virtual display).
    QString screenshotFile;
    if (const qsizetype i = args.indexOf(QStringLiteral("--screenshot")); i >= 0 && i + 1 < args.size()) {
        screenshotFile = args.at(i + 1);
        args.remove(i, 2);
    }

    if (QFileInfo::exists(QStringLiteral(MARVOLEN_SHARE_DIR_BUILD)))
        DataFolder::setSharePath(QStringLiteral(MARVOLEN_SHARE_DIR_BUILD));

    SingleInstance instance;
    const QString commandLine = args.join(QLatin1Char(' '));
    if (instance.isFirst()) {
        QString error;
        if (!DataFolder::layOut(&error)) {
            MsgBox(error, MsgBoxStyle::Critical, QStringLiteral("Marvolen-错误提示"));
            return 1;
        }
    }
    const bool goesOn = ModPublic::Main(commandLine, !instance.isFirst(), [] {
        form<frmMarvolen>().show();
        return true;
    });
    if (!goesOn)
        return 0;
    QObject::connect(&form<frmMarvolen>(), &QObject::destroyed, &app, &QApplication::quit);
    if (selfTest)
        QTimer::singleShot(500, &app, &QApplication::quit);
    if (!screenshotFile.isEmpty()) {
        QTimer::singleShot(2000, &app, [&app, screenshotFile] {
            if (QScreen *screen = QGuiApplication::primaryScreen())
                screen->grabWindow(0).save(screenshotFile);
            app.quit();
        });
    }
    return app.exec();
}
