#pragma once

#include <QList>
#include <QObject>
#include <QString>

// One installed speech voice as the voice list shows it.
struct VoiceInfo
{
    QString id; // stable identifier to select the voice with
    QString description; // what the settings dialog and the menus show
    QString language; // e.g. "en", "en-us", "cmn"
};

// Format of a WAV file written by speech: the work files are 22,050 Hz, 16-bit, mono.
struct WaveFormat
{
    int sampleRate = 22050;
    int bitsPerSample = 16;
    int channels = 1;
};

// A speech voice: the counterpart of one voice object of the old speech API. Text is spoken as plain text:
// markup or control sequences inside it are never interpreted. Events arrive on the UI thread.
class SpeechVoice : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~SpeechVoice() override = default;

    virtual QList<VoiceInfo> voices() const = 0;
    virtual bool setVoice(const QString &id, QString *errorMessage = nullptr) = 0;
    virtual QString voice() const = 0;

    // Rate as the old speech API counted it: -10 (slowest) to 10 (fastest), 0 normal.
    virtual void setRate(int rate) = 0;
    virtual int rate() const = 0;
    // Volume 0 to 100.
    virtual void setVolume(int volume) = 0;
    virtual int volume() const = 0;

    // Speaks asynchronously. A new speak() or stop() cuts what is being spoken (purge) without a finished().
    virtual bool speak(const QString &text, QString *errorMessage = nullptr) = 0;
    virtual void stop() = 0;
    virtual bool isSpeaking() const = 0;

    // Speaks into a WAV file synchronously; on failure no file is left behind.
    virtual bool speakToWaveFile(
        const QString &text, const QString &path, const WaveFormat &format = {}, QString *errorMessage = nullptr) = 0;

signals:
    // The word at position (UTF-16 index into the spoken text) of length characters is heard now.
    void wordReached(int position, int length);
    // The whole text has been heard (end of stream).
    void finished();
    // A failure after speak() returned.
    void failed(const QString &message);
};
