#include "platform/sound/EspeakEngine.h"

#include "platform/sound/SoundLibraryApi.h"

#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

QMutex s_lock;
const EspeakApi *s_api = nullptr;
bool s_initialised = false;
int s_sampleRate = 0;

struct SynthesisContext
{
    std::vector<short> samples;
    std::vector<espeak_EVENT> words;
    const std::atomic<bool> *cancel = nullptr;
    // When set, the samples go here as they come instead of into samples; returning false aborts.
    std::function<bool(const short *, int)> sink;
    bool sinkStopped = false;
    // When false only the number of words is kept (wordCount), not the words themselves.
    bool keepWords = true;
    qint64 wordCount = 0;
    // When set, told the text position (code points from 1) of each word as the engine reaches it.
    std::function<void(int)> wordReached;
};
SynthesisContext *s_context = nullptr;

int synthCallback(short *wav, int count, espeak_EVENT *events)
{
    SynthesisContext *context = s_context;
    if (!context)
        return 1;
    for (espeak_EVENT *e = events; e && e->type != espeakEVENT_LIST_TERMINATED; ++e) {
        if (e->type == espeakEVENT_WORD && e->length > 0) {
            ++context->wordCount;
            if (context->wordReached)
                context->wordReached(e->text_position);
            if (context->keepWords)
                context->words.push_back(*e);
        }
    }
    if (wav && count > 0) {
        if (context->sink) {
            if (!context->sink(wav, count)) {
                context->sinkStopped = true;
                return 1;
            }
        } else {
            context->samples.insert(context->samples.end(), wav, wav + count);
        }
    }
    return context->cancel && context->cancel->load() ? 1 : 0;
}

// Must be called with s_lock held.
bool initialise(QString *errorMessage)
{
    if (s_initialised)
        return true;
    const EspeakApi *api = SoundLibraries::espeak(errorMessage);
    if (!api)
        return false;
    const int rate = api->espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
    if (rate <= 0) {
        if (errorMessage)
            *errorMessage = QStringLiteral("语音引擎无法启动，请检查 espeak-ng 是否已安装。");
        return false;
    }
    api->espeak_SetSynthCallback(synthCallback);
    s_api = api;
    s_sampleRate = rate;
    s_initialised = true;
    return true;
}

using VoiceEntry = EspeakEngine::ListedVoice;

// Must be called with s_lock held, after initialise(): the voices of the data folder the engine reads.
QList<VoiceEntry> listVoices()
{
    const char *dataFolder = nullptr;
    s_api->espeak_Info(&dataFolder);
    return dataFolder ? EspeakEngine::voicesInDataFolder(QByteArray(dataFolder)) : QList<VoiceEntry> {};
}

// What the engine keeps of one voice or language file for its list: its "name" line and its "language" lines (a
// language and a priority, 5 when none is given).
struct VoiceFile
{
    QByteArray name;
    QList<QPair<QByteArray, int>> languages;
};

// Reads a voice file as the engine does: lines of at most 119 bytes, a line starting with '#' left out, trailing
// blanks and then the rest of a line after "//" cut off, the keyword up to the first blank.
VoiceFile readVoiceFile(const QByteArray &contents)
{
    constexpr qsizetype kLine = 119; // the engine reads lines into 120 bytes
    constexpr qsizetype kLanguagesRoom = 300; // the engine keeps the languages, two bytes more each, in 300
    const auto isBlank = [](char c) {
        return std::isspace(static_cast<unsigned char>(c)) != 0;
    };
    VoiceFile file;
    qsizetype languagesUsed = 0;
    for (qsizetype at = 0; at < contents.size();) {
        qsizetype end = contents.indexOf('\n', at);
        end = std::min(end < 0 ? contents.size() : end + 1, at + kLine);
        QByteArray line = contents.mid(at, end - at);
        at = end;
        if (line.startsWith('#'))
            continue;
        while (line.size() > 1 && isBlank(line.back()))
            line.chop(1);
        if (const qsizetype comment = line.indexOf("//"); comment >= 0)
            line.truncate(comment);
        const qsizetype blank = std::find_if(line.cbegin(), line.cend(), isBlank) - line.cbegin();
        const QByteArray keyword = line.left(blank);
        const QByteArray rest = line.mid(blank + 1);
        if (keyword == "name") {
            const qsizetype from = std::find_if_not(rest.cbegin(), rest.cend(), isBlank) - rest.cbegin();
            file.name = rest.mid(from, 79);
        } else if (keyword == "language") {
            char language[80] = {};
            int priority = 5;
            std::sscanf(rest.constData(), "%79s %d", language, &priority);
            const auto size = static_cast<qsizetype>(std::strlen(language));
            if (size + 2 < kLanguagesRoom - languagesUsed - 1) {
                file.languages.append({ QByteArray(language, size), priority });
                languagesUsed += size + 2;
            }
        }
    }
    return file;
}

