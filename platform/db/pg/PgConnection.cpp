/*
 * Wraps libpq. PgResult owns a result, freeing it with PQclear, and most counts read zero on a
 * null result. PgConnection opens a session with ISO dates, a lock wait, optional read-only mode
 * and TCP keepalives. Before a statement, reconnectIfLost drains an idle socket and resets a
 * dropped session. send passes parameters as text. Failures become DatabaseError through
 * serverError with an SQLSTATE code. lockMs_ and connectLockMs_ let a reset restore a lock wait
 * set after connecting.
 */
#include "platform/db/pg/PgConnection.h"
#include "platform/db/pg/PgErrors.h"
#include <QDateTime>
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
    // A zero timeout makes poll a check that never waits; a negative socket counts as not
    // readable.
    pollfd f{socket, POLLIN, 0};
    return socket >= 0 && ::poll(&f, 1, 0) == 1;
}

} // namespace

// The unique_ptr frees the result with PQclear when the last owner goes.
PgResult::PgResult(pg_result* r) : r_(r, PQclear) {}

int PgResult::rows() const
{
    return r_ ? PQntuples(r_.get()) : 0;
}

int PgResult::columns() const
{
    return r_ ? PQnfields(r_.get()) : 0;
}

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
    return QString::fromUtf8(PQgetvalue(r_.get(), row, c), PQgetlength(r_.get(), row, c));
}

QByteArrayView PgResult::utf8(int row, int c) const
{
    // The view points into the result's own memory and is valid only while this PgResult keeps it.
    return QByteArrayView(PQgetvalue(r_.get(), row, c), PQgetlength(r_.get(), row, c));
}

bool PgResult::ok() const
{
    // Only the command and tuples statuses count as success; a null result fails.
    return r_ && (PQresultStatus(r_.get()) == PGRES_COMMAND_OK || PQresultStatus(r_.get()) == PGRES_TUPLES_OK);
}

QString PgResult::errorField(int field) const
{
    return r_ ? QString::fromUtf8(PQresultErrorField(r_.get(), field)) : QString();
}

int PgResult::affected() const
{
    // PQcmdTuples gives the count as text, empty for commands without one, which reads as 0.
    return r_ ? QByteArray(PQcmdTuples(r_.get())).toInt() : 0;
}

PgConnection::PgConnection(ServerAddress address) : address_(std::move(address)) {}

PgConnection::~PgConnection()
{
    disconnect();
}

bool PgConnection::connected() const
{
    return conn_ && PQstatus(conn_) == CONNECTION_OK;
}

bool PgConnection::idle() const
{
    // A connection that is not open counts as idle.
    return !connected() || PQtransactionStatus(conn_) == PQTRANS_IDLE;
}

int PgConnection::backend() const
{
    return conn_ ? PQbackendPID(conn_) : 0;
}

void PgConnection::disconnect()
{
    // conn_ is cleared before PQfinish, so it never points at a finished connection.
    if (conn_)
        PQfinish(std::exchange(conn_, nullptr));
}

void PgConnection::connect(const QString& password)
{
    disconnect();
    // A password stored with the address takes precedence over the one passed in.
    fallbackPassword_ = password;
    const QByteArray host = address_.host.toUtf8(), port = QByteArray::number(address_.port),
                     db = address_.database.toUtf8(), role = address_.role.toUtf8(),
                     pw = (address_.hasPassword ? address_.password : password).toUtf8();
    // Records the lock wait the options carry, so reset() knows whether to set it again.
    connectLockMs_ = lockMs_;
    // qMax keeps a zero or negative wait from turning into lock_timeout 0, which the server treats
    // as no limit; 0 becomes 1 ms.
    const QByteArray options = QStringLiteral("-c datestyle=ISO,YMD -c lock_timeout=%1%2")
                                   .arg(qMax(1, lockMs_))
                                   .arg(readOnly_ ? QStringLiteral(" -c default_transaction_read_only=on") : QString())
                                   .append(address_.sessionOptions())
                                   .toUtf8();
    const char* keys[] = {"host", "port", "dbname", "user", "password", "connect_timeout", "client_encoding",
                          "application_name", "options", "keepalives", "keepalives_idle", "keepalives_interval",
                          "keepalives_count", "tcp_user_timeout", nullptr};
    const char* values[] = {host.constData(), port.constData(), db.constData(), role.constData(), pw.constData(),
                            "10", "UTF8", "courseshell", options.constData(), "1", "10", "5", "3", "30000", nullptr};
    // connect_timeout is in seconds, tcp_user_timeout in milliseconds; keepalives probe after 10
    // idle seconds, every 5 seconds, 3 times.
    conn_ = PQconnectdbParams(keys, values, 0);
    if (conn_)
        PQsetNoticeProcessor(conn_, ignoreNotice, nullptr);
    if (PQstatus(conn_) != CONNECTION_OK) {
        // The message is read before disconnect() finishes the connection and frees it.
        const QString cause = QString::fromUtf8(PQerrorMessage(conn_)).trimmed();
        disconnect();
        // Authentication failures are told apart from other failures only by matching the message
        // text.
        const bool refused = cause.contains(QLatin1String("authentication failed"))
                             || cause.contains(QLatin1String("password"));
        throw DatabaseError(QStringLiteral("Не удалось подключиться к серверу базы данных «%1»: %2")
                                .arg(address_.displayName(), cause),
                            refused ? DatabaseError::Kind::WrongPassword : DatabaseError::Kind::Connection);
    }
}

