#include "recording/RecordingWindows.h"

#include "mainwindow/MainServices.h"
#include "mainwindow/frmMarvolen.h"
#include "platform/QtFileChooser.h"
#include "recording/MainWindowRepeatAfterHost.h"
#include "recording/RecordingDevice.h"
#include "recording/frmRecord.h"
#include "recording/frmRecordFile2MP3.h"

#include <QGuiApplication>
#include <QScreen>

namespace RecordingWindows {

void openRepeatAfter(const RecordingDesktop &desktop)
{
    frmMarvolen &main = form<frmMarvolen>();
    // Host and device live as long as the window.
    struct Owned
    {
        explicit Owned(frmMarvolen &window)
            : host(window)
            , device(RecordingDevice::create(*window.services().mixer))
        { }
        MainWindowRepeatAfterHost host;
        std::unique_ptr<RecordingDevice> device;
    };
    auto owned = std::make_shared<Owned>(main);

    frmRecord::Services services;
    services.host = &owned->host;
    services.device = owned->device.get();
    services.openFolder = desktop.openFolder;
    services.openJoiner = [desktop](const QString &folder) {
        openJoiner(desktop, folder);
    };
    services.keepAlive = owned;
    frmRecord::open(services);
}

void openJoiner(const RecordingDesktop &desktop, const QString &initialFolder)
{
    static QtFileChooser chooser;
    frmRecordFile2MP3::Services services;
    services.holder = &form<frmMarvolen>().holds();
    services.files = &chooser;
    services.desktop = desktop;
    frmRecordFile2MP3 &window = frmRecordFile2MP3::open(services);
    if (!initialFolder.isEmpty())
        window.setInitialFolder(initialFolder);
}

void centreOnScreen(QWidget *window)
{
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        window->move(area.center() - QPoint(window->width() / 2, window->height() / 2));
    }
}

} // namespace RecordingWindows
