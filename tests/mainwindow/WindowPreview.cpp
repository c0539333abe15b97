// Starts the main window over the starter library (as the main window's tests do), puts one sentence on the
// floating window in a chosen state and saves a picture of the screen around it, for checking the window by eye
// under a virtual display:
//   window_preview --screenshot <file> [--state sentence|english|long|endless|toolbar|parked|paused] [--zoom <n>]
//                  [--english <sentence> [--chinese <translation>]]
#include "mainwindow/MainWindowFixture.h"
#include "platform/Timer.h"
#include "shell/CommandMenuWindow.h"

#include <QAction>
#include <QApplication>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

namespace {

using Preview = MainWindowPreview;

QString argument(const QStringList &args, const QString &name, const QString &fallback)
{
    const qsizetype at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args.at(at + 1) : fallback;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    const QString file = argument(args, QStringLiteral("--screenshot"), QString());
    const QString state = argument(args, QStringLiteral("--state"), QStringLiteral("sentence"));
    const int zoom = argument(args, QStringLiteral("--zoom"), QStringLiteral("2")).toInt();
    // --part <pixels> [--from <pixels>]: only that much of the window, from that far into it.
    const int part = argument(args, QStringLiteral("--part"), QStringLiteral("0")).toInt();
    const int from = argument(args, QStringLiteral("--from"), QStringLiteral("0")).toInt();

    Preview preview;
    preview.SetUp();
    frmMarvolen &main = preview.start();
    main.session().stopCycle();
    inside(main).tmrAutoHide->setEnabled(false);
    CommandMenuWindow &about = form<CommandMenuWindow>();
    about.switches().set(StudySwitches::ShowPhonetics, state != QLatin1String("english"));
    main.session().setShowTranslation(state != QLatin1String("english"));
    if (state == QLatin1String("toolbar"))
        inside(main).cmdExpand_Click();
    QString english = QStringLiteral("Excuse me, could you tell me the way to the station?");
    QString chinese = QStringLiteral("劳驾，您能告诉我去车站的路吗？");
    if (state == QLatin1String("long")) {
        english = QStringLiteral("If you have any questions about the timetable, please ask the young woman at the "
                                 "information desk.");
        chinese = QStringLiteral("如果您对时刻表有任何疑问，请询问问讯处的那位年轻女士。");
    } else if (state == QLatin1String("endless")) {
        english = QStringLiteral("If you have any questions about the timetable, please do not hesitate to ask the "
                                 "young woman at the information desk near the main entrance of the station.");
        chinese = QStringLiteral("如果您对时刻表有任何疑问，请随时询问车站正门附近问讯处的那位年轻女士。");
    }
    // --english <sentence> [--chinese <translation>]: that sentence instead, in the chosen state.
    if (args.contains(QStringLiteral("--english"))) {
        english = argument(args, QStringLiteral("--english"), english);
        chinese = argument(args, QStringLiteral("--chinese"), QString());
    }
    main.DisplaySentence(english, chinese);
    if (state == QLatin1String("paused"))
        about.mnuPause_Click();
    if (state == QLatin1String("parked")) {
        main.HideWindow();
        inside(main).tmrFlash_Timer(); // the blink's yellow phase
    }

    int result = 0;
    if (!file.isEmpty()) {
        QTimer::singleShot(1500, &app, [&app, &main, file, zoom, part, from] {
            if (QScreen *screen = QGuiApplication::primaryScreen()) {
                QRect around = main.frameGeometry().adjusted(-12, -12, 12, 12).intersected(screen->geometry());
                if (part > 0)
                    around = QRect(around.x() + from, around.y(), part, around.height());
                QPixmap shot = screen->grabWindow(0, around.x(), around.y(), around.width(), around.height());
                if (zoom > 1)
                    shot = shot.scaled(shot.size() * zoom, Qt::KeepAspectRatio, Qt::FastTransformation);
                shot.save(file);
            }
            app.quit();
        });
        result = app.exec();
    }
    preview.TearDown();
    return result;
}
