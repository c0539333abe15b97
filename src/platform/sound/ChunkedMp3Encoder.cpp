#include "platform/sound/ChunkedMp3Encoder.h"

#include "platform/AtomicFile.h"
#include "platform/sound/LameEncoder.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <limits>

namespace Mp3HeaderFrame {

std::uint16_t crc16(const char *data, qsizetype size, std::uint16_t crc)
{
    static const auto table = [] {
        std::array<std::uint16_t, 256> t {};
        for (unsigned i = 0; i < 256; ++i) {
            unsigned value = i;
            for (int bit = 0; bit < 8; ++bit)
                value = (value & 1) ? (value >> 1) ^ 0xA001 : value >> 1;
            t[i] = static_cast<std::uint16_t>(value);
        }
        return t;
    }();
    for (qsizetype i = 0; i < size; ++i)
        crc = static_cast<std::uint16_t>((crc >> 8) ^ table[(crc ^ static_cast<unsigned char>(data[i])) & 0xFF]);
    return crc;
}

namespace {

void putBigEndian(QByteArray &frame, qsizetype at, quint64 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        frame[at + i] = static_cast<char>((value >> (8 * (bytes - 1 - i))) & 0xFF);
}

} // namespace

QByteArray describe(const QByteArray &frame,
    qint64 frames,
    qint64 bytes,
    int padding,
    std::uint16_t musicCrc,
    const std::vector<std::pair<qint64, qint64>> &chunkEnds)
{
    // The Xing header follows the frame header and the side information (9 to 32 bytes).
    qsizetype xing = frame.indexOf("Info");
    if (xing < 0 || xing > 40)
        xing = frame.indexOf("Xing");
    if (xing < 0 || xing > 40 || frame.size() < xing + 120)
        return frame;
    QByteArray out = frame;
    const auto flags = static_cast<unsigned char>(out.at(xing + 7));
    qsizetype at = xing + 8;
    if (flags & 1) {
        putBigEndian(out, at, static_cast<quint64>(frames), 4);
        at += 4;
    }
    if (flags & 2) {
        putBigEndian(out, at, static_cast<quint64>(bytes), 4);
        at += 4;
    }
    if ((flags & 4) && bytes > 0 && frames > 0) {
        // Entry i: where i percent of the way through the frames is, in 256ths of the file. Within a chunk the
        // frames are of one size, so the position is interpolated from the chunks' ends.
        const qint64 headerBytes = frame.size();
        for (int i = 0; i < 100; ++i) {
            const qint64 target = frames * i / 100;
            qint64 prevFrames = 0;
            qint64 prevBytes = headerBytes;
            qint64 position = headerBytes;
            for (const auto &[endFrames, endBytes] : chunkEnds) {
                if (target < endFrames) {
                    const qint64 span = endFrames - prevFrames;
                    position = prevBytes + (endBytes - prevBytes) * (target - prevFrames) / std::max<qint64>(span, 1);
                    break;
                }
                prevFrames = endFrames;
                prevBytes = endBytes;
                position = endBytes;
            }
            out[at + i] = static_cast<char>(std::min<qint64>(255, 256 * position / bytes));
        }
        at += 100;
    }
    if (flags & 8)
        at += 4;
    // LAME's extension: the encoder's name, then (from its 21st byte) the delay and padding, the stream's length
    // and the two CRCs.
    if (out.size() < at + 36 || !out.mid(at, 4).startsWith("LAME"))
        return out;
    const qsizetype delayAt = at + 21;
    const unsigned delay =
        (static_cast<unsigned char>(out.at(delayAt)) << 4) | (static_cast<unsigned char>(out.at(delayAt + 1)) >> 4);
    const unsigned pad = static_cast<unsigned>(std::clamp(padding, 0, 4095));
    putBigEndian(out, delayAt, (static_cast<quint64>(delay) << 12) | pad, 3);
    putBigEndian(out, at + 28, static_cast<quint64>(bytes), 4);
    putBigEndian(out, at + 32, musicCrc, 2);
    putBigEndian(out, at + 34, crc16(out.constData(), at + 34), 2);
    return out;
}

} // namespace Mp3HeaderFrame

ChunkedMp3Encoder::ChunkedMp3Encoder(AtomicFile &output,
    const QString &mp3Path,
    int inSampleRate,
    const Mp3Settings &settings,
    float gain,
    const std::atomic<bool> *cancel,
    const Options &options)
    : m_output(output)
    , m_path(mp3Path)
    , m_inRate(inSampleRate)
    , m_settings(settings)
    , m_scale(gain / 32768.0f)
    , m_cancel(cancel)
    , m_options(options)
{ }

