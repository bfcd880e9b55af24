/*
 * Decides what kind of file lies at a path from its first bytes, then opens it with the engine and
 * checks the database password before the object is handed out. The constructor calls
 * checkCourseFileKind first. It then opens the handle without the engine's per-call mutex and
 * reads the salt, the hash and the server address in one query. On any throw it closes the handle,
 * so a failed construction leaves nothing open. After release the caller owns the handle, and the
 * destructor closes a null pointer, which the engine ignores.
 */
#include "platform/db/sqlite/CourseFile.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/DatabasePassword.h"
#include "platform/db/sqlite/SqliteErrors.h"
#include "platform/db/sqlite/SqliteStatement.h"
#include <QFile>
#include <QFileInfo>
#include <utility>

namespace {
// Key of the metadata row that holds the server address; it is read in the same query as the
// password rows.
const QLatin1String kServerKey("server");
}

void checkCourseFileKind(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        throw DatabaseError(QStringLiteral("Не найден файл базы данных «%1»").arg(path),
                            DatabaseError::Kind::FileMissing);
    QFile f(path);
    if (info.isDir() || !f.open(QIODevice::ReadOnly))
        throw DatabaseError(QStringLiteral("Не удалось прочитать файл базы данных «%1»").arg(path),
                            DatabaseError::Kind::NotADatabase);
    // The engine's header is 100 bytes. A shorter file gives a shorter head, fails both prefix
    // checks and ends as NotADatabase.
    const QByteArray head = f.read(100);
    // Jet and ACE files: 00 01 00 00, then the format's name at offset 4.
    if (head.startsWith(QByteArray("\x00\x01\x00\x00", 4))
        && (head.mid(4, 15) == "Standard Jet DB" || head.mid(4, 15) == "Standard ACE DB")) {
        throw DatabaseError(
            QStringLiteral("Файл «%1» — база данных Microsoft Access (Jet). Эта программа работает с "
                           "базой другого формата: преобразуйте файл командой courseshell-convert %2")
                .arg(path, info.fileName()),
            DatabaseError::Kind::JetFormat);
    }
    // Sixteen bytes, counting the terminating NUL of the header string.
    if (!head.startsWith(QByteArray("SQLite format 3\0", 16)))
        throw DatabaseError(QStringLiteral("Файл «%1» не является базой данных курса").arg(path),
                            DatabaseError::Kind::NotADatabase);
}

CourseFile::CourseFile(const QString& path, const QString& password, bool readOnly, int lockWaitMs) : path_(path)
{
    checkCourseFileKind(path_);
    // A connection is used by one thread only: no lock around every call
    // into the engine, which would cost a tenth of reading a large table.
    const int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
    // The engine may hand back a handle even when opening fails, and that handle still has to be
    // closed. db_ stays null only when the engine could not allocate one, which the next lines
    // handle.
    const int rc = sqlite3_open_v2(QFile::encodeName(path_).constData(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString text = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QStringLiteral("нет памяти");
        sqlite3_close_v2(std::exchange(db_, nullptr));
        throw DatabaseError(QStringLiteral("Не удалось открыть базу данных «%1»: %2").arg(path_, text));
    }
    // Extended codes let sqliteError tell apart SQLITE_READONLY_DBMOVED and SQLITE_IOERR_WRITE;
    // masking with 0xff elsewhere recovers the primary code.
    sqlite3_extended_result_codes(db_, 1);
    // Reading the metadata then waits up to lockWaitMs for a writer instead of failing at once
    // with SQLITE_BUSY.
    sqlite3_busy_timeout(db_, lockWaitMs);
    try {
        PasswordRecord stored;
        bool found = false;
        SqliteStatement st(db_, QStringLiteral("SELECT key, value FROM %1 WHERE key IN "
                                               "('password_salt', 'password_hash', '%2')")
                                    .arg(QLatin1String(kMetaTable), kServerKey));
        if (st.ok()) {
            int step;
            while ((step = st.step()) == SQLITE_ROW) {
                // The server row does not set `found`. A file that holds only an address therefore
                // counts as having no password record.
                if (st.text(0) == kServerKey) {
                    address_ = st.text(1);
                    continue;
                }
                if (st.text(0) == QLatin1String("password_salt"))
                    stored.salt = st.text(1);
                else
                    stored.hash = st.text(1);
                found = true;
            }
            // A stop other than SQLITE_DONE is a read failure, such as a lock still held after the
            // wait.
            if (step != SQLITE_DONE)
                throw sqliteError(db_, step, path_, lockWaitMs, QString::fromLatin1(kMetaTable), false);
        } else if ((st.prepareCode() & 0xff) != SQLITE_ERROR) {
            // No metadata table is no password record; anything else is a
            // file the engine cannot read.
            throw sqliteError(db_, st.prepareCode(), path_, lockWaitMs, QString::fromLatin1(kMetaTable), false);
        }
        // With no record, an empty password opens the file and "x" gives WrongPassword.
        const bool matches = found ? passwordMatches(stored, password) : password.isEmpty();
        if (!matches)
            throw DatabaseError(QStringLiteral("Неверный пароль базы данных «%1»").arg(path_),
                                DatabaseError::Kind::WrongPassword);
    } catch (...) {
        // A constructor that throws gets no destructor call, so the handle must be closed here
        // before rethrowing.
        sqlite3_close_v2(std::exchange(db_, nullptr));
        throw;
    }
}

CourseFile::~CourseFile()
{
    sqlite3_close_v2(db_);
}

sqlite3* CourseFile::release()
{
    return std::exchange(db_, nullptr);
}
