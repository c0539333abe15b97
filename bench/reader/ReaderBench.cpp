// The whole-text reader over the program's window and the starter library: loading the largest big scene (every
// small scene of it in turn, each through its query, its lines and the formatting of the box) and a keyword search
// over the whole main library (the query with its two stages, the list shown and every occurrence coloured).
// Aim: under 100 ms each.
//
// A 4 MB text (English and Chinese on every line) shown with its fonts and colours, beside its yardstick in the
// same run, QTextEdit::setPlainText of the same text: aim, within twice the yardstick. And files of very many
// short lines (a text of 600,000 lines, an RTF of as many paragraphs) opened as the open button opens them, and
// the longest text still accepted: each must leave the window within a couple of seconds; longestStepMs is the
// longest the window then stays busy at once while the text is laid out.

#include "ProgramWindow.h"
#include "mainwindow/frmMarvolen.h"
#include "platform/RichTextBox.h"
#include "platform/TextFileReader.h"
#include "platform/database/Connection.h"
#include "reader/ReaderFields.h"
#include "reader/ReaderMaterial.h"
#include "reader/ReaderSearch.h"
#include "reader/frmReadText.h"
#include "shell/FeatureWindowServices.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextEdit>

#include <algorithm>
#include <benchmark/benchmark.h>

namespace {

frmReadText *reader()
{
    frmMarvolen *main = benchmarkWindow();
    if (!main)
        return nullptr;
    if (!isFormLoaded<frmReadText>()) {
        ReaderServices services = FeatureWindowServices::reader(*main);
        frmReadText::open(services);
    }
    return frmReadText::instance();
}

// The length of the text the reader shows, from its English box (found by its name).
qsizetype shownTextLength(const frmReadText &reader)
{
    return reader.findChild<RichTextBox *>(QStringLiteral("rtbtext"))->textLength();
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
    const BigScene big = largestBigScene(main.session().cnMain());
    const ReaderMaterial::Connections connections {
        &main.session().cnMain(), &main.session().cnVoiceText(), &main.session().cnMyText(), false
    };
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
            characters += shownTextLength(*r);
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
        const std::optional<QStringList> found = ReaderSearch::findLines(main.session().cnMain(), key);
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

// English and Chinese on every line, as a library's text shows, up to 4 MB in UTF-8.
QString largeText()
{
    QString text;
    qint64 bytes = 0;
    for (int i = 0;; ++i) {
        const QString line =
            QStringLiteral("This is sentence number %1, a line of ordinary length.  这是第%1个句子，长度一般。\r\n")
                .arg(i);
        bytes += line.toUtf8().size();
        if (bytes > TextFileReader::MaxBytes)
            return text;
        text += line;
    }
}

void BM_ShowLargeText(benchmark::State &state)
{
    frmReadText *r = reader();
    if (!r) {
        state.SkipWithError("the window did not start");
        return;
    }
    const QString text = largeText();
    for (auto _ : state)
        r->showText(text, QStringLiteral("4 MB"));
    state.counters["characters"] = static_cast<double>(shownTextLength(*r));
}
BENCHMARK(BM_ShowLargeText)->Unit(benchmark::kMillisecond);

void BM_ShowLargeTextYardstick(benchmark::State &state)
{
    const QString text = largeText();
    QTextEdit edit;
    for (auto _ : state)
        edit.setPlainText(text);
    state.counters["characters"] = static_cast<double>(edit.document()->characterCount());
}
BENCHMARK(BM_ShowLargeTextYardstick)->Unit(benchmark::kMillisecond);

// Lets the window lay out what it shows, for at most a few seconds; answers the longest single step in ms.
double longestLayoutStep()
{
    QElapsedTimer all;
    all.start();
    double longest = 0;
    while (all.elapsed() < 5000) {
        QElapsedTimer step;
        step.start();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        longest = std::max(longest, static_cast<double>(step.nsecsElapsed()) / 1e6);
    }
    return longest;
}

// Opens a file as the open button does (read, then shown when it was accepted).
void openFile(benchmark::State &state, const QByteArray &bytes)
{
    frmReadText *r = reader();
    if (!r) {
        state.SkipWithError("the window did not start");
        return;
    }
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("many lines.txt"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        state.SkipWithError("cannot write the file");
        return;
    }
    file.close();
    bool shown = false;
    for (auto _ : state) {
        QString error;
        const std::optional<QString> text = TextFileReader::read(path, &error);
        shown = text.has_value();
        if (text)
            r->showText(*text, path);
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
    state.counters["shown"] = shown ? 1 : 0;
    state.counters["longestStepMs"] = shown ? longestLayoutStep() : 0;
}

void BM_OpenManyLineText(benchmark::State &state)
{
    QByteArray bytes;
    for (int i = 0; i < state.range(0); ++i)
        bytes += "Go " + QByteArray::number(i % 10) + '\n';
    openFile(state, bytes);
}
BENCHMARK(BM_OpenManyLineText)->Arg(100000)->Arg(600000)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_OpenManyParagraphRtf(benchmark::State &state)
{
    QByteArray bytes = "{\\rtf1\\ansi ";
    for (int i = 0; i < state.range(0); ++i)
        bytes += "A\\par ";
    bytes += '}';
    openFile(state, bytes);
}
BENCHMARK(BM_OpenManyParagraphRtf)->Arg(600000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("SDL_AUDIODRIVER", "dummy");
    QApplication app(argc, argv);
    const int result = runBenchmarksOnProgramWindow(argc, argv, [](frmMarvolen &) {});
    return result;
}
