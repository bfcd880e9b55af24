/*
 * Reads and stores dataset rows on a PostgreSQL server through the connection's PgSession, with
 * the hidden row-identity column standing in for SQLite's rowid. checkServerTableFields reads a
 * table's columns from the system catalog and checks them against the expected fields plus that
 * identity column. readServerSnapshot uses it to read a whole table, or translates a query and,
 * when every field comes from one table, rewrites it to carry that table's identity so edits can
 * be stored back. The update and insert functions send one bound statement and record through
 * noteUndo a statement that takes the change back; deleteServerRow only sends its statement.
 */
#include "platform/db/ServerRows.h"
#include "platform/db/DbConnection.h"
#include "platform/db/PgSession.h"
#include "platform/db/ServerSchema.h"
#include "platform/db/StoredDateTime.h"
#include "platform/db/TableCheck.h"
#include <algorithm>

namespace {

using K = DatabaseError::Kind;

// The identity column's name, quoted for use in server statements.
QString rowColumn()
{
    return serverQuoted(QString::fromLatin1(kServerRowColumn));
}

// Whether a server type, as format_type prints it, suits a field kind. An AutoInc field also needs
// `counter`, which is true for an identity column or one whose default calls nextval. For example,
// "character varying(40)" fits Text, and "bigint" without a counter fits Integer but not AutoInc.
bool typeFits(FieldKind kind, const QString& type, bool counter)
{
    switch (kind) {
    case FieldKind::Text:
        return type.startsWith(QLatin1String("character")) || type == QLatin1String("text");
    case FieldKind::AutoInc:
        return (type == QLatin1String("integer") || type == QLatin1String("bigint")) && counter;
    case FieldKind::Integer:
        return type == QLatin1String("integer") || type == QLatin1String("bigint") || type == QLatin1String("smallint");
    case FieldKind::DateTime:
        return type.startsWith(QLatin1String("timestamp")) || type == QLatin1String("date");
    }
    return false;
}

// A value as the field's kind reads it; a stored date that is no date stays
// its text, as on the file.
QVariant valueOf(const PgResult& r, int row, int column, FieldKind kind)
{
    // A SQL NULL reads as a null QVariant for every kind, before any conversion.
    if (r.isNull(row, column))
        return {};
    const QString t = r.text(row, column);
    switch (kind) {
    case FieldKind::Text:
        return t;
    case FieldKind::AutoInc:
    case FieldKind::Integer:
        return t.toInt();
    case FieldKind::DateTime: {
        const QDateTime d = parseStoredDateTime(t);
        return d.isValid() ? QVariant(d) : QVariant(t);
    }
    }
    return {};
}

// The connection's server session; a connection without one, such as a file connection, gets a
// state-kind DatabaseError.
PgSession& sessionOf(DbConnection& c)
{
    PgSession* s = c.server();
    if (!s)
        throw DatabaseError(QStringLiteral("Нет соединения с сервером базы данных"), K::State);
    return *s;
}

} // namespace

QString checkServerTableFields(DbConnection& c, const QString& table, const QList<FieldDef>& fields)
{
    // The catalog query returns one row per live column of every table, partitioned table or view
    // in the current schema whose name matches regardless of case. The ORDER BY puts an exact-case
    // match first, so its name is taken as the stored one.
    PgSession& s = sessionOf(c);
    // The catalog, not information_schema: a table the role may not read
    // is still found, and reading it then says so.
    const PgResult r = s.exec(QStringLiteral("SELECT c.relname, a.attname, format_type(a.atttypid, a.atttypmod), "
                                             "a.attidentity <> '', coalesce(pg_get_expr(d.adbin, d.adrelid), '') "
                                             "FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                                             "JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 "
                                             "AND NOT a.attisdropped "
                                             "LEFT JOIN pg_attrdef d ON d.adrelid = c.oid AND d.adnum = a.attnum "
                                             "WHERE n.nspname = current_schema() AND c.relkind IN ('r', 'p', 'v') "
                                             "AND lower(c.relname) = lower($1) ORDER BY c.relname = $1 DESC, a.attnum"),
                              {table}, table);
    // When no table matches, `stored` stays empty and checkColumns is given no columns.
    const QString stored = r.rows() ? r.text(0, 0) : QString();
    QList<TableColumn> columns;
    // Only the columns of the first-ranked table are kept, in column order, so two tables
    // differing only in letter case are never mixed.
    for (int i = 0; i < r.rows(); ++i)
        if (r.text(i, 0) == stored)
            columns.append({r.text(i, 1), r.text(i, 2),
                            r.text(i, 3) == QLatin1String("t") || r.text(i, 4).startsWith(QLatin1String("nextval("))});
    QList<FieldDef> wanted = fields;
    // The identity column is required as an AutoInc field, so a table whose column of that name is
    // no counter fails the check.
    wanted.append(FieldDef(QString::fromLatin1(kServerRowColumn), FieldKind::AutoInc));
    checkColumns(c.databaseName(), table, columns, wanted, typeFits);
    return stored;
}

