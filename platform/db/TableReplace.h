#pragma once
// Every row of a table replaced by new ones in one write transaction: the
// old rows deleted, the new ones stored with every field as given, counters
// included, and the table's counter set to go on after the largest stored,
// so that the next new row follows them. All or nothing: a lock held past
// the wait, a full disk or a refused value leaves the table as it was.
#include "platform/db/RowWriter.h"

// `rows` hold a value for each of `fields`, in their order.
void replaceAllRows(const RowTarget& target, const QList<FieldDef>& fields, const std::vector<QVariantList>& rows);