void PgConnection::setLockTimeout(int ms)
{
    if (connected()) {
        // On a live session the SET runs first, and lockMs_ changes only if it succeeds; when not
        // connected the value is just kept for the next connect.
        const PgResult r = send(QStringLiteral("SET lock_timeout = %1").arg(qMax(1, ms)), nullptr);
        if (!r.ok())
            throw errorOf(r, QStringLiteral("запрос"), false);
    }
    lockMs_ = ms;
}

void PgConnection::reconnectIfLost(const QString& what, bool writing)
{
    // Without any connection the error uses SQLSTATE 08003.
    if (!conn_)
        throw serverError({address_.displayName(), address_.role, lockMs_, what, writing}, QStringLiteral("08003"),
                          QStringLiteral("нет соединения"));
    // A server that restarted, or ended this session, while it sat idle has
    // closed the socket: noticed now, before anything is sent, the
    // statement goes to a new connection instead of failing.
    for (int reads = 0; reads < 4 && PQstatus(conn_) == CONNECTION_OK && PQtransactionStatus(conn_) == PQTRANS_IDLE
                        && socketReadable(PQsocket(conn_));
         ++reads)
        PQconsumeInput(conn_);
    // Reading from a closed socket marks the connection bad; one reset is tried, and if it fails
    // the error uses SQLSTATE 08006.
    if (PQstatus(conn_) == CONNECTION_BAD && !reset())
        throw lostError(what, writing);
}

bool PgConnection::reset()
{
    // PQreset reopens the session with the original parameters, options included.
    PQreset(conn_);
    if (PQstatus(conn_) != CONNECTION_OK)
        return false;
    // The connection is made again with the options of the first one; the
    // wait set since then is set again.
    if (lockMs_ != connectLockMs_)
        PQclear(PQexec(conn_, QStringLiteral("SET lock_timeout = %1").arg(qMax(1, lockMs_)).toUtf8().constData()));
    return true;
}

QString PgConnection::connectionError() const
{
    // libpq's first line says what failed; the rest are hints for a shell.
    return QString::fromUtf8(PQerrorMessage(conn_)).trimmed().section(QLatin1Char('\n'), 0, 0);
}

DatabaseError PgConnection::lostError(const QString& what, bool writing) const
{
    return serverError({address_.displayName(), address_.role, lockMs_, what, writing}, QStringLiteral("08006"),
                       connectionError());
}

DatabaseError PgConnection::errorOf(const PgResult& result, const QString& what, bool writing) const
{
    // If the connection itself went bad, it is reported as lost rather than through the result's
    // fields.
    if (PQstatus(conn_) != CONNECTION_OK)
        return lostError(what, writing);
    return serverError({address_.displayName(), address_.role, lockMs_, what.isEmpty() ? QStringLiteral("запрос") : what,
                        writing},
                       result.errorField(PG_DIAG_SQLSTATE), result.errorField(PG_DIAG_MESSAGE_PRIMARY));
}

PgResult PgConnection::send(const QString& sql, const QVariantList* paramList)
{
    // A null list selects the plain PQexec path; an empty list still goes through PQexecParams.
    const QVariantList params = paramList ? *paramList : QVariantList();
    std::vector<QByteArray> texts(size_t(params.size()));
    std::vector<const char*> values(size_t(params.size()), nullptr);
    for (qsizetype i = 0; i < params.size(); ++i) {
        const QVariant& v = params[i];
        // Null or invalid values keep a null pointer, which libpq sends as SQL NULL.
        if (!v.isValid() || v.isNull())
            continue;
        // Date-times are sent in the stored form, without milliseconds or zone.
        if (v.metaType().id() == QMetaType::QDateTime)
            texts[size_t(i)] = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
        else
            texts[size_t(i)] = v.toString().toUtf8();
        values[size_t(i)] = texts[size_t(i)].constData();
    }
    const QByteArray text = sql.toUtf8();
    // Parameter types are left to the server (null type array), and both parameters and results
    // use text format.
    return PgResult(!paramList ? PQexec(conn_, text.constData())
                               : PQexecParams(conn_, text.constData(), int(params.size()), nullptr, values.data(),
                                              nullptr, nullptr, 0));
}
