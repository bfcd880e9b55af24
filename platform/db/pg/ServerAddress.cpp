#include "platform/db/pg/ServerAddress.h"
#include "platform/db/DatabaseError.h"
#include <QUrl>

namespace {
const char* const kWorkstationMark = "courseshell=workstation";
}

ServerAddress ServerAddress::fromUri(const QString& uri, Accept accept)
{
    const auto refuse = [&](const QString& why) {
        return DatabaseError(QStringLiteral("Адрес сервера базы данных «%1» не подходит: %2").arg(uri, why));
    };
    const QString scheme = uri.section(QLatin1String("://"), 0, 0);
    if (!uri.contains(QLatin1String("://"))
        || (scheme.compare(QLatin1String("postgresql"), Qt::CaseInsensitive) != 0
            && scheme.compare(QLatin1String("postgres"), Qt::CaseInsensitive) != 0))
        throw refuse(QStringLiteral("нужен вид postgresql://РОЛЬ[:ПАРОЛЬ]@СЕРВЕР[:ПОРТ]/БАЗА"));
    const QUrl url(uri, QUrl::StrictMode);
    if (!url.isValid())
        throw refuse(url.errorString());
    ServerAddress a;
    a.host = url.host();
    a.port = url.port(5432);
    a.role = url.userName(QUrl::FullyDecoded);
    a.password = url.password(QUrl::FullyDecoded);
    // "role:@host" gives an empty password; "role@host" gives none.
    const QString authority = uri.section(QLatin1String("://"), 1).section(QLatin1Char('/'), 0, 0);
    a.hasPassword = authority.contains(QLatin1Char('@'))
                    && authority.left(authority.lastIndexOf(QLatin1Char('@'))).contains(QLatin1Char(':'));
    a.database = url.path(QUrl::FullyDecoded).mid(1);
    if (a.host.isEmpty())
        throw refuse(QStringLiteral("не указан сервер"));
    if (a.role.isEmpty())
        throw refuse(QStringLiteral("не указана роль"));
    if (a.database.isEmpty() || a.database.contains(QLatin1Char('/')))
        throw refuse(QStringLiteral("не указана база данных"));
    if (a.port <= 0 || a.port > 65535)
        throw refuse(QStringLiteral("неверный порт"));
    a.workstation = url.query() == QLatin1String(kWorkstationMark);
    if ((url.hasQuery() && !a.workstation) || url.hasFragment())
        throw refuse(QStringLiteral("лишние параметры после имени базы"));
    if (a.workstation && accept != Accept::Workstation)
        throw DatabaseError(
            QStringLiteral("«%1» (роль «%2») — адрес рабочих мест класса: через него сервер только впускает в "
                           "тестовую систему, выдаёт тест и хранит результаты, а курс целиком доступен лишь из "
                           "папки преподавателя, которую делает courseshell-convert --console; с рабочего места "
                           "курсом пользуется только сама программа")
                .arg(a.displayName(), a.role));
    return a;
}

QString ServerAddress::toUri() const
{
    QString s = QStringLiteral("postgresql://") + QString::fromUtf8(QUrl::toPercentEncoding(role));
    if (hasPassword)
        s += QLatin1Char(':') + QString::fromUtf8(QUrl::toPercentEncoding(password));
    const QString h = host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
    return s + QLatin1Char('@') + h + QLatin1Char(':') + QString::number(port) + QLatin1Char('/')
           + QString::fromUtf8(QUrl::toPercentEncoding(database))
           + (workstation ? QLatin1Char('?') + QLatin1String(kWorkstationMark) : QString());
}

QString ServerAddress::displayName() const
{
    const QString h = host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
    return h + QLatin1Char(':') + QString::number(port) + QLatin1Char('/') + database;
}

const QList<ServerAddress::Setting>& ServerAddress::workstationSettings()
{
    static const QList<Setting> settings{
        {"statement_timeout", "30s"},
        {"lock_timeout", "10s"},
        {"idle_in_transaction_session_timeout", "60s"},
        // The program connects again by itself after an idle session ended.
        {"idle_session_timeout", "15min"},
    };
    return settings;
}

QString ServerAddress::sessionOptions() const
{
    if (!workstation)
        return {};
    QString options;
    for (const Setting& s : workstationSettings())
        if (qstrcmp(s.name, "lock_timeout") != 0)
            options += QStringLiteral(" -c %1=%2").arg(QLatin1String(s.name), QLatin1String(s.value));
    return options + QStringLiteral(" -c default_transaction_read_only=off"
                                    " -c default_transaction_isolation=read\\ committed");
}
