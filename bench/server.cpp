// The course database on a PostgreSQL server, against a throwaway cluster
// of our own on 127.0.0.1: the results query over 100,000 results against
// psql running the same SQL, one result stored as the testing screen stores
// it (with its 20 answers) against the file engine and against one bare
// INSERT, the statistics over the 100,000 results with their answers
// against psql reading the answers, and the program's
// start to the main menu's first paint and to every screen made with its
// course on the server against the same course on a file; a bank of 10,000
// questions replaced by 10,000 from GIFT, on the server against the file.
//   bench_server <startup child> <course dir>
#include "bench/BenchSupport.h"
#include "bench/BenchTable.h"
#include "exchange/QuestionExchange.h"
#include "exchange/QuestionWriters.h"
#include "platform/db/pg/PgEngine.h"
#include "platform/db/pg/PgSession.h"
#include "platform/db/pg/ServerSchema.h"
#include "exchange/TestStatistics.h"
#include "testing/CourseDatabase.h"
#include "testing/ResultStore.h"
#include "tests/support/PgTestCluster.h"
#include "tests/support/TestDatabase.h"
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace {

constexpr int kResults = 100000;
constexpr int kUsers = 10000;
const char* const kCoursePassword = "K#m4t";

// Everything of the course folder but its database, which each copy gets
// afresh.
void copyCourseFolder(const QString& from, const QString& to)
{
    const QDir source(from);
    QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString relative = source.relativeFilePath(it.next());
        if (relative.startsWith(QLatin1String("Base.mdb")))
            continue;
        const QString target = to + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::copy(it.filePath(), target);
    }
}

// 100,000 results of 10,000 students spread over a thousand days, as the
// file benchmark fills its table, in one statement on the server.
void fillResults(PgSession& session)
{
    session.exec(translateQueryForServer(
        QStringLiteral("INSERT INTO Rezult (user, result, datatest) "
                       "SELECT 'student' || (i % %1), ((i * 37) % 101)::text, "
                       "timestamp '2024-01-01' + (i % 1000) * interval '1 day' + (i * 13 % 86400) * interval '1 second' "
                       "FROM generate_series(0, %2) AS i")
            .arg(kUsers)
            .arg(kResults - 1)));
    session.exec(QStringLiteral("ANALYZE %1").arg(quoteIdentifier(QStringLiteral("Rezult"))));
}

QProcessEnvironment psqlEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("PGPASSWORD"), QString::fromLatin1(kCoursePassword));
    for (const char* name : {"PGHOST", "PGPORT", "PGUSER", "PGDATABASE", "PGSERVICE", "PGOPTIONS"})
        env.remove(QString::fromLatin1(name));
    return env;
}

QStringList psqlConnection(const ServerAddress& a)
{
    return {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-A"), QStringLiteral("-t"),
            QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-h"), a.host,
            QStringLiteral("-p"), QString::number(a.port), QStringLiteral("-U"), a.role,
            QStringLiteral("-d"), a.database};
}

// psql's own timing of `sql`: from sending the query to the last row
// received, printing left out. The query runs twice in one session; the
// first warms the session, as the dataset's connection is warm.
double psqlTimedMs(const ServerAddress& a, const QString& sql)
{
    QStringList args = psqlConnection(a);
    args << QStringLiteral("-o") << QProcess::nullDevice() << QStringLiteral("-c") << QStringLiteral("\\timing on")
         << QStringLiteral("-c") << sql << QStringLiteral("-c") << sql;
    QProcess p;
    p.setProcessEnvironment(psqlEnvironment());
    p.start(QStringLiteral("psql"), args);
    p.waitForFinished(-1);
    static const QRegularExpression timing(QStringLiteral("^Time: ([0-9.]+) ms"), QRegularExpression::MultilineOption);
    QRegularExpressionMatchIterator m = timing.globalMatch(QString::fromUtf8(p.readAllStandardOutput()));
    double last = -1;
    while (m.hasNext())
        last = m.next().captured(1).toDouble();
    if (p.exitCode() != 0 || last < 0)
        std::fprintf(stderr, "psql: %s\n", p.readAllStandardError().constData());
    return last;
}

// psql started, connected, running `sql` and printing every row, end to end.
double psqlWholeRunMs(const ServerAddress& a, const QString& sql)
{
    QProcess p;
    p.setProcessEnvironment(psqlEnvironment());
    p.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    p.start(QStringLiteral("psql"), psqlConnection(a) << QStringLiteral("-c") << sql);
    p.waitForFinished(-1);
    const double ms = t.nsecsElapsed() / 1e6;
    if (p.exitCode() != 0)
        std::fprintf(stderr, "psql: %s\n", p.readAllStandardError().constData());
    return ms;
}

