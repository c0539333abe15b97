#pragma once

#include "mainwindow/MainServices.h"
#include "mainwindow/frmMarvolen.h"
#include "mainwindow/frmMarvolenTestApi.h"
#include "platform/Clock.h"
#include "platform/characters/CharacterService.h"
#include "platform/sound/ClipPlayer.h"
#include "platform/sound/MusicPlayer.h"
#include "platform/sound/SoundMixer.h"
#include "shell/ShellWindows.h"
#include "support/FakeSpeechVoice.h"
#include "support/ScriptedPrompt.h"
#include "support/TempDataFolder.h"

#include <QStringList>

#include <gtest/gtest.h>
#include <map>
#include <memory>

// Starts the real main window over a copy of the starter library, with a silent mixer, fake voices, the real
// characters and virtual time, and records the steps of the start-up and the shutdown.
struct MainWindowFixture : ::testing::Test
{
    TempDataFolder temp;
    VirtualClock clock;
    ScriptedPrompt prompt;
    SoundMixer mixer;
    MusicPlayer music { mixer };
    ClipPlayer clips { mixer };
    FakeSpeechVoice characterVoice;
    std::unique_ptr<CharacterService> agent;
    ShellWindows shell;
    MainServices services;
    QStringList steps;
    QList<VoiceInfo> installedVoices { { QStringLiteral("en"), QStringLiteral("English"), QStringLiteral("en") } };
    QList<FakeSpeechVoice *> createdVoices;

    void SetUp() override;
    void TearDown() override;
    // Replaces config.ini by exactly these keys ("Section/Key" -> value).
    void writeConfig(const std::map<QString, QString> &keys);
    frmMarvolen &start() { return form<frmMarvolen>(); }
    // Writes base with overrides on top as config.ini, starts the main window and forgets the start-up's messages.
    frmMarvolen &startWithSettings(std::map<QString, QString> base, const std::map<QString, QString> &overrides);
};

// The fixture as the preview programs use it, outside a test run: SetUp(), start(), then put windows up.
struct MainWindowPreview : MainWindowFixture
{
    void TestBody() override { }
    // Sets up, starts the main window and lets the sentence cycle put up its first sentence.
    frmMarvolen &startShowingASentence()
    {
        SetUp();
        frmMarvolen &main = start();
        clock.advance(3000);
        return main;
    }
};
