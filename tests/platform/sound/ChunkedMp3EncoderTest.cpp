// MP3 encoded in chunks on several encoders at once: one stream, as long as the sound, with silent seams. The files
// are decoded with a real decoder (libsndfile's MPEG reader, on mpg123) and compared with the sound and with the
// file one encoder makes.

#include "platform/sound/ChunkedMp3Encoder.h"

#include "SoundTestSupport.h"
#include "platform/AtomicFile.h"
#include "platform/sound/EspeakEngine.h"
#include "platform/sound/SpeechToMp3.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {

const Mp3Settings WindowSettings { 56, 22050, Mp3ChannelMode::Mono };

// Bursts of tone between pauses, as speech comes: tone for toneSamples, then silence for pauseSamples, repeated.
std::vector<short> burstsAndPauses(int bursts, int toneSamples, int pauseSamples)
{
    std::vector<short> sound;
    for (int b = 0; b < bursts; ++b) {
        for (int i = 0; i < toneSamples; ++i) {
            const double envelope = std::sin(M_PI * i / toneSamples);
            sound.push_back(static_cast<short>(12000 * envelope * std::sin(2 * M_PI * (220 + 20 * b) * i / 22050.0)));
        }
        sound.insert(sound.end(), static_cast<std::size_t>(pauseSamples), short(0));
    }
    return sound;
}

std::optional<PcmAudio> decode(const QString &path)
{
    QString error;
    auto audio = WaveFile::read(path, 0, -1, &error);
    EXPECT_TRUE(audio) << error.toStdString();
    return audio;
}

float peakIn(const std::vector<float> &samples, qint64 from, qint64 to)
{
    float peak = 0;
    for (qint64 i = std::max<qint64>(from, 0); i < std::min<qint64>(to, qint64(samples.size())); ++i)
        peak = std::max(peak, std::abs(samples[static_cast<std::size_t>(i)]));
    return peak;
}

// Root mean square of a - b over their common length, against the root mean square of b.
double relativeDifference(const std::vector<float> &a, const std::vector<float> &b)
{
    double diff = 0;
    double level = 0;
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        diff += double(a[i] - b[i]) * (a[i] - b[i]);
        level += double(b[i]) * b[i];
    }
    return level > 0 ? std::sqrt(diff / level) : 0;
}

struct Encoded
{
    bool ok = false;
    std::vector<qint64> seams;
    int peakInWork = 0;
};

// endingSoonAt: the sample after which the encoder is told that the sound is about to end (-1: never).
Encoded encode(const std::vector<short> &sound,
    const QString &path,
    ChunkedMp3Encoder::Options options,
    int pieceSamples = 1000,
    qint64 endingSoonAt = -1)
{
    AtomicFile output(path);
    EXPECT_TRUE(output.open());
    ChunkedMp3Encoder encoder(output, path, 22050, WindowSettings, 1.0f, nullptr, options);
    Encoded result;
    EXPECT_TRUE(encoder.init(nullptr));
    // Handed over in pieces, as the speech engine does.
    for (std::size_t at = 0; at < sound.size(); at += static_cast<std::size_t>(pieceSamples)) {
        const int n =
            static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(pieceSamples), sound.size() - at));
        if (!encoder.push(sound.data() + at, n))
            return result;
        if (endingSoonAt >= 0 && qint64(at) + n > endingSoonAt)
            encoder.endingSoon();
    }
    result.ok = encoder.finish() && output.commit();
    result.seams = encoder.seams();
    result.peakInWork = encoder.peakChunksInWork();
    return result;
}

// The fields of a LAME header frame that tell a decoder how long the stream is.
struct Header
{
    qint64 frames = -1;
    qint64 bytes = -1;
    int delay = -1;
    int padding = -1;
    bool crcMatches = false;
};

