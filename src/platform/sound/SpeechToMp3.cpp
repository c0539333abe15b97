#include "platform/sound/SpeechToMp3.h"

#include "platform/AtomicFile.h"
#include "platform/sound/BoundedSampleQueue.h"
#include "platform/sound/EspeakEngine.h"
#include "platform/sound/LameEncoder.h"

#include <algorithm>
#include <cerrno>
#include <thread>
#include <vector>

namespace SpeechToMp3 {

namespace {

bool isCancelled(const std::atomic<bool> *cancel)
{
    return cancel && cancel->load();
}

// What the encoder's thread leaves behind once it is joined.
struct Encoding
{
    QString error; // why it stopped, empty when nothing failed
    bool encoded = false; // whether the file is complete
};

// The encoder's side, on its own thread: encodes the queued blocks into output until the queue is closed, and
// finishes the file. A failure aborts the queue, which stops the speech.
void encodeQueue(BoundedSampleQueue &queue,
    LameEncoder &lame,
    AtomicFile &output,
    const QString &mp3Path,
    bool stereo,
    const std::atomic<bool> *cancel,
    Encoding &result)
{
    auto fail = [&](const QString &message) {
        result.error = message;
        queue.abort();
    };
    auto writeFailure = [&] {
        fail(writeFailureMessage(mp3Path, output.error() != 0 ? output.error() : ENOSPC));
    };
    std::vector<float> block;
    std::vector<float> interleaved;
    QByteArray mp3;
    while (queue.pop(block)) {
        const float *data = block.data();
        if (stereo) {
            interleaved.resize(block.size() * 2);
            for (std::size_t i = 0; i < block.size(); ++i)
                interleaved[2 * i] = interleaved[2 * i + 1] = block[i];
            data = interleaved.data();
        }
        mp3.clear();
        if (!lame.encode(data, static_cast<int>(block.size()), mp3))
            return fail(QStringLiteral("MP3 编码失败。"));
        if (!output.write(mp3))
            return writeFailure();
        if (isCancelled(cancel))
            return queue.abort();
    }
    if (queue.isAborted())
        return;
    if (!lame.finishFile(output))
        return writeFailure();
    result.encoded = true;
}

// The speech's side, on the calling thread: each piece the engine makes is queued as it comes, scaled to the
// voice's volume. Closes the queue when the speech is complete, else aborts it.
bool speakIntoQueue(const Request &request,
    qint64 totalChars,
    BoundedSampleQueue &queue,
    const std::atomic<bool> *cancel,
    QString &speechError)
{
    const float scale = request.gain / 32768.0f;
    std::function<void(int)> wordReached;
    if (request.progress) {
        wordReached = [&](int position) {
            request.progress(std::clamp<qint64>(position - 1, 0, totalChars), totalChars);
        };
    }
    const bool spoken = EspeakEngine::synthesiseStream(
        request.text,
        request.voiceId,
        request.wordsPerMinute,
        [&](const short *samples, int count) {
            std::vector<float> block(static_cast<std::size_t>(count));
            for (int i = 0; i < count; ++i)
                block[static_cast<std::size_t>(i)] = static_cast<float>(samples[i]) * scale;
            return queue.push(std::move(block));
        },
        cancel,
        &speechError,
        wordReached);
    if (spoken)
        queue.close();
    else
        queue.abort();
    return spoken;
}

} // namespace

bool write(const Request &request, const QString &mp3Path, const std::atomic<bool> *cancel, QString *errorMessage)
{
    const int inRate = EspeakEngine::sampleRate(errorMessage);
    if (inRate <= 0)
        return false;
    LameEncoder lame;
    if (!lame.init(inRate, request.settings, errorMessage))
        return false;
    AtomicFile output(mp3Path);
    if (!output.open(errorMessage))
        return false;

    // Everything the encoder touches is its own until it is joined.
    BoundedSampleQueue queue(request.queueSamples);
    const bool stereo = request.settings.channels() == 2;
    Encoding encoding;
    std::thread encoder([&] {
        encodeQueue(queue, lame, output, mp3Path, stereo, cancel, encoding);
    });
    const qint64 totalChars = static_cast<qint64>(request.text.toUcs4().size());
    QString speechError;
    const bool spoken = speakIntoQueue(request, totalChars, queue, cancel, speechError);
    encoder.join();

    if (isCancelled(cancel))
        return false;
    if (!spoken || !encoding.encoded) {
        // The encoder's failure comes first: it is what stopped the speech.
        if (errorMessage)
            *errorMessage = !encoding.error.isEmpty() ? encoding.error : speechError;
        return false;
    }
    if (!output.commit(errorMessage))
        return false;
    if (request.progress)
        request.progress(totalChars, totalChars);
    return true;
}

} // namespace SpeechToMp3
