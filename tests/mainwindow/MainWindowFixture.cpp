/*
 * Surrounds the real main window with test doubles and tears it all down again. SetUp installs the
 * virtual clock and the services globally, so both must be in place before start() creates the
 * window. TearDown goes the other way: windows first, then the services, characters and clock they
 * were given.
 */
#include "mainwindow/MainWindowFixture.h"

#include "desktop/frmDesktopEnglish.h"
#include "platform/DataFolder.h"
#include "platform/IniFile.h"
#include "shell/CommandMenuWindow.h"
#include "shell/frmConfig.h"
#include "shell/frmSplash.h"
#include "shell/frmTips.h"
#include "startup/ModPublic.h"

#include <QCoreApplication>
#include <QFile>

void MainWindowFixture::SetUp()
{
    qputenv("MARVOLEN_SHARE", MARVOLEN_SHARE_DIR_BUILD);
    ASSERT_TRUE(DataFolder::layOut());
    Clock::setCurrent(&clock);
    agent = std::make_unique<CharacterService>(ModPublic::GetCharacterDir(), &characterVoice, &clock);
    services.mixer = &mixer;
    services.music = &music;
    services.clips = &clips;
    services.characters = agent.get();
    services.shell = &shell;
    // The caller owns each voice; createdVoices holds bare pointers, valid only while that owner
    // lives.
    services.newVoice = [this] {
        auto voice = std::make_unique<FakeSpeechVoice>();
        voice->setVoices(installedVoices);
        createdVoices.append(voice.get());
        return voice;
    };
    services.trace = [this](const QString &step) {
        steps.append(step);
    };
    MainServices::setCurrent(&services);
}

void MainWindowFixture::TearDown()
{
    unloadForm<frmDesktopEnglish>();
    // form() would create the window if none were loaded, hence the check.
    if (isFormLoaded<frmMarvolen>())
        form<frmMarvolen>().Unload();
    unloadForm<frmConfig>();
    unloadForm<frmTips>();
    unloadForm<frmSplash>();
    unloadForm<CommandMenuWindow>();
    // Carries out pending deleteLater() calls while the services and clock are still installed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    MainServices::setCurrent(nullptr);
    agent.reset();
    createdVoices.clear();
    Clock::setCurrent(nullptr);
}

void MainWindowFixture::writeConfig(const std::map<QString, QString> &keys)
{
    QFile::remove(ModPublic::SettingsFilePath());
    for (const auto &[path, value] : keys) {
        // "Scene/Big" gives section "Scene" and key "Big"; a path without a slash would index past
        // the end.
        const QStringList parts = path.split(QLatin1Char('/'));
        ASSERT_TRUE(IniFile::write(ModPublic::SettingsFilePath(), parts[0], parts[1], value));
    }
}

frmMarvolen &MainWindowFixture::startWithSettings(
    std::map<QString, QString> base, const std::map<QString, QString> &overrides)
{
    // base is a copy, so the caller's map stays unchanged.
    for (const auto &[key, value] : overrides)
        base[key] = value;
    writeConfig(base);
    frmMarvolen &main = start();
    prompt.clear();
    return main;
}
