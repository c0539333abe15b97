/*
 * Speaks text with the espeak voice into wave files and through the mixer, then checks lengths,
 * word events, voice choice and error texts. For playback, speak() starts the work, the fixture
 * waits until a source appears in the mixer, and the test then renders the pull sink by hand until
 * a signal arrives, so time is counted in rendered frames rather than by the clock. Word events
 * point into the text that was passed in, and the tests cut the words back out with mid(). The
 * wave file tests leave the sink alone and measure the written file. Two tests call the engine's
 * static helpers without a voice object.
 */
#include "SoundTestSupport.h"
#include "platform/sound/EspeakEngine.h"
#include "platform/sound/EspeakSpeechVoice.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct HeardWord
{
    // Start and length count UTF-16 units of the spoken text, so text.mid(position, length) gives
    // the word back.
    int position;
    int length;
    qint64 renderedFrames; // mixer position when the event arrived
};

class SpeechVoiceTest : public ::testing::Test
{
protected:
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Speaks text through the pull sink and collects its word events with the playback position they came at.
    std::vector<HeardWord> speakAndListen(EspeakSpeechVoice &voice, const QString &text, int *finishedCount)
    {
        std::vector<HeardWord> words;
        // Ends the connection when the helper returns. It is declared after the vector and so
        // destroyed before it, and no later event can write into a vector that has gone.
        QObject context;
        QObject::connect(&voice, &SpeechVoice::wordReached, &context, [&](int position, int length) {
            words.push_back({ position, length, m_mixer.renderedFrames() });
        });
        // Attached before speak(), so that even a very early end is counted.
        QSignalSpy finished(&voice, &SpeechVoice::finished);
        QString error;
        // EXPECT rather than ASSERT: gtest's ASSERT macros return void, which a function returning
        // a vector cannot do. After a failed step the helper still goes on to the bounded render
        // below.
        EXPECT_TRUE(voice.speak(text, &error)) << error.toStdString();
        EXPECT_TRUE(voice.isSpeaking());
        EXPECT_TRUE(waitForSpeech());
        // The limit is sixty seconds of sound. If the end never comes, the render stops there and
        // the caller sees a count of 0 instead of a test that hangs.
        renderUntil(
            m_sink,
            [&] {
                return finished.count() > 0;
            },
            60LL * SoundMixer::SampleRate);
        *finishedCount = static_cast<int>(finished.count());
        return words;
    }

    // Synthesis runs on a worker thread: the pull sink would render silence until the speech reaches the mixer.
    bool waitForSpeech()
    {
        // qWaitFor keeps the event loop running while it polls, so signals queued by the worker
        // thread can be delivered meanwhile. It returns false once 20 seconds have passed without
        // a source.
        return QTest::qWaitFor(
            [&] {
                return m_mixer.sourceCount() > 0;
            },
            20000);
    }

    QTemporaryDir m_dir;
    // Must stay above the sink, whose initializer takes it: members are built in order of
    // declaration and destroyed in reverse. The voices are locals of the tests, so they go before
    // the mixer does.
    SoundMixer m_mixer;
    PullAudioSink m_sink { m_mixer };
};

TEST_F(SpeechVoiceTest, SpeakingIntoAWaveFileGivesTheWorkFileFormatAndAPlausibleLength)
{
    EspeakSpeechVoice voice(m_mixer);
    const QString file = path(QStringLiteral("temp.wav"));
    QString error;
    ASSERT_TRUE(voice.speakToWaveFile(
        QStringLiteral("Good morning. How are you today? I am fine, thank you."), file, WaveFormat {}, &error))
        << error.toStdString();
    const auto info = WaveFile::info(file);
    ASSERT_TRUE(info);
    // The default WaveFormat was asked for, so these two values pin what the default means: 22050
    // Hz and one channel.
    EXPECT_EQ(info->sampleRate, 22050);
    EXPECT_EQ(info->channels, 1);
    // Eleven words at normal speed: a few seconds, not milliseconds and not a minute.
    EXPECT_GT(info->lengthMs(), 1500);
    EXPECT_LT(info->lengthMs(), 8000);

    // A faster rate is shorter; another requested format is honoured.
    voice.setRate(10);
    const QString fast = path(QStringLiteral("fast.wav"));
    ASSERT_TRUE(voice.speakToWaveFile(
        QStringLiteral("Good morning. How are you today? I am fine, thank you."), fast, WaveFormat { 44100, 16, 2 }));
    const auto fastInfo = WaveFile::info(fast);
    ASSERT_TRUE(fastInfo);
    EXPECT_EQ(fastInfo->sampleRate, 44100);
    EXPECT_EQ(fastInfo->channels, 2);
    // Lengths are compared in milliseconds, so the doubled sample rate and channel count of the
    // second file do not disturb the comparison.
    EXPECT_LT(fastInfo->lengthMs(), info->lengthMs());
}

