#include "platform/db/pg/PgEngine.h"
#include "platform/db/DbConnection.h"
#include "platform/db/pg/PgSession.h"
#include "platform/db/pg/ServerSchema.h"
#include <map>

namespace {

// The program's session with a server database, made when the first
// connection to it opens and ended when the last one closes.
std::shared_ptr<PgSession> sharedSession(const ServerAddress& address, const QString& password, bool readOnly,
                                         int lockMs)
{
    static std::map<QString, std::weak_ptr<PgSession>> sessions;
    const QString key = address.toUri() + QLatin1Char('\n') + password + QLatin1Char('\n')
                        + QLatin1Char(readOnly ? 'r' : 'w');
    for (auto it = sessions.begin(); it != sessions.end();)
        it = it->second.expired() ? sessions.erase(it) : std::next(it);
    if (std::shared_ptr<PgSession> session = sessions[key].lock())
        return session;
    auto session = std::make_shared<PgSession>(address);
    session->setLockTimeout(lockMs);
    session->setReadOnly(readOnly);
    session->connect(password);
    sessions[key] = session;
    return session;
}

class PgRows : public EngineRows {
public:
    explicit PgRows(PgResult r) : r_(std::move(r)) {}
    bool next() override { return ++row_ < r_.rows(); }
    int columnCount() const override { return r_.columns(); }
    QString columnName(int column) const override { return r_.columnName(column); }
    bool isNull(int column) const override { return r_.isNull(row_, column); }
    QString text(int column) const override { return r_.text(row_, column); }
    QByteArrayView utf8(int column) const override { return r_.utf8(row_, column); }
    qint64 integer(int column) const override { return r_.text(row_, column).toLongLong(); }

private:
    PgResult r_;
    int row_ = -1;
};

} // namespace

PgEngine::PgEngine(const ServerAddress& address, const QString& password, bool readOnly, int lockWaitMs)
    : session_(sharedSession(address, password, readOnly, lockWaitMs)), lockMs_(lockWaitMs)
{
}

PgEngine::~PgEngine() = default;

PgSession& PgEngine::session()
{
    if (session_->lockTimeout() != lockMs_) {
        try {
            session_->setLockTimeout(lockMs_);
        } catch (const DatabaseError&) {
            // The session is lost: the next statement says so, and a new
            // connection is made with this wait.
        }
    }
    return *session_;
}

QString PgEngine::databaseName() const
{
    return session_->address().displayName();
}

QList<TableColumn> PgEngine::tableColumns(const QString& table, QString& stored)
{
    // The catalog, not information_schema: a table the role may not read
    // is still found, and reading it then says so.
    const PgResult r = session().exec(
        QStringLiteral("SELECT c.relname, a.attname, format_type(a.atttypid, a.atttypmod), "
                       "a.attidentity <> '', coalesce(pg_get_expr(d.adbin, d.adrelid), '') "
                       "FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                       "JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped "
                       "LEFT JOIN pg_attrdef d ON d.adrelid = c.oid AND d.adnum = a.attnum "
                       "WHERE n.nspname = current_schema() AND c.relkind IN ('r', 'p', 'v') "
                       "AND lower(c.relname) = lower($1) ORDER BY c.relname = $1 DESC, a.attnum"),
        {table}, table);
    stored = r.rows() ? r.text(0, 0) : QString();
    QList<TableColumn> columns;
    for (int i = 0; i < r.rows(); ++i)
        if (r.text(i, 0) == stored)
            columns.append({r.text(i, 1), r.text(i, 2),
                            r.text(i, 3) == QLatin1String("t") || r.text(i, 4).startsWith(QLatin1String("nextval("))});
    return columns;
}

bool PgEngine::typeFits(FieldKind kind, const QString& type, bool counter) const
{
    switch (kind) {
    case FieldKind::Text:
        return type.startsWith(QLatin1String("character")) || type == QLatin1String("text");
    case FieldKind::AutoInc:
        return (type == QLatin1String("integer") || type == QLatin1String("bigint")) && counter;
    case FieldKind::Integer:
        return type == QLatin1String("integer") || type == QLatin1String("bigint") || type == QLatin1String("smallint");
    case FieldKind::DateTime:
        return type.startsWith(QLatin1String("timestamp")) || type == QLatin1String("date");
    }
    return false;
}

QList<FieldDef> PgEngine::hiddenColumns() const
{
    return {FieldDef(QString::fromLatin1(kServerRowColumn), FieldKind::AutoInc)};
}

QString PgEngine::rowIdentity() const
{
    return quoteIdentifier(QString::fromLatin1(kServerRowColumn));
}

QString PgEngine::parameter(int n) const
{
    return QStringLiteral("$%1").arg(n);
}

QString PgEngine::sameValue(const QString& column, int n) const
{
    return QStringLiteral("%1 IS NOT DISTINCT FROM $%2").arg(column).arg(n);
}

QString PgEngine::dialect(const QString& sql) const
{
    return translateQueryForServer(sql);
}

QList<QueryColumn> PgEngine::describe(const QString& sql, const QString& what)
{
    QList<QueryColumn> columns;
    for (const PgSession::Column& c : session().describe(sql, what))
        columns.append({c.name, c.table, c.origin});
    return columns;
}

std::unique_ptr<EngineRows> PgEngine::query(const QString& sql, const QVariantList& params, const QString& what,
                                            bool writing)
{
    return std::make_unique<PgRows>(session().exec(sql, params, what, writing));
}

int PgEngine::execute(const QString& sql, const QVariantList& params, const QString& what)
{
    return session().exec(sql, params, what, true).affected();
}

void PgEngine::begin(const QString& what)
{
    session().begin(what);
}

void PgEngine::commit(const QString& what)
{
    session_->commit(what);
}

void PgEngine::rollback() noexcept
{
    session_->rollback();
}

void PgEngine::noteUndo(const QString& sql, const QVariantList& params)
{
    session_->noteUndo(sql, params);
}

void PgEngine::holdTable(const QString& table, const QString& what)
{
    session().exec(QStringLiteral("LOCK TABLE %1 IN EXCLUSIVE MODE").arg(quoteIdentifier(table)), {}, what, true);
}

void PgEngine::restartCounters(const QString& table, const QList<FieldDef>& fields, const QString& what)
{
    // Restarting the identity's sequence is part of the transaction, where
    // setval() is not: a rollback would leave the counter among the old
    // codes. (ALTER TABLE would be refused while a deferred trigger waits.)
    const QString quoted = quoteIdentifier(table);
    for (const FieldDef& f : fields) {
        if (f.kind != FieldKind::AutoInc)
            continue;
        const PgResult counter = session().exec(QStringLiteral("SELECT pg_get_serial_sequence($1, $2), "
                                                               "coalesce(max(%1), 0) + 1 FROM %3")
                                                    .arg(quoteIdentifier(f.name), quoted),
                                                {quoted, f.name}, what, true);
        if (counter.isNull(0, 0))
            continue;  // a plain column: nothing counts on its own
        // The sequence's name as the server quoted it.
        session().exec(QStringLiteral("ALTER SEQUENCE %1 RESTART WITH %2")
                           .arg(counter.text(0, 0))
                           .arg(counter.text(0, 1).toLongLong()),
                       {}, what, true);
    }
}

PgSession* serverSession(const DbConnection& connection)
{
    auto* engine = dynamic_cast<PgEngine*>(connection.engine());
    return engine ? &engine->session() : nullptr;
}
