/*
 * Writes single rows of a table through the engine, each inside a WriteTransaction, and hands the
 * engine a statement that takes every change back through noteUndo. updateRow, insertRow,
 * insertRows and deleteRow open their own transaction and commit it, while insertRowWithin runs
 * inside one the caller holds. Parameters numbers each placeholder by its position in the value
 * list, so the SQL text and the bound values stay in step.
 */
#include "platform/db/RowWriter.h"
#include "platform/db/DbConnection.h"
#include "platform/db/Engine.h"
#include "platform/db/SnapshotReader.h"
#include "platform/db/WriteTransaction.h"

DatabaseError rowChangedMeanwhile(const RowTarget& target)
{
    // The message names the table by its display name, not its SQL name.
    return DatabaseError(QStringLiteral("Запись таблицы «%1» базы данных «%2» не найдена: её удалили или "
                                        "изменили после того, как таблица была прочитана; изменения "
                                        "не сохранены")
                             .arg(target.name, target.connection->databaseName()),
                         DatabaseError::Kind::RowMissing);
}

namespace {

// Parameters of one statement, numbered in the engine's way as they are
// added.
class Parameters {
public:
    explicit Parameters(const Engine& engine) : engine_(engine) {}
    QString add(const QVariant& value)
    {
        // The value's 1-based position is its placeholder number, so the third add() returns
        // engine.parameter(3).
        values_.append(value);
        return engine_.parameter(int(values_.size()));
    }
    int count() const { return int(values_.size()); }
    const QVariantList& values() const { return values_; }

private:
    const Engine& engine_;
    QVariantList values_;
};

// The changed fields of one row inside the open write.
void updateWithin(Engine& engine, const RowTarget& target, const QList<FieldDef>& fields,
                  const std::vector<int>& changed, const QVariantList& values, qint64 rowid, const QVariantList& read)
{
    // Parameters are numbered in this order: the new values of the changed fields, then the row
    // id, then the read value of each changed text field. Changed fields 0 and 2, both text, give
    // placeholders 1 and 2 in SET, 3 for the row id, and 4 and 5 in the checks.
    const QString table = quoteIdentifier(target.table);
    // Optimistic locking: a text column changed here must still hold what
    // was read, or someone else's edit of it would be lost.
    Parameters p(engine);
    QStringList sets, checks;
    for (int i : changed)
        sets.append(quoteIdentifier(fields[i].name) + QStringLiteral(" = ") + p.add(values[i]));
    const QString where = engine.rowIdentity() + QStringLiteral(" = ") + p.add(rowid);
    for (int i : changed) {
        if (fields[i].kind != FieldKind::Text)
            continue;
        // Each text check uses the number of the value just added.
        p.add(read[i]);
        checks.append(QStringLiteral(" AND ") + engine.sameValue(quoteIdentifier(fields[i].name), p.count()));
    }
    const int n = engine.execute(QStringLiteral("UPDATE %1 SET %2 WHERE %3%4")
                                     .arg(table, sets.join(QStringLiteral(", ")), where, checks.join(QString())),
                                 p.values(), target.name);
    // A zero count means the row is gone or one of its checked text fields no longer holds what
    // was read; either way nothing was changed.
    if (n == 0)
        throw rowChangedMeanwhile(target);
    // Taken back, the fields hold again what was read, unless someone has
    // changed them since.
    Parameters u(engine);
    // In the undo the row id comes first, then, for each changed field, the read value for SET
    // followed by the written value for its check. Every changed field is checked here, not only
    // text ones.
    const QString undoWhere = engine.rowIdentity() + QStringLiteral(" = ") + u.add(rowid);
    QStringList undoSets, undoChecks;
    for (int i : changed) {
        undoSets.append(quoteIdentifier(fields[i].name) + QStringLiteral(" = ") + u.add(read[i]));
        u.add(values[i]);
        undoChecks.append(QStringLiteral(" AND ") + engine.sameValue(quoteIdentifier(fields[i].name), u.count()));
    }
    engine.noteUndo(QStringLiteral("UPDATE %1 SET %2 WHERE %3%4")
                        .arg(table, undoSets.join(QStringLiteral(", ")), undoWhere, undoChecks.join(QString())),
                    u.values());
}

qint64 insertWithin(Engine& engine, const RowTarget& target, const QList<FieldDef>& fields,
                    const std::vector<int>& changed, const QVariantList& values, QVariantList& stored)
{
    const QString table = quoteIdentifier(target.table);
    Parameters p(engine);
    // Only changed fields are inserted, so the rest take the table's defaults.
    QStringList names, marks, all{engine.rowIdentity()};
    for (int i : changed) {
        names.append(quoteIdentifier(fields[i].name));
        marks.append(p.add(values[i]));
    }
    for (const FieldDef& f : fields)
        all.append(quoteIdentifier(f.name));
    // With no changed field, the whole row comes from defaults.
    const QString head = names.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table)
                                         : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                               .arg(table, names.join(QStringLiteral(", ")),
                                                    marks.join(QStringLiteral(", ")));
    // The row as the engine stored it, with the counter it gave.
    const std::unique_ptr<EngineRows> row =
        engine.query(head + QStringLiteral(" RETURNING ") + all.join(QStringLiteral(", ")), p.values(), target.name,
                     true);
    // An INSERT that returns no row is reported as an error instead of yielding a row id.
    if (!row->next())
        throw DatabaseError(QStringLiteral("База данных «%1» не вернула новую запись «%2»")
                                .arg(target.connection->databaseName(), target.name));
    QVariantList back;
    for (int i = 0; i < fields.size(); ++i)
        back.append(readColumn(*row, i + 1, fields[i].kind));
    const qint64 rowid = row->integer(0);
    while (row->next()) {
    }
    // The caller's list is filled only once the row has been read back in full.
    stored = back;
    // The undo deletes the new row by the id the engine gave it.
    engine.noteUndo(QStringLiteral("DELETE FROM %1 WHERE %2 = %3").arg(table, engine.rowIdentity(), engine.parameter(1)),
                    {rowid});
    return rowid;
}

} // namespace

