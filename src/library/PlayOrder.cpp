/*
 * Keeps a list of 1-based record numbers and a position in it. Stepping moves the position and
 * reshuffles when the list runs out or no longer fits the record count. The number it returns can
 * be handed to moveToRecord to place a record set.
 */
#include "library/PlayOrder.h"

#include "platform/database/RecordSet.h"

#include <QRandomGenerator>

PlayOrder::PlayOrder(RandomSource source)
    : m_random(std::move(source))
{
    if (!m_random)
        m_random = [](qint64 bound) {
            return static_cast<qint64>(QRandomGenerator::global()->bounded(quint64(bound)));
        };
}

void PlayOrder::RandomNumberGenerate(qint64 n, bool readRandom)
{
    m_entries.clear();
    if (n <= 0)
        return;
    m_entries.reserve(n);
    if (!readRandom) {
        for (qint64 i = 0; i < n; ++i)
            m_entries.append(i + 1);
        return;
    }
    // Draw without replacement from the scratch list: the entry at i (still undrawn) takes the drawn slot.
    QList<qint64> scratch;
    scratch.reserve(n);
    for (qint64 i = 0; i < n; ++i)
        scratch.append(i + 1);
    for (qint64 i = n - 1; i >= 0; --i) {
        // The draw is clamped to 0..i, so a source that breaks its range cannot index outside
        // scratch. The last entry needs no draw.
        const qint64 j = i > 0 ? qBound<qint64>(0, m_random(i + 1), i) : 0;
        m_entries.append(scratch.at(j));
        scratch[j] = scratch.at(i);
    }
    m_pos = 0;
}

qint64 PlayOrder::at(qint64 position) const
{
    return position >= 0 && position < m_entries.size() ? m_entries.at(position) : 0;
}

qint64 PlayOrder::step(qint64 recordCount)
{
    ++m_pos;
    if (m_pos >= m_entries.size() || m_entries.size() != recordCount) {
        RandomNumberGenerate(recordCount, true);
        // RandomNumberGenerate returns early for an empty set without resetting the position, so
        // it is done here.
        m_pos = 0;
    }
    return at(m_pos);
}

void PlayOrder::moveToRecord(RecordSet &set, qint64 k)
{
    set.MoveFirst();
    if (k > 1)
        set.Move(k - 1);
}