Header headerOf(const QByteArray &file)
{
    Header h;
    const qsizetype info = file.indexOf("Info");
    if (info < 0 || info > 40)
        return h;
    auto be = [&](qsizetype at, int n) {
        qint64 v = 0;
        for (int i = 0; i < n; ++i)
            v = (v << 8) | static_cast<unsigned char>(file.at(at + i));
        return v;
    };
    h.frames = be(info + 8, 4);
    h.bytes = be(info + 12, 4);
    const qint64 delayPadding = be(info + 141, 3);
    h.delay = int(delayPadding >> 12);
    h.padding = int(delayPadding & 0xFFF);
    h.crcMatches = Mp3HeaderFrame::crc16(file.constData(), info + 154) == be(info + 154, 2);
    return h;
}

TEST(ChunkedMp3Encoder, DecodesToTheSoundItselfWithOneHeaderAndSilentSeams)
{
    QTemporaryDir dir;
    // 40 bursts of a quarter second, each followed by a pause of 0.3 s, as sentences are.
    const std::vector<short> sound = burstsAndPauses(40, 5500, 6600);
    ChunkedMp3Encoder::Options options;
    options.encoders = 3;
    options.chunkSamples = 22050;
    const QString chunkedPath = dir.filePath(QStringLiteral("chunked.mp3"));
    const Encoded chunked = encode(sound, chunkedPath, options);
    ASSERT_TRUE(chunked.ok);
    ASSERT_GE(chunked.seams.size(), 10u);
    // The chunks in the works stay within the bound: the encoders plus two.
    EXPECT_LE(chunked.peakInWork, options.encoders + 2);

    // The same sound through one encoder.
    options.chunkSamples = 0;
    const QString singlePath = dir.filePath(QStringLiteral("single.mp3"));
    const Encoded single = encode(sound, singlePath, options);
    ASSERT_TRUE(single.ok);
    EXPECT_TRUE(single.seams.empty());

    // One header frame describing the whole stream, with a valid CRC.
    const QByteArray bytes = readBytes(chunkedPath);
    const Header header = headerOf(bytes);
    EXPECT_EQ(header.bytes, bytes.size());
    EXPECT_TRUE(header.crcMatches);
    EXPECT_EQ(bytes.count("Info") + bytes.count("Xing"), 1);
    const Header singleHeader = headerOf(readBytes(singlePath));
    EXPECT_EQ(header.delay, singleHeader.delay);
    // The encoders' lead-ins and paddings inside the file were taken out of the pauses: as many frames.
    EXPECT_EQ(header.frames, singleHeader.frames);

    // Decoded: exactly as long as the sound, as the single encoder's file is, and the sound in the same place.
    const auto decoded = decode(chunkedPath);
    const auto reference = decode(singlePath);
    ASSERT_TRUE(decoded && reference);
    EXPECT_EQ(decoded->frames(), qint64(sound.size()));
    EXPECT_EQ(reference->frames(), qint64(sound.size()));
    std::vector<float> original(sound.size());
    std::transform(sound.begin(), sound.end(), original.begin(), [](short s) {
        return s / 32768.0f;
    });
    EXPECT_LT(relativeDifference(decoded->samples, original), 0.2);
    EXPECT_LT(relativeDifference(decoded->samples, reference->samples), 0.2);
    // Every seam is silence, a frame either side of it included.
    for (const qint64 seam : chunked.seams)
        EXPECT_LT(peakIn(decoded->samples, seam - 576, seam + 1152 + 576), 0.002f) << "seam at " << seam;
}

