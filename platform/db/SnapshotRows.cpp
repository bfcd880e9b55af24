/*
 * Stores a snapshot's rows in flat arrays instead of a QVariant per cell. Each cell has a kind and
 * a 32-bit payload, which is either the int itself or an index into one of three pools: UTF-16
 * text behind a length head, 64-bit words for long longs, doubles and dates, and whole QVariants
 * for anything else. Values become QVariants again only when read. Replacing or erasing a row
 * leaves its pool entries behind as counted waste, which squeezeWhenWasteful reclaims by
 * rebuilding. setLastText and setLastStoredDateTime fill the newest row straight from engine
 * bytes, so appendRow must come first.
 */
#include "platform/db/SnapshotRows.h"
#include "platform/db/StoredDateTime.h"
#include <QDateTime>
#include <QStringDecoder>
#include <cstring>
#include <limits>

namespace {

// A text head of this value marks a long text whose 32-bit length follows in the next two units; a
// shorter text keeps its length in the single head unit, so a 5-character text takes 6 units.
constexpr char16_t kLongText = 0xFFFF;

// A date and time as milliseconds since the start of the Julian day count,
// so that the same clock reading comes back whatever the time zone says.
quint64 packDateTime(const QDateTime& d)
{
    // For Julian day d at 12:00 the packed value is d * 86400000 + 43200000, and the time zone is
    // not part of it.
    return quint64(d.date().toJulianDay()) * 86400000u + quint64(d.time().msecsSinceStartOfDay());
}

QDateTime unpackDateTime(quint64 packed, Qt::TimeSpec timeSpec)
{
    // Splits the value back into day and milliseconds and rebuilds the date and time in the given
    // time spec.
    return QDateTime(QDate::fromJulianDay(qint64(packed / 86400000u)),
                     QTime::fromMSecsSinceStartOfDay(int(packed % 86400000u)), timeSpec);
}

} // namespace

// Replaces the store with an empty one of the same column count, dropping every pool and the waste
// count.
void SnapshotRows::clear()
{
    *this = SnapshotRows(columns_);
}

QStringView SnapshotRows::textAt(quint32 start) const
{
    // `start` indexes the head unit: a short text begins one unit after it, a long one three units
    // after.
    const char16_t* p = texts_.data() + start;
    if (*p != kLongText)
        return QStringView(p + 1, qsizetype(*p));
    quint32 length;
    std::memcpy(&length, p + 1, sizeof length);
    return QStringView(p + 3, qsizetype(length));
}

QStringView SnapshotRows::text(int row, int column) const
{
    const size_t at = cell(row, column);
    // A cell of any other kind gives an empty view; no conversion is tried.
    return kinds_[at] == Kind::Text ? textAt(payloads_[at]) : QStringView();
}

QVariant SnapshotRows::value(int row, int column) const
{
    const size_t at = cell(row, column);
    const quint32 p = payloads_[at];
    switch (kinds_[at]) {
    case Kind::Null:
        return {};
    case Kind::Int:
        // The payload holds the int's bits, so casting back restores negative values.
        return int(p);
    case Kind::Text:
        return textAt(p).toString();
    case Kind::LongLong:
        return qlonglong(wide_[p]);
    case Kind::Double: {
        double d;
        std::memcpy(&d, &wide_[p], sizeof d);
        return d;
    }
    case Kind::LocalDateTime:
        return unpackDateTime(wide_[p], Qt::LocalTime);
    case Kind::UtcDateTime:
        return unpackDateTime(wide_[p], Qt::UTC);
    case Kind::StoredDateTime: {
        // The day and milliseconds written by setLastStoredDateTime become a local date and time
        // only now, when the value is read.
        const QDate date = QDate::fromJulianDay(qint64(wide_[p] / 86400000u));
        const QTime time = QTime::fromMSecsSinceStartOfDay(int(wide_[p] % 86400000u));
        const QDateTime d = storedLocalDateTime(date, time);
        // A time the local clocks skip is no date: its stored text, as the
        // general reading keeps it.
        if (!d.isValid())
            return date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ')
                   + time.toString(QStringLiteral("HH:mm:ss"));
        return d;
    }
    case Kind::Other:
        return others_[p];
    }
    return {};
}

QVariantList SnapshotRows::values(int row) const
{
    QVariantList out;
    out.reserve(columns_);
    for (int c = 0; c < columns_; ++c)
        out.append(value(row, c));
    return out;
}

