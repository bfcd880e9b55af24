/*
 * Writes a file by creating a fresh, unpredictably named file in the target's folder, filling,
 * flushing and syncing it, then renaming it over the target. Every name is resolved against one
 * open folder descriptor, so the folder path is looked up only once. writeFileSafely runs the
 * steps in order: open the folder, create exclusively, fill, fsync, checkTarget (which may copy
 * the old file's mode), close, putInPlace. Any failure before the rename unlinks the new file.
 * moveFileSafely applies the same target check and rename to a file that something else has
 * already written.
 */
#include "platform/core/SafeFileWrite.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Set only through setNewFileNamesForTesting; while it is empty, newFileName draws random names.
std::function<QString(const QString&, int)>& testNames()
{
    static std::function<QString(const QString&, int)> names;
    return names;
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// A folder opened once: every name below is looked up in it, so that the
// folder cannot be swapped for another between the steps.
class Folder {
public:
    // O_DIRECTORY makes the open fail on anything but a folder; a failure leaves fd_ at -1 with
    // errno set, which callers read right after construction.
    explicit Folder(const QString& path)
        : fd_(::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
    }
    ~Folder()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    // Copying is deleted so that the descriptor is closed exactly once.
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

struct Target {
    QString path;         // as the user named it, for messages
    QString folder;
    // Kept as bytes in the file system's encoding, because every later call passes it to an *at
    // function relative to the folder.
    QByteArray name;      // the last component, never resolved
};

Target targetOf(const QString& path)
{
    const QFileInfo info(path);
    return {path, info.absolutePath(), QFile::encodeName(info.fileName())};
}

// A hidden name beside the target that no one can foresee; short enough for
// any target name.
QByteArray newFileName(const QByteArray& target, int attempt)
{
    // Test names are used as given, so a test can make each attempt collide on purpose.
    if (testNames())
        return QFile::encodeName(testNames()(QFile::decodeName(target), attempt));
    const quint64 a = QRandomGenerator::system()->generate64();
    const quint64 b = QRandomGenerator::system()->generate64();
    // Two 64-bit random numbers in base 36 make the name unforeseeable. The target is cut to 180
    // bytes, so the whole name is at most 1+180+1+13+13+4 = 212 bytes.
    return '.' + target.left(180) + '.' + QByteArray::number(a, 36) + QByteArray::number(b, 36) + ".tmp";
}

QString folderError(const Target& t, int error)
{
    return QStringLiteral("Не удалось записать файл «%1»: нет доступа к папке %2 (%3)")
        .arg(t.path, QDir::toNativeSeparators(t.folder), systemError(error));
}

// What stands at the target's name decides whether it may be replaced and
// which mode the new file takes: our own file keeps the mode we gave it;
// anything else gets the umask's, whatever its owner chose. Empty when the
// rename may go ahead.
QString checkTarget(const Folder& folder, const Target& t, const std::function<void(mode_t)>& keepMode)
{
    struct stat st {};
    // The lookup does not follow links, so a link at the name is judged as itself; no entry at all
    // means the rename may go ahead.
    if (::fstatat(folder.fd(), t.name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return {};
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("Не удалось записать файл «%1»: под этим именем уже есть папка").arg(t.path);
    // Only a regular file we own with a single link passes its permission bits on. After another
    // user's file, a file with more hard links, or a link, the new file keeps 0666 less the umask.
    if (S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && st.st_nlink == 1)
        keepMode(st.st_mode & 0777);
    return {};
}

QString renameError(const Folder& folder, const Target& t, int error)
{
    struct stat st {};
    const bool present = ::fstatat(folder.fd(), t.name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    // A permission error while another user's entry holds the name gets a message that says so and
    // suggests another name or folder; any other error reports the system's text.
    if ((error == EPERM || error == EACCES) && present && st.st_uid != ::geteuid())
        return QStringLiteral("Не удалось записать файл «%1»: %2 другого пользователя, а папка %3 не позволяет "
                              "заменить чужой файл. Сохраните под другим именем или в другую папку")
            .arg(t.path, S_ISLNK(st.st_mode) ? QStringLiteral("на его месте ссылка") : QStringLiteral("это файл"),
                 QDir::toNativeSeparators(t.folder));
    return QStringLiteral("Не удалось записать файл «%1»: %2").arg(t.path, systemError(error));
}

// Renames `made` (in the same folder) to the target; Keep never replaces.
QString putInPlace(const Folder& folder, const Target& t, const QByteArray& made, ExistingTarget existing,
                   bool* kept)
{
    if (existing == ExistingTarget::Keep) {
        // RENAME_NOREPLACE makes the check and the rename one step, so a name created in the
        // meantime is never overwritten.
        if (::renameat2(folder.fd(), made.constData(), folder.fd(), t.name.constData(), RENAME_NOREPLACE) == 0) {
            ::fsync(folder.fd());
            return {};
        }
        const int error = errno;
        ::unlinkat(folder.fd(), made.constData(), 0);
        // EEXIST means the name was taken: this counts as success with kept set, not as an error.
        if (error == EEXIST) {
            *kept = true;
            return {};
        }
        return renameError(folder, t, error);
    }
    if (::renameat(folder.fd(), made.constData(), folder.fd(), t.name.constData()) == 0) {
        ::fsync(folder.fd());
        return {};
    }
    const int error = errno;
    ::unlinkat(folder.fd(), made.constData(), 0);
    return renameError(folder, t, error);
}

} // namespace

QString writeFileSafely(const QString& path, const QByteArray& bytes)
{
    return writeFileSafely(path, [&bytes](QIODevice& file) {
               // A short write counts as a failure and reports the device's error string.
               return file.write(bytes) == bytes.size() ? QString() : file.errorString();
           }).error;
}

SafeWrite writeFileSafely(const QString& path, const std::function<QString(QIODevice&)>& fill, ExistingTarget existing)
{
    const Target t = targetOf(path);
    SafeWrite result;
    // A path ending in '/' has an empty file name, so it is refused before anything is created.
    if (t.name.isEmpty()) {
        result.error = QStringLiteral("Не удалось записать файл «%1»: не указано имя файла").arg(path);
        return result;
    }
    const Folder folder(t.folder);
    if (folder.fd() < 0) {
        result.error = folderError(t, errno);
        return result;
    }
    // Exclusive and without following a link: a name someone put there
    // first, link or file, is never opened; another name is tried.
    QByteArray made;
    int fd = -1;
    // Up to 16 names are tried. EEXIST (the name is taken) and ELOOP (a link is there, refused by
    // O_NOFOLLOW) move on to the next name; any other error stops at once.
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        made = newFileName(t.name, attempt);
        fd = ::openat(folder.fd(), made.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST && errno != ELOOP) {
            result.error = folderError(t, errno);
            return result;
        }
    }
    if (fd < 0) {
        result.error = QStringLiteral("Не удалось записать файл «%1»: не нашлось свободного имени для нового "
                                      "файла в папке %2")
                           .arg(path, QDir::toNativeSeparators(t.folder));
        return result;
    }
    QString why;
    {
        QFile file;
        // DontCloseHandle keeps fd open after the QFile is destroyed at the end of the block,
        // because fsync, fchmod and close still need it.
        if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
            why = file.errorString();
        else {
            why = fill(file);
            if (why.isEmpty() && !file.flush())
                why = file.errorString();
        }
    }
    // The QFile has been flushed and destroyed by now; fsync makes the bytes durable before the
    // rename can expose them.
    if (why.isEmpty() && ::fsync(fd) != 0)
        why = systemError(errno);
    // The target check runs only after a clean write, and before close, because fchmod needs the
    // open descriptor; earlier failures get the path prefixed here instead.
    if (why.isEmpty())
        why = checkTarget(folder, t, [fd](mode_t mode) { ::fchmod(fd, mode); });
    else
        why = QStringLiteral("Не удалось записать файл «%1»: %2").arg(path, why);
    // A close failure is reported only when nothing failed earlier, so the first cause wins.
    if (::close(fd) != 0 && why.isEmpty())
        why = QStringLiteral("Не удалось записать файл «%1»: %2").arg(path, systemError(errno));
    if (!why.isEmpty()) {
        ::unlinkat(folder.fd(), made.constData(), 0);
        result.error = why;
        return result;
    }
    result.error = putInPlace(folder, t, made, existing, &result.kept);
    return result;
}

QString moveFileSafely(const QString& made, const QString& path)
{
    const Target t = targetOf(path);
    const Folder folder(t.folder);
    if (folder.fd() < 0)
        return folderError(t, errno);
    const QByteArray from = QFile::encodeName(made);
    // Here the mode is set by path, because the file was written elsewhere and no descriptor of it
    // is held.
    if (const QString why = checkTarget(folder, t, [&from](mode_t mode) { ::chmod(from.constData(), mode); });
        !why.isEmpty())
        return why;
    // The source path is taken as given while the target is resolved in the opened folder; a
    // rename works only within one file system, hence the private folder beside the target.
    if (::renameat(AT_FDCWD, from.constData(), folder.fd(), t.name.constData()) == 0) {
        ::fsync(folder.fd());
        return {};
    }
    return renameError(folder, t, errno);
}

QString privateFolderPatternBeside(const QString& path)
{
    const QFileInfo info(path);
    // "/c/out.pdf" gives "/c/.out.pdf-XXXXXX": the name is cut to 100 characters, and
    // QTemporaryDir fills in the six X's.
    return info.absolutePath() + QStringLiteral("/.") + info.fileName().left(100) + QStringLiteral("-XXXXXX");
}

void setNewFileNamesForTesting(std::function<QString(const QString&, int)> names)
{
    // Replaces the name source for every later write in the process, not just the next one.
    testNames() = std::move(names);
}
