// Shows the splash window, the version window, the tips window or the command menu and saves a picture of the
// whole screen, for checking them by eye under a virtual display:
//   shell_preview --show splash|version|tips|menu --screenshot <file>
#include "shell/frmAbout.h"
#include "shell/frmSplash.h"
#include "shell/frmTips.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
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

    if (which == QLatin1String("menu")) {
        // The menu as the learner sees it after a typical start, with the music submenu open.
        frmAbout &about = form<frmAbout>();
        for (const char *tune : { "auld_lang_syne.mid", "ode_to_joy.mid", "twinkle_twinkle_little_star.mid" })
            about.addMusicItem(QString::fromLatin1(tune));
        about.mnuDynamic[0]->setVisible(false);
        about.mnuDynamic[2]->setChecked(true);
        about.mnuSequencePlayMusic->setChecked(true);
        about.mnuReadAloud->setChecked(true);
        about.mnuDispYinBiao->setChecked(true);
        about.mnuDispLocal->setChecked(true);
        about.mnuPopUp->popup(QPoint(40, 40));
        QTimer::singleShot(300, &about, [&about] {
            about.mnuPopUp->setActiveAction(about.mnuMusic->menuAction());
            about.mnuMusic->popup(
                about.mnuPopUp->actionGeometry(about.mnuMusic->menuAction()).topRight() + about.mnuPopUp->pos());
            QTimer::singleShot(300, &about, [&about] {
                about.mnuMusic->setActiveAction(about.mnuSetMusic->menuAction());
                about.mnuSetMusic->popup(
                    about.mnuMusic->actionGeometry(about.mnuSetMusic->menuAction()).topRight() + about.mnuMusic->pos());
            });
        });
    } else if (which == QLatin1String("tips")) {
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
