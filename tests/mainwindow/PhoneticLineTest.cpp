#include "mainwindow/PhoneticLine.h"

#include "mainwindow/TextAdvances.h"

#include <QFont>
#include <QFontMetricsF>
#include <QStringList>

#include <gtest/gtest.h>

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
