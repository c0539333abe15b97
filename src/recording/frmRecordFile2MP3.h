#pragma once

#include "mainwindow/FloatingWindowHold.h"
#include "platform/Form.h"
#include "recording/RecordingWindows.h"

class FileChooser;
class FloatingWindowHolder;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// The recording joiner: the learner picks recordings, the window lists them in the chosen order, proposes a name
// and joins them into one WAV file. While it is open the floating window takes no input; its cycle runs on.
class frmRecordFile2MP3 : public Form
{
    Q_OBJECT

public:
    struct Services
    {
        FloatingWindowHolder *holder = nullptr;
        FileChooser *files = nullptr;
        RecordingDesktop desktop;
    };

    explicit frmRecordFile2MP3(const Services &services, QWidget *parent = nullptr);
    ~frmRecordFile2MP3() override;

    static frmRecordFile2MP3 *instance();
    // Opens (or brings up) the one window.
    static frmRecordFile2MP3 &open(const Services &services);

    // The folder the file dialog starts in.
    QString initialFolder() const { return m_initialFolder; }
    void setInitialFolder(const QString &folder) { m_initialFolder = folder; }

    void cmdOpenRecordFiles_Click();
    void cmdSaveto_Click();
    void cmdRecordFile2MP3_Click();

    static inline const QString Title = QStringLiteral("Marvolen-提示");
    static inline const QString FileFilter = QStringLiteral("All Files (*.*)|*.*|wav Files (*.wav)|*.wav");

protected:
    void Form_Load() override;
    void Form_Unload(bool &cancel) override;

private:
    // ---- Controls ----
    QLabel *lblCurDir = nullptr;
    QListWidget *lstRecordFiles = nullptr;
    QLineEdit *txtSaveto = nullptr;
    QPushButton *cmdSaveto = nullptr;
    QLabel *Label1 = nullptr;
    QPushButton *cmdOpenRecordFiles = nullptr;
    QPushButton *cmdRecordFile2MP3 = nullptr;

    void createControls();
    QStringList listedFiles() const;
    void setBusy(bool busy);

    Services m_services;
    FloatingWindowHold m_hold;
    // Whether this window paused the floating window's cycle (to play the joined file): only then does its
    // closing end the pause.
    bool m_pausedCycle = false;
    QString m_initialFolder;
    QString m_overwriteConfirmed; // the result name whose replacement the save dialog already confirmed
};
