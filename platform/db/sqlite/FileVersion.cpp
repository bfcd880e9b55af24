/*
 * Builds a FileVersion from the header's change counter and the file's stat. It also keeps a
 * process-wide, mutex-guarded map from file name plus SQL text to the version at which that SQL
 * last ran without fault. noteRanWithoutFault replaces any earlier entry for the same key.
 * ranWithoutFault is true only for an exact match.
 */
#include "platform/db/sqlite/FileVersion.h"
#include <QHash>
#include <mutex>
#include <sqlite3.h>
#include <sys/stat.h>

namespace {

struct RanQueries {
    std::mutex lock;
    QHash<QString, FileVersion> at;
};

RanQueries& ranQueries()
{
    static RanQueries ran;
    return ran;
}

// The file by its full name (the course folder's may be relative), and the
// query's text.
QString keyOf(sqlite3* db, const QString& sql)
{
    return QString::fromUtf8(sqlite3_db_filename(db, "main")) + QLatin1Char('\n') + sql;
}

} // namespace

std::optional<FileVersion> fileVersion(sqlite3* db)
{
    sqlite3_file* file = nullptr;
    // Reads the header through the engine's own open file object. Without one, or without its
    // methods, there is no version.
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file
        || !file->pMethods)
        return std::nullopt;
    // Bytes 18 and 19 say 2 in WAL mode; 24 to 27 hold the counter.
    unsigned char head[28];
    // Reads the first 28 bytes at offset 0.
    if (file->pMethods->xRead(file, head, sizeof head, 0) != SQLITE_OK || head[18] == 2 || head[19] == 2)
        return std::nullopt;
    struct stat st;
    const char* name = sqlite3_db_filename(db, "main");
    if (!name || ::stat(name, &st) != 0)
        return std::nullopt;
    // The counter is stored big-endian: bytes 00 00 01 02 give 258.
    const quint32 counter =
        quint32(head[24]) << 24 | quint32(head[25]) << 16 | quint32(head[26]) << 8 | quint32(head[27]);
    return FileVersion{counter, st.st_dev, st.st_ino, st.st_size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
}

bool ranWithoutFault(sqlite3* db, const QString& sql, const FileVersion& version)
{
    RanQueries& ran = ranQueries();
    std::lock_guard<std::mutex> hold(ran.lock);
    const auto it = ran.at.constFind(keyOf(db, sql));
    // All six fields must be equal, so a changed size or time alone invalidates the note.
    return it != ran.at.cend() && *it == version;
}

void noteRanWithoutFault(sqlite3* db, const QString& sql, const FileVersion& version)
{
    RanQueries& ran = ranQueries();
    std::lock_guard<std::mutex> hold(ran.lock);
    ran.at.insert(keyOf(db, sql), version);
}
