#include "platform/db/sqlite/SqliteEngine.h"
#include "platform/db/DbConnection.h"
#include "platform/db/sqlite/CInt.h"
#include "platform/db/sqlite/FileVersion.h"
#include "platform/db/sqlite/SqliteErrors.h"
#include "platform/db/sqlite/SqliteStatement.h"
#include <QRandomGenerator>
#include <QThread>
#include <chrono>
#include <functional>

namespace {

class SqliteRows : public EngineRows {
public:
    SqliteRows(std::unique_ptr<SqliteStatement> st, std::function<DatabaseError(int)> fail)
        : st_(std::move(st)), fail_(std::move(fail))
    {
    }
    bool next() override
    {
        if (done_)
            return false;
        const int rc = st_->step();
        if (rc == SQLITE_ROW)
            return true;
        done_ = true;
        if (rc != SQLITE_DONE)
            throw fail_(rc);
        return false;
    }
    int columnCount() const override { return st_->columnCount(); }
    QString columnName(int column) const override { return st_->columnName(column); }
    bool isNull(int column) const override { return st_->isNull(column); }
    QString text(int column) const override { return st_->text(column); }
    QByteArrayView utf8(int column) const override
    {
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(st_->get(), column));
        return QByteArrayView(bytes, sqlite3_column_bytes(st_->get(), column));
    }
    qint64 integer(int column) const override { return st_->int64(column); }

private:
    std::unique_ptr<SqliteStatement> st_;
    std::function<DatabaseError(int)> fail_;
    bool done_ = false;
};

} // namespace

SqliteEngine::SqliteEngine(sqlite3* handle, QString path, int lockWaitMs)
    : db_(handle), path_(std::move(path)), lockMs_(lockWaitMs)
{
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_handler(db_, waitForLock, this);
    registerCInt(db_);
}

SqliteEngine::~SqliteEngine()
{
    // Every statement is finalized by the call that ran it; _v2 closes even
    // so once the last one is gone.
    sqlite3_close_v2(db_);
}

DatabaseError SqliteEngine::error(int rc, const QString& what, bool writing) const
{
    return sqliteError(db_, rc, path_, lockMs_, what, writing);
}

QList<TableColumn> SqliteEngine::tableColumns(const QString& table, QString& stored)
{
    QList<TableColumn> columns;
    QList<bool> keyed;
    SqliteStatement st(db_, QStringLiteral("PRAGMA table_info(%1)").arg(quoteIdentifier(table)));
    if (!st.ok())
        throw error(st.prepareCode(), table, false);
    int rc;
    while ((rc = st.step()) == SQLITE_ROW) {
        columns.append({st.text(1), st.text(2)});
        keyed.append(st.int64(5) != 0);
    }
    if (rc != SQLITE_DONE)
        throw error(rc, table, false);
    // A counter is the table's one key column: INTEGER PRIMARY KEY is the rowid.
    if (keyed.count(true) == 1)
        columns[keyed.indexOf(true)].counter = true;
    stored = table;
    return columns;
}

// SQLite's affinity rules for a declared type.
bool SqliteEngine::typeFits(FieldKind kind, const QString& declared, bool soleKey) const
{
    const QString t = declared.toUpper();
    switch (kind) {
    case FieldKind::Text:
        return !t.contains(QLatin1String("INT"))
            && (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("TEXT"))
                || t.contains(QLatin1String("CLOB")));
    case FieldKind::AutoInc:
        return t == QLatin1String("INTEGER") && soleKey;
    case FieldKind::DateTime:
        return t.contains(QLatin1String("DATE")) || t.contains(QLatin1String("TIME"));
    case FieldKind::Integer:
        return t.contains(QLatin1String("INT"));
    }
    return false;
}

QString SqliteEngine::parameter(int n) const
{
    return QStringLiteral("?%1").arg(n);
}

QString SqliteEngine::sameValue(const QString& column, int n) const
{
    return QStringLiteral("%1 IS ?%2").arg(column).arg(n);
}

