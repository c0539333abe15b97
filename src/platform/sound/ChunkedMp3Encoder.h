#pragma once

#include "platform/sound/Mp3Settings.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class AtomicFile;

// Encodes a long mono sound into one MP3 file on several LAME encoders at once. The sound is handed in as it is
// made; it is cut into chunks in its pauses (runs of silence), each chunk is encoded by an encoder of its own on
// one of the worker threads, and the chunks' frames are written to the file in their order. The file is one MP3
// stream with one header frame that describes all of it. Each encoder puts a lead-in before its chunk and pads
// its end; those samples are taken out of the pause the seam falls in, so the decoded file is as long as the sound
// (to the sample once the frames line up, which the cut points are chosen for) and the seams are silence.
// The chunks waiting or being encoded are bounded, so the memory used does not grow with the sound.
// Rates other than the output rate go through one encoder (LAME resamples; its filter would not join cleanly).
class ChunkedMp3Encoder
{
public:
    struct Options
    {
        // Encoders working at once; 0: one per core the machine has.
        int encoders = 0;
        // A chunk ends in the first pause long enough for a seam after this many samples (ten seconds: few enough
        // encoders to start, each costing about a millisecond).
        qint64 chunkSamples = 220500;
    };

    // Samples (16-bit) at or below this level count as silence.
    static constexpr int SilenceLevel = 4;

    // output is open and stays owned by the caller; mp3Path names it in messages. gain scales the samples (0..1).
    ChunkedMp3Encoder(AtomicFile &output,
        const QString &mp3Path,
        int inSampleRate,
        const Mp3Settings &settings,
        float gain,
        const std::atomic<bool> *cancel,
        const Options &options);
    // Stops the workers (an unfinished file is the caller's to throw away).
    ~ChunkedMp3Encoder();
    ChunkedMp3Encoder(const ChunkedMp3Encoder &) = delete;
    ChunkedMp3Encoder &operator=(const ChunkedMp3Encoder &) = delete;

    // Checks that LAME takes the settings; fails with a Chinese message.
    bool init(QString *errorMessage);
    // Takes the next samples (mono, 16-bit). Waits while as many chunks as the bound allows are in the works.
    // False once the encoding has stopped: a failure (error() says why), cancel set, or abort().
    bool push(const short *samples, int count);
    // Tells the encoder that the sound is about to end (about two chunks are left): from now on chunks end at the
    // first pause after a quarter of the length, so that the file's end does not wait for a whole chunk's encoding.
    void endingSoon();
    // Encodes what is left (half a chunk or more in pieces of a quarter, cut in their pauses and encoded at once),
    // waits for every chunk to be written and writes the header frame. False on a failure (error() says why) or
    // when cancelled.
    bool finish();
    // Stops the encoding: a push() waiting for room returns false.
    void abort();
    // Why the encoding failed, empty when nothing did.
    QString error() const;

    // Pauses the seams were put in so far, as the decoded file's sample positions (for tests).
    std::vector<qint64> seams() const { return m_seams; }
    // The most chunks that were in the works at once (for tests).
    int peakChunksInWork() const { return m_peakInWork; }

private:
    struct Chunk
    {
        int index = 0;
        std::vector<short> samples; // as the engine made them: half the memory of floats
    };
    struct Encoded
    {
        QByteArray mp3;
        int frames = 0;
        int padding = 0;
        QByteArray tag; // the first chunk's header frame as its encoder made it
    };

    bool submit(std::vector<short> samples);
    void cutAtPause();
    // Room for a chunk: one the workers are done with when there is one, else a new one.
    std::vector<short> chunkBuffer();
    qint64 pauseNeeded() const;
    void work();
    bool encodeChunk(const Chunk &chunk, Encoded &encoded);
    void writeReady();
    void fail(const QString &message);
    bool stopped() const;
    QByteArray headerFrame() const;

    AtomicFile &m_output;
    QString m_path;
    int m_inRate;
    Mp3Settings m_settings;
    float m_scale;
    const std::atomic<bool> *m_cancel;
    Options m_options;
    int m_encoders = 1;
    int m_window = 2;
    // Samples of silence kept on both sides of a seam, and taken out at it (the encoder's lead-in and padding).
    int m_frameSize = 576;
    int m_margin = 1152;
    int m_drop = 1152;
    bool m_chunked = false;
    bool m_endingSoon = false;

    // The producer's side (the caller's thread).
    std::vector<short> m_current;
    qint64 m_silentRun = 0;
    int m_nextIndex = 0;
    qint64 m_decodedSoFar = 0;
    std::vector<qint64> m_seams;

    // Shared with the workers, under m_lock.
    mutable std::mutex m_lock;
    std::condition_variable m_workReady;
    std::condition_variable m_roomReady;
    std::vector<Chunk> m_queue; // in order, taken from the front
    // Rooms of chunks already encoded, for the next chunks.
    static constexpr std::size_t SpareBuffers = 2;
    std::vector<std::vector<short>> m_spare;
    std::map<int, Encoded> m_done;
    int m_inWork = 0; // submitted and not yet written
    int m_peakInWork = 0;
    bool m_closed = false;
    std::atomic<bool> m_aborted { false };
    QString m_error;
    std::vector<std::thread> m_workers;
    int m_busy = 0;

    // The writer's side: whichever worker holds m_writeLock writes the chunks that are next in order.
    std::mutex m_writeLock;
    int m_nextWrite = 0;
    qint64 m_frames = 0;
    qint64 m_bytes = 0;
    // Every this many bytes the file's writing to the disk is started (AtomicFile::startWriteback()).
    static constexpr qint64 WritebackBytes = 256 * 1024;
    qint64 m_bytesAtWriteback = 0;
    int m_lastPadding = 0;
    std::uint16_t m_musicCrc = 0;
    QByteArray m_tag;
    // Frames and bytes written at the end of each chunk, for the header's seek table.
    std::vector<std::pair<qint64, qint64>> m_chunkEnds;
};

// The header frame of a LAME stream ("Info" or "Xing", with LAME's extension when present) rewritten to describe a
// whole stream: its audio frames, its size in bytes (the header frame included), the padding after its last sample,
// the CRC of its audio bytes, a seek table from chunkEnds (frames and bytes written at each chunk's end, in order)
// and the header's own CRC. An unknown frame comes back unchanged.
namespace Mp3HeaderFrame {
QByteArray describe(const QByteArray &frame,
    qint64 frames,
    qint64 bytes,
    int padding,
    std::uint16_t musicCrc,
    const std::vector<std::pair<qint64, qint64>> &chunkEnds);
// The CRC-16 LAME's header uses (polynomial 0x8005, reflected, starting at 0), continued from crc.
std::uint16_t crc16(const char *data, qsizetype size, std::uint16_t crc = 0);
} // namespace Mp3HeaderFrame