// The whole of a small file, empty when it cannot be read.
QByteArray readWholeFile(const QByteArray &path)
{
    QByteArray contents;
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return contents;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        contents.append(buffer, got);
    }
    ::close(fd);
    return contents;
}

// A voice found, with what the engine sorts its list by.
struct FoundVoice
{
    VoiceEntry voice;
    QByteArray language;
    signed char priority = 0;
    QByteArray name;
};

// Reads the voice files below folder (its sub-folders too, except those named in skipped, as paths below the
// top folder), each identified by its path after the first prefixLength bytes.
void readVoiceFolder(
    const QByteArray &folder, qsizetype prefixLength, const QList<QByteArray> &skipped, QList<FoundVoice> &found)
{
    DIR *dir = opendir(folder.constData());
    if (!dir)
        return;
    while (const dirent *entry = readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        const QByteArray path = folder + '/' + entry->d_name;
        // The kind of entry from the folder itself; a link or an entry of unknown kind is looked up.
        bool isFolder = entry->d_type == DT_DIR;
        bool isFile = entry->d_type == DT_REG;
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat info = {};
            if (stat(path.constData(), &info) != 0)
                continue;
            isFolder = S_ISDIR(info.st_mode);
            isFile = S_ISREG(info.st_mode);
        }
        if (isFolder) {
            if (!skipped.contains(path.mid(prefixLength)))
                readVoiceFolder(path, prefixLength, skipped, found);
            continue;
        }
        if (!isFile)
            continue;
        // An empty file names no language and is passed over below, as the engine passes it over.
        const VoiceFile file = readVoiceFile(readWholeFile(path));
        // The engine keeps each priority in a byte and ends the languages at a zero byte; a voice whose first
        // language has none, and the variants, stay out of its list.
        const auto priority =
            static_cast<signed char>(file.languages.isEmpty() ? 0 : file.languages.constFirst().second);
        if (priority == 0 || file.languages.constFirst().first == "variant")
            continue;
        FoundVoice voice;
        for (const auto &language : file.languages) {
            if (static_cast<signed char>(language.second) == 0)
                break;
            voice.voice.languages.append(QString::fromUtf8(language.first));
        }
        voice.voice.info.id = QString::fromUtf8(path.mid(prefixLength));
        voice.language = file.languages.constFirst().first;
        voice.priority = priority;
        voice.name = file.name.isEmpty() ? path.mid(prefixLength) : file.name;
        const QString name = QString::fromUtf8(voice.name);
        voice.voice.info.language = voice.voice.languages.value(0);
        voice.voice.info.description =
            voice.voice.info.language.isEmpty() ? name : QStringLiteral("%1 (%2)").arg(name, voice.voice.info.language);
        if (!voice.voice.info.id.isEmpty())
            found.append(voice);
    }
    closedir(dir);
}

// The voice list never changes while the program runs. It is kept apart from the engine's lock so that asking
// for it does not wait for a long synthesis on another thread.
QMutex s_cacheLock;
QList<VoiceEntry> s_cache;
bool s_cached = false;