// The results query as the results screen opens it: every row read into
// the snapshot, against psql running the same query. The three take turns,
// so that the load of a shared machine falls on each alike.
void resultsQueryRows()
{
    QObject owner;
    TestingData list = openResultsList(&owner);
    fillResults(*serverSession(*list.connection));
    Dataset* query = list.resultsQuery;
    const ServerAddress& address = serverSession(*list.connection)->address();
    const QString sql = translateQueryForServer(query->sql().join(QLatin1Char('\n')));
    std::vector<double> opens, timed, whole;
    for (int i = 0; i < 7; ++i) {
        query->close();
        QElapsedTimer t;
        t.start();
        query->open();
        opens.push_back(t.nsecsElapsed() / 1e6);
        timed.push_back(psqlTimedMs(address, sql));
        whole.push_back(psqlWholeRunMs(address, sql));
    }
    if (query->recordCount() < kResults)
        std::fprintf(stderr, "results query read %d rows\n", query->recordCount());
    const double ours = median(opens);
    benchRow("results query, 100,000 rows, server / psql \\timing", ours, median(timed), "ms");
    benchRow("results query, 100,000 rows, server / psql whole run", ours, median(whole), "ms");
}

// One result stored as the testing screen completes a test: a new row of
// Rezult and its 20 answers in Otvety, in one write; the median over
// `posts`. *bareMs gets
// the median of one INSERT of the same values through the same session,
// when the course is on a server.
double resultStoredMs(const QString& course, int posts, double* bareMs = nullptr)
{
    QDir::setCurrent(course);
    QObject owner;
    TestingData testing = openTestingData(&owner);
    std::vector<double> stores;
    for (int i = 0; i < posts; ++i) {
        QElapsedTimer t;
        t.start();
        CompletedTest test{QStringLiteral("student%1").arg(i % kUsers), QString::number(i * 37 % 101),
                           QDateTime::currentDateTime(), {}};
        for (int position = 1; position <= 20; ++position)
            test.answers.append({position, position, QStringLiteral("Вопрос %1").arg(position), QStringLiteral("Ответ"),
                                 position % 3 != 0});
        storeCompletedTest(*testing.connection, test);
        stores.push_back(t.nsecsElapsed() / 1e6);
    }
    if (PgSession* server = serverSession(*testing.connection); server && bareMs) {
        const QString insert = translateQueryForServer(
            QStringLiteral("INSERT INTO Rezult (user, result, datatest) VALUES ($1, $2, $3)"));
        std::vector<double> bare;
        for (int i = 0; i < posts; ++i) {
            QElapsedTimer t;
            t.start();
            server->exec(insert, {QStringLiteral("student%1").arg(i % kUsers), QString::number(i * 37 % 101),
                                  QDateTime::currentDateTime()});
            bare.push_back(t.nsecsElapsed() / 1e6);
        }
        *bareMs = median(bare);
    }
    return median(stores);
}

// A bank of 10,000 replaced by 10,000 from a GIFT file (the same bank
// again, so each run starts where the last ended), on the course `course`.
double bankReplacedMs(const QString& course, const QString& gift)
{
    QDir::setCurrent(course);
    DbConnection db;
    db.open();
    std::vector<double> runs;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        const ImportReport r = replaceQuestions(db, gift);
        runs.push_back(t.nsecsElapsed() / 1e6);
        if (r.imported.size() != 10000)
            std::fprintf(stderr, "replaced by %lld questions\n", qlonglong(r.imported.size()));
    }
    return median(runs);
}

void bankReplaceRow(const QString& serverCourse, const QString& fileCourse)
{
    QList<BankQuestion> bank;
    for (int i = 1; i <= 10000; ++i)
        bank << BankQuestion{i, QStringLiteral("Вопрос номер %1: что означает x = y?").arg(i),
                             QStringLiteral("Правильный ответ %1").arg(i),
                             {QStringLiteral("Неправильный 1"), QStringLiteral("Неправильный 2"),
                              QStringLiteral("Неправильный 3"), QStringLiteral("Неправильный 4")}};
    const QString gift = QDir(fileCourse).filePath(QStringLiteral("bank.gift"));
    QFile f(gift);
    const QByteArray bytes = giftOf(bank);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write the GIFT bank");
    f.close();
    const double onServer = bankReplacedMs(serverCourse, gift);
    const double onFile = bankReplacedMs(fileCourse, gift);
    benchRow("bank of 10,000 replaced from GIFT, server / file", onServer, onFile, "ms");
}

