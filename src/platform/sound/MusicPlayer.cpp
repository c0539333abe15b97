/*
 * Plays a MIDI file through the mixer by way of a FluidSynth synthesiser. play() stops the current
 * track, checks the file's chunks, finds a sound font and loads both into a MidiSource, which the
 * mixer then renders from. m_source holds the mixer's id for that source and is 0 when nothing
 * plays; stop() and the mixer's end signal both reset it. The search path is shared by all players
 * and guarded by a lock.
 */
#include "platform/sound/MusicPlayer.h"

#include "platform/sound/SoundLibraryApi.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

#include <memory>
#include <mutex>

namespace {

QMutex s_searchLock;
QStringList s_searchPath { QStringLiteral("/usr/share/sounds/sf2/TimGM6mb.sf2"),
    QStringLiteral("/usr/share/sounds/sf2/default-GM.sf2"),
    QStringLiteral("/usr/share/sounds/sf2/FluidR3_GM.sf2"),
    QStringLiteral("/usr/share/soundfonts/default.sf2"),
    QStringLiteral("/usr/share/sounds/sf2") };

// Reads four bytes as a big-endian number: 00 00 01 02 is 258. The caller makes sure at + 4 is
// within the data; the unsigned view keeps bytes from 0x80 up from turning negative.
quint32 bigEndian32(const QByteArray &data, qsizetype at)
{
    const auto *p = reinterpret_cast<const unsigned char *>(data.constData() + at);
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

// Checks the chunk structure of a Standard MIDI File: a header chunk and as many complete track chunks as it
// announces. FluidSynth itself only looks at the first bytes and would play a cut-off file as silence.
bool isWellFormedMidi(const QByteArray &data)
{
    // An 8-byte chunk head plus 6 header bytes make 14. The size test comes first because the
    // later reads rely on that length.
    if (data.size() < 14 || !data.startsWith("MThd") || bigEndian32(data, 4) < 6)
        return false;
    const qsizetype headerEnd = 8 + qsizetype(bigEndian32(data, 4));
    if (headerEnd > data.size())
        return false;
    const int tracks = (static_cast<unsigned char>(data[10]) << 8) | static_cast<unsigned char>(data[11]);
    if (tracks < 1)
        return false;
    qsizetype at = headerEnd;
    int found = 0;
    // With a 14-byte header, a track of length 20 moves at from 14 to 42. Chunks of other types
    // are passed over uncounted, and one that runs past the end stops the loop, so found falls
    // short. Data after the last announced track is not looked at.
    while (found < tracks && at + 8 <= data.size()) {
        const qsizetype length = qsizetype(bigEndian32(data, at + 4));
        if (data.mid(at, 4) == "MTrk") {
            if (length < 1 || at + 8 + length > data.size())
                return false;
            ++found;
        }
        at += 8 + length;
    }
    return found == tracks;
}

void silentLog(int, const char *, void *) { }

// The synthesiser and its player for one track; rendered by the mixer.
class MidiSource final : public MixerSource
{
public:
    ~MidiSource() override
    {
        // Reverse order of creation, since the player uses the synthesiser and that uses the
        // settings. The null checks cover a load() that stopped halfway.
        if (m_player) {
            m_api->fluid_player_stop(m_player);
            m_api->delete_fluid_player(m_player);
        }
        if (m_synth)
            m_api->delete_fluid_synth(m_synth);
        if (m_settings)
            m_api->delete_fluid_settings(m_settings);
    }

    bool load(const QString &soundFont, const QByteArray &midi, QString *errorMessage)
    {
        m_api = SoundLibraries::fluidSynth(errorMessage);
        if (!m_api)
            return false;
        static std::once_flag quiet;
        // The log functions are global to FluidSynth, so they are set once per process. Errors and
        // panics still reach its default log.
        std::call_once(quiet, [api = m_api] {
            for (int level : { FLUID_WARN, FLUID_INFO, FLUID_DBG })
                api->fluid_set_log_function(level, silentLog, nullptr);
        });
        m_settings = m_api->new_fluid_settings();
        if (!m_settings)
            return fail(errorMessage);
        m_api->fluid_settings_setnum(m_settings, "synth.sample-rate", SoundMixer::SampleRate);
        m_api->fluid_settings_setnum(m_settings, "synth.gain", 0.6);
        // The player must advance with the rendered samples, not with a clock of its own.
        m_api->fluid_settings_setstr(m_settings, "player.timing-source", "sample");
        // With the synthesiser's own locking off, its calls must not overlap: load() is done
        // before play() hands the source to the mixer.
        m_api->fluid_settings_setint(m_settings, "synth.threadsafe-api", 0);
        m_synth = m_api->new_fluid_synth(m_settings);
        if (!m_synth)
            return fail(errorMessage);
        if (m_api->fluid_synth_sfload(m_synth, QFile::encodeName(soundFont).constData(), 1) == FLUID_FAILED) {
            if (errorMessage)
                *errorMessage = QStringLiteral("无法读取音色库：%1").arg(QDir::toNativeSeparators(soundFont));
            return false;
        }
        m_player = m_api->new_fluid_player(m_synth);
        if (!m_player
            || m_api->fluid_player_add_mem(m_player, midi.constData(), static_cast<size_t>(midi.size())) != FLUID_OK
            || m_api->fluid_player_play(m_player) != FLUID_OK)
            return fail(errorMessage);
        return true;
    }

    int render(float *out, int frames) override
    {
        if (m_api->fluid_player_get_status(m_player) == FLUID_PLAYER_DONE)
            return 0;
        // Left starts at index 0 and right at 1, both with step 2, so frame 3 lands in out[6] and
        // out[7]. Producing these samples is also what moves the player forward.
        m_api->fluid_synth_write_float(m_synth, frames, out, 0, 2, out, 1, 2);
        return frames;
    }

private:
    static bool fail(QString *errorMessage)
    {
        if (errorMessage)
            *errorMessage = QStringLiteral("无法启动音乐合成器。");
        return false;
    }

    const FluidSynthApi *m_api = nullptr;
    fluid_settings_t *m_settings = nullptr;
    fluid_synth_t *m_synth = nullptr;
    fluid_player_t *m_player = nullptr;
};

} // namespace

MusicPlayer::MusicPlayer(SoundMixer &mixer, QObject *parent)
    : QObject(parent)
    , m_mixer(mixer)
{
    connect(&m_mixer, &SoundMixer::sourceFinished, this, &MusicPlayer::mixerSourceFinished);
}

MusicPlayer::~MusicPlayer()
{
    stop();
}

QStringList MusicPlayer::soundFontSearchPath()
{
    QMutexLocker locker(&s_searchLock);
    return s_searchPath;
}

void MusicPlayer::setSoundFontSearchPath(const QStringList &paths)
{
    QMutexLocker locker(&s_searchLock);
    s_searchPath = paths;
}

std::optional<QString> MusicPlayer::findSoundFont()
{
    QStringList candidates;
    const QString fromEnvironment = qEnvironmentVariable("MARVOLEN_SOUNDFONT");
    if (!fromEnvironment.isEmpty())
        candidates.append(fromEnvironment);
    candidates += soundFontSearchPath();
    for (const QString &candidate : candidates) {
        const QFileInfo info(candidate);
        if (info.isFile() && info.isReadable())
            return info.absoluteFilePath();
        if (info.isDir()) {
            // Sorted by name, so the choice among several fonts is stable. A folder without any
            // falls through to the next candidate.
            const QStringList fonts = QDir(candidate).entryList({ QStringLiteral("*.sf2") }, QDir::Files, QDir::Name);
            if (!fonts.isEmpty())
                return QDir(candidate).absoluteFilePath(fonts.first());
        }
    }
    return std::nullopt;
}

bool MusicPlayer::play(const QString &midiPath, QString *errorMessage)
{
    // The old track stops even when the new file turns out to be unusable.
    stop();
    QFile file(midiPath);
    if (!QFileInfo(midiPath).isFile() || !file.open(QIODevice::ReadOnly)) {
        if (errorMessage)
            *errorMessage = QStringLiteral("找不到音乐文件：%1").arg(QDir::toNativeSeparators(midiPath));
        return false;
    }
    const QByteArray midi = file.readAll();
    if (!isWellFormedMidi(midi)) {
        if (errorMessage)
            *errorMessage =
                QStringLiteral("音乐文件已损坏或不是 MIDI 文件：%1").arg(QDir::toNativeSeparators(midiPath));
        return false;
    }
    const auto soundFont = findSoundFont();
    if (!soundFont) {
        if (errorMessage)
            *errorMessage = QStringLiteral("找不到 General MIDI 音色库（.sf2 文件），无法播放背景音乐。");
        return false;
    }
    auto source = std::make_shared<MidiSource>();
    if (!source->load(*soundFont, midi, errorMessage))
        return false;
    m_source = m_mixer.addSource(SoundKind::Music, std::move(source));
    return true;
}

void MusicPlayer::stop()
{
    if (m_source != 0) {
        m_mixer.removeSource(m_source);
        m_source = 0;
    }
}

void MusicPlayer::mixerSourceFinished(SoundMixer::SourceId id)
{
    // The signal can concern another source, or a track that stop() has already let go; neither
    // matches the current id.
    if (id == 0 || id != m_source)
        return;
    // Cleared before the signal, so a slot sees isPlaying() false and may start the next track.
    m_source = 0;
    emit finished();
}
