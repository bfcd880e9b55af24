#include "platform/db/TableCheck.h"
#include "platform/db/DbConnection.h"
#include "platform/db/ServerRows.h"
#include "platform/db/SqliteStatement.h"
#include <algorithm>

namespace {

QString kindName(FieldKind kind)
{
    switch (kind) {
    case FieldKind::Text:
        return QStringLiteral("текст");
    case FieldKind::AutoInc:
        return QStringLiteral("счётчик");
    case FieldKind::DateTime:
        return QStringLiteral("дата и время");
    case FieldKind::Integer:
        return QStringLiteral("целое число");
    }
    return {};
}

bool typeFits(FieldKind kind, const QString& declared, bool soleKey)
{
    const QString t = declared.toUpper();
    switch (kind) {
    case FieldKind::Text:
        return !t.contains(QLatin1String("INT"))
            && (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("TEXT"))
                || t.contains(QLatin1String("CLOB")));
    case FieldKind::AutoInc:
        return t == QLatin1String("INTEGER") && soleKey;
    case FieldKind::DateTime:
        return t.contains(QLatin1String("DATE")) || t.contains(QLatin1String("TIME"));
    case FieldKind::Integer:
        return t.contains(QLatin1String("INT"));
    }
    return false;
}

} // namespace

void checkColumns(const QString& database, const QString& table, const QList<TableColumn>& columns,
                  const QList<FieldDef>& fields, TypeFits fits)
{
    using K = DatabaseError::Kind;
    if (columns.isEmpty())
        throw DatabaseError(QStringLiteral("В базе данных «%1» нет таблицы «%2»").arg(database, table), K::Schema);
    for (const FieldDef& def : fields) {
        auto it = std::find_if(columns.begin(), columns.end(), [&](const TableColumn& c) {
            return c.name.compare(def.name, Qt::CaseInsensitive) == 0;
        });
        if (it == columns.end())
            throw DatabaseError(QStringLiteral("В таблице «%1» базы данных «%2» нет поля «%3»").arg(table, database, def.name),
                                K::Schema);
        if (!fits(def.kind, it->type, it->counter))
            throw DatabaseError(QStringLiteral("Поле «%1» таблицы «%2» базы данных «%3» имеет тип «%4», а нужен тип «%5»")
                                    .arg(def.name, table, database, it->type, kindName(def.kind)),
                                K::Schema);
    }
}

void checkTableFields(DbConnection& connection, const QString& table, const QList<FieldDef>& fields)
{
    if (connection.server()) {
        checkServerTableFields(connection, table, fields);
        return;
    }
    QList<TableColumn> columns;
    QList<bool> keyed;
    {
        SqliteStatement st(connection.handle(), QStringLiteral("PRAGMA table_info(%1)").arg(quoteIdentifier(table)));
        if (!st.ok())
            throw connection.errorFor(st.prepareCode(), table, false);
        int rc;
        while ((rc = st.step()) == SQLITE_ROW) {
            columns.append({st.text(1), st.text(2)});
            keyed.append(st.int64(5) != 0);
        }
        if (rc != SQLITE_DONE)
            throw connection.errorFor(rc, table, false);
    }
    // A counter is the table's one key column: INTEGER PRIMARY KEY is the rowid.
    if (keyed.count(true) == 1)
        columns[keyed.indexOf(true)].counter = true;
    checkColumns(connection.filePath(), table, columns, fields, typeFits);
}
