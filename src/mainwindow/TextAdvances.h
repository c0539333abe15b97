#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <cmath>
#include <optional>

// The advances of text pieces in one font, each piece measured once and kept: a line built piece by piece (a word,
// a delimiter, a run of padding blanks) meets the same pieces again and again, within a sentence and from one
// sentence to the next (words repeat), and measuring means shaping. At most a few thousand pieces are kept; past
// that the store starts afresh.
class TextAdvances
{
public:
    static constexpr qsizetype kLimit = 4096;

    explicit TextAdvances(const QFont &font)
        : m_font(font)
        , m_metrics(font)
    { }

    const QFont &font() const { return m_font; }

    // In pixels, as QFontMetricsF::horizontalAdvance gives it.
    qreal of(const QString &piece)
    {
        if (const auto found = m_advances.constFind(piece); found != m_advances.cend())
            return *found;
        const qreal advance = m_metrics.horizontalAdvance(piece);
        if (m_advances.size() >= kLimit)
            m_advances.clear();
        m_advances.insert(piece, advance);
        return advance;
    }

    // The advance of one blank, as QFontMetricsF::horizontalAdvance(QChar) gives it.
    qreal blank()
    {
        if (m_blank < 0)
            m_blank = m_metrics.horizontalAdvance(QLatin1Char(' '));
        return m_blank;
    }

    // What putting two pieces together adds to their advances each on its own: the font's kerning where they meet
    // (negative where the pair is set closer), 0 for most joins. Given by the last characters before the join
    // (tail) and the first ones after it (head), one or two of each: two where both are letters, so that a
    // ligature ending the tail ("ff" before ".") or starting the head kerns as it does in the line.
    qreal kerningBetween(QStringView tail, QStringView head)
    {
        const quint64 key = packed(tail) << 32 | packed(head);
        if (const auto found = m_joins.constFind(key); found != m_joins.cend())
            return *found;
        const QString both = tail.toString() + head.toString();
        const qreal join = m_metrics.horizontalAdvance(both) - m_metrics.horizontalAdvance(tail.toString())
            - m_metrics.horizontalAdvance(head.toString());
        if (m_joins.size() >= kLimit)
            m_joins.clear();
        m_joins.insert(key, join);
        return join;
    }

    // A label's height for a line of this font, in whole pixels, as a label sized to its text has it.
    int lineHeight() const { return static_cast<int>(std::ceil(m_metrics.height())); }

    qsizetype size() const { return m_advances.size(); }

private:
    // One or two characters in one number (no character is 0, so "a" and "\0a" never meet).
    static quint64 packed(QStringView chars)
    {
        quint64 key = 0;
        for (const QChar c : chars)
            key = key << 16 | c.unicode();
        return key;
    }

    QFont m_font;
    QFontMetricsF m_metrics;
    QHash<QString, qreal> m_advances;
    QHash<quint64, qreal> m_joins;
    qreal m_blank = -1;
};

// The advance of a line put together piece by piece, added up from the kept advances of its pieces and of the
// pairs of characters where two pieces meet: the line's QFontMetricsF::horizontalAdvance without shaping the whole
// line again. That holds for text whose shaping is the sum of its characters' advances and of the kerning between
// neighbours, which is what the alphabets written left to right without joining or combining marks need (Latin
// with its IPA letters and modifiers, Greek, Cyrillic, their punctuation), one alphabet to a line. Any other
// character (a combining mark, a control character, a script that joins or runs right to left, Chinese, a character
// outside the first plane) or letters of a second alphabet leave the sum open, and the line is to be measured whole.
class LineAdvance
{
public:
    explicit LineAdvance(TextAdvances &advances)
        : m_advances(advances)
    { }

    // A piece appended to the line, with its advance as advances.of(piece) gave it.
    void append(const QString &piece, qreal advance)
    {
        if (piece.isEmpty() || !m_exact)
            return;
        for (const QChar c : piece) {
            if (!addsUp(c) || !sameScript(c)) {
                m_exact = false;
                return;
            }
        }
        if (m_tailSize > 0) {
            const int tail = m_tailSize == 2 && m_tail[0].isLetter() && m_tail[1].isLetter() ? 2 : 1;
            const int head = piece.size() >= 2 && piece.front().isLetter() && piece[1].isLetter() ? 2 : 1;
            m_sum += m_advances.kerningBetween(QStringView(m_tail + 2 - tail, tail), QStringView(piece).left(head));
        }
        m_sum += advance;
        if (piece.size() >= 2) {
            m_tail[0] = piece[piece.size() - 2];
            m_tailSize = 2;
        } else {
            m_tail[0] = m_tail[1];
            m_tailSize = std::min(m_tailSize + 1, 2);
        }
        m_tail[1] = piece.back();
    }

    // The line's advance in pixels; no value when it has to be measured whole.
    std::optional<qreal> value() const { return m_exact ? std::optional<qreal>(m_sum) : std::nullopt; }

    // Whether text made of c and characters like it shapes to the sum of the advances and pair kernings.
    static bool addsUp(QChar c)
    {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7f && u <= 0x9f) || u == 0xad) // control characters, the soft hyphen
            return false;
        if (u >= 0x300 && u <= 0x36f) // combining marks
            return false;
        if (u >= 0x483 && u <= 0x489) // Cyrillic combining marks
            return false;
        if (u < 0x590) // Latin with IPA and the modifier letters, Greek, Cyrillic, Armenian
            return true;
        // Dashes, quotation marks, the ellipsis, primes and other punctuation (without the invisible characters,
        // separators and direction marks around them), and the currency signs.
        return (u >= 0x2010 && u <= 0x2027) || (u >= 0x2030 && u <= 0x205e) || (u >= 0x20a0 && u <= 0x20bf);
    }

private:
    // Whether c keeps the line in one script. Spaces and punctuation belong to no script of their own: shaping gives
    // them the script of the letters around them and shapes each script's stretch apart, so a quotation mark
    // between a Greek and a Latin word kerns with neither, where the pair measured on its own kerns. A line of
    // letters of two scripts (Latin with Greek or Cyrillic, an IPA theta among Latin letters) is measured whole.
    bool sameScript(QChar c)
    {
        const QChar::Script script = c.script();
        if (script == QChar::Script_Common || script == QChar::Script_Inherited)
            return true;
        if (m_script == QChar::Script_Common)
            m_script = script;
        return script == m_script;
    }

    TextAdvances &m_advances;
    QChar::Script m_script = QChar::Script_Common; // the script of the line's letters so far
    qreal m_sum = 0;
    QChar m_tail[2]; // the line's last characters so far, the last one at the end
    int m_tailSize = 0;
    bool m_exact = true;
};
