// The characters' figure drawn whole, as a moving frame is drawn: every frame of every animation of both characters
// (one every 40 ms, each from the character's rest pose), at the characters' own sizes, into a transparent picture, on
// a thread of Qt's global pool as a moving character draws its frames (there Qt's raster engine does not split a fill
// across the pool and wait for it).
#include "platform/characters/CharacterDefinition.h"
#include "platform/characters/CharacterFigure.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSemaphore>
#include <QThreadPool>

#include <benchmark/benchmark.h>
#include <ctime>
#include <vector>

namespace {

double threadCpuSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

struct Frames
{
    CharacterDefinition definition;
    std::vector<CharacterPose> poses;
};

Frames framesOf(const QString &file)
{
    Frames frames;
    frames.definition = *CharacterDefinition::load(QDir(QStringLiteral(MARVOLEN_CHARACTER_SOURCE_DIR)).filePath(file));
    for (const CharacterAnimation &animation : frames.definition.animations) {
        for (qint64 t = 0; t <= animation.durationMs(); t += 40)
            frames.poses.push_back(animation.poseAt(frames.definition.rest, t));
    }
    return frames;
}

void drawEveryFrame(benchmark::State &state, const QString &file, const QSize &size)
{
    const Frames frames = framesOf(file);
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    double drawingCpu =
        0; // seconds of the drawing thread's own CPU time, steadier than the wall clock on a busy machine
    for (auto _ : state) {
        QSemaphore drawn;
        QThreadPool::globalInstance()->start([&] {
            const double start = threadCpuSeconds();
            for (const CharacterPose &pose : frames.poses) {
                picture.fill(Qt::transparent);
                QPainter painter(&picture);
                CharacterFigure::paint(painter, QRectF(QPointF(0, 0), QSizeF(size)), frames.definition, pose);
            }
            drawingCpu += threadCpuSeconds() - start;
            drawn.release();
        });
        drawn.acquire();
        benchmark::DoNotOptimize(picture.constBits());
    }
    const auto framesDrawn = static_cast<double>(frames.poses.size());
    state.counters["frames"] = framesDrawn;
    state.counters["per_frame"] =
        benchmark::Counter(framesDrawn, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["cpu_per_frame_us"] = drawingCpu * 1e6 / (framesDrawn * static_cast<double>(state.iterations()));
}

void BM_BenoitEveryFrame(benchmark::State &state)
{
    drawEveryFrame(state, QStringLiteral("Benoit.acs"), QSize(144, 180));
}
BENCHMARK(BM_BenoitEveryFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BirdieEveryFrame(benchmark::State &state)
{
    drawEveryFrame(state, QStringLiteral("Birdie.acs"), QSize(136, 136));
}
BENCHMARK(BM_BirdieEveryFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