QList<VoiceEntry> cachedVoices(QString *errorMessage)
{
    QMutexLocker cacheLocker(&s_cacheLock);
    if (!s_cached) {
        QMutexLocker locker(&s_lock);
        if (!initialise(errorMessage))
            return {};
        s_cache = listVoices();
        s_cached = true;
    }
    return s_cache;
}

// The background start. Defined after the state it uses, so that at exit it is joined before that state goes.
struct WarmUp
{
    ~WarmUp()
    {
        if (thread.joinable())
            thread.join();
    }

    std::once_flag started;
    std::thread thread;
};
WarmUp s_warmUp;

QString noContentText()
{
    return QStringLiteral("没有可朗读的内容。");
}

// Runs one synthesis of text into context. False with errorMessage filled when the engine, the voice or the
// synthesis fails; a cancelled or stopped run returns true and the caller looks at the context.
bool runSynthesis(
    const QString &text, const QString &voiceId, int wpm, SynthesisContext &context, QString *errorMessage)
{
    // Looked up before the engine's lock is taken: the voice list takes it itself the first time.
    const QString spoken = EspeakEngine::textForVoice(text, voiceId);
    QMutexLocker locker(&s_lock);
    if (!initialise(errorMessage))
        return false;
    if (s_api->espeak_SetVoiceByName(voiceId.toUtf8().constData()) != EE_OK) {
        if (errorMessage)
            *errorMessage = QStringLiteral("找不到语音：%1").arg(voiceId);
        return false;
    }
    s_api->espeak_SetParameter(espeakRATE, std::clamp(wpm, espeakRATE_MINIMUM, espeakRATE_MAXIMUM), 0);
    s_api->espeak_SetParameter(espeakVOLUME, 100, 0);
    s_api->espeak_SetParameter(espeakPUNCTUATION, espeakPUNCT_NONE, 0);

    s_context = &context;
    const QByteArray utf8 = spoken.toUtf8();
    const espeak_ERROR result = s_api->espeak_Synth(utf8.constData(),
        static_cast<size_t>(utf8.size()) + 1,
        0,
        POS_CHARACTER,
        0,
        espeakCHARS_UTF8,
        nullptr,
        nullptr);
    s_context = nullptr;
    const bool stopped = context.sinkStopped || (context.cancel && context.cancel->load());
    if (result != EE_OK && !stopped) {
        if (errorMessage)
            *errorMessage = QStringLiteral("语音合成失败。");
        return false;
    }
    return true;
}

// East Asian script: the characters an English voice would spell out as "Chinese letter" and the like. Not
// CodePage::isDoubleByte, which also counts accented letters, curly quotes and dashes (two bytes in GBK) that an
// English voice reads well.
bool isEastAsianScript(char32_t c)
{
    return (c >= 0x1100 && c <= 0x11FF) // hangul jamo
        || (c >= 0x2E80 && c <= 0x33FF) // CJK radicals, symbols and punctuation, kana, bopomofo, enclosed and
                                        // compatibility forms
        || (c >= 0x3400 && c <= 0x4DBF) // CJK extension A
        || (c >= 0x4E00 && c <= 0x9FFF) // CJK unified ideographs
        || (c >= 0xA960 && c <= 0xA97F) // hangul jamo extended A
        || (c >= 0xAC00 && c <= 0xD7FF) // hangul syllables and jamo extended B
        || (c >= 0xF900 && c <= 0xFAFF) // CJK compatibility ideographs
        || (c >= 0xFE30 && c <= 0xFE4F) // CJK compatibility forms
        || (c >= 0xFF00 && c <= 0xFFEF) // half-width and full-width forms
        || (c >= 0x20000 && c <= 0x3FFFF); // supplementary ideographic planes
}

} // namespace

