#pragma once

#include <QHash>
#include <QList>
#include <QStringList>
#include <QVariant>

// A materialised snapshot of a query result with a cursor, as a client-side static record set behaves: the
// record count is known, any record can be reached, and the database is not held while the set lives.
// Values: NULL is a null QVariant (distinct from an empty text), TEXT a QString, BLOB a QByteArray, INTEGER a
// qint64, REAL a double.
class RecordSet
{
public:
    // AbsolutePosition() values when the cursor stands on no record.
    static constexpr int PositionUnknown = -1; // the set holds no record
    static constexpr int PositionBOF = -2;
    static constexpr int PositionEOF = -3;

    RecordSet() = default;
    RecordSet(QStringList fieldNames, QList<QVariantList> rows);

    int RecordCount() const { return static_cast<int>(m_rows.size()); }
    // Named Eof/Bof because EOF is a macro of the C library.
    bool Eof() const { return m_rows.isEmpty() || m_pos >= m_rows.size(); }
    bool Bof() const { return m_rows.isEmpty() || m_pos < 0; }

    void MoveFirst() { m_pos = 0; }
    void MoveLast() { m_pos = m_rows.isEmpty() ? 0 : m_rows.size() - 1; }
    // Moving past either end leaves the cursor on EOF or BOF; moving further there keeps it there.
    void MoveNext() { Move(1); }
    void MovePrevious() { Move(-1); }
    void Move(qint64 records);

    // 1-based number of the current record, or one of the Position constants.
    int AbsolutePosition() const;
    // Puts the cursor on record k (1-based); a k outside 1..RecordCount() leaves it on BOF or EOF.
    void setAbsolutePosition(qint64 k);

    // Field access by name, without regard to letter case. An unknown name reads as Null.
    bool hasField(const QString &name) const { return fieldIndex(name) >= 0; }
    QVariant Fields(const QString &name) const;
    bool isNull(const QString &name) const { return Fields(name).isNull(); }
    // The value as text; Null reads as "", a BLOB as its bytes taken as UTF-8.
    QString text(const QString &name) const;
    // The value as bytes (a BLOB as it is, a text as UTF-8); Null reads as empty.
    QByteArray bytes(const QString &name) const;

    QStringList fieldNames() const { return m_names; }
    int fieldIndex(const QString &name) const;
    QVariant value(int field) const;

private:
    QStringList m_names;
    QHash<QString, int> m_index; // lower-case name -> column
    QList<QVariantList> m_rows;
    qsizetype m_pos = 0;
};
