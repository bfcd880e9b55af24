#pragma once
// Writing a file into a folder other users may write to as well (a shared
// course folder is writable by all): the file is made beside its target
// under a name no one can foresee, created exclusively and without following
// a link, and renamed over the target once complete. A rename replaces the
// name that was there (a link, a hard link, another user's file) instead of
// writing through it, so no user can turn a write of ours into a write of a
// file elsewhere. QSaveFile resolves a link at the target and writes beside
// the file it points to: it is not used for this.
//
// New files get the mode 0666 less the umask; a file of our own that is
// replaced keeps its mode. Every function returns an empty string when the
// file was written, otherwise why not, in Russian, with the target untouched
// and nothing left beside it.
#include <QByteArray>
#include <QString>
#include <functional>

class QIODevice;

enum class ExistingTarget {
    Replace,  // the new file takes the name, whatever was there
    Keep      // a name already there (even a dangling link) stays as it is
};

struct SafeWrite {
    QString error;      // empty when written (or kept)
    bool kept = false;  // ExistingTarget::Keep found the name taken: nothing written
};

// `bytes` as the file `path`.
QString writeFileSafely(const QString& path, const QByteArray& bytes);
// The new file filled by `fill`, which gets it open for writing and returns
// an empty string or why it could not fill it.
SafeWrite writeFileSafely(const QString& path, const std::function<QString(QIODevice&)>& fill,
                          ExistingTarget existing = ExistingTarget::Replace);

// A file that a library wrote under a name of its own, in a folder beside
// `path` that only this user may enter, moved over `path` by a rename.
QString moveFileSafely(const QString& made, const QString& path);
// The pattern of such a folder for QTemporaryDir: a hidden name beside
// `path`, on the same file system, so that the rename is possible.
QString privateFolderPatternBeside(const QString& path);

// For the tests, which plant links where the new file will be made: the
// name tried at each attempt (0, 1, ...) for a target name. An empty function
// brings back the random names.
void setNewFileNamesForTesting(std::function<QString(const QString& targetName, int attempt)> names);
