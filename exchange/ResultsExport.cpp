/*
 * Writes test results to CSV or XLSX. Rows come either from an open Dataset or straight from the
 * Rezult table, the latter ordered with the highest numeric result first. exportResults then fills
 * in surname, name, patronymic and group from Users by login and writes the format the extension
 * names. Dates become real date values when storedWhen can read them, and results become numbers
 * when resultNumber parses them; anything else goes as text. csvField guards the CSV text against
 * formulas, and the report counts the results written as text.
 */
#include "exchange/ResultsExport.h"
#include "platform/core/SafeFileWrite.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbConnection.h"
#include "platform/db/sqlite/CInt.h"
#include "platform/db/SnapshotReader.h"
#include "platform/db/StoredDateTime.h"
#include "testing/CourseDatabase.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <xlsxwriter.h>

namespace {

// Column order for both formats. The XLSX widths array and the CSV field list follow it.
const QStringList kHeaders{QStringLiteral("Логин"),    QStringLiteral("Фамилия"), QStringLiteral("Имя"),
                           QStringLiteral("Отчество"), QStringLiteral("Группа"),  QStringLiteral("Дата"),
                           QStringLiteral("Результат")};

// A spreadsheet runs a text that starts like a formula, also after blanks
// and with the full-width signs East Asian keyboards type.
bool looksLikeFormula(const QString& text)
{
    static const QString formulaStart = QStringLiteral("=+-@\uFF1D\uFF0B\uFF0D\uFF20");
    for (const QChar c : text) {
        if (c.isSpace())
            continue;
        return formulaStart.contains(c);
    }
    return false;
}

} // namespace

