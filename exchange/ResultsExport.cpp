#include "exchange/ResultsExport.h"
#include "exchange/SavedFile.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbConnection.h"
#include "platform/db/SnapshotReader.h"
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <cstdio>
#include <xlsxwriter.h>

namespace {

const QStringList kHeaders{QStringLiteral("Логин"),    QStringLiteral("Фамилия"), QStringLiteral("Имя"),
                           QStringLiteral("Отчество"), QStringLiteral("Группа"),  QStringLiteral("Дата"),
                           QStringLiteral("Результат")};

} // namespace

QString csvField(QString text)
{
    // A spreadsheet would run a text that starts like a formula.
    static const QString formulaStart = QStringLiteral("=+-@\t\r");
    if (!text.isEmpty() && formulaStart.contains(text[0]))
        text.prepend(QLatin1Char('\''));
    const bool quote = text.contains(QLatin1Char(';')) || text.contains(QLatin1Char('"'))
                       || text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'))
                       || text.startsWith(QLatin1Char(' ')) || text.endsWith(QLatin1Char(' '));
    if (!quote)
        return text;
    text.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString csvNumber(double value)
{
    QString t = QString::number(value, 'g', 15);
    t.replace(QLatin1Char('.'), QLatin1Char(','));
    return t;
}

QByteArray csvBytes(const QList<QStringList>& rows)
{
    QString out;
    for (const QStringList& fields : rows)
        out += fields.join(QLatin1Char(';')) + QLatin1String("\r\n");
    return QByteArray("\xEF\xBB\xBF") + out.toUtf8();
}

lxw_workbook* newWorkbook(const QString& path)
{
    return workbook_new(QFile::encodeName(path + QStringLiteral(".part")).constData());
}

QString finishWorkbook(lxw_workbook* book, const QString& path)
{
    const QString temp = path + QStringLiteral(".part");
    const lxw_error error = workbook_close(book);
    if (error != LXW_NO_ERROR) {
        QFile::remove(temp);
        return QStringLiteral("Не удалось записать файл «%1»: %2").arg(path, QString::fromUtf8(lxw_strerror(error)));
    }
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(temp);
        return QStringLiteral("Не удалось записать файл «%1»").arg(path);
    }
    return {};
}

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
        const QVariant when = list.valueAt(r, date);
        row.when = when.typeId() == QMetaType::QDateTime ? when.toDateTime() : QDateTime();
        row.result = list.valueAt(r, result).toString();
        rows.append(row);
    }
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
        const std::optional<double> n = resultNumber(r.result);
        const QStringList fields{csvField(r.login),
                                 csvField(r.surname),
                                 csvField(r.name),
                                 csvField(r.patronymic),
                                 csvField(r.group),
                                 r.when.isValid() ? r.when.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")) : QString(),
                                 n ? csvNumber(*n) : csvField(r.result)};
        lines << fields;
    }
    return csvBytes(lines);
}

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
    const double widths[] = {20, 18, 14, 18, 14, 20, 11};
    for (int c = 0; c < kHeaders.size(); ++c) {
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), widths[c], nullptr);
        worksheet_write_string(sheet, 0, lxw_col_t(c), kHeaders[c].toUtf8().constData(), bold);
    }
    lxw_row_t at = 1;
    for (const ResultRow& r : rows) {
        const QString texts[] = {r.login, r.surname, r.name, r.patronymic, r.group};
        for (int c = 0; c < 5; ++c)
            if (!texts[c].isEmpty())
                worksheet_write_string(sheet, at, lxw_col_t(c), texts[c].toUtf8().constData(), nullptr);
        if (r.when.isValid()) {
            const QDate d = r.when.date();
            const QTime t = r.when.time();
            lxw_datetime dt{d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second() + t.msec() / 1000.0};
            worksheet_write_datetime(sheet, at, 5, &dt, date);
        }
        if (const std::optional<double> n = resultNumber(r.result))
            worksheet_write_number(sheet, at, 6, *n, nullptr);
        else if (!r.result.isEmpty())
            worksheet_write_string(sheet, at, 6, r.result.toUtf8().constData(), nullptr);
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

ExchangeOutcome exportResults(DbConnection& db, const Dataset& list, const QString& path)
{
    const ResultsFormat format = resultsFormatOf(path);
    if (format == ResultsFormat::Unknown)
        return {true, QStringLiteral("Не понятен формат файла «%1» по его расширению: нужно .xlsx или .csv")
                          .arg(QFileInfo(path).fileName())};
    QList<ResultRow> rows = resultRowsOf(list);
    addUserDetails(db, rows);
    const QString failure = format == ResultsFormat::Csv ? saveWholeFile(path, resultsCsv(rows))
                                                          : writeResultsXlsx(rows, path);
    if (!failure.isEmpty())
        return {true, failure};
    return {false, QStringLiteral("Сохранено результатов: %1 в файл «%2»").arg(rows.size()).arg(path)};
}