// The statistics window's figures over the 100,000 results with 20 answers
// each, made on the server in one statement, against psql reading the same
// answers whole.
void statisticsRows()
{
    DbConnection db;
    db.open();
    PgSession& server = *serverSession(db);
    server.exec(translateQueryForServer(
        QStringLiteral("INSERT INTO Otvety (rezult, nomer, code, Tekst, otvet, verno) "
                       "SELECT r.Kod, p, 1 + (r.Kod * 31 + p * 17) % 121, 'Вопрос ' || (1 + (r.Kod * 31 + p * 17) % 121), "
                       "'Ответ ' || ((r.Kod + p) % 5), CASE WHEN (r.Kod * 13 + p * 7) % 100 < 60 THEN 1 ELSE 0 END "
                       "FROM Rezult r, generate_series(1, 20) AS p")));
    server.exec(QStringLiteral("ANALYZE %1").arg(quoteIdentifier(QStringLiteral("Otvety"))));
    const QString sql = translateQueryForServer(QStringLiteral("SELECT Kod, rezult, nomer, code, verno, otvet FROM Otvety"));
    std::vector<double> ours, whole;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        const TestStatistics st = readTestStatistics(db);
        ours.push_back(t.nsecsElapsed() / 1e6);
        if (st.questions.size() != 121)
            std::fprintf(stderr, "statistics of %lld questions\n", qlonglong(st.questions.size()));
        whole.push_back(psqlWholeRunMs(server.address(), sql));
    }
    benchRow("statistics, 100,000 results, server / psql whole run", median(ours), median(whole), "ms");
}

// Start to the main menu's first paint, and to every screen made (those
// that open the course database come after the paint), the course on the
// server and on a file taking turns, each run a new process.
void startupRows(const BenchArguments& child, const QString& serverCourse, const QString& fileCourse)
{
    struct Times {
        std::vector<double> paint, ready;
        void add(const BenchArguments& args)
        {
            long long start = 0;
            const QByteArrayList out = runChild(args, QStringLiteral("menu"), 3, &start);
            paint.push_back(out.isEmpty() ? -1.0 : (out[0].toLongLong() - start) / 1e6);
            ready.push_back(out.isEmpty() ? -1.0 : (out[2].toLongLong() - start) / 1e6);
        }
    };
    const BenchArguments onServer{child.child, serverCourse}, onFile{child.child, fileCourse};
    Times warm, server, file;
    warm.add(onServer);  // the file cache warmed for both
    warm.add(onFile);
    for (int i = 0; i < 11; ++i) {
        server.add(onServer);
        file.add(onFile);
    }
    benchRow("start to main menu first paint, server / file", median(server.paint), median(file.paint), "ms");
    benchRow("start to every screen made, server / file", median(server.ready), median(file.ready), "ms");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const std::optional<BenchArguments> args = benchArguments(argc, argv, "bench_server");
    if (!args)
        return 2;
    // Stopped by its destructor on every return below, and by its watcher
    // should this process be killed.
    PgTestCluster cluster(PgTestCluster::Durability::AsAServer);
    if (!cluster.running()) {
        std::fprintf(stderr, "bench_server: no database server: %s\n", qPrintable(cluster.error()));
        return 1;
    }
    try {
        QTemporaryDir fileCourse, serverCourse;
        copyCourseFolder(args->course, fileCourse.path());
        copyCourseFolder(args->course, serverCourse.path());
        writeSampleDatabase(fileCourse.filePath(QStringLiteral("Base.mdb")), {}, QString::fromLatin1(kCoursePassword));
        useDatabaseServer(&cluster);
        writeSampleDatabase(serverCourse.filePath(QStringLiteral("Base.mdb")), {},
                            QString::fromLatin1(kCoursePassword));

        // The start and the stores first, while Rezult holds the sample's
        // rows only, as the file course does.
        startupRows(*args, serverCourse.path(), fileCourse.path());
        constexpr int kPosts = 200;
        double bare = 0;
        const double onServer = resultStoredMs(serverCourse.path(), kPosts, &bare);
        const double onFile = resultStoredMs(fileCourse.path(), kPosts);
        // Both flush each commit to disk, the server as a lab's does.
        benchRow("result and 20 answers stored, server / file", onServer, onFile, "ms");
        benchRow("result and 20 answers stored, server / one INSERT", onServer, bare, "ms");

        bankReplaceRow(serverCourse.path(), fileCourse.path());

        QDir::setCurrent(serverCourse.path());
        resultsQueryRows();
        statisticsRows();
        QDir::setCurrent(QDir::tempPath());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_server: %s\n", e.what());
        return 1;
    }
    return 0;
}