ChunkedMp3Encoder::~ChunkedMp3Encoder()
{
    abort();
    for (std::thread &t : m_workers) {
        if (t.joinable())
            t.join();
    }
}

bool ChunkedMp3Encoder::init(QString *errorMessage)
{
    // One frame of silence shows the settings work, the frame size, and how many samples an encoder adds before
    // and after what it is given when that is a whole number of frames: those are taken out at each seam.
    LameEncoder probe;
    if (!probe.init(m_inRate, m_settings, errorMessage, false))
        return false;
    m_frameSize = std::max(1, probe.frameSize());
    const std::vector<float> silence(static_cast<std::size_t>(m_frameSize) * m_settings.channels(), 0.0f);
    QByteArray scratch;
    if (!probe.encode(silence.data(), m_frameSize, scratch) || !probe.flush(scratch)) {
        if (errorMessage)
            *errorMessage = QStringLiteral("MP3 编码失败。");
        return false;
    }
    m_drop = std::max(0, probe.frameCount() * m_frameSize - m_frameSize);
    m_margin = 2 * m_frameSize;
    const unsigned cores = std::thread::hardware_concurrency();
    m_encoders = m_options.encoders > 0 ? m_options.encoders : static_cast<int>(std::max(1u, cores));
    m_window = m_encoders + 2;
    // Resampling happens inside each encoder, whose filter would not line up at the seams: one chunk then.
    m_chunked = m_inRate == m_settings.sampleRate && m_options.chunkSamples > 0;
    return true;
}

bool ChunkedMp3Encoder::stopped() const
{
    return m_aborted || (m_cancel && m_cancel->load());
}

void ChunkedMp3Encoder::abort()
{
    {
        std::lock_guard locker(m_lock);
        m_aborted = true;
    }
    m_workReady.notify_all();
    m_roomReady.notify_all();
}

void ChunkedMp3Encoder::fail(const QString &message)
{
    {
        std::lock_guard locker(m_lock);
        if (m_error.isEmpty())
            m_error = message;
        m_aborted = true;
    }
    m_workReady.notify_all();
    m_roomReady.notify_all();
}

QString ChunkedMp3Encoder::error() const
{
    std::lock_guard locker(m_lock);
    return m_error;
}

namespace {

bool isQuiet(short sample)
{
    return std::abs(int(sample)) <= ChunkedMp3Encoder::SilenceLevel;
}

// The run of silence at the end of the first count samples, given the run before them.
qint64 silentRunAfter(const short *samples, int count, qint64 runBefore)
{
    for (int i = count - 1; i >= 0; --i) {
        if (!isQuiet(samples[i]))
            return count - 1 - i;
    }
    return runBefore + count;
}

} // namespace

std::vector<short> ChunkedMp3Encoder::chunkBuffer()
{
    std::vector<short> buffer;
    {
        std::lock_guard locker(m_lock);
        if (!m_spare.empty()) {
            buffer = std::move(m_spare.back());
            m_spare.pop_back();
        }
    }
    buffer.clear();
    // A chunk's room is taken once, not grown sample by sample.
    if (m_chunked && buffer.capacity() < std::size_t(m_options.chunkSamples))
        buffer.reserve(static_cast<std::size_t>(m_options.chunkSamples + 4 * pauseNeeded()));
    return buffer;
}

qint64 ChunkedMp3Encoder::pauseNeeded() const
{
    // A seam needs silence for the margin before it, up to a frame to line the chunk up with whole frames, the
    // samples taken out, and the margin after them.
    return 2 * qint64(m_margin) + m_frameSize - 1 + m_drop;
}

