#pragma once
// Dates and times of the course database: as the engine stores them
// ("yyyy-MM-dd HH:mm:ss", or the date alone), as a user types them into a
// field, and as the grids show them, in the user's locale.
#include <QDateTime>
#include <QString>

// The stored form read as a local date and time; invalid for anything else.
QDateTime parseStoredDateTime(const QString& text);
// The commonest stored form, "yyyy-MM-dd HH:mm:ss" exactly, read from the
// engine's bytes into a day and milliseconds since its midnight, as the
// rows keep them; false for any other text (read it with
// parseStoredDateTime). The text is the day and time written back so.
bool parseStoredSeconds(QByteArrayView text, qint64& julianDay, int& msecs);
// A day and a time of the stored form as parseStoredDateTime gives them.
QDateTime storedLocalDateTime(QDate date, QTime time);
// The offsets of the days read so far are kept; a process that changes its
// time zone (a test) forgets them.
void forgetLocalOffsets();
// A value typed by the user: the stored form, then the locale's short date
// with its long time, its short date and time, its short date alone.
// Invalid when none fits.
QDateTime parseEnteredDateTime(const QString& text);
// The locale's short date and long time, as a grid cell shows them.
QString dateTimeText(const QDateTime& value);
