/*
 * Sets a course up on a PostgreSQL server for a computer lab, or writes a teacher's folder that
 * points at such a course. moveCourseForLab sets the order of work. First, through the owner's
 * session, it checks that the workstation role has no special rights, has a connection limit and
 * can log in, and that no target path is taken. Then moveCourseToServer copies the course, the
 * workstation SQL and the role's own settings are applied, and the folder's Base.mdb is swapped
 * for the workstation address while the other *.mdb files are moved out. A failure after the copy
 * puts the course file back and drops what the server gained.
 */
#include "converter/LabServer.h"
#include "converter/Conversion.h"
#include "converter/ServerMove.h"
#include "platform/core/ShellError.h"
#include "platform/db/Engine.h"
#include "platform/db/CourseSchema.h"
#include "platform/db/pg/PgSession.h"
#include "platform/db/pg/ServerCopy.h"
#include "platform/db/pg/ServerSchema.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <unistd.h>

namespace {

// Builds the shell command that error messages suggest for creating a role with a 60-connection
// limit and a prompted password; the role name is inserted exactly as given.
QString createUserAdvice(const QString& role)
{
    return QStringLiteral("runuser -u postgres -- createuser --connection-limit=60 --pwprompt %1").arg(role);
}

} // namespace

// Copies the owner's address and splits the argument at the first colon only, so the password may
// contain colons: "lab:a:b" gives role "lab" and password "a:b", "lab" gives no password with
// hasPassword false, and "lab:" gives an empty password with hasPassword true.
ServerAddress workstationAddress(const ServerAddress& owner, const QString& rolePassword)
{
    ServerAddress a = owner;
    a.workstation = true;
    const qsizetype colon = rolePassword.indexOf(QLatin1Char(':'));
    a.role = colon < 0 ? rolePassword : rolePassword.left(colon);
    a.hasPassword = colon >= 0;
    a.password = colon < 0 ? QString() : rolePassword.mid(colon + 1);
    if (a.role.isEmpty())
        throw ShellError(QStringLiteral("Не указана роль рабочих мест: --workstations РОЛЬ[:ПАРОЛЬ]"));
    // The workstation role must differ from the owner, because workstations need their own role
    // with no rights.
    if (a.role == owner.role)
        throw ShellError(QStringLiteral("Роль рабочих мест «%1» — это роль владельца курса: рабочим местам нужна "
                                        "своя роль без прав (%2)")
                             .arg(a.role, createUserAdvice(QStringLiteral("lab"))));
    return a;
}

