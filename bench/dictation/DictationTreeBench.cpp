// Dictation's library tree over a large main library: 50,000 sentences in 4,000 small scenes (200 big scenes of 20),
// a third of the small scenes with stored marks, built as the dictation window builds it (every node, every leaf
// coloured by its marks). Beside it, in the same run, its yardstick: one query for the same scenes and their marks
// and a QTreeWidget filled with the same nodes, pictures and colours. Aim: the tree within twice its yardstick.

#include "dictation/DictationTree.h"
#include "library/DictationMarks.h"
#include "library/LibrarySchema.h"
#include "library/LibraryWriter.h"
#include "mainwindow/LibraryTree.h"
#include "platform/database/Connection.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <optional>

namespace {

using LibrarySchema::Library;

constexpr int BigScenes = 200;
constexpr int SmallScenesPerBig = 20;
constexpr int Sentences = 50000;

// The three libraries, made as the program makes them, the main one filled.
struct Libraries
{
    // Declared first so that it is destroyed last: the connections close before the folder holding
    // their database files is removed.
    QTemporaryDir folder;
    std::optional<Connection> main;
    std::optional<Connection> voiceText;
    std::optional<Connection> myText;
    QString error;

    Libraries()
    {
        const QDir dir(folder.path());
        main = LibraryWriter::createLibrary(
            dir.filePath(QStringLiteral("main.db")), Library::Main, QStringLiteral("4.6.0"), &error);
        voiceText = LibraryWriter::createLibrary(
            dir.filePath(QStringLiteral("voice.db")), Library::VoiceText, QStringLiteral("5.0.0"), &error);
        myText = LibraryWriter::createLibrary(
            dir.filePath(QStringLiteral("own.db")), Library::MyText, QStringLiteral("4.5.0"), &error);
        // fill() dereferences main, so it must stay last in this chain. A failure clears main, and
        // an empty main is how the benchmarks and the program's main() recognise it.
        if (!main || !voiceText || !myText || !fill()) {
            main.reset();
            if (error.isEmpty())
                error = QStringLiteral("cannot fill the library");
        }
    }

