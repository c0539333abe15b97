// Starts the main window over the starter library (as the main window's tests do), opens the text-to-MP3 window on
// the first library scene and converts it with the real speech engine, saving a picture of the whole screen while
// it converts and one when it is done, for checking the window by eye under a virtual display:
//   text_mp3_preview --screenshot <converting.png> [<done.png>]
//   text_mp3_preview --tree <tree.png>     the tree opened at the first lesson, with nothing converted
#include "mainwindow/MainWindowFixture.h"
#include "platform/RichTextBox.h"
#include "platform/sound/EspeakEngine.h"
#include "recording/frmText2MP3.h"
#include "support/Controls.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

void grab(const QString &file)
{
    if (QScreen *screen = QGuiApplication::primaryScreen(); screen && !file.isEmpty())
        screen->grabWindow(0).save(file);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    const qsizetype shotAt = args.indexOf(QStringLiteral("--screenshot"));
    const QString converting = shotAt >= 0 && shotAt + 1 < args.size() ? args.at(shotAt + 1) : QString();
    const QString done = shotAt >= 0 && shotAt + 2 < args.size() ? args.at(shotAt + 2) : QString();

    MainWindowPreview preview;
    frmMarvolen &main = preview.startShowingASentence();

    frmText2MP3 &w = frmText2MP3::showWindow([&] {
        Text2Mp3Services s;
        s.holds = &main.holds();
        s.characters = &main.characters();
        auto voice = std::make_unique<FakeSpeechVoice>();
        voice->setVoices(EspeakEngine::voices());
        s.voice = std::move(voice);
        s.library = LibraryTree::sources(main.cnMain(), main.cnVoiceText(), main.cnMyText(), main.VoiceTextDataOld());
        s.mp3Folder = QDir::temp().filePath(QStringLiteral("MarvolenMP3-preview"));
        s.openFolder = [](const QString &) {};
        return s;
    });
    const qsizetype treeAt = args.indexOf(QStringLiteral("--tree"));
    if (treeAt >= 0 && treeAt + 1 < args.size()) {
        // Every name whole: the column as wide as the longest, the tree scrolled sideways to it.
        child<QTreeWidget>(w, "TreeViewText")->expandAll();
        QTreeWidgetItem *lesson = nullptr;
        for (QTreeWidgetItemIterator it(child<QTreeWidget>(w, "TreeViewText")); *it && !lesson; ++it) {
            if ((*it)->text(0).startsWith(QStringLiteral("UNIT 1")))
                lesson = *it;
        }
        if (lesson) {
            child<QTreeWidget>(w, "TreeViewText")->setCurrentItem(lesson);
            child<QTreeWidget>(w, "TreeViewText")->scrollToItem(lesson, QAbstractItemView::PositionAtCenter);
        }
        QTimer::singleShot(1500, &app, [&app, &w, file = args.at(treeAt + 1)] {
            // Scrolled sideways as far as it goes, once the tree is laid out: the end of the longest name.
            QScrollBar *sideways = child<QTreeWidget>(w, "TreeViewText")->horizontalScrollBar();
            sideways->setValue(sideways->maximum());
            QTimer::singleShot(500, &app, [&app, file] {
                grab(file);
                app.quit();
            });
        });
        const int result = app.exec();
        unloadForm<frmText2MP3>();
        preview.TearDown();
        return result;
    }
    QTreeWidgetItem *scene = child<QTreeWidget>(w, "TreeViewText")->topLevelItem(0);
    scene->setExpanded(true);
    child<QTreeWidget>(w, "TreeViewText")->setCurrentItem(scene->child(0));
    w.TreeViewText_NodeClick(scene->child(0));
    // A long text, so the conversion is still running when the picture is taken.
    child<RichTextBox>(w, "rtbtext")->setText(child<RichTextBox>(w, "rtbtext")->text().repeated(30));
    QFile::remove(child<QLineEdit>(w, "txtFileName")->text());
    w.cmdStart_Click();

    QTimer::singleShot(1500, &app, [&] {
        preview.clock.advance(2000);
        QCoreApplication::sendPostedEvents(&w.conversion(), QEvent::MetaCall);
        w.repaint();
        grab(converting);
        w.conversion().waitForFinished();
        QTimer::singleShot(500, &app, [&] {
            grab(done);
            app.quit();
        });
    });
    const int result = app.exec();
    unloadForm<frmText2MP3>();
    preview.TearDown();
    return result;
}