TEST_F(SpeechVoiceTest, WordEventsCoverEveryWordInOrderAsTheyAreHeard)
{
    EspeakSpeechVoice voice(m_mixer);
    const QString text = QStringLiteral("A: Can I help you? Yes, I'd like to buy a shirt.");
    int finished = 0;
    const std::vector<HeardWord> words = speakAndListen(voice, text, &finished);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(voice.isSpeaking());

    QStringList heard;
    for (size_t i = 0; i < words.size(); ++i) {
        heard << text.mid(words[i].position, words[i].length);
        if (i > 0) {
            // Positions must strictly rise, so a word reported twice fails here. The frame counts
            // may be equal, because two events can arrive between two steps of the mixer.
            EXPECT_GT(words[i].position, words[i - 1].position);
            EXPECT_GE(words[i].renderedFrames, words[i - 1].renderedFrames);
        }
    }
    const QStringList expected { QStringLiteral("A"),
        QStringLiteral("Can"),
        QStringLiteral("I"),
        QStringLiteral("help"),
        QStringLiteral("you"),
        QStringLiteral("Yes"),
        QStringLiteral("I'd"),
        QStringLiteral("like"),
        QStringLiteral("to"),
        QStringLiteral("buy"),
        QStringLiteral("a"),
        QStringLiteral("shirt") };
    EXPECT_EQ(heard, expected);
    // Heard over time, not all at once: the last word comes well after the first.
    ASSERT_FALSE(words.empty());
    // SampleRate frames are one second of sound, so the last word must come more than a second of
    // playback after the first.
    EXPECT_GT(words.back().renderedFrames - words.front().renderedFrames, SoundMixer::SampleRate);
}

TEST_F(SpeechVoiceTest, PositionsCountUtf16UnitsOfTheSpokenText)
{
    EspeakSpeechVoice voice(m_mixer);
    // Non-ASCII text before the words: espeak counts code points, the interface UTF-16 units.
    const QString text = QStringLiteral("Café über naïve 😀 hello");
    int finished = 0;
    const std::vector<HeardWord> words = speakAndListen(voice, text, &finished);
    ASSERT_EQ(finished, 1);
    ASSERT_FALSE(words.empty());
    EXPECT_EQ(text.mid(words.front().position, words.front().length), QStringLiteral("Café"));
    EXPECT_EQ(text.mid(words.back().position, words.back().length), QStringLiteral("hello"));
}

