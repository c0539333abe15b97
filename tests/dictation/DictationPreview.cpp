// Starts the main window over the starter library (as the main window's tests do), gives a few scenes marks,
// opens the dictation window from the command menu, reads its first sentence and saves a picture of the whole
// screen, for checking the window and its coloured tree by eye under a virtual display:
//   dictation_preview --screenshot <file>
#include "dictation/frmDictation.h"
#include "library/DictationMarks.h"
#include "mainwindow/LibraryTree.h"
#include "mainwindow/MainWindowFixture.h"
#include "mainwindow/frmDictionary.h"
#include "platform/Timer.h"
#include "platform/database/Connection.h"
#include "shell/CommandMenuWindow.h"
#include "support/Controls.h"
#include "support/ScreenshotProgram.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <QTreeWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QString file = screenshotArgument();

    MainWindowPreview preview;
    frmMarvolen &main = preview.startShowingASentence();

    // Passed, not passed and never dictated scenes side by side.
    const DictationMarks marks(main.cnMain(), main.cnVoiceText(), main.cnMyText(), main.VoiceTextDataOld());
    const auto mark = [&](const QString &big, const QString &small, qint64 value, qint64 times) {
        DictationMarks::Row row;
        row.marks = value;
        row.times = times;
        marks.write(Material::scene(Material::Kind::MainScene, big, small), row);
    };
    if (auto scenes = main.cnMain().query(QStringLiteral("select ChineseBigScene, ChineseSmallScene from SmallScene "
                                                         "where instr(ChineseBigScene, '真人语音') = 0 limit 6"))) {
        int i = 0;
        for (scenes->MoveFirst(); !scenes->Eof(); scenes->MoveNext(), ++i) {
            const QString big = scenes->text(QStringLiteral("ChineseBigScene"));
            const QString small = scenes->text(QStringLiteral("ChineseSmallScene"));
            if (i % 3 == 0)
                mark(big, small, 85, 2);
            else if (i % 3 == 1)
                mark(big, small, 40, 1);
            else
                mark(big, small, 0, 0);
        }
    }

    form<CommandMenuWindow>().mnuDictation_Click();
    if (isFormLoaded<frmDictation>()) {
        frmDictation &window = *FormRegistry::slot<frmDictation>();
        if (child<QTreeWidget>(window, "TreeViewText")->topLevelItemCount() > 0)
            child<QTreeWidget>(window, "TreeViewText")->topLevelItem(0)->setExpanded(true);
        window.StartReading();
        preview.clock.advance(10);
        child<Timer>(window, "tmrRead")->setEnabled(false);
    }

    const int result = saveScreenThenQuit(app, file);
    unloadForm<frmDictation>();
    unloadForm<frmDictionary>();
    preview.TearDown();
    return result;
}
