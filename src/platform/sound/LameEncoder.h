#pragma once

#include "platform/sound/Mp3Settings.h"

#include <QByteArray>
#include <QString>

class AtomicFile;
struct LameApi;

// One LAME encoding session: interleaved float PCM in (at any rate LAME can resample from), MP3 bytes out.
// Not copyable; not thread-safe.
class LameEncoder
{
public:
    LameEncoder() = default;
    ~LameEncoder();
    LameEncoder(const LameEncoder &) = delete;
    LameEncoder &operator=(const LameEncoder &) = delete;

    // inChannels is what encode() is given: 1 or 2, and equal to settings.channels(). With writeTag the stream
    // starts with room for the header frame (tagFrame()); without it the stream holds audio frames only, to be
    // joined after another stream.
    bool init(int inSampleRate, const Mp3Settings &settings, QString *errorMessage = nullptr, bool writeTag = true);
    // Appends the MP3 bytes for these frames to out.
    bool encode(const float *interleaved, int frames, QByteArray &out);
    // Appends the last MP3 bytes to out.
    bool flush(QByteArray &out);
    // The header frame to write over the first frame of the file once it is complete (gapless length).
    QByteArray tagFrame() const;
    // Completes an MP3 file this session's bytes were written to: the last bytes, then the header frame over the
    // first frame. False when a write fails (the file's error() says why).
    bool finishFile(AtomicFile &file);

    // Audio frames encoded so far (the header frame not counted).
    int frameCount() const;
    // Samples per channel in one frame: 1152 at 32 kHz and above, else 576.
    int frameSize() const;
    // Silent samples the encoder puts after the last sample to fill the last frame; known once flushed.
    int encoderPadding() const;

private:
    const LameApi *m_api = nullptr;
    void *m_lame = nullptr;
    int m_channels = 2;
};
