#include "platform/db/PgSession.h"
#include <QDateTime>
#include <libpq-fe.h>
#include <vector>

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

int PgResult::affected() const
{
    return r_ ? QByteArray(PQcmdTuples(r_.get())).toInt() : 0;
}

PgSession::PgSession(ServerAddress address) : address_(std::move(address)) {}

PgSession::~PgSession()
{
    disconnect();
}

bool PgSession::connected() const
{
    return conn_ && PQstatus(conn_) == CONNECTION_OK;
}

void PgSession::disconnect()
{
    origins_.clear();
    if (conn_)
        PQfinish(std::exchange(conn_, nullptr));
}

void PgSession::connect(const QString& password)
{
    disconnect();
    fallbackPassword_ = password;
    const QByteArray host = address_.host.toUtf8(), port = QByteArray::number(address_.port),
                     db = address_.database.toUtf8(), role = address_.role.toUtf8(),
                     pw = (address_.hasPassword ? address_.password : password).toUtf8();
    // Given as the session's options, the settings hold again when a lost
    // connection is made anew. Dates and times are exchanged as ISO text.
    const QByteArray options = QStringLiteral("-c datestyle=ISO,YMD -c lock_timeout=%1%2")
                                   .arg(qMax(1, lockMs_))
                                   .arg(readOnly_ ? QStringLiteral(" -c default_transaction_read_only=on") : QString())
                                   .toUtf8();
    const char* keys[] = {"host", "port", "dbname", "user", "password", "connect_timeout", "client_encoding",
                          "application_name", "options", nullptr};
    const char* values[] = {host.constData(), port.constData(), db.constData(), role.constData(), pw.constData(),
                            "10", "UTF8", "courseshell", options.constData(), nullptr};
    conn_ = PQconnectdbParams(keys, values, 0);
    if (PQstatus(conn_) != CONNECTION_OK) {
        const QString cause = QString::fromUtf8(PQerrorMessage(conn_)).trimmed();
        disconnect();
        const bool refused = cause.contains(QLatin1String("authentication failed"))
                             || cause.contains(QLatin1String("password"));
        throw DatabaseError(QStringLiteral("Не удалось подключиться к серверу базы данных «%1»: %2")
                                .arg(address_.displayName(), cause),
                            refused ? DatabaseError::Kind::WrongPassword : DatabaseError::Kind::Connection);
    }
}

void PgSession::setLockTimeout(int ms)
{
    lockMs_ = ms;
    if (connected())
        exec(QStringLiteral("SET lock_timeout = %1").arg(qMax(1, ms)));
}

void PgSession::reconnectIfLost()
{
    if (conn_ && PQstatus(conn_) == CONNECTION_BAD) {
        PQreset(conn_);
        if (PQstatus(conn_) == CONNECTION_OK && lockMs_ != 15000)
            PQclear(PQexec(conn_, QStringLiteral("SET lock_timeout = %1").arg(qMax(1, lockMs_)).toUtf8().constData()));
    }
}

QList<PgSession::Column> PgSession::describe(const QString& sql, const QString& what)
{
    reconnectIfLost();
    if (!connected())
        throw errorFor(QStringLiteral("08003"), QStringLiteral("нет соединения"), what, false);
    const QByteArray text = sql.toUtf8();
    PGresult* pr = PQprepare(conn_, "", text.constData(), 0, nullptr);
    PgResult prepared(pr);
    const auto fail = [&](pg_result* r) {
        QString state = r ? QString::fromLatin1(PQresultErrorField(r, PG_DIAG_SQLSTATE)) : QString();
        QString message = r ? QString::fromUtf8(PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY)) : QString();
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

PgResult PgSession::run(const QString& sql, const QVariantList* paramList, const QString& what, bool writing)
{
    const QVariantList params = paramList ? *paramList : QVariantList();
    reconnectIfLost();
    if (!connected())
        throw errorFor(QStringLiteral("08003"), QStringLiteral("нет соединения"), what, writing);
    std::vector<QByteArray> texts(size_t(params.size()));
    std::vector<const char*> values(size_t(params.size()), nullptr);
    for (qsizetype i = 0; i < params.size(); ++i) {
        const QVariant& v = params[i];
        if (!v.isValid() || v.isNull())
            continue;
        if (v.metaType().id() == QMetaType::QDateTime)
            texts[size_t(i)] = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
        else
            texts[size_t(i)] = v.toString().toUtf8();
        values[size_t(i)] = texts[size_t(i)].constData();
    }
    const QByteArray text = sql.toUtf8();
    PGresult* r = !paramList ? PQexec(conn_, text.constData())
                             : PQexecParams(conn_, text.constData(), int(params.size()), nullptr, values.data(),
                                            nullptr, nullptr, 0);
    PgResult result(r);
    const ExecStatusType status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
        return result;
    QString state = r ? QString::fromLatin1(PQresultErrorField(r, PG_DIAG_SQLSTATE)) : QString();
    QString message = r ? QString::fromUtf8(PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY)) : QString();
    if (PQstatus(conn_) != CONNECTION_OK) {
        state = QStringLiteral("08006");
        message = QString::fromUtf8(PQerrorMessage(conn_)).trimmed();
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
    if (state == QLatin1String("55P03") || state == QLatin1String("40P01") || state == QLatin1String("40001"))
        return DatabaseError(QStringLiteral("База данных «%1» занята другим пользователем дольше %2 с: %3")
                                 .arg(server)
                                 .arg(lockMs_ / 1000.0, 0, 'g', 3)
                                 .arg(lost),
                             K::Locked);
    if (cls == QLatin1String("08") || state == QLatin1String("57P01") || state == QLatin1String("57P02")
        || state == QLatin1String("57P03"))
        return DatabaseError(QStringLiteral("Нет связи с сервером базы данных «%1» (%2): %3").arg(server, message, lost),
                             K::Connection);
    if (state == QLatin1String("42P01"))
        return DatabaseError(QStringLiteral("В базе данных «%1» нет таблицы: %2").arg(server, message), K::Schema);
    if (state == QLatin1String("42703"))
        return DatabaseError(QStringLiteral("В базе данных «%1» нет поля (в «%2»): %3").arg(server, what, message),
                             K::Schema);
    if (state == QLatin1String("42501"))
        return DatabaseError(QStringLiteral("Сервер базы данных «%1» отказал роли «%2» в доступе: %3 (%4)")
                                 .arg(server, address_.role, message, lost));
    if (state == QLatin1String("25006"))
        return DatabaseError(QStringLiteral("База данных «%1» доступна только для чтения: %2").arg(server, lost),
                             K::ReadOnly);
    if (state == QLatin1String("53100"))
        return DatabaseError(QStringLiteral("Нет места на диске сервера базы данных «%1»: %2").arg(server, lost),
                             K::DiskFull);
    if ((cls == QLatin1String("22") || cls == QLatin1String("23")) && !message.startsWith(QLatin1String("CInt: ")))
        return DatabaseError(QStringLiteral("База данных «%1» не приняла значение: %2 (%3)").arg(server, message, lost),
                             K::BadValue);
    return DatabaseError(QStringLiteral("Ошибка базы данных «%1» в «%2»: %3").arg(server, what, message));
}
