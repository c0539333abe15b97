#pragma once

#include "platform/sound/SoundMixer.h"

#include <QObject>
#include <QStringList>

#include <optional>

// Plays a MIDI file as background music through the mixer: FluidSynth with a General MIDI sound font, rendered in
// step with the mixer (so it also renders faster than real time into a pull sink). A new play() replaces the
// track that is playing without an end notification.
class MusicPlayer : public QObject
{
    Q_OBJECT

public:
    explicit MusicPlayer(SoundMixer &mixer, QObject *parent = nullptr);
    ~MusicPlayer() override;

    // A missing or malformed MIDI file, or no sound font, fails at once with a Chinese message; nothing plays.
    bool play(const QString &midiPath, QString *errorMessage = nullptr);
    void stop();
    bool isPlaying() const { return m_source != 0; }

    // Where the sound font is looked for, in order: $MARVOLEN_SOUNDFONT when set, then this list (files, or
    // folders searched for *.sf2). The default list holds the General MIDI fonts Debian installs.
    static QStringList soundFontSearchPath();
    static void setSoundFontSearchPath(const QStringList &paths);
    static std::optional<QString> findSoundFont();

signals:
    // The track played to its end.
    void finished();

private:
    void mixerSourceFinished(SoundMixer::SourceId id);

    SoundMixer &m_mixer;
    SoundMixer::SourceId m_source = 0;
};
