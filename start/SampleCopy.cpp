#include "start/SampleCopy.h"
#include "platform/core/SafeFileWrite.h"
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

static QString nativePath(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// Copies the files of `sample` missing from `target` into it.
static SampleCopy fillIn(const QString& sample, const QString& target)
{
    SampleCopy result;
    const QDir from(sample);
    QDirIterator it(sample, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString relative = from.relativeFilePath(source);
        const QString destination = target + QLatin1Char('/') + relative;
        // A link there is the user's too, even one that leads nowhere.
        const QFileInfo there(destination);
        if (there.exists() || there.isSymLink())
            continue;
        const QString dir = there.absolutePath();
        if (!QDir().mkpath(dir)) {
            result.error = QStringLiteral("Не удалось создать папку %1.").arg(nativePath(dir));
            return result;
        }
        QFile file(source);
        if (!file.open(QIODevice::ReadOnly)) {
            result.error = QStringLiteral("Не удалось скопировать %1 в %2: %3.")
                               .arg(nativePath(source), nativePath(destination), file.errorString());
            return result;
        }
        // Written whole under a new name and renamed into place, never
        // through a link, and never over a file that appeared meanwhile. The
        // copy is the user's to write, whatever the sample's mode.
        const SafeWrite written = writeFileSafely(
            destination,
            [&file](QIODevice& out) {
                while (!file.atEnd()) {
                    const QByteArray chunk = file.read(1 << 20);
                    if (chunk.isEmpty() && file.error() != QFileDevice::NoError)
                        return file.errorString();
                    if (out.write(chunk) != chunk.size())
                        return out.errorString();
                }
                return QString();
            },
            ExistingTarget::Keep);
        if (!written.error.isEmpty()) {
            result.error = written.error + QLatin1Char('.');
            return result;
        }
        if (written.kept)
            continue;
        result.added << relative;
    }
    return result;
}

SampleCopy copySample(const QString& sample, const QString& copy)
{
    if (!QFileInfo(sample + QStringLiteral("/Base.mdb")).isFile())
        return {{}, QStringLiteral("Образец учебного курса не найден в папке %1. Переустановите программу.")
                        .arg(nativePath(sample))};
    if (QFileInfo::exists(copy))
        return fillIn(sample, copy);

    const QString parent = QFileInfo(copy).absolutePath();
    if (!QDir().mkpath(parent))
        return {{}, QStringLiteral("Не удалось создать папку %1.").arg(nativePath(parent))};
    // Built beside its place and renamed into it when complete, so a start cut
    // short never leaves a copy with files missing.
    QTemporaryDir building(parent + QStringLiteral("/.course-XXXXXX"));
    if (!building.isValid())
        return {{}, QStringLiteral("Не удалось создать папку в %1: %2.").arg(nativePath(parent), building.errorString())};
    SampleCopy result = fillIn(sample, building.path());
    if (!result.error.isEmpty())
        return result;
    if (!QDir().rename(building.path(), copy))
        return {{}, QStringLiteral("Не удалось переименовать %1 в %2.").arg(nativePath(building.path()), nativePath(copy))};
    building.setAutoRemove(false);
    return result;
}
