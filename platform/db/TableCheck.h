#pragma once
// The check of an opened table against the fields a dataset declares: the
// table is there, and each field is a column of a kind that holds it (the
// engine's declared types, by SQLite's affinity rules). Raises a
// DatabaseError of kind Schema naming the table, the field and the types.
#include "platform/db/DbField.h"

class DbConnection;

void checkTableFields(DbConnection& connection, const QString& table, const QList<FieldDef>& fields);
