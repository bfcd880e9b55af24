#pragma once
// The rows a dataset holds, packed: each value in four bytes and a kind,
// the characters of every text in one pool, the wider numbers and the
// dates in another. A static snapshot of a large table stays near the size
// of its data, where a QVariant per value and a string allocation per text
// would take several times that.
#include <QString>
#include <QStringView>
#include <QVariant>
#include <QVariantList>
#include <cstdint>
#include <vector>

class SnapshotRows {
public:
    explicit SnapshotRows(int columns = 0) : columns_(columns) {}

    int size() const { return int(rowids_.size()); }
    int columns() const { return columns_; }
    void clear();

    qint64 rowid(int row) const { return rowids_[size_t(row)]; }
    void setRowid(int row, qint64 id) { rowids_[size_t(row)] = id; }
    QVariant value(int row, int column) const;
    QVariantList values(int row) const;
    void setValues(int row, const QVariantList& values);
    // A text value in place, without a copy; valid until the rows change.
    bool isText(int row, int column) const { return kinds_[cell(row, column)] == Kind::Text; }
    QStringView text(int row, int column) const;

    void append(qint64 rowid, const QVariantList& values);
    // A new last row filled cell by cell, as a reader has the values: a text
    // from the engine's UTF-8 bytes straight into the pool, a stored date and
    // time as its day and milliseconds (read back as parseStoredDateTime
    // reads it), anything else as a value. Cells not set stay Null.
    void appendRow(qint64 rowid);
    void setLastText(int column, QByteArrayView utf8);
    void setLastStoredDateTime(int column, qint64 julianDay, int msecs);
    void setLast(int column, const QVariant& value);
    void insert(int row, qint64 rowid, const QVariantList& values);
    void erase(int row);
    void appendFrom(const SnapshotRows& other, int row) { append(other.rowid(row), other.values(row)); }

private:
    enum class Kind : std::uint8_t { Null, Int, Text, LongLong, Double, LocalDateTime, UtcDateTime, StoredDateTime, Other };

    size_t cell(int row, int column) const { return size_t(row) * size_t(columns_) + size_t(column); }
    QStringView textAt(quint32 start) const;
    void store(size_t at, const QVariant& value);
    void storeWide(size_t at, Kind kind, quint64 bits);
    void forget(size_t at);
    void squeezeWhenWasteful();

    int columns_;
    std::vector<qint64> rowids_;
    std::vector<Kind> kinds_;         // columns_ a row
    std::vector<quint32> payloads_;   // an int itself, or where the value lies
    // Each text is its length, in one character (two when it is 0xFFFF or
    // more), then its characters.
    std::vector<char16_t> texts_;
    std::vector<quint64> wide_;       // 64-bit numbers and packed date-times
    std::vector<QVariant> others_;    // values of any other type
    size_t wasted_ = 0;               // pool entries of replaced values
};
