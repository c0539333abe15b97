/*
 * Forwards requests arriving through ShellHost to the window or helper that serves them. The
 * object holds no state: windows are looked up by their type on each call, and version, web
 * addresses and volumes come from the shell's namespaces. The menu and the wallpaper dialog also
 * need the floating window, which is fetched at the moment of use.
 */
#include "shell/ShellWindows.h"

#include "desktop/frmDesktopEnglish.h"
#include "mainwindow/MainServices.h"
#include "mainwindow/frmMarvolen.h"
#include "shell/CommandMenuWindow.h"
#include "shell/FeatureWindowServices.h"
#include "shell/PageOpener.h"
#include "shell/ProgramVersion.h"
#include "shell/SoundVolume.h"
#include "shell/UpdateCheck.h"
#include "shell/WebAddresses.h"
#include "shell/frmConfig.h"
#include "shell/frmSplash.h"
#include "shell/frmTips.h"

CommandMenu &ShellWindows::commandMenu()
{
    // The floating window asks for its menu first while it starts up; the menu is made then, over its operations.
    return loadForm<CommandMenuWindow>([] {
        // Fetched inside the factory, so the floating window is looked up when the menu is made,
        // not on each call.
        frmMarvolen &main = form<frmMarvolen>();
        return new CommandMenuWindow(main.windowServices(), main.services().newVoice);
    });
}

bool ShellWindows::isCommandMenuLoaded() const
{
    return isFormLoaded<CommandMenuWindow>();
}

SceneLists *ShellWindows::loadedSceneLists()
{
    return loadedForm<frmConfig>();
}

void ShellWindows::showSplash()
{
    form<frmSplash>().show();
}

void ShellWindows::closeSplash()
{
    unloadForm<frmSplash>();
}

void ShellWindows::showTips()
{
    form<frmTips>().show();
}

void ShellWindows::prepareTipsOffScreen()
{
    form<frmTips>().prepareOffScreen();
}

BackgroundCheck *ShellWindows::newUpdateCheck(QObject *parent)
{
    return new UpdateCheck(parent);
}

QString ShellWindows::versionText() const
{
    const VersionNumber version = ProgramVersion::current();
    // The revision follows the minor number without a dot: 7.0.9 reads "V7.09".
    return QStringLiteral("V%1.%2%3").arg(version.major).arg(version.minor).arg(version.revision);
}

QString ShellWindows::downloadPage() const
{
    return WebAddresses::downloadPage();
}

bool ShellWindows::openWebPage(const QString &address)
{
    return ShellOpen::openWebPage(address);
}

void ShellWindows::applyStoredVolumes(SoundMixer *mixer)
{
    SoundVolume::applyStoredVolumes(mixer);
}

void ShellWindows::writeDesktopEnglish()
{
    // Works on the dialog without showing it here; the main window is released after the writing
    // is done.
    frmDesktopEnglish &desktop = FeatureWindowServices::desktopEnglishWindow(form<frmMarvolen>());
    desktop.writeToDesktop();
    desktop.releaseMainWindow();
}
