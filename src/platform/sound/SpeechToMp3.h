#pragma once

#include "platform/sound/Mp3Settings.h"

#include <QString>

#include <atomic>
#include <cstddef>
#include <functional>

// Speaks a text straight into an MP3 file: the speech engine runs on the calling thread and hands its samples to
// ChunkedMp3Encoder, which cuts them into chunks in the pauses between sentences and encodes the chunks on several
// encoders at once (encoding takes about twice as long as the speech), so the file is done soon after the speech
// and the memory used stays the same for any length of text. The file appears under its name only when complete;
// a failure or a cancellation leaves no part of it.
namespace SpeechToMp3 {

struct Request
{
    QString text;
    QString voiceId; // an engine voice identifier
    int wordsPerMinute = 175;
    float gain = 1.0f; // the voice's volume, 0..1
    Mp3Settings settings;
    // Encoders working at once (0: one per core), and the length of speech after which a chunk ends at the next
    // pause, in samples (0: the whole speech is one chunk).
    int encoders = 0;
    qint64 chunkSamples = 220500;
    // When set, told how far the speech has come: done of total, in characters (code points) of the text, as
    // each word is reached and once more with done equal to total when the file is complete. Called on the
    // thread that runs write().
    std::function<void(qint64 done, qint64 total)> progress;
};

// Returns true when the file is complete. Setting cancel (from any thread) stops the speech and every encoder: the
// result is then false without a message. Fails with a Chinese message for an unknown voice, nothing to speak, an
// encoder that cannot start or a file that cannot be written.
bool write(const Request &request,
    const QString &mp3Path,
    const std::atomic<bool> *cancel = nullptr,
    QString *errorMessage = nullptr);

} // namespace SpeechToMp3
