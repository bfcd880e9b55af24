// courseshell-results: the results list of the course in the current folder,
// as the administrator's list shows it with the search off, to a CSV or XLSX
// file, for scripts. Rows whose result is no number, which keep the list
// itself from opening, come last.
//   courseshell-results FILE
// Exit status 0 when the file was written, 1 when nothing was written.
#include "exchange/ResultsExport.h"
#include "platform/db/DbConnection.h"
#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout), err(stderr);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 1) {
        err << "Использование: courseshell-results ФАЙЛ (.xlsx или .csv; запускать в папке курса)\n";
        return 1;
    }
    try {
        DbConnection db;
        db.open();
        const ExchangeOutcome outcome = exportResults(db, storedResultRows(db), args[0]);
        (outcome.refused ? err : out) << outcome.report << '\n';
        return outcome.refused ? 1 : 0;
    } catch (const ShellError& e) {
        err << e.message() << '\n';
        return 1;
    }
}