void SnapshotRows::storeWide(size_t at, Kind kind, quint64 bits)
{
    // The 64 bits go to the end of the wide pool, and their index becomes the payload.
    kinds_[at] = kind;
    payloads_[at] = quint32(wide_.size());
    wide_.push_back(bits);
}

void SnapshotRows::store(size_t at, const QVariant& value)
{
    // The cell is reset first, so a null value leaves a null cell.
    kinds_[at] = Kind::Null;
    payloads_[at] = 0;
    if (value.isNull())
        return;
    // Past 4 G entries a pool can no longer be addressed: such values, and
    // values of types not packed here, are kept as they are.
    constexpr size_t kAddressable = std::numeric_limits<quint32>::max() - 3;
    switch (value.typeId()) {
    case QMetaType::Int:
        kinds_[at] = Kind::Int;
        // A negative int is kept as its wrapped 32-bit pattern.
        payloads_[at] = quint32(value.toInt());
        return;
    case QMetaType::QString: {
        const QString& s = *static_cast<const QString*>(value.constData());
        // A text that would push the pool past the addressable limit goes to the QVariant pool
        // instead.
        if (texts_.size() + size_t(s.size()) >= kAddressable)
            break;
        kinds_[at] = Kind::Text;
        payloads_[at] = quint32(texts_.size());
        // Texts shorter than kLongText take a one-unit head; longer ones take three units.
        if (s.size() < kLongText) {
            texts_.push_back(char16_t(s.size()));
        } else {
            const quint32 length = quint32(s.size());
            char16_t head[3] = {kLongText, 0, 0};
            std::memcpy(head + 1, &length, sizeof length);
            texts_.insert(texts_.end(), head, head + 3);
        }
        texts_.insert(texts_.end(), s.utf16(), s.utf16() + s.size());
        return;
    }
    case QMetaType::LongLong:
        if (wide_.size() >= kAddressable)
            break;
        storeWide(at, Kind::LongLong, quint64(value.toLongLong()));
        return;
    case QMetaType::Double: {
        if (wide_.size() >= kAddressable)
            break;
        const double d = value.toDouble();
        quint64 bits;
        std::memcpy(&bits, &d, sizeof bits);
        storeWide(at, Kind::Double, bits);
        return;
    }
    case QMetaType::QDateTime: {
        const QDateTime d = value.toDateTime();
        // Only valid dates in local time or UTC are packed. Invalid ones, and ones with other time
        // specs, are kept as QVariants so they come back unchanged.
        if (wide_.size() >= kAddressable || !d.isValid() || (d.timeSpec() != Qt::LocalTime && d.timeSpec() != Qt::UTC))
            break;
        storeWide(at, d.timeSpec() == Qt::LocalTime ? Kind::LocalDateTime : Kind::UtcDateTime, packDateTime(d));
        return;
    }
    default:
        break;
    }
    // Values of unpacked types, and values that failed the checks above, are kept whole.
    kinds_[at] = Kind::Other;
    payloads_[at] = quint32(others_.size());
    others_.push_back(value);
}

void SnapshotRows::forget(size_t at)
{
    // Counts the bytes of the cell's pool entry as waste; they stay in the pool until a squeeze.
    // Int and null cells hold nothing outside the payload.
    switch (kinds_[at]) {
    case Kind::Null:
    case Kind::Int:
        break;
    case Kind::Text:
        // A text counts its characters plus one two-byte head unit.
        wasted_ += size_t(textAt(payloads_[at]).size()) * sizeof(char16_t) + 2;
        break;
    case Kind::Other:
        wasted_ += sizeof(QVariant);
        break;
    default:
        wasted_ += sizeof(quint64);
        break;
    }
    kinds_[at] = Kind::Null;
}

void SnapshotRows::append(qint64 rowid, const QVariantList& values)
{
    insert(size(), rowid, values);
}

void SnapshotRows::appendRow(qint64 rowid)
{
    // Adds a row of null cells, which the setLast functions then fill.
    rowids_.push_back(rowid);
    payloads_.resize(payloads_.size() + size_t(columns_), 0);
    kinds_.resize(kinds_.size() + size_t(columns_), Kind::Null);
}

