#include "platform/db/Engine.h"

QString quoteIdentifier(const QString& name)
{
    QString q = name;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

void Engine::runToFirstRow(const QString& sql, const QString& what)
{
    query(sql, {}, what)->next();
}
