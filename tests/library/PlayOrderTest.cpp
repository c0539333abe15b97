/*
 * Checks how an order of record numbers is drawn, stepped through and used to place a record set.
 * The tests pass in a seeded random source, so a run repeats its draws with the same standard
 * library. Record numbers start at 1, positions in the order at 0.
 */
#include "library/PlayOrder.h"

#include "platform/database/RecordSet.h"

#include <QMap>

#include <algorithm>
#include <gtest/gtest.h>
#include <random>

namespace {

// Copies of the returned closure share one engine through the pointer, so they carry on a single
// sequence instead of each replaying it from the seed. The range is inclusive: a bound of 4 gives
// 0 to 3, and bound must be at least 1.
PlayOrder::RandomSource seeded(unsigned seed)
{
    auto engine = std::make_shared<std::mt19937_64>(seed);
    return [engine](qint64 bound) {
        return std::uniform_int_distribution<qint64>(0, bound - 1)(*engine);
    };
}

bool isPermutation(const QList<qint64> &order, qint64 n)
{
    QList<qint64> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    for (qint64 i = 0; i < n; ++i) {
        // The size test keeps a short list from being read past its end. A list that is too long
        // passes the loop and fails at the return, as 1, 2, 3, 3 does with n = 3.
        if (i >= sorted.size() || sorted.at(i) != i + 1)
            return false;
    }
    return sorted.size() == n;
}

TEST(PlayOrderTest, OrderModeCountsUpAndKeepsThePosition)
{
    PlayOrder order(seeded(1));
    order.setPlayOrderPos(3);
    order.RandomNumberGenerate(5, false);
    EXPECT_EQ(order.entries(), (QList<qint64> { 1, 2, 3, 4, 5 }));
    EXPECT_EQ(order.PlayOrderPos(), 3);
}

TEST(PlayOrderTest, ShuffleIsAPermutationBeyondSixteenBits)
{
    PlayOrder order(seeded(2));
    for (qint64 n : { 1, 2, 3, 17, 40000 }) {
        // Starting from 7 shows that a shuffle resets the position, whereas order mode keeps it.
        order.setPlayOrderPos(7);
        order.RandomNumberGenerate(n, true);
        EXPECT_TRUE(isPermutation(order.entries(), n)) << n;
        EXPECT_EQ(order.PlayOrderPos(), 0);
    }
    order.RandomNumberGenerate(0, true);
    EXPECT_TRUE(order.entries().isEmpty());
    EXPECT_EQ(order.step(0), 0);
}

TEST(PlayOrderTest, EveryOrderOfFourIsEquallyLikely)
{
    // 24 orders of 4 records drawn 24,000 times: each must come about 1,000 times (the old draw never put the last
    // record first and made only 6 of them).
    PlayOrder order(seeded(3));
    QMap<QList<qint64>, int> seen;
    QMap<qint64, int> first;
    const int draws = 24000;
    for (int i = 0; i < draws; ++i) {
        order.RandomNumberGenerate(4, true);
        ++seen[order.entries()];
        ++first[order.at(0)];
    }
    // The sum below runs over the orders that turned up, so a missing one would add nothing to it;
    // this count catches that.
    EXPECT_EQ(seen.size(), 24);
    double chiSquare = 0;
    for (int c : seen) {
        const double expected = draws / 24.0;
        chiSquare += (c - expected) * (c - expected) / expected;
    }
    EXPECT_LT(chiSquare, 49.7); // 23 degrees of freedom, p = 0.001
    for (qint64 record = 1; record <= 4; ++record)
        EXPECT_NEAR(first.value(record), draws / 4, 400) << record;
}

TEST(PlayOrderTest, TwoRecordsComeInBothOrders)
{
    PlayOrder order(seeded(4));
    QMap<QList<qint64>, int> seen;
    for (int i = 0; i < 200; ++i) {
        order.RandomNumberGenerate(2, true);
        ++seen[order.entries()];
    }
    EXPECT_EQ(seen.size(), 2);
}

TEST(PlayOrderTest, StepPlaysThroughAndDrawsANewOrderAtTheEnd)
{
    PlayOrder order(seeded(5));
    order.RandomNumberGenerate(3, true);
    // step moves on before it reads, so the entry at position 0 has to be taken by hand.
    QList<qint64> played { order.at(0) };
    played.append(order.step(3));
    played.append(order.step(3));
    EXPECT_TRUE(isPermutation(played, 3));
    EXPECT_EQ(order.PlayOrderPos(), 2);
    const qint64 next = order.step(3); // past the last entry: a new order, its first entry
    EXPECT_EQ(order.PlayOrderPos(), 0);
    EXPECT_EQ(next, order.at(0));
    EXPECT_TRUE(next >= 1 && next <= 3);

    PlayOrder single(seeded(6));
    single.RandomNumberGenerate(1, true);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(single.step(1), 1);
}

TEST(PlayOrderTest, MoveToRecordReachesEveryRecord)
{
    QList<QVariantList> rows;
    for (int i = 1; i <= 5; ++i)
        rows.append(QVariantList { qint64(i) });
    RecordSet set({ QStringLiteral("OrderNo") }, rows);
    PlayOrder order(seeded(7));
    order.RandomNumberGenerate(5, true);
    // Row k holds the value k, so a position counted from 0 would show up as a mismatch.
    for (qint64 k : order.entries()) {
        PlayOrder::moveToRecord(set, k);
        EXPECT_EQ(set.AbsolutePosition(), k);
        EXPECT_EQ(set.Fields(QStringLiteral("orderno")).toLongLong(), k);
    }
}

} // namespace
