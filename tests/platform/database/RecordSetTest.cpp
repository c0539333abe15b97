/*
 * Checks RecordSet as a cursor over rows held in memory, built directly from column names and
 * values without a database. Positions count from 1, with separate markers before the first and
 * after the last row, and moves beyond either end stop at that marker. Field access is tested
 * along with it, since a value depends on the row the cursor stands on.
 */
#include "platform/database/RecordSet.h"

#include <gtest/gtest.h>

namespace {

RecordSet threeRows()
{
    return RecordSet({ QStringLiteral("OrderNo"), QStringLiteral("English") },
        { { qint64(1), QStringLiteral("a") }, { qint64(2), QStringLiteral("b") }, { qint64(3), QVariant() } });
}

TEST(RecordSetTest, EmptySetStandsOnBothEnds)
{
    // With no rows, both ends are true at once and no move changes that.
    RecordSet set({ QStringLiteral("x") }, {});
    EXPECT_EQ(set.RecordCount(), 0);
    EXPECT_TRUE(set.Eof());
    EXPECT_TRUE(set.Bof());
    set.MoveFirst();
    set.MoveNext();
    set.Move(5);
    set.MoveLast();
    EXPECT_TRUE(set.Eof());
    EXPECT_TRUE(set.Bof());
    EXPECT_EQ(set.AbsolutePosition(), RecordSet::PositionUnknown);
    EXPECT_TRUE(set.Fields(QStringLiteral("x")).isNull());
}

TEST(RecordSetTest, CursorMovesAndStopsAtTheEnds)
{
    RecordSet set = threeRows();
    EXPECT_EQ(set.RecordCount(), 3);
    EXPECT_EQ(set.AbsolutePosition(), 1);
    EXPECT_FALSE(set.Bof());
    set.MoveNext();
    set.MoveNext();
    EXPECT_EQ(set.AbsolutePosition(), 3);
    set.MoveNext();
    EXPECT_TRUE(set.Eof());
    EXPECT_EQ(set.AbsolutePosition(), RecordSet::PositionEOF);
    set.MoveNext(); // stays on EOF
    set.MovePrevious();
    EXPECT_EQ(set.AbsolutePosition(), 3);
    set.MoveFirst();
    set.MovePrevious();
    EXPECT_TRUE(set.Bof());
    EXPECT_FALSE(set.Eof());
    EXPECT_EQ(set.AbsolutePosition(), RecordSet::PositionBOF);
    // From before the first row, one step leads to row 1, not row 2.
    set.MoveNext();
    EXPECT_EQ(set.AbsolutePosition(), 1);
    set.MoveLast();
    EXPECT_EQ(set.AbsolutePosition(), 3);
    set.Move(-2);
    EXPECT_EQ(set.AbsolutePosition(), 1);
    // Overshooting lands just past the last row, and the equally large move back lands just before
    // the first.
    set.Move(100000);
    EXPECT_TRUE(set.Eof());
    set.Move(-100000);
    EXPECT_TRUE(set.Bof());
    set.setAbsolutePosition(2);
    EXPECT_EQ(set.Fields(QStringLiteral("english")).toString(), QStringLiteral("b"));
}

TEST(RecordSetTest, FieldsByNameIgnoreCaseAndNullIsNotEmpty)
{
    RecordSet set({ QStringLiteral("OrderNo"), QStringLiteral("English"), QStringLiteral("Chinese") },
        { { qint64(0), QString(QStringLiteral("")), QVariant() } });
    EXPECT_EQ(set.Fields(QStringLiteral("ORDERNO")).toLongLong(), 0);
    EXPECT_EQ(set.Fields(QStringLiteral("orderno")), set.Fields(QStringLiteral("OrderNo")));
    EXPECT_FALSE(set.isNull(QStringLiteral("english")));
    EXPECT_TRUE(set.isNull(QStringLiteral("CHINESE")));
    EXPECT_EQ(set.text(QStringLiteral("Chinese")), QString());
    EXPECT_FALSE(set.hasField(QStringLiteral("Voicefrom")));
    // An unknown column reads as Null instead of failing, so only hasField can tell it from a
    // stored Null.
    EXPECT_TRUE(set.isNull(QStringLiteral("Voicefrom")));
    set.MoveNext();
    EXPECT_TRUE(set.isNull(QStringLiteral("English"))); // no current record
}

} // namespace
