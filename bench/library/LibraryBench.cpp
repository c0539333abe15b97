// Opening the current scene as the program does at start-up (frmMarvolen::OpenCurrentScene: the scene's query,
// the recordset, the stored position or the random play order), on scenes of 5,000 and 50,000 sentences added to
// the starter library. Aim: under 10 ms for 5,000 sentences.

#include "ProgramWindow.h"
#include "library/LibrarySchema.h"
#include "library/LibraryWriter.h"
#include "mainwindow/frmMarvolen.h"
#include "platform/database/Connection.h"

#include <QApplication>

#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

// addScene creates only a small scene below this name, so the big scene must already be in the
// starter library.
const QString BigScene = QStringLiteral("英语九百句");

// Ties the two sides together: addScene stores the scene under the name the benchmark later opens,
// 大场景5000 for 5,000 sentences.
QString smallSceneOf(qint64 sentences)
{
    return QStringLiteral("大场景%1").arg(sentences);
}

bool addScene(Connection &db, qint64 sentences)
{
    const QString small = smallSceneOf(sentences);
    // All the inserts share one transaction, so a failure part way returns without committing a
    // half-filled scene.
    Transaction transaction(db);
    if (!LibraryWriter::addSmallScene(db, BigScene, small))
        return false;
    for (qint64 i = 0; i < sentences; ++i) {
        if (!LibraryWriter::addSentence(db,
                LibrarySchema::Library::Main,
                i,
                BigScene,
                small,
                QStringLiteral("This is sentence number %1, a line of ordinary length.").arg(i),
                QStringLiteral("这是第%1个句子，长度一般。").arg(i)))
            return false;
    }
    return transaction.commit();
}

void BM_OpenCurrentScene(benchmark::State &state)
{
    frmMarvolen *main = benchmarkWindow();
    if (!main) {
        state.SkipWithError("the window did not start");
        return;
    }
    StudySession &session = main->session();
    const qint64 sentences = state.range(0);
    session.setReadRandom(state.range(1) != 0);
    for (auto _ : state) {
        session.setScene(BigScene, smallSceneOf(sentences));
        session.OpenCurrentScene();
    }
    // Checked after the loop, so a session that ended on another scene is reported as an error and
    // not as a good time.
    if (session.smallScene() != smallSceneOf(sentences))
        state.SkipWithError("the scene did not open");
    session.setCycleSteps({ false, session.cycleSteps().endStep });
    state.counters["sentences"] = static_cast<double>(sentences);
    state.counters["random"] = static_cast<double>(state.range(1));
}
// Four runs: each scene size once with random order off (0) and once with it on (1).
BENCHMARK(BM_OpenCurrentScene)->ArgsProduct({ { 5000, 50000 }, { 0, 1 } })->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // SDL's dummy driver lets the program run on a machine without a sound device.
    qputenv("SDL_AUDIODRIVER", "dummy");
    QApplication app(argc, argv);
    return runBenchmarksOnProgramWindow(argc, argv, [](frmMarvolen &main) {
        // These sizes must match the first list in ArgsProduct, since the scene names are derived
        // from them.
        for (qint64 n : { 5000, 50000 }) {
            if (!addScene(main.session().cnMain(), n))
                std::fprintf(stderr, "cannot add the scene of %lld sentences\n", static_cast<long long>(n));
        }
    });
}
