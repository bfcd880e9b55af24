/*
 * Reads and writes the database's date-time text: a field-by-field parser for the stored form, a
 * byte reader for the exact seconds form, locale fallbacks for typed input, and the locale text a
 * grid shows. parseStoredDateTime builds its result through storedLocalDateTime, which keeps a
 * per-thread cache of each day's UTC offset keyed by Julian day; forgetLocalOffsets empties that
 * cache. parseEnteredDateTime tries the stored form before any locale format.
 */
#include "platform/db/StoredDateTime.h"
#include <QHash>
#include <QLocale>
#include <limits>

namespace {

// Returns -1 on any non-digit, which makes the QDate or QTime built from it invalid; the caller
// must keep from + count within the text. "07" gives 7.
int digits(const QString& t, int from, int count)
{
    int v = 0;
    for (int i = from; i < from + count; ++i) {
        const char16_t c = t.at(i).unicode();
        if (c < u'0' || c > u'9')
            return -1;
        v = v * 10 + (c - u'0');
    }
    return v;
}

// The offset from UTC of each day asked for, or kTransition for a day the
// clocks change.
constexpr int kTransition = std::numeric_limits<int>::min();
// Per thread, so no locking is needed; each thread fills its own cache.
thread_local QHash<qint64, int> offsetOfDay;

} // namespace

void forgetLocalOffsets()
{
    offsetOfDay.clear();
}

// A local date and time. Asking the C library for the zone offset costs a
// file check per call, so the offset of each whole day without a clock
// change is asked once and kept.
QDateTime storedLocalDateTime(QDate date, QTime time)
{
    // Past 8192 days the whole cache is dropped rather than trimmed, which bounds its memory.
    if (offsetOfDay.size() > 8192)
        offsetOfDay.clear();
    auto it = offsetOfDay.constFind(date.toJulianDay());
    if (it == offsetOfDay.constEnd()) {
        // Offsets at midnight and at 23:59:59 are compared; if they differ, the day is marked
        // kTransition and every time on it goes through full local-time conversion.
        const int start = QDateTime(date, QTime(0, 0)).offsetFromUtc();
        const int end = QDateTime(date, QTime(23, 59, 59)).offsetFromUtc();
        it = offsetOfDay.insert(date.toJulianDay(), start == end ? start : kTransition);
    }
    if (*it == kTransition)
        return QDateTime(date, time);
    // On an ordinary day the result carries a fixed offset from UTC rather than local time.
    return QDateTime(date, time, Qt::OffsetFromUTC, *it);
}

namespace {

QString longTimeFormat(const QLocale& locale)
{
    // The " t" time zone marker is removed, so shown and parsed times carry no zone name.
    return locale.timeFormat(QLocale::LongFormat).remove(QStringLiteral(" t"));
}

} // namespace

// Read field by field, since a results list holds many thousands of them.
QDateTime parseStoredDateTime(const QString& t)
{
    if (t.size() < 10 || t.at(4) != u'-' || t.at(7) != u'-')
        return {};
    const QDate date(digits(t, 0, 4), digits(t, 5, 2), digits(t, 8, 2));
    if (!date.isValid())
        return {};
    // A text of exactly ten characters is the date alone, read as its midnight.
    if (t.size() == 10)
        return date.startOfDay();
    if (t.size() < 16 || (t.at(10) != u' ' && t.at(10) != u'T') || t.at(13) != u':')
        return {};
    // Seconds are optional: a 16-character "HH:mm" text gets 0 seconds.
    const int seconds = t.size() >= 19 && t.at(16) == u':' ? digits(t, 17, 2) : 0;
    int msec = 0;
    if (t.size() > 19) {
        if (t.at(19) != u'.' || t.size() < 21)
            return {};
        // The fraction is cut to three digits and right-padded: ".5" gives "500", so 500 ms, and
        // ".1234" gives 123 ms.
        const QString frac = t.mid(20, 3).leftJustified(3, u'0');
        msec = digits(frac, 0, 3);
    }
    const QTime time(digits(t, 11, 2), digits(t, 14, 2), seconds, msec);
    return time.isValid() ? storedLocalDateTime(date, time) : QDateTime();
}

bool parseStoredSeconds(QByteArrayView t, qint64& julianDay, int& msecs)
{
    // Only the exact 19-byte form is taken; anything else returns false and leaves both outputs
    // untouched.
    if (t.size() != 19 || t[4] != '-' || t[7] != '-' || t[10] != ' ' || t[13] != ':' || t[16] != ':')
        return false;
    const auto number = [&t](int from, int count) {
        int v = 0;
        for (int i = from; i < from + count; ++i) {
            if (t[i] < '0' || t[i] > '9')
                return -1;
            v = v * 10 + (t[i] - '0');
        }
        return v;
    };
    const QDate date(number(0, 4), number(5, 2), number(8, 2));
    const QTime time(number(11, 2), number(14, 2), number(17, 2));
    if (!date.isValid() || !time.isValid())
        return false;
    julianDay = date.toJulianDay();
    // Noon gives 43200000 ms.
    msecs = time.msecsSinceStartOfDay();
    return true;
}

QDateTime parseEnteredDateTime(const QString& t)
{
    QDateTime d = parseStoredDateTime(t);
    const QLocale locale;
    if (!d.isValid())
        d = locale.toDateTime(t, locale.dateFormat(QLocale::ShortFormat) + QLatin1Char(' ') + longTimeFormat(locale));
    if (!d.isValid())
        d = locale.toDateTime(t, QLocale::ShortFormat);
    if (!d.isValid()) {
        const QDate date = locale.toDate(t, QLocale::ShortFormat);
        if (date.isValid())
            d = date.startOfDay();
    }
    return d;
}

// Uses the same long time format, zone marker removed, that parseEnteredDateTime accepts, so a
// shown value can be typed back.
QString dateTimeText(const QDateTime& d)
{
    const QLocale locale;
    return locale.toString(d.date(), QLocale::ShortFormat) + QLatin1Char(' ') + d.time().toString(longTimeFormat(locale));
}
