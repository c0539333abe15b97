#pragma once

#include "platform/sound/Mp3Settings.h"

#include <QString>

#include <atomic>
#include <cstddef>
#include <functional>

// Speaks a text straight into an MP3 file: the speech engine runs on the calling thread and hands its samples
// through a bounded queue to the encoder on a second thread, so encoding keeps pace with the synthesis and the
// memory used stays the same for any length of text. The file appears under its name only when complete; a
// failure or a cancellation leaves no part of it.
namespace SpeechToMp3 {

struct Request
{
    QString text;
    QString voiceId; // an engine voice identifier
    int wordsPerMinute = 175;
    float gain = 1.0f; // the voice's volume, 0..1
    Mp3Settings settings;
    // Samples the queue between the two threads holds at most (about three seconds of speech by default).
    std::size_t queueSamples = 65536;
    // When set, told how far the speech has come: done of total, in characters (code points) of the text, as
    // each word is reached and once more with done equal to total when the file is complete. Called on the
    // thread that runs write().
    std::function<void(qint64 done, qint64 total)> progress;
};

// Returns true when the file is complete. Setting cancel (from any thread) stops both threads: the result is then
// false without a message. Fails with a Chinese message for an unknown voice, nothing to speak, an encoder that
// cannot start or a file that cannot be written.
bool write(const Request &request,
    const QString &mp3Path,
    const std::atomic<bool> *cancel = nullptr,
    QString *errorMessage = nullptr);

} // namespace SpeechToMp3