namespace EspeakEngine {

bool readsChineseCharacters(const QString &voiceId)
{
    for (const VoiceEntry &entry : cachedVoices(nullptr)) {
        if (entry.info.id.compare(voiceId, Qt::CaseInsensitive) != 0)
            continue;
        for (const QString &language : entry.languages) {
            for (const char *prefix : { "zh", "cmn", "yue", "hak", "ja", "ko" }) {
                const QLatin1String p(prefix);
                if (language.compare(p, Qt::CaseInsensitive) == 0
                    || language.startsWith(p + QLatin1Char('-'), Qt::CaseInsensitive))
                    return true;
            }
        }
        return false;
    }
    return false;
}

QString passOverDoubleByte(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        char32_t c = text.at(i).unicode();
        const bool pair = text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        if (pair)
            c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
        if (isEastAsianScript(c)) {
            // One blank for the whole code point, so that code point positions stay as they were.
            result.append(u' ');
        } else {
            result.append(text.at(i));
            if (pair)
                result.append(text.at(i + 1));
        }
        if (pair)
            ++i;
    }
    return result;
}

QString textForVoice(const QString &text, const QString &voiceId)
{
    return readsChineseCharacters(voiceId) ? text : passOverDoubleByte(text);
}

int sampleRate(QString *errorMessage)
{
    QMutexLocker locker(&s_lock);
    return initialise(errorMessage) ? s_sampleRate : 0;
}

bool synthesiseStream(const QString &text,
    const QString &voiceId,
    int wpm,
    const std::function<bool(const short *, int)> &sink,
    const std::atomic<bool> *cancel,
    QString *errorMessage,
    const std::function<void(int)> &wordReached)
{
    if (text.trimmed().isEmpty()) {
        if (errorMessage)
            *errorMessage = noContentText();
        return false;
    }
    SynthesisContext context;
    context.cancel = cancel;
    context.sink = sink;
    context.keepWords = false;
    context.wordReached = wordReached;
    if (!runSynthesis(text, voiceId, wpm, context, errorMessage))
        return false;
    if (context.sinkStopped || (cancel && cancel->load()))
        return false;
    if (context.wordCount == 0) {
        if (errorMessage)
            *errorMessage = noContentText();
        return false;
    }
    return true;
}

void warmUp()
{
    std::call_once(s_warmUp.started, [] {
        // Whoever needs the engine first takes the locks after this thread and so waits for it, never starting
        // the engine a second time.
        s_warmUp.thread = std::thread([] {
            cachedVoices(nullptr);
        });
    });
}

QList<ListedVoice> voicesInDataFolder(const QByteArray &dataFolder)
{
    QList<FoundVoice> found;
    const QByteArray folder = dataFolder.endsWith('/') ? dataFolder.chopped(1) : dataFolder;
    const QByteArray voicesFolder = folder + "/voices";
    readVoiceFolder(voicesFolder, voicesFolder.size() + 1, { "!v", "mb" }, found);
    const QByteArray languageFolder = folder + "/lang";
    readVoiceFolder(languageFolder, languageFolder.size() + 1, {}, found);
    // The engine's order: by the first language, its priority, then the name; voices() keeps it.
    std::stable_sort(found.begin(), found.end(), [](const FoundVoice &a, const FoundVoice &b) {
        if (const int c = std::strcmp(a.language.constData(), b.language.constData()); c != 0)
            return c < 0;
        if (a.priority != b.priority)
            return a.priority < b.priority;
        return std::strcmp(a.name.constData(), b.name.constData()) < 0;
    });
    QList<ListedVoice> voices;
    voices.reserve(found.size());
    for (const FoundVoice &voice : found)
        voices.append(voice.voice);
    return voices;
}

QList<VoiceInfo> voices(QString *errorMessage)
{
    QList<VoiceInfo> result;
    for (const VoiceEntry &entry : cachedVoices(errorMessage))
        result.append(entry.info);
    return result;
}

