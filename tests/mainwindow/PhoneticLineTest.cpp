#include "mainwindow/PhoneticLine.h"

#include "mainwindow/FloatingWindowControls.h"
#include "mainwindow/TextAdvances.h"
#include "platform/database/Connection.h"

#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <tuple>

namespace {

QFont fontOf(int pixels, bool bold)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// The floating window keeps the widths of the pieces from one sentence to the next. Lines built with the kept
// widths are the lines built with every piece measured afresh, sentence after sentence (words repeat, some have no
// transcription, punctuation and padding runs of every length come and go).
TEST(PhoneticLine, WidthsKeptAcrossSentencesGiveTheLinesMeasuredAfresh)
{
    const QFont english = fontOf(17, true);
    const QFont phonetic = fontOf(13, false);
    const QHash<QString, QString> transcriptions { { QStringLiteral("hello"), QStringLiteral("həˈloʊ") },
        { QStringLiteral("world"), QStringLiteral("wɜːrld") },
        { QStringLiteral("my"), QStringLiteral("maɪ") },
        { QStringLiteral("friend"), QStringLiteral("frɛnd,frend") },
        { QStringLiteral("where"), QStringLiteral("wɛr") },
        { QStringLiteral("is"), QStringLiteral("ɪz") },
        { QStringLiteral("the"), QStringLiteral("ðə") },
        { QStringLiteral("station"), QStringLiteral("ˈsteɪʃən") } };
    const QStringList sentences { QStringLiteral("Hello world, my friend."),
        QStringLiteral("Where is the station?"),
        QStringLiteral("Hello, hello!  Where is my friend?"),
        QStringLiteral("The station is where the world is."),
        QStringLiteral("Hello world, my friend.") };
    TextAdvances englishAdvances(english);
    TextAdvances phoneticAdvances(phonetic);
    for (const QString &sentence : sentences) {
        SCOPED_TRACE(sentence.toStdString());
        const PhoneticLine::Lines kept =
            PhoneticLine::build(sentence, englishAdvances, phoneticAdvances, transcriptions);
        const PhoneticLine::Lines afresh = PhoneticLine::build(sentence, english, phonetic, transcriptions);
        EXPECT_EQ(kept.english, afresh.english);
        EXPECT_EQ(kept.phonetic, afresh.phonetic);
    }
    EXPECT_GT(englishAdvances.size(), 0);
}

// The kept widths are the font's own, and the store stays bounded: past its limit it starts afresh.
TEST(PhoneticLine, KeptWidthsAreTheFontsAndTheirNumberIsBounded)
{
    const QFont font = fontOf(17, true);
    const QFontMetricsF metrics(font);
    TextAdvances advances(font);
    EXPECT_EQ(advances.blank(), metrics.horizontalAdvance(QLatin1Char(' ')));
    for (int i = 0; i < TextAdvances::kLimit + 10; ++i) {
        const QString piece = QStringLiteral("word%1").arg(i);
        EXPECT_EQ(advances.of(piece), metrics.horizontalAdvance(piece));
        EXPECT_LE(advances.size(), TextAdvances::kLimit);
    }
    EXPECT_EQ(advances.of(QStringLiteral("word1")), metrics.horizontalAdvance(QStringLiteral("word1")));
}

} // namespace

// ---- The lines' advances added up from their pieces ----

namespace {

// The rows of one of the starter library's tables (a tab-separated file with a header line).
QList<QStringList> starterRows(const char *file)
{
    QFile tsv(QStringLiteral(MARVOLEN_DATA_DIR "/") + QLatin1String(file));
    EXPECT_TRUE(tsv.open(QIODevice::ReadOnly | QIODevice::Text)) << file;
    QList<QStringList> rows;
    QTextStream in(&tsv);
    in.readLine();
    while (!in.atEnd())
        rows.append(in.readLine().split(QLatin1Char('\t')));
    return rows;
}

QStringList starterSentences()
{
    QStringList sentences;
    for (const QStringList &row : starterRows("sentences.tsv"))
        if (row.size() > 3)
            sentences.append(row.at(3));
    return sentences;
}

// Each word's first transcription in the starter word list, as a lookup finds it.
QHash<QString, QString> starterTranscriptions()
{
    QHash<QString, QString> transcriptions;
    for (const QStringList &row : starterRows("mydict.tsv"))
        if (row.size() > 2 && !transcriptions.contains(row.at(0).toLower()))
            transcriptions.insert(row.at(0).toLower(), row.at(2));
    return transcriptions;
}

// The floating window's English and phonetic fonts, and a few others of other shapes (a serif, another sans,
// another size and weight: a family the system lacks stands in with the one it has).
QList<std::pair<QFont, QFont>> fontPairs()
{
    const QList<FloatingWindowControls::FontSample> samples = FloatingWindowControls::fontSamples();
    QList<std::pair<QFont, QFont>> pairs { { samples.at(0).font, samples.at(2).font } };
    for (const auto &[family, pixels, bold] : { std::tuple { "DejaVu Serif", 13, false },
             std::tuple { "Nimbus Sans", 17, true },
             std::tuple { "Liberation Serif", 20, false } }) {
        QFont font { QString::fromLatin1(family) };
        font.setPixelSize(pixels);
        font.setBold(bold);
        pairs.append({ font, fontOf(pixels - 2, !bold) });
    }
    return pairs;
}

} // namespace

