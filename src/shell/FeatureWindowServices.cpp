/*
 * Gathers, for the reading, dictation, desktop, editing, recording and conversion windows, the
 * parts of the running program that they work on. Each function takes the main window, copies the
 * pointers it needs from its services into a fresh struct and returns that by value; the struct
 * mostly borrows objects owned elsewhere. What a window needs beyond these, such as file choosers,
 * a clipboard or a recording host, is created here, either as a function static or under shared
 * ownership, so that it outlives the call.
 */
#include "shell/FeatureWindowServices.h"

#include "mainwindow/LibraryTree.h"
#include "mainwindow/MainServices.h"
#include "mainwindow/frmMarvolen.h"
#include "platform/Clipboard.h"
#include "platform/QtFileChooser.h"
#include "platform/characters/Character.h"
#include "reader/ReaderFields.h"
#include "recording/MainWindowRepeatAfterHost.h"
#include "recording/RecordingDevice.h"
#include "startup/Settings.h"

#include <QPointer>

namespace {

// Shows an output folder, when the desktop can.
std::function<void(const QString &)> folderOpener(const RecordingDesktop &desktop)
{
    // The opener is captured by copy, so the result does not depend on the desktop struct staying
    // alive. The returned function can be called even when the desktop has no opener; it then does
    // nothing.
    return [open = desktop.openFolder](const QString &folder) {
        if (open)
            open(folder);
    };
}

} // namespace

namespace FeatureWindowServices {

ReaderServices reader(frmMarvolen &main)
{
    // This local copy ends with the function. The address of holds() taken below stays good
    // because it is reached through the placement pointer and does not lie inside the copy;
    // placement must therefore be set.
    const FloatingWindowServices window = main.windowServices();
    ReaderServices services;
    services.session = window.session;
    services.playback = window.playback;
    services.characters = window.characters;
    services.holds = &window.placement->holds();
    // The fields live with the main window, which lasts the whole run.
    services.fields = &ReaderFields::of(main);
    return services;
}

DictationServices dictation(frmMarvolen &main)
{
    DictationServices services;
    const FloatingWindowServices window = main.windowServices();
    services.session = window.session;
    services.playback = window.playback;
    services.characters = window.characters;
    services.placement = window.placement;
    services.display = window.display;
    services.holder = &window.placement->holds();
    return services;
}

DesktopEnglishServices desktopEnglish(frmMarvolen &main)
{
    StudySession &library = main.session();
    DesktopEnglishServices services;
    // Filled by position, so the order must match the fields of the library struct: three
    // addresses, then the old-data value as it stands at this moment.
    services.library = { &library.cnMain(), &library.cnVoiceText(), &library.cnMyText(), library.VoiceTextDataOld() };
    services.holder = &main.holds();
    return services;
}

frmDesktopEnglish &desktopEnglishWindow(frmMarvolen &main)
{
    // The services are gathered inside the factory, so they are built only when it runs.
    return loadForm<frmDesktopEnglish>([&main] {
        return new frmDesktopEnglish(desktopEnglish(main));
    });
}

EditorServices editor(frmMarvolen &main)
{
    // Static because the struct keeps bare pointers to them: both are made on the first call,
    // shared by later calls and last until the program ends.
    static QtFileChooser files;
    static QtClipboard clipboard;
    const FloatingWindowServices window = main.windowServices();
    EditorServices services;
    services.holder = &window.placement->holds();
    services.library = &window.session->cnMyText();
    services.files = &files;
    services.clipboard = &clipboard;
    // The editor may close after the floating window has gone: then there are no characters to ask.
    services.characters = [characters = window.characters,
                              floatingWindow = QPointer<QObject>(&main)]() -> std::array<Character *, 2> {
        // QPointer turns null when the main window is destroyed, so this test must come before the
        // captured raw characters pointer is used. Callers have to accept a pair of nulls.
        if (!floatingWindow)
            return { nullptr, nullptr };
        // Looked up on each call rather than captured, so the editor gets the characters present
        // at that time.
        return { characters->character1(), characters->character2() };
    };
    return services;
}

frmRecord::Services repeatAfter(
    frmMarvolen &main, const RecordingDesktop &desktop, std::function<void(const QString &)> openJoiner)
{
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
    // The temporary service structs last until this statement ends, which covers the constructor's
    // use of them.
    auto owned = std::make_shared<Owned>(main.windowServices(), main.services());

    frmRecord::Services services;
    services.host = &owned->host;
    services.device = owned->device.get();
    services.openFolder = desktop.openFolder;
    services.openJoiner = std::move(openJoiner);
    // host and device above are raw pointers into this object; they stay valid only while some
    // copy of keepAlive is held.
    services.keepAlive = owned;
    return services;
}

frmRecordFile2MP3::Services joiner(frmMarvolen &main, const RecordingDesktop &desktop)
{
    static QtFileChooser chooser;
    frmRecordFile2MP3::Services services;
    services.holder = &main.holds();
    services.files = &chooser;
    services.desktop = desktop;
    return services;
}

frmConvert2MP3::Services sceneToMp3(frmMarvolen &main, const RecordingDesktop &desktop)
{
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
    // Without a mixer no recorder is made and the field keeps its initial value.
    if (SoundMixer *mixer = main.services().mixer)
        services.recorder = std::make_shared<SceneRecorder>(*mixer);
    services.homePage = Settings::readOrDefault(Settings::HomePage);
    services.openFolder = folderOpener(desktop);
    return services;
}

Text2Mp3Services textToMp3(frmMarvolen &main, const RecordingDesktop &desktop)
{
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
}

} // namespace FeatureWindowServices
