#pragma once
// Course database files for the suites, and a second connection of our own
// to look at them as another process would.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

class PgTestCluster;

// The suites built to run on a database server call this first: from then
// on every sample database is a course database in a new database of the
// cluster (its own role, whose password is the course's database password),
// and the file written holds the server's address. scalar() and execute()
// then run their SQL there, through a session of the cluster's superuser,
// with the course's names quoted and `rowid` standing for the row identity.
void useDatabaseServer(PgTestCluster* cluster);
PgTestCluster* databaseServer();
// Then, with this too, the file holds the address of a lab's workstations:
// the program reaches each sample course through the workstation role and
// the server's functions only, while scalar() and execute() still work as
// the course's owner.
void useWorkstations();
bool onWorkstation();

// The SQL source of the sample course database.
QString sampleSql();
// Base.mdb from the sample source, protected by `password`, plus `extraSql`.
void writeSampleDatabase(const QString& path, const QString& extraSql = {},
                         const QString& password = QStringLiteral("K#m4t"));
// The first column of the first row of `sql`, read through a raw SQLite
// connection that has nothing to do with the program's.
QVariant scalar(const QString& path, const QString& sql);
// On a server, `sql` as written (nothing translated), with $1... bound to
// `params`, as the course's owner: the server's own state.
QVariant scalarAsOwner(const QString& path, const QString& sql, const QVariantList& params = {});
// Every row of `sql`, each value as text, the same way.
QList<QStringList> queryRows(const QString& path, const QString& sql);

// Every stored result, read through the program's own dataset with the
// testing screen's fields, on a connection `owner` keeps. (The testing
// screen itself only stores into Rezult and reads none of its rows.)
class Dataset;
class QObject;
Dataset* openStoredResults(QObject* owner);
// Runs `sql` on such a raw connection; false and the message on failure.
bool execute(const QString& path, const QString& sql, QString* error = nullptr);
QByteArray fileBytes(const QString& path);
// How an error names the course database of `path`: the file's name, or the
// server's host:port/database.
QString databaseMention(const QString& path);

// "ok" when the course database of `path` is sound: the file engine's
// integrity check, or on a server every course table read whole.
QString integrityOf(const QString& path);

// How many sessions the program holds with the server database of `path`
// now; -1 when the course is in a file.
int programSessions(const QString& path);

// From now on the engine refuses every new row of `table` with `message`,
// until allowInserts().
bool refuseInserts(const QString& path, const QString& table, const QString& message);
bool allowInserts(const QString& path, const QString& table);

// Another writer holding every course table of `path` locked until
// release() or its end, as another workstation in the middle of a write.
class WriteLockHolder {
public:
    explicit WriteLockHolder(const QString& path);
    ~WriteLockHolder();
    void release();

private:
    struct Lock;
    std::unique_ptr<Lock> lock_;
};

// Makes a temporary folder holding the sample Base.mdb the current
// directory, so that the database screens open as the program's do. The
// folder lives until the process ends.
void enterSampleCourse();
