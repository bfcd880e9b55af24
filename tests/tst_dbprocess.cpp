// Other processes on the same course database: concurrent writers lose no
// row and surface no error, up to a lab's workstations storing results and
// registrations at the same moment (each run prints its figures); a writer
// killed mid-write loses nothing it confirmed and leaves no half row; a full
// disk refuses the write and leaves the file whole. Built with
// COURSE_DB_ON_SERVER, the same on a server.
#include "tests/support/CourseFolder.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestMain.h"
#include "platform/db/DatabaseError.h"
#include "testing/CourseDatabase.h"
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QThread>
#include <sys/resource.h>

namespace {

// How long the writers of one case may take in all, well inside the
// suite's time.
constexpr int kWritersDeadlineMs = 150000;

// A load run's times: how long the writers took to open the database and
// be ready, and from the moment they were let go until the last one ended.
struct LoadTimes {
    double readySeconds = 0;
    double writeSeconds = 0;
};

// Each writer holds three pipes: a couple of hundred of them need more open
// files than a login shell's usual 1024.
void allowManyPipes()
{
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
}

// Starts one db_writer per argument list, all at once, and waits for each:
// every one must end well with nothing on stderr. Writers told "together"
// are let go only once every one of them has opened the database and said
// so, and `times` tells how long that and the writing took. Their stdout,
// in order.
QList<QByteArray> runWriters(const QList<QStringList>& arguments, LoadTimes* times = nullptr)
{
    allowManyPipes();
    const QDeadlineTimer deadline(kWritersDeadlineMs);
    QElapsedTimer clock;
    clock.start();
    std::vector<std::unique_ptr<QProcess>> writers;
    for (const QStringList& args : arguments) {
        auto p = std::make_unique<QProcess>();
        p->start(DB_WRITER, args);
        writers.push_back(std::move(p));
    }
    const auto failed = [](QProcess& p, const char* what, const QByteArray& err) {
        QTest::qFail(qPrintable(QString("writer %1 %2 (exit %3): %4")
                                    .arg(p.arguments().value(2), what)
                                    .arg(p.exitCode())
                                    .arg(QString::fromUtf8(err))),
                     __FILE__, __LINE__);
    };
    for (auto& p : writers) {
        if (p->arguments().last() != "together")
            continue;
        while (!p->canReadLine())
            if (!p->waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())))) {
                failed(*p, "never got ready", p->readAllStandardError());
                return {};
            }
    }
    if (times)
        times->readySeconds = clock.restart() / 1000.0;
    for (auto& p : writers)
        p->closeWriteChannel();
    QList<QByteArray> out;
    for (auto& p : writers) {
        if (!p->waitForFinished(int(qMax<qint64>(1, deadline.remainingTime())))) {
            failed(*p, "did not finish", p->readAllStandardError());
            return {};
        }
        const QByteArray err = p->readAllStandardError();
        if (!err.isEmpty() || p->exitStatus() != QProcess::NormalExit || p->exitCode() != 0) {
            failed(*p, "failed", err);
            return {};
        }
        out.append(p->readAllStandardOutput());
    }
    if (times)
        times->writeSeconds = clock.elapsed() / 1000.0;
    return out;
}

QString engineName()
{
    return databaseServer() ? QStringLiteral("server") : QStringLiteral("file");
}

// A rollback journal that the next open must play back: one whose header
// was completed once its pages were safely written. A journal still
// without it is left over from before the file was touched, and harmless.
bool hotJournal(const QString& database)
{
    QFile f(database + "-journal");
    return f.open(QIODevice::ReadOnly) && f.read(8) == QByteArray::fromHex("d9d505f920a163d7");
}

// The values of every row of a dataset, read through the program's code.
QList<QVariantMap> datasetRows(Dataset* ds)
{
    QList<QVariantMap> out;
    for (ds->first(); !ds->eof(); ds->next()) {
        QVariantMap row;
        for (const FieldDef& f : ds->fields())
            row.insert(f.name, ds->value(f.name));
        out.append(row);
    }
    return out;
}

} // namespace

class DbProcessTest : public QObject {
    Q_OBJECT
private slots:
    // A lab's workstations storing results at the same moment, each its own
    // process and connection: every result stored exactly once, none lost,
    // and no workstation told of an error.
    void resultsFromManyWorkstationsAtOnce_data()
    {
        QTest::addColumn<int>("workstations");
        QTest::addColumn<int>("results");
        QTest::newRow("4 workstations, 100 results each") << 4 << 100;
        QTest::newRow("32 workstations, 50 results each") << 32 << 50;
    }

