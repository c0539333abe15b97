#pragma once

#include <QFontMetricsF>
#include <QHash>
#include <QString>

// The advances of text pieces in one font, each piece measured once: a line built piece by piece (a word, a
// delimiter, a run of padding blanks) meets the same pieces again and again, and measuring means shaping.
class TextAdvances
{
public:
    explicit TextAdvances(const QFont &font)
        : m_metrics(font)
    { }

    // In pixels, as QFontMetricsF::horizontalAdvance gives it.
    qreal of(const QString &piece)
    {
        if (const auto found = m_advances.constFind(piece); found != m_advances.cend())
            return *found;
        const qreal advance = m_metrics.horizontalAdvance(piece);
        m_advances.insert(piece, advance);
        return advance;
    }

private:
    QFontMetricsF m_metrics;
    QHash<QString, qreal> m_advances;
};
