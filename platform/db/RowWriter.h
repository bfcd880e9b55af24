#pragma once
// Storing one row of a dataset, each in its own write transaction: the
// changed fields of a row read earlier (refused when another connection
// changed or deleted it meanwhile), a new row (read back with the counter
// the engine gave it), or the deletion of a row. Values reach the engine
// only as bound parameters. Each store notes how to take itself back, for
// an engine that may have to (a commit whose reply was lost).
#include "platform/db/DatabaseError.h"
#include "platform/db/DbField.h"
#include <QVariantList>
#include <vector>

class DbConnection;
class WriteTransaction;

struct RowTarget {
    DbConnection* connection;
    QString table;  // the base table the rows are stored in
    QString name;   // what an error message names
};

// `changed`: indexes of the fields to store from `values`. `read`: the row
// as it was read, for the check that no one changed it meanwhile.
void updateRow(const RowTarget& target, const QList<FieldDef>& fields, const std::vector<int>& changed,
               const QVariantList& values, qint64 rowid, const QVariantList& read);
// Returns the new row's identity; `stored` gets the row as the engine
// stored it.
qint64 insertRow(const RowTarget& target, const QList<FieldDef>& fields, const std::vector<int>& changed,
                 const QVariantList& values, QVariantList& stored);
// One new row inside the caller's open write `write`, so that rows of
// several tables are stored together or not at all.
qint64 insertRowWithin(WriteTransaction& write, const RowTarget& target, const QList<FieldDef>& fields,
                       const std::vector<int>& changed, const QVariantList& values, QVariantList& stored);
// Several new rows in one write transaction: all stored or none. Returns
// each row as the engine stored it, in the order given.
std::vector<QVariantList> insertRows(const RowTarget& target, const QList<FieldDef>& fields,
                                     const std::vector<int>& changed, const std::vector<QVariantList>& rows);
// One new row inside the caller's open write transaction `write`, on either
// engine, so that rows of several tables are stored together or not at
// all. Returns the new rowid; `stored` gets the row as the engine stored it.
qint64 insertRowWithin(WriteTransaction& write, const RowTarget& target, const QList<FieldDef>& fields,
                       const std::vector<int>& changed, const QVariantList& values, QVariantList& stored);
void deleteRow(const RowTarget& target, qint64 rowid);
// The refusal of an edit whose row another connection deleted or changed
// since it was read.
DatabaseError rowChangedMeanwhile(const RowTarget& target);
