// Starts the main window over the starter library (as the main window's tests do), opens the scene-to-MP3 window on
// the first library scene and converts it while a tone plays through the program's mixer, so the level meters move,
// saving a picture of the whole screen while it converts, for checking the window by eye under a virtual display:
//   scene_mp3_preview --screenshot <converting.png> [--idle]
// With --idle the scene is chosen but not converted, to show the settings as the learner changes them.
//   scene_mp3_preview --notice <notice.png> <title.png>
// shows the real message boxes: the window's opening notice (over the window, not over the parked floating
// window), then a box with a long title, each saved as it stands.
#include "mainwindow/MainWindowFixture.h"
#include "platform/Prompt.h"
#include "platform/sound/PullAudioSink.h"
#include "recording/frmConvert2MP3.h"
#include "support/Controls.h"
#include "support/ScreenshotProgram.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QTreeWidget>

#include <cmath>

namespace {

// A tone that swells and fades, a little louder on the left.
class Tone final : public MixerSource
{
public:
    int render(float *out, int frames) override
    {
        for (int i = 0; i < frames; ++i, ++m_frame) {
            const double t = double(m_frame) / SoundMixer::SampleRate;
            const double level = 0.35 + 0.3 * std::sin(2 * M_PI * 0.7 * t);
            const double s = level * std::sin(2 * M_PI * 330.0 * t);
            out[2 * i] = float(s);
            out[2 * i + 1] = float(0.6 * s);
        }
        return frames;
    }

private:
    qint64 m_frame = 0;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QString shot = screenshotArgument();
    const bool idle = QApplication::arguments().contains(QStringLiteral("--idle"));

    MainWindowPreview preview;
    frmMarvolen &main = preview.startShowingASentence();
    PullAudioSink sink(preview.mixer);

    const QString folder = QDir::temp().filePath(QStringLiteral("MarvolenMP3-preview"));
    const QStringList args = QApplication::arguments();
    const qsizetype noticeAt = args.indexOf(QStringLiteral("--notice"));
    QStringList boxShots = noticeAt >= 0 ? args.mid(noticeAt + 1, 2) : QStringList();
    if (!boxShots.isEmpty()) {
        Prompt::setCurrent(nullptr);
        // Each box is saved once it is up, then answered.
        auto *watch = new QTimer(&app);
        QObject::connect(watch, &QTimer::timeout, &app, [&boxShots, watch, waited = 0]() mutable {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || ++waited < 15)
                return;
            waited = 0;
            if (QScreen *screen = QGuiApplication::primaryScreen())
                screen->grabWindow(0).save(boxShots.takeFirst());
            box->buttons().first()->click();
            if (boxShots.isEmpty())
                watch->stop();
        });
        watch->start(100);
    }
    frmConvert2MP3 &w = frmConvert2MP3::open([&] {
        frmConvert2MP3::Services s;
        s.characters = &main.characters();
        s.session = &main.session();
        s.playback = &main;
        s.holder = &main.holds();
        s.library = LibraryTree::sources(main.cnMain(), main.cnVoiceText(), main.cnMyText(), main.VoiceTextDataOld());
        s.voiceText = &main.cnVoiceText();
        s.recorder = std::make_shared<SceneRecorder>(preview.mixer);
        s.mp3Folder = folder;
        s.homePage = QStringLiteral("https://marvolen.example/");
        return s;
    });
    if (noticeAt >= 0) {
        MsgBox(QStringLiteral("找不到转MP3的文件夹"),
            MsgBoxStyle::OkOnly | MsgBoxStyle::Information,
            QStringLiteral("Marvolen--错误提示"));
        unloadForm<frmConvert2MP3>();
        preview.TearDown();
        return 0;
    }
    QTreeWidgetItem *scene = child<QTreeWidget>(w, "TreeViewText")->topLevelItem(0);
    scene->setExpanded(true);
    child<QTreeWidget>(w, "TreeViewText")->setCurrentItem(scene->child(0));
    w.TreeViewText_NodeClick(scene->child(0));
    QFile::remove(QDir::fromNativeSeparators(child<QLineEdit>(w, "txtFileName")->text()));
    if (!idle) {
        preview.mixer.addSource(SoundKind::Clip, std::make_shared<Tone>());
        w.cmdStart_Click();
    }

    // The sound and the virtual clock move on together, faster than real time.
    QTimer pump;
    QObject::connect(&pump, &QTimer::timeout, &app, [&] {
        sink.render(441 * 4);
        preview.clock.advance(40);
    });
    pump.start(10);
    const QPointer<frmConvert2MP3> window(&w);
    const int result = saveScreenThenQuit(app, shot, 2500);
    // Quitting may already have closed the window (and with it its conversion).
    if (window)
        window->cmdStop_Click();
    unloadForm<frmConvert2MP3>();
    preview.TearDown();
    QDir(folder).removeRecursively();
    return result;
}
