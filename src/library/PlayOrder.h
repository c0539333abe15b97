#pragma once

#include <QList>

#include <functional>

class RecordSet;

// The play order of a sentence set: the 1-based record numbers in the order they play, in order or shuffled.
// The shuffle is a fair Fisher-Yates over an injectable random source, so every order is equally likely.
class PlayOrder
{
public:
    // Returns a uniformly drawn whole number in [0, bound); bound is at least 1.
    using RandomSource = std::function<qint64(qint64 bound)>;

    // An empty source draws from the system's random generator.
    explicit PlayOrder(RandomSource source = {});

    // Builds the order for n records: 1..n in order mode (PlayOrderPos untouched), a fresh shuffle in random mode
    // (PlayOrderPos back to 0).
    void RandomNumberGenerate(qint64 n, bool readRandom);

    const QList<qint64> &entries() const { return m_entries; }
    qint64 size() const { return m_entries.size(); }
    // The record number at a position of the order, or 0 outside it.
    qint64 at(qint64 position) const;

    qint64 PlayOrderPos() const { return m_pos; }
    void setPlayOrderPos(qint64 position) { m_pos = position; }

    // The play-order step of random mode: moves on one position; past the last one it draws a new order for
    // recordCount records and starts at its first entry. Returns the record number that plays now (0 for an
    // empty set).
    qint64 step(qint64 recordCount);

    // Record number k, reached by going to the first record, then k - 1 records forward.
    static void moveToRecord(RecordSet &set, qint64 k);

private:
    RandomSource m_random;
    QList<qint64> m_entries;
    qint64 m_pos = 0;
};
