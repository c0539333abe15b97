#pragma once

#include "platform/sound/Mp3Settings.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

// Encodes a WAV file into an MP3 file with LAME, on a worker thread, reporting progress and completion on the
// thread that owns it: the counterpart of the old MP3 encoder control. The MP3 file appears under its name only
// when complete; a stopped or failed encoding leaves no part of it.
class Mp3Encoder : public QObject
{
    Q_OBJECT

public:
    explicit Mp3Encoder(QObject *parent = nullptr);
    ~Mp3Encoder() override;

    void setSettings(const Mp3Settings &settings) { m_settings = settings; }
    const Mp3Settings &settings() const { return m_settings; }

    // Checks the input and starts encoding; returns at once. A missing or malformed input fails here.
    bool start(const QString &wavPath, const QString &mp3Path, QString *errorMessage = nullptr);
    // Aborts the encoding (no completion event follows).
    void stop();
    bool isRunning() const { return m_running; }
    // Amount to do, in sample frames of the input; progress() counts in the same unit.
    qint64 total() const { return m_total; }

    // Encodes synchronously on the calling thread. progress, when given, is called with (done, total) frames and
    // may return false to abort.
    static bool encodeFile(const QString &wavPath,
        const QString &mp3Path,
        const Mp3Settings &settings,
        QString *errorMessage = nullptr,
        const std::function<bool(qint64, qint64)> &progress = {});

signals:
    void progress(qint64 done, qint64 total);
    void finished();
    void failed(const QString &message);

private:
    struct Job;
    void jobEnded(quint64 generation, bool ok, const QString &error);
    void reportProgress(quint64 generation, qint64 done, qint64 total);

    Mp3Settings m_settings;
    std::unique_ptr<Job> m_job;
    quint64 m_generation = 0;
    bool m_running = false;
    qint64 m_total = 0;
};
