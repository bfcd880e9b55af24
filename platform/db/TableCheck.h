#pragma once
// The check of an opened table against the fields a dataset declares: the
// table is there, and each field is a column of a kind that holds it (by
// the engine's own rules for its declared types). Raises a DatabaseError of
// kind Schema naming the table, the field and the types.
#include "platform/db/DbField.h"

class DbConnection;
class Engine;
struct TableColumn;

// Returns the name the table is stored under (names compare without
// regard to letter case).
QString checkTableFields(Engine& engine, const QString& table, const QList<FieldDef>& fields);
// The same on a connection, opened first if it is not.
QString checkTableFields(DbConnection& connection, const QString& table, const QList<FieldDef>& fields);

// The check itself: `columns` of `table` in `database` (empty: there is no
// such table), each field found by name in any letter case and of a type
// the engine says holds it.
void checkColumns(const QString& database, const QString& table, const QList<TableColumn>& columns,
                  const QList<FieldDef>& fields, const Engine& engine);
