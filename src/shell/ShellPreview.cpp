// Shows the splash window, the version window, the tips window or the command menu and saves a picture of the
// whole screen, for checking them by eye under a virtual display:
//   shell_preview --show splash|version|tips|menu|config|config-colour --screenshot <file>
#include "platform/QtChinese.h"
#include "shell/CommandMenuWindow.h"
#include "shell/frmConfig.h"
#include "shell/frmSplash.h"
#include "shell/frmTips.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QScreen>
#include <QTimer>

namespace {

// The menu as the learner sees it after a typical start, with the music submenu open.
void showMenu()
{
    CommandMenuWindow &about = form<CommandMenuWindow>();
    for (const char *tune : { "auld_lang_syne.mid", "ode_to_joy.mid", "twinkle_twinkle_little_star.mid" })
        about.addMusicItem(QString::fromLatin1(tune));
    about.musicItems()[0]->setVisible(false);
    about.musicItems()[2]->setChecked(true);
    for (StudySwitches::Switch on : { StudySwitches::SequenceMusic,
             StudySwitches::ReadAloud,
             StudySwitches::ShowPhonetics,
             StudySwitches::ShowTranslation })
        about.switches().set(on, true);
    QMenu *popUp = about.findChild<QMenu *>(QStringLiteral("mnuPopUp"));
    popUp->popup(QPoint(40, 40));
    QMenu *music = about.findChild<QMenu *>(QStringLiteral("mnuMusic"));
    QMenu *tunes = about.findChild<QMenu *>(QStringLiteral("mnuSetMusic"));
    QTimer::singleShot(300, &about, [&about, popUp, music, tunes] {
        popUp->setActiveAction(music->menuAction());
        music->popup(popUp->actionGeometry(music->menuAction()).topRight() + popUp->pos());
        QTimer::singleShot(300, &about, [music, tunes] {
            music->setActiveAction(tunes->menuAction());
            tunes->popup(music->actionGeometry(tunes->menuAction()).topRight() + music->pos());
        });
    });
}

// A control of a window, found by its object name.
template <typename T> T *control(const QObject &window, const char *name)
{
    return window.findChild<T *>(QString::fromLatin1(name));
}

// The settings dialog as after a typical start: the starter scenes listed, the defaults in place; with
// withColourChooser, the colour chooser a click on the background swatch opens.
void showConfig(bool withColourChooser)
{
    frmConfig &config = form<frmConfig>();
    auto *lstBigScene = control<QListWidget>(config, "lstBigScene");
    auto *lstSmallScene = control<QListWidget>(config, "lstSmallScene");
    auto *cmbCharacter1 = control<QComboBox>(config, "cmbCharacter1");
    auto *cmbCharacter2 = control<QComboBox>(config, "cmbCharacter2");
    {
        const QSignalBlocker blocker(lstBigScene);
        lstBigScene->addItems({ QStringLiteral("英语九百句"),
            QStringLiteral("真人语音\\英语九百句英音"),
            QStringLiteral("课文\\初一课文"),
            QStringLiteral("自定义\\Dorvan经典口号") });
        lstBigScene->setCurrentRow(0);
    }
    lstSmallScene->addItems({ QStringLiteral("全部"),
        QStringLiteral("问候语"),
        QStringLiteral("感谢与道歉"),
        QStringLiteral("日常用语1"),
        QStringLiteral("日常用语2") });
    lstSmallScene->setCurrentRow(1);
    for (QComboBox *box : { cmbCharacter1, cmbCharacter2 })
        box->addItems({ QStringLiteral("Benoit.acs"), QStringLiteral("Birdie.acs") });
    cmbCharacter1->setCurrentIndex(0);
    cmbCharacter2->setCurrentIndex(1);
    for (const char *name :
        { "chkCartoon", "chkReadEnglish", "chkDisplayLocal", "chkSaveWhileExit", "chkAutoDetectVersion" })
        control<QCheckBox>(config, name)->setChecked(true);
    config.cmdReset_Click();
    config.show();
    if (withColourChooser)
        QTimer::singleShot(200, &config, [&config] {
            config.lblBackColor_Click();
        });
}

// The tips window at its fourth tip.
void showTips()
{
    frmTips &tips = form<frmTips>();
    tips.show();
    tips.cmdNext_Click();
    tips.cmdNext_Click();
    tips.cmdNext_Click();
}

// The splash; as the version window, with the pointer resting on the home page link.
void showSplash(bool asVersionWindow)
{
    frmSplash &splash = form<frmSplash>();
    splash.show();
    if (asVersionWindow)
        splash.lblHttp_MouseMove(200, 120);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    installQtChineseTexts();
    const QStringList args = QApplication::arguments();
    const qsizetype showAt = args.indexOf(QStringLiteral("--show"));
    const QString which = showAt >= 0 && showAt + 1 < args.size() ? args.at(showAt + 1) : QStringLiteral("splash");
    const qsizetype shotAt = args.indexOf(QStringLiteral("--screenshot"));
    const QString file = shotAt >= 0 && shotAt + 1 < args.size() ? args.at(shotAt + 1) : QString();

    if (which == QLatin1String("menu"))
        showMenu();
    else if (which == QLatin1String("config") || which == QLatin1String("config-colour"))
        showConfig(which == QLatin1String("config-colour"));
    else if (which == QLatin1String("tips"))
        showTips();
    else
        showSplash(which == QLatin1String("version"));
    if (!file.isEmpty()) {
        QTimer::singleShot(1500, &app, [&app, file] {
            if (QScreen *screen = QGuiApplication::primaryScreen())
                screen->grabWindow(0).save(file);
            app.quit();
        });
    }
    return app.exec();
}
