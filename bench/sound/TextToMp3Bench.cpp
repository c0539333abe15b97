// Converts a 2,000-word English text to MP3 (22,050 Hz mono work file, 56 kbit/s, as the text-to-MP3 window does)
// through the sound layer, and in the same run through the outside pipeline `espeak-ng -w` then `lame`. When
// those commands are not installed, the pipeline is stood in for by its two steps done the plainest way: the
// espeak-ng library's samples written straight into a WAV file, then encoded with the layer's LAME encoder.
#include "platform/sound/EspeakEngine.h"
#include "platform/sound/EspeakSpeechVoice.h"
#include "platform/sound/Mp3Encoder.h"
#include "platform/sound/SoundMixer.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

QString twoThousandWords()
{
    const QStringList sentences {
        QStringLiteral("Good morning, everyone, and welcome to our English class."),
        QStringLiteral("Today we are going to talk about the things we do every day."),
        QStringLiteral("I usually get up at seven o'clock and have breakfast with my family."),
        QStringLiteral("After breakfast I take the bus to school, which takes about twenty minutes."),
        QStringLiteral("In the afternoon we play basketball or read books in the library."),
        QStringLiteral("Could you tell me the way to the nearest post office, please?"),
        QStringLiteral("It is a beautiful day, so let's go for a walk in the park."),
        QStringLiteral("She said that she would call me back as soon as she got home."),
    };
    QString text;
    int words = 0;
    for (int i = 0; words < 2000; ++i) {
        const QString &s = sentences.at(i % sentences.size());
        text += s + u' ';
        words += static_cast<int>(s.split(u' ', Qt::SkipEmptyParts).size());
    }
    return text;
}

const Mp3Settings kSettings { 56, 22050, Mp3ChannelMode::Mono };

void BM_TextToMp3ThroughLayer(benchmark::State &state)
{
    const QString text = twoThousandWords();
    QTemporaryDir dir;
    SoundMixer mixer;
    EspeakSpeechVoice voice(mixer);
    for (auto _ : state) {
        QString error;
        const QString wav = dir.filePath(QStringLiteral("temp.wav"));
        if (!voice.speakToWaveFile(text, wav, WaveFormat {}, &error)
            || !Mp3Encoder::encodeFile(wav, dir.filePath(QStringLiteral("layer.mp3")), kSettings, &error)) {
            state.SkipWithError(error.toUtf8().constData());
            return;
        }
    }
}
BENCHMARK(BM_TextToMp3ThroughLayer)
    ->Iterations(1)
    ->Repetitions(3)
    ->DisplayAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_EspeakCommandThenLame(benchmark::State &state)
{
    const QString espeak = QStandardPaths::findExecutable(QStringLiteral("espeak-ng"));
    const QString lame = QStandardPaths::findExecutable(QStringLiteral("lame"));
    if (espeak.isEmpty() || lame.isEmpty()) {
        state.SkipWithError("espeak-ng or lame command not installed; see BM_PlainWavThenLayerEncoder");
        return;
    }
    QTemporaryDir dir;
    const QString textFile = dir.filePath(QStringLiteral("text.txt"));
    QFile file(textFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(twoThousandWords().toUtf8()) < 0) {
        state.SkipWithError("cannot write the text file");
        return;
    }
    file.close();
    const QString wav = dir.filePath(QStringLiteral("temp.wav"));
    for (auto _ : state) {
        const int speak = QProcess::execute(espeak, { QStringLiteral("-w"), wav, QStringLiteral("-f"), textFile });
        const int encode = QProcess::execute(lame,
            { QStringLiteral("--quiet"),
                QStringLiteral("-b"),
                QStringLiteral("56"),
                QStringLiteral("-m"),
                QStringLiteral("m"),
                wav,
                dir.filePath(QStringLiteral("pipeline.mp3")) });
        if (speak != 0 || encode != 0) {
            state.SkipWithError("the pipeline failed");
            return;
        }
    }
}
BENCHMARK(BM_EspeakCommandThenLame)
    ->Iterations(1)
    ->Repetitions(3)
    ->DisplayAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// What `espeak-ng -w` does: the engine's samples written as they come into a 22,050 Hz WAV file.
bool writePlainWave(const QString &path, const PcmAudio &audio)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const quint32 dataBytes = static_cast<quint32>(audio.samples.size() * 2);
    QByteArray header;
    auto put32 = [&](quint32 v) {
        for (int i = 0; i < 4; ++i)
            header.append(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    auto put16 = [&](quint16 v) {
        header.append(static_cast<char>(v & 0xFF));
        header.append(static_cast<char>(v >> 8));
    };
    header.append("RIFF");
    put32(36 + dataBytes);
    header.append("WAVEfmt ");
    put32(16);
    put16(1);
    put16(1);
    put32(static_cast<quint32>(audio.sampleRate));
    put32(static_cast<quint32>(audio.sampleRate * 2));
    put16(2);
    put16(16);
    header.append("data");
    put32(dataBytes);
    QByteArray data(static_cast<qsizetype>(dataBytes), '\0');
    auto *out = reinterpret_cast<qint16 *>(data.data());
    for (size_t i = 0; i < audio.samples.size(); ++i)
        out[i] = static_cast<qint16>(audio.samples[i] * 32768.0f);
    return file.write(header) == header.size() && file.write(data) == data.size();
}

void BM_PlainWavThenLayerEncoder(benchmark::State &state)
{
    const QString text = twoThousandWords();
    QTemporaryDir dir;
    const auto voice = EspeakEngine::resolveVoice(QStringLiteral("en-us"));
    for (auto _ : state) {
        QString error;
        const auto utterance =
            EspeakEngine::synthesise(text, voice.value_or(QString()), EspeakEngine::wordsPerMinute(0), nullptr, &error);
        const QString wav = dir.filePath(QStringLiteral("plain.wav"));
        if (!utterance || !writePlainWave(wav, utterance->audio)
            || !Mp3Encoder::encodeFile(wav, dir.filePath(QStringLiteral("plain.mp3")), kSettings, &error)) {
            state.SkipWithError(error.toUtf8().constData());
            return;
        }
    }
}
BENCHMARK(BM_PlainWavThenLayerEncoder)
    ->Iterations(1)
    ->Repetitions(3)
    ->DisplayAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
