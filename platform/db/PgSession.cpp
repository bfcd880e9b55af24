/*
 * Wraps one libpq connection. PgResult owns one statement's result, and PgSession sends every
 * statement through run(), which first lets reconnectIfLost() notice a dropped socket and
 * afterwards turns any failure into a DatabaseError through errorFor(). For a write, begin()
 * records the transaction id and server process, and noteUndo() gathers statements that reverse
 * it. When the reply to COMMIT is lost, commit() moves that record to inDoubt_, and settle() asks
 * the server what became of it, either at once or before the next statement. The origins_ cache
 * lasts as long as one connection and is cleared whenever the connection is dropped or made anew.
 */
#include "platform/db/PgSession.h"
#include <QDateTime>
#include <QThread>
#include <libpq-fe.h>
#include <poll.h>
#include <vector>

namespace {

// The server's notices (and the farewell of a terminated session) are not
// for the user: what matters reaches us as the statement's error.
void ignoreNotice(void*, const char*) {}

// Something (a farewell, or the end of the stream) waits on an idle socket.
bool socketReadable(int socket)
{
    // The timeout of 0 makes poll() look without waiting, so an idle connection costs nothing to
    // check.
    pollfd f{socket, POLLIN, 0};
    // The socket is tested first, so poll() never sees the -1 that libpq gives when there is no
    // socket.
    return socket >= 0 && ::poll(&f, 1, 0) == 1;
}

} // namespace

// The result is freed by PQclear once the last PgResult copy sharing it is gone; a null result
// gives 0 rows and columns, ok() false and empty error fields.
PgResult::PgResult(pg_result* r) : r_(r, PQclear) {}

int PgResult::rows() const
{
    return r_ ? PQntuples(r_.get()) : 0;
}

int PgResult::columns() const
{
    return r_ ? PQnfields(r_.get()) : 0;
}

// Like isNull() and text(), this expects a result that is present and an index inside its range.
QString PgResult::columnName(int c) const
{
    return QString::fromUtf8(PQfname(r_.get(), c));
}

bool PgResult::isNull(int row, int c) const
{
    return PQgetisnull(r_.get(), row, c);
}

QString PgResult::text(int row, int c) const
{
    // The length from PQgetlength makes the text exactly the value's bytes; a NULL also reads as
    // an empty string, which is why isNull() exists.
    return QString::fromUtf8(PQgetvalue(r_.get(), row, c), PQgetlength(r_.get(), row, c));
}

bool PgResult::ok() const
{
    // A failed statement, or a missing result, gives false; a result with no rows still counts as
    // ok.
    return r_ && (PQresultStatus(r_.get()) == PGRES_COMMAND_OK || PQresultStatus(r_.get()) == PGRES_TUPLES_OK);
}

QString PgResult::errorField(int field) const
{
    return r_ ? QString::fromUtf8(PQresultErrorField(r_.get(), field)) : QString();
}

int PgResult::affected() const
{
    // PQcmdTuples gives an empty string for a statement that reports no count, which toInt() turns
    // into 0.
    return r_ ? QByteArray(PQcmdTuples(r_.get())).toInt() : 0;
}

PgSession::PgSession(ServerAddress address) : address_(std::move(address)) {}

PgSession::~PgSession()
{
    // Finishing the connection ends its server session, and with it any transaction still open
    // there.
    disconnect();
}

bool PgSession::connected() const
{
    return conn_ && PQstatus(conn_) == CONNECTION_OK;
}

void PgSession::disconnect()
{
    origins_.clear();
    // conn_ is nulled before PQfinish runs, so connected() and later calls see no connection.
    if (conn_)
        PQfinish(std::exchange(conn_, nullptr));
}

