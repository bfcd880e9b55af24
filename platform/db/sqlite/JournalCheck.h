#pragma once
// Beside a course database the engine keeps its journal (Base.mdb-journal)
// and, in WAL mode, Base.mdb-wal and Base.mdb-shm. In a folder every user may
// write, one user can leave or plant such a file that the others cannot use:
// a link, something that is no file, a file of theirs the others may not
// write, or a journal the others may not delete because the folder has the
// sticky bit. The engine then only says that it cannot open or write; this
// names the file and the command that repairs the folder.
#include "platform/db/DatabaseError.h"
#include <optional>

// The first of the database's journal, WAL and shared-memory files that this
// user cannot use, with why; an empty path when there is none.
struct BlockingFile {
    QString path;
    QString why;
};
BlockingFile blockingSideFile(const QString& databasePath);

// For an engine error (result code `rc`) that such a file causes: the
// message naming the file; nothing for other errors or when there is none.
// `lost` says what the failure cost, as the other database messages do.
std::optional<DatabaseError> sideFileFault(int rc, const QString& databasePath, const QString& lost);