void updateRow(const RowTarget& target, const QList<FieldDef>& fields, const std::vector<int>& changed,
               const QVariantList& values, qint64 rowid, const QVariantList& read)
{
    // With nothing changed, no transaction is opened and nothing is sent.
    if (changed.empty())
        return;
    WriteTransaction write(target.connection, target.name);
    updateWithin(write.engine(), target, fields, changed, values, rowid, read);
    write.commit();
}

qint64 insertRowWithin(WriteTransaction& write, const RowTarget& target, const QList<FieldDef>& fields,
                       const std::vector<int>& changed, const QVariantList& values, QVariantList& stored)
{
    return insertWithin(write.engine(), target, fields, changed, values, stored);
}

qint64 insertRow(const RowTarget& target, const QList<FieldDef>& fields, const std::vector<int>& changed,
                 const QVariantList& values, QVariantList& stored)
{
    WriteTransaction write(target.connection, target.name);
    QVariantList row;
    // A local list is filled, so the caller's stored is set only after commit() succeeds.
    const qint64 rowid = insertWithin(write.engine(), target, fields, changed, values, row);
    write.commit();
    stored = row;
    return rowid;
}

std::vector<QVariantList> insertRows(const RowTarget& target, const QList<FieldDef>& fields,
                                     const std::vector<int>& changed, const std::vector<QVariantList>& rows)
{
    std::vector<QVariantList> stored(rows.size());
    WriteTransaction write(target.connection, target.name);
    // All rows share one transaction, so a failure on any row throws before commit() is reached.
    for (size_t i = 0; i < rows.size(); ++i)
        insertWithin(write.engine(), target, fields, changed, rows[i], stored[i]);
    write.commit();
    return stored;
}

void deleteRow(const RowTarget& target, qint64 rowid)
{
    WriteTransaction write(target.connection, target.name);
    Engine& engine = write.engine();
    const QString table = quoteIdentifier(target.table);
    // The row as it was, every column of it, so that a delete can be taken
    // back as an insert or an edit can.
    const std::unique_ptr<EngineRows> gone =
        engine.query(QStringLiteral("DELETE FROM %1 WHERE %2 = %3 RETURNING *")
                         .arg(table, engine.rowIdentity(), engine.parameter(1)),
                     {rowid}, target.name, true);
    // A row id that matched nothing gives no rows, so no undo is noted, and the delete still
    // commits without an error.
    while (gone->next()) {
        Parameters p(engine);
        QStringList names, marks;
        for (int c = 0; c < gone->columnCount(); ++c) {
            names.append(quoteIdentifier(gone->columnName(c)));
            // Each value is sent as its text, or as NULL, and the server converts it back to the
            // column's type.
            marks.append(p.add(gone->isNull(c) ? QVariant() : QVariant(gone->text(c))));
        }
        engine.noteUndo(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                        p.values());
    }
    write.commit();
}
