// The whole-text reader over the program's window and the starter library: loading the largest big scene (every
// small scene of it in turn, each through its query, its lines and the formatting of the box) and a keyword search
// over the whole main library (the query with its two stages, the list shown and every occurrence coloured).
// Aim: under 100 ms each.

#include "ProgramWindow.h"
#include "mainwindow/frmMarvolen.h"
#include "platform/RichTextBox.h"
#include "platform/database/Connection.h"
#include "reader/ReaderFields.h"
#include "reader/ReaderMaterial.h"
#include "reader/ReaderSearch.h"
#include "reader/frmReadText.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

frmReadText *reader()
{
    frmMarvolen *main = benchmarkWindow();
    if (!main)
        return nullptr;
    if (!isFormLoaded<frmReadText>()) {
        ReaderServices services = ReaderServices::ofMainWindow(*main);
        services.dictionaryMenuChecked = [] {
            return false;
        };
        frmReadText::open(services);
    }
    return &form<frmReadText>();
}

// The main library's big scene with the most sentences, and its small scenes.
struct BigScene
{
    QString name;
    QStringList smallScenes;
    qint64 sentences = 0;
};

BigScene largestBigScene(Connection &main)
{
    BigScene big;
    const auto top = main.query(QStringLiteral("select ChineseBigScene, count(*) as n from Sentences group by "
                                               "ChineseBigScene order by n desc limit 1"));
    if (!top || top->RecordCount() == 0)
        return big;
    big.name = top->text(QStringLiteral("ChineseBigScene"));
    big.sentences = top->Fields(QStringLiteral("n")).toLongLong();
    const auto smalls = main.query(
        QStringLiteral("select distinct ChineseSmallScene from Sentences where ChineseBigScene = ?1"), { big.name });
    for (RecordSet rows = smalls.value_or(RecordSet()); !rows.Eof(); rows.MoveNext())
        big.smallScenes << rows.text(QStringLiteral("ChineseSmallScene"));
    return big;
}

void BM_LoadLargestBigScene(benchmark::State &state)
{
    frmReadText *r = reader();
    if (!r) {
        state.SkipWithError("the window did not start");
        return;
    }
    frmMarvolen &main = *benchmarkWindow();
    const BigScene big = largestBigScene(main.cnMain());
    const ReaderMaterial::Connections connections { &main.cnMain(), &main.cnVoiceText(), &main.cnMyText(), false };
    qint64 characters = 0;
    for (auto _ : state) {
        characters = 0;
        for (const QString &small : big.smallScenes) {
            const Material material = Material::scene(Material::Kind::MainScene, big.name, small);
            const std::optional<QString> text = ReaderMaterial::loadText(material, connections);
            if (!text) {
                state.SkipWithError("a scene did not load");
                return;
            }
            r->fields().material = material;
            r->showText(*text, big.name + u'\\' + small);
            characters += r->rtbtext->textLength();
        }
    }
    state.counters["smallScenes"] = static_cast<double>(big.smallScenes.size());
    state.counters["sentences"] = static_cast<double>(big.sentences);
    state.counters["characters"] = static_cast<double>(characters);
}
BENCHMARK(BM_LoadLargestBigScene)->Unit(benchmark::kMillisecond);

// A common word fills the list (100 lines, many red occurrences); a rare one makes the query read every sentence.
void BM_KeywordSearch(benchmark::State &state)
{
    frmReadText *r = reader();
    if (!r) {
        state.SkipWithError("the window did not start");
        return;
    }
    frmMarvolen &main = *benchmarkWindow();
    const QString keyword = state.range(0) == 0 ? QStringLiteral("the") : QStringLiteral("zebra");
    qsizetype lines = 0;
    for (auto _ : state) {
        const QString key = ReaderSearch::searchKey(keyword);
        const std::optional<QStringList> found = ReaderSearch::findLines(main.cnMain(), key);
        if (!found) {
            state.SkipWithError("the search failed");
            return;
        }
        lines = found->size();
        r->showText(found->join(QString()), ReaderSearch::captionText(keyword), key);
    }
    state.SetLabel(keyword.toStdString());
    state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_KeywordSearch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("SDL_AUDIODRIVER", "dummy");
    QApplication app(argc, argv);
    const int result = runBenchmarksOnProgramWindow(argc, argv, [](frmMarvolen &) {});
    return result;
}
