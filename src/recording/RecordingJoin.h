#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// Joining the learner's recordings into one WAV file: the sound data of every file, in order, under the first
// file's format, with a canonical 44-byte header whose sizes count the data written.
namespace RecordingJoin {

// The PCM format and the place of the sound data of one WAV file, read from its RIFF chunks ("fmt " and "data";
// other chunks are stepped over).
struct WavLayout
{
    quint16 audioFormat = 0;
    quint16 channels = 0;
    quint32 sampleRate = 0;
    quint32 byteRate = 0;
    quint16 blockAlign = 0;
    quint16 bitsPerSample = 0;
    qint64 dataOffset = 0;
    qint64 dataSize = 0; // as far as the file holds it
};

// Reads the layout; nothing, with a Chinese message naming the file, for a file that is not a PCM WAV file.
std::optional<WavLayout> readLayout(const QString &path, QString *errorMessage = nullptr);

// The 44-byte header of a canonical PCM WAV file with dataSize bytes of sound data.
QByteArray canonicalHeader(const WavLayout &format, quint32 dataSize);

// Joins inputs (at least one) into output. Every input must be PCM of the first one's sample rate, channel count
// and sample size; the first that is not is named in the message and nothing is written. The output is written
// under a work name and appears only when complete; an existing output is replaced then.
bool join(const QStringList &inputs, const QString &output, QString *errorMessage = nullptr);

// The proposed name of the joined file for recordings in folder: folder/录音-<parent>-<folder name>.wav.
QString proposedName(const QString &folder);

} // namespace RecordingJoin