void PgSession::connect(const QString& password)
{
    // Any earlier connection and its cached column origins are dropped before a new one is made.
    disconnect();
    fallbackPassword_ = password;
    // A password held in the address wins over the one typed in.
    const QByteArray host = address_.host.toUtf8(), port = QByteArray::number(address_.port),
                     db = address_.database.toUtf8(), role = address_.role.toUtf8(),
                     pw = (address_.hasPassword ? address_.password : password).toUtf8();
    // Given as the session's options, the settings hold again when a lost
    // connection is made anew. Dates and times are exchanged as ISO text.
    connectLockMs_ = lockMs_;
    // qMax(1, …) keeps the wait at least 1 ms, because a lock_timeout of 0 would make PostgreSQL
    // wait without limit; with 15000 ms and writes allowed the options read "-c datestyle=ISO,YMD
    // -c lock_timeout=15000", followed by the address's own options.
    const QByteArray options = QStringLiteral("-c datestyle=ISO,YMD -c lock_timeout=%1%2")
                                   .arg(qMax(1, lockMs_))
                                   .arg(readOnly_ ? QStringLiteral(" -c default_transaction_read_only=on") : QString())
                                   .append(address_.sessionOptions())
                                   .toUtf8();
    // Keepalives and a TCP user timeout: a server or network gone silently
    // fails the statement within half a minute instead of leaving the
    // screen waiting for the system's retransmissions to give up.
    const char* keys[] = {"host", "port", "dbname", "user", "password", "connect_timeout", "client_encoding",
                          "application_name", "options", "keepalives", "keepalives_idle", "keepalives_interval",
                          "keepalives_count", "tcp_user_timeout", nullptr};
    // The keepalive values give 10 s of silence before the first probe and then 3 probes 5 s
    // apart, so a dead peer is noticed after 10 + 3 × 5 = 25 s; data left unacknowledged for 30000
    // ms fails the connection as well.
    const char* values[] = {host.constData(), port.constData(), db.constData(), role.constData(), pw.constData(),
                            "10", "UTF8", "courseshell", options.constData(), "1", "10", "5", "3", "30000", nullptr};
    // The last argument 0 keeps dbname from being read as a connection string of its own.
    conn_ = PQconnectdbParams(keys, values, 0);
    if (conn_)
        PQsetNoticeProcessor(conn_, ignoreNotice, nullptr);
    // libpq reports a null connection as CONNECTION_BAD, so an allocation failure also ends up
    // here.
    if (PQstatus(conn_) != CONNECTION_OK) {
        // The message is copied before disconnect(), because PQfinish frees the text it points
        // into.
        const QString cause = QString::fromUtf8(PQerrorMessage(conn_)).trimmed();
        disconnect();
        // Any cause mentioning a password counts as refused credentials, so the caller can ask for
        // the password again instead of reporting the server unreachable.
        const bool refused = cause.contains(QLatin1String("authentication failed"))
                             || cause.contains(QLatin1String("password"));
        throw DatabaseError(QStringLiteral("Не удалось подключиться к серверу базы данных «%1»: %2")
                                .arg(address_.displayName(), cause),
                            refused ? DatabaseError::Kind::WrongPassword : DatabaseError::Kind::Connection);
    }
}

void PgSession::setLockTimeout(int ms)
{
    // Held only once the server has it: a failed SET leaves the old wait.
    if (connected())
        exec(QStringLiteral("SET lock_timeout = %1").arg(qMax(1, ms)));
    // When there is no connection, only the value is kept; the next connect() puts it into the
    // session's options.
    lockMs_ = ms;
}

void PgSession::reconnectIfLost(const QString& what, bool writing)
{
    // Without any connection there is nothing to reset, so the statement fails at once as a
    // connection error.
    if (!conn_)
        throw errorFor(QStringLiteral("08003"), QStringLiteral("нет соединения"), what, writing);
    // A server that restarted, or ended this session, while it sat idle has
    // closed the socket: noticed now, before anything is sent, the
    // statement goes to a new connection instead of failing.
    for (int reads = 0; reads < 4 && PQstatus(conn_) == CONNECTION_OK && PQtransactionStatus(conn_) == PQTRANS_IDLE
                        && socketReadable(PQsocket(conn_));
         ++reads)
        PQconsumeInput(conn_);
    // A failed reset throws with libpq's reason, and the statement is not sent.
    if (PQstatus(conn_) == CONNECTION_BAD && !reset())
        throw errorFor(QStringLiteral("08006"), connectionError(), what, writing);
    // A write still in doubt is settled, and taken back if it committed, before anything new is
    // sent; if its outcome cannot be learned, nothing further runs.
    if (inDoubt_ && settle(true) == Outcome::Unknown)
        throw errorFor(QStringLiteral("08006"), connectionError(), what, writing);
}

