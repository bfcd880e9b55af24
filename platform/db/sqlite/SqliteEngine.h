#pragma once
// The course database in one SQLite file. Statements run on the file
// engine's own handle, with CInt registered on it; a writer waits for
// another's lock in short, equal steps up to the lock wait, and opens its
// write with BEGIN IMMEDIATE, so that it waits at the start instead of
// failing half-way. A commit on a file is never in doubt: nothing is taken
// back.
#include "platform/db/Engine.h"

struct sqlite3;

class SqliteEngine : public Engine {
public:
    // Takes over `handle`, an open connection to the file at `path`.
    SqliteEngine(sqlite3* handle, QString path, int lockWaitMs);
    ~SqliteEngine() override;

    sqlite3* handle() const { return db_; }

    QString databaseName() const override { return path_; }
    void setLockWait(int ms) override { lockMs_ = ms; }
    QList<TableColumn> tableColumns(const QString& table, QString& stored) override;
    bool typeFits(FieldKind kind, const QString& type, bool counter) const override;
    QString rowIdentity() const override { return QStringLiteral("rowid"); }
    QString parameter(int n) const override;
    QString sameValue(const QString& column, int n) const override;
    QList<QueryColumn> describe(const QString& sql, const QString& what) override;
    std::unique_ptr<EngineRows> query(const QString& sql, const QVariantList& params, const QString& what,
                                      bool writing) override;
    void runToFirstRow(const QString& sql, const QString& what) override;
    int execute(const QString& sql, const QVariantList& params, const QString& what) override;
    void begin(const QString& what) override;
    void commit(const QString& what) override;
    void rollback() noexcept override;
    void noteUndo(const QString&, const QVariantList&) override {}
    // BEGIN IMMEDIATE already holds the whole file.
    void holdTable(const QString&, const QString&) override {}
    void restartCounters(const QString& table, const QList<FieldDef>& fields, const QString& what) override;

private:
    DatabaseError error(int rc, const QString& what, bool writing) const;
    static int waitForLock(void* self, int attempt);

    sqlite3* db_;
    QString path_;
    int lockMs_;
    qint64 waitingSince_ = 0;  // steady clock, ms: when the current wait began
};

// The file engine's handle of a connection, null when it is on another
// engine: for tools that work on the file itself.
class DbConnection;
sqlite3* sqliteHandle(const DbConnection& connection);