void checkWorkstationRole(PgSession& owner, const ServerAddress& workstation)
{
    const QString role = workstation.role;
    // Only the database's owner may grant the workstation functions, so the current user must own
    // the current database; the boolean comes back as the text "t" or "f".
    const PgResult owns = owner.exec(QStringLiteral("SELECT pg_get_userbyid(datdba) = current_user FROM pg_database "
                                                    "WHERE datname = current_database()"));
    if (owns.text(0, 0) != QLatin1String("t"))
        throw ShellError(QStringLiteral("Роль «%1» не владеет базой данных «%2»: права рабочих мест задаёт владелец "
                                        "базы")
                             .arg(owner.address().role, owner.address().database));
    // Returns one row for the role. Column 0 lists its special attributes joined by commas and is
    // empty when it has none. Column 1 is LOGIN, column 2 the connection limit, and column 3 its
    // memberships, which is NULL when there are none because string_agg over no rows is NULL.
    // Column 4 tells whether it owns any relation, schema or function in this database.
    const PgResult r = owner.exec(
        QStringLiteral(
            "SELECT concat_ws(', ', CASE WHEN rolsuper THEN 'SUPERUSER' END, CASE WHEN rolcreaterole THEN "
            "'CREATEROLE' END, CASE WHEN rolcreatedb THEN 'CREATEDB' END, CASE WHEN rolreplication THEN "
            "'REPLICATION' END, CASE WHEN rolbypassrls THEN 'BYPASSRLS' END), rolcanlogin, rolconnlimit, "
            "(SELECT string_agg(pg_get_userbyid(m.roleid), ', ') FROM pg_auth_members m WHERE m.member = r.oid), "
            "EXISTS (SELECT 1 FROM pg_class c WHERE c.relowner = r.oid) "
            "OR EXISTS (SELECT 1 FROM pg_namespace n WHERE n.nspowner = r.oid) "
            "OR EXISTS (SELECT 1 FROM pg_proc p WHERE p.proowner = r.oid) "
            "FROM pg_roles r WHERE rolname = $1"),
        {role});
    // rolname is unique, so anything but one row means the role is missing.
    if (r.rows() != 1)
        throw ShellError(QStringLiteral("На сервере «%1» нет роли «%2» для рабочих мест. Создайте её от имени "
                                        "администратора сервера: %3")
                             .arg(owner.address().displayName(), role, createUserAdvice(role)));
    const QString unsafe = QStringLiteral("Роль «%1» не годится для рабочих мест: %2; им нужна роль без особых прав, "
                                          "ни в какую роль не входящая и ничем не владеющая (%3)");
    if (!r.text(0, 0).isEmpty())
        throw ShellError(unsafe.arg(role, QStringLiteral("у неё есть ") + r.text(0, 0), createUserAdvice(role)));
    if (!r.isNull(0, 3))
        throw ShellError(unsafe.arg(role, QStringLiteral("она входит в роли ") + r.text(0, 3), createUserAdvice(role)));
    if (r.text(0, 4) == QLatin1String("t"))
        throw ShellError(unsafe.arg(role, QStringLiteral("она владеет объектами базы данных"), createUserAdvice(role)));
    if (r.text(0, 1) != QLatin1String("t"))
        throw ShellError(unsafe.arg(role, QStringLiteral("она не может входить (нет LOGIN)"), createUserAdvice(role)));
    // A limit of -1 means unlimited; 0 is refused too, since the test is <= 0.
    if (r.text(0, 2).toInt() <= 0)
        throw ShellError(QStringLiteral("У роли «%1» нет предела подключений: один ученик мог бы занять все "
                                        "подключения сервера. Задайте его от имени администратора сервера: "
                                        "runuser -u postgres -- psql -c 'ALTER ROLE %2 CONNECTION LIMIT 60'")
                             .arg(role, quoteIdentifier(role)));
    // A real login as the workstation role, with the course's database password, so an
    // authentication or connection failure appears here, before anything is moved.
    PgSession probe(workstation);
    try {
        probe.connect(databasePassword());
    } catch (const DatabaseError& e) {
        throw ShellError(QStringLiteral("Рабочие места не смогут подключиться: %1").arg(e.message()));
    }
}

QString workstationSql(const ServerAddress& workstation)
{
    // Built into the converter's static library: linked in by name.
    Q_INIT_RESOURCE(workstation);
    // The SQL is read from the compiled-in resource, and its {{WORKSTATION}} and {{DATABASE}}
    // placeholders are replaced with the names passed through quoteIdentifier.
    QFile f(QStringLiteral(":/converter/workstation.sql"));
    if (!f.open(QIODevice::ReadOnly))
        throw ShellError(QStringLiteral("В программе нет текста функций рабочих мест"));
    QString sql = QString::fromUtf8(f.readAll());
    sql.replace(QLatin1String("{{WORKSTATION}}"), quoteIdentifier(workstation.role));
    sql.replace(QLatin1String("{{DATABASE}}"), quoteIdentifier(workstation.database));
    return sql;
}

void setUpWorkstations(PgSession& owner, const ServerAddress& workstation)
{
    // One simple query: the server runs it as one transaction.
    owner.execScript(workstationSql(workstation), QStringLiteral("функции рабочих мест"));
    // A role may set its own defaults; these are the role's own, on this
    // database only.
    PgSession self(workstation);
    // Connects as the workstation role itself, so ALTER ROLE CURRENT_USER targets that role. Each
    // entry of workstationSettings becomes one statement, run after the owner's script and outside
    // its transaction.
    self.connect(databasePassword());
    for (const ServerAddress::Setting& s : ServerAddress::workstationSettings())
        self.exec(QStringLiteral("ALTER ROLE CURRENT_USER IN DATABASE %1 SET %2 = '%3'")
                      .arg(quoteIdentifier(workstation.database), QLatin1String(s.name), QLatin1String(s.value)),
                  {}, QStringLiteral("роль рабочих мест"));
}

// With no keepDir the file goes to the folder's parent, prefixed with the folder's own name:
// folder "/lab/room1" and file "Old.mdb" give "/lab/room1-Old.mdb".
QString movedOutPath(const QString& folder, const QString& keepDir, const QString& fileName)
{
    const QDir dir(QFileInfo(folder).absoluteFilePath());
    const QString where = keepDir.isEmpty() ? QFileInfo(dir.absolutePath()).absolutePath() : keepDir;
    return QDir(where).filePath(dir.dirName() + QLatin1Char('-') + fileName);
}

