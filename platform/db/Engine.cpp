#include "platform/db/Engine.h"

QString quoteIdentifier(const QString& name)
{
    QString q = name;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

void Engine::runToFirstRow(const QString& sql, const QString& what)
{
    // The engine still orders every row to find the first, and keeps one.
    query(QStringLiteral("SELECT * FROM (%1) AS first_row LIMIT 1").arg(sql), {}, what)->next();
}
