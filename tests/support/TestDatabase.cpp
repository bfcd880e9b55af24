#include "tests/support/TestDatabase.h"
#include "platform/db/DatabaseFile.h"
#include "platform/db/DatabasePassword.h"
#include "platform/db/Engine.h"
#include "platform/db/sqlite/CourseFile.h"
#include "platform/db/sqlite/SqliteEngine.h"
#include "platform/db/pg/PgSession.h"
#include "platform/db/pg/ServerCopy.h"
#include "platform/db/pg/ServerSchema.h"
#include "tests/support/PgTestCluster.h"
#include "converter/LabServer.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbConnection.h"
#include "testing/CourseDatabase.h"
#include <QRegularExpression>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QTemporaryDir>
#include <sqlite3.h>

QString sampleSql()
{
    QFile f(QStringLiteral(COURSE_SQL));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", COURSE_SQL);
    return QString::fromUtf8(f.readAll());
}

namespace {

PgTestCluster* server = nullptr;
bool workstations = false;
const QString kStationRole = QStringLiteral("suite_lab");
const QString kStationPassword = QStringLiteral("L4b#suite");

QVariant fileScalar(const QString& path, const QString& sql);
bool fileExecute(const QString& path, const QString& sql, QString* error);

// The server address a course file holds, empty when it holds the tables.
QString addressIn(const QString& path)
{
    return fileScalar(path, QStringLiteral("SELECT value FROM %1 WHERE key = '%2'")
                                .arg(QLatin1String(kMetaTable), QLatin1String(kServerAddressKey)))
        .toString();
}

// A superuser's session on the course database `path` names.
std::unique_ptr<PgSession> adminSession(const QString& path)
{
    ServerAddress a = ServerAddress::fromUri(addressIn(path), ServerAddress::Accept::Workstation);
    // Each sample's owner is named after its database.
    const QString courseRole = a.workstation ? a.database : a.role;
    a.role = server->superuser();
    a.password = server->password();
    a.hasPassword = true;
    auto s = std::make_unique<PgSession>(a);
    s->connect({});
    // What it creates belongs to the course's role, as the course's own
    // tables do.
    s->exec(QStringLiteral("SET ROLE %1").arg(quoteIdentifier(courseRole)));
    return s;
}

QString onServer(const QString& sql)
{
    static const QRegularExpression rowid(QStringLiteral("\\browid\\b"), QRegularExpression::CaseInsensitiveOption);
    QString t = translateQueryForServer(sql);
    t.replace(rowid, quoteIdentifier(QString::fromLatin1(kServerRowColumn)));
    // The file engine's counter column.
    static const QRegularExpression counter(QStringLiteral("\\bINTEGER PRIMARY KEY\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    t.replace(counter, QStringLiteral("serial PRIMARY KEY"));
    return t;
}

// The sample course in a new database of the cluster, `extraSql` applied to
// it first, as the file engine's suites apply it.
void writeServerSample(const QString& path, const QString& extraSql, const QString& password)
{
    static int databases = 0;
    QTemporaryDir work;
    const QString source = work.filePath(QStringLiteral("source.mdb"));
    writeCourseDatabaseFile(source, sampleSql(), password);
    const QString name = QStringLiteral("course_%1_%2").arg(QCoreApplication::applicationPid()).arg(++databases);
    QString quotedPassword = password;
    quotedPassword.replace(QLatin1Char('\''), QStringLiteral("''"));
    QString out;
    if (!server->psql(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'").arg(name, quotedPassword), QStringLiteral("postgres"), &out)
        || !server->psql(QStringLiteral("CREATE DATABASE %1 OWNER %1").arg(name), QStringLiteral("postgres"), &out))
        qFatal("cannot make the server database: %s", qPrintable(out));
    ServerAddress a;
    a.host = server->host();
    a.port = server->port();
    a.database = name;
    a.role = name;
    try {
        CourseFile file(source, password, true);
        SqliteEngine from(file.release(), source, 0);
        PgSession s(a);
        s.connect(password);
        copyCourseToServer(from, s);
    } catch (const DatabaseError& e) {
        qFatal("cannot copy the sample to the server: %s", qPrintable(e.message()));
    }
    if (workstations) {
        try {
            PgSession owner(a);
            owner.connect(password);
            ServerAddress station = a;
            station.role = kStationRole;
            station.password = kStationPassword;
            station.hasPassword = true;
            station.workstation = true;
            setUpWorkstations(owner, station);
            writeServerAddressFile(path, station, password);
        } catch (const ShellError& e) {
            qFatal("cannot set the sample up for workstations: %s", qPrintable(e.message()));
        }
    } else {
        writeServerAddressFile(path, a, password);
    }
    // Changes of the metadata are the file's; all others the server's.
    QString error;
    if (!extraSql.isEmpty() && !(extraSql.contains(QLatin1String(kMetaTable)) ? fileExecute(path, extraSql, &error)
                                                                              : execute(path, extraSql, &error)))
        qFatal("extra SQL failed: %s", qPrintable(error));
}

} // namespace

void useDatabaseServer(PgTestCluster* cluster)
{
    server = cluster;
}

void useWorkstations()
{
    QString out;
    if (!server->psql(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2' CONNECTION LIMIT 100")
                          .arg(kStationRole, kStationPassword),
                      QStringLiteral("postgres"), &out))
        qFatal("cannot make the workstation role: %s", qPrintable(out));
    workstations = true;
}

bool onWorkstation()
{
    return workstations;
}

PgTestCluster* databaseServer()
{
    return server;
}

void writeSampleDatabase(const QString& path, const QString& extraSql, const QString& password)
{
    if (server)
        return writeServerSample(path, extraSql, password);
    writeCourseDatabaseFile(path, sampleSql(), password);
    QString error;
    if (!extraSql.isEmpty() && !execute(path, extraSql, &error))
        qFatal("extra SQL failed: %s", qPrintable(error));
}

QVariant scalar(const QString& path, const QString& sql)
{
    if (!server || addressIn(path).isEmpty())
        return fileScalar(path, sql);
    try {
        const PgResult r = adminSession(path)->exec(onServer(sql));
        if (r.rows() == 0 || r.isNull(0, 0))
            return {};
        return r.text(0, 0);
    } catch (const DatabaseError& e) {
        qWarning("scalar on the server: %s", qPrintable(e.message()));
        return {};
    }
}

QVariant scalarAsOwner(const QString& path, const QString& sql, const QVariantList& params)
{
    try {
        const PgResult r = adminSession(path)->exec(sql, params);
        return r.rows() == 0 || r.isNull(0, 0) ? QVariant() : QVariant(r.text(0, 0));
    } catch (const DatabaseError& e) {
        qWarning("scalar on the server: %s", qPrintable(e.message()));
        return {};
    }
}

QList<QStringList> queryRows(const QString& path, const QString& sql)
{
    QList<QStringList> out;
    if (server && !addressIn(path).isEmpty()) {
        try {
            const PgResult r = adminSession(path)->exec(onServer(sql));
            for (int i = 0; i < r.rows(); ++i) {
                QStringList row;
                for (int c = 0; c < r.columns(); ++c)
                    row.append(r.text(i, c));
                out.append(row);
            }
        } catch (const DatabaseError& e) {
            qWarning("rows on the server: %s", qPrintable(e.message()));
        }
        return out;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK) {
            while (sqlite3_step(st) == SQLITE_ROW) {
                QStringList row;
                for (int c = 0; c < sqlite3_column_count(st); ++c)
                    row.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c))));
                out.append(row);
            }
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
}

