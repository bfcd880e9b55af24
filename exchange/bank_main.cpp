// courseshell-bank: the question bank of the course in the current folder
// to and from Moodle's GIFT and XML files, for scripts.
//   courseshell-bank import FILE
//   courseshell-bank export FILE
//   courseshell-bank replace FILE
// Exit status 0 when the file was read (or written), 1 when it was refused
// and nothing was written.
#include "exchange/QuestionExchange.h"
#include "platform/db/DbConnection.h"
#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout), err(stderr);
    const QStringList args = app.arguments().mid(1);
    const QStringList commands{QStringLiteral("import"), QStringLiteral("export"), QStringLiteral("replace")};
    if (args.size() != 2 || !commands.contains(args[0])) {
        err << "Использование: courseshell-bank import ФАЙЛ | courseshell-bank export ФАЙЛ | "
               "courseshell-bank replace ФАЙЛ\n"
               "(.gift или .txt — GIFT, .xml — Moodle XML; запускать в папке курса)\n";
        return 1;
    }
    try {
        DbConnection db;
        db.open();
        if (args[0] != QLatin1String("export")) {
            const ImportReport report =
                args[0] == QLatin1String("import") ? importQuestions(db, args[1]) : replaceQuestions(db, args[1]);
            (report.refused() ? err : out) << report.text(-1, true) << '\n';
            return report.refused() ? 1 : 0;
        }
        const ExchangeOutcome outcome = exportQuestions(db, args[1]);
        (outcome.refused ? err : out) << outcome.report << '\n';
        return outcome.refused ? 1 : 0;
    } catch (const ShellError& e) {
        err << e.message() << '\n';
        return 1;
    }
}
