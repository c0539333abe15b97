#pragma once

#include "platform/sound/SoundMixer.h"

#include <QObject>
#include <QString>

#include <optional>

// Plays WAV files, whole or a stretch of one, through the mixer as clips: the counterpart of the wave-audio
// device. A new play() cuts the clip that is playing, without an end notification for it.
class ClipPlayer : public QObject
{
    Q_OBJECT

public:
    explicit ClipPlayer(SoundMixer &mixer, QObject *parent = nullptr);
    ~ClipPlayer() override;

    // Plays path from startMs to endMs (milliseconds; endMs < 0 plays to the end). A missing or unreadable file or
    // a stretch beyond the file's end fails at once with a Chinese message, and nothing plays.
    bool play(const QString &path, qint64 startMs = 0, qint64 endMs = -1, QString *errorMessage = nullptr);
    void stop();
    bool isPlaying() const { return m_source != 0; }

    // The length of a sound file in milliseconds.
    static std::optional<qint64> lengthMs(const QString &path, QString *errorMessage = nullptr);

signals:
    // The clip played to its end.
    void finished();

private:
    void mixerSourceFinished(SoundMixer::SourceId id);

    SoundMixer &m_mixer;
    SoundMixer::SourceId m_source = 0;
};
