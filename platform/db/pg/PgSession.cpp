#include "platform/db/pg/PgSession.h"
#include <libpq-fe.h>

PgSession::PgSession(ServerAddress address) : connection_(std::move(address)), write_(connection_) {}

void PgSession::disconnect()
{
    origins_.clear();
    connection_.disconnect();
}

void PgSession::ready(const QString& what, bool writing)
{
    connection_.reconnectIfLost(what, writing);
    if (!write_.settle())
        throw connection_.lostError(what, writing);
}

QList<PgSession::Column> PgSession::describe(const QString& sql, const QString& what)
{
    ready(what, false);
    pg_conn* conn = connection_.get();
    const QByteArray text = sql.toUtf8();
    const PgResult prepared(PQprepare(conn, "", text.constData(), 0, nullptr));
    if (PQresultStatus(prepared.get()) != PGRES_COMMAND_OK)
        throw connection_.errorOf(prepared, what, false);
    const PgResult described(PQdescribePrepared(conn, ""));
    if (PQresultStatus(described.get()) != PGRES_COMMAND_OK)
        throw connection_.errorOf(described, what, false);
    pg_result* p = described.get();
    QList<Column> columns;
    for (int i = 0; i < PQnfields(p); ++i) {
        Column c;
        c.name = QString::fromUtf8(PQfname(p, i));
        const Oid table = PQftable(p, i);
        const int column = PQftablecol(p, i);
        if (table != InvalidOid && column > 0) {
            const QPair<quint32, int> key(quint32(table), column);
            auto known = origins_.constFind(key);
            if (known == origins_.constEnd()) {
                const PgResult names = exec(QStringLiteral("SELECT c.relname, a.attname FROM pg_attribute a "
                                                           "JOIN pg_class c ON c.oid = a.attrelid "
                                                           "WHERE a.attrelid = $1 AND a.attnum = $2"),
                                            {qulonglong(table), column}, what);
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

PgResult PgSession::run(const QString& sql, const QVariantList* params, const QString& what, bool writing)
{
    ready(what, writing);
    PgResult result = connection_.send(sql, params);
    if (!result.ok())
        throw connection_.errorOf(result, what, writing);
    return result;
}
