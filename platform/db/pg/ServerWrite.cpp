#include "platform/db/pg/ServerWrite.h"
#include "platform/db/pg/PgConnection.h"
#include <QThread>
#include <libpq-fe.h>

void ServerWrite::begin(const QString& what)
{
    c_.reconnectIfLost(what, true);
    const PgResult r = c_.send(QStringLiteral("BEGIN; SELECT txid_current()"), nullptr);
    if (!r.ok())
        throw c_.errorOf(r, what, true);
    open_ = Write{r.text(0, 0).toULongLong(), c_.backend(), {}};
}

void ServerWrite::noteUndo(const QString& sql, const QVariantList& params)
{
    if (open_.xid)
        open_.undo.append({sql, params});
}

void ServerWrite::rollback() noexcept
{
    open_ = Write();
    // A lost connection has rolled back by itself.
    if (!c_.idle())
        PQclear(PQexec(c_.get(), "ROLLBACK"));
}

void ServerWrite::commit(const QString& what)
{
    const Write write = std::exchange(open_, Write());
    const PgResult r = c_.send(QStringLiteral("COMMIT"), nullptr);
    if (r.ok())
        return;
    const DatabaseError e = c_.errorOf(r, what, true);
    if (e.kind() != DatabaseError::Kind::Connection || !write.xid) {
        if (!c_.idle())
            PQclear(PQexec(c_.get(), "ROLLBACK"));
        throw e;
    }
    // The COMMIT went out; whether it took effect only the server knows.
    inDoubt_ = write;
    if (ask(false) != Outcome::Committed)
        throw e;
}

bool ServerWrite::settle()
{
    return !inDoubt_ || ask(true) != Outcome::Unknown;
}

ServerWrite::Outcome ServerWrite::ask(bool takeBack)
{
    const QVariantList xid{inDoubt_->xid};
    // Long enough for a session the server has not yet seen gone to be
    // ended, short enough not to hold the screen.
    for (int attempt = 0; attempt < 50; ++attempt) {
        if (!c_.connected() && !c_.reset())
            return Outcome::Unknown;
        const PgResult status = c_.send(QStringLiteral("SELECT txid_status($1::bigint)"), &xid);
        if (!status.ok() || status.rows() != 1)
            return Outcome::Unknown;
        const QString answer = status.text(0, 0);
        if (answer == QLatin1String("committed")) {
            // Each undo is a statement of its own, harmless to run again
            // should this attempt itself be cut short.
            for (const Undo& undo : std::as_const(inDoubt_->undo))
                if (takeBack && !c_.send(undo.sql, &undo.params).ok())
                    return Outcome::Unknown;
            inDoubt_.reset();
            return Outcome::Committed;
        }
        if (answer != QLatin1String("in progress")) {
            inDoubt_.reset();
            return Outcome::Aborted;
        }
        // The COMMIT never reached the server, whose session still holds
        // the transaction open: end that session, which rolls it back.
        const QVariantList session{inDoubt_->backend, inDoubt_->xid};
        c_.send(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE pid = $1::int "
                               "AND backend_xid::text::bigint = $2::bigint % 4294967296"),
                &session);
        QThread::msleep(100);
    }
    return Outcome::Unknown;
}
