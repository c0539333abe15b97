// Shows the splash window, the version window or the tips window and saves a picture of the whole screen, for
// checking them by eye under a virtual display:
//   shell_preview --show splash|version|tips --screenshot <file>
#include "shell/frmSplash.h"
#include "shell/frmTips.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    const qsizetype showAt = args.indexOf(QStringLiteral("--show"));
    const QString which = showAt >= 0 && showAt + 1 < args.size() ? args.at(showAt + 1) : QStringLiteral("splash");
    const qsizetype shotAt = args.indexOf(QStringLiteral("--screenshot"));
    const QString file = shotAt >= 0 && shotAt + 1 < args.size() ? args.at(shotAt + 1) : QString();

    if (which == QLatin1String("tips")) {
        frmTips &tips = form<frmTips>();
        tips.show();
        tips.cmdNext_Click();
        tips.cmdNext_Click();
        tips.cmdNext_Click();
    } else {
        frmSplash &splash = form<frmSplash>();
        splash.show();
        if (which == QLatin1String("version")) {
            // The pointer resting on the home page link.
            splash.lblHttp_MouseMove(200, 120);
        }
    }
    if (!file.isEmpty()) {
        QTimer::singleShot(1500, &app, [&app, file] {
            if (QScreen *screen = QGuiApplication::primaryScreen())
                screen->grabWindow(0).save(file);
            app.quit();
        });
    }
    return app.exec();
}
