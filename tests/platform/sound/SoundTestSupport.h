#pragma once

#include "platform/sound/PullAudioSink.h"
#include "platform/sound/SoundMixer.h"
#include "platform/sound/WaveFile.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

// Renders the mix block by block, delivering queued events after each block, until done() holds or maxFrames
// have been rendered. Returns everything rendered (interleaved stereo).
std::vector<float> renderUntil(
    PullAudioSink &sink, const std::function<bool()> &done, qint64 maxFrames, int blockFrames = 1024);

// Mono or stereo audio whose sample i of channel c is the 16-bit value f(i, c) / 32768, exactly representable.
PcmAudio makeAudio(int sampleRate, int channels, qint64 frames, const std::function<int(qint64, int)> &value);

// Writes a second of a 22,050 Hz mono 16-bit sawtooth to a WAV file, as input for the encoders and players.
bool writeSecondOfSound(const QString &path);

// Writes a tenth of a second of quiet mono sound to a WAV file and plays it through the mixer (which must have an
// output) with a ClipPlayer; true when the clip played to its end within ten seconds.
bool playShortClip(SoundMixer &mixer);

// A canonical 44-byte-header PCM WAV file built byte by byte.
QByteArray canonicalWave(int sampleRate, int channels, const QByteArray &data);

bool writeBytes(const QString &path, const QByteArray &bytes);
QByteArray readBytes(const QString &path);
qint32 le32(const QByteArray &bytes, int at);

// Limits the size of files this process may write (as a full disk would), for the life of the object.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(qint64 bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    qint64 m_oldSoft = 0;
    void *m_oldHandler = nullptr;
};
