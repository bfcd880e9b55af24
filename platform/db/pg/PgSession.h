#pragma once
// A session with a course database on a PostgreSQL server: its connection
// (PgConnection), its writes (ServerWrite, which settles a commit whose
// reply was lost before anything else is sent), and the names of the
// tables and columns that queries read, looked up once per session.
#include "platform/db/pg/PgConnection.h"
#include "platform/db/pg/ServerWrite.h"
#include <QHash>
#include <QPair>

class PgSession {
public:
    explicit PgSession(ServerAddress address);

    const ServerAddress& address() const { return connection_.address(); }
    void connect(const QString& password) { connection_.connect(password); }
    void disconnect();
    bool connected() const { return connection_.connected(); }
    void setLockTimeout(int ms) { connection_.setLockTimeout(ms); }
    int lockTimeout() const { return connection_.lockTimeout(); }
    void setReadOnly(bool on) { connection_.setReadOnly(on); }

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
    // changes. One statement only, even without parameters: a text with a
    // second statement is refused, whatever it holds.
    PgResult exec(const QString& sql, const QVariantList& params = {}, const QString& what = {},
                  bool writing = false);
    // Several statements of our own (schema, functions), no parameters.
    void execScript(const QString& sql, const QString& what = {});

    // A write whose outcome is known even when the reply to its COMMIT is
    // lost (ServerWrite).
    void begin(const QString& what) { write_.begin(what); }
    void commit(const QString& what) { write_.commit(what); }
    void rollback() noexcept { write_.rollback(); }
    void noteUndo(const QString& sql, const QVariantList& params) { write_.noteUndo(sql, params); }
    // Several reads that see one snapshot of the database, none writing.
    void beginReading() { exec(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY")); }
    void endReading() { exec(QStringLiteral("COMMIT")); }

private:
    PgResult run(const QString& sql, const QVariantList* params, const QString& what, bool writing);
    // Before a statement: the connection made again if it was lost, a
    // write in doubt settled.
    void ready(const QString& what, bool writing);

    PgConnection connection_;
    ServerWrite write_;
    // Table and column names by (table oid, column number), as describe()
    // found them: a query opened again costs no look-up.
    QHash<QPair<quint32, int>, QPair<QString, QString>> origins_;
};
