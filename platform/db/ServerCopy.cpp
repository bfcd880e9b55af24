/*
 * Copies every course table from a SQLite file into an empty PostgreSQL database, and writes a
 * local database file that records a server address. copyCourseToServer first refuses a target
 * that already holds any course table. Inside one BEGIN it then runs the server's shared SQL
 * script, creates each table, copies its rows as bound text parameters, moves each counter past
 * the largest copied value and checks the row count. It commits only after every table passes. Any
 * failure rolls the whole copy back and rethrows the error, and hasTable lets an optional table be
 * absent from the source.
 */
#include "platform/db/ServerCopy.h"
#include "platform/db/CourseSchema.h"
#include "platform/db/DatabaseFile.h"
#include "platform/db/DatabasePassword.h"
#include "platform/db/PgSession.h"
#include "platform/db/ServerSchema.h"
#include "platform/db/SqliteStatement.h"

// The key under which writeServerAddressFile stores the address URI in the meta table.
const char* const kServerAddressKey = "server";

namespace {

// Whether the SQLite file has a table of this name, ignoring letter case; a statement that fails
// to prepare counts as no table.
bool hasTable(sqlite3* db, const QString& table)
{
    SqliteStatement st(db, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"));
    st.bind(1, table);
    return st.ok() && st.step() == SQLITE_ROW;
}

} // namespace

QMap<QString, int> copyCourseToServer(sqlite3* source, const QString& sourceName, PgSession& target)
{
    using K = DatabaseError::Kind;
    const QString server = target.address().displayName();
    QStringList present;
    {
        QStringList names;
        for (const CourseTable& t : courseTables())
            names << t.name;
        // One query finds which course tables already exist on the server: the names travel as a
        // single comma-joined parameter that the server lowercases and splits, so a table stored
        // as "Marks" still matches "marks".
        const PgResult r = target.exec(QStringLiteral("SELECT table_name FROM information_schema.tables "
                                                      "WHERE table_schema = current_schema() "
                                                      "AND lower(table_name) = ANY (string_to_array(lower($1), ','))"),
                                       {names.join(QLatin1Char(','))});
        for (int i = 0; i < r.rows(); ++i)
            present << r.text(i, 0);
    }
    // Any course table already on the server stops the copy before anything is written, and the
    // error lists every one found.
    if (!present.isEmpty())
        throw DatabaseError(QStringLiteral("База данных «%1» на сервере не пуста: в ней уже есть таблицы %2")
                                .arg(server, present.join(QStringLiteral(", "))),
                            K::Schema);
    QMap<QString, int> counts;
    // Every create and insert runs in one transaction, so a failure partway leaves no partial
    // tables or rows on the server.
    target.exec(QStringLiteral("BEGIN"));
    try {
        target.execScript(serverCIntSql());
        for (const CourseTable& t : courseTables()) {
            target.exec(createServerTableSql(t));
            QStringList names, marks;
            for (const FieldDef& f : t.fields) {
                names << serverQuoted(f.name);
                // Placeholders are numbered from 1 in field order: three fields give $1, $2, $3,
                // matching the values list filled below.
                marks << QStringLiteral("$%1").arg(marks.size() + 1);
            }
            QStringList sourceNames;
            for (const FieldDef& f : t.fields)
                sourceNames << quoteIdentifier(f.name);
            // A table the course may lack is made on the server all the same.
            if (t.optional && !hasTable(source, t.name)) {
                // The table was already created above, so it stays on the server, empty, with a
                // count of zero and no row check.
                counts.insert(t.name, 0);
                continue;
            }
            SqliteStatement st(source, QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid")
                                           .arg(sourceNames.join(QStringLiteral(", ")), quoteIdentifier(t.name)));
            // A source that lacks the table or one of its fields fails to prepare; the copy stops
            // as a schema error naming the source and SQLite's message.
            if (!st.ok())
                throw DatabaseError(QStringLiteral("В базе данных «%1» нет таблицы «%2» или её полей: %3")
                                        .arg(sourceName, t.name, QString::fromUtf8(sqlite3_errmsg(source))),
                                    K::Schema);
            const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                       .arg(serverQuoted(t.name), names.join(QStringLiteral(", ")),
                                            marks.join(QStringLiteral(", ")));
            int rows = 0, rc;
            QVariantList values(t.fields.size());
            while ((rc = st.step()) == SQLITE_ROW) {
                for (int i = 0; i < t.fields.size(); ++i)
                    values[i] = st.isNull(i) ? QVariant() : QVariant(st.text(i));
                target.exec(insert, values, t.name, true);
                ++rows;
            }
            // A step that ends with anything but SQLITE_DONE is a read error, which the catch
            // below turns into a rollback of the whole copy.
            if (rc != SQLITE_DONE)
                throw DatabaseError(QStringLiteral("Не удалось прочитать таблицу «%1» базы данных «%2»: %3")
                                        .arg(t.name, sourceName, QString::fromUtf8(sqlite3_errmsg(source))));
            // New codes continue after the largest copied.
            for (const FieldDef& f : t.fields)
                if (f.kind == FieldKind::AutoInc)
                    target.exec(QStringLiteral("SELECT setval(pg_get_serial_sequence($1, $2), "
                                               "coalesce((SELECT max(%1) FROM %2), 0) + 1, false)")
                                    .arg(serverQuoted(f.name), serverQuoted(t.name)),
                                {serverQuoted(t.name), f.name}, t.name, true);
            // The server's count must equal the rows sent from this table; a mismatch rolls back
            // every table.
            const PgResult n = target.exec(QStringLiteral("SELECT count(*) FROM %1").arg(serverQuoted(t.name)));
            if (n.text(0, 0).toInt() != rows)
                throw DatabaseError(QStringLiteral("На сервере «%1» в таблице «%2» %3 строк вместо %4")
                                        .arg(server, t.name, n.text(0, 0))
                                        .arg(rows));
            counts.insert(t.name, rows);
        }
        target.exec(QStringLiteral("COMMIT"));
    } catch (...) {
        // A ROLLBACK that itself fails with DatabaseError is swallowed so that the error which
        // stopped the copy is the one rethrown.
        try {
            target.exec(QStringLiteral("ROLLBACK"));
        } catch (const DatabaseError&) {
            // A lost connection has rolled back by itself.
        }
        throw;
    }
    return counts;
}

// Creates the local database file through writeDatabaseFile with a meta table holding one row: the
// server address key and the address as a URI.
void writeServerAddressFile(const QString& path, const ServerAddress& address, const QString& password)
{
    QString uri = address.toUri();
    // The URI is placed inside a SQL string literal, so each single quote is doubled: a'b becomes
    // a''b.
    uri.replace(QLatin1Char('\''), QStringLiteral("''"));
    writeDatabaseFile(path,
                      QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (key TEXT PRIMARY KEY, value TEXT NOT NULL);\n"
                                     "INSERT INTO %1 VALUES ('%2', '%3');\n")
                          .arg(QLatin1String(kMetaTable), QLatin1String(kServerAddressKey), uri),
                      password);
}