// A text that looks like a formula, or starts with a tab or carriage return, gets a leading
// apostrophe. The field is then quoted when it holds ";", a quote or a line end, or has a space at
// either end, with inner quotes doubled. For example, "=1;2" first becomes '=1;2 and is then
// written inside quotes.
QString csvField(QString text)
{
    if (looksLikeFormula(text) || text.startsWith(QLatin1Char('\t')) || text.startsWith(QLatin1Char('\r')))
        text.prepend(QLatin1Char('\''));
    const bool quote = text.contains(QLatin1Char(';')) || text.contains(QLatin1Char('"'))
                       || text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'))
                       || text.startsWith(QLatin1Char(' ')) || text.endsWith(QLatin1Char(' '));
    if (!quote)
        return text;
    text.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// The date and time as stored. A local time the zone skips (the hour the
// clocks go forward) is no valid QDateTime: the engine hands it over as its
// stored text, or as an invalid QDateTime whose date and time are still the
// stored ones.
std::optional<std::pair<QDate, QTime>> storedWhen(const QVariant& when)
{
    // A QDateTime is used as it is and a string goes through parseStoredDateTime. Any other type
    // leaves d null, whose invalid date gives nullopt. A valid date with an invalid time is taken
    // as midnight.
    QDateTime d;
    if (when.typeId() == QMetaType::QDateTime)
        d = when.toDateTime();
    else if (when.typeId() == QMetaType::QString)
        d = parseStoredDateTime(when.toString());
    if (!d.date().isValid())
        return std::nullopt;
    return std::pair{d.date(), d.time().isValid() ? d.time() : QTime(0, 0)};
}

QString csvWhen(const QVariant& when)
{
    // Written as dd.MM.yyyy HH:mm:ss. A value storedWhen cannot read is written as its own text
    // through csvField.
    if (const auto d = storedWhen(when))
        return d->first.toString(QStringLiteral("dd.MM.yyyy")) + QLatin1Char(' ')
               + d->second.toString(QStringLiteral("HH:mm:ss"));
    return csvField(when.toString());
}

// Which rows' results go as text: no number in them.
qsizetype textResults(const QList<ResultRow>& rows)
{
    // Uses the same resultNumber test as both writers, so the count matches the cells written as
    // text.
    return std::count_if(rows.cbegin(), rows.cend(), [](const ResultRow& r) { return !resultNumber(r.result); });
}

QString csvNumber(double value)
{
    // Gives up to 15 significant digits with a decimal comma: 87.5 becomes "87,5" and 1e20 becomes
    // "1e+20".
    QString t = QString::number(value, 'g', 15);
    t.replace(QLatin1Char('.'), QLatin1Char(','));
    return t;
}

// Fields are joined by semicolons, which csvField quotes when they occur inside a field. Each line
// ends with CR LF, and the UTF-8 byte order mark goes first.
QByteArray csvBytes(const QList<QStringList>& rows)
{
    QString out;
    for (const QStringList& fields : rows)
        out += fields.join(QLatin1Char(';')) + QLatin1String("\r\n");
    return QByteArray("\xEF\xBB\xBF") + out.toUtf8();
}

// The library writes the workbook under the name it is given, through a
// link there too: it writes into a folder beside the target that only we
// may enter, and the finished file is renamed over the target. Its own
// working files are unnamed ones in the system's temporary folder.
lxw_workbook* newWorkbook(const QString& path)
{
    // The folder must outlive this QTemporaryDir, because workbook_close writes the file into it
    // later; finishWorkbook removes it afterwards. If workbook_new fails, the folder is removed
    // here and nullptr is returned.
    QTemporaryDir building(privateFolderPatternBeside(path));
    if (!building.isValid())
        return nullptr;
    building.setAutoRemove(false);
    lxw_workbook* book = workbook_new(QFile::encodeName(building.filePath(QStringLiteral("book.xlsx"))).constData());
    if (!book)
        QDir(building.path()).removeRecursively();
    return book;
}

QString finishWorkbook(lxw_workbook* book, const QString& path)
{
    // The library's own file name gives both the finished file and the folder to remove. It is
    // read before workbook_close, and book is not used after that call.
    const QString made = QFile::decodeName(book->filename);
    const QString building = QFileInfo(made).path();
    const lxw_error error = workbook_close(book);
    // On a library error the message names the target path; otherwise the built file is moved over
    // the target. The building folder is removed in both cases.
    const QString failure =
        error != LXW_NO_ERROR
            ? QStringLiteral("Не удалось записать файл «%1»: %2").arg(path, QString::fromUtf8(lxw_strerror(error)))
            : moveFileSafely(made, path);
    QDir(building).removeRecursively();
    return failure;
}

// An inactive dataset gives no rows. Columns are looked up by name once. The date is kept as a
// QVariant so that storedWhen can read either form.
QList<ResultRow> resultRowsOf(const Dataset& list)
{
    QList<ResultRow> rows;
    if (!list.active())
        return rows;
    const int user = list.fieldIndex(QStringLiteral("user"));
    const int date = list.fieldIndex(QStringLiteral("datatest"));
    const int result = list.fieldIndex(QStringLiteral("result"));
    for (int r = 0; r < list.recordCount(); ++r) {
        ResultRow row;
        row.login = list.valueAt(r, user).toString();
        row.when = list.valueAt(r, date);
        row.result = list.valueAt(r, result).toString();
        rows.append(row);
    }
    return rows;
}

QList<ResultRow> storedResultRows(DbConnection& db)
{
    if (!db.connected())
        db.open();
    const QString table = QStringLiteral("Rezult");
    const QList<FieldDef> fields = resultQueryFields();  // user, datatest, result
    const int user = 0, date = 1, result = 2;
    SnapshotRows stored(int(fields.size()));
    readSnapshot(db, {table, {}, table}, fields, stored);
    struct Ranked {
        ResultRow row;
        std::optional<int> cint;
    };
    QList<Ranked> ranked;
    for (int r = 0; r < stored.size(); ++r) {
        Ranked k;
        k.row.login = stored.value(r, user).toString();
        k.row.when = stored.value(r, date);
        const QVariant value = stored.value(r, result);
        k.row.result = value.toString();
        // A NULL result gets no CInt value even though its text is empty, so it sorts among the
        // refused rows.
        if (!value.isNull())
            k.cint = cintOfText(k.row.result).value;
        ranked.append(k);
    }
    // As "ORDER BY CInt([result]) desc" orders them, with the rows CInt
    // refuses (or NULL) after the others, each part in stored order.
    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
        // Rows with a value come first, larger values before smaller. Ties and rows without a
        // value keep their stored order because the sort is stable. For example, results 7, NULL,
        // 12 come out as 12, 7, NULL.
        if (a.cint.has_value() != b.cint.has_value())
            return a.cint.has_value();
        return a.cint.has_value() && *a.cint > *b.cint;
    });
    QList<ResultRow> rows;
    for (const Ranked& k : std::as_const(ranked))
        rows.append(k.row);
    return rows;
}

void addUserDetails(DbConnection& db, QList<ResultRow>& rows)
{
    if (!db.connected())
        db.open();
    // Every user in stored order; the first of equal logins counts.
    const QString table = QStringLiteral("Users");
    const QList<FieldDef> fields{{QStringLiteral("Login")}, {QStringLiteral("Fam")}, {QStringLiteral("Imya")},
                                 {QStringLiteral("Otch")}, {QStringLiteral("Group")}};
    SnapshotRows stored(int(fields.size()));
    readSnapshot(db, {table, {}, table}, fields, stored);
    // Keyed by login; a null login is skipped. A result whose login has no user keeps its name and
    // group fields as they were.
    QHash<QString, std::array<QString, 4>> users;
    for (int r = 0; r < stored.size(); ++r) {
        const QVariant login = stored.value(r, 0);
        if (login.isNull())
            continue;
        if (!users.contains(login.toString()))
            users.insert(login.toString(), {stored.value(r, 1).toString(), stored.value(r, 2).toString(),
                                            stored.value(r, 3).toString(), stored.value(r, 4).toString()});
    }
    for (ResultRow& row : rows) {
        const auto it = users.constFind(row.login);
        if (it == users.constEnd())
            continue;
        row.surname = (*it)[0];
        row.name = (*it)[1];
        row.patronymic = (*it)[2];
        row.group = (*it)[3];
    }
}