bool execute(const QString& path, const QString& sql, QString* error)
{
    if (!server || addressIn(path).isEmpty())
        return fileExecute(path, sql, error);
    try {
        adminSession(path)->execScript(onServer(sql));
        return true;
    } catch (const DatabaseError& e) {
        if (error)
            *error = e.message();
        return false;
    }
}

namespace {

QVariant fileScalar(const QString& path, const QString& sql)
{
    sqlite3* db = nullptr;
    QVariant result;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 10000);
        sqlite3_stmt* st = nullptr;
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(db, text.constData(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
            switch (sqlite3_column_type(st, 0)) {
            case SQLITE_INTEGER:
                result = qlonglong(sqlite3_column_int64(st, 0));
                break;
            case SQLITE_NULL:
                break;
            default:
                result = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            }
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return result;
}

bool fileExecute(const QString& path, const QString& sql, QString* error)
{
    sqlite3* db = nullptr;
    bool ok = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
    if (ok) {
        sqlite3_busy_timeout(db, 10000);
        char* msg = nullptr;
        ok = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &msg) == SQLITE_OK;
        if (!ok && error)
            *error = QString::fromUtf8(msg ? msg : "");
        sqlite3_free(msg);
    }
    sqlite3_close(db);
    return ok;
}

} // namespace

