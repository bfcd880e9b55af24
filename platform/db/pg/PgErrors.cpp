#include "platform/db/pg/PgErrors.h"

DatabaseError serverError(const ServerErrorContext& c, const QString& state, const QString& message)
{
    using K = DatabaseError::Kind;
    const QString& server = c.server;
    const QString lost = c.writing ? QStringLiteral("изменения в «%1» не сохранены").arg(c.what)
                                   : QStringLiteral("«%1» прочитать не удалось").arg(c.what);
    const QString cls = state.left(2);
    if (state == QLatin1String("55P03") || state == QLatin1String("40P01") || state == QLatin1String("40001"))
        return DatabaseError(QStringLiteral("База данных «%1» занята другим пользователем дольше %2 с: %3")
                                 .arg(server)
                                 .arg(c.lockWaitMs / 1000.0, 0, 'g', 3)
                                 .arg(lost),
                             K::Locked);
    if (cls == QLatin1String("08") || state == QLatin1String("57P01") || state == QLatin1String("57P02")
        || state == QLatin1String("57P03"))
        return DatabaseError(QStringLiteral("Нет связи с сервером базы данных «%1» (%2): %3").arg(server, message, lost),
                             K::Connection);
    if (state == QLatin1String("42P01"))
        return DatabaseError(QStringLiteral("В базе данных «%1» нет таблицы: %2").arg(server, message), K::Schema);
    if (state == QLatin1String("42703"))
        return DatabaseError(QStringLiteral("В базе данных «%1» нет поля (в «%2»): %3").arg(server, c.what, message),
                             K::Schema);
    if (state == QLatin1String("42501"))
        return DatabaseError(QStringLiteral("Сервер базы данных «%1» отказал роли «%2» в доступе: %3 (%4)")
                                 .arg(server, c.role, message, lost));
    if (state == QLatin1String("25006"))
        return DatabaseError(QStringLiteral("База данных «%1» доступна только для чтения: %2").arg(server, lost),
                             K::ReadOnly);
    if (state == QLatin1String("53100"))
        return DatabaseError(QStringLiteral("Нет места на диске сервера базы данных «%1»: %2").arg(server, lost),
                             K::DiskFull);
    if ((cls == QLatin1String("22") || cls == QLatin1String("23")) && !message.startsWith(QLatin1String("CInt: ")))
        return DatabaseError(QStringLiteral("База данных «%1» не приняла значение: %2 (%3)").arg(server, message, lost),
                             K::BadValue);
    return DatabaseError(QStringLiteral("Ошибка базы данных «%1» в «%2»: %3").arg(server, c.what, message));
}