    void resultsFromManyWorkstationsAtOnce()
    {
        QFETCH(int, workstations);
        QFETCH(int, results);
        CourseFolder folder;
        const QString path = folder.file("Base.mdb");
        writeSampleDatabase(path, "DELETE FROM Rezult;");
        QList<QStringList> arguments;
        for (int w = 0; w < workstations; ++w)
            arguments.append({"insert", folder.path(), QString("ws%1").arg(w), QString::number(results), "together"});
        LoadTimes times;
        runWriters(arguments, &times);
        if (QTest::currentTestFailed())
            return;

        QHash<QString, QList<int>> stored;
        const QList<QStringList> rows = queryRows(path, "SELECT user, result FROM Rezult");
        for (const QStringList& r : rows)
            stored[r[0]].append(r[1].toInt());
        int lost = 0, duplicated = 0;
        for (int w = 0; w < workstations; ++w) {
            const QList<int> numbers = stored.take(QString("ws%1").arg(w));
            for (int i = 1; i <= results; ++i) {
                const qsizetype n = numbers.count(i);
                lost += n == 0;
                duplicated += qMax<qsizetype>(0, n - 1);
            }
            for (int i : numbers)
                QVERIFY2(i >= 1 && i <= results, qPrintable(QString("ws%1 stored result %2").arg(w).arg(i)));
        }
        qInfo("%s on the %s: %lld rows in %.2f s (all ready after %.2f s); %d lost, %d duplicated, 0 errors",
              QTest::currentDataTag(), qPrintable(engineName()), qlonglong(rows.size()), times.writeSeconds,
              times.readySeconds, lost, duplicated);
        QCOMPARE(lost, 0);
        QCOMPARE(duplicated, 0);
        QVERIFY2(stored.isEmpty(), qPrintable("results of nobody: " + stored.keys().join(", ")));
        QCOMPARE(integrityOf(path), QString("ok"));
    }

    // Students registering on every workstation at the same moment, each
    // with a login of their own: every one stored exactly once and whole,
    // and the users that were there before untouched.
    void registrationsAtOnce_data()
    {
        QTest::addColumn<int>("workstations");
        QTest::addColumn<int>("registrations");
        QTest::newRow("200 workstations, 1 registration each") << 200 << 1;
        QTest::newRow("40 workstations, 5 registrations each") << 40 << 5;
    }

    void registrationsAtOnce()
    {
        QFETCH(int, workstations);
        QFETCH(int, registrations);
        CourseFolder folder;
        const QString path = folder.file("Base.mdb");
        writeSampleDatabase(path);
        const QString allUsers = "SELECT Login, Password, Fam, Imya, Otch, \"Group\" FROM Users ORDER BY Login";
        const QList<QStringList> before = queryRows(path, allUsers);
        QVERIFY(!before.isEmpty());
        QList<QStringList> arguments;
        QSet<QString> expected;
        for (int w = 0; w < workstations; ++w) {
            const QString tag = QString("lab%1").arg(w);
            arguments.append({"register", folder.path(), tag, QString::number(registrations), "together"});
            for (int i = 1; i <= registrations; ++i)
                expected.insert(QString("%1-%2").arg(tag).arg(i));
        }
        LoadTimes times;
        const QList<QByteArray> out = runWriters(arguments, &times);
        if (QTest::currentTestFailed())
            return;
        for (const QByteArray& o : out)
            QCOMPARE(o.count("\nuser "), registrations);

        QList<QStringList> others;
        QSet<QString> users;
        int duplicated = 0;
        const QList<QStringList> rows = queryRows(path, allUsers);
        for (const QStringList& u : rows) {
            if (!expected.contains(u[0])) {
                others.append(u);
                continue;
            }
            if (users.contains(u[0]))
                ++duplicated;
            users.insert(u[0]);
            QCOMPARE(u.mid(1), (QStringList{"пароль-" + u[0], "Фамилия", "Имя", "Отчество", "Группа"}));
        }
        const qsizetype lost = expected.size() - users.size();
        qInfo("%s on the %s: %lld users stored in %.2f s (all ready after %.2f s); %lld lost, %d duplicated, 0 errors",
              QTest::currentDataTag(), qPrintable(engineName()), qlonglong(users.size()), times.writeSeconds,
              times.readySeconds, qlonglong(lost), duplicated);
        QCOMPARE(lost, qsizetype(0));
        QCOMPARE(duplicated, 0);
        QCOMPARE(others, before);
        QCOMPARE(integrityOf(path), QString("ok"));
    }

