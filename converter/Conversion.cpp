/*
 * Converts a course database in one of three ways: a Jet file into SQLite in place, a course moved
 * to or back from a PostgreSQL server, or the folders of a computer lab (workstations on the
 * server, or the teacher's console). runConverter parses the arguments and hands each mode to its
 * own runner; work failures come back as status 1 with the error text, and usage errors as status
 * 2. For the Jet path, replaceWithSqlite builds the new file in a private folder beside the
 * database and keeps the original under a free backup name. It then renames the new file over the
 * database and syncs both the file and its folder.
 */
#include "converter/Conversion.h"
#include "converter/JetSource.h"
#include "converter/LabServer.h"
#include "converter/ServerMove.h"
#include "platform/core/ConnectionString.h"
#include "platform/core/CoursePath.h"
#include "platform/core/SafeFileWrite.h"
#include "platform/core/ShellError.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

const QString kDatabaseName = QStringLiteral("Base.mdb");

// Returns false when either file cannot be opened or their sizes differ, and otherwise compares
// them in 1 MiB chunks; two empty files count as equal.
bool sameContent(const QString& a, const QString& b)
{
    QFile fa(a);
    QFile fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly) || fa.size() != fb.size())
        return false;
    constexpr qint64 chunk = 1 << 20;
    while (!fa.atEnd())
        if (fa.read(chunk) != fb.read(chunk))
            return false;
    return true;
}

// Opens the path by name only to fsync it, and quietly does nothing if it cannot be opened; the
// flags let the same helper sync a folder with O_DIRECTORY.
void syncPath(const QString& path, int flags)
{
    const int fd = ::open(QFile::encodeName(path).constData(), flags);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// Reads errno, so it has to be called straight after the failing system call, before anything else
// can change it.
QString systemError() { return QString::fromLocal8Bit(std::strerror(errno)); }

// Keeps the original under its backup name: a hard link where the file
// system has them (instant, and the original's bytes are untouched),
// otherwise a copy.
QString keepOriginal(const QString& database)
{
    // Takes up to three tries because a backup name can be taken between choosing it and linking
    // to it. An existing name is returned as it stands, since keptPathFor only gives back an
    // existing file whose content matches the database.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const QString backup = backupPathFor(database);
        if (QFileInfo::exists(backup))
            return backup;  // the same content, kept from an earlier run
        if (::link(QFile::encodeName(database).constData(), QFile::encodeName(backup).constData()) == 0)
            return backup;
        if (errno == EEXIST)
            continue;  // appeared meanwhile: choose again
        // Used when linking fails for any reason other than EEXIST. The copy is checked byte by
        // byte, and a failed copy or check throws before the database is touched.
        if (!QFile::copy(database, backup) || !sameContent(database, backup))
            throw ShellError(QStringLiteral("Не удаётся сохранить исходный файл как %1").arg(backup));
        return backup;
    }
    throw ShellError(QStringLiteral("Не удаётся выбрать имя для копии исходного файла %1").arg(database));
}

} // namespace

// The password is read from the "Jet OLEDB:Database Password" key of the course connection string.
QString databasePassword()
{
    return ConnectionString(kCourseConnectionString).value(QStringLiteral("Jet OLEDB:Database Password"));
}

// A folder stands for the Base.mdb inside it, so "course" gives course/Base.mdb. Any other
// argument is returned resolved even if no such file exists, and callers check for that.
QString databaseFileFor(const QString& argument)
{
    const QString path = resolveWindowsPath(argument);
    if (QFileInfo(path).isDir())
        return resolveWindowsPath(QDir(path).filePath(kDatabaseName));
    return path;
}

// With the tag "jet4", /c/Base.mdb gives /c/Base.jet4.mdb first.
QString backupPathFor(const QString& database)
{
    return keptPathFor(database, QStringLiteral("jet4"));
}

QString keptPathFor(const QString& database, const QString& tag)
{
    const QFileInfo info(database);
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    const QString stem = info.dir().filePath(info.completeBaseName()) + QLatin1Char('.') + tag;
    for (int n = 1;; ++n) {
        const QString candidate = n == 1 ? stem + suffix : QStringLiteral("%1-%2%3").arg(stem).arg(n).arg(suffix);
        // A link is never taken for a kept copy: one to the database itself
        // would have the original replaced with nothing kept.
        const QFileInfo there(candidate);
        if (there.isSymLink())
            continue;
        if (!there.exists() || sameContent(candidate, database))
            return candidate;
    }
}