bool ChunkedMp3Encoder::push(const short *samples, int count)
{
    if (m_cancel && m_cancel->load())
        return false;
    if (m_chunked && m_current.capacity() < std::size_t(m_options.chunkSamples)) {
        std::vector<short> room = chunkBuffer();
        room.assign(m_current.begin(), m_current.end());
        m_current = std::move(room);
    }
    const qint64 needed = pauseNeeded();
    // The samples go in as blocks, up to the first one where a chunk ends: the first sample, once the chunk is
    // long enough, at which the silence has lasted long enough for a seam. Before the chunk is long enough only
    // the silence at the block's end counts.
    int at = 0;
    while (at < count) {
        const short *block = samples + at;
        const int size = count - at;
        int take = size;
        bool cut = false;
        qint64 run = m_silentRun;
        if (m_chunked) {
            const int unchecked =
                static_cast<int>(std::clamp<qint64>(m_options.chunkSamples - 1 - qint64(m_current.size()), 0, size));
            run = silentRunAfter(block, unchecked, run);
            for (int i = unchecked; i < size; ++i) {
                run = isQuiet(block[i]) ? run + 1 : 0;
                if (run >= needed) {
                    take = i + 1;
                    cut = true;
                    break;
                }
            }
        } else {
            run = silentRunAfter(block, size, run);
        }
        m_current.insert(m_current.end(), block, block + take);
        m_silentRun = run;
        at += take;
        if (cut) {
            cutAtPause();
            if (stopped())
                return false;
        }
    }
    return !stopped();
}

void ChunkedMp3Encoder::cutAtPause()
{
    // The chunk ends a margin into the pause, on a whole number of frames; the encoder's lead-in and padding
    // come out of the pause right after it, and the rest of the pause starts the next chunk.
    const qint64 pauseStart = qint64(m_current.size()) - m_silentRun;
    const qint64 end = (pauseStart + m_margin + m_frameSize - 1) / m_frameSize * m_frameSize;
    std::vector<short> next = chunkBuffer();
    next.assign(m_current.begin() + end + m_drop, m_current.end());
    m_current.resize(static_cast<std::size_t>(end));
    m_seams.push_back(m_decodedSoFar + end);
    m_decodedSoFar += end + m_drop;
    submit(std::move(m_current));
    m_current = std::move(next);
    m_silentRun = qint64(m_current.size());
}

bool ChunkedMp3Encoder::submit(std::vector<short> samples)
{
    std::unique_lock locker(m_lock);
    // Bounded: wait for a chunk to be written. The cancel flag is set without a signal, so look at it now and then.
    while (m_inWork >= m_window && !m_aborted && !(m_cancel && m_cancel->load()))
        m_roomReady.wait_for(locker, std::chrono::milliseconds(10));
    if (m_aborted || (m_cancel && m_cancel->load()))
        return false;
    m_queue.push_back(Chunk { m_nextIndex++, std::move(samples) });
    ++m_inWork;
    m_peakInWork = std::max(m_peakInWork, m_inWork);
    // A new worker whenever every running one is busy, up to the number of encoders.
    if (m_busy + int(m_queue.size()) > int(m_workers.size()) && int(m_workers.size()) < m_encoders)
        m_workers.emplace_back([this] {
            work();
        });
    locker.unlock();
    m_workReady.notify_one();
    return true;
}

void ChunkedMp3Encoder::work()
{
    for (;;) {
        Chunk chunk;
        {
            std::unique_lock locker(m_lock);
            m_workReady.wait(locker, [&] {
                return m_aborted || !m_queue.empty() || m_closed;
            });
            if (m_aborted || m_queue.empty())
                return;
            chunk = std::move(m_queue.front());
            m_queue.erase(m_queue.begin());
            ++m_busy;
        }
        Encoded encoded;
        const bool ok = encodeChunk(chunk, encoded);
        {
            std::lock_guard locker(m_lock);
            --m_busy;
            if (ok)
                m_done.emplace(chunk.index, std::move(encoded));
        }
        if (!ok) {
            if (!(m_cancel && m_cancel->load()))
                fail(QStringLiteral("MP3 编码失败。"));
            else
                abort();
            return;
        }
        // The chunk's room goes back to the producer, whose next chunks then need no new memory (a few kept);
        // chunkBuffer empties it when it hands it out again.
        {
            std::lock_guard locker(m_lock);
            if (m_spare.size() < SpareBuffers)
                m_spare.push_back(std::move(chunk.samples));
        }
        chunk.samples = {};
        writeReady();
    }
}

