/*
 * Checks that a table exists and holds each declared field in a column whose type the engine
 * accepts, throwing a DatabaseError of kind Schema at the first failure. checkTableFields asks the
 * engine for the columns and the name the table is stored under, adds the engine's hidden columns
 * to the declared fields, runs checkColumns and returns that name. The connection overload opens
 * the connection first.
 */
#include "platform/db/TableCheck.h"
#include "platform/db/DbConnection.h"
#include "platform/db/Engine.h"
#include <algorithm>

namespace {

// Names a field kind for the error message; an unlisted value gives an empty string.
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

} // namespace

void checkColumns(const QString& database, const QString& table, const QList<TableColumn>& columns,
                  const QList<FieldDef>& fields, const Engine& engine)
{
    using K = DatabaseError::Kind;
    // An empty column list is taken to mean the table does not exist.
    if (columns.isEmpty())
        throw DatabaseError(QStringLiteral("В базе данных «%1» нет таблицы «%2»").arg(database, table), K::Schema);
    for (const FieldDef& def : fields) {
        // Linear search, ignoring letter case; the first matching column is the one checked.
        auto it = std::find_if(columns.begin(), columns.end(), [&](const TableColumn& c) {
            return c.name.compare(def.name, Qt::CaseInsensitive) == 0;
        });
        if (it == columns.end())
            throw DatabaseError(QStringLiteral("В таблице «%1» базы данных «%2» нет поля «%3»").arg(table, database, def.name),
                                K::Schema);
        if (!engine.typeFits(def.kind, it->type, it->counter))
            throw DatabaseError(QStringLiteral("Поле «%1» таблицы «%2» базы данных «%3» имеет тип «%4», а нужен тип «%5»")
                                    .arg(def.name, table, database, it->type, kindName(def.kind)),
                                K::Schema);
    }
}

QString checkTableFields(Engine& engine, const QString& table, const QList<FieldDef>& fields)
{
    QString stored;
    const QList<TableColumn> columns = engine.tableColumns(table, stored);
    checkColumns(engine.databaseName(), table, columns, fields + engine.hiddenColumns(), engine);
    // The engine fills `stored`; when it stays empty, the name as given is returned.
    return stored.isEmpty() ? table : stored;
}

QString checkTableFields(DbConnection& connection, const QString& table, const QList<FieldDef>& fields)
{
    connection.open();
    return checkTableFields(*connection.engine(), table, fields);
}
