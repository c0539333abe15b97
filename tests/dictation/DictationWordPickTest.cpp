// Picking the word under the mouse in the dictation window: dictation's own word ends, the cut before Chinese
// text, character positions, and the label's own layout mapping a point to a character.

#include "dictation/DictationWordPick.h"

#include <QFontMetricsF>
#include <QLabel>

#include <gtest/gtest.h>

using namespace DictationWordPick;

TEST(DictationWordPickTest, WordsAroundACharacter)
{
    struct Case
    {
        const char *text;
        const char *under; // the character under the pointer: the first occurrence of this text
        const char *word;
    };
    const Case cases[] = {
        { "I don't know.", "n't", "don't" }, // the apostrophe belongs to the word
        { "a well-known fact", "ll-", "well" }, // the hyphen ends a word: either half
        { "a well-known fact", "own", "known" },
        { "I am here", "I", "" }, // one letter
        { "Room 101 is up", "01", "" }, // digits end words and are none
        { "abc123def", "c1", "abc" },
        { "Hello, world", ",", "" }, // a delimiter under the pointer
        { "Hello, world", " ", "" },
        { "a word中文 here", "or", "word" }, // cut before the Chinese
        { "a word中文 here", "中", "word" },
        { "a 中文word here", "wo", "" }, // Chinese before it: nothing
        { "我们 like it", "li", "like" }, // Chinese before the word does not shift it
        { "ＡＢＣ full", "fu", "full" }, // full-width letters take one position each
        { "and/or <tag>", "/", "and/or" }, // "/", "<" and ">" belong to the word
        { "and/or <tag>", "ta", "<tag>" },
        { "line one\r\nnext", "ne\r", "one" },
        { "line one\r\nnext", "ext", "next" },
    };
    for (const Case &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const qsizetype at = text.indexOf(QString::fromUtf8(c.under));
        ASSERT_GE(at, 0) << c.text;
        EXPECT_EQ(GetWord(text, at), QString::fromUtf8(c.word)) << c.text << " at " << c.under;
    }
    EXPECT_EQ(GetWord(u"word", -1), QString());
    EXPECT_EQ(GetWord(u"word", 4), QString());
    for (const char c : { '0', '9', ' ', '(', ')', ',', '.', '!', ':', ';', '-', '"', '?', '\r', '\n' })
        EXPECT_TRUE(IsDelimiter(quint8(c))) << c;
    for (const char c : { 'a', 'Z', '\'', '/', '<', '>', '_', '\t' })
        EXPECT_FALSE(IsDelimiter(quint8(c))) << c;
    EXPECT_FALSE(IsDelimiter(0xB0));
}

TEST(DictationWordPickTest, TheLabelMapsAPointToItsCharacter)
{
    QLabel label;
    label.setFont(QFont(QStringLiteral("DejaVu Sans"), 12));
    label.setTextFormat(Qt::PlainText);
    label.setText(QStringLiteral("中文 before well-known"));
    label.resize(600, 60);
    const QFontMetricsF metrics(label.font());
    const qreal y = label.height() / 2.0;
    // The middle of a character's cell, measured from the label's left edge.
    const auto middleOf = [&](qsizetype i) {
        const QString text = label.text();
        return metrics.horizontalAdvance(text.left(i)) + metrics.horizontalAdvance(text.mid(i, 1)) / 2;
    };
    for (const qsizetype i : { 0, 1, 3, 10, 14, 19 })
        EXPECT_EQ(CharacterAt(label, QPointF(middleOf(i), y)), i) << i;
    EXPECT_EQ(GetWord(label.text(), CharacterAt(label, QPointF(middleOf(16), y))), QStringLiteral("known"));
    // Past the end of the text, above or below its line: no character.
    EXPECT_EQ(CharacterAt(label, QPointF(590, y)), -1);
    EXPECT_EQ(CharacterAt(label, QPointF(middleOf(3), 1)), -1);
    EXPECT_EQ(CharacterAt(label, QPointF(middleOf(3), 59)), -1);
    label.clear();
    EXPECT_EQ(CharacterAt(label, QPointF(5, y)), -1);

    // A wrapped label: the second line's first word is found on the second line.
    QLabel wrapped;
    wrapped.setFont(label.font());
    wrapped.setWordWrap(true);
    wrapped.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    wrapped.setText(QStringLiteral("alpha beta gamma delta"));
    wrapped.resize(static_cast<int>(metrics.horizontalAdvance(QStringLiteral("alpha beta  "))), 200);
    const qreal second = metrics.height() * 1.5;
    const qsizetype pos = CharacterAt(wrapped, QPointF(metrics.horizontalAdvance(QStringLiteral("g")), second));
    EXPECT_EQ(GetWord(wrapped.text(), pos), QStringLiteral("gamma"));
}
