// What a course's history costs: the same course with no stored results
// and with 100,000, each run a new process. Process start to every screen
// made, and the demo student's click on "Войти в тестовую систему" to the
// first question on the testing screen.
#include "bench/BenchSupport.h"
#include "bench/BenchTable.h"
#include "bench/CourseFill.h"
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <stdexcept>

namespace {

// A copy of the laid-out sample course.
void copyCourse(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(file);
        QDir().mkpath(QFileInfo(target).path());
        if (!QFile::copy(file, target))
            throw std::runtime_error("cannot copy the sample course");
    }
}

double readyMs(const BenchArguments& args)
{
    long long start = 0;
    const QByteArrayList out = runChild(args, QStringLiteral("menu"), 3, &start);
    return out.isEmpty() ? -1.0 : (out[2].toLongLong() - start) / 1e6;
}

double signInMs(const BenchArguments& args)
{
    const QByteArrayList out = runChild(args, QStringLiteral("signin"), 1);
    return out.isEmpty() ? -1.0 : out[0].toLongLong() / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const std::optional<BenchArguments> args = benchArguments(argc, argv, "bench_history");
    if (!args)
        return 2;
    QTemporaryDir none, full;
    copyCourse(args->course, none.path());
    copyCourse(args->course, full.path());
    fillHistory(full.filePath(QStringLiteral("Base.mdb")), 100000, 10000);
    const BenchArguments empty{args->child, none.path()}, grown{args->child, full.path()};
    readyMs(empty);  // the file cache warmed for both
    readyMs(grown);
    std::vector<double> readyNone, readyFull, signNone, signFull;
    for (int i = 0; i < 9; ++i) {
        readyNone.push_back(readyMs(empty));
        readyFull.push_back(readyMs(grown));
        signNone.push_back(signInMs(empty));
        signFull.push_back(signInMs(grown));
    }
    benchRow("start to every screen made, 100,000 results / none", median(readyFull), median(readyNone), "ms");
    benchRow("sign-in to the first question, 100,000 results / none", median(signFull), median(signNone), "ms");
    return 0;
}
