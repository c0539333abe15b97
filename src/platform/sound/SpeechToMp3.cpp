#include "platform/sound/SpeechToMp3.h"

#include "platform/AtomicFile.h"
#include "platform/sound/ChunkedMp3Encoder.h"
#include "platform/sound/EspeakEngine.h"

#include <algorithm>

namespace SpeechToMp3 {

namespace {

bool isCancelled(const std::atomic<bool> *cancel)
{
    return cancel && cancel->load();
}

} // namespace

bool write(const Request &request, const QString &mp3Path, const std::atomic<bool> *cancel, QString *errorMessage)
{
    const int inRate = EspeakEngine::sampleRate(errorMessage);
    if (inRate <= 0)
        return false;
    AtomicFile output(mp3Path);
    ChunkedMp3Encoder::Options options;
    options.encoders = request.encoders;
    options.chunkSamples = request.chunkSamples;
    // Declared after the file: its workers end before the unfinished file is thrown away.
    ChunkedMp3Encoder encoder(output, mp3Path, inRate, request.settings, request.gain, cancel, options);
    if (!encoder.init(errorMessage))
        return false;
    if (!output.open(errorMessage))
        return false;

    // The speech, on this thread: each piece the engine makes goes to the encoder as it comes.
    const qint64 totalChars = static_cast<qint64>(request.text.toUcs4().size());
    // The text's progress also tells the encoder when the speech is about to end: when the text left, at the
    // samples per character so far, would make about two chunks or less.
    qint64 samplesSoFar = 0;
    const auto wordReached = [&](int position) {
        const qint64 done = std::clamp<qint64>(position - 1, 0, totalChars);
        if (request.progress)
            request.progress(done, totalChars);
        if (done > 0 && samplesSoFar > 0 && (totalChars - done) * samplesSoFar / done <= 2 * request.chunkSamples)
            encoder.endingSoon();
    };
    QString speechError;
    const bool spoken = EspeakEngine::synthesiseStream(
        request.text,
        request.voiceId,
        request.wordsPerMinute,
        [&](const short *samples, int count) {
            samplesSoFar += count;
            return encoder.push(samples, count);
        },
        cancel,
        &speechError,
        wordReached);
    if (!spoken)
        encoder.abort();
    const bool encoded = spoken && encoder.finish();

    if (isCancelled(cancel))
        return false;
    if (!encoded) {
        // The encoder's failure comes first: it is what stopped the speech.
        if (errorMessage)
            *errorMessage = !encoder.error().isEmpty() ? encoder.error() : speechError;
        return false;
    }
    if (!output.commit(errorMessage))
        return false;
    if (request.progress)
        request.progress(totalChars, totalChars);
    return true;
}

} // namespace SpeechToMp3
