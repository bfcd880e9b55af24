#include "platform/db/TableReplace.h"
#include "platform/db/Engine.h"
#include "platform/db/WriteTransaction.h"

namespace {

// Rows per INSERT: one round trip each on a server, well below either
// engine's limit of parameters in one statement.
constexpr size_t kRowsPerInsert = 500;

} // namespace

void replaceAllRows(const RowTarget& target, const QList<FieldDef>& fields, const std::vector<QVariantList>& rows)
{
    WriteTransaction write(target.connection, target.name);
    Engine& engine = write.engine();
    const QString table = quoteIdentifier(target.table);
    // Other writers wait (up to the lock wait) rather than add a row among
    // the new ones; readers go on reading the old rows until the end.
    engine.holdTable(target.table, target.name);
    engine.execute(QStringLiteral("DELETE FROM %1").arg(table), {}, target.name);
    QStringList names;
    for (const FieldDef& f : fields)
        names << quoteIdentifier(f.name);
    const QString head = QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(table, names.join(QStringLiteral(", ")));
    for (size_t first = 0; first < rows.size(); first += kRowsPerInsert) {
        const size_t last = std::min(rows.size(), first + kRowsPerInsert);
        QStringList tuples;
        QVariantList params;
        for (size_t r = first; r < last; ++r) {
            QStringList marks;
            for (int i = 0; i < fields.size(); ++i) {
                params.append(rows[r].value(i));
                marks << engine.parameter(int(params.size()));
            }
            tuples << QLatin1Char('(') + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
        }
        engine.execute(head + tuples.join(QStringLiteral(", ")), params, target.name);
    }
    engine.restartCounters(target.table, fields, target.name);
    // No undo is noted: replacing again gives the same table, so a
    // replacement whose commit was in doubt is simply made again.
    write.commit();
}
