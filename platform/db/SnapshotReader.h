#pragma once
// Reading a dataset's snapshot: every row of a table (in stored order), or
// of a query. A query over the columns of one table is rewritten to carry
// that table's row identity too, so that its rows can be stored back; any
// other query is read-only.
#include "platform/db/DbField.h"
#include "platform/db/SnapshotRows.h"

class DbConnection;
class Engine;
class EngineRows;

struct SnapshotSource {
    QString table;  // a table dataset; empty for a query
    QString sql;    // a query dataset's text
    QString name;   // what an error message names
};

// Reads every row into `out`. Returns the table the rows are stored in,
// empty for a read-only query.
QString readSnapshot(Engine& engine, const SnapshotSource& source, const QList<FieldDef>& fields, SnapshotRows& out);
// Checks the table or query as readSnapshot() would, reading no rows (a
// query runs as far as its first row); returns the same.
QString checkSnapshot(Engine& engine, const SnapshotSource& source, const QList<FieldDef>& fields);
// The same on a connection, opened first if it is not.
QString readSnapshot(DbConnection& connection, const SnapshotSource& source, const QList<FieldDef>& fields,
                     SnapshotRows& out);
// One column of a row as the field's kind reads it: a stored date and time
// that is no date stays its text.
QVariant readColumn(const EngineRows& rows, int column, FieldKind kind);
