/*
 * Looks up the child controls of a settings dialog by object name and offers them as typed
 * pointers. The lookups run while a frmConfigControls is being built, through find and the stored
 * reference to the dialog, so one object is a snapshot taken at that moment. The pointers do not
 * own the controls and must not be used once the dialog is gone.
 */
#pragma once

#include "shell/frmConfig.h"
#include "support/Controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>

#include <gtest/gtest.h>

// The settings dialog's controls as tests reach them: found by their object names, which the dialog gives every
// control. controls(config).lstSmallScene, say; a control that is not found fails the test.
struct frmConfigControls
{
    explicit frmConfigControls(const frmConfig &config)
        : m_config(config)
    { }

    template <typename T> T *find(const char *name) const { return child<T>(m_config, QString::fromLatin1(name)); }

private:
    // Must stay declared above the pointers: members are initialised in order of declaration, and
    // each find below already reads this reference.
    const frmConfig &m_config;

public:
    // The const applies to the pointer alone; tests still change the control through it, even
    // though the dialog came in as const.
    QCheckBox *const chkAutoHide = find<QCheckBox>("chkAutoHide");
    QCheckBox *const chkReadEnglish = find<QCheckBox>("chkReadEnglish");
    QCheckBox *const chkDisplayLocal = find<QCheckBox>("chkDisplayLocal");
    QCheckBox *const chkReadRandom = find<QCheckBox>("chkReadRandom");
    QCheckBox *const chkReadRecordFirst = find<QCheckBox>("chkReadRecordFirst");
    QCheckBox *const chkCartoon = find<QCheckBox>("chkCartoon");
    QCheckBox *const chkAutoStart = find<QCheckBox>("chkAutoStart");
    QCheckBox *const chkSaveWhileExit = find<QCheckBox>("chkSaveWhileExit");
    QCheckBox *const chkAutoDetectVersion = find<QCheckBox>("chkAutoDetectVersion");
    QCheckBox *const chkAutoShowDesktopEnglish = find<QCheckBox>("chkAutoShowDesktopEnglish");
    QCheckBox *const chkAutoChangeDesktopEnglish = find<QCheckBox>("chkAutoChangeDesktopEnglish");
    QComboBox *const cmbSpeed = find<QComboBox>("cmbSpeed");
    QLabel *const lblRepeatTimes = find<QLabel>("lblRepeatTimes");
    QLabel *const lblRptTimes = find<QLabel>("lblRptTimes");
    // Its value is one less than the number in lblRptTimes, 2 beside "3", except while a stored
    // count outside the spinner's range is shown.
    QScrollBar *const VScrollRptTimes = find<QScrollBar>("VScrollRptTimes");
    QLabel *const lblInterval = find<QLabel>("lblInterval");
    QLabel *const lblReadInterval = find<QLabel>("lblReadInterval");
    QScrollBar *const VScrollReadInterval = find<QScrollBar>("VScrollReadInterval");
    // Positions run from 0 to 10 for the music; sldCartoon does the same for speech and clips.
    QSlider *const sldBackground = find<QSlider>("sldBackground");
    QSlider *const sldCartoon = find<QSlider>("sldCartoon");
    QLabel *const lblEngFontColor = find<QLabel>("lblEngFontColor");
    QLabel *const lblChnFontColor = find<QLabel>("lblChnFontColor");
    QLabel *const lblBackColor = find<QLabel>("lblBackColor");
    QLabel *const lblEngSample = find<QLabel>("lblEngSample");
    QLabel *const lblChnSample = find<QLabel>("lblChnSample");
    QPushButton *const cmdReset = find<QPushButton>("cmdReset");
    QPushButton *const cmdConfirm = find<QPushButton>("cmdConfirm");
    QPushButton *const cmdCancel = find<QPushButton>("cmdCancel");
    QListWidget *const lstBigScene = find<QListWidget>("lstBigScene");
    QListWidget *const lstSmallScene = find<QListWidget>("lstSmallScene");
    QComboBox *const cmbCharacter1 = find<QComboBox>("cmbCharacter1");
    QComboBox *const cmbCharacter2 = find<QComboBox>("cmbCharacter2");
    QWidget *const fraWait = find<QWidget>("fraWait");
};

// Builds a fresh object on each call, so all lookups are repeated. A pointer picked from the
// temporary stays good afterwards, since the dialog holds the control.
inline frmConfigControls controls(const frmConfig &config)
{
    return frmConfigControls(config);
}