void SnapshotRows::setLastText(int column, QByteArrayView utf8)
{
    const size_t at = cell(size() - 1, column);
    // Decoded into the pool in place: at most a character per byte, the
    // room not taken given back.
    const size_t start = texts_.size();
    constexpr size_t kAddressable = std::numeric_limits<quint32>::max() - 3;
    // Near the pool limit the text is decoded first and handed to store, which keeps it in the
    // QVariant pool.
    if (start + size_t(utf8.size()) + 3 >= kAddressable) {
        store(at, QString::fromUtf8(utf8));
        return;
    }
    // The head is chosen from the byte count, which can only exceed the decoded length.
    const size_t head = size_t(utf8.size()) < kLongText ? 1 : 3;
    texts_.resize(start + head + size_t(utf8.size()));
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QChar* begin = reinterpret_cast<const QChar*>(texts_.data() + start + head);
    const QChar* end = decoder.appendToBuffer(const_cast<QChar*>(begin), utf8);
    const quint32 length = quint32(end - begin);
    // For example, 140000 bytes of two-byte letters decode to 70000 bytes' worth of room but 70000
    // units... more precisely to 70000 characters only when each is one byte; two-byte letters
    // give 70000 characters from 140000 bytes, still over kLongText and kept with three units,
    // while 100000 such bytes give 50000 characters, under kLongText, so the characters move down
    // two units behind a one-unit head.
    if (length < kLongText && head == 3) {
        // Shorter than its bytes said: the one-character head serves.
        std::memmove(texts_.data() + start + 1, texts_.data() + start + 3, length * sizeof(char16_t));
        texts_.resize(start + 1 + length);
        texts_[start] = char16_t(length);
    } else if (head == 1) {
        texts_.resize(start + 1 + length);
        texts_[start] = char16_t(length);
    } else {
        texts_.resize(start + 3 + length);
        texts_[start] = kLongText;
        std::memcpy(texts_.data() + start + 1, &length, sizeof length);
    }
    kinds_[at] = Kind::Text;
    payloads_[at] = quint32(start);
}

void SnapshotRows::setLastStoredDateTime(int column, qint64 julianDay, int msecs)
{
    const size_t at = cell(size() - 1, column);
    // Packs day and milliseconds the same way packDateTime does.
    storeWide(at, Kind::StoredDateTime, quint64(julianDay) * 86400000u + quint64(msecs));
}

void SnapshotRows::setLast(int column, const QVariant& value)
{
    store(cell(size() - 1, column), value);
}

void SnapshotRows::insert(int row, qint64 rowid, const QVariantList& values)
{
    // Cells of later rows shift back by one row; missing values stay null and extra ones are
    // ignored.
    rowids_.insert(rowids_.begin() + row, rowid);
    const auto at = qsizetype(cell(row, 0));
    payloads_.insert(payloads_.begin() + at, size_t(columns_), 0);
    kinds_.insert(kinds_.begin() + at, size_t(columns_), Kind::Null);
    for (int c = 0; c < columns_ && c < values.size(); ++c)
        store(size_t(at) + size_t(c), values[c]);
}

void SnapshotRows::setValues(int row, const QVariantList& values)
{
    for (int c = 0; c < columns_; ++c) {
        // The old entry is counted as waste before the new value is stored, so the squeeze below
        // sees this row's change.
        forget(cell(row, c));
        store(cell(row, c), c < values.size() ? values[c] : QVariant());
    }
    squeezeWhenWasteful();
}

void SnapshotRows::erase(int row)
{
    // The row's pool entries become waste before its cells are removed.
    const auto at = qsizetype(cell(row, 0));
    for (int c = 0; c < columns_; ++c)
        forget(size_t(at) + size_t(c));
    rowids_.erase(rowids_.begin() + row);
    payloads_.erase(payloads_.begin() + at, payloads_.begin() + at + columns_);
    kinds_.erase(kinds_.begin() + at, kinds_.begin() + at + columns_);
    squeezeWhenWasteful();
}

void SnapshotRows::squeezeWhenWasteful()
{
    const size_t held = texts_.size() * sizeof(char16_t) + wide_.size() * sizeof(quint64)
                      + others_.size() * sizeof(QVariant);
    // A rebuild happens only when waste is at least 4096 bytes and at least half of the pool
    // bytes: with 10000 bytes held, 5000 wasted rebuilds but 4000 does not.
    if (wasted_ < 4096 || wasted_ < held / 2)
        return;
    // Every row again, from the values they hold now.
    SnapshotRows fresh(columns_);
    fresh.rowids_.reserve(rowids_.size());
    fresh.kinds_.reserve(kinds_.size());
    fresh.payloads_.reserve(payloads_.size());
    for (int r = 0; r < size(); ++r)
        fresh.appendFrom(*this, r);
    *this = std::move(fresh);
}
