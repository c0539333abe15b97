// Starts the main window over the starter library (as the main window's tests do), opens the repeat-after window
// or the recording joiner from the command menu and saves a picture of the whole screen, for checking the windows
// by eye under a virtual display:
//   recording_preview --screenshot <file> [--joiner | --no-microphone]
// --no-microphone presses 录音 on a machine without a capture device (SDL's dummy driver) and shows what the
// window says afterwards.
#include "mainwindow/MainWindowFixture.h"
#include "platform/DataFolder.h"
#include "recording/RecordingJoin.h"
#include "recording/frmRecord.h"
#include "recording/frmRecordFile2MP3.h"
#include "shell/CommandMenuWindow.h"
#include "support/Controls.h"
#include "support/ScreenshotProgram.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QTimer>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    const QString file = screenshotArgument();
    const bool joiner = args.contains(QStringLiteral("--joiner"));
    const bool noMicrophone = args.contains(QStringLiteral("--no-microphone"));

    MainWindowPreview preview;
    preview.startShowingASentence();

    if (joiner) {
        form<CommandMenuWindow>().mnuRecord2MP3_Click();
        frmRecordFile2MP3 *window = frmRecordFile2MP3::instance();
        const QString folder = DataFolder::filePath(QStringLiteral("Record/英语九百句/问候语"));
        child<QLabel>(*window, "lblCurDir")->setText(folder);
        for (const QString &name : { QStringLiteral("001Hello, Mr  Smith.wav"),
                 QStringLiteral("002How do you do .wav"),
                 QStringLiteral("003Nice to meet you, Mrs  Brown  How a.wav") })
            child<QListWidget>(*window, "lstRecordFiles")->addItem(folder + u'/' + name);
        child<QLineEdit>(*window, "txtSaveto")->setText(RecordingJoin::proposedName(folder));
    } else {
        form<CommandMenuWindow>().mnuRecord_Click();
        preview.clock.advance(10); // the model starts: the status line shows it
        if (noMicrophone) {
            frmRecord::instance()->cmdRecord_Click();
            preview.clock.advance(5000);
        }
    }

    const int result = saveScreenThenQuit(app, file);
    unloadForm<frmRecordFile2MP3>();
    unloadForm<frmRecord>();
    preview.TearDown();
    return result;
}
