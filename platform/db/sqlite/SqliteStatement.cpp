/*
 * Wraps one prepared statement. The constructor prepares it and keeps the result code for ok and
 * prepareCode. bind maps QVariant types to the engine's storage classes. The column accessors turn
 * the engine's UTF-8 into QString.
 */
#include "platform/db/sqlite/SqliteStatement.h"
#include <QDateTime>

SqliteStatement::SqliteStatement(sqlite3* db, const QString& sql)
{
    const QByteArray utf8 = sql.toUtf8();
    // Passing the byte length spares the engine a scan for the terminator. On failure the engine
    // leaves the statement pointer null.
    rc_ = sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &stmt_, nullptr);
}

void SqliteStatement::bind(int index, const QVariant& value)
{
    // A null variant binds SQL NULL whatever its type.
    if (value.isNull()) {
        sqlite3_bind_null(stmt_, index);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Bool:
        // All of these fit in 64 bits; true binds as 1.
        sqlite3_bind_int64(stmt_, index, value.toLongLong());
        return;
    case QMetaType::Double:
        sqlite3_bind_double(stmt_, index, value.toDouble());
        return;
    case QMetaType::QByteArray: {
        // An empty object is not Null: SQLite binds a blob without data as one.
        const QByteArray bytes = value.toByteArray();
        if (bytes.isEmpty())
            sqlite3_bind_zeroblob(stmt_, index, 0);
        else
            sqlite3_bind_blob(stmt_, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        return;
    }
    case QMetaType::QDateTime: {
        // Bound as text without zone or milliseconds, so sub-second parts are dropped.
        const QByteArray t = value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
        sqlite3_bind_text(stmt_, index, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        return;
    }
    default: {
        // Every other type binds as its toString text; a type toString cannot convert binds empty
        // text.
        const QByteArray t = value.toString().toUtf8();
        sqlite3_bind_text(stmt_, index, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        return;
    }
    }
}

QString SqliteStatement::columnName(int i) const
{
    // These names come back null for expression columns, giving an empty QString.
    return QString::fromUtf8(sqlite3_column_name(stmt_, i));
}

QString SqliteStatement::columnTable(int i) const
{
    return QString::fromUtf8(sqlite3_column_table_name(stmt_, i));
}

QString SqliteStatement::columnOrigin(int i) const
{
    return QString::fromUtf8(sqlite3_column_origin_name(stmt_, i));
}

QString SqliteStatement::text(int i) const
{
    // The text call comes before the byte count, the order the engine's API asks for. A NULL
    // column gives a null pointer with length 0, which becomes an empty QString.
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i)),
                             sqlite3_column_bytes(stmt_, i));
}
