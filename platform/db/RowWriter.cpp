#include "platform/db/RowWriter.h"
#include "platform/db/DbConnection.h"
#include "platform/db/ServerRows.h"
#include "platform/db/SnapshotReader.h"
#include "platform/db/SqliteStatement.h"
#include "platform/db/WriteTransaction.h"

namespace {

int step(const RowTarget& target, SqliteStatement& st)
{
    if (!st.ok())
        throw target.connection->errorFor(st.prepareCode(), target.name, true);
    const int rc = st.step();
    if (rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw target.connection->errorFor(rc, target.name, true);
    return rc;
}

} // namespace

DatabaseError rowChangedMeanwhile(const RowTarget& target)
{
    return DatabaseError(QStringLiteral("Запись таблицы «%1» базы данных «%2» не найдена: её удалили или "
                                        "изменили после того, как таблица была прочитана; изменения "
                                        "не сохранены")
                             .arg(target.name, target.connection->databaseName()),
                         DatabaseError::Kind::RowMissing);
}

namespace {

// The changed fields of one row inside the open transaction `write`.
void updateWithin(WriteTransaction& write, const RowTarget& target, const QList<FieldDef>& fields,
                  const std::vector<int>& changed, const QVariantList& values, qint64 rowid, const QVariantList& read)
{
    // Optimistic locking: a text column changed here must still hold what
    // was read, or someone else's edit of it would be lost.
    QStringList sets, checks;
    std::vector<int> checked;
    for (int i : changed) {
        sets.append(quoteIdentifier(fields[i].name) + QStringLiteral(" = ?"));
        if (fields[i].kind == FieldKind::Text) {
            checks.append(QStringLiteral(" AND %1 IS ?").arg(quoteIdentifier(fields[i].name)));
            checked.push_back(i);
        }
    }
    {
        SqliteStatement st(write.handle(), QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?%3")
                                               .arg(quoteIdentifier(target.table), sets.join(QStringLiteral(", ")),
                                                    checks.join(QString())));
        int n = 1;
        for (int i : changed)
            st.bind(n++, values[i]);
        st.bind(n++, rowid);
        for (int i : checked)
            st.bind(n++, read[i]);
        step(target, st);
    }
    if (sqlite3_changes(write.handle()) == 0)
        throw rowChangedMeanwhile(target);
}

// One new row inside the open transaction `write`; `stored` gets it as the
// engine stored it, with the counter it assigned.
qint64 insertWithin(WriteTransaction& write, const RowTarget& target, const QList<FieldDef>& fields,
                    const std::vector<int>& changed, const QVariantList& values, QVariantList& stored)
{
    const QString table = quoteIdentifier(target.table);
    QStringList names, marks, all;
    for (int i : changed) {
        names.append(quoteIdentifier(fields[i].name));
        marks.append(QStringLiteral("?"));
    }
    for (const FieldDef& f : fields)
        all.append(quoteIdentifier(f.name));
    SqliteStatement ins(write.handle(), names.isEmpty()
                                            ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table)
                                            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                                  .arg(table, names.join(QStringLiteral(", ")),
                                                       marks.join(QStringLiteral(", "))));
    int n = 1;
    for (int i : changed)
        ins.bind(n++, values[i]);
    step(target, ins);
    const qint64 rowid = sqlite3_last_insert_rowid(write.handle());
    SqliteStatement back(write.handle(), QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?")
                                             .arg(all.join(QStringLiteral(", ")), table));
    back.bind(1, rowid);
    QVariantList row;
    if (step(target, back) == SQLITE_ROW)
        for (int i = 0; i < fields.size(); ++i)
            row.append(readColumn(back, i, fields[i].kind));
    stored = row;
    return rowid;
}

} // namespace

void updateRow(const RowTarget& target, const QList<FieldDef>& fields, const std::vector<int>& changed,
               const QVariantList& values, qint64 rowid, const QVariantList& read)
{
    if (changed.empty())
        return;
    WriteTransaction write(target.connection, target.name);
    if (target.connection->server())
        updateServerRow(target, fields, changed, values, rowid, read);
    else
        updateWithin(write, target, fields, changed, values, rowid, read);
    write.commit();
}

qint64 insertRow(const RowTarget& target, const QList<FieldDef>& fields, const std::vector<int>& changed,
                 const QVariantList& values, QVariantList& stored)
{
    WriteTransaction write(target.connection, target.name);
    QVariantList row;
    const qint64 rowid = insertRowWithin(write, target, fields, changed, values, row);
    write.commit();
    stored = row;
    return rowid;
}

std::vector<QVariantList> insertRows(const RowTarget& target, const QList<FieldDef>& fields,
                                     const std::vector<int>& changed, const std::vector<QVariantList>& rows)
{
    std::vector<QVariantList> stored(rows.size());
    WriteTransaction write(target.connection, target.name);
    for (size_t i = 0; i < rows.size(); ++i)
        insertRowWithin(write, target, fields, changed, rows[i], stored[i]);
    write.commit();
    return stored;
}

qint64 insertRowWithin(WriteTransaction& write, const RowTarget& target, const QList<FieldDef>& fields,
                       const std::vector<int>& changed, const QVariantList& values, QVariantList& stored)
{
    return target.connection->server() ? insertServerRow(target, fields, changed, values, stored)
                                       : insertWithin(write, target, fields, changed, values, stored);
}

void deleteRow(const RowTarget& target, qint64 rowid)
{
    WriteTransaction write(target.connection, target.name);
    if (target.connection->server()) {
        deleteServerRow(target, rowid);
    } else {
        SqliteStatement st(write.handle(),
                           QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(quoteIdentifier(target.table)));
        st.bind(1, rowid);
        step(target, st);
    }
    write.commit();
}