    // Thirty-two students at once, each registering and finishing tests:
    // every registration and every result stored exactly once, whole, and
    // no writer ever told the database was busy.
    void manyStudentsRegisterAndStoreResultsAtOnce()
    {
        CourseFolder folder;
        const QString path = folder.file("Base.mdb");
        writeSampleDatabase(path, "DELETE FROM Rezult;");
        constexpr int kWriters = 32;
        constexpr int kSessions = 15;
        QList<QStringList> arguments;
        QSet<QString> expected;
        for (int w = 0; w < kWriters; ++w) {
            const QString tag = QString("w%1").arg(w);
            arguments.append({"session", folder.path(), tag, QString::number(kSessions)});
            for (int i = 1; i <= kSessions; ++i)
                expected.insert(QString("%1-%2").arg(tag).arg(i));
        }
        const QList<QByteArray> out = runWriters(arguments);
        if (QTest::currentTestFailed())
            return;
        for (const QByteArray& o : out)
            QCOMPARE(o.count("\nuser ") + o.count("\nresult "), 2 * kSessions);

        QCOMPARE(integrityOf(path), QString("ok"));
        QSet<QString> users, results;
        for (const QStringList& u : queryRows(path, "SELECT Login, Password, Fam, Imya, Otch, \"Group\" FROM Users "
                                               "WHERE substr(Login, 1, 1) = 'w'")) {
            QVERIFY2(!users.contains(u[0]), qPrintable("stored twice: " + u[0]));
            users.insert(u[0]);
            QCOMPARE(u.mid(1), (QStringList{"пароль-" + u[0], "Фамилия", "Имя", "Отчество", "Группа"}));
        }
        QCOMPARE(users, expected);
        for (const QStringList& r : queryRows(path, "SELECT user, result, datatest FROM Rezult")) {
            QVERIFY2(!results.contains(r[0]), qPrintable("stored twice: " + r[0]));
            results.insert(r[0]);
            QCOMPARE(r[1], r[0].section('-', 1));
            QVERIFY2(!r[2].isEmpty(), qPrintable(r[0]));
        }
        QCOMPARE(results, expected);
    }