QString databaseMention(const QString& path)
{
    const QString address = server ? addressIn(path) : QString();
    return address.isEmpty() ? QFileInfo(path).fileName() : ServerAddress::fromUri(address).displayName();
}

QString integrityOf(const QString& path)
{
    if (!server || addressIn(path).isEmpty())
        return scalar(path, QStringLiteral("PRAGMA integrity_check")).toString();
    try {
        auto s = adminSession(path);
        for (const CourseTable& t : courseTables())
            s->exec(QStringLiteral("SELECT * FROM %1").arg(quoteIdentifier(t.name)));
        return QStringLiteral("ok");
    } catch (const DatabaseError& e) {
        return e.message();
    }
}

int programSessions(const QString& path)
{
    if (!server || addressIn(path).isEmpty())
        return -1;
    try {
        return adminSession(path)
            ->exec(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() "
                                  "AND application_name = 'courseshell' AND pid <> pg_backend_pid()"))
            .text(0, 0)
            .toInt();
    } catch (const DatabaseError& e) {
        qWarning("sessions on the server: %s", qPrintable(e.message()));
        return -1;
    }
}

bool refuseInserts(const QString& path, const QString& table, const QString& message)
{
    if (server && !addressIn(path).isEmpty())
        return execute(path, QStringLiteral("CREATE FUNCTION refuse_%1() RETURNS trigger LANGUAGE plpgsql AS "
                                            "$$BEGIN RAISE EXCEPTION '%2'; END$$; "
                                            "CREATE TRIGGER refuse BEFORE INSERT ON %3 FOR EACH ROW "
                                            "EXECUTE FUNCTION refuse_%1()")
                                 .arg(table.toLower(), message, quoteIdentifier(table)));
    return execute(path, QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON %1 BEGIN SELECT RAISE(ABORT, '%2'); END;")
                             .arg(table, message));
}

bool allowInserts(const QString& path, const QString& table)
{
    if (server && !addressIn(path).isEmpty())
        return execute(path, QStringLiteral("DROP TRIGGER refuse ON %1").arg(quoteIdentifier(table)));
    return execute(path, QStringLiteral("DROP TRIGGER refuse;"));
}

struct WriteLockHolder::Lock {
    sqlite3* file = nullptr;
    std::unique_ptr<PgSession> session;
};

WriteLockHolder::WriteLockHolder(const QString& path) : lock_(std::make_unique<Lock>())
{
    if (server && !addressIn(path).isEmpty()) {
        lock_->session = adminSession(path);
        lock_->session->execScript(QStringLiteral("BEGIN; LOCK TABLE \"Users\", \"Vopros\", \"Rezult\" IN EXCLUSIVE MODE"));
        return;
    }
    sqlite3_open(QFile::encodeName(path).constData(), &lock_->file);
    if (sqlite3_exec(lock_->file, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK)
        qFatal("cannot lock %s", qPrintable(path));
}

WriteLockHolder::~WriteLockHolder()
{
    release();
}

void WriteLockHolder::release()
{
    if (lock_->session) {
        lock_->session->exec(QStringLiteral("ROLLBACK"));
        lock_->session.reset();
    }
    if (lock_->file) {
        sqlite3_exec(lock_->file, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(std::exchange(lock_->file, nullptr));
    }
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void enterSampleCourse()
{
    static QTemporaryDir dir;
    writeSampleDatabase(dir.filePath(QStringLiteral("Base.mdb")));
    QDir::setCurrent(dir.path());
}

Dataset* openStoredResults(QObject* owner)
{
    auto* connection = new DbConnection(owner);
    auto* results = new Dataset(connection, resultTableFields(), connection);
    results->setTableName(QStringLiteral("Rezult"));
    results->open();
    return results;
}
