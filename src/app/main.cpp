#include "mainwindow/MainServices.h"
#include "mainwindow/frmMarvolen.h"
#include "platform/DataFolder.h"
#include "platform/Prompt.h"
#include "platform/SingleInstance.h"
#include "platform/characters/CharacterService.h"
#include "platform/sound/ClipPlayer.h"
#include "platform/sound/EspeakSpeechVoice.h"
#include "platform/sound/MusicPlayer.h"
#include "platform/sound/SdlAudioOutput.h"
#include "platform/sound/SoundMixer.h"
#include "startup/ModPublic.h"

#include <QApplication>
#include <QFileInfo>
#include <QScreen>
#include <QTimer>

#include <algorithm>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Marvolen"));
    QApplication::setQuitOnLastWindowClosed(false);

    QStringList args = QApplication::arguments().mid(1);
    // --self-test: start, show the window and quit after half a second (the smoke test).
    const bool selfTest = args.removeAll(QStringLiteral("--self-test")) > 0;
    // --screenshot <file>: save a picture of the whole screen some seconds after the start-up, then quit (for
    // checking the windows by eye under a virtual display).
    QString screenshotFile;
    if (const qsizetype i = args.indexOf(QStringLiteral("--screenshot")); i >= 0 && i + 1 < args.size()) {
        screenshotFile = args.at(i + 1);
        args.remove(i, 2);
    }
    // --after <ms>: how long after the start-up the screenshot is taken (1500 ms unless given).
    int screenshotDelay = 1500;
    if (const qsizetype i = args.indexOf(QStringLiteral("--after")); i >= 0 && i + 1 < args.size()) {
        screenshotDelay = std::max(0, args.at(i + 1).toInt());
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

    // The sound and character services live as long as the program; the mixer outlives its output.
    SoundMixer mixer;
    SdlAudioOutput output(mixer);
    output.open();
    MusicPlayer music(mixer);
    ClipPlayer clips(mixer);
    EspeakSpeechVoice characterVoice(mixer);
    CharacterService characters(ModPublic::GetCharacterDir(), &characterVoice);
    MainServices services;
    services.mixer = &mixer;
    services.music = &music;
    services.clips = &clips;
    services.characters = &characters;
    services.newVoice = [&mixer] {
        return std::make_unique<EspeakSpeechVoice>(mixer);
    };
    MainServices::setCurrent(&services);

    const bool goesOn = ModPublic::Main(commandLine, !instance.isFirst(), [] {
        form<frmMarvolen>().show();
        return true;
    });
    if (!goesOn)
        return 0;
    if (form<frmMarvolen>().isEnding())
        return 1;
    QObject::connect(&form<frmMarvolen>(), &QObject::destroyed, &app, &QApplication::quit);
    if (selfTest)
        QTimer::singleShot(500, &app, &QApplication::quit);
    if (!screenshotFile.isEmpty()) {
        QTimer::singleShot(screenshotDelay, &app, [&app, screenshotFile] {
            if (QScreen *screen = QGuiApplication::primaryScreen())
                screen->grabWindow(0).save(screenshotFile);
            app.quit();
        });
    }
    const int code = app.exec();
    if (isFormLoaded<frmMarvolen>())
        form<frmMarvolen>().Unload();
    // Windows go before the services they use.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    MainServices::setCurrent(nullptr);
    return code;
}
