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

bool write(const Request &request, const QString &mp3Path, const std::atomic<bool> *cancel, QString *errorMessage)
{
    auto cancelled = [cancel] {
        return cancel && cancel->load();
    };
    const int inRate = EspeakEngine::sampleRate(errorMessage);
    if (inRate <= 0)
        return false;
    LameEncoder lame;
    if (!lame.init(inRate, request.settings, errorMessage))
        return false;
    AtomicFile output(mp3Path);
    if (!output.open(errorMessage))
        return false;

    // The encoder's side: everything it touches is its own until it is joined.
    BoundedSampleQueue queue(request.queueSamples);
    const bool stereo = request.settings.channels() == 2;
    QString encoderError;
    bool encoded = false;
    std::thread encoder([&] {
        auto fail = [&](const QString &message) {
            encoderError = message;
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
            if (cancelled())
                return queue.abort();
        }
        if (queue.isAborted())
            return;
        if (!lame.finishFile(output))
            return writeFailure();
        encoded = true;
    });

    // The speech's side, on this thread: each piece the engine makes is queued as it comes.
    const float scale = request.gain / 32768.0f;
    const qint64 totalChars = static_cast<qint64>(request.text.toUcs4().size());
    std::function<void(int)> wordReached;
    if (request.progress) {
        wordReached = [&](int position) {
            request.progress(std::clamp<qint64>(position - 1, 0, totalChars), totalChars);
        };
    }
    QString speechError;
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
    encoder.join();

    if (cancelled())
        return false;
    if (!spoken || !encoded) {
        // The encoder's failure comes first: it is what stopped the speech.
        if (errorMessage)
            *errorMessage = !encoderError.isEmpty() ? encoderError : speechError;
        return false;
    }
    if (!output.commit(errorMessage))
        return false;
    if (request.progress)
        request.progress(totalChars, totalChars);
    return true;
}

} // namespace SpeechToMp3