bool ChunkedMp3Encoder::encodeChunk(const Chunk &chunk, Encoded &encoded)
{
    LameEncoder lame;
    // Only the first chunk's stream starts with room for the header frame; the others are joined after it.
    if (!lame.init(m_inRate, m_settings, nullptr, chunk.index == 0))
        return false;
    const int channels = m_settings.channels();
    constexpr std::size_t block = 8192;
    std::vector<float> scaled;
    encoded.mp3.reserve(static_cast<qsizetype>(chunk.samples.size() / 4 + 8192));
    for (std::size_t at = 0; at < chunk.samples.size(); at += block) {
        if (stopped())
            return false;
        const std::size_t n = std::min(block, chunk.samples.size() - at);
        // Scaled to the voice's volume, and the one channel given to both when the file is stereo.
        scaled.resize(n * static_cast<std::size_t>(channels));
        for (std::size_t i = 0; i < n; ++i) {
            const float value = static_cast<float>(chunk.samples[at + i]) * m_scale;
            for (int c = 0; c < channels; ++c)
                scaled[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] = value;
        }
        if (!lame.encode(scaled.data(), static_cast<int>(n), encoded.mp3))
            return false;
    }
    if (!lame.flush(encoded.mp3))
        return false;
    encoded.frames = lame.frameCount();
    encoded.padding = lame.encoderPadding();
    if (chunk.index == 0)
        encoded.tag = lame.tagFrame();
    return true;
}

void ChunkedMp3Encoder::writeReady()
{
    std::lock_guard writer(m_writeLock);
    for (;;) {
        Encoded encoded;
        {
            std::lock_guard locker(m_lock);
            if (m_aborted)
                return;
            const auto it = m_done.find(m_nextWrite);
            if (it == m_done.end())
                return;
            encoded = std::move(it->second);
            m_done.erase(it);
        }
        if (m_nextWrite == 0)
            m_tag = encoded.tag;
        // The music CRC covers the audio frames, not the header frame that starts the first chunk.
        const qsizetype skip = m_nextWrite == 0 ? std::min(m_tag.size(), encoded.mp3.size()) : 0;
        m_musicCrc = Mp3HeaderFrame::crc16(encoded.mp3.constData() + skip, encoded.mp3.size() - skip, m_musicCrc);
        if (!m_output.write(encoded.mp3)) {
            fail(writeFailureMessage(m_path, m_output.error() != 0 ? m_output.error() : ENOSPC));
            return;
        }
        m_frames += encoded.frames;
        m_bytes += encoded.mp3.size();
        // The disk gets the file as it grows, not all of it in the sync at the end.
        if (m_bytes - m_bytesAtWriteback >= WritebackBytes) {
            m_output.startWriteback();
            m_bytesAtWriteback = m_bytes;
        }
        m_lastPadding = encoded.padding;
        m_chunkEnds.emplace_back(m_frames, m_bytes);
        ++m_nextWrite;
        {
            std::lock_guard locker(m_lock);
            --m_inWork;
        }
        m_roomReady.notify_all();
    }
}

QByteArray ChunkedMp3Encoder::headerFrame() const
{
    return Mp3HeaderFrame::describe(m_tag, m_frames, m_bytes, m_lastPadding, m_musicCrc, m_chunkEnds);
}

void ChunkedMp3Encoder::endingSoon()
{
    if (m_endingSoon)
        return;
    m_endingSoon = true;
    m_options.chunkSamples = std::max<qint64>(1, m_options.chunkSamples / 4);
}

bool ChunkedMp3Encoder::finish()
{
    // A long rest, when the chunks were not shortened already, is cut again in its pauses into pieces of at least
    // a quarter of a chunk that are encoded at once: the file's end then waits for the encoding of a short piece,
    // not of a whole chunk. The pause before the rest went with the last seam (or the rest is the whole sound),
    // so its silence is counted from its start.
    if (!stopped() && m_chunked && !m_endingSoon && qint64(m_current.size()) >= m_options.chunkSamples / 2) {
        const std::vector<short> rest = std::move(m_current);
        m_current = {};
        m_silentRun = 0;
        endingSoon();
        push(rest.data(), static_cast<int>(rest.size()));
    }
    if (!stopped() && (!m_current.empty() || m_nextIndex == 0))
        submit(std::move(m_current));
    m_current = {};
    {
        std::lock_guard locker(m_lock);
        m_closed = true;
    }
    m_workReady.notify_all();
    for (std::thread &t : m_workers)
        t.join();
    m_workers.clear();
    if (stopped())
        return false;
    // Every worker has ended: what is written is everything.
    if (m_nextWrite != m_nextIndex) {
        fail(QStringLiteral("MP3 编码失败。"));
        return false;
    }
    const QByteArray header = headerFrame();
    if (!header.isEmpty() && !m_output.writeAt(0, header)) {
        fail(writeFailureMessage(m_path, m_output.error() != 0 ? m_output.error() : ENOSPC));
        return false;
    }
    return true;
}