// Checks the text before it goes to a voice: which characters are blanked, that the number of code
// points is kept, and that the blanking depends on the voice.
TEST(EspeakEngineText, DoubleByteCharactersBecomeOneBlankEachAndEverythingElseStays)
{
    struct Case
    {
        QString text;
        QString expected;
    };
    // In the first case the wide space, two Chinese characters and the wide exclamation mark give
    // four blanks after "Hello.". In the second, 2 + 4 + 2 + 2 wide characters and the three
    // ordinary spaces between them give 13.
    const Case cases[] = {
        // A library line: English, an ideographic space, its Chinese with full-width punctuation.
        { QStringLiteral("Hello.　你好！"), QStringLiteral("Hello.    ") },
        // Full-width letters and digits, kana and hangul are double-byte too.
        { QStringLiteral("Ｈｉ ２０１０ かな 한국"), QString(13, u' ') },
        // A character beyond the basic plane is one code point: one blank.
        { QStringLiteral("a\U00020000b"), QStringLiteral("a b") },
        // What an English voice reads stays: accents, typographic quotes, dashes, the ellipsis, emoji.
        { QStringLiteral("Café “I’d” — naïve… 😀"), QStringLiteral("Café “I’d” — naïve… 😀") },
        { QString(), QString() },
    };
    for (const Case &c : cases) {
        const QString out = EspeakEngine::passOverDoubleByte(c.text);
        EXPECT_EQ(out, c.expected) << c.text.toStdString();
        // Counted in code points and not with size(), because "a\U00020000b" goes from four UTF-16
        // units to three while staying at three code points. Were a code point lost, the positions
        // espeak reports would no longer match the original text.
        EXPECT_EQ(out.toUcs4().size(), c.text.toUcs4().size()) << "code points keep their places";
    }
    const auto english = EspeakEngine::resolveVoice(QStringLiteral("en"));
    const auto mandarin = EspeakEngine::resolveVoice(QStringLiteral("cmn"));
    // Both results are dereferenced below, so the test has to end here if either voice is not
    // installed.
    ASSERT_TRUE(english && mandarin);
    EXPECT_FALSE(EspeakEngine::readsChineseCharacters(*english));
    EXPECT_TRUE(EspeakEngine::readsChineseCharacters(*mandarin));
    // The blank already in the text stays and the character becomes a second one, hence "Hi" with
    // two blanks. The same text for the Mandarin voice comes back unchanged.
    EXPECT_EQ(EspeakEngine::textForVoice(QStringLiteral("Hi 你"), *english), QStringLiteral("Hi  "));
    EXPECT_EQ(EspeakEngine::textForVoice(QStringLiteral("Hi 你"), *mandarin), QStringLiteral("Hi 你"));
}

TEST_F(SpeechVoiceTest, TheEnglishVoicePassesOverChineseAndTheMandarinVoiceReadsIt)
{
    EspeakSpeechVoice voice(m_mixer);
    // Speaks into the same file again on each call and returns its length in milliseconds. A
    // failure is recorded without ending the test, and the 0 returned then shows up in the
    // comparisons as well. The voice is captured by reference, so a later setVoice() changes what
    // is measured.
    auto lengthOf = [&](const QString &text) -> qint64 {
        const QString file = path(QStringLiteral("length.wav"));
        QString error;
        if (!voice.speakToWaveFile(text, file, WaveFormat {}, &error)) {
            ADD_FAILURE() << text.toStdString() << ": " << error.toStdString();
            return 0;
        }
        return WaveFile::info(file)->lengthMs();
    };
    // Read aloud, each Chinese character would be a name such as "Chinese letter": seconds more.
    const qint64 plain = lengthOf(QStringLiteral("Hello."));
    const qint64 withChinese = lengthOf(QStringLiteral("Hello.　你好"));
    EXPECT_NEAR(double(withChinese), double(plain), 150.0) << plain << " ms against " << withChinese << " ms";
    // Two lines, each with Chinese after the English. The reference text has the same English and
    // line break with the wide spaces and the Chinese removed, so what is left to differ is the
    // blanks.
    const qint64 lesson = lengthOf(QStringLiteral(" Good morning.　早上好。\r\n How are you?　你好吗？"));
    EXPECT_NEAR(double(lesson), double(lengthOf(QStringLiteral(" Good morning.\r\n How are you?"))), 250.0);
    // Only Chinese: nothing for this voice to say.
    QString error;
    // Speaking into a file treats this as an error, while speak() accepts an all-Chinese text and
    // ends normally, as the next test shows.
    EXPECT_FALSE(voice.speakToWaveFile(QStringLiteral("你好。"), path(QStringLiteral("none.wav")), {}, &error));
    EXPECT_EQ(error, QStringLiteral("没有可朗读的内容。"));

    // The Mandarin voice keeps reading the Chinese.
    ASSERT_TRUE(voice.setVoice(QStringLiteral("cmn")));
    // The same helper now measures the Mandarin voice: the two characters must add more than 300
    // ms, where the English voice had to stay within 150 ms.
    EXPECT_GT(lengthOf(QStringLiteral("Hello.　你好")), lengthOf(QStringLiteral("Hello.")) + 300);
}

