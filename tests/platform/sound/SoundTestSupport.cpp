/*
 * Helpers shared by the sound tests: they pull audio out of a mixer, synthesise samples, write and
 * play small WAV files, and build or read raw bytes. Rendering and waiting both run Qt's event
 * loop on the calling thread, which is how queued signals reach the spies. FileSizeLimit changes
 * settings of the whole process, so it restores them when it goes out of scope.
 */
#include "SoundTestSupport.h"

#include "platform/sound/ClipPlayer.h"

#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

std::vector<float> renderUntil(
    PullAudioSink &sink, const std::function<bool()> &done, qint64 maxFrames, int blockFrames)
{
    std::vector<float> all;
    qint64 rendered = 0;
    QCoreApplication::processEvents();
    // The limit is checked before a block, so the last block can pass it: with maxFrames 5000 and
    // blocks of 4096, 8192 frames are rendered. If done() already holds after the first event
    // pass, the result is empty.
    while (!done() && rendered < maxFrames) {
        const std::vector<float> block = sink.render(blockFrames);
        all.insert(all.end(), block.begin(), block.end());
        rendered += blockFrames;
        QCoreApplication::processEvents();
    }
    return all;
}

PcmAudio makeAudio(int sampleRate, int channels, qint64 frames, const std::function<int(qint64, int)> &value)
{
    PcmAudio audio;
    audio.sampleRate = sampleRate;
    audio.channels = channels;
    audio.samples.resize(static_cast<size_t>(frames * channels));
    for (qint64 i = 0; i < frames; ++i) {
        // Samples are interleaved: in stereo, frame 3 of channel 1 lands at index 3 * 2 + 1 = 7.
        for (int c = 0; c < channels; ++c)
            audio.samples[static_cast<size_t>(i * channels + c)] = static_cast<float>(value(i, c)) / 32768.0f;
    }
    return audio;
}

bool writeSecondOfSound(const QString &path)
{
    const PcmAudio audio = makeAudio(22050, 1, 22050, [](qint64 i, int) {
        // Climbs from 0 to 199 * 50 = 9950, then drops back to 0 every 200 samples.
        return int(i % 200) * 50;
    });
    return WaveFile::write(path, audio, 22050, 16, 1);
}

bool playShortClip(SoundMixer &mixer)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("short.wav"));
    const PcmAudio audio = makeAudio(44100, 1, 4410, [](qint64, int) {
        return 1000;
    });
    if (!WaveFile::write(file, audio, 44100, 16, 1))
        return false;
    ClipPlayer clip(mixer);
    // Connected before play() so that even a very early end is counted.
    QSignalSpy finished(&clip, &ClipPlayer::finished);
    if (!clip.play(file))
        return false;
    return QTest::qWaitFor(
        [&] {
            return finished.count() > 0;
        },
        10000);
}

namespace {
// Appends the lowest byte first, as WAV fields require: 0x01020304 becomes 04 03 02 01.
void put32(QByteArray &b, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b.append(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void put16(QByteArray &b, quint16 v)
{
    b.append(static_cast<char>(v & 0xFF));
    b.append(static_cast<char>(v >> 8));
}
} // namespace

QByteArray canonicalWave(int sampleRate, int channels, const QByteArray &data)
{
    QByteArray b;
    b.append("RIFF");
    // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36 plus the data, so 4410 data
    // bytes give 4446.
    put32(b, static_cast<quint32>(36 + data.size()));
    b.append("WAVEfmt ");
    put32(b, 16);
    put16(b, 1);
    put16(b, static_cast<quint16>(channels));
    put32(b, static_cast<quint32>(sampleRate));
    put32(b, static_cast<quint32>(sampleRate * channels * 2));
    put16(b, static_cast<quint16>(channels * 2));
    put16(b, 16);
    b.append("data");
    put32(b, static_cast<quint32>(data.size()));
    b.append(data);
    return b;
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray readBytes(const QString &path)
{
    QFile f(path);
    // An empty result can mean an empty file or one that could not be opened.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Needs four bytes from index at onwards. The bytes are read as unsigned, so a high byte is not
// sign-extended over the others; FF FF FF FF gives -1.
qint32 le32(const QByteArray &bytes, int at)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData() + at);
    return static_cast<qint32>(quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24));
}

FileSizeLimit::FileSizeLimit(qint64 bytes)
{
    rlimit limit {};
    getrlimit(RLIMIT_FSIZE, &limit);
    m_oldSoft = static_cast<qint64>(limit.rlim_cur);
    // Only the soft limit is lowered; the hard limit stays, so the destructor can raise the soft
    // one again without privileges.
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    setrlimit(RLIMIT_FSIZE, &limit);
    // Past the limit a write fails with EFBIG instead of killing the process.
    m_oldHandler = reinterpret_cast<void *>(std::signal(SIGXFSZ, SIG_IGN));
}

FileSizeLimit::~FileSizeLimit()
{
    rlimit limit {};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = static_cast<rlim_t>(m_oldSoft);
    // The limit is raised before the old signal handler returns; in the other order, a write in
    // between could still raise SIGXFSZ and end the process.
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, reinterpret_cast<void (*)(int)>(m_oldHandler));
}
