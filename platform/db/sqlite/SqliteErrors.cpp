/*
 * Maps a failed engine result code to one DatabaseError with a kind and a message that names the
 * file and what was lost. The order is fixed: side-file faults first, then a moved file, then the
 * primary code, then the engine's own text for a missing table or column. Where the file itself
 * may have changed, checkCourseFileKind examines it again, so the message says what the file has
 * become.
 */
#include "platform/db/sqlite/SqliteErrors.h"
#include "platform/db/sqlite/CourseFile.h"
#include "platform/db/sqlite/JournalCheck.h"
#include <cerrno>
#include <sqlite3.h>

DatabaseError sqliteError(sqlite3* db, int rc, const QString& path, int lockWaitMs, const QString& what,
                          bool writing)
{
    using K = DatabaseError::Kind;
    // With a null db the engine text is empty. Codes that reach the default branch then get the
    // generic message with nothing after the colon.
    const QString engine = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString();
    const QString lost = writing ? QStringLiteral("изменения в «%1» не сохранены").arg(what)
                                 : QStringLiteral("«%1» прочитать не удалось").arg(what);
    // A journal or WAL file beside the database that this user cannot use
    // (left or planted by another user of a shared folder) is named.
    if (std::optional<DatabaseError> side = sideFileFault(rc, path, lost))
        return *side;
    // The operating system's error of the last failed call, used to tell disk-full from other I/O
    // errors.
    const int sysErr = db ? sqlite3_system_errno(db) : 0;
    // The file renamed, deleted or written over since the connection was
    // made: the engine only knows it cannot use it, the file tells what
    // became of it.
    const auto fileFault = [&](const QString& otherwise, K kind) {
        // If the file is no longer a course file, that message and kind win, with the loss
        // appended. Otherwise `otherwise` and `kind` are used.
        try {
            checkCourseFileKind(path);
        } catch (const DatabaseError& e) {
            return DatabaseError(e.message() + QStringLiteral(": ") + lost, e.kind());
        }
        return DatabaseError(otherwise, kind);
    };
    // Compared before masking: its primary code is SQLITE_READONLY and would otherwise get the
    // read-only message.
    if (rc == SQLITE_READONLY_DBMOVED)
        return fileFault(QStringLiteral("Файл базы данных «%1» заменён другим после открытия: %2").arg(path, lost),
                         K::FileMissing);
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        // The wait is shown in seconds with three significant digits: 15000 gives 15 and 2500
        // gives 2.5.
        return DatabaseError(QStringLiteral("База данных «%1» занята другим пользователем дольше %2 с: %3")
                                 .arg(path)
                                 .arg(lockWaitMs / 1000.0, 0, 'g', 3)
                                 .arg(lost),
                             K::Locked);
    case SQLITE_READONLY:
        return DatabaseError(QStringLiteral("Файл базы данных «%1» доступен только для чтения: %2").arg(path, lost),
                             K::ReadOnly);
    case SQLITE_FULL:
        return DatabaseError(QStringLiteral("Нет места на диске для базы данных «%1»: %2").arg(path, lost),
                             K::DiskFull);
    case SQLITE_IOERR:
        // An SQLITE_IOERR_WRITE counts as disk full even without ENOSPC or EFBIG.
        if (sysErr == ENOSPC || sysErr == EFBIG || rc == SQLITE_IOERR_WRITE)
            return DatabaseError(QStringLiteral("Нет места на диске для базы данных «%1»: %2").arg(path, lost),
                                 K::DiskFull);
        return DatabaseError(QStringLiteral("Ошибка чтения или записи файла «%1»: %2").arg(path, lost));
    case SQLITE_CANTOPEN:
        return DatabaseError(QStringLiteral("Нет доступа на запись к папке базы данных «%1»: %2").arg(path, lost),
                             K::ReadOnly);
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return fileFault(QStringLiteral("Файл «%1» повреждён или не является базой данных курса").arg(path),
                         K::NotADatabase);
    case SQLITE_CONSTRAINT:
    case SQLITE_MISMATCH:
    case SQLITE_TOOBIG:
        return DatabaseError(QStringLiteral("База данных «%1» не приняла значение: %2 (%3)").arg(path, engine, lost),
                             K::BadValue);
    default:
        // The prefix is 15 characters, so mid(15) is the table name.
        if (engine.startsWith(QLatin1String("no such table: ")))
            return DatabaseError(QStringLiteral("В базе данных «%1» нет таблицы «%2»").arg(path, engine.mid(15)),
                                 K::Schema);
        // " has no column named " is 21 characters. at > 0 requires the table name before it.
        if (const qsizetype at = engine.indexOf(QLatin1String(" has no column named ")); at > 0)
            return DatabaseError(QStringLiteral("В базе данных «%1» нет поля «%2» (в «%3»)")
                                     .arg(path, engine.mid(at + 21), what),
                                 K::Schema);
        // The prefix is 16 characters, so mid(16) is the column name.
        if (engine.startsWith(QLatin1String("no such column: ")))
            return DatabaseError(QStringLiteral("В базе данных «%1» нет поля «%2» (в «%3»)")
                                     .arg(path, engine.mid(16), what),
                                 K::Schema);
        // Anything unrecognised keeps the engine's own text.
        return DatabaseError(QStringLiteral("Ошибка базы данных «%1» в «%2»: %3").arg(path, what, engine));
    }
}
