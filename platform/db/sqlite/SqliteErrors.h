#pragma once
// A failed call of the file engine as the user reads it: what became of the
// file, or why the engine refused, naming the file and `what`, the table
// concerned; `writing` chooses the wording of lost changes. `lockWaitMs` is
// how long a writer waited for another's lock.
#include "platform/db/DatabaseError.h"

struct sqlite3;

DatabaseError sqliteError(sqlite3* db, int rc, const QString& path, int lockWaitMs, const QString& what,
                          bool writing);
