/*
 * Turns blocks of float samples into MP3 bytes through the LAME function table that SoundLibraries
 * supplies. init() must succeed before encoding, because the other methods use the table and the
 * handle it stores without checking them. encode() and flush() append to the caller's array; the
 * header frame is fetched last, when the totals it holds are known. The destructor closes the
 * handle.
 */
#include "platform/sound/LameEncoder.h"

#include "platform/AtomicFile.h"
#include "platform/sound/SoundLibraryApi.h"

#include <algorithm>
#include <cerrno>

namespace {
lame_global_flags *flags(void *p)
{
    return static_cast<lame_global_flags *>(p);
}
} // namespace

LameEncoder::~LameEncoder()
{
    // The handle is set only after the API table was obtained, so a non-null handle means m_api is
    // valid too.
    if (m_lame)
        m_api->lame_close(flags(m_lame));
}

bool LameEncoder::init(int inSampleRate, const Mp3Settings &settings, QString *errorMessage, bool writeTag)
{
    m_api = SoundLibraries::lame(errorMessage);
    if (!m_api)
        return false;
    m_lame = m_api->lame_init();
    if (!m_lame) {
        if (errorMessage)
            *errorMessage = QStringLiteral("无法启动 MP3 编码器。");
        return false;
    }
    m_channels = settings.channels();
    lame_global_flags *gf = flags(m_lame);
    m_api->lame_set_in_samplerate(gf, inSampleRate);
    m_api->lame_set_out_samplerate(gf, settings.sampleRate);
    m_api->lame_set_num_channels(gf, m_channels);
    switch (settings.mode) {
    case Mp3ChannelMode::Mono:
        m_api->lame_set_mode(gf, MONO);
        break;
    case Mp3ChannelMode::JointStereo:
        m_api->lame_set_mode(gf, JOINT_STEREO);
        break;
    case Mp3ChannelMode::Stereo:
        m_api->lame_set_mode(gf, STEREO);
        break;
    }
    m_api->lame_set_VBR(gf, vbr_off);
    m_api->lame_set_brate(gf, settings.bitRateKbps);
    m_api->lame_set_quality(gf, 7);
    m_api->lame_set_bWriteVbrTag(gf, writeTag ? 1 : 0);
    // LAME checks the combination and fixes its internal setup here, so the setters have to run
    // first. On failure the handle stays until the destructor closes it.
    if (m_api->lame_init_params(gf) < 0) {
        if (errorMessage)
            *errorMessage =
                QStringLiteral("MP3 参数无效：%1 Hz，%2 kbps。").arg(settings.sampleRate).arg(settings.bitRateKbps);
        return false;
    }
    return true;
}

bool LameEncoder::encode(const float *interleaved, int frames, QByteArray &out)
{
    if (frames <= 0)
        return true;
    // LAME's documented worst case: 1.25 × samples + 7200 bytes.
    const qsizetype room = frames + frames / 4 + 7200;
    const qsizetype before = out.size();
    // 8192 frames reserve 8192 + 2048 + 7200 = 17440 bytes after what out already holds. The
    // pointer is taken after the resize, which may move the data.
    out.resize(before + room);
    auto *buffer = reinterpret_cast<unsigned char *>(out.data() + before);
    int written = 0;
    if (m_channels == 2) {
        written = m_api->lame_encode_buffer_interleaved_ieee_float(
            flags(m_lame), interleaved, frames, buffer, static_cast<int>(room));
    } else {
        written = m_api->lame_encode_buffer_ieee_float(
            flags(m_lame), interleaved, nullptr, frames, buffer, static_cast<int>(room));
    }
    // Cuts the reserve back to what LAME wrote. Zero is normal, since LAME holds samples until a
    // frame is full; a negative error code counts as zero, so out gets its old length back.
    out.resize(before + std::max(written, 0));
    return written >= 0;
}

bool LameEncoder::flush(QByteArray &out)
{
    const qsizetype before = out.size();
    out.resize(before + 7200);
    const int written =
        m_api->lame_encode_flush(flags(m_lame), reinterpret_cast<unsigned char *>(out.data() + before), 7200);
    out.resize(before + std::max(written, 0));
    return written >= 0;
}

QByteArray LameEncoder::tagFrame() const
{
    QByteArray frame(4096, '\0');
    const size_t size =
        m_api->lame_get_lametag_frame(flags(m_lame), reinterpret_cast<unsigned char *>(frame.data()), 4096);
    // LAME returns the size it needs when the buffer is too small, and 0 when there is no tag;
    // both cases give an empty array.
    frame.resize(static_cast<qsizetype>(size <= 4096 ? size : 0));
    return frame;
}

bool LameEncoder::finishFile(AtomicFile &file)
{
    QByteArray last;
    flush(last);
    if (!file.write(last))
        return false;
    const QByteArray tag = tagFrame();
    return tag.isEmpty() || file.writeAt(0, tag);
}

int LameEncoder::frameCount() const
{
    return m_api->lame_get_frameNum(flags(m_lame));
}

int LameEncoder::frameSize() const
{
    return m_api->lame_get_framesize(flags(m_lame));
}

int LameEncoder::encoderPadding() const
{
    return m_api->lame_get_encoder_padding(flags(m_lame));
}