// The text is trimmed and a comma is read as the decimal point in the C locale, so " 87,5 " gives
// 87.5. "1,234.5" becomes "1.234.5", which does not parse. Infinities and NaN give nullopt as
// well.
std::optional<double> resultNumber(const QString& result)
{
    QString t = result.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

QByteArray resultsCsv(const QList<ResultRow>& rows)
{
    QList<QStringList> lines{kHeaders};
    for (const ResultRow& r : rows) {
        // A numeric result is rewritten by csvNumber and loses its original spelling: "087,50"
        // becomes "87,5".
        const std::optional<double> n = resultNumber(r.result);
        const QStringList fields{csvField(r.login),
                                 csvField(r.surname),
                                 csvField(r.name),
                                 csvField(r.patronymic),
                                 csvField(r.group),
                                 csvWhen(r.when),
                                 n ? csvNumber(*n) : csvField(r.result)};
        lines << fields;
    }
    return csvBytes(lines);
}

// Row 0 holds bold headers and sets the column widths; data starts at row 1. Empty texts are left
// as blank cells. The date column gets a real date-time cell when storedWhen reads the value, and
// the result column a number cell when resultNumber parses it.
QString writeResultsXlsx(const QList<ResultRow>& rows, const QString& path)
{
    lxw_workbook* book = newWorkbook(path);
    if (!book)
        return QStringLiteral("Не удалось создать файл «%1»").arg(path);
    lxw_worksheet* sheet = workbook_add_worksheet(book, "Результаты");
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    lxw_format* date = workbook_add_format(book);
    format_set_num_format(date, "dd.mm.yyyy hh:mm:ss");
    // Every text is written as a string, which a spreadsheet never runs,
    // whatever it starts with.
    const auto text = [&](lxw_row_t row, int column, const QString& value) {
        if (!value.isEmpty())
            worksheet_write_string(sheet, row, lxw_col_t(column), value.toUtf8().constData(), nullptr);
    };
    const double widths[] = {20, 18, 14, 18, 14, 20, 11};
    for (int c = 0; c < kHeaders.size(); ++c) {
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), widths[c], nullptr);
        worksheet_write_string(sheet, 0, lxw_col_t(c), kHeaders[c].toUtf8().constData(), bold);
    }
    lxw_row_t at = 1;
    for (const ResultRow& r : rows) {
        const QString texts[] = {r.login, r.surname, r.name, r.patronymic, r.group};
        for (int c = 0; c < 5; ++c)
            text(at, c, texts[c]);
        if (const auto when = storedWhen(r.when)) {
            const QDate d = when->first;
            const QTime t = when->second;
            // The milliseconds are folded into fractional seconds, so 9 s 250 ms gives 9.25.
            lxw_datetime dt{d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second() + t.msec() / 1000.0};
            worksheet_write_datetime(sheet, at, 5, &dt, date);
        } else {
            text(at, 5, r.when.toString());
        }
        if (const std::optional<double> n = resultNumber(r.result))
            worksheet_write_number(sheet, at, 6, *n, nullptr);
        else
            text(at, 6, r.result);
        ++at;
    }
    return finishWorkbook(book, path);
}

ResultsFormat resultsFormatOf(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("csv"))
        return ResultsFormat::Csv;
    if (suffix == QLatin1String("xlsx"))
        return ResultsFormat::Xlsx;
    return ResultsFormat::Unknown;
}

// Rows are taken by value because addUserDetails fills them in before writing. An unknown
// extension is refused before the database is touched, and a write failure comes back as a refusal
// with its message. Counts are reported only after a successful write.
ExchangeOutcome exportResults(DbConnection& db, QList<ResultRow> rows, const QString& path)
{
    const ResultsFormat format = resultsFormatOf(path);
    if (format == ResultsFormat::Unknown)
        return {true, QStringLiteral("Не понятен формат файла «%1» по его расширению: нужно .xlsx или .csv")
                          .arg(QFileInfo(path).fileName())};
    addUserDetails(db, rows);
    const QString failure = format == ResultsFormat::Csv ? writeFileSafely(path, resultsCsv(rows))
                                                          : writeResultsXlsx(rows, path);
    if (!failure.isEmpty())
        return {true, failure};
    QString report = QStringLiteral("Сохранено результатов: %1 в файл «%2»").arg(rows.size()).arg(path);
    if (const qsizetype asText = textResults(rows); asText > 0)
        report += QStringLiteral("\nИз них не числом (записаны как текст): %1").arg(asText);
    return {false, report};
}

ExchangeOutcome exportResults(DbConnection& db, const Dataset& list, const QString& path)
{
    // Rows are written in the dataset's own order, not the CInt ordering that storedResultRows
    // applies.
    return exportResults(db, resultRowsOf(list), path);
}
