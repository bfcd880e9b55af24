#pragma once
// What a course file's rows are at, as far as a reader can tell without
// reading them: the change counter every process raises when it commits,
// read from the file's header as the engine checks its own page cache, with
// the file's identity, size and time of change, which a copy laid over it
// changes. And the queries that ran without fault on a file as it was:
// the screens open the same query again and again on a file that has not
// changed.
#include <QString>
#include <optional>
#include <sys/types.h>

struct sqlite3;

struct FileVersion {
    quint32 counter;
    dev_t device;
    ino_t inode;
    off_t size;
    time_t seconds;
    long nanoseconds;
    bool operator==(const FileVersion&) const = default;
};

// Read under the caller's read lock. Empty where the counter does not move
// (a write-ahead log holds the commits) or cannot be read.
std::optional<FileVersion> fileVersion(sqlite3* db);

// Whether `sql` ran to its first row without fault on the file of `db` at
// `version`; the note is kept for the program's run.
bool ranWithoutFault(sqlite3* db, const QString& sql, const FileVersion& version);
void noteRanWithoutFault(sqlite3* db, const QString& sql, const FileVersion& version);