bool PgSession::reset()
{
    // The cache is dropped together with the old connection, as disconnect() does.
    origins_.clear();
    // PQreset reconnects with the parameters of the first connection, so the options still carry
    // connectLockMs_, not the current wait.
    PQreset(conn_);
    if (PQstatus(conn_) != CONNECTION_OK)
        return false;
    // The connection is made again with the options of the first one; the
    // wait set since then is set again.
    if (lockMs_ != connectLockMs_)
        PQclear(PQexec(conn_, QStringLiteral("SET lock_timeout = %1").arg(qMax(1, lockMs_)).toUtf8().constData()));
    return true;
}

QString PgSession::connectionError() const
{
    // libpq's first line says what failed; the rest are hints for a shell.
    return QString::fromUtf8(PQerrorMessage(conn_)).trimmed().section(QLatin1Char('\n'), 0, 0);
}

void PgSession::begin(const QString& what)
{
    // Sent without parameters, this goes through PQexec, which accepts both statements and returns
    // the last result, so row 0, column 0 holds the new transaction's id.
    const PgResult r = run(QStringLiteral("BEGIN; SELECT txid_current()"), nullptr, what, true);
    // The backend process id is kept so that settle() can end this very session if its COMMIT
    // never arrived.
    open_ = Write{r.text(0, 0).toULongLong(), PQbackendPID(conn_), {}};
}

void PgSession::noteUndo(const QString& sql, const QVariantList& params)
{
    // With no begin() in force the xid is 0 and the undo is dropped, so only a write begun here
    // can be taken back.
    if (open_.xid)
        open_.undo.append({sql, params});
}

void PgSession::rollback()
{
    // The record of the write is dropped first, so it is gone even when no ROLLBACK is sent or the
    // ROLLBACK fails.
    open_ = Write();
    // ROLLBACK is sent only inside a transaction, and its outcome is ignored.
    if (connected() && PQtransactionStatus(conn_) != PQTRANS_IDLE)
        PQclear(PQexec(conn_, "ROLLBACK"));
}

void PgSession::commit(const QString& what)
{
    // The write leaves open_ before COMMIT is sent, so any outcome of commit() leaves no open
    // write behind.
    const Write write = std::exchange(open_, Write());
    try {
        run(QStringLiteral("COMMIT"), nullptr, what, true);
    } catch (const DatabaseError& e) {
        // Refusals by the server, such as a constraint checked at commit, are rethrown as they
        // are; only a lost connection makes the outcome uncertain.
        if (e.kind() != DatabaseError::Kind::Connection || !write.xid)
            throw;
        // The COMMIT went out; whether it took effect only the server knows.
        inDoubt_ = write;
        // settle(false) does not take the write back: a COMMIT confirmed now ends commit() as a
        // success. Aborted rethrows; Unknown rethrows and keeps inDoubt_ for reconnectIfLost().
        if (settle(false) != Outcome::Committed)
            throw;
    }
}

PgSession::Outcome PgSession::settle(bool takeBack)
{
    const QVariantList xid{inDoubt_->xid};
    // Long enough for a session the server has not yet seen gone to be
    // ended, short enough not to hold the screen.
    for (int attempt = 0; attempt < 50; ++attempt) {
        // send() is used here instead of run(), because run() would call reconnectIfLost(), which
        // calls settle() again.
        if (PQstatus(conn_) != CONNECTION_OK && !reset())
            return Outcome::Unknown;
        const PgResult status = send(QStringLiteral("SELECT txid_status($1::bigint)"), &xid);
        if (!status.ok() || status.rows() != 1)
            return Outcome::Unknown;
        const QString answer = status.text(0, 0);
        // With takeBack false the undos are skipped and the commit simply stands.
        if (answer == QLatin1String("committed")) {
            // Each undo is a statement of its own, harmless to run again
            // should this attempt itself be cut short.
            for (const Undo& undo : std::as_const(inDoubt_->undo))
                if (takeBack && !send(undo.sql, &undo.params).ok())
                    return Outcome::Unknown;
            inDoubt_.reset();
            return Outcome::Committed;
        }
        // Any answer other than these two, such as "aborted", ends the doubt with nothing stored.
        if (answer != QLatin1String("in progress")) {
            inDoubt_.reset();
            return Outcome::Aborted;
        }
        // The COMMIT never reached the server, whose session still holds
        // the transaction open: end that session, which rolls it back.
        const QVariantList session{inDoubt_->backend, inDoubt_->xid};
        // The xid check keeps a reused pid, or a session that has moved on to another transaction,
        // from being ended. txid_current() carries an epoch above the low 32 bits, while
        // backend_xid holds only those low bits, so, for example, txid 4294967396 matches
        // backend_xid 100.
        send(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE pid = $1::int "
                            "AND backend_xid::text::bigint = $2::bigint % 4294967296"),
             &session);
        QThread::msleep(100);
    }
    return Outcome::Unknown;
}

