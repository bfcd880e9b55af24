#pragma once
// The dataset's reading and storing of rows when the course database is on
// a PostgreSQL server: the same operations as on the file, with every name
// quoted, the screens' query text translated, and the hidden row identity
// standing for the file's rowid. Each store runs inside the caller's
// WriteTransaction, so that a lost reply to its COMMIT can be settled; a new
// row's values come back with INSERT ... RETURNING, and a locked row is
// waited for up to the lock timeout. SnapshotReader, TableCheck and
// RowWriter hand over to these when the connection is to a server.
#include "platform/db/DbField.h"
#include "platform/db/SnapshotReader.h"
#include "platform/db/RowWriter.h"

class DbConnection;

// Checks the table as checkTableFields does; returns its stored name (names
// compare without regard to letter case, as on the file).
QString checkServerTableFields(DbConnection& connection, const QString& table, const QList<FieldDef>& fields);
QString readServerSnapshot(DbConnection& connection, const SnapshotSource& source, const QList<FieldDef>& fields,
                           SnapshotRows& out);
void updateServerRow(const RowTarget& target, const QList<FieldDef>& fields, const std::vector<int>& changed,
                     const QVariantList& values, qint64 rowid, const QVariantList& read);
qint64 insertServerRow(const RowTarget& target, const QList<FieldDef>& fields, const std::vector<int>& changed,
                       const QVariantList& values, QVariantList& stored);
void deleteServerRow(const RowTarget& target, qint64 rowid);