QList<QueryColumn> SqliteEngine::describe(const QString& sql, const QString& what)
{
    SqliteStatement st(db_, sql);
    if (!st.ok())
        throw error(st.prepareCode(), what, false);
    QList<QueryColumn> columns;
    for (int c = 0; c < st.columnCount(); ++c)
        columns.append({st.columnName(c), st.columnTable(c), st.columnOrigin(c)});
    return columns;
}

std::unique_ptr<EngineRows> SqliteEngine::query(const QString& sql, const QVariantList& params, const QString& what,
                                                bool writing)
{
    auto st = std::make_unique<SqliteStatement>(db_, sql);
    if (!st->ok())
        throw error(st->prepareCode(), what, writing);
    for (qsizetype i = 0; i < params.size(); ++i)
        st->bind(int(i) + 1, params[i]);
    return std::make_unique<SqliteRows>(std::move(st),
                                        [this, what, writing](int rc) { return error(rc, what, writing); });
}

void SqliteEngine::runToFirstRow(const QString& sql, const QString& what)
{
    if (!sqlite3_get_autocommit(db_)) {
        // Within a write the rows may be the write's own.
        Engine::runToFirstRow(sql, what);
        return;
    }
    // One read transaction: the counter and the run see the same rows.
    int rc = sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throw error(rc, what, false);
    try {
        query(QStringLiteral("PRAGMA schema_version"), {}, what, false)->next();  // takes the read lock
        const std::optional<FileVersion> version = fileVersion(db_);
        if (!version || !ranWithoutFault(db_, sql, *version)) {
            Engine::runToFirstRow(sql, what);
            if (version)
                noteRanWithoutFault(db_, sql, *version);
        }
    } catch (...) {
        rollback();
        throw;
    }
    rollback();  // it read only
}

int SqliteEngine::execute(const QString& sql, const QVariantList& params, const QString& what)
{
    const std::unique_ptr<EngineRows> rows = query(sql, params, what, true);
    while (rows->next()) {
    }
    return sqlite3_changes(db_);
}

void SqliteEngine::begin(const QString& what)
{
    const int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throw error(rc, what, true);
}

void SqliteEngine::commit(const QString& what)
{
    const int rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        return;
    const DatabaseError e = error(rc, what, true);
    rollback();
    throw e;
}

void SqliteEngine::restartCounters(const QString& table, const QList<FieldDef>&, const QString& what)
{
    // An AUTOINCREMENT counter remembers the largest code ever given, the
    // deleted rows' included: it goes on from the new largest instead. A
    // counter without AUTOINCREMENT goes on from the largest row by itself.
    SqliteStatement hasSequence(db_, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' "
                                                    "AND name = 'sqlite_sequence'"));
    if (!hasSequence.ok() || hasSequence.step() != SQLITE_ROW)
        return;
    execute(QStringLiteral("UPDATE sqlite_sequence SET seq = (SELECT coalesce(max(rowid), 0) FROM %1) "
                           "WHERE name = ?1 COLLATE NOCASE")
                .arg(quoteIdentifier(table)),
            {table}, what);
}

void SqliteEngine::rollback() noexcept
{
    if (!sqlite3_get_autocommit(db_))
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

// Waits for another connection's lock in short, jittered steps until the
// lock wait has passed. The engine's own timeout backs off to 100 ms
// sleeps, so a writer that has waited long keeps losing the lock to
// newcomers that poll faster, and with many writers one of them starves past
// the timeout. Steps of equal length give every waiter the same chance.
int SqliteEngine::waitForLock(void* self, int attempt)
{
    auto* e = static_cast<SqliteEngine*>(self);
    const qint64 now = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now().time_since_epoch())
                           .count();
    if (attempt == 0)
        e->waitingSince_ = now;
    if (now - e->waitingSince_ >= e->lockMs_)
        return 0;
    QThread::usleep(500 + QRandomGenerator::global()->bounded(1500));
    return 1;
}

sqlite3* sqliteHandle(const DbConnection& connection)
{
    auto* engine = dynamic_cast<SqliteEngine*>(connection.engine());
    return engine ? engine->handle() : nullptr;
}
