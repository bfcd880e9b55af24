#pragma once
// One connection to a PostgreSQL server through libpq, the server's own
// client library, rather than a Qt driver: libpq gives the exact SQLSTATE
// of every failure and the connection's status, so that a dropped
// connection can be told from a refused statement and made again. The
// session's settings (dates as ISO text, the lock wait, read-only) are given
// as its options, so that they hold again on a connection made anew;
// keepalives and a TCP user timeout fail a statement within half a minute
// when the server or the network goes silent.
#include "platform/db/DatabaseError.h"
#include "platform/db/pg/ServerAddress.h"
#include <QVariantList>
#include <memory>

struct pg_conn;
struct pg_result;

// The rows of one statement, all as text (NULL stays apart).
class PgResult {
public:
    explicit PgResult(pg_result* r = nullptr);
    int rows() const;
    int columns() const;
    QString columnName(int c) const;
    bool isNull(int row, int c) const;
    QString text(int row, int c) const;
    QByteArrayView utf8(int row, int c) const;
    // The statement ran (its result may hold no rows).
    bool ok() const;
    // A field of the error, by libpq's PG_DIAG_* code; empty when none.
    QString errorField(int field) const;
    // Rows an UPDATE or DELETE touched.
    int affected() const;
    pg_result* get() const { return r_.get(); }

private:
    std::shared_ptr<pg_result> r_;
};

class PgConnection {
public:
    explicit PgConnection(ServerAddress address);
    ~PgConnection();
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    const ServerAddress& address() const { return address_; }
    // `password` is used when the address holds none. Throws DatabaseError
    // naming the server and the cause: unreachable, role or password
    // refused, no such database.
    void connect(const QString& password);
    void disconnect();
    bool connected() const;
    // Whether the session sits outside a transaction.
    bool idle() const;
    int backend() const;
    pg_conn* get() const { return conn_; }

    // Held only once the server has it: a failed SET leaves the old wait.
    void setLockTimeout(int ms);
    int lockTimeout() const { return lockMs_; }
    // Every transaction read-only; takes effect at the next connect.
    void setReadOnly(bool on) { readOnly_ = on; }

    // A connection lost since the last statement is made again before the
    // next one; throws naming the server when it cannot be. The statement
    // that failed is never repeated.
    void reconnectIfLost(const QString& what, bool writing);
    // Connects again as before; false when the server does not answer.
    bool reset();
    // The statement as it is, without reconnecting or raising; `params`
    // null sends a text of several statements without parameters.
    PgResult send(const QString& sql, const QVariantList* params);
    // The error of a failed `result`: the server's, or a lost connection.
    DatabaseError errorOf(const PgResult& result, const QString& what, bool writing) const;
    DatabaseError lostError(const QString& what, bool writing) const;

private:
    QString connectionError() const;

    ServerAddress address_;
    QString fallbackPassword_;
    pg_conn* conn_ = nullptr;
    int lockMs_ = 15000;
    int connectLockMs_ = 15000;  // the wait the connection's options carry
    bool readOnly_ = false;
};