ConversionResult replaceWithSqlite(TableSource& source, const QString& database,
                                   const ConvertOptions& options, const ProgressLine& progress)
{
    const QFileInfo info(database);
    // Built in a folder beside the database that only we may enter: the
    // engine opens the file and its journal by name, and in a course folder
    // every user may put a name (a link, a journal of theirs) in the way.
    QTemporaryDir building(privateFolderPatternBeside(database));
    if (!building.isValid())
        throw ShellError(QStringLiteral("Не удаётся создать временную папку в папке %1: %2")
                             .arg(info.absolutePath(), building.errorString()));
    // The new file has the database's own file name, so the rename below only moves it into the
    // folder.
    const QString made = building.filePath(info.fileName());

    ConversionResult result;
    result.database = info.absoluteFilePath();
    // The new database gets the course password, and the list of copied tables becomes part of the
    // result.
    result.tables = writeSqliteDatabase(source, made, databasePassword(), options, progress);
    // Readable by whoever could read the original, as course folders are shared.
    QFile::setPermissions(made, QFile::permissions(database));
    // The new file's bytes are flushed to disk before the rename, so after a crash the name never
    // points at data that was never written.
    syncPath(made, O_RDONLY);

    // The original is kept before the rename. If keeping it throws, the database is left as it
    // was, and the temporary folder with the new file is removed when the QTemporaryDir goes out
    // of scope.
    result.backup = keepOriginal(database);
    // A rename replaces the name, never writes through a link there.
    if (::rename(QFile::encodeName(made).constData(), QFile::encodeName(database).constData()) != 0)
        throw ShellError(QStringLiteral("Не удаётся заменить %1: %2. Исходный файл не изменён")
                             .arg(database, systemError()));
    // The folder is synced so that the rename itself lasts.
    syncPath(info.absolutePath(), O_RDONLY | O_DIRECTORY);
    return result;
}

ConversionResult convertJetDatabase(const QString& database, const ConvertOptions& options,
                                    const ProgressLine& progress)
{
    // Anything that is not a regular file, such as a folder or a missing path, is refused before
    // the Jet reader opens it.
    if (!QFileInfo(database).isFile())
        throw ShellError(QStringLiteral("Нет файла %1").arg(database));
    JetSource source(database);
    // The progress callback is optional; when given, it first hears the number of tables.
    if (progress)
        progress(QStringLiteral("%1: таблиц %2").arg(QFileInfo(database).fileName()).arg(source.tables().size()));
    return replaceWithSqlite(source, database, options, progress);
}