TEST(ChunkedMp3Encoder, HowTheSoundIsHandedOverChangesNothing)
{
    QTemporaryDir dir;
    // Pauses just long enough for a seam and just too short, bursts shorter and longer than a chunk.
    std::vector<short> sound = burstsAndPauses(6, 5500, 4100);
    const std::vector<short> more = burstsAndPauses(4, 30000, 3900);
    sound.insert(sound.end(), more.begin(), more.end());
    const std::vector<short> last = burstsAndPauses(5, 9000, 8000);
    sound.insert(sound.end(), last.begin(), last.end());
    ChunkedMp3Encoder::Options options;
    options.encoders = 2;
    options.chunkSamples = 22050;
    const Encoded reference = encode(sound, dir.filePath(QStringLiteral("reference.mp3")), options, 1);
    ASSERT_TRUE(reference.ok);
    ASSERT_GE(reference.seams.size(), 3u);
    const QByteArray referenceBytes = readBytes(dir.filePath(QStringLiteral("reference.mp3")));
    // One sample at a time above; here pieces that end inside pauses and bursts, and the whole sound at once.
    for (const int piece : { 7, 997, 4410, 22050, 65536, int(sound.size()) }) {
        const QString path = dir.filePath(QStringLiteral("pieces-%1.mp3").arg(piece));
        const Encoded result = encode(sound, path, options, piece);
        ASSERT_TRUE(result.ok) << "pieces of " << piece;
        EXPECT_EQ(result.seams, reference.seams) << "pieces of " << piece;
        EXPECT_EQ(readBytes(path), referenceBytes) << "pieces of " << piece;
    }
}

TEST(ChunkedMp3Encoder, ALongRestIsEncodedInShorterPiecesAndTheFileKeepsItsLength)
{
    QTemporaryDir dir;
    // Chunks of four seconds: the first ends in the pause after the ninth burst, and the six bursts after it
    // (2.7 s) are the rest at the end, cut again into pieces of at least a second.
    const std::vector<short> sound = burstsAndPauses(15, 5500, 4400);
    ChunkedMp3Encoder::Options options;
    options.encoders = 3;
    options.chunkSamples = 88200;
    const QString path = dir.filePath(QStringLiteral("rest.mp3"));
    const Encoded result = encode(sound, path, options);
    ASSERT_TRUE(result.ok);
    // Whole chunks alone would make one seam: the rest (59,400 samples) is shorter than a chunk.
    ASSERT_GE(result.seams.size(), 3u);
    const auto decoded = decode(path);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->frames(), qint64(sound.size()));
    for (const qint64 seam : result.seams)
        EXPECT_LT(peakIn(decoded->samples, seam - 576, seam + 1152 + 576), 0.002f) << "seam at " << seam;
    EXPECT_EQ(readBytes(path).count("Info"), 1);
}

TEST(ChunkedMp3Encoder, ChunksAreShorterOnceTheSoundIsAboutToEnd)
{
    QTemporaryDir dir;
    // 30 bursts of 9,900 samples with their pauses; chunks of four seconds (about nine bursts) until the last
    // ten bursts, which are told to be the end.
    const std::vector<short> sound = burstsAndPauses(30, 5500, 4400);
    const qint64 endingAt = 20 * 9900;
    ChunkedMp3Encoder::Options options;
    options.encoders = 3;
    options.chunkSamples = 88200;
    const QString path = dir.filePath(QStringLiteral("ending.mp3"));
    const Encoded result = encode(sound, path, options, 4410, endingAt);
    ASSERT_TRUE(result.ok);
    // Whole chunks would put one seam in the last ten bursts; chunks of a quarter put one every three bursts.
    const auto late = std::count_if(result.seams.begin(), result.seams.end(), [&](qint64 seam) {
        return seam > endingAt;
    });
    EXPECT_GE(late, 3);
    EXPECT_LE(std::count_if(result.seams.begin(),
                  result.seams.end(),
                  [&](qint64 seam) {
                      return seam <= endingAt;
                  }),
        2);
    const auto decoded = decode(path);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->frames(), qint64(sound.size()));
    for (const qint64 seam : result.seams)
        EXPECT_LT(peakIn(decoded->samples, seam - 576, seam + 1152 + 576), 0.002f) << "seam at " << seam;
}

TEST(ChunkedMp3Encoder, ASoundWithoutPausesIsOneChunk)
{
    QTemporaryDir dir;
    // Tone with no pause long enough for a seam (0.02 s gaps only).
    const std::vector<short> sound = burstsAndPauses(30, 5500, 441);
    ChunkedMp3Encoder::Options options;
    options.encoders = 4;
    options.chunkSamples = 22050;
    const QString path = dir.filePath(QStringLiteral("tone.mp3"));
    const Encoded result = encode(sound, path, options, 4096);
    ASSERT_TRUE(result.ok);
    EXPECT_TRUE(result.seams.empty());
    const auto decoded = decode(path);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->frames(), qint64(sound.size()));
}

