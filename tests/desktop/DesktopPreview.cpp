// Shows the wallpaper dialog over small sample libraries, with a sample picture as the learner's wallpaper and a
// text chosen, and saves a picture of the whole screen, for checking the dialog by eye under a virtual display:
//   desktop_preview --screenshot <file> [--english-only]
#include "DesktopFixture.h"
#include "desktop/DesktopSettings.h"
#include "desktop/frmDesktopEnglish.h"
#include "startup/ModPublic.h"
#include "support/FakeWallpaperService.h"
#include "support/ScreenshotProgram.h"
#include "support/TempDataFolder.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QScreen>
#include <QTimer>

namespace {

// A landscape: sky, sun, hills.
QImage samplePicture()
{
    QImage picture(1280, 800, QImage::Format_RGB32);
    QPainter painter(&picture);
    QLinearGradient sky(0, 0, 0, 800);
    sky.setColorAt(0, QColor(70, 130, 200));
    sky.setColorAt(0.6, QColor(250, 200, 140));
    painter.fillRect(picture.rect(), sky);
    QRadialGradient sun(960, 260, 90);
    sun.setColorAt(0, QColor(255, 250, 210));
    sun.setColorAt(1, QColor(255, 210, 120, 0));
    painter.setBrush(sun);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPoint(960, 260), 90, 90);
    painter.setBrush(QColor(60, 120, 70));
    painter.drawEllipse(QRect(-200, 520, 900, 600));
    painter.setBrush(QColor(40, 95, 60));
    painter.drawEllipse(QRect(500, 560, 1100, 600));
    return picture;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    const QString file = screenshotArgument();

    TempDataFolder data;
    DesktopLibraries libraries;
    const QString picture = data.filePath(QStringLiteral("wallpaper.png"));
    samplePicture().save(picture);
    FakeWallpaperService wallpaper;
    wallpaper.path = picture;
    if (QScreen *screen = QGuiApplication::primaryScreen())
        wallpaper.screen = screen->size();

    Settings::write(Settings::LastDesktopScene, DesktopLibraries::Greetings);
    Settings::write(Settings::DesktopShowChinese, args.contains(QStringLiteral("--english-only")) ? "0" : "1");
    Settings::write(Settings::DesktopFontColor, QString::number(0xFFFFFF));
    Settings::write(Settings::AutoChangeDesktopEnglish, QStringLiteral("0"));

    DesktopEnglishServices services;
    services.library = libraries.sources();
    services.wallpaper = &wallpaper;
    auto *dialog = new frmDesktopEnglish(services);
    dialog->load();
    dialog->move(60, 60);
    dialog->show();

    const int result = saveScreenThenQuit(app, file);
    dialog->Unload();
    return result;
}