    bool fill()
    {
        Connection &db = *main;
        // One transaction spans all 54,200 added rows: 200 big scenes, 4,000 small ones and 50,000
        // sentences. A failed step returns before the commit.
        Transaction transaction(db, &error);
        int sentence = 0;
        const int smallScenes = BigScenes * SmallScenesPerBig;
        for (int b = 0; b < BigScenes; ++b) {
            const QString big = QStringLiteral("大情景%1").arg(b);
            if (!LibraryWriter::addBigScene(db, big, &error))
                return false;
            for (int s = 0; s < SmallScenesPerBig; ++s) {
                // A number running over the whole library, not just one big scene: b = 3 and s = 5
                // give 65. The small scenes' names are therefore unique.
                const int scene = b * SmallScenesPerBig + s;
                const QString small = QStringLiteral("小情景%1").arg(scene);
                if (!LibraryWriter::addSmallScene(db, big, small, QString(), &error))
                    return false;
                // The sentences spread evenly over the small scenes.
                const int until = (scene + 1) * Sentences / smallScenes;
                // The sentence number carries on from scene to scene. Integer division puts the
                // bounds at 12, 25, 37, so scenes hold 12 or 13 sentences in turn, and the last
                // bound is exactly 50,000.
                for (; sentence < until; ++sentence) {
                    if (!LibraryWriter::addSentence(db,
                            Library::Main,
                            sentence,
                            big,
                            small,
                            QStringLiteral("This is sentence number %1, a line of ordinary length.").arg(sentence),
                            QStringLiteral("这是第%1个句子，长度一般。").arg(sentence),
                            &error))
                        return false;
                }
                // Scenes 0, 3, 6 and so on get a mark from 0 to 99 by their number: scene 303 gets
                // 3. Scene 300 gets 0, so a stored zero also occurs.
                if (scene % 3 == 0
                    && !db.execute(QStringLiteral("UPDATE SmallScene SET Marks = ?1, Times = 1 WHERE "
                                                  "ChineseBigScene = ?2 AND ChineseSmallScene = ?3"),
                        { scene % 100, big, small },
                        &error))
                    return false;
            }
        }
        return transaction.commit(&error);
    }
};

// Not owned: main() holds the object. The pointer is global because the benchmark functions
// receive nothing but their state.
Libraries *libraries = nullptr;

void BM_DictationTree(benchmark::State &state)
{
    if (!libraries || !libraries->main) {
        state.SkipWithError("no library");
        return;
    }
    const LibraryTree::Sources sources =
        LibraryTree::sources(*libraries->main, *libraries->voiceText, *libraries->myText, false);
    const DictationMarks marks(*libraries->main, *libraries->voiceText, *libraries->myText, false);
    int nodes = 0;
    for (auto _ : state) {
        // A fresh tree each round, so creating and destroying it are timed too, here as in the
        // yardstick.
        QTreeWidget tree;
        QString error;
        if (!DictationTree::build(tree, sources, marks, QString(), &error)) {
            state.SkipWithError(error.toStdString().c_str());
            // SkipWithError does not leave the loop by itself, so the return is needed.
            return;
        }
        // Reset each round, so the counter reports one tree's nodes and not the sum over the
        // iterations.
        nodes = 0;
        for (QTreeWidgetItemIterator it(&tree); *it; ++it)
            ++nodes;
    }
    state.counters["nodes"] = nodes;
}
BENCHMARK(BM_DictationTree)->Unit(benchmark::kMillisecond);

// One query for every small scene with its marks, and the same nodes put in a tree widget by hand.
void BM_DictationTreeYardstick(benchmark::State &state)
{
    if (!libraries || !libraries->main) {
        state.SkipWithError("no library");
        return;
    }
    const QList<QIcon> images = LibraryTree::defaultImages();
    int nodes = 0;
    for (auto _ : state) {
        QTreeWidget tree;
        // Ordering by the big scene's rowid first keeps its small scenes together, which the
        // grouping below depends on.
        const auto rows = libraries->main->query(QStringLiteral(
            "SELECT b.ChineseBigScene AS Big, s.ChineseSmallScene AS Small, s.Marks, s.Times FROM BigScene AS b "
            "JOIN SmallScene AS s ON s.ChineseBigScene = b.ChineseBigScene ORDER BY b.rowid, s.rowid"));
        if (!rows) {
            state.SkipWithError("the query failed");
            return;
        }
        RecordSet set = *rows;
        QTreeWidgetItem *parent = nullptr;
        QString parentName;
        nodes = 0;
        for (set.MoveFirst(); !set.Eof(); set.MoveNext()) {
            const QString big = set.text(QStringLiteral("Big"));
            // A change of name starts a new top-level node: rows A, A, B give two parents. The
            // tree owns them and they own their leaves, so nothing is deleted by hand.
            if (!parent || big != parentName) {
                parent = new QTreeWidgetItem(&tree, { big });
                parent->setIcon(0, images.at(0));
                parentName = big;
                ++nodes;
            }
            auto *leaf = new QTreeWidgetItem(parent, { set.text(QStringLiteral("Small")) });
            leaf->setIcon(0, images.at(2));
            const QVariant mark = set.Fields(QStringLiteral("Marks"));
            // A null mark is passed on as no row at all, which keeps it apart from a stored 0.
            leaf->setForeground(0,
                DictationTree::colourFor(mark.isNull() ? std::nullopt
                                                       : std::optional<DictationMarks::Row>(DictationMarks::Row {
                                                           mark.toLongLong(), {}, {}, {}, 1, {}, {} })));
            ++nodes;
        }
    }
    state.counters["nodes"] = nodes;
}
BENCHMARK(BM_DictationTreeYardstick)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Qt reads this when the application object is constructed, so it must be set first; no
    // display is then needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    auto made = std::make_unique<Libraries>();
    // The run goes on without a library; each benchmark then reports its own error instead of a
    // time.
    if (!made->main)
        std::fprintf(stderr, "cannot make the library: %s\n", made->error.toLocal8Bit().constData());
    libraries = made.get();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Cleared while the unique_ptr still holds the object, so the pointer is not left dangling.
    libraries = nullptr;
    return 0;
}
