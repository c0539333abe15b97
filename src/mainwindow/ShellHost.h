#pragma once

#include <QString>

class CommandMenu;
class QObject;
class SoundMixer;
class Timer;

// The settings dialog as the floating window sees it while the dialog is loaded: its scene lists, which follow the
// scenes the window steps to, its lesson holder and its own switch the window reads.
class SceneLists
{
public:
    virtual ~SceneLists() = default;
    // Selects the floating window's current scene in the lists, filling them anew when they show another big
    // scene or do not hold the current small scene.
    virtual void showCurrentScene() = 0;
    // The lesson text last cut into TempSentence, kept by the dialog's lesson holder.
    virtual void setLessonText(const QString &text) = 0;
    // "自动隐藏" as the dialog shows it.
    virtual bool isAutoHideTicked() const = 0;
};

// The check for a newer version that runs in the background; its timer tmrEnglish_Read is the program's
// deferred-work timer, which the holds stop while a feature window has the floating window.
class BackgroundCheck
{
public:
    virtual ~BackgroundCheck() = default;
    // The end of start-up: enables tmrEnglish_Read and makes the first attempt.
    virtual void start() = 0;
    virtual Timer &tmrEnglish_Read() const = 0;
};

// What the floating window asks of the windows above it: the command menu, the loaded settings dialog, the
// start-up windows (splash, tips), the update check, the program's version and pages. The shell implements it
// (ShellWindows); main() and the tests hand it in through MainServices.
class ShellHost
{
public:
    virtual ~ShellHost() = default;

    // The command menu, loaded on first use.
    virtual CommandMenu &commandMenu() = 0;
    virtual bool isCommandMenuLoaded() const = 0;
    // The settings dialog while it is loaded, else null; asking never loads it.
    virtual SceneLists *loadedSceneLists() = 0;

    virtual void showSplash() = 0;
    virtual void closeSplash() = 0;
    virtual void showTips() = 0;
    // Lays the tips window out and draws it once off screen, so that it appears at once later.
    virtual void prepareTipsOffScreen() = 0;

    // A new update check, owned by parent.
    virtual BackgroundCheck *newUpdateCheck(QObject *parent) = 0;
    // The caption of the program's version on the floating window, "V<major>.<minor><revision>".
    virtual QString versionText() const = 0;
    // The page to download the program and its data from, and the opener of web pages.
    virtual QString downloadPage() const = 0;
    virtual bool openWebPage(const QString &address) = 0;
    // Sets the mixer's volumes from the settings file.
    virtual void applyStoredVolumes(SoundMixer *mixer) = 0;
    // Writes the day's text onto the wallpaper through the wallpaper dialog loaded hidden (its load moves the
    // text on once a day); a failure says nothing. The dialog stays loaded and leaves the main window enabled.
    virtual void writeDesktopEnglish() = 0;
};
