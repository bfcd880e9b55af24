/*
 * Looks for side files of a database that this user cannot use, and turns certain engine error
 * codes into a message naming the file and the folder to repair. unusable examines one path: its
 * type by lstat, its access for the effective IDs, and the sticky-bit rule for deletion.
 * blockingSideFile tries the journal, WAL and shared-memory files in that order and returns the
 * first fault. sideFileFault consults it only for open, read-only, I/O and permission codes.
 */
#include "platform/db/sqlite/JournalCheck.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Why this user cannot use the file at `path`; empty when it can, or when
// there is no such file.
QString unusable(const QString& path, bool mustDelete)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    // lstat reports a link as a link instead of following it. A missing side file blocks nothing.
    if (::lstat(name.constData(), &st) != 0)
        return {};
    if (S_ISLNK(st.st_mode))
        return QStringLiteral("это ссылка, а по ссылке программа не пишет");
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("это не файл");
    // AT_EACCESS checks with the effective user and group, the IDs the process actually opens
    // files with.
    if (::faccessat(AT_FDCWD, name.constData(), R_OK | W_OK, AT_EACCESS) != 0)
        return QStringLiteral("это чужой файл, закрытый для записи");
    // Root or the owner may always delete. WAL and shared-memory files are not deleted after use,
    // so they skip the folder check.
    if (!mustDelete || ::geteuid() == 0 || st.st_uid == ::geteuid())
        return {};
    // In a folder with the sticky bit only the owners of the file and of the
    // folder may delete it, and a journal is deleted after every change.
    struct stat folder {};
    const QByteArray folderName = QFile::encodeName(QFileInfo(path).absolutePath());
    // The folder's owner may also delete. If the folder cannot be examined, the file counts as
    // usable.
    if (::stat(folderName.constData(), &folder) == 0 && (folder.st_mode & S_ISVTX) && folder.st_uid != ::geteuid())
        return QStringLiteral("это чужой файл, удалить который папка не позволяет");
    return {};
}

} // namespace

BlockingFile blockingSideFile(const QString& databasePath)
{
    const struct {
        const char* suffix;
        bool deletedAfterUse;
    } sideFiles[] = {{"-journal", true}, {"-wal", false}, {"-shm", false}};
    for (const auto& side : sideFiles) {
        const QString path = databasePath + QLatin1String(side.suffix);
        if (const QString why = unusable(path, side.deletedAfterUse); !why.isEmpty())
            return {path, why};
    }
    return {};
}

std::optional<DatabaseError> sideFileFault(int rc, const QString& databasePath, const QString& lost)
{
    // Masking reduces extended codes to their primary code; SQLITE_IOERR_WRITE becomes
    // SQLITE_IOERR.
    switch (rc & 0xff) {
    case SQLITE_CANTOPEN:
    case SQLITE_READONLY:
    case SQLITE_IOERR:
    case SQLITE_PERM:
        break;
    default:
        return std::nullopt;
    }
    const BlockingFile file = blockingSideFile(databasePath);
    // No blocking file: the error is left to the general mapping in sqliteError.
    if (file.path.isEmpty())
        return std::nullopt;
    return DatabaseError(QStringLiteral("Рядом с базой данных «%1» лежит файл «%2», оставленный или подложенный другим "
                                        "пользователем (%3): %4. Администратор компьютера исправляет это командой "
                                        "courseshell-setup %5")
                             .arg(databasePath, file.path, file.why, lost,
                                  QDir::toNativeSeparators(QFileInfo(databasePath).absolutePath())),
                         DatabaseError::Kind::ReadOnly);
}
