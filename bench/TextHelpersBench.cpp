/*
 * Measures ModPublic's scrambling and unscrambling on one mixed English and Chinese text, which is
 * built outside the timed loops. Each result goes to DoNotOptimize so that the work is not
 * dropped. Throughput is counted in scrambled bytes in both directions, so the figures can be
 * compared directly.
 */
#include "startup/ModPublic.h"

#include <benchmark/benchmark.h>

namespace {

// A lesson of about 32 KB: English lines with their Chinese translations.
QString lessonText()
{
    const QString line =
        QStringLiteral("Nice to meet you, Mr. Green. How are you today? 见到你很高兴，格林先生。你今天好吗？\r\n");
    QString text;
    // Measured in UTF-8 bytes, where each Chinese character takes three. The loop stops with the
    // line that reaches 32,768, so the text may run slightly over.
    while (text.toUtf8().size() < 32 * 1024)
        text += line;
    return text;
}

void BM_ScrambleBytes(benchmark::State &state)
{
    const QByteArray stored = ModPublic::ScrambleText(lessonText());
    for (auto _ : state)
        benchmark::DoNotOptimize(ModPublic::ScrambleText(QByteArrayView(stored)));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * stored.size());
}
BENCHMARK(BM_ScrambleBytes);

void BM_ScrambleFromText(benchmark::State &state)
{
    const QString text = lessonText();
    const auto bytes = ModPublic::ScrambleText(text).size();
    for (auto _ : state)
        benchmark::DoNotOptimize(ModPublic::ScrambleText(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes);
}
BENCHMARK(BM_ScrambleFromText);

void BM_UnscrambleToText(benchmark::State &state)
{
    const QByteArray stored = ModPublic::ScrambleText(lessonText());
    for (auto _ : state)
        benchmark::DoNotOptimize(ModPublic::UnscrambleText(stored));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * stored.size());
}
BENCHMARK(BM_UnscrambleToText);

} // namespace

BENCHMARK_MAIN();
