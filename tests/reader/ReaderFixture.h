#pragma once

#include "mainwindow/FloatingWindowHolds.h"
#include "mainwindow/MainWindowFixture.h"
#include "mainwindow/frmDictionary.h"
#include "platform/Runtime.h"
#include "reader/frmReadText.h"

#include <map>

// The real main window started for the reader at 96 dpi, with the floating window's placement supported: no tips,
// update checks or autosave, with the given settings on top. Tearing down closes the reader and the dictionary.
struct ReaderFixture : MainWindowFixture
{
    frmMarvolen *main = nullptr;

    void startMain(const std::map<QString, QString> &settings)
    {
        Runtime::setLogicalDpiOverride(96);
        FloatingWindowHolds::setPlacementUnsupportedOverride(false);
        main = &startWithSettings({ { QStringLiteral("Options/DispTips"), QStringLiteral("0") },
                                      { QStringLiteral("Options/AutoVer"), QStringLiteral("0") },
                                      { QStringLiteral("Options/AutoSave"), QStringLiteral("0") } },
            settings);
    }
    void TearDown() override
    {
        unloadForm<frmReadText>();
        unloadForm<frmDictionary>();
        FloatingWindowHolds::setPlacementUnsupportedOverride(std::nullopt);
        MainWindowFixture::TearDown();
        Runtime::setLogicalDpiOverride(0);
    }
};
