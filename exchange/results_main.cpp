// courseshell-results: the results list of the course in the current folder,
// as the administrator's list shows it with the search off, to a CSV or XLSX
// file, for scripts (rows whose result is no number, which keep the list
// itself from opening, come last); or what the results and the kept answers
// say about the test, as the statistics window shows it.
//   courseshell-results FILE
//   courseshell-results --statistics FILE
// Exit status 0 when the file was written, 1 when nothing was written.
#include "exchange/ResultsExport.h"
#include "exchange/TestStatistics.h"
#include "platform/db/DbConnection.h"
#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout), err(stderr);
    QStringList args = app.arguments().mid(1);
    const bool statistics = !args.isEmpty() && args[0] == QLatin1String("--statistics");
    if (statistics)
        args.removeFirst();
    if (args.size() != 1) {
        err << "Использование: courseshell-results [--statistics] ФАЙЛ (.xlsx или .csv; запускать в папке курса)\n";
        return 1;
    }
    try {
        ExchangeOutcome outcome;
        DbConnection db;
        if (statistics) {
            outcome = exportStatistics(readTestStatistics(db), args[0]);
        } else {
            db.open();
            outcome = exportResults(db, storedResultRows(db), args[0]);
        }
        (outcome.refused ? err : out) << outcome.report << '\n';
        return outcome.refused ? 1 : 0;
    } catch (const ShellError& e) {
        err << e.message() << '\n';
        return 1;
    }
}
