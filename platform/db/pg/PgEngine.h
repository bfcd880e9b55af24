#pragma once
// The course database on a PostgreSQL server. Every name is quoted, the
// screens' query text translated, and the hidden row identity stands for
// the file's rowid. The connections of one program to one server database
// share one session (a lab's server would otherwise hold several
// connections per workstation); each connection keeps its own lock wait,
// set on the session before its statements run, and each write's
// transaction ends within the call that began it.
#include "platform/db/Engine.h"
#include "platform/db/pg/ServerAddress.h"

class PgSession;
class DbConnection;

class PgEngine : public Engine {
public:
    // Connects, or joins this program's session with the same server
    // database; `password` serves when the address holds none.
    PgEngine(const ServerAddress& address, const QString& password, bool readOnly, int lockWaitMs);
    ~PgEngine() override;

    PgSession& session();

    QString databaseName() const override;
    void setLockWait(int ms) override { lockMs_ = ms; }
    QList<TableColumn> tableColumns(const QString& table, QString& stored) override;
    bool typeFits(FieldKind kind, const QString& type, bool counter) const override;
    QList<FieldDef> hiddenColumns() const override;
    QString rowIdentity() const override;
    QString parameter(int n) const override;
    QString sameValue(const QString& column, int n) const override;
    QString dialect(const QString& sql) const override;
    QList<QueryColumn> describe(const QString& sql, const QString& what) override;
    std::unique_ptr<EngineRows> query(const QString& sql, const QVariantList& params, const QString& what,
                                      bool writing) override;
    int execute(const QString& sql, const QVariantList& params, const QString& what) override;
    void begin(const QString& what) override;
    void commit(const QString& what) override;
    void rollback() noexcept override;
    void noteUndo(const QString& sql, const QVariantList& params) override;
    void holdTable(const QString& table, const QString& what) override;
    void restartCounters(const QString& table, const QList<FieldDef>& fields, const QString& what) override;

private:
    std::shared_ptr<PgSession> session_;
    int lockMs_;
};

// The server session of a connection, null when it is on another engine:
// for tools that work on the server itself.
PgSession* serverSession(const DbConnection& connection);
