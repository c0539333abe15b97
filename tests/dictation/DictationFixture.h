#pragma once

#include "dictation/frmDictation.h"
#include "mainwindow/MainWindowFixture.h"
#include "mainwindow/frmDictionary.h"
#include "platform/Runtime.h"

#include <map>

// The real main window started for dictation at 96 dpi: no tips, update checks, autosave or auto-hide, a reading
// interval of 3 seconds, with the given settings on top, and fresh dictation run fields. Tearing down closes the
// dictation window (answering its closing question) and the dictionary.
struct DictationFixture : MainWindowFixture
{
    frmMarvolen *main = nullptr;

    void startMain(const std::map<QString, QString> &settings)
    {
        Runtime::setLogicalDpiOverride(96);
        main = &startWithSettings({ { QStringLiteral("Options/DispTips"), QStringLiteral("0") },
                                      { QStringLiteral("Options/AutoVer"), QStringLiteral("0") },
                                      { QStringLiteral("Options/AutoSave"), QStringLiteral("0") },
                                      { QStringLiteral("Options/AutoHide"), QStringLiteral("0") },
                                      { QStringLiteral("Options/ReadInterval"), QStringLiteral("3") } },
            settings);
        frmDictation::runFields() = DictationFields();
    }
    void TearDown() override
    {
        if (isFormLoaded<frmDictation>()) {
            prompt.answerNext(MsgBoxResult::Ok);
            unloadForm<frmDictation>();
        }
        unloadForm<frmDictionary>();
        MainWindowFixture::TearDown();
        Runtime::setLogicalDpiOverride(0);
    }
};