// The labels of the English and phonetic lines are sized from their advances as the kept pieces add up, with the
// kerning where two pieces meet: over every sentence of the starter library, in the window's fonts and others, that
// is to the fraction of a pixel the advance of the whole line measured at once.
TEST(PhoneticLine, PiecesAddUpToTheWholeLineOverTheStarterSentences)
{
    const QStringList sentences = starterSentences();
    ASSERT_GT(sentences.size(), 1000);
    const QHash<QString, QString> transcriptions = starterTranscriptions();
    for (const auto &[englishFont, phoneticFont] : fontPairs()) {
        SCOPED_TRACE(englishFont.toString().toStdString() + " / " + phoneticFont.toString().toStdString());
        TextAdvances englishAdvances(englishFont);
        TextAdvances phoneticAdvances(phoneticFont);
        const QFontMetricsF english(englishFont);
        const QFontMetricsF phonetic(phoneticFont);
        QStringList differing;
        for (const QString &sentence : sentences) {
            const PhoneticLine::Lines lines =
                PhoneticLine::build(sentence, englishAdvances, phoneticAdvances, transcriptions);
            if (lines.englishAdvance != english.horizontalAdvance(lines.english))
                differing.append(lines.english);
            // A transcription with a theta (a Greek letter among Latin ones) is measured whole; every other adds up.
            const bool greekLetter = std::any_of(lines.phonetic.cbegin(), lines.phonetic.cend(), [](QChar c) {
                return c.script() == QChar::Script_Greek;
            });
            if (lines.phoneticAdvance ? *lines.phoneticAdvance != phonetic.horizontalAdvance(lines.phonetic)
                                      : !greekLetter)
                differing.append(lines.phonetic);
        }
        EXPECT_EQ(differing, QStringList());
    }
}

// Where the pieces meet in a kerned pair or after a ligature, and lines with characters whose shaping is more than
// their advances and kerning (left to the whole line's measurement).
TEST(PhoneticLine, JoinsAreCountedAndLinesThatDoNotAddUpAreMeasuredWhole)
{
    const QHash<QString, QString> transcriptions { { QStringLiteral("off"), QStringLiteral("ɒf") },
        { QStringLiteral("tom"), QStringLiteral("tɒm") },
        { QStringLiteral("way"), QStringLiteral("weɪ") },
        { QStringLiteral("syllabic"), QStringLiteral("sɪˈlæbɪk") },
        { QStringLiteral("button"), QStringLiteral("ˈbʌtn\u0329") },
        { QStringLiteral("theta"), QStringLiteral("ˈθiːtə") } };
    struct Case
    {
        QString sentence;
        bool englishAddsUp;
        bool phoneticAddsUp;
    };
    const Case cases[] = {
        { QStringLiteral("Back off. Tom, \"AV\" (way)... 1,234.50 y. r, f; T. V, office fluffy?"), true, true },
        { QStringLiteral("Syllabic: Ærøskøbing — café."), true, true },
        // Letters of two scripts: a quotation mark after a Greek or Cyrillic word is shaped with it, not kerned with
        // the Latin letter after it; an IPA theta is a Greek letter among Latin ones.
        { QStringLiteral("Ελλάδα, Москва."), false, true },
        { QStringLiteral("The Greek β, “Alpha” AV."), false, true },
        { QStringLiteral("Москва, “Yalta” Tom."), false, true },
        { QStringLiteral("Off theta."), true, false },
        { QStringLiteral("“Way off,” Tom’s ‘syllabic’… 5 € – 10‰."), true, true },
        { QStringLiteral("A button."), true, false }, // a combining mark in the transcription
        { QStringLiteral("Tab\tthere."), false, true },
        { QStringLiteral("Cafe\u0301 off."), false, true },
        { QStringLiteral("Tom 说 way."), false, true },
        { QStringLiteral("Tom مرحبا way."), false, true },
        { QStringLiteral("Tom \U0001F600 way."), false, true },
        { QStringLiteral("Soft\u00adhyphen off."), false, true },
    };
    for (const auto &[englishFont, phoneticFont] : fontPairs()) {
        TextAdvances englishAdvances(englishFont);
        TextAdvances phoneticAdvances(phoneticFont);
        for (const Case &c : cases) {
            SCOPED_TRACE(englishFont.toString().toStdString() + ": " + c.sentence.toStdString());
            const PhoneticLine::Lines lines =
                PhoneticLine::build(c.sentence, englishAdvances, phoneticAdvances, transcriptions);
            EXPECT_EQ(lines.englishAdvance.has_value(), c.englishAddsUp);
            EXPECT_EQ(lines.phoneticAdvance.has_value(), c.phoneticAddsUp);
            if (lines.englishAdvance) {
                EXPECT_EQ(*lines.englishAdvance, QFontMetricsF(englishFont).horizontalAdvance(lines.english));
            }
            if (lines.phoneticAdvance) {
                EXPECT_EQ(*lines.phoneticAdvance, QFontMetricsF(phoneticFont).horizontalAdvance(lines.phonetic));
            }
        }
    }
}

