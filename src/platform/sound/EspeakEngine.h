#pragma once

#include "platform/SpeechVoice.h"
#include "platform/sound/WaveFile.h"

#include <atomic>
#include <functional>
#include <optional>
#include <vector>

// One word of a synthesised text: where it stands in the text (UTF-16 index and length) and the sample at which it
// starts sounding.
struct SpokenWord
{
    int position = 0;
    int length = 0;
    qint64 frame = 0;
};

// A synthesised text: mono PCM at the engine's rate plus its word marks.
struct Utterance
{
    PcmAudio audio;
    std::vector<SpokenWord> words;
};

// The process's single espeak-ng instance. espeak-ng keeps one global state, so every call goes through here and
// is serialised by one lock; any thread may call. Text is always synthesised as plain text (no SSML, no phoneme
// input), so markup or control sequences in it are spoken or skipped, never obeyed.
namespace EspeakEngine {

// Starts the engine and reads its voice list on a worker thread (once per process; later calls do nothing), so
// that loading espeak-ng and its data does not hold up the program's start. Every other function waits for it if
// it is still running; at exit it is joined.
void warmUp();

// Installed voices sorted by language (so Mandarin comes before the other Chinese voices).
QList<VoiceInfo> voices(QString *errorMessage = nullptr);

// A voice of the engine's list with every language it speaks (the first is its own, info.language).
struct ListedVoice
{
    VoiceInfo info;
    QStringList languages;
};

// The voices an espeak-ng data folder holds, in the order voices() gives them, as the engine lists them when asked
// for all its voices: every file under the folder's voices/ and lang/ that names at least one language, identified
// by its path below that folder. The engine reads the variants (voices/!v) and the MBROLA voices (voices/mb) as well
// and then leaves them out of that list; they are not read here. The engine itself is not needed.
QList<ListedVoice> voicesInDataFolder(const QByteArray &dataFolder);
// Finds a voice by identifier, name or language, in that order (case-insensitive). Returns its identifier.
std::optional<QString> resolveVoice(const QString &idNameOrLanguage);

// Whether the voice reads Chinese characters: a Chinese (Mandarin, Cantonese, Hakka), Japanese or Korean voice.
// Every other voice says a name such as "Chinese letter" for each such character.
bool readsChineseCharacters(const QString &voiceId);

// The text as a voice that does not read Chinese characters is handed it: every double-byte character (CJK
// ideographs and symbols, kana, hangul, full-width forms) becomes one blank per code point, so that such runs are
// passed over while every other character keeps its place (the engine's word positions, counted in code points,
// and the UTF-16 positions derived from them still point into the original text).
QString passOverDoubleByte(const QString &text);

// The text as the voice is handed it: unchanged for a voice that reads Chinese characters, passOverDoubleByte()
// for any other. Every synthesis below goes through it.
QString textForVoice(const QString &text, const QString &voiceId);

// Old speech-API rate (-10..10, 0 normal) to espeak words per minute: each step is a constant ratio, as in the old
// API, from 80 wpm at -10 through 175 at 0 to 450 at 10.
int wordsPerMinute(int rate);

// Synthesises text with the voice (identifier) at the rate in words per minute. Fails with a Chinese message for an
// unknown voice, an engine that cannot start, or a text with nothing to speak. Setting cancel aborts the synthesis
// (the result is then std::nullopt without a message).
std::optional<Utterance> synthesise(const QString &text,
    const QString &voiceId,
    int wordsPerMinute,
    const std::atomic<bool> *cancel = nullptr,
    QString *errorMessage = nullptr);

// The engine's sample rate (mono), starting the engine if need be; 0 with errorMessage filled when it cannot start.
int sampleRate(QString *errorMessage = nullptr);

// Synthesises text as synthesise() does, but hands the samples (mono, 16-bit, at sampleRate()) to sink as the
// engine makes them instead of keeping them, so that the memory used does not grow with the text; no word marks.
// Returns true when the whole text was spoken. sink returning false, or cancel set, stops the synthesis: the result
// is then false without a message. wordReached, when given, is told the text position of each word as the engine
// reaches it (code points counted from 1, as the engine counts them), on the calling thread.
bool synthesiseStream(const QString &text,
    const QString &voiceId,
    int wordsPerMinute,
    const std::function<bool(const short *, int)> &sink,
    const std::atomic<bool> *cancel = nullptr,
    QString *errorMessage = nullptr,
    const std::function<void(int)> &wordReached = {});

} // namespace EspeakEngine