TEST_F(SpeechVoiceTest, WordEventsStillPointAtTheEnglishWordsAroundChinese)
{
    // What the text-to-MP3 preview highlights: the words heard, at their places in the box's text.
    EspeakSpeechVoice voice(m_mixer);
    // \U takes exactly eight hex digits, so the "f" of "friend" is not swallowed. That character
    // fills units 25 and 26, which puts "friend" at unit 27 but at code point 26, and the events
    // have to give 27.
    const QString text = QStringLiteral(" Good morning.　早上好！\r\n Ｈｉ \U00020000friend, see you again.　再见");
    // Watches both speeches in this test, the mixed text and the all-Chinese one.
    QSignalSpy failed(&voice, &SpeechVoice::failed);
    int finished = 0;
    const std::vector<HeardWord> words = speakAndListen(voice, text, &finished);
    EXPECT_EQ(finished, 1);
    QStringList heard;
    for (const HeardWord &w : words)
        heard << text.mid(w.position, w.length);
    EXPECT_EQ(heard,
        (QStringList { QStringLiteral("Good"),
            QStringLiteral("morning"),
            QStringLiteral("friend"),
            QStringLiteral("see"),
            QStringLiteral("you"),
            QStringLiteral("again") }));
    EXPECT_EQ(failed.count(), 0);

    // A text that is all Chinese is silence for this voice: it ends as any speech does, without a word or a
    // failure, so whoever waits for its end goes on.
    QSignalSpy ended(&voice, &SpeechVoice::finished);
    QObject context;
    int wordsHeard = 0;
    QObject::connect(&voice, &SpeechVoice::wordReached, &context, [&](int, int) {
        ++wordsHeard;
    });
    ASSERT_TRUE(voice.speak(QStringLiteral("你好。我们开始学习英语。")));
    EXPECT_TRUE(voice.isSpeaking());
    // Nothing renders the sink here, so the end has to arrive through the event loop without any
    // playback.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return ended.count() > 0;
        },
        5000));
    EXPECT_EQ(ended.count(), 1);
    EXPECT_EQ(failed.count(), 0);
    EXPECT_EQ(wordsHeard, 0);
    EXPECT_FALSE(voice.isSpeaking());
}

TEST_F(SpeechVoiceTest, NewTextOrStopCutsTheCurrentOneWithoutAnEnd)
{
    EspeakSpeechVoice voice(m_mixer);
    QSignalSpy finished(&voice, &SpeechVoice::finished);
    std::vector<int> positions;
    QObject::connect(&voice, &SpeechVoice::wordReached, &voice, [&](int position, int) {
        positions.push_back(position);
    });

    ASSERT_TRUE(voice.speak(QStringLiteral("This first sentence is long enough to be cut in the middle of it.")));
    ASSERT_TRUE(waitForSpeech());
    renderUntil(
        m_sink,
        [&] {
            // Two words heard prove that the first text is really playing, so the next speak()
            // cuts it in the middle and not before its start.
            return positions.size() >= 2;
        },
        10LL * SoundMixer::SampleRate);
    ASSERT_GE(positions.size(), 2u);
    // Emptied so that a late event of the first text would stand out in the exact comparison
    // below.
    positions.clear();

    const QString second = QStringLiteral("Second text.");
    ASSERT_TRUE(voice.speak(second));
    // The old source must be gone when speak() returns. Otherwise waitForSpeech() would be
    // satisfied by the first text and return before the second one is ready.
    EXPECT_EQ(m_mixer.sourceCount(), 0) << "the first text is cut at once";
    ASSERT_TRUE(waitForSpeech());
    renderUntil(
        m_sink,
        [&] {
            return finished.count() > 0;
        },
        20LL * SoundMixer::SampleRate);
    // A single end for two speeches: the first text was cut and must not report one.
    EXPECT_EQ(finished.count(), 1);
    // "Second" starts at 0, and "text" at 7, after six letters and a blank.
    EXPECT_EQ(positions, (std::vector<int> { 0, 7 })) << "only the second text's words are heard";

    ASSERT_TRUE(voice.speak(QStringLiteral("Stopped before anything is heard.")));
    // Stopped without waiting for the mixer, so the synthesis may still be under way. Its result
    // must not be played when it arrives.
    voice.stop();
    EXPECT_FALSE(voice.isSpeaking());
    // The condition is never true, so two full seconds are rendered, which gives a late source
    // time to show. The count of 1 below is still the end of the second text.
    const std::vector<float> out = renderUntil(
        m_sink,
        [] {
            return false;
        },
        2LL * SoundMixer::SampleRate);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float s) {
        return s == 0.0f;
    }));
}