QString readServerSnapshot(DbConnection& c, const SnapshotSource& source, const QList<FieldDef>& fields,
                           SnapshotRows& out)
{
    PgSession& s = sessionOf(c);
    QString text, base;
    // Maps each field to its result column; -1 means not yet found.
    std::vector<int> columnOf(size_t(fields.size()), -1);
    bool withRowid = false;
    if (!source.table.isEmpty()) {
        base = checkServerTableFields(c, source.table, fields);
        // The identity comes first and the fields follow in order, so field i is column i+1, and
        // ordering by the identity gives stored order.
        QStringList names{rowColumn()};
        for (int i = 0; i < fields.size(); ++i) {
            names.append(serverQuoted(fields[i].name));
            columnOf[size_t(i)] = i + 1;
        }
        text = QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                   .arg(names.join(QStringLiteral(", ")), serverQuoted(base), rowColumn());
        withRowid = true;
    } else {
        text = translateQueryForServer(source.sql);
        const QList<PgSession::Column> columns = s.describe(text, source.name);
        QString origin;
        bool oneTable = true;
        for (int i = 0; i < fields.size(); ++i) {
            // If several result columns match a field regardless of case, the last one wins.
            for (int col = 0; col < columns.size(); ++col)
                if (columns[col].name.compare(fields[i].name, Qt::CaseInsensitive) == 0)
                    columnOf[size_t(i)] = col;
            const int col = columnOf[size_t(i)];
            if (col < 0)
                throw DatabaseError(QStringLiteral("Запрос к базе данных «%1» не возвращает поле «%2»")
                                        .arg(c.databaseName(), fields[i].name),
                                    K::Schema);
            const PgSession::Column& pc = columns[col];
            // oneTable stays true only while each field comes from a table column of the same name
            // and all of them come from one table.
            if (pc.table.isEmpty() || (!origin.isEmpty() && pc.table != origin)
                || pc.origin.compare(fields[i].name, Qt::CaseInsensitive) != 0)
                oneTable = false;
            origin = pc.table;
        }
        // A query over the columns of one table stores its edits in that
        // table: the rows carry its row identity in an extra first column.
        const QString trimmed = text.trimmed();
        // mid(6) skips the six letters of "select". A DISTINCT query is left read-only, since an
        // extra identity column would change which rows count as distinct.
        const QString afterSelect = trimmed.mid(6).trimmed();
        if (oneTable && !origin.isEmpty() && trimmed.left(6).compare(QLatin1String("select"), Qt::CaseInsensitive) == 0
            && !afterSelect.startsWith(QLatin1String("distinct"), Qt::CaseInsensitive)) {
            checkServerTableFields(c, origin, fields);
            // The quoted table and identity column are put in front of the select list: SELECT a,
            // b FROM t becomes SELECT t.identity,  a, b FROM t, with both names quoted.
            const QString withId = QStringLiteral("SELECT %1.%2, %3").arg(serverQuoted(origin), rowColumn(), trimmed.mid(6));
            try {
                // A trial describe checks that the server accepts the extra column. Any refusal
                // other than a lost connection keeps the original query and leaves it read-only.
                s.describe(withId, source.name);
                text = withId;
                withRowid = true;
                base = origin;
                // Each field moves one column to the right, behind the identity column.
                for (int& col : columnOf)
                    ++col;
            } catch (const DatabaseError& e) {
                if (e.kind() == K::Connection)
                    throw;
            }
        }
    }
    // A failed read names the base table when there is one, otherwise the source.
    const PgResult r = s.exec(text, {}, base.isEmpty() ? source.name : base);
    QVariantList values(fields.size());
    for (int row = 0; row < r.rows(); ++row) {
        for (int i = 0; i < fields.size(); ++i)
            values[i] = valueOf(r, row, columnOf[size_t(i)], fields[i].kind);
        // Rows of a read-only query carry identity 0.
        out.append(withRowid ? r.text(row, 0).toLongLong() : 0, values);
    }
    return base;
}

