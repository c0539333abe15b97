/*
 * Keeps a cursor over rows held in memory and reads the current row's fields by column number or
 * name. The cursor is an index from -1 (before the first row) to the row count (past the last);
 * Move() and setAbsolutePosition() clamp to that range. Reads by name look up the column first and
 * then go through value(), which checks the cursor.
 */
#include "platform/database/RecordSet.h"

RecordSet::RecordSet(QStringList fieldNames, QList<QVariantList> rows)
    : m_names(std::move(fieldNames))
    , m_rows(std::move(rows))
{
    for (int i = 0; i < m_names.size(); ++i) {
        const QString key = m_names.at(i).toLower();
        if (!m_index.contains(key)) // the first of two equal names wins, as "select *" over a join reads
            m_index.insert(key, i);
    }
}

void RecordSet::Move(qint64 records)
{
    if (m_rows.isEmpty())
        return;
    const qint64 count = m_rows.size();
    qint64 target = static_cast<qint64>(m_pos) + records;
    // With 3 rows and the cursor at index 2, Move(5) gives 7 and is clamped to 3, so a following
    // Move(-1) lands on the last row again.
    if (target < 0)
        target = -1;
    else if (target > count)
        target = count;
    m_pos = static_cast<qsizetype>(target);
}

int RecordSet::AbsolutePosition() const
{
    if (m_rows.isEmpty())
        return PositionUnknown;
    if (m_pos < 0)
        return PositionBOF;
    if (m_pos >= m_rows.size())
        return PositionEOF;
    return static_cast<int>(m_pos) + 1;
}

void RecordSet::setAbsolutePosition(qint64 k)
{
    if (m_rows.isEmpty())
        return;
    if (k < 1)
        m_pos = -1;
    else if (k > m_rows.size())
        m_pos = m_rows.size();
    else
        m_pos = static_cast<qsizetype>(k - 1);
}

int RecordSet::fieldIndex(const QString &name) const
{
    return m_index.value(name.toLower(), -1);
}

QVariant RecordSet::value(int field) const
{
    // An unknown name arrives here as -1 from fieldIndex() and so reads as null.
    if (Eof() || Bof() || field < 0)
        return {};
    const QVariantList &row = m_rows.at(m_pos);
    // A row may be shorter than the list of names; its absent columns read as null.
    return field < row.size() ? row.at(field) : QVariant();
}

QVariant RecordSet::Fields(const QString &name) const
{
    return value(fieldIndex(name));
}

QString RecordSet::text(const QString &name) const
{
    const QVariant v = Fields(name);
    if (v.isNull())
        return QStringLiteral("");
    if (v.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(v.toByteArray());
    return v.toString();
}

QByteArray RecordSet::bytes(const QString &name) const
{
    const QVariant v = Fields(name);
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QByteArray)
        return v.toByteArray();
    return v.toString().toUtf8();
}