TEST_F(SpeechVoiceTest, MarkupIsSpokenAsPlainText)
{
    EspeakSpeechVoice voice(m_mixer);
    // Obeyed as markup, the break would add five seconds of silence and the tags would vanish from the words.
    const QString text = QStringLiteral("Hello <break time=\"5s\"/> world [[h@l'oU]]");
    const QString file = path(QStringLiteral("markup.wav"));
    ASSERT_TRUE(voice.speakToWaveFile(text, file));
    EXPECT_LT(*WaveFile::lengthMs(file), 5000);

    int finished = 0;
    const std::vector<HeardWord> words = speakAndListen(voice, text, &finished);
    QStringList heard;
    for (const HeardWord &w : words)
        heard << text.mid(w.position, w.length);
    // Finding "break" among the heard words, cut from its place in the text, shows that the tag
    // was read and not carried out. The other pieces of the markup are not pinned.
    EXPECT_TRUE(heard.contains(QStringLiteral("break"))) << heard.join(u'|').toStdString();
}

TEST_F(SpeechVoiceTest, TextWithoutSpeakableContentIsAnError)
{
    EspeakSpeechVoice voice(m_mixer);
    // Three ways of having nothing to say: empty, blanks with a tab, and punctuation only. They
    // share one error text.
    for (const QString &text : { QString(), QStringLiteral("   \t "), QStringLiteral(" ... ,,, ") }) {
        const QString file = path(QStringLiteral("nothing.wav"));
        QString error;
        EXPECT_FALSE(voice.speakToWaveFile(text, file, WaveFormat {}, &error)) << text.toStdString();
        EXPECT_EQ(error, QStringLiteral("没有可朗读的内容。"));
        EXPECT_FALSE(QFileInfo::exists(file));
        // QDir::Hidden also lists names that start with a dot, so a hidden work file would be
        // noticed too.
        EXPECT_TRUE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty()) << "no temporary file left";
    }
    // Blank text is refused at once; punctuation only is found out by the synthesis and reported later.
    QString error;
    EXPECT_FALSE(voice.speak(QStringLiteral("  "), &error));
    EXPECT_EQ(error, QStringLiteral("没有可朗读的内容。"));
    QSignalSpy failed(&voice, &SpeechVoice::failed);
    QSignalSpy finished(&voice, &SpeechVoice::finished);
    // Accepted, because the text is not blank. The error then comes through failed(), and
    // finished() must stay silent, so a listener gets one outcome and not both.
    ASSERT_TRUE(voice.speak(QStringLiteral("...")));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return failed.count() > 0;
        },
        10000));
    EXPECT_EQ(failed.first().first().toString(), QStringLiteral("没有可朗读的内容。"));
    EXPECT_EQ(finished.count(), 0);
    EXPECT_FALSE(voice.isSpeaking());
}