void updateServerRow(const RowTarget& target, const QList<FieldDef>& fields, const std::vector<int>& changed,
                     const QVariantList& values, qint64 rowid, const QVariantList& read)
{
    PgSession& s = sessionOf(*target.connection);
    // Optimistic locking: a text column changed here must still hold what
    // was read, or someone else's edit of it would be lost.
    QStringList sets, checks;
    QVariantList params;
    // Parameters are numbered in order: SET values first, then the identity, then the read values
    // of text fields. For changed {2, 5} with field 5 text: $1 and $2 are the new values, $3 is
    // the identity and $4 is the old text of field 5.
    for (int i : changed) {
        params.append(values[i]);
        sets.append(QStringLiteral("%1 = $%2").arg(serverQuoted(fields[i].name)).arg(params.size()));
    }
    params.append(rowid);
    const QString where = QStringLiteral("%1 = $%2").arg(rowColumn()).arg(params.size());
    for (int i : changed) {
        // Only text fields are compared with what was read; other kinds are overwritten unchecked.
        if (fields[i].kind != FieldKind::Text)
            continue;
        params.append(read[i]);
        // IS NOT DISTINCT FROM treats two NULLs as equal, so a field read as null still matches.
        // The ::text cast gives the untyped parameter a type.
        checks.append(QStringLiteral(" AND %1 IS NOT DISTINCT FROM $%2::text").arg(serverQuoted(fields[i].name)).arg(params.size()));
    }
    const PgResult r = s.exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3%4")
                                  .arg(serverQuoted(target.table), sets.join(QStringLiteral(", ")), where,
                                       checks.join(QString())),
                              params, target.name, true);
    // No row affected means that the row is gone or a checked text changed since it was read, and
    // the edit is refused.
    if (r.affected() == 0)
        throw rowChangedMeanwhile(target);
    // Taken back, the fields hold again what was read, unless someone has
    // changed them since.
    QStringList undoSets, undoChecks;
    // The undo statement uses $1 for the identity, then a pair for each changed field: the old
    // value to restore and the new value that must still be there. Two fields f and g give SET f =
    // $2, g = $4 WHERE identity = $1 AND f IS NOT DISTINCT FROM $3 AND g IS NOT DISTINCT FROM $5.
    QVariantList undoParams{rowid};
    for (int i : changed) {
        undoParams.append(read[i]);
        undoSets.append(QStringLiteral("%1 = $%2").arg(serverQuoted(fields[i].name)).arg(undoParams.size()));
        undoParams.append(values[i]);
        undoChecks.append(QStringLiteral(" AND %1 IS NOT DISTINCT FROM $%2").arg(serverQuoted(fields[i].name)).arg(undoParams.size()));
    }
    s.noteUndo(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = $1%4")
                   .arg(serverQuoted(target.table), undoSets.join(QStringLiteral(", ")), rowColumn(),
                        undoChecks.join(QString())),
               undoParams);
}

// Only the changed fields are named, so the others take their server defaults; with none changed
// the row is inserted with DEFAULT VALUES.
qint64 insertServerRow(const RowTarget& target, const QList<FieldDef>& fields, const std::vector<int>& changed,
                       const QVariantList& values, QVariantList& stored)
{
    PgSession& s = sessionOf(*target.connection);
    // RETURNING lists the identity first, so column 0 is the new identity and field i comes back
    // in column i+1.
    QStringList names, marks, all{rowColumn()};
    QVariantList params;
    for (int i : changed) {
        names.append(serverQuoted(fields[i].name));
        params.append(values[i]);
        marks.append(QStringLiteral("$%1").arg(params.size()));
    }
    for (const FieldDef& f : fields)
        all.append(serverQuoted(f.name));
    const QString table = serverQuoted(target.table);
    const QString head = names.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table)
                                         : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                               .arg(table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    // The row as the server stored it, with the counter it gave.
    const PgResult r = s.exec(head + QStringLiteral(" RETURNING ") + all.join(QStringLiteral(", ")), params,
                              target.name, true);
    QVariantList row;
    // `stored` receives every field as the server stored it, including defaults and counters.
    for (int i = 0; i < fields.size(); ++i)
        row.append(valueOf(r, 0, i + 1, fields[i].kind));
    stored = row;
    const qint64 rowid = r.text(0, 0).toLongLong();
    // Taking the insert back deletes the new row by its identity.
    s.noteUndo(QStringLiteral("DELETE FROM %1 WHERE %2 = $1").arg(table, rowColumn()), {rowid});
    return rowid;
}

void deleteServerRow(const RowTarget& target, qint64 rowid)
{
    // The row is deleted by identity alone, with no check of its values.
    sessionOf(*target.connection)
        .exec(QStringLiteral("DELETE FROM %1 WHERE %2 = $1").arg(serverQuoted(target.table), rowColumn()), {rowid},
              target.name, true);
}