    // A writer killed at random moments, again and again, on one file: each
    // time the next open rolls back what it left half done, the file checks
    // whole, every row it confirmed is there once and complete, and no row
    // is there but the confirmed ones and the one it was storing.
    // The delays come from a fixed sequence, the same in every run;
    // DBPROCESS_SEED=<n> tries another.
    void killedWriterLosesNoConfirmedRow()
    {
        CourseFolder folder;
        const QString path = folder.file("Base.mdb");
        writeSampleDatabase(path, "DELETE FROM Rezult;");
        const quint32 seed = qEnvironmentVariableIsSet("DBPROCESS_SEED")
                                 ? quint32(qEnvironmentVariableIntValue("DBPROCESS_SEED"))
                                 : 1;
        qInfo("killedWriterLosesNoConfirmedRow: DBPROCESS_SEED=%u", seed);
        QRandomGenerator random(seed);
        constexpr int kTrials = 100;
        int hotJournals = 0;
        int confirmedTotal = 0;
        for (int trial = 0; trial < kTrials; ++trial) {
            const QString tag = QString("k%1").arg(trial);
            QProcess writer;
            writer.start(DB_WRITER, {"session", folder.path(), tag, "100000"});
            QVERIFY(writer.waitForStarted());
            while (!writer.canReadLine())
                QVERIFY2(writer.waitForReadyRead(30000), qPrintable(writer.readAllStandardError()));
            QCOMPARE(writer.readLine(), QByteArray("ready " + tag.toUtf8() + "\n"));
            QThread::usleep(random.bounded(60000));
            writer.kill();
            QVERIFY(writer.waitForFinished(30000));
            QCOMPARE(writer.exitStatus(), QProcess::CrashExit);

            QSet<QString> confirmedUsers, confirmedResults;
            for (const QByteArray& line : writer.readAllStandardOutput().split('\n')) {
                if (line.startsWith("user "))
                    confirmedUsers.insert(QString::fromUtf8(line.mid(5)));
                else if (line.startsWith("result "))
                    confirmedResults.insert(QString::fromUtf8(line.mid(7)));
            }
            confirmedTotal += confirmedUsers.size() + confirmedResults.size();
            if (hotJournal(path))
                ++hotJournals;

            // The program's next open meets whatever the kill left behind.
            QObject owner;
            const QList<QVariantMap> users = datasetRows(openRegistrationData(&owner).users);
            const QList<QVariantMap> results = datasetRows(openStoredResults(&owner));
            QVERIFY2(!hotJournal(path), "the hot journal was not rolled back");
            QCOMPARE(integrityOf(path), QString("ok"));

            const QString context = QString("trial %1 (DBPROCESS_SEED=%2)").arg(trial).arg(seed);
            const auto ours = [&](const QString& login) { return login.startsWith(tag + "-"); };
            QSet<QString> storedUsers, storedResults;
            for (const QVariantMap& u : users) {
                const QString login = u["Login"].toString();
                if (!ours(login))
                    continue;
                QVERIFY2(!storedUsers.contains(login), qPrintable(context + ": stored twice " + login));
                storedUsers.insert(login);
                const QStringList fields{u["Password"].toString(), u["Fam"].toString(), u["Imya"].toString(),
                                         u["Otch"].toString(), u["Group"].toString()};
                QVERIFY2(fields == (QStringList{"пароль-" + login, "Фамилия", "Имя", "Отчество", "Группа"}),
                         qPrintable(context + ": half a registration " + login + ": " + fields.join('|')));
            }
            for (const QVariantMap& r : results) {
                const QString login = r["user"].toString();
                if (!ours(login))
                    continue;
                QVERIFY2(!storedResults.contains(login), qPrintable(context + ": result stored twice " + login));
                storedResults.insert(login);
                QVERIFY2(r["result"].toString() == login.section('-', 1) && r["datatest"].toDateTime().isValid(),
                         qPrintable(context + ": half a result " + login));
                QVERIFY2(storedUsers.contains(login), qPrintable(context + ": result without its user " + login));
            }
            QVERIFY2(storedUsers.contains(confirmedUsers), qPrintable(context + ": a confirmed user is missing"));
            QVERIFY2(storedResults.contains(confirmedResults), qPrintable(context + ": a confirmed result is missing"));
            QVERIFY2(storedUsers.size() <= confirmedUsers.size() + 1, qPrintable(context + ": users nobody stored"));
            QVERIFY2(storedResults.size() <= confirmedResults.size() + 1, qPrintable(context + ": results nobody stored"));
        }
        qInfo("killedWriterLosesNoConfirmedRow: %d kills, %d left a hot journal, %d rows confirmed", kTrials,
              hotJournals, confirmedTotal);
        QVERIFY2(confirmedTotal > 0, "the writer never got to store anything before it was killed");
    }

    void fullDiskRefusesTheWriteAndKeepsTheFile()
    {
        if (databaseServer())
            QSKIP("a full disk is faked on the file engine only");
        CourseFolder folder;
        const QString path = folder.file("Base.mdb");
        writeSampleDatabase(path);
        const qint64 size = QFileInfo(path).size();
        QProcess p;
        p.start(DB_WRITER, {"fill", folder.path(), QString::number(size + 16 * 1024)});
        QVERIFY(p.waitForFinished(120000));
        const QStringList out = QString::fromUtf8(p.readAllStandardOutput()).split('\n');
        QVERIFY2(p.exitCode() == 0, qPrintable(out.join(" | ") + p.readAllStandardError()));
        QCOMPARE(out.value(1).toInt(), int(DatabaseError::Kind::DiskFull));
        QVERIFY2(out.value(2).contains("Нет места на диске") && out.value(2).contains("Vopros"), qPrintable(out.value(2)));
        const int posted = out.value(0).toInt();
        QVERIFY(posted > 0);
        QCOMPARE(integrityOf(path), QString("ok"));
        QCOMPARE(scalar(path, "SELECT count(*) FROM Vopros").toInt(), 121 + posted);
        QVERIFY(!QFile::exists(path + "-journal"));
    }
};

SHELL_TEST_MAIN(DbProcessTest)
#include "tst_dbprocess.moc"