TEST_F(SpeechVoiceTest, VoicesListEnglishAndMandarinAndRefuseUnknownOnes)
{
    EspeakSpeechVoice voice(m_mixer);
    const QList<VoiceInfo> voices = voice.voices();
    ASSERT_FALSE(voices.isEmpty());
    // The main window takes the first voice whose description contains "chinese": it must be Mandarin.
    const auto chinese = std::find_if(voices.begin(), voices.end(), [](const VoiceInfo &v) {
        return v.description.toLower().contains(QStringLiteral("chinese"));
    });
    ASSERT_NE(chinese, voices.end());
    EXPECT_EQ(chinese->language, QStringLiteral("cmn"));
    EXPECT_TRUE(voice.voice().contains(QStringLiteral("en"), Qt::CaseInsensitive)) << "starts on an English voice";

    ASSERT_TRUE(voice.setVoice(chinese->id));
    EXPECT_EQ(voice.voice(), chinese->id);
    // A language code is accepted as well as an identifier. The last check of this test shows that
    // "cmn" leads to the same voice as chinese->id.
    ASSERT_TRUE(voice.setVoice(QStringLiteral("cmn")));
    const QString file = path(QStringLiteral("chinese.wav"));
    ASSERT_TRUE(voice.speakToWaveFile(QStringLiteral("你好，我们开始学习英语。"), file));
    EXPECT_GT(*WaveFile::lengthMs(file), 1000);

    QString error;
    EXPECT_FALSE(voice.setVoice(QStringLiteral("no-such-voice"), &error));
    EXPECT_EQ(error, QStringLiteral("找不到语音：no-such-voice"));
    EXPECT_EQ(voice.voice(), chinese->id) << "a refused voice keeps the current one";
}

TEST_F(SpeechVoiceTest, RateScaleMapsOntoWordsPerMinute)
{
    // The scale runs from -10 to 10 with 175 words a minute in the middle, and values outside are
    // held at the ends: -99 gives the same 80 as -10.
    EXPECT_EQ(EspeakEngine::wordsPerMinute(-10), 80);
    EXPECT_EQ(EspeakEngine::wordsPerMinute(0), 175);
    EXPECT_EQ(EspeakEngine::wordsPerMinute(10), 450);
    EXPECT_EQ(EspeakEngine::wordsPerMinute(-99), 80);
    EXPECT_EQ(EspeakEngine::wordsPerMinute(99), 450);
    // Stops at 9 because r + 1 is the value compared with. One step further, 10 against 11, both
    // sides would be 450 and the strict comparison would fail.
    for (int r = -10; r < 10; ++r)
        EXPECT_LT(EspeakEngine::wordsPerMinute(r), EspeakEngine::wordsPerMinute(r + 1)) << r;
}

TEST_F(SpeechVoiceTest, VolumeScalesTheSpeech)
{
    EspeakSpeechVoice voice(m_mixer);
    voice.setVolume(0);
    const QString file = path(QStringLiteral("silent.wav"));
    ASSERT_TRUE(voice.speakToWaveFile(QStringLiteral("Nothing to hear."), file));
    const auto audio = WaveFile::read(file);
    ASSERT_TRUE(audio);
    // Volume 0 still gives a file of normal frames, and their samples are exactly zero. It is not
    // treated as having nothing to say.
    EXPECT_GT(audio->frames(), 0);
    EXPECT_TRUE(std::all_of(audio->samples.begin(), audio->samples.end(), [](float s) {
        return s == 0.0f;
    }));
}

TEST_F(SpeechVoiceTest, FullDiskLeavesNoWaveFile)
{
    EspeakSpeechVoice voice(m_mixer);
    const QString file = path(QStringLiteral("full.wav"));
    QString error;
    {
        // Held for this block only, so the checks below run without it. At 22050 Hz, one channel
        // and two bytes a sample, 4096 bytes hold less than a tenth of a second, so the write
        // fails early in the sentence.
        FileSizeLimit limit(4096);
        EXPECT_FALSE(voice.speakToWaveFile(
            QStringLiteral("This text is far longer than four kilobytes of sound."), file, WaveFormat {}, &error));
    }
    // The message has to name the file the caller asked for, not a temporary name used while
    // writing.
    EXPECT_TRUE(error.contains(QStringLiteral("full.wav"))) << error.toStdString();
    EXPECT_TRUE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

} // namespace