namespace {

// Produces "name: count" pairs in the map's sorted key order, for example "Otvety: 40, Users: 3";
// an empty map gives an empty string.
QString rowCounts(const QMap<QString, int>& rows)
{
    QStringList counts;
    for (auto it = rows.cbegin(); it != rows.cend(); ++it)
        counts << QStringLiteral("%1: %2").arg(it.key()).arg(it.value());
    return counts.join(QStringLiteral(", "));
}

// The lab's two folders: the workstations' one, moved onto the server with
// its functions, and the teacher's console.
struct LabOptions {
    QString workstations;  // ROLE[:PASSWORD]
    QString keepDir;
    QString console;       // the owner's address
};

// With --console given, only the teacher's folder is written and no data moves. Otherwise the
// folder's course goes to the owner's server for the workstation role. Any exception becomes
// status 1.
int runLabStep(const QString& toServer, const LabOptions& lab, const QString& folder,
               const std::function<void(const QString&)>& out, const std::function<void(const QString&)>& err)
{
    try {
        if (!lab.console.isEmpty()) {
            const ServerAddress owner = ServerAddress::fromUri(lab.console);
            const QString file = makeConsoleFolder(folder, owner);
            out(QStringLiteral("Готово: папка преподавателя %1 — %2 хранит адрес сервера «%3» для роли владельца "
                               "«%4». Скопируйте в папку материалы курса; держите её только у себя")
                    .arg(folder, file, owner.displayName(), owner.role));
            return 0;
        }
        const ServerAddress owner = ServerAddress::fromUri(toServer);
        // The workstation address is built from the owner's address and the ROLE[:PASSWORD]
        // argument.
        const ServerAddress workstation = workstationAddress(owner, lab.workstations);
        out(QStringLiteral("Перенос %1 на сервер «%2» для рабочих мест класса (роль «%3»)")
                .arg(databaseFileFor(folder), owner.displayName(), workstation.role));
        const LabMoveResult r = moveCourseForLab(folder, owner, workstation, lab.keepDir);
        out(QStringLiteral("Готово: база данных курса на сервере «%1» (строк — %2).\n%3 теперь хранит только адрес "
                           "роли рабочих мест «%4»: копируйте эту папку на рабочие места.")
                .arg(owner.displayName(), rowCounts(r.rows), r.folder.database, workstation.role));
        for (const QString& moved : r.folder.movedOut)
            out(QStringLiteral("Прежний файл базы данных вынесен из папки: %1").arg(moved));
        out(QStringLiteral("Папку преподавателя сделайте отдельно: courseshell-convert --console %1 ПАПКА")
                .arg(QStringLiteral("postgresql://%1@%2").arg(owner.role, owner.displayName())));
        return 0;
    } catch (const std::exception& e) {
        err(QStringLiteral("courseshell-convert: %1.\nНичего не изменено").arg(errorText(e)));
        return 1;
    }
}

// An empty toServer means a move back from the server. The database file is resolved before the
// try block, and both directions report their row counts and the name under which the replaced
// file was kept.
int runServerMove(const QString& toServer, const QString& folder, const std::function<void(const QString&)>& out,
                  const std::function<void(const QString&)>& err)
{
    const QString database = databaseFileFor(folder);
    try {
        ServerMoveResult r;
        QString where;
        if (!toServer.isEmpty()) {
            const ServerAddress address = ServerAddress::fromUri(toServer);
            where = address.displayName();
            out(QStringLiteral("Перенос %1 на сервер «%2»").arg(database, where));
            r = moveCourseToServer(database, address);
        } else {
            out(QStringLiteral("Перенос базы данных курса с сервера в %1").arg(database));
            r = moveCourseFromServer(database);
        }
        const QString counts = rowCounts(r.rows);
        out(toServer.isEmpty()
                ? QStringLiteral("Готово: %1 снова хранит таблицы курса (строк — %2).\nАдрес сервера сохранён как %3")
                      .arg(r.database, counts, QFileInfo(r.kept).fileName())
                : QStringLiteral("Готово: база данных курса на сервере «%1» (строк — %2).\n%3 теперь хранит адрес "
                                 "сервера; прежний файл сохранён как %4")
                      .arg(where, counts, r.database, QFileInfo(r.kept).fileName()));
        if (!toServer.isEmpty())
            out(QStringLiteral("Это папка преподавателя: в ней адрес роли владельца курса. Для рабочих мест класса "
                               "нужна своя роль: courseshell-convert --to-server АДРЕС --workstations РОЛЬ[:ПАРОЛЬ] "
                               "ПАПКА"));
        return 0;
    } catch (const std::exception& e) {
        err(QStringLiteral("courseshell-convert: %1.\nНичего не изменено").arg(errorText(e)));
        return 1;
    }
}

} // namespace

