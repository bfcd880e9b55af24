#pragma once
// One connection to a course database on a PostgreSQL server. It talks to
// the server through libpq, the server's own client library, rather than a
// Qt driver: libpq gives the exact SQLSTATE of every failure (a lock wait
// that timed out, a refused value, a missing table, a lost connection each
// have their own) and the connection's status, so that a dropped connection
// can be told from a refused statement and made again. Every failure is a
// DatabaseError worded for the user that names the server.
#include "platform/db/DatabaseError.h"
#include "platform/db/ServerAddress.h"
#include <QHash>
#include <QPair>
#include <QVariantList>
#include <memory>
#include <optional>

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
    // The statement ran (its result may hold no rows).
    bool ok() const;
    // A field of the error, by libpq's PG_DIAG_* code; empty when none.
    QString errorField(int field) const;
    // Rows an UPDATE or DELETE touched.
    int affected() const;

private:
    std::shared_ptr<pg_result> r_;
};

class PgSession {
public:
    explicit PgSession(ServerAddress address);
    ~PgSession();
    PgSession(const PgSession&) = delete;
    PgSession& operator=(const PgSession&) = delete;

    const ServerAddress& address() const { return address_; }
    // `password` is used when the address holds none. Throws DatabaseError
    // naming the server and the cause: unreachable, role or password
    // refused, no such database.
    void connect(const QString& password);
    void disconnect();
    bool connected() const;
    // How long a statement waits for another session's row lock before it
    // fails with a DatabaseError of kind Locked.
    void setLockTimeout(int ms);
    int lockTimeout() const { return lockMs_; }
    // Every transaction read-only; takes effect at the next connect.
    void setReadOnly(bool on) { readOnly_ = on; }

    // The columns a query would return: name, and the table and column it
    // reads (empty for a computed one). Nothing is run.
    struct Column {
        QString name;
        QString table;
        QString origin;
    };
    QList<Column> describe(const QString& sql, const QString& what);

    // Runs one statement with parameters $1, $2... bound to `params`
    // (QDateTime as ISO text, NULL for an invalid QVariant). `what` names the
    // table concerned in an error; `writing` chooses the wording of lost
    // changes.
    // One statement only, even without parameters: a text with a second
    // statement is refused, whatever it holds.
    PgResult exec(const QString& sql, const QVariantList& params = {}, const QString& what = {},
                  bool writing = false);
    // Several statements of our own (schema, functions), no parameters.
    void execScript(const QString& sql, const QString& what = {});

    // A write whose outcome is known even when the reply to its COMMIT is
    // lost: begin() notes the transaction's id; should the connection drop
    // during commit(), the server is asked, once it answers, whether that
    // transaction committed. If it answers at once, commit() returns or
    // throws by the answer. If not, commit() throws, the write is "in
    // doubt", and before any further statement the answer is fetched: if it
    // committed, the write is taken back (its noteUndo statements run), so
    // that what is stored is what the user was told, and the store tried
    // again stores once.
    void begin(const QString& what);
    void commit(const QString& what);
    void rollback();
    // A statement that takes back a part of the open write.
    void noteUndo(const QString& sql, const QVariantList& params);

private:
    enum class Outcome { Committed, Aborted, Unknown };
    struct Undo {
        QString sql;
        QVariantList params;
    };
    struct Write {
        quint64 xid = 0;
        int backend = 0;
        QList<Undo> undo;
    };
    // Learns what became of the write in doubt, connecting again if need
    // be; `takeBack` removes its rows when it turns out committed.
    Outcome settle(bool takeBack);

    PgResult run(const QString& sql, const QVariantList* params, const QString& what, bool writing);
    // The statement as it is, without reconnecting or raising.
    PgResult send(const QString& sql, const QVariantList* params);
    DatabaseError errorFor(const QString& sqlState, const QString& message, const QString& what, bool writing) const;

    // A connection lost since the last statement is made again before the
    // next one; the statement that failed is never repeated. A write in
    // doubt is settled first.
    void reconnectIfLost(const QString& what, bool writing);
    QString connectionError() const;
    // Connects again as before; false when the server does not answer.
    bool reset();

    ServerAddress address_;
    QString fallbackPassword_;
    // Table and column names by (table oid, column number), as describe()
    // found them: a query opened again costs no look-up.
    QHash<QPair<quint32, int>, QPair<QString, QString>> origins_;
    pg_conn* conn_ = nullptr;
    Write open_;
    std::optional<Write> inDoubt_;
    int lockMs_ = 15000;
    int connectLockMs_ = 15000;  // the wait the connection's options carry
    bool readOnly_ = false;
};
