#include "platform/db/WriteTransaction.h"
#include "platform/db/DbConnection.h"
#include "platform/db/PgSession.h"
#include <sqlite3.h>

WriteTransaction::WriteTransaction(DbConnection* connection, const QString& what)
    : connection_(connection), what_(what), db_(connection ? connection->handle() : nullptr),
      server_(connection ? connection->server() : nullptr)
{
    if (server_) {
        server_->begin(what_);
        open_ = true;
        return;
    }
    if (!db_)
        throw DatabaseError(QStringLiteral("Нет соединения с базой данных: «%1» не сохранено").arg(what_),
                            DatabaseError::Kind::State);
    const int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throw connection_->errorFor(rc, what_, true);
    open_ = true;
}

WriteTransaction::~WriteTransaction()
{
    if (open_ && server_) {
        server_->rollback();  // a lost connection has rolled back by itself
    } else if (open_) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

void WriteTransaction::commit()
{
    if (server_) {
        open_ = false;
        server_->commit(what_);
        return;
    }
    const int rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throw connection_->errorFor(rc, what_, true);
    open_ = false;
}