// Returns 0 on success or after help, 1 when the work fails and 2 on a usage error, with messages
// going to out and err.
int runConverter(const QStringList& arguments, const std::function<void(const QString&)>& out,
                 const std::function<void(const QString&)>& err)
{
    const QString usage = QStringLiteral(
        "Использование: courseshell-convert [--plain] [--keep-long] <папка курса или файл .mdb>\n"
        "Преобразует базу данных курса Base.mdb формата Access (Jet 4) в базу SQLite,\n"
        "с которой работает программа. Исходный файл сохраняется рядом (Base.jet4.mdb).\n"
        "  --plain      перенести таблицы как есть: файл не обязан быть базой курса\n"
        "  --keep-long  сохранять целиком тексты длиннее поля программы, а не отказываться\n"
        "       courseshell-convert --to-server postgresql://РОЛЬ[:ПАРОЛЬ]@СЕРВЕР[:ПОРТ]/БАЗА [папка курса]\n"
        "Переносит базу данных курса на сервер PostgreSQL (в пустую базу); Base.mdb после этого\n"
        "хранит адрес сервера, прежний файл сохраняется рядом (Base.sqlite.mdb). Пароль в адресе\n"
        "записывается в %-кодировке; без пароля паролем роли служит пароль базы данных курса.\n"
        "       courseshell-convert --from-server [папка курса]\n"
        "Возвращает базу данных курса с сервера в файл Base.mdb; адрес сохраняется рядом (Base.server.mdb).\n"
        "       courseshell-convert --to-server АДРЕС ВЛАДЕЛЬЦА --workstations РОЛЬ[:ПАРОЛЬ] [--keep ПАПКА] папка\n"
        "Переносит курс на сервер для компьютерного класса: рабочие места входят под своей ролью, которой\n"
        "доступны только функции сервера (вход, регистрация, тест, свои результаты). Base.mdb папки хранит\n"
        "лишь адрес этой роли; прежние файлы базы данных выносятся из папки (в ПАПКУ --keep или рядом с ней).\n"
        "       courseshell-convert --console postgresql://ВЛАДЕЛЕЦ[:ПАРОЛЬ]@СЕРВЕР[:ПОРТ]/БАЗА папка\n"
        "Делает папку преподавателя: её Base.mdb хранит адрес роли владельца курса (все права).");
    ConvertOptions options;
    QStringList positional;
    QString toServer;
    bool fromServer = false;
    LabOptions lab;
    // An option that takes a value only takes the next argument if one is there. A trailing
    // "--keep" therefore falls through to the unknown-option branch and exits with 2.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a == QLatin1String("--workstations") && i + 1 < arguments.size())
            lab.workstations = arguments[++i];
        else if (a == QLatin1String("--keep") && i + 1 < arguments.size())
            lab.keepDir = arguments[++i];
        else if (a == QLatin1String("--console") && i + 1 < arguments.size())
            lab.console = arguments[++i];
        else if (a == QLatin1String("--to-server") && i + 1 < arguments.size())
            toServer = arguments[++i];
        else if (a.startsWith(QLatin1String("--to-server=")))
            toServer = a.mid(12);
        else if (a == QLatin1String("--from-server"))
            fromServer = true;
        else if (a == QLatin1String("--plain"))
            options.requireCourseTables = false;
        else if (a == QLatin1String("--keep-long"))
            options.keepLongValues = true;
        else if (a == QLatin1String("-h") || a == QLatin1String("--help")) {
            out(usage);
            return 0;
        } else if (a.startsWith(QLatin1Char('-'))) {
            err(QStringLiteral("courseshell-convert: неизвестный параметр %1\n%2").arg(a, usage));
            return 2;
        } else
            positional << a;
    }
    // Lab mode needs exactly one folder and no --from-server. --console excludes --to-server and
    // --workstations, --workstations needs --to-server, and --keep needs --workstations. For
    // example, "--workstations lab:L course" without --to-server is a usage error.
    if (!lab.console.isEmpty() || !lab.workstations.isEmpty() || !lab.keepDir.isEmpty()) {
        const bool console = !lab.console.isEmpty();
        if (positional.size() != 1 || fromServer || (console && (!toServer.isEmpty() || !lab.workstations.isEmpty()))
            || (!console && toServer.isEmpty()) || (!lab.keepDir.isEmpty() && lab.workstations.isEmpty())) {
            err(usage);
            return 2;
        }
        return runLabStep(toServer, lab, positional.front(), out, err);
    }
    // --to-server and --from-server together are refused. With no folder given, the current folder
    // "." is used.
    if (!toServer.isEmpty() || fromServer) {
        if (positional.size() > 1 || (!toServer.isEmpty() && fromServer)) {
            err(usage);
            return 2;
        }
        return runServerMove(toServer, positional.isEmpty() ? QStringLiteral(".") : positional.front(), out, err);
    }
    if (positional.size() != 1) {
        err(usage);
        return 2;
    }

    const QString database = databaseFileFor(positional.front());
    try {
        if (!QFileInfo(database).isFile())
            throw ShellError(QStringLiteral("Нет файла %1").arg(database));
        QFile file(database);
        // The format is judged from the first 100 bytes. A file that cannot be opened here is not
        // reported as SQLite; it goes on to conversion, where the Jet reader meets it.
        if (file.open(QIODevice::ReadOnly) && detectFileFormat(file.read(100)) == FileFormat::Sqlite) {
            out(QStringLiteral("%1 уже база данных SQLite: преобразовывать нечего").arg(database));
            return 0;
        }
        file.close();
        out(QStringLiteral("Преобразование %1").arg(database));
        // The output callback also serves as the progress line, so table counts appear in the same
        // stream.
        const ConversionResult r = convertJetDatabase(database, options, out);
        // Rows are summed in 64 bits across all copied tables.
        qint64 rows = 0;
        for (const CopiedTable& t : r.tables)
            rows += t.rows;
        out(QStringLiteral("Готово: %1 теперь база данных SQLite (таблиц %2, строк %3).\n"
                           "Исходный файл Jet 4 сохранён как %4")
                .arg(r.database)
                .arg(r.tables.size())
                .arg(rows)
                .arg(QFileInfo(r.backup).fileName()));
        // The result has the original's permissions; a course database the
        // program cannot write to cannot take registrations or results.
        if (!QFileInfo(r.database).isWritable())
            out(QStringLiteral("Внимание: %1 только для чтения — программа не сможет сохранять "
                               "регистрации и результаты, пока файлу не разрешат запись")
                    .arg(QFileInfo(r.database).fileName()));
        return 0;
    } catch (const std::exception& e) {
        err(QStringLiteral("courseshell-convert: %1.\nНичего не изменено").arg(errorText(e)));
        return 1;
    }
}