std::optional<QString> resolveVoice(const QString &idNameOrLanguage)
{
    const QList<VoiceEntry> all = cachedVoices(nullptr);
    const QString wanted = idNameOrLanguage.trimmed();
    if (wanted.isEmpty())
        return std::nullopt;
    for (const VoiceEntry &e : all) {
        if (e.info.id.compare(wanted, Qt::CaseInsensitive) == 0)
            return e.info.id;
    }
    for (const VoiceEntry &e : all) {
        if (e.info.description.compare(wanted, Qt::CaseInsensitive) == 0
            || e.info.description.startsWith(wanted + QStringLiteral(" ("), Qt::CaseInsensitive))
            return e.info.id;
    }
    for (const VoiceEntry &e : all) {
        if (e.info.language.compare(wanted, Qt::CaseInsensitive) == 0)
            return e.info.id;
    }
    for (const VoiceEntry &e : all) {
        if (e.languages.contains(wanted, Qt::CaseInsensitive))
            return e.info.id;
    }
    return std::nullopt;
}

int wordsPerMinute(int rate)
{
    const int r = std::clamp(rate, -10, 10);
    const double bound = r >= 0 ? espeakRATE_MAXIMUM : espeakRATE_MINIMUM;
    const double wpm = espeakRATE_NORMAL * std::pow(bound / espeakRATE_NORMAL, std::abs(r) / 10.0);
    return static_cast<int>(std::lround(wpm));
}

std::optional<Utterance> synthesise(
    const QString &text, const QString &voiceId, int wpm, const std::atomic<bool> *cancel, QString *errorMessage)
{
    auto noContent = [&] {
        if (errorMessage)
            *errorMessage = noContentText();
        return std::nullopt;
    };
    if (text.trimmed().isEmpty())
        return noContent();

    SynthesisContext context;
    context.cancel = cancel;
    if (!runSynthesis(text, voiceId, wpm, context, errorMessage))
        return std::nullopt;
    if (cancel && cancel->load())
        return std::nullopt;
    if (context.words.empty())
        return noContent();

    // espeak counts text positions in code points from 1; the interface counts UTF-16 units from 0.
    std::vector<int> utf16At;
    utf16At.reserve(static_cast<size_t>(text.size()) + 1);
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i).isLowSurrogate() && i > 0 && text.at(i - 1).isHighSurrogate())
            continue;
        utf16At.push_back(i);
    }
    utf16At.push_back(static_cast<int>(text.size()));
    const int codePoints = static_cast<int>(utf16At.size()) - 1;

    Utterance utterance;
    utterance.audio.sampleRate = s_sampleRate;
    utterance.audio.channels = 1;
    utterance.audio.samples.resize(context.samples.size());
    std::transform(context.samples.begin(), context.samples.end(), utterance.audio.samples.begin(), [](short s) {
        return static_cast<float>(s) / 32768.0f;
    });
    qint64 lastFrame = 0;
    int lastEnd = -1;
    for (const espeak_EVENT &e : context.words) {
        const int start = std::clamp(e.text_position - 1, 0, codePoints);
        const int end = std::clamp(start + e.length, start, codePoints);
        const int position = utf16At[static_cast<size_t>(start)];
        // espeak sometimes reports one word twice, or a part of the word before; the listener hears it once.
        if (position < lastEnd)
            continue;
        SpokenWord word;
        word.position = position;
        word.length = utf16At[static_cast<size_t>(end)] - position;
        // espeak reports a contraction such as "I'd" as its first part only; the listener hears one word.
        int stop = position + word.length;
        while (stop + 1 < text.size() && (text.at(stop) == u'\'' || text.at(stop) == QChar(0x2019))
            && text.at(stop + 1).isLetter()) {
            stop += 2;
            while (stop < text.size() && text.at(stop).isLetterOrNumber())
                ++stop;
        }
        word.length = stop - position;
        word.frame = std::max<qint64>(lastFrame, e.sample);
        lastFrame = word.frame;
        lastEnd = std::max(position + word.length, position + 1);
        utterance.words.push_back(word);
    }
    return utterance;
}

} // namespace EspeakEngine
