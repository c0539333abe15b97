#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// Sound in memory: interleaved float samples (-1..1).
struct PcmAudio
{
    int sampleRate = 0;
    int channels = 0;
    std::vector<float> samples;

    qint64 frames() const { return channels > 0 ? static_cast<qint64>(samples.size()) / channels : 0; }
    qint64 lengthMs() const { return sampleRate > 0 ? frames() * 1000 / sampleRate : 0; }
};

// What a sound file holds.
struct WaveFileInfo
{
    int sampleRate = 0;
    int channels = 0;
    qint64 frames = 0;
    int format = 0; // libsndfile format word (major type | sample encoding)

    qint64 lengthMs() const { return sampleRate > 0 ? frames * 1000 / sampleRate : 0; }
};

// Reading, writing and joining WAV files (libsndfile). Every failure fills errorMessage with a Chinese text naming
// the file; written files appear under their name only when complete.
namespace WaveFile {

std::optional<WaveFileInfo> info(const QString &path, QString *errorMessage = nullptr);
// Length in milliseconds, rounded down.
std::optional<qint64> lengthMs(const QString &path, QString *errorMessage = nullptr);

// Reads the frames from startMs up to endMs (exclusive; endMs < 0 means to the end). A start or an end beyond the
// file's length, or an end before the start, is an error.
std::optional<PcmAudio> read(
    const QString &path, qint64 startMs = 0, qint64 endMs = -1, QString *errorMessage = nullptr);

// Writes PCM WAV with the given rate, sample size (8, 16, 24 or 32 bits) and channel count, converting the audio
// (resampling, mixing down or duplicating channels) when it differs.
bool write(const QString &path,
    const PcmAudio &audio,
    int sampleRate,
    int bitsPerSample,
    int channels,
    QString *errorMessage = nullptr);

// Joins the files, in order, into one WAV file in the first file's format. The sample data are copied as they are
// (a file of another sample rate plays at the first file's rate); another channel count is mixed down or
// duplicated. The output's header sizes are those of the data actually written.
bool join(const QStringList &inputs, const QString &output, QString *errorMessage = nullptr);

// Linear-interpolation resampling and channel conversion of audio in memory.
PcmAudio convert(const PcmAudio &audio, int sampleRate, int channels);

} // namespace WaveFile
