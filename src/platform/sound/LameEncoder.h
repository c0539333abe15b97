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

    // inChannels is what encode() is given: 1 or 2, and equal to settings.channels().
    bool init(int inSampleRate, const Mp3Settings &settings, QString *errorMessage = nullptr);
    // Appends the MP3 bytes for these frames to out.
    bool encode(const float *interleaved, int frames, QByteArray &out);
    // Appends the last MP3 bytes to out.
    bool flush(QByteArray &out);
    // The header frame to write over the first frame of the file once it is complete (gapless length).
    QByteArray tagFrame() const;
    // Completes an MP3 file this session's bytes were written to: the last bytes, then the header frame over the
    // first frame. False when a write fails (the file's error() says why).
    bool finishFile(AtomicFile &file);

private:
    const LameApi *m_api = nullptr;
    void *m_lame = nullptr;
    int m_channels = 2;
};
