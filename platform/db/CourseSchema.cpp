#include "platform/db/CourseSchema.h"
#include "platform/db/sqlite/SqliteStatement.h"
#include <QStringList>

namespace {

FieldDef text(const char* name, int size)
{
    return FieldDef(QString::fromLatin1(name), FieldKind::Text, size);
}

FieldDef counter(const char* name)
{
    return FieldDef(QString::fromLatin1(name), FieldKind::AutoInc);
}

FieldDef number(const char* name)
{
    return FieldDef(QString::fromLatin1(name), FieldKind::Integer);
}

QString columnType(const FieldDef& field)
{
    switch (field.kind) {
    case FieldKind::AutoInc:
        // AUTOINCREMENT: a code once used is never given again, as Access
        // counters behave, even after the row with the largest was deleted.
        return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    case FieldKind::DateTime:
        return QStringLiteral("DATETIME");
    case FieldKind::Integer:
        return QStringLiteral("INTEGER");
    case FieldKind::Text:
        break;
    }
    return QStringLiteral("VARCHAR(%1)").arg(field.size);
}

} // namespace

const std::vector<CourseTable>& courseTables()
{
    static const std::vector<CourseTable> tables{
        {QStringLiteral("Users"),
         {text("Login", 255), text("Password", 255), text("Fam", 30), text("Imya", 20), text("Otch", 30),
          text("Group", 20)}},
        {QStringLiteral("Vopros"),
         {counter("code"), text("Tekst", 255), text("ans1", 255), text("ans2", 255), text("ans3", 255),
          text("ans4", 255), text("ans5", 255)}},
        {QStringLiteral("Rezult"),
         {counter("Kod"), text("user", 50), text("result", 50), FieldDef(QStringLiteral("datatest"), FieldKind::DateTime)}},
        // Every answer counted in a result: `rezult` is its Rezult.Kod,
        // `nomer` the question's position in the test (1 to 20), `verno` 1
        // when judged right. A course made before answers were kept has no
        // such table and stores its results without them.
        {QStringLiteral("Otvety"),
         {counter("Kod"), number("rezult"), number("nomer"), number("code"), text("Tekst", 255), text("otvet", 255),
          number("verno")},
         true},
    };
    return tables;
}

const CourseTable* courseTable(const QString& name)
{
    for (const CourseTable& t : courseTables())
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

QString createTableSql(const CourseTable& table)
{
    QStringList columns;
    for (const FieldDef& f : table.fields)
        columns << quoteIdentifier(f.name) + QLatin1Char(' ') + columnType(f);
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(quoteIdentifier(table.name), columns.join(QStringLiteral(", ")));
}

QString courseSchemaSql()
{
    QString sql;
    for (const CourseTable& t : courseTables())
        sql += createTableSql(t) + QStringLiteral(";\n");
    return sql;
}