// ---- The transcriptions kept from sentence to sentence ----

namespace {

struct WordList
{
    QTemporaryDir folder;
    Connection words;

    explicit WordList(const QList<std::pair<QString, QVariant>> &entries, const QString &name = QStringLiteral("w.db"))
    {
        EXPECT_TRUE(folder.isValid());
        open(words, name);
        EXPECT_TRUE(words.executeScript(QStringLiteral("CREATE TABLE mydict (english TEXT, chinese TEXT, engflag "
                                                       "TEXT); CREATE INDEX e ON mydict (english);")));
        Transaction adding(words);
        for (const auto &[english, phonetic] : entries)
            EXPECT_TRUE(
                words.execute(QStringLiteral("INSERT INTO mydict (english, chinese, engflag) VALUES (?1, '', ?2)"),
                    { english, phonetic }));
        EXPECT_TRUE(adding.commit());
    }
    QString path(const QString &name = QStringLiteral("w.db")) const { return folder.filePath(name); }
    void open(Connection &connection, const QString &name = QStringLiteral("w.db")) const
    {
        ASSERT_TRUE(connection.open(path(name), Connection::OpenMode::CreateIfMissing));
    }
};

} // namespace

// Over every sentence of the starter library, the kept transcriptions are what the word list itself gives: the
// words met before come from the store, the new ones from one read.
TEST(TranscriptionCache, GivesWhatTheWordListGivesOverTheStarterSentences)
{
    QList<std::pair<QString, QVariant>> entries;
    for (const QStringList &row : starterRows("mydict.tsv"))
        if (row.size() > 2)
            entries.append({ row.at(0), row.at(2) });
    WordList list(entries);
    PhoneticLine::TranscriptionCache cache;
    for (const QString &sentence : starterSentences()) {
        QString error;
        const auto kept = cache.transcriptionsOf(list.words, sentence, &error);
        ASSERT_TRUE(kept) << error.toStdString();
        EXPECT_EQ(*kept, PhoneticLine::transcriptionsOf(list.words, sentence, &error)) << sentence.toStdString();
    }
    EXPECT_GT(cache.size(), 500);
    EXPECT_LE(cache.size(), PhoneticLine::TranscriptionCache::kLimit);
}

