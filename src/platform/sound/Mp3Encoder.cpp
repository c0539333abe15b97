/*
 * Converts a sound file to MP3 chunk by chunk: libsndfile reads floats, the channel count is
 * adapted, LameEncoder makes the bytes and AtomicFile takes them until commit(). encodeFile() does
 * this on the calling thread; start() runs it on a worker that posts progress and the result back
 * as queued calls. Each job carries a generation number, and the owner's thread drops posted calls
 * whose number is no longer current. stop() joins the worker, so at most one job exists at a time.
 */
#include "platform/sound/Mp3Encoder.h"

#include "platform/AtomicFile.h"
#include "platform/sound/LameEncoder.h"
#include "platform/sound/SoundLibraryApi.h"
#include "platform/sound/WaveFile.h"

#include <QFile>
#include <QMetaObject>

#include <algorithm>
#include <cerrno>
#include <thread>
#include <vector>

struct Mp3Encoder::Job
{
    // Set on the owner's thread and read on the worker's, hence atomic.
    std::atomic<bool> cancel { false };
    std::thread thread;
};

namespace {

class SndReader
{
public:
    // Closes the input on every way out of encodeFile(), the early returns included.
    ~SndReader()
    {
        if (file)
            api->sf_close(file);
    }
    const SndFileApi *api = nullptr;
    SNDFILE *file = nullptr;
    SF_INFO info {};
};

} // namespace

Mp3Encoder::Mp3Encoder(QObject *parent)
    : QObject(parent)
{ }

Mp3Encoder::~Mp3Encoder()
{
    stop();
}

bool Mp3Encoder::encodeFile(const QString &wavPath,
    const QString &mp3Path,
    const Mp3Settings &settings,
    QString *errorMessage,
    const std::function<bool(qint64, qint64)> &progress)
{
    // WaveFile gives the clear messages for a missing or malformed input.
    if (!WaveFile::info(wavPath, errorMessage))
        return false;
    SndReader reader;
    // Loaded by WaveFile::info() above.
    reader.api = SoundLibraries::sndFile(errorMessage);
    if (!reader.api)
        return false;
    reader.file = reader.api->sf_open(QFile::encodeName(wavPath).constData(), SFM_READ, &reader.info);
    if (!reader.file) {
        if (errorMessage)
            *errorMessage = QStringLiteral("无法读取音频文件：%1").arg(wavPath);
        return false;
    }
    const int inChannels = reader.info.channels;
    const int outChannels = settings.channels();
    LameEncoder lame;
    if (!lame.init(reader.info.samplerate, settings, errorMessage))
        return false;

    AtomicFile output(mp3Path);
    if (!output.open(errorMessage))
        return false;
    auto writeFailed = [&] {
        if (errorMessage)
            *errorMessage = writeFailureMessage(mp3Path, output.error());
        return false;
    };

    const qint64 total = reader.info.frames;
    constexpr int chunk = 8192;
    std::vector<float> in(static_cast<size_t>(chunk) * inChannels);
    std::vector<float> converted(static_cast<size_t>(chunk) * outChannels);
    QByteArray mp3;
    qint64 done = 0;
    if (progress && !progress(0, total))
        return false;
    for (;;) {
        const sf_count_t got = reader.api->sf_readf_float(reader.file, in.data(), chunk);
        if (got <= 0)
            break;
        const float *data = in.data();
        if (inChannels != outChannels) {
            for (sf_count_t f = 0; f < got; ++f) {
                const float *src = in.data() + f * inChannels;
                // Down to one channel the inputs are averaged, so 0.6 and 0.2 give 0.4, and the
                // result cannot exceed the input's own range.
                if (outChannels == 1) {
                    float sum = 0;
                    for (int c = 0; c < inChannels; ++c)
                        sum += src[c];
                    converted[static_cast<size_t>(f)] = sum / inChannels;
                } else {
                    converted[static_cast<size_t>(2 * f)] = src[0];
                    // A mono input has only index 0, so min(1, 0) repeats it on the right; with
                    // six channels min(1, 5) takes the second and the rest are dropped.
                    converted[static_cast<size_t>(2 * f + 1)] = src[std::min(1, inChannels - 1)];
                }
            }
            data = converted.data();
        }
        // encode() appends, so without this each chunk would be written again with the next one.
        mp3.clear();
        if (!lame.encode(data, static_cast<int>(got), mp3)) {
            if (errorMessage)
                *errorMessage = QStringLiteral("MP3 编码失败。");
            return false;
        }
        if (!output.write(mp3))
            return writeFailed();
        done += got;
        if (progress && !progress(done, total))
            return false;
    }
    if (!lame.finishFile(output))
        return writeFailed();
    return output.commit(errorMessage);
}

bool Mp3Encoder::start(const QString &wavPath, const QString &mp3Path, QString *errorMessage)
{
    stop();
    const auto info = WaveFile::info(wavPath, errorMessage);
    if (!info)
        return false;
    m_total = info->frames;
    const quint64 generation = ++m_generation;
    m_job = std::make_unique<Job>();
    Job *job = m_job.get();
    // The worker gets its own copy, so setSettings() during a job affects only the next one.
    const Mp3Settings settings = m_settings;
    m_running = true;
    // stop() and the destructor join this thread before the object changes, so posting to this is safe.
    job->thread = std::thread([this, job, wavPath, mp3Path, settings, generation] {
        int lastPercent = -1;
        QString error;
        const bool ok = encodeFile(wavPath, mp3Path, settings, &error, [&](qint64 done, qint64 total) {
            // With 200000 frames in total, 8192 done is 4 percent. Only a changed percentage is
            // posted, which keeps a long file from flooding the owner's event queue; an empty
            // input counts as 100.
            const int percent = total > 0 ? static_cast<int>(done * 100 / total) : 100;
            if (percent != lastPercent) {
                lastPercent = percent;
                QMetaObject::invokeMethod(
                    this,
                    [this, generation, done, total] {
                        reportProgress(generation, done, total);
                    },
                    Qt::QueuedConnection);
            }
            return !job->cancel.load();
        });
        if (!job->cancel.load()) {
            QMetaObject::invokeMethod(
                this,
                [this, generation, ok, error] {
                    jobEnded(generation, ok, error);
                },
                Qt::QueuedConnection);
        }
    });
    return true;
}

void Mp3Encoder::stop()
{
    // Raising the number first makes calls already queued by the old worker stale. The join can
    // wait for the chunk in hand, because the worker looks at the flag once per chunk.
    ++m_generation;
    m_running = false;
    if (m_job) {
        m_job->cancel = true;
        if (m_job->thread.joinable())
            m_job->thread.join();
        m_job.reset();
    }
}

void Mp3Encoder::reportProgress(quint64 generation, qint64 done, qint64 total)
{
    if (generation == m_generation && m_running)
        emit progress(done, total);
}

void Mp3Encoder::jobEnded(quint64 generation, bool ok, const QString &error)
{
    if (generation != m_generation || !m_running)
        return;
    // State is cleared before the signal goes out, so a slot may call start() again at once. The
    // join is short: posting this call was the worker's last step.
    m_running = false;
    if (m_job && m_job->thread.joinable())
        m_job->thread.join();
    m_job.reset();
    if (ok)
        emit finished();
    else
        emit failed(error);
}
