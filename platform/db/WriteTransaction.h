#pragma once
// One write to the course database: BEGIN IMMEDIATE on construction, so
// that a second writer waits for the lock (the connection's busy handler)
// instead of failing half-way; COMMIT by commit(); ROLLBACK when left
// without it, by an error or otherwise. Raises DatabaseError, worded for
// `what`, the table concerned. On a database server the same, with BEGIN:
// a row lock is waited for by the statement that needs it, and a COMMIT
// whose reply is lost is settled by asking the server (PgSession::commit).
#include <QString>

class DbConnection;
struct sqlite3;
class PgSession;

class WriteTransaction {
public:
    WriteTransaction(DbConnection* connection, const QString& what);
    ~WriteTransaction();
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;

    // The file engine's handle; null on a server (use the connection's
    // server session there).
    sqlite3* handle() const { return db_; }
    void commit();

private:
    DbConnection* connection_;
    QString what_;
    sqlite3* db_ = nullptr;
    PgSession* server_ = nullptr;
    bool open_ = false;
};
