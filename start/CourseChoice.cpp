/*
 * Decides which folder the course shell starts in. If the setup file names a shared folder, that
 * folder is used only when it holds Base.mdb; otherwise the choice fails. Without a setup file,
 * the user's own copy is created or topped up from the installed sample, with a message when
 * anything was made or restored.
 */
#include "start/CourseChoice.h"
#include "start/SampleCopy.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

CoursePlaces installedCoursePlaces(const QString& programDir)
{
    // Relative to the program, so an install under any prefix finds its own sample.
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // The setup file path and the sample's path relative to the binary are fixed when the program
    // is built.
    return {QStringLiteral(COURSESHELL_SETUP_FILE),
            QDir::cleanPath(programDir + QLatin1Char('/') + QStringLiteral(COURSESHELL_SAMPLE_FROM_BIN)),
            dataHome + QStringLiteral("/courseshell/course")};
}

static CourseChoice fail(const QString& message)
{
    // A failed choice has no folder, and its message is shown as an error.
    return {QString(), message, true};
}

// The folder the administrator set with courseshell-setup; empty when none.
static QString setUpFolder(const QString& setupFile, QString* error)
{
    QFile file(setupFile);
    // A missing setup file is no error: the per-user copy is used instead.
    if (!file.exists())
        return QString();
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Не удалось прочитать файл %1: %2.").arg(setupFile, file.errorString());
        return QString();
    }
    // Only the first line counts, trimmed; an empty first line means no shared folder.
    return QString::fromUtf8(file.readLine()).trimmed();
}

CourseChoice chooseCourse(const CoursePlaces& places)
{
    QString error;
    const QString setUp = setUpFolder(places.setupFile, &error);
    if (!error.isEmpty())
        return fail(error);
    if (!setUp.isEmpty()) {
        // The results of every user belong in the one database: never fall back
        // to a private copy behind the administrator's back.
        if (!QFileInfo(setUp + QStringLiteral("/Base.mdb")).isFile())
            return fail(QStringLiteral("Учебный курс этого компьютера, папка %1, недоступен: в ней нет "
                                       "базы данных Base.mdb.\nОбратитесь к администратору компьютера.")
                            .arg(QDir::toNativeSeparators(setUp)));
        return {setUp, QString(), false};
    }

    // Checked before copying, because copySample creates the folder, and this check decides which
    // message is shown.
    const bool existed = QFileInfo::exists(places.ownCopy);
    const SampleCopy copy = copySample(places.sample, places.ownCopy);
    if (!copy.error.isEmpty())
        return fail(copy.error);
    const QString folder = QDir::toNativeSeparators(places.ownCopy);
    if (!existed)
        return {places.ownCopy,
                QStringLiteral("Для вас создана собственная копия учебного курса:\n%1\n\n"
                               "В ней хранятся ваши регистрация и результаты тестирования.")
                    .arg(folder),
                false};
    // Example: if the user deleted Base.mdb, it is copied back and the message gives a count of 1.
    if (!copy.added.isEmpty())
        return {places.ownCopy,
                QStringLiteral("В вашу копию учебного курса, папку\n%1,\nвозвращены недостающие "
                               "файлы образца, всего %2.")
                    .arg(folder)
                    .arg(copy.added.size()),
                false};
    return {places.ownCopy, QString(), false};
}