TEST(ChunkedMp3Encoder, SpeechIsCutInItsPausesBetweenSentences)
{
    QTemporaryDir dir;
    const QString text = QStringLiteral("Good morning, everyone. Today we are going to talk about the things we do "
                                        "every day. Could you tell me the way to the post office, please? ")
                             .repeated(4);
    QString error;
    const auto speech = EspeakEngine::synthesise(text, QStringLiteral("en-us"), 175, nullptr, &error);
    ASSERT_TRUE(speech) << error.toStdString();
    std::vector<short> sound(speech->audio.samples.size());
    std::transform(speech->audio.samples.begin(), speech->audio.samples.end(), sound.begin(), [](float s) {
        return static_cast<short>(std::lround(s * 32768.0f));
    });
    ChunkedMp3Encoder::Options options;
    options.encoders = 4;
    options.chunkSamples = 22050; // a chunk at the first sentence's end after a second
    const QString chunkedPath = dir.filePath(QStringLiteral("chunked.mp3"));
    const Encoded chunked = encode(sound, chunkedPath, options);
    ASSERT_TRUE(chunked.ok);
    options.chunkSamples = 0;
    const QString singlePath = dir.filePath(QStringLiteral("single.mp3"));
    ASSERT_TRUE(encode(sound, singlePath, options).ok);

    // The pause after each of the twelve sentences is long enough for a seam (the last one's ends the speech);
    // those after commas are not.
    EXPECT_EQ(chunked.seams.size(), 12u);
    const auto decoded = decode(chunkedPath);
    const auto reference = decode(singlePath);
    ASSERT_TRUE(decoded && reference);
    EXPECT_EQ(decoded->frames(), qint64(sound.size()));
    EXPECT_EQ(reference->frames(), qint64(sound.size()));
    EXPECT_LT(relativeDifference(decoded->samples, reference->samples), 0.2);
    for (const qint64 seam : chunked.seams) {
        EXPECT_LT(peakIn(decoded->samples, seam - 576, seam + 1152 + 576), 0.002f) << "seam at " << seam;
        // The seam is in a pause of the sound itself, not only of the decoded file.
        EXPECT_LT(peakIn(speech->audio.samples, seam - 1152, seam + 1152 + 1152), 0.0002f) << "seam at " << seam;
    }
}

TEST(ChunkedMp3Encoder, TextToMp3InChunksIsAsLongAsTheSpeech)
{
    QTemporaryDir dir;
    SpeechToMp3::Request request;
    request.text = QStringLiteral("Good morning, everyone. Today we are going to talk about the things we do every "
                                  "day. Could you tell me the way to the post office, please? ")
                       .repeated(3);
    request.voiceId = QStringLiteral("en-us");
    request.settings = WindowSettings;
    request.encoders = 3;
    request.chunkSamples = 22050;
    QList<qint64> done;
    request.progress = [&](qint64 d, qint64) {
        done.append(d);
    };
    const QString path = dir.filePath(QStringLiteral("text.mp3"));
    QString error;
    ASSERT_TRUE(SpeechToMp3::write(request, path, nullptr, &error)) << error.toStdString();
    const auto speech = EspeakEngine::synthesise(request.text, request.voiceId, request.wordsPerMinute);
    ASSERT_TRUE(speech);
    const auto decoded = decode(path);
    ASSERT_TRUE(decoded);
    // The whole speech to within two MP3 frames, as on one encoder: the engine does not speak a text to the same
    // length twice in a process (this one: 526,763, then 527,871, then 527,480 samples); the chunks themselves
    // add or lose nothing, as the tests above show.
    EXPECT_NEAR(double(decoded->frames()), double(speech->audio.samples.size()), 2 * 1152);
    ASSERT_FALSE(done.isEmpty());
    EXPECT_EQ(done.last(), qint64(request.text.size()));
    EXPECT_EQ(readBytes(path).count("Info"), 1);
}

} // namespace