QList<QPair<QString, QString>> formerDatabaseFiles(const QString& folder, const QString& keepDir)
{
    const QDir dir(folder);
    const QString database = QFileInfo(databaseFileFor(folder)).fileName();
    QList<QPair<QString, QString>> moves;
    // Hidden and system entries are listed too. The folder's own database file and .part
    // temporaries are skipped, so only former databases are returned, sorted by name.
    const QStringList files = dir.entryList({QStringLiteral("*.mdb"), QStringLiteral("*.MDB"), QStringLiteral("*.Mdb")},
                                            QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& name : files)
        if (name != database && !name.endsWith(QLatin1String(".part")))
            moves.append({dir.filePath(name), movedOutPath(folder, keepDir, name)});
    return moves;
}

WorkstationFolder makeWorkstationFolder(const QString& folder, const ServerAddress& workstation,
                                        const QString& keepDir)
{
    WorkstationFolder result;
    result.database = QFileInfo(databaseFileFor(folder)).absoluteFilePath();
    const QString keep = keepDir.isEmpty() ? QString() : QFileInfo(keepDir).absoluteFilePath();
    const QString inside = QFileInfo(folder).absoluteFilePath() + QLatin1Char('/');
    // Adding '/' to both paths makes the test match whole path components. "/lab/room1x" is
    // allowed beside "/lab/room1", while "/lab/room1" itself and anything below it is refused.
    if (!keep.isEmpty() && (keep + QLatin1Char('/')).startsWith(inside))
        throw ShellError(QStringLiteral("Копию базы данных нельзя оставлять в папке рабочих мест (%1)").arg(keep));
    const auto moves = formerDatabaseFiles(folder, keep);
    // Every destination is checked before anything moves. isSymLink also catches dangling links,
    // which exists() reports as absent. A name clash therefore cannot stop the moves halfway.
    for (const auto& m : moves)
        if (QFileInfo::exists(m.second) || QFileInfo(m.second).isSymLink())
            throw ShellError(QStringLiteral("Файл %1 уже есть: уберите его или укажите другую папку (--keep)")
                                 .arg(m.second));
    // The new address file gets a hidden name with the process id beside Base.mdb, for example
    // ".Base.mdb.4242.part", and takes Base.mdb's permissions. The final rename can then swap it
    // in in one step, and formerDatabaseFiles ignores it.
    const QString ready = QFileInfo(result.database).dir().filePath(
        QStringLiteral(".%1.%2.part").arg(QFileInfo(result.database).fileName()).arg(::getpid()));
    writeServerAddressFile(ready, workstation, databasePassword());
    QFile::setPermissions(ready, QFile::permissions(result.database));
    QList<QPair<QString, QString>> done;
    // Renames back each file moved so far and deletes the temporary address file; the results of
    // these calls are not checked.
    const auto undo = [&] {
        for (const auto& m : done)
            QFile::rename(m.second, m.first);
        QFile::remove(ready);
    };
    // Files move one at a time, and done records each one that succeeded so that undo can reverse
    // exactly those.
    for (const auto& m : moves) {
        if (!QFile::rename(m.first, m.second)) {
            undo();
            throw ShellError(QStringLiteral("Не удаётся перенести %1 в %2").arg(m.first, m.second));
        }
        done.append(m);
        result.movedOut << m.second;
    }
    // The POSIX rename replaces an existing Base.mdb in one step, whereas QFile::rename fails when
    // the target exists.
    if (::rename(QFile::encodeName(ready).constData(), QFile::encodeName(result.database).constData()) != 0) {
        undo();
        throw ShellError(QStringLiteral("Не удаётся заменить %1").arg(result.database));
    }
    return result;
}

