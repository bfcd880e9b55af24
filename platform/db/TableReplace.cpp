#include "platform/db/TableReplace.h"
#include "platform/db/DbConnection.h"
#include "platform/db/PgSession.h"
#include "platform/db/ServerSchema.h"
#include "platform/db/SqliteStatement.h"
#include "platform/db/WriteTransaction.h"

namespace {

// Rows per INSERT on the server: one round trip each, well below the
// protocol's 65535 parameters.
constexpr size_t kServerRowsPerInsert = 500;

void run(const RowTarget& target, SqliteStatement& st)
{
    if (!st.ok())
        throw target.connection->errorFor(st.prepareCode(), target.name, true);
    const int rc = st.step();
    if (rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw target.connection->errorFor(rc, target.name, true);
}

void replaceInFile(WriteTransaction& write, const RowTarget& target, const QList<FieldDef>& fields,
                   const std::vector<QVariantList>& rows)
{
    const QString table = quoteIdentifier(target.table);
    {
        SqliteStatement del(write.handle(), QStringLiteral("DELETE FROM %1").arg(table));
        run(target, del);
    }
    QStringList names, marks;
    for (const FieldDef& f : fields) {
        names << quoteIdentifier(f.name);
        marks << QStringLiteral("?");
    }
    SqliteStatement ins(write.handle(), QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                            .arg(table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
    for (const QVariantList& row : rows) {
        for (int i = 0; i < fields.size(); ++i)
            ins.bind(i + 1, row.value(i));
        run(target, ins);
        ins.reset();
    }
    // An AUTOINCREMENT counter remembers the largest code ever given, the
    // deleted rows' included: it goes on from the new largest instead. A
    // counter without AUTOINCREMENT goes on from the largest row by itself.
    SqliteStatement hasSequence(write.handle(),
                                QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'sqlite_sequence'"));
    if (!hasSequence.ok() || hasSequence.step() != SQLITE_ROW)
        return;
    SqliteStatement seq(write.handle(), QStringLiteral("UPDATE sqlite_sequence SET seq = (SELECT coalesce(max(rowid), 0) "
                                                       "FROM %1) WHERE name = ? COLLATE NOCASE")
                                            .arg(table));
    seq.bind(1, target.table);
    run(target, seq);
}

void replaceOnServer(const RowTarget& target, const QList<FieldDef>& fields, const std::vector<QVariantList>& rows)
{
    PgSession& s = *target.connection->server();
    const QString table = serverQuoted(target.table);
    // Other writers wait (up to the lock timeout) rather than add a row
    // among the new ones; readers go on reading the old rows until the end.
    s.exec(QStringLiteral("LOCK TABLE %1 IN EXCLUSIVE MODE").arg(table), {}, target.name, true);
    s.exec(QStringLiteral("DELETE FROM %1").arg(table), {}, target.name, true);
    QStringList names;
    for (const FieldDef& f : fields)
        names << serverQuoted(f.name);
    const QString head = QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(table, names.join(QStringLiteral(", ")));
    for (size_t first = 0; first < rows.size(); first += kServerRowsPerInsert) {
        const size_t last = std::min(rows.size(), first + kServerRowsPerInsert);
        QStringList tuples;
        QVariantList params;
        for (size_t r = first; r < last; ++r) {
            QStringList marks;
            for (int i = 0; i < fields.size(); ++i) {
                params.append(rows[r].value(i));
                marks << QStringLiteral("$%1").arg(params.size());
            }
            tuples << QLatin1Char('(') + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
        }
        s.exec(head + tuples.join(QStringLiteral(", ")), params, target.name, true);
    }
    // Restarting the identity's sequence is part of the transaction, where
    // setval() is not: a rollback would leave the counter among the old
    // codes. (ALTER TABLE would be refused while a deferred trigger waits.)
    for (const FieldDef& f : fields) {
        if (f.kind != FieldKind::AutoInc)
            continue;
        const PgResult counter = s.exec(QStringLiteral("SELECT pg_get_serial_sequence($1, $2), coalesce(max(%1), 0) + 1 "
                                                       "FROM %3")
                                            .arg(serverQuoted(f.name), table),
                                        {table, f.name}, target.name, true);
        if (counter.isNull(0, 0))
            continue;  // a plain column: nothing counts on its own
        // The sequence's name as the server quoted it.
        s.exec(QStringLiteral("ALTER SEQUENCE %1 RESTART WITH %2").arg(counter.text(0, 0)).arg(counter.text(0, 1).toLongLong()),
               {}, target.name, true);
    }
}

} // namespace

void replaceAllRows(const RowTarget& target, const QList<FieldDef>& fields, const std::vector<QVariantList>& rows)
{
    WriteTransaction write(target.connection, target.name);
    // No undo is noted on the server: replacing again gives the same table,
    // so a replacement whose commit was in doubt is simply made again.
    if (target.connection->server())
        replaceOnServer(target, fields, rows);
    else
        replaceInFile(write, target, fields, rows);
    write.commit();
}
