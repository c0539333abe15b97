/*
 * Reads, writes, converts and joins sound files through libsndfile, whose functions are reached by
 * a table loaded on first use. SoundFile owns one open handle and fills the caller's message when
 * opening fails. Reading gives interleaved floats; writing brings them to the wanted rate and
 * channel count, then passes 32-bit integers to the library in blocks, while joining streams
 * integers from file to file. Both writers work on AtomicFile's temporary path and must close the
 * handle successfully before commit(), so an early return leaves the target uncommitted.
 */
#include "platform/sound/WaveFile.h"

#include "platform/AtomicFile.h"
#include "platform/sound/SoundLibraryApi.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cmath>

namespace {

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// An open libsndfile handle that closes itself.
class SoundFile
{
public:
    SoundFile() = default;
    ~SoundFile()
    {
        if (m_file)
            m_api->sf_close(m_file);
    }
    SoundFile(const SoundFile &) = delete;
    SoundFile &operator=(const SoundFile &) = delete;

    // Missing files and directories are turned away before libsndfile is loaded, with a message of
    // their own. A file that declares no channels or no rate also counts as unreadable, so callers
    // may divide by both values.
    bool openRead(const QString &path, QString *errorMessage)
    {
        if (!QFileInfo(path).isFile()) {
            if (errorMessage)
                *errorMessage = QStringLiteral("找不到音频文件：%1").arg(shown(path));
            return false;
        }
        if (!loadLibrary(errorMessage))
            return false;
        // libsndfile wants the format field zero when it opens a file for reading.
        m_info = {};
        m_file = m_api->sf_open(QFile::encodeName(path).constData(), SFM_READ, &m_info);
        if (!m_file || m_info.channels <= 0 || m_info.samplerate <= 0) {
            if (errorMessage)
                *errorMessage = QStringLiteral("无法读取音频文件：%1（%2）")
                                    .arg(shown(path), QString::fromUtf8(m_api->sf_strerror(m_file)));
            return false;
        }
        return true;
    }

    bool openWrite(const QString &path, const SF_INFO &info, QString *errorMessage)
    {
        if (!loadLibrary(errorMessage))
            return false;
        m_info = info;
        // Cleared so that an old error can't be taken for this one; if the open sets none, EIO
        // stands in.
        errno = 0;
        m_file = m_api->sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &m_info);
        if (!m_file) {
            if (errorMessage)
                *errorMessage = writeFailureMessage(path, errno != 0 ? errno : EIO);
            return false;
        }
        return true;
    }

    // Closes the file and reports whether everything reached the disk.
    bool close()
    {
        // The handle is forgotten even when closing fails, so the destructor can't close it twice.
        const int result = m_file ? m_api->sf_close(m_file) : 0;
        m_file = nullptr;
        return result == 0;
    }

    // Set once a file has been opened.
    const SndFileApi *api() const { return m_api; }
    SNDFILE *handle() const { return m_file; }
    const SF_INFO &info() const { return m_info; }

private:
    bool loadLibrary(QString *errorMessage)
    {
        // Null after a failed openWrite() means that the library is missing, not that the file
        // couldn't be made; write() and join() choose their message by this.
        if (!m_api)
            m_api = SoundLibraries::sndFile(errorMessage);
        return m_api != nullptr;
    }

    const SndFileApi *m_api = nullptr;
    SNDFILE *m_file = nullptr;
    SF_INFO m_info {};
};

// Any size other than 8, 24 or 32 becomes 16 bits. Eight-bit samples are unsigned, as WAV stores
// them.
int subtypeForBits(int bits)
{
    switch (bits) {
    case 8:
        return SF_FORMAT_PCM_U8;
    case 24:
        return SF_FORMAT_PCM_24;
    case 32:
        return SF_FORMAT_PCM_32;
    default:
        return SF_FORMAT_PCM_16;
    }
}

// Scales -1..1 to the 32-bit range, from which libsndfile takes the top bits for narrower files:
// 0.5 becomes 1073741824, which is 16384 in a 16-bit file. The clamp is needed at the top, where
// 1.0 gives 2147483648, one more than an int holds.
int toInt32(float sample)
{
    const double scaled = std::round(static_cast<double>(sample) * 2147483648.0);
    return static_cast<int>(std::clamp(scaled, -2147483648.0, 2147483647.0));
}

// Converts one block of interleaved integer frames from one channel count to another.
void convertChannels(const std::vector<int> &in, int inChannels, std::vector<int> &out, int outChannels, qint64 frames)
{
    out.resize(static_cast<size_t>(frames) * outChannels);
    for (qint64 f = 0; f < frames; ++f) {
        const int *src = in.data() + f * inChannels;
        int *dst = out.data() + f * outChannels;
        if (outChannels == 1) {
            // Summed in 64 bits, since two loud channels together can exceed an int; the average
            // fits again.
            qint64 sum = 0;
            for (int c = 0; c < inChannels; ++c)
                sum += src[c];
            dst[0] = static_cast<int>(sum / inChannels);
        } else {
            // Mono to stereo takes channel 0 twice, as min(1, 0) is 0; three channels to two keeps
            // the first two.
            for (int c = 0; c < outChannels; ++c)
                dst[c] = src[std::min(c, inChannels - 1)];
        }
    }
}

} // namespace

