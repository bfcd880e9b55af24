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
    QDateTime when;                            // invalid when the row has no date
    QString result;                            // as stored
};

// The rows a results list shows at this moment, in its order (a row being
// edited with its edited values).
QList<ResultRow> resultRowsOf(const Dataset& list);
// Fills in each row's user from Users: the first user with exactly that login.
void addUserDetails(DbConnection& db, QList<ResultRow>& rows);

// The result as a number, when it is one.
std::optional<double> resultNumber(const QString& result);

// UTF-8 with a byte order mark, ";" between fields, CRLF line ends, fields
// quoted where needed, dates as "dd.MM.yyyy hh:mm:ss", decimal comma.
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

// A workbook written to `path` + ".part", then closed and renamed into
// place: an empty string when written, otherwise why not (the part gone).
struct lxw_workbook;
lxw_workbook* newWorkbook(const QString& path);
QString finishWorkbook(lxw_workbook* book, const QString& path);

enum class ResultsFormat { Unknown, Csv, Xlsx };
ResultsFormat resultsFormatOf(const QString& path);

ExchangeOutcome exportResults(DbConnection& db, const Dataset& list, const QString& path);