QList<PgSession::Column> PgSession::describe(const QString& sql, const QString& what)
{
    reconnectIfLost(what, false);
    const QByteArray text = sql.toUtf8();
    // The unnamed statement "" replaces any earlier unnamed one; preparing it lets the server
    // report the result columns without running the query.
    PGresult* pr = PQprepare(conn_, "", text.constData(), 0, nullptr);
    PgResult prepared(pr);
    const auto fail = [&](pg_result* r) {
        // With no result there is no SQLSTATE, and errorFor() gives the general wording.
        QString state = r ? QString::fromLatin1(PQresultErrorField(r, PG_DIAG_SQLSTATE)) : QString();
        QString message = r ? QString::fromUtf8(PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY)) : QString();
        // A dropped connection outranks the result's own error, so errorFor() reports it as
        // Connection.
        if (PQstatus(conn_) != CONNECTION_OK) {
            state = QStringLiteral("08006");
            message = QString::fromUtf8(PQerrorMessage(conn_)).trimmed();
        }
        return errorFor(state, message, what, false);
    };
    if (!pr || PQresultStatus(pr) != PGRES_COMMAND_OK)
        throw fail(pr);
    PGresult* p = PQdescribePrepared(conn_, "");
    PgResult described(p);
    if (!p || PQresultStatus(p) != PGRES_COMMAND_OK)
        throw fail(p);
    QList<Column> columns;
    for (int i = 0; i < PQnfields(p); ++i) {
        Column c;
        c.name = QString::fromUtf8(PQfname(p, i));
        // PQftable and PQftablecol give the source table's oid and column number, or InvalidOid or
        // 0 for a computed column, which keeps its table and origin empty.
        const Oid table = PQftable(p, i);
        const int column = PQftablecol(p, i);
        if (table != InvalidOid && column > 0) {
            const QPair<quint32, int> key(quint32(table), column);
            auto known = origins_.constFind(key);
            if (known == origins_.constEnd()) {
                // This runs through exec() and therefore through run(), so it can reconnect, which
                // clears origins_; the iterator is fetched again afterwards.
                const PgResult names = exec(QStringLiteral("SELECT c.relname, a.attname FROM pg_attribute a "
                                                           "JOIN pg_class c ON c.oid = a.attrelid "
                                                           "WHERE a.attrelid = $1 AND a.attnum = $2"),
                                            {qulonglong(table), column}, what);
                // A column whose lookup does not find exactly one row is not cached, so the next
                // describe() looks it up again.
                if (names.rows() == 1)
                    known = origins_.insert(key, {names.text(0, 0), names.text(0, 1)});
            }
            if (known != origins_.constEnd()) {
                c.table = known->first;
                c.origin = known->second;
            }
        }
        columns.append(c);
    }
    return columns;
}

PgResult PgSession::exec(const QString& sql, const QVariantList& params, const QString& what, bool writing)
{
    return run(sql, &params, what, writing);
}

void PgSession::execScript(const QString& sql, const QString& what)
{
    run(sql, nullptr, what, true);
}

PgResult PgSession::send(const QString& sql, const QVariantList* paramList)
{
    // A null list and an empty one bind the same zero parameters, but only the null one is sent
    // with PQexec.
    const QVariantList params = paramList ? *paramList : QVariantList();
    std::vector<QByteArray> texts(size_t(params.size()));
    std::vector<const char*> values(size_t(params.size()), nullptr);
    for (qsizetype i = 0; i < params.size(); ++i) {
        const QVariant& v = params[i];
        // An invalid or null QVariant leaves its pointer null, which libpq sends as SQL NULL.
        if (!v.isValid() || v.isNull())
            continue;
        if (v.metaType().id() == QMetaType::QDateTime)
            texts[size_t(i)] = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
        else
            texts[size_t(i)] = v.toString().toUtf8();
        // The bytes live in texts until PQexecParams returns, so the pointers stay valid for the
        // call.
        values[size_t(i)] = texts[size_t(i)].constData();
    }
    const QByteArray text = sql.toUtf8();
    // PQexec runs every statement in the text, while PQexecParams takes exactly one, even with no
    // parameters; exec() always passes a list, which keeps it to one statement. Passing no types
    // and text format lets the server infer each parameter's type from the text.
    return PgResult(!paramList ? PQexec(conn_, text.constData())
                               : PQexecParams(conn_, text.constData(), int(params.size()), nullptr, values.data(),
                                              nullptr, nullptr, 0));
}

