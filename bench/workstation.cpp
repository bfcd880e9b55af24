// A lab's workstation on the course server, against a throwaway cluster of
// our own on 127.0.0.1: one answer judged by the server (median and 95th
// percentile) against a bare round trip on the same connection, and sign-in
// to the first question through the workstation's functions against the
// console's direct reads of the same rows.
#include "bench/BenchSupport.h"
#include "bench/BenchTable.h"
#include "converter/Conversion.h"
#include "platform/db/pg/PgSession.h"
#include "platform/db/pg/ServerCopy.h"
#include "tests/support/PgTestCluster.h"
#include "tests/support/TestDatabase.h"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// 20 tests of 20 answers give 400 answer timings and 20 sign-in timings for each side.
constexpr int kTests = 20;  // 400 answers

// Nearest rank on a sorted copy: for 400 values and p = 0.95, the index is 0.95 × 399 + 0.5 =
// 379.55, truncated to 379.
double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values[size_t(p * double(values.size() - 1) + 0.5)];
}

double elapsedMs(QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Without a running cluster it prints the cluster's error and exits with 1.
    PgTestCluster cluster;
    if (!cluster.running()) {
        std::fprintf(stderr, "bench_workstation: %s\n", qPrintable(cluster.error()));
        return 1;
    }
    // teacher owns the course database; lab is the workstation role, limited to 10 connections.
    cluster.psql(QStringLiteral("CREATE ROLE teacher LOGIN PASSWORD 'T'"));
    cluster.psql(QStringLiteral("CREATE ROLE lab LOGIN PASSWORD 'L' CONNECTION LIMIT 10"));
    cluster.psql(QStringLiteral("CREATE DATABASE course OWNER teacher"));
    QTemporaryDir dir;
    writeSampleDatabase(dir.filePath(QStringLiteral("Base.mdb")));
    ServerAddress owner;
    owner.host = cluster.host();
    owner.port = cluster.port();
    owner.database = QStringLiteral("course");
    owner.role = QStringLiteral("teacher");
    owner.password = QStringLiteral("T");
    owner.hasPassword = true;
    const auto quiet = [](const QString&) {};
    // The sample course is moved to the server with lab as the workstation role; progress is
    // discarded, error lines go to stderr, and any failure ends the benchmark.
    if (runConverter({QStringLiteral("--to-server"), owner.toUri(), QStringLiteral("--workstations"),
                      QStringLiteral("lab:L"), dir.path()},
                     quiet, [](const QString& l) { std::fprintf(stderr, "%s\n", qPrintable(l)); })
        != 0)
        return 1;
    // The same server address, but as the workstation role lab.
    ServerAddress station = owner;
    station.workstation = true;
    station.role = QStringLiteral("lab");
    station.password = QStringLiteral("L");

    // Both sessions stay open for all runs, so connection setup is never timed.
    PgSession s(station);
    s.connect({});
    PgSession console(owner);
    console.connect({});

    std::vector<double> answers, trips, signWs, signConsole;
    QElapsedTimer t;
    for (int test = 0; test < kTests; ++test) {
        t.start();
        // The token from sign_in is what start_test and next_question take; the three calls
        // together make one workstation sign-in time.
        const QString token = s.exec(QStringLiteral("SELECT token FROM courseshell_ws.sign_in('student', "
                                                    "'student')"))
                                  .text(0, 0);
        s.exec(QStringLiteral("SELECT courseshell_ws.start_test($1)"), {token});
        s.exec(QStringLiteral("SELECT * FROM courseshell_ws.next_question($1)"), {token});
        signWs.push_back(elapsedMs(t));
        // The next question is fetched outside the timed span, so each answer time covers only the
        // answer call.
        for (int n = 1; n <= 20; ++n) {
            if (n > 1)
                s.exec(QStringLiteral("SELECT * FROM courseshell_ws.next_question($1)"), {token});
            t.start();
            // The chosen answer cycles 2, 3, 4, 5, 1 as n rises.
            s.exec(QStringLiteral("SELECT courseshell_ws.answer($1, $2, $3)"), {token, n, 1 + n % 5});
            answers.push_back(elapsedMs(t));
            t.start();
            // A trivial query on the same session, so the difference from the answer time is the
            // server's own work.
            s.exec(QStringLiteral("SELECT 1"));
            trips.push_back(elapsedMs(t));
        }
        // The console reads the rows itself: the sign-in's look-up and the
        // first question.
        t.start();
        // The console's share: the password look-up and one question by code; code 1 + test covers
        // codes 1 to 20.
        console.exec(QStringLiteral("SELECT \"Password\" FROM \"Users\" WHERE \"Login\" = $1 ORDER BY "
                                    "courseshell_row LIMIT 1"),
                     {QStringLiteral("student")});
        console.exec(QStringLiteral("SELECT \"Tekst\", ans1, ans2, ans3, ans4, ans5 FROM \"Vopros\" WHERE code = $1"),
                     {1 + test});
        signConsole.push_back(elapsedMs(t));
    }
    // Each row sets the server-side measure against its floor.
    benchRow("answer judged by the server / bare round trip", median(answers), median(trips), "ms");
    benchRow("answer judged by the server, 95th percentile", percentile(answers, 0.95), percentile(trips, 0.95),
             "ms");
    benchRow("sign-in to first question, workstation / console", median(signWs), median(signConsole), "ms");
    return 0;
}
