#include "platform/db/SnapshotReader.h"
#include "platform/db/DbConnection.h"
#include "platform/db/ServerRows.h"
#include "platform/db/SqliteStatement.h"
#include "platform/db/StoredDateTime.h"
#include "platform/db/TableCheck.h"

namespace {

// The statement that reads the rows, with the statement column of each
// field, and whether the first column is the base table's rowid.
struct RowQuery {
    QString text;
    std::vector<int> columnOf;
    bool withRowid = false;
    QString baseTable;
};

RowQuery tableQuery(DbConnection& c, const QString& table, const QList<FieldDef>& fields)
{
    checkTableFields(c, table, fields);
    RowQuery q;
    QStringList names;
    for (int i = 0; i < fields.size(); ++i) {
        names.append(quoteIdentifier(fields[i].name));
        q.columnOf.push_back(i + 1);
    }
    q.text = QStringLiteral("SELECT rowid%1%2 FROM %3 ORDER BY rowid")
                 .arg(names.isEmpty() ? QString() : QStringLiteral(", "), names.join(QStringLiteral(", ")),
                      quoteIdentifier(table));
    q.withRowid = true;
    q.baseTable = table;
    return q;
}

RowQuery queryOverColumns(DbConnection& c, const QString& declared, const QList<FieldDef>& fields)
{
    using K = DatabaseError::Kind;
    SqliteStatement probe(c.handle(), declared);
    if (!probe.ok())
        throw c.errorFor(probe.prepareCode(), QStringLiteral("запрос"), false);
    RowQuery q;
    q.text = declared;
    q.columnOf.assign(size_t(fields.size()), -1);
    QString origin;
    bool oneTable = true;
    for (int i = 0; i < fields.size(); ++i) {
        for (int col = 0; col < probe.columnCount(); ++col)
            if (probe.columnName(col).compare(fields[i].name, Qt::CaseInsensitive) == 0)
                q.columnOf[size_t(i)] = col;
        const int col = q.columnOf[size_t(i)];
        if (col < 0)
            throw DatabaseError(QStringLiteral("Запрос к базе данных «%1» не возвращает поле «%2»")
                                    .arg(c.filePath(), fields[i].name),
                                K::Schema);
        const QString t = probe.columnTable(col);
        if (t.isEmpty() || (!origin.isEmpty() && t != origin)
            || probe.columnOrigin(col).compare(fields[i].name, Qt::CaseInsensitive) != 0)
            oneTable = false;
        origin = t;
    }
    // A query over the columns of one table stores its edits in that
    // table: the rows carry the table's rowid in an extra first column.
    if (oneTable && !origin.isEmpty()) {
        checkTableFields(c, origin, fields);
        const QString trimmed = declared.trimmed();
        const QString afterSelect = trimmed.mid(6).trimmed();
        if (trimmed.left(6).compare(QLatin1String("select"), Qt::CaseInsensitive) == 0
            && !afterSelect.startsWith(QLatin1String("distinct"), Qt::CaseInsensitive)) {
            const QString withId = QStringLiteral("SELECT %1.rowid, %2").arg(quoteIdentifier(origin), trimmed.mid(6));
            SqliteStatement check(c.handle(), withId);
            if (check.ok()) {
                q.text = withId;
                q.withRowid = true;
                q.baseTable = origin;
                for (int& col : q.columnOf)
                    ++col;
            }
        }
    }
    return q;
}

} // namespace

QVariant readColumn(const SqliteStatement& st, int column, FieldKind kind)
{
    if (st.isNull(column))
        return {};
    switch (kind) {
    case FieldKind::Text:
        return st.text(column);
    case FieldKind::AutoInc:
    case FieldKind::Integer:
        return int(st.int64(column));
    case FieldKind::DateTime: {
        const QString t = st.text(column);
        const QDateTime d = parseStoredDateTime(t);
        return d.isValid() ? QVariant(d) : QVariant(t);
    }
    }
    return {};
}

QString readSnapshot(DbConnection& c, const SnapshotSource& source, const QList<FieldDef>& fields, SnapshotRows& out)
{
    if (c.server())
        return readServerSnapshot(c, source, fields, out);
    const RowQuery q = source.table.isEmpty() ? queryOverColumns(c, source.sql, fields)
                                              : tableQuery(c, source.table, fields);
    SqliteStatement st(c.handle(), q.text);
    if (!st.ok())
        throw c.errorFor(st.prepareCode(), source.name, false);
    int rc;
    QVariantList values(fields.size());
    while ((rc = st.step()) == SQLITE_ROW) {
        for (int i = 0; i < fields.size(); ++i)
            values[i] = readColumn(st, q.columnOf[size_t(i)], fields[i].kind);
        out.append(q.withRowid ? st.int64(0) : 0, values);
    }
    if (rc != SQLITE_DONE)
        throw c.errorFor(rc, q.baseTable.isEmpty() ? source.name : q.baseTable, false);
    return q.baseTable;
}
