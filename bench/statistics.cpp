// The statistics of the test over 100,000 results with their 20 kept
// answers each (2,000,000 rows of Otvety): everything the statistics window
// shows, read and computed, against plain SQLite reading the same answer
// columns once and summing them.
#include "bench/BenchTable.h"
#include "exchange/TestStatistics.h"
#include "platform/db/DatabaseFile.h"
#include "platform/db/DbConnection.h"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <sqlite3.h>
#include <vector>

namespace {

// main stops with a fatal error if the statistics count any number of results other than this one.
constexpr int kResults = 100000;
constexpr int kPositions = 20;
// Each measure is repeated and the median is reported, so a single slow run, such as the first
// with a cold cache, does not set the figure.
constexpr int kRuns = 3;

// Sorts a copy and returns the element at size/2; with three runs that is the middle one, and with
// four it would be the third smallest.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The sample bank's 121 codes, questions drawn and answered by a fixed
// rule: a stronger student answers more right, so the figures vary as real
// ones do.
void fillCourse(const QString& path)
{
    // Ten groups of fifty give 500 logins, from s0-0 to s9-49, each in group ТК-g.
    QString users;
    for (int g = 0; g < 10; ++g)
        for (int u = 0; u < 50; ++u)
            users += QStringLiteral("INSERT INTO Users (Login, Password, \"Group\") VALUES ('s%1-%2', 'p', 'ТК-%1');\n")
                         .arg(g)
                         .arg(u);
    writeCourseDatabaseFile(path, users, QStringLiteral("K#m4t"));
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    // All of the roughly 2.1 million inserts share one transaction; otherwise each insert would
    // commit on its own.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* result = nullptr;
    sqlite3_stmt* answer = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO Rezult (user, result, datatest) VALUES (?, ?, '2026-12-01 10:00:00')", -1,
                       &result, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO Otvety (rezult, nomer, code, Tekst, otvet, verno) VALUES (?, ?, ?, ?, ?, ?)",
                       -1, &answer, nullptr);
    quint32 seed = 12345;
    // A fixed seed makes every run fill identical data. Each call advances the seed and returns 15
    // bits, 0 to 32767.
    const auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7fff; };
    for (int r = 1; r <= kResults; ++r) {
        const int strength = int(next() % 100);
        int right = 0;
        std::vector<std::pair<int, int>> rows;
        for (int p = 1; p <= kPositions; ++p) {
            // Codes run from 1 to 121, which is the question count main checks for.
            const int code = int(next() % 121) + 1;
            // An answer is right when a draw from 0 to 99 falls below strength + code % 50.
            // Strength 40 with code 73 gives a threshold of 63, about a 63% chance; the threshold
            // can reach 148, where every answer is right.
            const int verdict = int(next() % 100) < (strength + code % 50) ? 1 : 0;
            right += verdict;
            rows.push_back({code, verdict});
        }
        // For example, r = 57 gives login s7-7.
        const QByteArray login = QStringLiteral("s%1-%2").arg(r % 10).arg(r % 50).toUtf8();
        // Five points per right answer, so 20 right scores 100.
        const QByteArray score = QByteArray::number(right * 5);
        sqlite3_bind_text(result, 1, login.constData(), int(login.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(result, 2, score.constData(), int(score.size()), SQLITE_TRANSIENT);
        sqlite3_step(result);
        sqlite3_reset(result);
        // The new result's rowid becomes the rezult key of its 20 answers.
        const qint64 kod = sqlite3_last_insert_rowid(db);
        for (int p = 0; p < kPositions; ++p) {
            const QByteArray text = QStringLiteral("Вопрос номер %1 о сетях и сценариях").arg(rows[size_t(p)].first).toUtf8();
            // The chosen answer's text is drawn apart from the verdict.
            const QByteArray chosen = QStringLiteral("Ответ %1").arg(next() % 5).toUtf8();
            sqlite3_bind_int64(answer, 1, kod);
            sqlite3_bind_int(answer, 2, p + 1);
            sqlite3_bind_int(answer, 3, rows[size_t(p)].first);
            sqlite3_bind_text(answer, 4, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(answer, 5, chosen.constData(), int(chosen.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int(answer, 6, rows[size_t(p)].second);
            sqlite3_step(answer);
            sqlite3_reset(answer);
        }
    }
    sqlite3_finalize(result);
    sqlite3_finalize(answer);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// The floor: open the file read-only, read the four answer columns of every row in rowid order,
// and sum them. The time includes opening and closing.
double plainScanMs(const QString& path)
{
    QElapsedTimer t;
    t.start();
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT rezult, nomer, code, verno FROM Otvety ORDER BY rowid", -1, &st, nullptr);
    qint64 sum = 0;
    while (sqlite3_step(st) == SQLITE_ROW)
        sum += sqlite3_column_int64(st, 0) + sqlite3_column_int(st, 1) + sqlite3_column_int(st, 2)
             + sqlite3_column_int(st, 3);
    sqlite3_finalize(st);
    sqlite3_close(db);
    // The sum gives the scan a result that is checked; zero means no rows were read.
    if (sum == 0)
        qFatal("no answers");
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    // The working directory becomes the temporary folder that holds Base.mdb; the DbConnection
    // below is given no path.
    QDir::setCurrent(dir.path());
    const QString path = dir.filePath(QStringLiteral("Base.mdb"));
    fillCourse(path);
    std::vector<double> ours, floor;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer t;
        t.start();
        // A fresh connection on each run puts the cost of opening inside the timing.
        DbConnection db;
        const TestStatistics st = readTestStatistics(db);
        ours.push_back(t.nsecsElapsed() / 1e6);
        // A wrong count of results or questions aborts the benchmark rather than reporting a time.
        if (st.all.count != kResults || st.questions.size() != 121)
            qFatal("statistics of %d results, %lld questions", st.all.count, qlonglong(st.questions.size()));
        floor.push_back(plainScanMs(path));
    }
    benchRow("statistics, 100,000 results (vs SQLite scan of answers)", median(ours), median(floor), "ms");
    return 0;
}
