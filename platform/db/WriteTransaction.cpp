/*
 * Ties a write to an object's lifetime: the constructor begins it on the connection's engine, and
 * the destructor rolls it back unless commit() ran first.
 */
#include "platform/db/WriteTransaction.h"
#include "platform/db/DbConnection.h"
#include "platform/db/Engine.h"

WriteTransaction::WriteTransaction(DbConnection* connection, const QString& what)
    : engine_(connection ? connection->engine() : nullptr), what_(what)
{
    // A null connection or engine is a State error raised before anything begins.
    if (!engine_)
        throw DatabaseError(QStringLiteral("Нет соединения с базой данных: «%1» не сохранено").arg(what_),
                            DatabaseError::Kind::State);
    engine_->begin(what_);
    open_ = true;
}

WriteTransaction::~WriteTransaction()
{
    if (open_)
        engine_->rollback();
}

void WriteTransaction::commit()
{
    // Cleared before the engine commits, so a commit that throws is not followed by a rollback.
    open_ = false;
    engine_->commit(what_);
}
