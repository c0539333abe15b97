// Formatting and mapping positions in a rich text box holding 100 KB of mixed English and Chinese lines (CR LF
// breaks), as the reader, dictation and the editor do. Aim: a whole format pass well under a second.

#include "platform/RichTextBox.h"
#include "platform/TextPositions.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QTextBlock>

#include <benchmark/benchmark.h>

namespace {

// About 100 KB of GBK text: an English line and its Chinese line, over and over, with an empty line between.
QString mixedText()
{
    const QString english = QStringLiteral("Excuse me, could you tell me the way to the railway station, please?");
    const QString chinese = QStringLiteral("劳驾，请问去火车站怎么走？“好的”，沿着这条路一直走。");
    QString text;
    int n = 0;
    while (text.size() < 70000) {
        text += QString::number(++n) + QStringLiteral(". ") + english + QStringLiteral("\r\n") + chinese
            + QStringLiteral("\r\n\r\n");
    }
    return text;
}

// Lays the whole document out, not just the part on screen, so the figure holds all the work.
void layOutAll(RichTextBox &box)
{
    const QTextBlock last = box.document()->lastBlock();
    benchmark::DoNotOptimize(box.document()->documentLayout()->blockBoundingRect(last));
}

struct Box
{
    Box()
    {
        box.resize(800, 600);
        box.show();
        text = mixedText();
    }
    RichTextBox box;
    QString text;
};

// Loads the text and colours every English line, makes every Chinese line bold and larger (two runs per pair).
void BM_LoadAndFormatEveryLine(benchmark::State &state)
{
    Box b;
    for (auto _ : state) {
        RichTextBox::UpdateLock lock(b.box);
        b.box.setText(b.text);
        qsizetype pos = 0;
        bool englishLine = true;
        while (pos < b.text.size()) {
            qsizetype end = b.text.indexOf(QStringLiteral("\r\n"), pos);
            if (end < 0)
                end = b.text.size();
            if (end > pos) {
                if (englishLine) {
                    b.box.setRangeColor(pos, end - pos, Qt::darkBlue);
                } else {
                    b.box.setRangeBold(pos, end - pos, true);
                    b.box.setRangeFontSize(pos, end - pos, 14);
                }
                englishLine = !englishLine;
            }
            pos = end + 2;
        }
        layOutAll(b.box);
    }
    state.counters["bytes"] = double(b.text.toUtf8().size());
}
BENCHMARK(BM_LoadAndFormatEveryLine)->Unit(benchmark::kMillisecond);

// Colours every English word on its own: about 12,000 runs, as the word marking of dictation does.
void BM_FormatEveryWord(benchmark::State &state)
{
    Box b;
    b.box.setText(b.text);
    qsizetype runs = 0;
    for (auto _ : state) {
        runs = 0;
        RichTextBox::UpdateLock lock(b.box);
        qsizetype i = 0;
        while (i < b.text.size()) {
            while (i < b.text.size() && !b.text[i].isLetter())
                ++i;
            const qsizetype start = i;
            while (i < b.text.size() && b.text[i].isLetter() && b.text[i].unicode() < 0x80)
                ++i;
            if (i > start) {
                b.box.setRangeColor(start, i - start, (runs & 1) ? Qt::red : Qt::darkGreen);
                ++runs;
            } else {
                ++i;
            }
        }
        layOutAll(b.box);
    }
    state.counters["runs"] = double(runs);
}
BENCHMARK(BM_FormatEveryWord)->Unit(benchmark::kMillisecond);

// Model to document position and back, 10,000 times each, spread over the text.
void BM_MapPositionsInTheBox(benchmark::State &state)
{
    Box b;
    b.box.setText(b.text);
    const qsizetype length = b.box.textLength();
    for (auto _ : state) {
        qsizetype sum = 0;
        for (qsizetype k = 0; k < 10000; ++k) {
            const qsizetype m = (k * 7919) % length;
            sum += b.box.toModel(b.box.toDocument(m));
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_MapPositionsInTheBox)->Unit(benchmark::kMicrosecond);

// Building the mapping of the 100 KB model text and 10,000 look-ups each way.
void BM_TextPositionsBuildAndMap(benchmark::State &state)
{
    const QString text = mixedText();
    for (auto _ : state) {
        const TextPositions map(text);
        qsizetype sum = 0;
        for (qsizetype k = 0; k < 10000; ++k) {
            const qsizetype m = (k * 7919) % text.size();
            sum += map.toModel(map.toDocument(m));
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_TextPositionsBuildAndMap)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
