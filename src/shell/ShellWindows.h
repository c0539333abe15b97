#pragma once

#include "mainwindow/ShellHost.h"

// The shell's side of ShellHost: the command menu (frmAbout), the settings dialog (frmConfig), the splash and tips
// windows, the update check and the program's version and pages. main() makes one for the run.
class ShellWindows final : public ShellHost
{
public:
    CommandMenu &commandMenu() override;
    bool isCommandMenuLoaded() const override;
    SceneLists *loadedSceneLists() override;
    void showSplash() override;
    void closeSplash() override;
    void showTips() override;
    void prepareTipsOffScreen() override;
    BackgroundCheck *newUpdateCheck(QObject *parent) override;
    QString versionText() const override;
    QString downloadPage() const override;
    bool openWebPage(const QString &address) override;
    void applyStoredVolumes(SoundMixer *mixer) override;
    void writeDesktopEnglish() override;
};
