#include "platform/db/SnapshotReader.h"
#include "platform/db/DbConnection.h"
#include "platform/db/Engine.h"
#include "platform/db/StoredDateTime.h"
#include "platform/db/TableCheck.h"

namespace {

using K = DatabaseError::Kind;

// The statement that reads the rows, with the statement column of each
// field, and whether the first column is the base table's row identity.
struct RowQuery {
    QString text;
    std::vector<int> columnOf;
    bool withIdentity = false;
    QString baseTable;
};

RowQuery tableQuery(Engine& engine, const QString& table, const QList<FieldDef>& fields)
{
    RowQuery q;
    q.baseTable = checkTableFields(engine, table, fields);
    QStringList names{engine.rowIdentity()};
    for (int i = 0; i < fields.size(); ++i) {
        names.append(quoteIdentifier(fields[i].name));
        q.columnOf.push_back(i + 1);
    }
    q.text = QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                 .arg(names.join(QStringLiteral(", ")), quoteIdentifier(q.baseTable), engine.rowIdentity());
    q.withIdentity = true;
    return q;
}

RowQuery queryOverColumns(Engine& engine, const QString& declared, const QList<FieldDef>& fields,
                          const QString& what)
{
    RowQuery q;
    q.text = engine.dialect(declared);
    const QList<QueryColumn> columns = engine.describe(q.text, what);
    q.columnOf.assign(size_t(fields.size()), -1);
    QString origin;
    bool oneTable = true;
    for (int i = 0; i < fields.size(); ++i) {
        for (int col = 0; col < columns.size(); ++col)
            if (columns[col].name.compare(fields[i].name, Qt::CaseInsensitive) == 0)
                q.columnOf[size_t(i)] = col;
        const int col = q.columnOf[size_t(i)];
        if (col < 0)
            throw DatabaseError(QStringLiteral("Запрос к базе данных «%1» не возвращает поле «%2»")
                                    .arg(engine.databaseName(), fields[i].name),
                                K::Schema);
        const QueryColumn& c = columns[col];
        if (c.table.isEmpty() || (!origin.isEmpty() && c.table != origin)
            || c.origin.compare(fields[i].name, Qt::CaseInsensitive) != 0)
            oneTable = false;
        origin = c.table;
    }
    // A query over the columns of one table stores its edits in that
    // table: the rows carry the table's row identity in an extra first
    // column.
    if (!oneTable || origin.isEmpty())
        return q;
    const QString trimmed = q.text.trimmed();
    const QString afterSelect = trimmed.mid(6).trimmed();
    if (trimmed.left(6).compare(QLatin1String("select"), Qt::CaseInsensitive) != 0
        || afterSelect.startsWith(QLatin1String("distinct"), Qt::CaseInsensitive))
        return q;
    checkTableFields(engine, origin, fields);
    const QString withIdentity =
        QStringLiteral("SELECT %1.%2, %3").arg(quoteIdentifier(origin), engine.rowIdentity(), trimmed.mid(6));
    try {
        engine.describe(withIdentity, what);
    } catch (const DatabaseError& e) {
        // Not every query takes the extra column (a GROUP BY): it stays
        // read-only. A lost connection is not such a query.
        if (e.kind() == K::Connection)
            throw;
        return q;
    }
    q.text = withIdentity;
    q.withIdentity = true;
    q.baseTable = origin;
    for (int& col : q.columnOf)
        ++col;
    return q;
}

} // namespace

QVariant readColumn(const EngineRows& rows, int column, FieldKind kind)
{
    if (rows.isNull(column))
        return {};
    switch (kind) {
    case FieldKind::Text:
        return rows.text(column);
    case FieldKind::AutoInc:
    case FieldKind::Integer:
        return int(rows.integer(column));
    case FieldKind::DateTime: {
        const QString t = rows.text(column);
        const QDateTime d = parseStoredDateTime(t);
        return d.isValid() ? QVariant(d) : QVariant(t);
    }
    }
    return {};
}

namespace {

RowQuery rowQuery(Engine& engine, const SnapshotSource& source, const QList<FieldDef>& fields)
{
    return source.table.isEmpty() ? queryOverColumns(engine, source.sql, fields, source.name)
                                  : tableQuery(engine, source.table, fields);
}

// What a failed read names: the table its rows are stored in, or the source.
QString named(const RowQuery& q, const SnapshotSource& source)
{
    return q.baseTable.isEmpty() ? source.name : q.baseTable;
}

} // namespace

QString checkSnapshot(Engine& engine, const SnapshotSource& source, const QList<FieldDef>& fields)
{
    const RowQuery q = rowQuery(engine, source, fields);
    // A query fails its opening on a row it cannot order, as its read would:
    // only the rows wait for the first look.
    if (source.table.isEmpty())
        engine.runToFirstRow(q.text, named(q, source));
    return q.baseTable;
}

QString readSnapshot(Engine& engine, const SnapshotSource& source, const QList<FieldDef>& fields, SnapshotRows& out)
{
    const RowQuery q = rowQuery(engine, source, fields);
    const std::unique_ptr<EngineRows> rows =
        engine.query(q.text, {}, named(q, source));
    // Texts and the usual stored dates go from the engine's bytes straight
    // into the packed rows: a large table costs no string or date object per
    // value on the way.
    while (rows->next()) {
        out.appendRow(q.withIdentity ? rows->integer(0) : 0);
        for (int i = 0; i < fields.size(); ++i) {
            const int column = q.columnOf[size_t(i)];
            if (rows->isNull(column))
                continue;
            qint64 day;
            int msecs;
            if (fields[i].kind == FieldKind::Text)
                out.setLastText(i, rows->utf8(column));
            else if (fields[i].kind == FieldKind::DateTime && parseStoredSeconds(rows->utf8(column), day, msecs))
                out.setLastStoredDateTime(i, day, msecs);
            else
                out.setLast(i, readColumn(*rows, column, fields[i].kind));
        }
    }
    return q.baseTable;
}

QString readSnapshot(DbConnection& connection, const SnapshotSource& source, const QList<FieldDef>& fields,
                     SnapshotRows& out)
{
    connection.open();
    return readSnapshot(*connection.engine(), source, fields, out);
}
