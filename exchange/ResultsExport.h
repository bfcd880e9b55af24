#pragma once
// The results list to a spreadsheet: one row per result with the login, the
// user's surname, name, patronymic and group, the date and time as a date
// and the result as a number, in the rows and order the list shows. The
// program's menu and the command courseshell-results both come here.
#include "exchange/QuestionExchange.h"
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

class Dataset;

struct ResultRow {
    QString login;
    QString surname, name, patronymic, group;  // empty where no user has the login
    // The stored date and time: a QDateTime (read as local time, its date and
    // time written as they are even where the local zone skips that hour), a
    // text that is no date, or null.
    QVariant when;
    QString result;                            // as stored
};

// The rows a results list shows at this moment, in its order (a row being
// edited with its edited values).
QList<ResultRow> resultRowsOf(const Dataset& list);
// Every row of Rezult in the list's order without the list: best first by
// the result's CInt, then the rows whose result has none (no number, empty,
// out of range) in stored order. The list itself cannot open with such a row.
QList<ResultRow> storedResultRows(DbConnection& db);
// Fills in each row's user from Users: the first user with exactly that login.
void addUserDetails(DbConnection& db, QList<ResultRow>& rows);

// The result as a number, when it is one.
std::optional<double> resultNumber(const QString& result);

// UTF-8 with a byte order mark, ";" between fields, CRLF line ends, fields
// quoted where needed, dates as "dd.MM.yyyy hh:mm:ss", decimal comma. A text
// a spreadsheet would take for a formula gets a leading apostrophe.
QByteArray resultsCsv(const QList<ResultRow>& rows);
// An XLSX workbook at `path`; an empty string when written, otherwise why not.
QString writeResultsXlsx(const QList<ResultRow>& rows, const QString& path);

// A CSV field as a spreadsheet in a Russian locale opens it: quoted where
// needed, a leading apostrophe before what starts like a formula; a number
// with a decimal comma.
QString csvField(QString text);
QString csvNumber(double value);
// Fields joined by ";" and rows ended by CRLF, UTF-8 with a byte order mark.
QByteArray csvBytes(const QList<QStringList>& rows);

// A workbook made in a folder beside `path` that only this user may enter,
// then closed and renamed over `path` (a link there is replaced, never
// written through): an empty string when written, otherwise why not.
struct lxw_workbook;
lxw_workbook* newWorkbook(const QString& path);
QString finishWorkbook(lxw_workbook* book, const QString& path);

enum class ResultsFormat { Unknown, Csv, Xlsx };
ResultsFormat resultsFormatOf(const QString& path);

// The rows to the file; the report counts the results written as text.
ExchangeOutcome exportResults(DbConnection& db, QList<ResultRow> rows, const QString& path);
// The rows the list shows.
ExchangeOutcome exportResults(DbConnection& db, const Dataset& list, const QString& path);
