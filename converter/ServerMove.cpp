/*
 * Moves a course's database between its local SQLite file and a PostgreSQL server, in either
 * direction. Each move builds the new Base.mdb in a private temporary folder beside the course
 * file and fills it. replaceKeeping then keeps the former file under a kept path and renames the
 * new one into place. Going to the server, the new file holds only the server address and the
 * tables are copied before the swap. Coming back, rows are read in one server snapshot and
 * inserted in one SQLite transaction.
 */
#include "converter/ServerMove.h"
#include "converter/Conversion.h"
#include "platform/core/ConnectionString.h"
#include "platform/core/SafeFileWrite.h"
#include "platform/db/CourseSchema.h"
#include "platform/db/DatabaseFile.h"
#include "platform/db/DatabasePassword.h"
#include "platform/db/pg/PgSession.h"
#include "platform/db/pg/ServerCopy.h"
#include "platform/db/pg/ServerSchema.h"
#include "platform/db/sqlite/CourseFile.h"
#include "platform/db/sqlite/SqliteEngine.h"
#include "platform/db/sqlite/SqliteStatement.h"
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

QString coursePassword()
{
    // The course connection string's password opens the course file and also serves as the server
    // login password.
    return ConnectionString(kCourseConnectionString).value(QStringLiteral("Jet OLEDB:Database Password"));
}

// Puts `ready` in the place of `database`, the former kept under `kept`
// (a hard link, so the former bytes stay untouched). Throws and leaves the
// folder as it was when it cannot.
void replaceKeeping(const QString& database, const QString& ready, const QString& kept)
{
    const QByteArray from = QFile::encodeName(database), to = QFile::encodeName(kept);
    // A hard link can fail, for example across file systems; a copy is then made instead, and the
    // error is raised only if both fail.
    if (::link(from.constData(), to.constData()) != 0 && !QFile::copy(database, kept))
        throw ShellError(QStringLiteral("Не удаётся сохранить %1 как %2: %3")
                             .arg(database, kept, QString::fromLocal8Bit(std::strerror(errno))));
    // If the rename fails, the kept name is removed, leaving the untouched course file as the only
    // copy.
    if (::rename(QFile::encodeName(ready).constData(), from.constData()) != 0) {
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(kept);
        throw ShellError(QStringLiteral("Не удаётся заменить %1: %2").arg(database, why));
    }
}

// A file being made in a folder beside `database` that only we may enter
// (the engine opens the file and its journal by name, and in a course folder
// any user may put a name there first); removed with the folder unless taken.
QString readyPathIn(const QTemporaryDir& building, const QString& database)
{
    if (!building.isValid())
        throw ShellError(QStringLiteral("Не удаётся создать временную папку рядом с %1: %2")
                             .arg(database, building.errorString()));
    // Inside the temporary folder the file keeps the course file's own name.
    return building.filePath(QFileInfo(database).fileName());
}

} // namespace

ServerMoveResult moveCourseToServer(const QString& database, const ServerAddress& address)
{
    CourseFile file(database, coursePassword(), true);
    const QString already = file.serverAddress();
    // A file that already holds a server address points at a server, so moving it again is
    // refused.
    if (!already.isEmpty())
        throw DatabaseError(QStringLiteral("База данных курса %1 уже на сервере «%2»")
                                .arg(database, ServerAddress::fromUri(already).displayName()));
    ServerMoveResult result;
    result.database = QFileInfo(database).absoluteFilePath();
    result.kept = keptPathFor(database, QStringLiteral("sqlite"));
    if (QFileInfo::exists(result.kept))
        throw ShellError(QStringLiteral("Файл %1 уже есть: уберите его или переименуйте").arg(result.kept));
    // The address file first, so that nothing remains to fail once the
    // server holds the course but the rename.
    const QTemporaryDir building(privateFolderPatternBeside(database));
    // The temporary folder is removed when building goes out of scope, and so is ready if it was
    // never renamed away.
    const QString ready = readyPathIn(building, database);
    writeServerAddressFile(ready, address, coursePassword());
    // The address file takes the course file's permissions, because it will replace that file.
    QFile::setPermissions(ready, QFile::permissions(database));
    PgSession server(address);
    try {
        server.connect(coursePassword());
        // The engine is built on the handle released from file, so the rows are read through the
        // already opened course file.
        SqliteEngine source(file.release(), database, 0);
        result.rows = copyCourseToServer(source, server);
    } catch (...) {
        QFile::remove(ready);
        throw;
    }
    try {
        replaceKeeping(database, ready, result.kept);
    } catch (...) {
        QFile::remove(ready);
        // The folder stays as it was: so does the server.
        try {
            // The same table and function drops as the lab rollback, without the workstation
            // schemas, which do not exist yet at this point.
            QStringList names;
            for (const CourseTable& t : courseTables())
                names << quoteIdentifier(t.name);
            server.execScript(QStringLiteral("DROP TABLE %1; DROP FUNCTION cint(text); DROP FUNCTION cint(double precision)")
                            .arg(names.join(QStringLiteral(", "))));
        } catch (const DatabaseError&) {
        }
        throw;
    }
    return result;
}