namespace WaveFile {

std::optional<WaveFileInfo> info(const QString &path, QString *errorMessage)
{
    SoundFile file;
    if (!file.openRead(path, errorMessage))
        return std::nullopt;
    return WaveFileInfo { file.info().samplerate, file.info().channels, file.info().frames, file.info().format };
}

std::optional<qint64> lengthMs(const QString &path, QString *errorMessage)
{
    const auto i = info(path, errorMessage);
    if (!i)
        return std::nullopt;
    return i->lengthMs();
}

std::optional<PcmAudio> read(const QString &path, qint64 startMs, qint64 endMs, QString *errorMessage)
{
    SoundFile file;
    if (!file.openRead(path, errorMessage))
        return std::nullopt;
    const SF_INFO &sfInfo = file.info();
    const qint64 total = sfInfo.frames;
    const qint64 rate = sfInfo.samplerate;
    // Times become frames rounded down: 1500 ms at 44100 Hz is frame 66150. An end taken from
    // lengthMs() therefore fits: 44101 frames give 1000 ms, which leads back to frame 44100 and
    // leaves the last one out.
    const qint64 startFrame = startMs * rate / 1000;
    const qint64 endFrame = endMs < 0 ? total : endMs * rate / 1000;
    // A start at the very end of the file, or equal to the end asked for, gives empty audio rather
    // than an error.
    if (startMs < 0 || startFrame > total || endFrame > total || endFrame < startFrame) {
        if (errorMessage)
            *errorMessage = QStringLiteral("播放区间（%1 毫秒至 %2 毫秒）超出了音频文件的长度（%3 毫秒）：%4")
                                .arg(startMs)
                                .arg(endMs < 0 ? total * 1000 / rate : endMs)
                                .arg(total * 1000 / rate)
                                .arg(shown(path));
        return std::nullopt;
    }
    PcmAudio audio;
    audio.sampleRate = sfInfo.samplerate;
    audio.channels = sfInfo.channels;
    const qint64 frames = endFrame - startFrame;
    audio.samples.resize(static_cast<size_t>(frames) * audio.channels);
    if (frames > 0) {
        // A header may promise more frames than the file holds, so a short read fails instead of
        // returning a partly filled buffer.
        if (file.api()->sf_seek(file.handle(), startFrame, SEEK_SET) < 0
            || file.api()->sf_readf_float(file.handle(), audio.samples.data(), frames) != frames) {
            if (errorMessage)
                *errorMessage = QStringLiteral("无法读取音频文件：%1（文件已损坏）").arg(shown(path));
            return std::nullopt;
        }
    }
    return audio;
}

PcmAudio convert(const PcmAudio &audio, int sampleRate, int channels)
{
    if (audio.sampleRate == sampleRate && audio.channels == channels)
        return audio;
    PcmAudio out;
    out.sampleRate = sampleRate;
    out.channels = channels;
    const qint64 inFrames = audio.frames();
    if (inFrames == 0 || audio.channels <= 0)
        return out;
    // 1000 frames at 22050 Hz become 2000 at 44100 Hz, with a step of 0.5. Output frame 3 then
    // lies at 1.5, halfway between input frames 1 and 2.
    const qint64 outFrames = inFrames * sampleRate / audio.sampleRate;
    out.samples.resize(static_cast<size_t>(outFrames) * channels);
    const double step = static_cast<double>(audio.sampleRate) / sampleRate;
    // Mono output averages the source channels; other output takes the matching channel or, past
    // the last, repeats it.
    auto sampleAt = [&](qint64 frame, int channel) {
        const float *src = audio.samples.data() + frame * audio.channels;
        if (channels == 1 && audio.channels > 1) {
            float sum = 0;
            for (int c = 0; c < audio.channels; ++c)
                sum += src[c];
            return sum / audio.channels;
        }
        return src[std::min(channel, audio.channels - 1)];
    };
    for (qint64 f = 0; f < outFrames; ++f) {
        const double pos = f * step;
        const qint64 i0 = static_cast<qint64>(pos);
        // The last input frame has no successor and is blended with itself: in the example above,
        // output frame 1999 lies at 999.5 and uses frame 999 twice.
        const qint64 i1 = std::min(i0 + 1, inFrames - 1);
        const float t = static_cast<float>(pos - static_cast<double>(i0));
        for (int c = 0; c < channels; ++c) {
            const float a = sampleAt(i0, c);
            const float b = sampleAt(i1, c);
            out.samples[static_cast<size_t>(f * channels + c)] = a + (b - a) * t;
        }
    }
    return out;
}

bool write(
    const QString &path, const PcmAudio &audio, int sampleRate, int bitsPerSample, int channels, QString *errorMessage)
{
    if (sampleRate <= 0 || channels <= 0 || channels > 2) {
        if (errorMessage)
            *errorMessage = QStringLiteral("不支持的音频格式：%1 Hz，%2 声道").arg(sampleRate).arg(channels);
        return false;
    }
    // Most writes are already in the file's format; copying minutes of speech for nothing costs real time.
    PcmAudio convertedStore;
    const bool same = audio.sampleRate == sampleRate && audio.channels == channels;
    if (!same)
        convertedStore = convert(audio, sampleRate, channels);
    const PcmAudio &converted = same ? audio : convertedStore;
    AtomicFile output(path);
    SF_INFO sfInfo {};
    sfInfo.samplerate = sampleRate;
    sfInfo.channels = channels;
    sfInfo.format = SF_FORMAT_WAV | subtypeForBits(bitsPerSample);
    // Declared after the AtomicFile, so on an early return the handle is closed before the
    // temporary file's owner goes.
    SoundFile file;
    if (!file.openWrite(output.temporaryPath(), sfInfo, errorMessage)) {
        // Without libsndfile its message stands; else the failure is the target's.
        if (errorMessage && file.api())
            *errorMessage = writeFailureMessage(path, errno != 0 ? errno : EIO);
        return false;
    }
    std::vector<int> block;
    const qint64 frames = converted.frames();
    constexpr qint64 chunk = 8192;
    // Blocks keep the integer copy small: 20000 frames go out as 8192, 8192 and 3616.
    for (qint64 done = 0; done < frames; done += chunk) {
        const qint64 n = std::min(chunk, frames - done);
        block.resize(static_cast<size_t>(n) * channels);
        for (size_t i = 0; i < block.size(); ++i)
            block[i] = toInt32(converted.samples[static_cast<size_t>(done * channels) + i]);
        errno = 0;
        if (file.api()->sf_writef_int(file.handle(), block.data(), n) != n) {
            if (errorMessage)
                *errorMessage = writeFailureMessage(path, errno != 0 ? errno : ENOSPC);
            return false;
        }
    }
    // Closing writes out what is buffered and completes the header, so it can fail too. A failure
    // that leaves errno at zero is reported as a full disk.
    errno = 0;
    if (!file.close()) {
        if (errorMessage)
            *errorMessage = writeFailureMessage(path, errno != 0 ? errno : ENOSPC);
        return false;
    }
    return output.commit(errorMessage);
}

bool join(const QStringList &inputs, const QString &output, QString *errorMessage)
{
    if (inputs.isEmpty()) {
        if (errorMessage)
            *errorMessage = QStringLiteral("尚未选择录音文件。");
        return false;
    }
    SoundFile first;
    if (!first.openRead(inputs.first(), errorMessage))
        return false;
    SF_INFO outInfo {};
    outInfo.samplerate = first.info().samplerate;
    outInfo.channels = first.info().channels;
    // Only the sample encoding is taken over; the first file's container may be other than WAV.
    const int subtype = first.info().format & SF_FORMAT_SUBMASK;
    outInfo.format = SF_FORMAT_WAV | subtype;
    // Some encodings don't exist in WAV, such as the signed 8-bit PCM of a FLAC file; these are
    // written as 16 bits.
    if (!first.api()->sf_format_check(&outInfo))
        outInfo.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    first.close();

    // Every input is checked before anything is written.
    for (const QString &input : inputs) {
        SoundFile probe;
        if (!probe.openRead(input, errorMessage))
            return false;
    }

    // Nothing is put under the output's name before commit(), so the output may also be one of the
    // inputs.
    AtomicFile target(output);
    SoundFile out;
    if (!out.openWrite(target.temporaryPath(), outInfo, errorMessage)) {
        // openWrite() named the temporary file, so the message is made again for the output the
        // caller asked for.
        if (errorMessage && out.api())
            *errorMessage = writeFailureMessage(output, errno != 0 ? errno : EIO);
        return false;
    }
    std::vector<int> block;
    std::vector<int> converted;
    for (const QString &input : inputs) {
        SoundFile in;
        if (!in.openRead(input, errorMessage))
            return false;
        const int inChannels = in.info().channels;
        constexpr sf_count_t chunk = 8192;
        block.resize(static_cast<size_t>(chunk) * inChannels);
        for (;;) {
            // Integer PCM of any width is read at 32-bit scale, so a 16-bit and a 24-bit file join
            // at the same level.
            const sf_count_t got = in.api()->sf_readf_int(in.handle(), block.data(), chunk);
            if (got <= 0)
                break;
            const int *data = block.data();
            if (inChannels != outInfo.channels) {
                convertChannels(block, inChannels, converted, outInfo.channels, got);
                data = converted.data();
            }
            errno = 0;
            if (out.api()->sf_writef_int(out.handle(), data, got) != got) {
                if (errorMessage)
                    *errorMessage = writeFailureMessage(output, errno != 0 ? errno : ENOSPC);
                return false;
            }
        }
    }
    errno = 0;
    if (!out.close()) {
        if (errorMessage)
            *errorMessage = writeFailureMessage(output, errno != 0 ? errno : ENOSPC);
        return false;
    }
    return target.commit(errorMessage);
}

} // namespace WaveFile
