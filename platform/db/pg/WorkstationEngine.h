#pragma once
// The course database as a lab's workstation reaches it: through the
// server's functions only, as the workstation role may (WorkstationCalls).
// The server signs in, serves and judges the tests and stores their results
// (judgingServer()); a dataset reads the rows of a course table that the
// signed-in session may see (none before a sign-in, a student's own
// results, everything the administrator's screens show) and stores
// nothing: a change is refused with the message that changes are made from
// the teacher's console. The connections of one program share one session
// with the server and one sign-in.
#include "platform/db/Engine.h"
#include "platform/db/pg/ServerAddress.h"

class WorkstationEngine : public Engine {
public:
    WorkstationEngine(const ServerAddress& address, const QString& password, int lockWaitMs);
    ~WorkstationEngine() override;

    JudgingServer* judgingServer() override;

    QString databaseName() const override;
    void setLockWait(int) override {}
    QList<TableColumn> tableColumns(const QString& table, QString& stored) override;
    bool typeFits(FieldKind, const QString&, bool) const override { return true; }
    QString rowIdentity() const override;
    QString parameter(int n) const override;
    QString sameValue(const QString& column, int n) const override;
    QList<QueryColumn> describe(const QString& sql, const QString& what) override;
    std::unique_ptr<EngineRows> query(const QString& sql, const QVariantList& params, const QString& what,
                                      bool writing) override;
    // The server's call the query maps to, run whole.
    void runToFirstRow(const QString& sql, const QString& what) override;
    int execute(const QString& sql, const QVariantList& params, const QString& what) override;
    void begin(const QString& what) override;
    void commit(const QString&) override {}
    void rollback() noexcept override {}
    void noteUndo(const QString&, const QVariantList&) override {}
    void holdTable(const QString& table, const QString& what) override;
    void restartCounters(const QString& table, const QList<FieldDef>& fields, const QString& what) override;

    struct Shared;
    struct Read;

private:
    Read readOf(const QString& sql, const QString& what) const;
    [[noreturn]] void refuseStatement(const QString& what) const;

    std::shared_ptr<Shared> shared_;
};