QString makeConsoleFolder(const QString& folder, const ServerAddress& owner)
{
    if (!QDir().mkpath(folder))
        throw ShellError(QStringLiteral("Не удаётся создать папку %1").arg(folder));
    const QString database = QFileInfo(databaseFileFor(folder)).absoluteFilePath();
    // A dangling symlink named Base.mdb is refused as well as an existing file.
    if (QFileInfo::exists(database) || QFileInfo(database).isSymLink())
        throw ShellError(QStringLiteral("В папке %1 уже есть %2: папку преподавателя делают в новой папке, а "
                                        "материалы курса (HTML, docs, Audio) копируют в неё без Base.mdb")
                             .arg(folder, QFileInfo(database).fileName()));
    PgSession server(owner);
    server.connect(databasePassword());
    // to_regclass yields NULL instead of an error when the table is absent, so "t" comes back only
    // when public."Users" exists.
    const PgResult course = server.exec(QStringLiteral("SELECT to_regclass('public.\"Users\"') IS NOT NULL"));
    if (course.text(0, 0) != QLatin1String("t"))
        throw ShellError(QStringLiteral("В базе данных «%1» нет курса: сначала перенесите его "
                                        "(courseshell-convert --to-server)")
                             .arg(owner.displayName()));
    // Written straight to Base.mdb, which was just shown not to exist, so no swap is needed.
    writeServerAddressFile(database, owner, databasePassword());
    // The owner's password may be in it: the teacher's alone.
    QFile::setPermissions(database, QFile::ReadOwner | QFile::WriteOwner);
    return database;
}

LabMoveResult moveCourseForLab(const QString& folder, const ServerAddress& owner, const ServerAddress& workstation,
                               const QString& keepDir)
{
    const QString database = databaseFileFor(folder);
    {
        // The checks use a scoped session, which is gone before the move opens its own.
        PgSession server(owner);
        server.connect(databasePassword());
        checkWorkstationRole(server, workstation);
        // Either schema left by an earlier setup means the database is not empty; the count is
        // compared as text.
        if (server.exec(QStringLiteral("SELECT count(*) FROM pg_namespace WHERE nspname IN ('courseshell_ws', "
                                       "'courseshell_lab')"))
                .text(0, 0)
            != QLatin1String("0"))
            throw ShellError(QStringLiteral("В базе данных «%1» уже есть схемы courseshell_ws или courseshell_lab: "
                                            "нужна пустая база")
                                 .arg(owner.displayName()));
        // Where the former files will go, the one the move keeps included:
        // refused now rather than after the move.
        auto moves = formerDatabaseFiles(folder, keepDir);
        // moveCourseToServer keeps the course file under this path, and makeWorkstationFolder will
        // later move it out with the other former files, so its destination is checked now too.
        const QString kept = keptPathFor(database, QStringLiteral("sqlite"));
        moves.append({kept, movedOutPath(folder, keepDir, QFileInfo(kept).fileName())});
        for (const auto& m : moves)
            if (QFileInfo::exists(m.second) || QFileInfo(m.second).isSymLink())
                throw ShellError(QStringLiteral("Файл %1 уже есть: уберите его или укажите другую папку (--keep)")
                                     .arg(m.second));
    }
    // If the move itself throws, the exception propagates directly, since nothing of this
    // function's own has been done yet.
    const ServerMoveResult moved = moveCourseToServer(database, owner);
    LabMoveResult result;
    result.rows = moved.rows;
    // Set only once setUpWorkstations returns, so the rollback drops the workstation schemas only
    // when the script has created them.
    bool functionsMade = false;
    try {
        PgSession server(owner);
        server.connect(databasePassword());
        setUpWorkstations(server, workstation);
        functionsMade = true;
        result.folder = makeWorkstationFolder(folder, workstation, keepDir);
    } catch (...) {
        // Back as before the move: the course file in its place, the
        // server database empty again.
        ::rename(QFile::encodeName(moved.kept).constData(), QFile::encodeName(moved.database).constData());
        try {
            PgSession server(owner);
            server.connect(databasePassword());
            QStringList names;
            for (const CourseTable& t : courseTables())
                names << quoteIdentifier(t.name);
            // Drops the course tables, both cint overloads and, when they were made, the two
            // workstation schemas with CASCADE. Database errors are swallowed so that the original
            // exception is the one rethrown.
            server.execScript(QStringLiteral("%1DROP TABLE %2; DROP FUNCTION cint(text); "
                                             "DROP FUNCTION cint(double precision)")
                                  .arg(functionsMade ? QStringLiteral("DROP SCHEMA courseshell_ws, courseshell_lab "
                                                                      "CASCADE; ")
                                                     : QString(),
                                       names.join(QStringLiteral(", "))));
        } catch (const DatabaseError&) {
        }
        throw;
    }
    return result;
}
