/*
 * Builds a new SQLite file from the tables a TableSource offers. `plan` pairs each source table
 * either with a course schema or with a plain copy of itself, and checks that no two target names
 * collide. `chooseDecimalStorage` then reads tables that have decimal columns once ahead of time,
 * to decide how each such column is stored. `writeSqliteDatabase` creates every target table and
 * the password inside one transaction. It then reads each planned table again, inserting every row
 * into each of its targets through prepared statements. Course values pass through `courseValue`,
 * and any problem raises ShellError.
 */
#include "converter/CourseWriter.h"
#include "platform/db/CourseSchema.h"
#include "platform/db/sqlite/SqliteStatement.h"
#include "platform/db/DatabasePassword.h"
#include "platform/core/ShellError.h"
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <memory>
#include <cmath>
#include <limits>
#include <optional>
#include <sqlite3.h>

namespace {

bool sameName(const QString& a, const QString& b)
{
    // Jet and SQLite both compare names without regard to letter case.
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Owns one SQLite connection. Opening creates the file if it is absent. The destructor uses
// `sqlite3_close_v2`, which also accepts the null that a successful `close()` leaves behind.
class Sqlite {
public:
    explicit Sqlite(const QString& path)
    {
        const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db_,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK) {
            // SQLite leaves the handle null only when it could not allocate one; otherwise the
            // handle carries the error message and must still be closed.
            const QString why = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QStringLiteral("нет памяти");
            sqlite3_close(db_);
            throw ShellError(QStringLiteral("Не удаётся создать %1: %2").arg(path, why));
        }
    }
    ~Sqlite() { sqlite3_close_v2(db_); }
    Sqlite(const Sqlite&) = delete;
    Sqlite& operator=(const Sqlite&) = delete;

    void exec(const QString& sql)
    {
        char* error = nullptr;
        // The message from `sqlite3_exec` is allocated by SQLite and must go back through
        // `sqlite3_free`. The statement is cut to 200 characters so that a long CREATE does not
        // swamp the error text.
        if (sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
            const QString why = QString::fromUtf8(error ? error : sqlite3_errmsg(db_));
            sqlite3_free(error);
            throw ShellError(QStringLiteral("Ошибка SQLite: %1 (%2)").arg(why, sql.left(200)));
        }
    }
    sqlite3* handle() const { return db_; }
    QString lastError() const { return QString::fromUtf8(sqlite3_errmsg(db_)); }
    void close()
    {
        // `sqlite3_close` refuses while any prepared statement on the connection is still
        // unfinalized. The handle is cleared only on success, so after a failure the destructor
        // still closes it.
        if (sqlite3_close(db_) != SQLITE_OK)
            throw ShellError(QStringLiteral("Не удаётся закрыть новую базу: %1").arg(lastError()));
        db_ = nullptr;
    }

private:
    sqlite3* db_ = nullptr;
};

// Whether a column of numeric affinity stores this decimal text exactly:
// SQLite turns it into an integer, or into a real that keeps only 15
// significant digits.
bool numericAffinityKeeps(const QString& decimal)
{
    // Example: "-0012.3400" loses its sign, then trailing zeros to give "0012.34", then the point
    // to give "001234", then leading zeros to give "1234". Four digits is at most 15, so the value
    // is kept. "5.000" becomes "5.", a whole number of one digit. A 19-digit integer fails the
    // limit of 18 that keeps it inside 64 bits.
    QString digits = decimal;
    digits.remove(QLatin1Char('-'));
    const qsizetype point = digits.indexOf(QLatin1Char('.'));
    if (point >= 0) {
        while (digits.endsWith(QLatin1Char('0')))
            digits.chop(1);
        if (digits.endsWith(QLatin1Char('.')))
            return digits.size() - 1 <= 18;  // a whole number: a 64-bit integer
        digits.remove(point, 1);
    }
    while (digits.startsWith(QLatin1Char('0')))
        digits.remove(0, 1);
    return digits.size() <= (point >= 0 ? 15 : 18);
}

bool isDecimalKind(ColumnKind k) { return k == ColumnKind::Currency || k == ColumnKind::Decimal; }

// The names are chosen for SQLite's affinity rules. "DECIMAL TEXT" contains TEXT and no INT, so it
// gets text affinity. DECIMAL(19,4), BOOLEAN and DATETIME get numeric affinity, FLOAT and DOUBLE
// get real, VARCHAR gets text, and BLOB gets none.
QString sqlType(const SourceColumn& c, bool exactText)
{
    // A decimal column holding a value a number would round is kept as
    // text, the digits exactly as the file has them.
    if (exactText)
        return QStringLiteral("DECIMAL TEXT");
    switch (c.kind) {
    case ColumnKind::Boolean: return QStringLiteral("BOOLEAN");
    case ColumnKind::Byte:
    case ColumnKind::Integer:
    case ColumnKind::LongInteger: return QStringLiteral("INTEGER");
    case ColumnKind::Currency: return QStringLiteral("DECIMAL(19,4)");
    case ColumnKind::Decimal: return QStringLiteral("DECIMAL(%1,%2)").arg(c.precision).arg(c.scale);
    case ColumnKind::Single: return QStringLiteral("FLOAT");
    case ColumnKind::Double: return QStringLiteral("DOUBLE");
    case ColumnKind::DateTime: return QStringLiteral("DATETIME");
    case ColumnKind::Text: return QStringLiteral("VARCHAR(%1)").arg(c.size);
    case ColumnKind::Memo: return QStringLiteral("TEXT");
    case ColumnKind::ReplicationId: return QStringLiteral("VARCHAR(38)");
    case ColumnKind::Binary:
    case ColumnKind::OleObject: return QStringLiteral("BLOB");
    case ColumnKind::Unknown: break;
    }
    // An unknown kind yields an empty type. `createSql` then declares the column bare, so SQLite
    // stores its values as they are bound.
    return {};
}

bool isWholeNumberKind(ColumnKind k)
{
    return k == ColumnKind::Byte || k == ColumnKind::Integer || k == ColumnKind::LongInteger;
}

bool isNumberKind(ColumnKind k)
{
    return isWholeNumberKind(k) || k == ColumnKind::Currency || k == ColumnKind::Decimal
        || k == ColumnKind::Single || k == ColumnKind::Double;
}

// Text fields accept number columns because `courseValue` formats numbers as text. Integer fields
// accept any number kind because the whole-number test is made value by value when rows are
// written.
bool fits(FieldKind target, ColumnKind source)
{
    switch (target) {
    case FieldKind::Text:
        return source == ColumnKind::Text || source == ColumnKind::Memo || isNumberKind(source);
    case FieldKind::AutoInc:
    case FieldKind::Integer:
        return isNumberKind(source);
    case FieldKind::DateTime:
        return source == ColumnKind::DateTime;
    }
    return false;
}

// The Russian name of the kind a course field needs, used in the wrong-type message built in
// `planCourseTable`.
QString expectedKind(FieldKind target)
{
    switch (target) {
    case FieldKind::Text: return QStringLiteral("текст");
    case FieldKind::AutoInc: return QStringLiteral("целое число (счётчик)");
    case FieldKind::DateTime: return QStringLiteral("дата и время");
    case FieldKind::Integer: return QStringLiteral("целое число");
    }
    return {};
}

// A column of the target table and where its values come from.
struct Mapping {
    QString target;
    // For a course mapping these are the schema's fields in schema order, so `fields[c]` lines up
    // with `targetColumns[c]`.
    std::vector<QString> targetColumns;
    // Indexes into both `SourceTable::columns` and every SourceRow; insert parameter c+1 takes the
    // value at `sourceIndex[c]`.
    std::vector<int> sourceIndex;  // per target column
    const CourseTable* course = nullptr;  // null for a plain copy
    // Empty for course mappings and for tables without decimal columns; `createSql` reads empty as
    // all false.
    std::vector<bool> exactText = {};  // per target column of a plain copy
};

// One source table and the targets its rows go into. When the table matched a course schema,
// `targets[0]` is that course mapping, and `writeSqliteDatabase` relies on this.
struct Plan {
    const SourceTable* table;
    std::vector<Mapping> targets;
};

QString describe(const SourceTable& table, qint64 row, const QString& field)
{
    return QStringLiteral("Таблица %1, строка %2, поле %3").arg(table.name).arg(row).arg(field);
}

// Integers pass straight through. A double, or text that parses as one, is accepted only if it is
// finite, whole and at most 1e15 in size. So "12.0" gives 12, while "12.5", "abc" and 1e16 give
// nothing.
std::optional<qint64> wholeNumber(const QVariant& v)
{
    if (v.typeId() == QMetaType::LongLong)
        return v.toLongLong();
    bool ok = false;
    const double d = v.typeId() == QMetaType::Double ? v.toDouble() : v.toString().toDouble(&ok);
    if (v.typeId() != QMetaType::Double && !ok)
        return std::nullopt;
    if (!std::isfinite(d) || std::trunc(d) != d || std::fabs(d) > 1e15)
        return std::nullopt;
    return qint64(d);
}

// Fifteen significant digits print a double as the short decimal it was entered as; for example,
// 0.1 comes out as "0.1".
QString numberAsText(const QVariant& v)
{
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}

// The value to store in a course field, or a ShellError saying why it does
// not fit.
QVariant courseValue(const FieldDef& field, const QVariant& v, const ConvertOptions& options,
                     const SourceTable& table, qint64 row)
{
    switch (field.kind) {
    case FieldKind::Text: {
        if (!v.isValid())
            return v;
        const QString text = v.typeId() == QMetaType::QString ? v.toString() : numberAsText(v);
        // The size is counted in UTF-16 units of the QString. With `keepLongValues` on, a longer
        // text is stored whole; otherwise the error quotes its first 40 characters.
        if (text.size() > field.size && !options.keepLongValues)
            throw ShellError(QStringLiteral("%1: значение длиной %2 знаков не помещается в %3 знаков "
                                            "(«%4…»). Сократите его или запустите с --keep-long, "
                                            "чтобы сохранить целиком")
                                 .arg(describe(table, row, field.name))
                                 .arg(text.size())
                                 .arg(field.size)
                                 .arg(text.left(40)));
        return text;
    }
    case FieldKind::AutoInc: {
        // Every row needs its number, so a null here is refused rather than stored.
        if (!v.isValid())
            throw ShellError(QStringLiteral("%1: номер пуст, а каждая строка должна иметь свой номер")
                                 .arg(describe(table, row, field.name)));
        const std::optional<qint64> n = wholeNumber(v);
        // The number must fit in 32 bits even though the wholeNumber result is 64-bit; for
        // example, 3000000000 is refused.
        if (!n || *n < std::numeric_limits<qint32>::min() || *n > std::numeric_limits<qint32>::max())
            throw ShellError(QStringLiteral("%1: значение %2 не помещается в номер (целое число от %3 до %4)")
                                 .arg(describe(table, row, field.name), v.toString())
                                 .arg(std::numeric_limits<qint32>::min())
                                 .arg(std::numeric_limits<qint32>::max()));
        return *n;
    }
    case FieldKind::Integer: {
        if (!v.isValid())
            return v;
        const std::optional<qint64> n = wholeNumber(v);
        if (!n || *n < std::numeric_limits<qint32>::min() || *n > std::numeric_limits<qint32>::max())
            throw ShellError(QStringLiteral("%1: значение %2 не является целым числом от %3 до %4")
                                 .arg(describe(table, row, field.name), v.toString())
                                 .arg(std::numeric_limits<qint32>::min())
                                 .arg(std::numeric_limits<qint32>::max()));
        return *n;
    }
    case FieldKind::DateTime:
        // Date values are stored as the source supplies them; `fits` has already required a
        // DateTime column.
        return v;
    }
    return v;
}

// Each field is looked up by name, ignoring letter case; if several columns match, the last one
// wins. Missing fields and wrong kinds are gathered, so one error lists all of them, and missing
// fields are reported first.
Plan planCourseTable(const CourseTable& schema, const SourceTable& table)
{
    Plan plan{&table, {}};
    Mapping course{schema.name, {}, {}, &schema};
    QStringList missing;
    QStringList wrongKind;
    // Marks the source columns a course field takes. Any column left unmarked causes the full copy
    // below.
    std::vector<bool> used(table.columns.size(), false);
    for (const FieldDef& field : schema.fields) {
        int found = -1;
        for (size_t i = 0; i < table.columns.size(); ++i)
            if (sameName(table.columns[i].name, field.name))
                found = int(i);
        if (found < 0) {
            missing << field.name;
            continue;
        }
        used[size_t(found)] = true;
        const SourceColumn& column = table.columns[size_t(found)];
        if (!fits(field.kind, column.kind))
            wrongKind << QStringLiteral("%1 имеет тип %2, а нужен %3")
                             .arg(column.name, columnKindName(column.kind), expectedKind(field.kind));
        course.targetColumns.push_back(field.name);
        course.sourceIndex.push_back(found);
    }
    if (!missing.isEmpty())
        throw ShellError(QStringLiteral("В таблице %1 нет полей: %2").arg(table.name, missing.join(QStringLiteral(", "))));
    if (!wrongKind.isEmpty())
        throw ShellError(QStringLiteral("В таблице %1 поле %2").arg(table.name, wrongKind.join(QStringLiteral("; поле "))));
    plan.targets.push_back(course);
    // Columns the program does not use would be lost in its schema: the
    // whole original table is kept beside it as well.
    if (std::find(used.begin(), used.end(), false) != used.end()) {
        // The extra copy carries every source column, including those already mapped, under the
        // table's name with "_jet4" added.
        Mapping whole{table.name + QStringLiteral("_jet4"), {}, {}, nullptr};
        for (size_t i = 0; i < table.columns.size(); ++i) {
            whole.targetColumns.push_back(table.columns[i].name);
            whole.sourceIndex.push_back(int(i));
        }
        plan.targets.push_back(whole);
    }
    return plan;
}

// Copies the table under its own name, with every column in source order.
Plan planPlainTable(const SourceTable& table)
{
    Mapping whole{table.name, {}, {}, nullptr};
    for (size_t i = 0; i < table.columns.size(); ++i) {
        whole.targetColumns.push_back(table.columns[i].name);
        whole.sourceIndex.push_back(int(i));
    }
    return Plan{&table, {whole}};
}

QString createSql(const Mapping& m, const SourceTable& table)
{
    // A course table uses the schema's own CREATE statement. Plain copies derive each column type
    // from the source column's kind and its exactText flag.
    if (m.course)
        return createTableSql(*m.course);
    QStringList columns;
    for (size_t i = 0; i < m.targetColumns.size(); ++i) {
        const QString type = sqlType(table.columns[size_t(m.sourceIndex[i])], !m.exactText.empty() && m.exactText[i]);
        columns << (type.isEmpty() ? quoteIdentifier(m.targetColumns[i]) : quoteIdentifier(m.targetColumns[i]) + QLatin1Char(' ') + type);
    }
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(quoteIdentifier(m.target), columns.join(QStringLiteral(", ")));
}

// One "?" per target column, in the same order in which the rows are bound.
QString insertSql(const Mapping& m)
{
    QStringList columns;
    QStringList marks;
    for (const QString& c : m.targetColumns) {
        columns << quoteIdentifier(c);
        marks << QStringLiteral("?");
    }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(quoteIdentifier(m.target), columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
}

// Reads a table with decimal columns once ahead, to learn which of them
// hold a value that numeric storage would round.
void chooseDecimalStorage(TableSource& source, Plan& p)
{
    const SourceTable& table = *p.table;
    // One flag per source column. A single value anywhere in the column that numeric storage would
    // round sends the whole column to text.
    std::vector<bool> exact(table.columns.size(), false);
    bool any = false;
    for (const SourceColumn& c : table.columns)
        any = any || isDecimalKind(c.kind);
    if (!any)
        return;
    // This extra pass over the rows happens only for tables that have a decimal column. The test
    // reads each value as text.
    source.readRows(table, [&](const SourceRow& row) {
        for (size_t c = 0; c < row.size(); ++c)
            if (isDecimalKind(table.columns[c].kind) && row[c].isValid() && !numericAffinityKeeps(row[c].toString()))
                exact[c] = true;
    });
    for (Mapping& m : p.targets) {
        // Course mappings take their column types from the schema, so they need no flags.
        if (m.course)
            continue;
        for (int index : m.sourceIndex)
            m.exactText.push_back(exact[size_t(index)]);
    }
}

std::vector<Plan> plan(TableSource& source, const ConvertOptions& options)
{
    const std::vector<SourceTable>& tables = source.tables();
    std::vector<Plan> plans;
    std::vector<bool> planned(tables.size(), false);
    // Course schemas are matched first, in `courseTables` order. An optional schema with no table
    // is skipped here and created empty later. With this option off, every table, course ones
    // included, is copied plain.
    if (options.requireCourseTables) {
        QStringList missing;
        for (const CourseTable& schema : courseTables()) {
            size_t i = 0;
            while (i < tables.size() && !sameName(tables[i].name, schema.name))
                ++i;
            if (i == tables.size()) {
                if (!schema.optional)
                    missing << schema.name;
                continue;
            }
            planned[i] = true;
            plans.push_back(planCourseTable(schema, tables[i]));
        }
        if (!missing.isEmpty())
            throw ShellError(QStringLiteral("В базе нет таблиц курса: %1. Если это не база курса, "
                                            "а другие данные Access, запустите с --plain, "
                                            "чтобы перенести её таблицы как есть")
                                 .arg(missing.join(QStringLiteral(", "))));
    }
    // Any table not claimed by a schema is copied plain, in source order.
    for (size_t i = 0; i < tables.size(); ++i)
        if (!planned[i])
            plans.push_back(planPlainTable(tables[i]));

    // The name kMetaTable is reserved up front. The case-insensitive check also catches a source
    // table named "Users_jet4" beside the copy that the course table Users may add.
    QStringList names{QString::fromLatin1(kMetaTable)};
    for (const Plan& p : plans)
        for (const Mapping& m : p.targets) {
            if (m.target.startsWith(QStringLiteral("sqlite_"), Qt::CaseInsensitive))
                throw ShellError(QStringLiteral("Таблицу %1 нельзя перенести: имена на «sqlite_» SQLite "
                                                "оставляет за собой").arg(m.target));
            for (const QString& taken : names)
                if (sameName(taken, m.target))
                    throw ShellError(QStringLiteral("Таблицу %1 нельзя перенести: имя %2 уже занято")
                                         .arg(p.table->name, m.target));
            names << m.target;
        }
    return plans;
}

} // namespace

std::vector<CopiedTable> writeSqliteDatabase(TableSource& source, const QString& path,
                                             const QString& password, const ConvertOptions& options,
                                             const ProgressLine& progress)
{
    // Planning and the decimal pre-read come before the file is opened, so structural errors raise
    // before anything is written to path.
    std::vector<Plan> plans = plan(source, options);
    for (Plan& p : plans)
        chooseDecimalStorage(source, p);

    Sqlite db(path);
    // The file is private until it is renamed into place, and discarded on
    // any failure: no journal is needed while it is built.
    db.exec(QStringLiteral("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;"));
    // Every CREATE, the password setup and all inserts fall inside this one transaction, which is
    // committed at the end.
    db.exec(QStringLiteral("BEGIN"));
    for (const Plan& p : plans)
        for (const Mapping& m : p.targets)
            db.exec(createSql(m, *p.table));
    // A course table the Access file has no counterpart of starts empty.
    if (options.requireCourseTables)
        for (const CourseTable& schema : courseTables())
            if (schema.optional
                && std::none_of(plans.begin(), plans.end(), [&](const Plan& p) { return p.targets[0].course == &schema; }))
                db.exec(createTableSql(schema));
    db.exec(passwordSetupSql(password));

    std::vector<CopiedTable> copied;
    for (const Plan& p : plans) {
        const SourceTable& table = *p.table;
        // One statement is prepared per target and reused for every row of the table.
        std::vector<std::unique_ptr<SqliteStatement>> inserts;
        for (const Mapping& m : p.targets) {
            const QString sql = insertSql(m);
            inserts.push_back(std::make_unique<SqliteStatement>(db.handle(), sql));
            if (!inserts.back()->ok())
                throw ShellError(QStringLiteral("Ошибка SQLite: %1 (%2)").arg(db.lastError(), sql));
        }
        qint64 row = 0;
        QElapsedTimer sinceProgress;
        sinceProgress.start();
        source.readRows(table, [&](const SourceRow& values) {
            // Rows are counted from 1, and the same number appears in every error message and in
            // progress lines.
            ++row;
            for (size_t t = 0; t < p.targets.size(); ++t) {
                const Mapping& m = p.targets[t];
                SqliteStatement& insert = *inserts[t];
                for (size_t c = 0; c < m.targetColumns.size(); ++c) {
                    const QVariant& v = values[size_t(m.sourceIndex[c])];
                    // Course values are checked and converted first, and may raise ShellError.
                    // Plain copies bind the source value unchanged.
                    insert.bind(int(c) + 1, m.course ? courseValue(m.course->fields[c], v, options, table, row) : v);
                }
                const int rc = insert.step();
                // The reset comes right after the step, so the statement is ready for the next row
                // before the result code is examined.
                insert.reset();
                // For a course target, a constraint failure is reported against the first target
                // column, together with its source value, as a duplicated number.
                if (rc == SQLITE_CONSTRAINT && m.course)
                    throw ShellError(QStringLiteral("%1: номер %2 уже есть в другой строке, а номера должны "
                                                    "быть разными")
                                         .arg(describe(table, row, m.targetColumns[0]),
                                              values[size_t(m.sourceIndex[0])].toString()));
                if (rc != SQLITE_DONE)
                    throw ShellError(QStringLiteral("Таблица %1, строка %2: ошибка SQLite: %3")
                                         .arg(table.name).arg(row).arg(db.lastError()));
            }
            // Progress is reported at most once per interval, and only when a callback was given.
            if (progress && sinceProgress.elapsed() >= options.progressIntervalMs) {
                progress(QStringLiteral("%1: %2 из %3 строк…").arg(table.name).arg(row).arg(table.rowCount));
                sinceProgress.restart();
            }
        });
        for (const Mapping& m : p.targets) {
            // Every row goes into every target of its table, so all of a table's targets report
            // the same row count.
            copied.push_back({table.name, m.target, row});
            if (progress)
                progress(m.target == table.name
                             ? QStringLiteral("%1: строк %2").arg(table.name).arg(row)
                             : QStringLiteral("%1 → %2: строк %3").arg(table.name, m.target).arg(row));
        }
    }
    db.exec(QStringLiteral("COMMIT"));
    // Closing is checked and throws on failure, instead of being left to the destructor, which
    // would ignore the error.
    db.close();
    return copied;
}