ServerMoveResult moveCourseFromServer(const QString& database)
{
    const QString uri = CourseFile(database, coursePassword(), true).serverAddress();
    if (uri.isEmpty())
        throw DatabaseError(QStringLiteral("База данных курса %1 не на сервере: в файле её таблицы").arg(database));
    ServerMoveResult result;
    result.database = QFileInfo(database).absoluteFilePath();
    // The kept server-address file gets the "server" suffix, so it cannot collide with the
    // "sqlite" copy kept when the course went to the server.
    result.kept = keptPathFor(database, QStringLiteral("server"));
    if (QFileInfo::exists(result.kept))
        throw ShellError(QStringLiteral("Файл %1 уже есть: уберите его или переименуйте").arg(result.kept));
    PgSession server(ServerAddress::fromUri(uri));
    server.connect(coursePassword());
    const QTemporaryDir building(privateFolderPatternBeside(database));
    const QString ready = readyPathIn(building, database);
    try {
        // An empty course database is written with the course password first, then opened
        // read-write for the inserts.
        writeCourseDatabaseFile(ready, QString(), coursePassword());
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(QFile::encodeName(ready).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            sqlite3_close(db);
            throw ShellError(QStringLiteral("Не удалось создать %1").arg(ready));
        }
        // Builds the error from SQLite's message and closes the handle, so each throw through it
        // releases db.
        const auto fail = [&](const QString& what) {
            const QString why = QString::fromUtf8(sqlite3_errmsg(db));
            sqlite3_close(db);
            return ShellError(QStringLiteral("Не удалось записать %1 в %2: %3").arg(what, ready, why));
        };
        if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
            throw fail(QStringLiteral("строки"));
        // One snapshot of the server for all three tables.
        server.beginReading();
        // Every table of courseTables gets an entry in result.rows, with 0 for an optional table
        // the server lacks.
        for (const CourseTable& t : courseTables()) {
            // A table the course may lack stays empty in the new file.
            if (t.optional
                && server.exec(QStringLiteral("SELECT 1 FROM pg_tables WHERE schemaname = current_schema() "
                                              "AND tablename = $1"),
                               {t.name}, t.name)
                           .rows()
                       == 0) {
                result.rows.insert(t.name, 0);
                continue;
            }
            QStringList names, marks, source;
            for (const FieldDef& f : t.fields) {
                names << quoteIdentifier(f.name);
                marks << QStringLiteral("?");
                source << quoteIdentifier(f.name);
            }
            // The server row column is used only for ordering, so rows arrive in their server
            // order and the column itself is not copied.
            const PgResult rows = server.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                                                  .arg(source.join(QStringLiteral(", ")), quoteIdentifier(t.name),
                                                       quoteIdentifier(QString::fromLatin1(kServerRowColumn))),
                                              {}, t.name);
            SqliteStatement insert(db, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                           .arg(quoteIdentifier(t.name), names.join(QStringLiteral(", ")),
                                                marks.join(QStringLiteral(", "))));
            if (!insert.ok())
                throw fail(t.name);
            for (int r = 0; r < rows.rows(); ++r) {
                for (int c = 0; c < t.fields.size(); ++c)
                    insert.bind(c + 1, rows.isNull(r, c) ? QVariant() : QVariant(rows.text(r, c)));
                if (insert.step() != SQLITE_DONE)
                    throw fail(t.name);
                // Resetting lets the one prepared statement serve every row.
                sqlite3_reset(insert.get());
            }
            result.rows.insert(t.name, rows.rows());
        }
        // The snapshot ends before COMMIT; a failed commit still reaches fail, which closes db.
        server.endReading();
        if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            throw fail(QStringLiteral("строки"));
        sqlite3_close(db);
        // The new file takes the former file's permissions before it replaces that file.
        QFile::setPermissions(ready, QFile::permissions(database));
        replaceKeeping(database, ready, result.kept);
    } catch (...) {
        // Any failure removes the partly built file; the course file and the server are left
        // untouched.
        QFile::remove(ready);
        throw;
    }
    return result;
}
