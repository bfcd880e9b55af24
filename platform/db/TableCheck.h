#pragma once
// The check of an opened table against the fields a dataset declares: the
// table is there, and each field is a column of a kind that holds it (the
// engine's declared types, by SQLite's affinity rules). Raises a
// DatabaseError of kind Schema naming the table, the field and the types.
#include "platform/db/DbField.h"

class DbConnection;

void checkTableFields(DbConnection& connection, const QString& table, const QList<FieldDef>& fields);

// A column as an engine lists it: its declared type, and whether the
// engine fills it as a counter.
struct TableColumn {
    QString name;
    QString type;
    bool counter = false;
};
using TypeFits = bool (*)(FieldKind kind, const QString& type, bool counter);

// The check itself, for any engine: `columns` of `table` in `database`
// (empty: there is no such table), each field found by name in any letter
// case and of a type `fits` accepts.
void checkColumns(const QString& database, const QString& table, const QList<TableColumn>& columns,
                  const QList<FieldDef>& fields, TypeFits fits);
