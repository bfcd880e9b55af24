#include "platform/db/pg/ServerCopy.h"
#include "platform/db/CourseSchema.h"
#include "platform/db/DatabaseFile.h"
#include "platform/db/DatabasePassword.h"
#include "platform/db/pg/PgSession.h"
#include "platform/db/pg/ServerSchema.h"
#include "platform/db/Engine.h"

const char* const kServerAddressKey = "server";

QMap<QString, int> copyCourseToServer(Engine& source, PgSession& target)
{
    using K = DatabaseError::Kind;
    const QString server = target.address().displayName();
    QStringList present;
    {
        QStringList names;
        for (const CourseTable& t : courseTables())
            names << t.name;
        const PgResult r = target.exec(QStringLiteral("SELECT table_name FROM information_schema.tables "
                                                      "WHERE table_schema = current_schema() "
                                                      "AND lower(table_name) = ANY (string_to_array(lower($1), ','))"),
                                       {names.join(QLatin1Char(','))});
        for (int i = 0; i < r.rows(); ++i)
            present << r.text(i, 0);
    }
    if (!present.isEmpty())
        throw DatabaseError(QStringLiteral("База данных «%1» на сервере не пуста: в ней уже есть таблицы %2")
                                .arg(server, present.join(QStringLiteral(", "))),
                            K::Schema);
    QMap<QString, int> counts;
    const QString what = QStringLiteral("перенос курса");
    target.begin(what);
    try {
        // Should the reply to the COMMIT be lost after all, and the server
        // have taken the course, the move is taken back: the converter will
        // have said it failed.
        QStringList created;
        for (const CourseTable& t : courseTables())
            created << quoteIdentifier(t.name);
        target.noteUndo(QStringLiteral("DROP TABLE IF EXISTS %1").arg(created.join(QStringLiteral(", "))), {});
        target.noteUndo(QStringLiteral("DROP FUNCTION IF EXISTS cint(text), cint(double precision)"), {});
        target.execScript(serverCIntSql());
        for (const CourseTable& t : courseTables()) {
            target.exec(createServerTableSql(t));
            QStringList names, marks;
            for (const FieldDef& f : t.fields) {
                names << quoteIdentifier(f.name);
                marks << QStringLiteral("$%1").arg(marks.size() + 1);
            }
            QStringList sourceNames;
            for (const FieldDef& f : t.fields)
                sourceNames << quoteIdentifier(f.name);
            // A table the course may lack is made on the server all the same.
            QString stored;
            if (t.optional && source.tableColumns(t.name, stored).isEmpty()) {
                counts.insert(t.name, 0);
                continue;
            }
            const std::unique_ptr<EngineRows> rowsRead =
                source.query(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                                 .arg(sourceNames.join(QStringLiteral(", ")), quoteIdentifier(t.name),
                                      source.rowIdentity()),
                             {}, t.name);
            const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                       .arg(quoteIdentifier(t.name), names.join(QStringLiteral(", ")),
                                            marks.join(QStringLiteral(", ")));
            int rows = 0;
            QVariantList values(t.fields.size());
            while (rowsRead->next()) {
                for (int i = 0; i < t.fields.size(); ++i)
                    values[i] = rowsRead->isNull(i) ? QVariant() : QVariant(rowsRead->text(i));
                target.exec(insert, values, t.name, true);
                ++rows;
            }
            // New codes continue after the largest copied.
            for (const FieldDef& f : t.fields)
                if (f.kind == FieldKind::AutoInc)
                    target.exec(QStringLiteral("SELECT setval(pg_get_serial_sequence($1, $2), "
                                               "coalesce((SELECT max(%1) FROM %2), 0) + 1, false)")
                                    .arg(quoteIdentifier(f.name), quoteIdentifier(t.name)),
                                {quoteIdentifier(t.name), f.name}, t.name, true);
            const PgResult n = target.exec(QStringLiteral("SELECT count(*) FROM %1").arg(quoteIdentifier(t.name)));
            if (n.text(0, 0).toInt() != rows)
                throw DatabaseError(QStringLiteral("На сервере «%1» в таблице «%2» %3 строк вместо %4")
                                        .arg(server, t.name, n.text(0, 0))
                                        .arg(rows));
            counts.insert(t.name, rows);
        }
    } catch (...) {
        target.rollback();
        throw;
    }
    target.commit(what);
    return counts;
}

void writeServerAddressFile(const QString& path, const ServerAddress& address, const QString& password)
{
    QString uri = address.toUri();
    uri.replace(QLatin1Char('\''), QStringLiteral("''"));
    writeDatabaseFile(path,
                      QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (key TEXT PRIMARY KEY, value TEXT NOT NULL);\n"
                                     "INSERT INTO %1 VALUES ('%2', '%3');\n")
                          .arg(QLatin1String(kMetaTable), QLatin1String(kServerAddressKey), uri),
                      password);
}
