#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QString>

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

    qsizetype size() const { return m_advances.size(); }

private:
    QFont m_font;
    QFontMetricsF m_metrics;
    QHash<QString, qreal> m_advances;
    qreal m_blank = -1;
};