// Whoever changes the word list, the next sentence shows the change: a word changed, added or removed through the
// window's own connection or through another one (another window, another program), the connection opened on
// another file, and a change made inside a transaction that is then rolled back.
TEST(TranscriptionCache, EveryChangeToTheWordListIsSeenByTheNextSentence)
{
    const QString line = QStringLiteral("Zebra and okapi, or an ibex?");
    const auto change = [](const char *sql) {
        return [sql](WordList &list, Connection &) {
            EXPECT_TRUE(list.words.execute(QString::fromUtf8(sql)));
        };
    };
    struct Case
    {
        const char *writer;
        std::function<void(WordList &, Connection &)> write;
        QHash<QString, QString> after;
    };
    const QHash<QString, QString> before { { QStringLiteral("zebra"), QStringLiteral("ˈziːbrə") },
        { QStringLiteral("and"), QStringLiteral("ænd") },
        { QStringLiteral("okapi"), QStringLiteral("oʊˈkɑːpi") } };
    auto changed = before;
    changed[QStringLiteral("zebra")] = QStringLiteral("ˈzɛbrə");
    auto added = before;
    added[QStringLiteral("ibex")] = QStringLiteral("ˈaɪbɛks");
    auto removed = before;
    removed.remove(QStringLiteral("okapi"));
    const Case cases[] = {
        { "an update on the same connection",
            change("UPDATE mydict SET engflag = 'ˈzɛbrə' WHERE english = 'zebra'"),
            changed },
        { "a word added on the same connection",
            change("INSERT INTO mydict (english, chinese, engflag) VALUES ('ibex', '', 'ˈaɪbɛks')"),
            added },
        { "a word removed on the same connection", change("DELETE FROM mydict WHERE english = 'okapi'"), removed },
        { "the table dropped", change("DROP TABLE mydict"), {} },
        { "an update on another connection",
            [](WordList &list, Connection &other) {
                list.open(other);
                EXPECT_TRUE(
                    other.execute(QStringLiteral("UPDATE mydict SET engflag = 'ˈzɛbrə' WHERE english = 'zebra'")));
            },
            changed },
        { "the connection opened on another word list",
            [](WordList &list, Connection &other) {
                list.open(other, QStringLiteral("other.db"));
                EXPECT_TRUE(
                    other.executeScript(QStringLiteral("CREATE TABLE mydict (english TEXT, chinese TEXT, engflag TEXT);"
                                                       "INSERT INTO mydict VALUES ('zebra', '', 'ˈzɛbrə'), ('and', '', "
                                                       "'ænd'), ('okapi', '', 'oʊˈkɑːpi');")));
                other.close();
                list.open(list.words, QStringLiteral("other.db"));
            },
            changed },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.writer);
        WordList list({ { QStringLiteral("zebra"), QStringLiteral("ˈziːbrə") },
            { QStringLiteral("and"), QStringLiteral("ænd") },
            { QStringLiteral("okapi"), QStringLiteral("oʊˈkɑːpi") } });
        PhoneticLine::TranscriptionCache cache;
        QString error;
        EXPECT_EQ(cache.transcriptionsOf(list.words, line, &error), before) << error.toStdString();
        EXPECT_EQ(cache.transcriptionsOf(list.words, line, &error), before) << "from the store";
        Connection other;
        c.write(list, other);
        const auto after = cache.transcriptionsOf(list.words, line, &error);
        if (QLatin1String(c.writer) == QLatin1String("the table dropped")) {
            EXPECT_FALSE(after) << "no table, no transcriptions";
            continue;
        }
        EXPECT_EQ(after, c.after);
    }

    // Inside a transaction the words are read afresh, and a rollback brings the kept ones back to what they are.
    WordList list({ { QStringLiteral("zebra"), QStringLiteral("ˈziːbrə") } });
    PhoneticLine::TranscriptionCache cache;
    QString error;
    const QHash<QString, QString> zebra { { QStringLiteral("zebra"), QStringLiteral("ˈziːbrə") } };
    EXPECT_EQ(cache.transcriptionsOf(list.words, line, &error), zebra);
    {
        Transaction trying(list.words);
        EXPECT_TRUE(list.words.execute(QStringLiteral("UPDATE mydict SET engflag = 'x' WHERE english = 'zebra'")));
        const QHash<QString, QString> tried { { QStringLiteral("zebra"), QStringLiteral("x") } };
        EXPECT_EQ(cache.transcriptionsOf(list.words, line, &error), tried);
    }
    EXPECT_EQ(cache.transcriptionsOf(list.words, line, &error), zebra);
}

// The store keeps at most its limit of words, however many different words the sentences bring.
TEST(TranscriptionCache, KeepsABoundedNumberOfWords)
{
    WordList list({ { QStringLiteral("wordaa"), QStringLiteral("A") } });
    PhoneticLine::TranscriptionCache cache;
    QString error;
    for (int sentence = 0; sentence < 12; ++sentence) {
        QStringList words;
        for (int i = 0; i < 500; ++i) {
            const int n = sentence * 500 + i;
            words.append(
                QStringLiteral("word") + QChar(u'a' + n / 676 % 26) + QChar(u'a' + n / 26 % 26) + QChar(u'a' + n % 26));
        }
        words.append(QStringLiteral("wordaa"));
        const auto found = cache.transcriptionsOf(list.words, words.join(QLatin1Char(' ')), &error);
        ASSERT_TRUE(found) << error.toStdString();
        EXPECT_EQ(*found, (QHash<QString, QString> { { QStringLiteral("wordaa"), QStringLiteral("A") } }));
        EXPECT_LE(cache.size(), PhoneticLine::TranscriptionCache::kLimit);
    }
}