PgResult PgSession::run(const QString& sql, const QVariantList* paramList, const QString& what, bool writing)
{
    // Only the connection is made again; the statement is sent once, and a failure is never
    // retried here.
    reconnectIfLost(what, writing);
    PgResult result = send(sql, paramList);
    if (result.ok())
        return result;
    QString state = result.errorField(PG_DIAG_SQLSTATE);
    QString message = result.errorField(PG_DIAG_MESSAGE_PRIMARY);
    // A connection found dead after the statement wins over the statement's own SQLSTATE, so the
    // error reads as a lost connection.
    if (PQstatus(conn_) != CONNECTION_OK) {
        state = QStringLiteral("08006");
        message = connectionError();
    }
    throw errorFor(state, message, what.isEmpty() ? QStringLiteral("запрос") : what, writing);
}

DatabaseError PgSession::errorFor(const QString& state, const QString& message, const QString& what,
                                  bool writing) const
{
    using K = DatabaseError::Kind;
    const QString server = address_.displayName();
    const QString lost = writing ? QStringLiteral("изменения в «%1» не сохранены").arg(what)
                                 : QStringLiteral("«%1» прочитать не удалось").arg(what);
    const QString cls = state.left(2);
    // These SQLSTATEs are lock_not_available, deadlock_detected and serialization_failure. The
    // wait is printed in seconds with up to 3 significant digits: 15000 ms gives "15", 2500 ms
    // gives "2.5".
    if (state == QLatin1String("55P03") || state == QLatin1String("40P01") || state == QLatin1String("40001"))
        return DatabaseError(QStringLiteral("База данных «%1» занята другим пользователем дольше %2 с: %3")
                                 .arg(server)
                                 .arg(lockMs_ / 1000.0, 0, 'g', 3)
                                 .arg(lost),
                             K::Locked);
    // Class 08 covers connection exceptions; 57P01–57P03 are a server shutting down or not yet
    // accepting connections.
    if (cls == QLatin1String("08") || state == QLatin1String("57P01") || state == QLatin1String("57P02")
        || state == QLatin1String("57P03"))
        return DatabaseError(QStringLiteral("Нет связи с сервером базы данных «%1» (%2): %3").arg(server, message, lost),
                             K::Connection);
    // 42P01 and 42703 are a missing table and a missing column.
    if (state == QLatin1String("42P01"))
        return DatabaseError(QStringLiteral("В базе данных «%1» нет таблицы: %2").arg(server, message), K::Schema);
    if (state == QLatin1String("42703"))
        return DatabaseError(QStringLiteral("В базе данных «%1» нет поля (в «%2»): %3").arg(server, what, message),
                             K::Schema);
    // 42501 is insufficient_privilege; this error gives no kind.
    if (state == QLatin1String("42501"))
        return DatabaseError(QStringLiteral("Сервер базы данных «%1» отказал роли «%2» в доступе: %3 (%4)")
                                 .arg(server, address_.role, message, lost));
    // 25006 is a write attempted in a read-only transaction, which setReadOnly() causes.
    if (state == QLatin1String("25006"))
        return DatabaseError(QStringLiteral("База данных «%1» доступна только для чтения: %2").arg(server, lost),
                             K::ReadOnly);
    // 53100 is disk_full.
    if (state == QLatin1String("53100"))
        return DatabaseError(QStringLiteral("Нет места на диске сервера базы данных «%1»: %2").arg(server, lost),
                             K::DiskFull);
    // Classes 22 and 23 are data exceptions and constraint violations; messages starting "CInt: "
    // fall through to the general wording.
    if ((cls == QLatin1String("22") || cls == QLatin1String("23")) && !message.startsWith(QLatin1String("CInt: ")))
        return DatabaseError(QStringLiteral("База данных «%1» не приняла значение: %2 (%3)").arg(server, message, lost),
                             K::BadValue);
    return DatabaseError(QStringLiteral("Ошибка базы данных «%1» в «%2»: %3").arg(server, what, message));
}
