#include "recording/RecordingWindows.h"

#include "mainwindow/MainServices.h"
#include "mainwindow/frmMarvolen.h"
#include "platform/QtFileChooser.h"
#include "platform/characters/Character.h"
#include "recording/MainWindowRepeatAfterHost.h"
#include "recording/RecordingDevice.h"
#include "recording/frmConvert2MP3.h"
#include "recording/frmRecord.h"
#include "recording/frmRecordFile2MP3.h"
#include "recording/frmText2MP3.h"
#include "startup/Settings.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

// Shows an output folder, when the desktop can.
std::function<void(const QString &)> folderOpener(const RecordingDesktop &desktop)
{
    return [open = desktop.openFolder](const QString &folder) {
        if (open)
            open(folder);
    };
}

} // namespace

namespace RecordingWindows {

void openRepeatAfter(const RecordingDesktop &desktop)
{
    frmMarvolen &main = form<frmMarvolen>();
    // Host and device live as long as the window.
    struct Owned
    {
        Owned(const FloatingWindowServices &window, const MainServices &program)
            : host(*window.session, *window.playback, *window.characters, window.placement->holds(), program.clips)
            , device(RecordingDevice::create(*program.mixer))
        { }
        MainWindowRepeatAfterHost host;
        std::unique_ptr<RecordingDevice> device;
    };
    auto owned = std::make_shared<Owned>(main.windowServices(), main.services());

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

void openSceneToMp3(const RecordingDesktop &desktop)
{
    frmConvert2MP3::open([&desktop] {
        frmMarvolen &main = form<frmMarvolen>();
        const FloatingWindowServices window = main.windowServices();
        StudySession &scenes = *window.session;
        frmConvert2MP3::Services services;
        services.characters = window.characters;
        services.session = window.session;
        services.playback = window.playback;
        services.holder = &window.placement->holds();
        services.library = LibraryTree::sources(scenes);
        services.voiceText = &scenes.cnVoiceText();
        services.voiceTextDataOld = scenes.VoiceTextDataOld();
        if (SoundMixer *mixer = main.services().mixer)
            services.recorder = std::make_shared<SceneRecorder>(*mixer);
        services.homePage = Settings::readOrDefault(Settings::HomePage);
        services.openFolder = folderOpener(desktop);
        return services;
    });
}

void openTextToMp3(const RecordingDesktop &desktop)
{
    frmText2MP3::showWindow([&desktop] {
        frmMarvolen &main = form<frmMarvolen>();
        const FloatingWindowServices window = main.windowServices();
        StudySession &scenes = *window.session;
        Text2Mp3Services services;
        services.holds = &window.placement->holds();
        services.characters = window.characters;
        services.voice = main.services().newVoice();
        services.library = LibraryTree::sources(scenes);
        services.voiceTextDataOld = scenes.VoiceTextDataOld();
        services.openFolder = folderOpener(desktop);
        return services;
    });
}

void placeCharactersInBottomCorners(Character *first, Character *second)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    if (second) {
        second->setLeft(area.left());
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
