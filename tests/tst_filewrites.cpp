// Files written into a folder other users may write to: whatever a user put
// at the target's name or at the names the writer makes its new file under
// (links, hard links, files of their own, the ".part" names writers often
// use), nothing is written through it, the target ends up a file of ours
// with the whole content and the umask's mode, and nothing is left beside.
#include "exchange/ResultsExport.h"
#include "platform/core/SafeFileWrite.h"
#include "start/SampleCopy.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

void put(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

bool isLink(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

mode_t modeOf(const QString& path)
{
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

// The names of a folder, hidden ones too.
QStringList namesIn(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

// A folder shared with an attacker, and one of the victim's beside it whose
// files must stay as they are.
struct Folders {
    QTemporaryDir shared, victim;
    QString target(const QString& name) const { return shared.filePath(name); }
    QString victimFile(const QString& name) const { return victim.filePath(name); }
};

// What a user put in the shared folder before the write, by name.
enum class Plant { Nothing, LinkToVictim, DanglingLink, HardLinkOfVictim };

void plant(const Folders& f, const QString& name, Plant what, const QString& victimName)
{
    const QString at = f.target(name);
    const QString victim = f.victimFile(victimName);
    switch (what) {
    case Plant::Nothing:
        break;
    case Plant::LinkToVictim:
        put(victim, "the victim's own bytes");
        QVERIFY(QFile::link(victim, at));
        break;
    case Plant::DanglingLink:
        QVERIFY(QFile::link(victim, at));
        break;
    case Plant::HardLinkOfVictim:
        put(victim, "the victim's own bytes");
        QCOMPARE(::link(QFile::encodeName(victim).constData(), QFile::encodeName(at).constData()), 0);
        break;
    }
}

// The victim's files are as planted: unchanged, or still absent.
void checkVictim(const Folders& f, const QStringList& planted)
{
    for (const QString& name : planted) {
        const QString path = f.victimFile(name);
        if (QFileInfo::exists(path))
            QCOMPARE(bytesOf(path), QByteArray("the victim's own bytes"));
    }
    for (const QString& name : namesIn(f.victim.path()))
        QVERIFY2(planted.contains(name), qPrintable(name + " appeared in the victim's folder"));
}

// Every writer of the program that writes into a folder a user may share.
using Writer = std::function<QString(const QString& path)>;

QList<ResultRow> someResults()
{
    ResultRow r;
    r.login = "ivanov";
    r.when = QDateTime(QDate(2026, 11, 20), QTime(10, 15));
    r.result = "85";
    return {r};
}

QMap<QString, Writer> writers()
{
    return {
        {"bytes", [](const QString& p) { return writeFileSafely(p, QByteArray("new content")); }},
        {"results CSV", [](const QString& p) { return writeFileSafely(p, resultsCsv(someResults())); }},
        {"results XLSX", [](const QString& p) { return writeResultsXlsx(someResults(), p); }},
    };
}

bool looksWritten(const QString& writer, const QByteArray& bytes)
{
    if (writer == QLatin1String("results XLSX"))
        return bytes.startsWith("PK\x03\x04");
    if (writer == QLatin1String("results CSV"))
        return bytes.startsWith("\xEF\xBB\xBF") && bytes.contains("ivanov");
    return bytes == "new content";
}

} // namespace

class FileWritesTest : public QObject {
    Q_OBJECT
    mode_t savedUmask = 0;

private slots:
    void init() { savedUmask = ::umask(022); }
    void cleanup()
    {
        ::umask(savedUmask);
        setNewFileNamesForTesting({});
    }

    // Each writer against each planting at the target and at the names of
    // the temporary files writers commonly use.
    void nothingWrittenThroughAName_data()
    {
        QTest::addColumn<QString>("writer");
        QTest::addColumn<QString>("name");    // where the user plants
        QTest::addColumn<int>("planted");     // Plant
        for (const QString& writer : writers().keys()) {
            const QString target = writer == QLatin1String("results XLSX") ? "results.xlsx" : "results.csv";
            const auto row = [&](const char* what, const QString& name, Plant p) {
                QTest::addRow("%s: %s", qPrintable(writer), what) << writer << name << int(p);
            };
            row("nothing there", target, Plant::Nothing);
            row("link at the target", target, Plant::LinkToVictim);
            row("dangling link at the target", target, Plant::DanglingLink);
            row("hard link at the target", target, Plant::HardLinkOfVictim);
            row("link at NAME.part", target + ".part", Plant::LinkToVictim);
            row("dangling link at NAME.part", target + ".part", Plant::DanglingLink);
            row("link at .NAME.part", "." + target + ".part", Plant::LinkToVictim);
            row("link at NAME.tmp", target + ".tmp", Plant::LinkToVictim);
            row("link at NAME~", target + "~", Plant::LinkToVictim);
        }
    }
    void nothingWrittenThroughAName()
    {
        QFETCH(QString, writer);
        QFETCH(QString, name);
        QFETCH(int, planted);
        Folders f;
        const QString target = name.startsWith("results.xlsx") || name.startsWith(".results.xlsx")
                                   ? f.target("results.xlsx")
                                   : f.target("results.csv");
        plant(f, name, Plant(planted), "notes.txt");
        const QStringList before = namesIn(f.shared.path());

        QCOMPARE(writers()[writer](target), QString());

        checkVictim(f, Plant(planted) == Plant::DanglingLink ? QStringList() : QStringList{"notes.txt"});
        QVERIFY(!isLink(target));
        QVERIFY2(looksWritten(writer, bytesOf(target)), bytesOf(target).left(40).constData());
        QCOMPARE(modeOf(target), mode_t(0644));
        // Only the target is new; the other planted names are left alone.
        QStringList expected = before;
        if (!expected.contains(QFileInfo(target).fileName()))
            expected << QFileInfo(target).fileName();
        expected.sort();
        QCOMPARE(namesIn(f.shared.path()), expected);
        if (QFileInfo(target).fileName() != name && Plant(planted) == Plant::LinkToVictim)
            QVERIFY(isLink(f.target(name)));
    }

    // The names the new file is made under, planted in advance: a link or a
    // file there is never opened; the writer takes the next name.
    void plantedNewFileNamesAreSkipped_data()
    {
        QTest::addColumn<int>("planted");
        QTest::newRow("links") << int(Plant::LinkToVictim);
        QTest::newRow("dangling links") << int(Plant::DanglingLink);
        QTest::newRow("hard links") << int(Plant::HardLinkOfVictim);
    }
    void plantedNewFileNamesAreSkipped()
    {
        QFETCH(int, planted);
        Folders f;
        setNewFileNamesForTesting([](const QString& target, int attempt) {
            return QStringLiteral(".%1.new%2").arg(target).arg(attempt);
        });
        for (int i = 0; i < 3; ++i)
            plant(f, QStringLiteral(".out.csv.new%1").arg(i), Plant(planted), QStringLiteral("notes%1.txt").arg(i));
        const QString target = f.target("out.csv");
        QCOMPARE(writeFileSafely(target, QByteArray("new content")), QString());
        QCOMPARE(bytesOf(target), QByteArray("new content"));
        checkVictim(f, Plant(planted) == Plant::DanglingLink ? QStringList()
                                                             : QStringList{"notes0.txt", "notes1.txt", "notes2.txt"});
        QCOMPARE(namesIn(f.shared.path()),
                 (QStringList{".out.csv.new0", ".out.csv.new1", ".out.csv.new2", "out.csv"}));
    }

    // Every name taken: the write is refused with a message, nothing written.
    void noFreeNameRefuses()
    {
        Folders f;
        setNewFileNamesForTesting([](const QString&, int) { return QStringLiteral("taken"); });
        plant(f, "taken", Plant::LinkToVictim, "notes.txt");
        const QString why = writeFileSafely(f.target("out.csv"), QByteArray("x"));
        QVERIFY2(why.contains("не нашлось свободного имени"), qPrintable(why));
        checkVictim(f, {"notes.txt"});
        QCOMPARE(namesIn(f.shared.path()), QStringList{"taken"});
    }

    // Modes: a new file has the umask's; our own file replaced keeps its own.
    void modes_data()
    {
        QTest::addColumn<int>("umask");
        QTest::addColumn<int>("existing");  // -1: no file there
        QTest::addColumn<int>("mode");
        QTest::newRow("new, umask 022") << 022 << -1 << 0644;
        QTest::newRow("new, umask 077") << 077 << -1 << 0600;
        QTest::newRow("own file 0600 kept") << 022 << 0600 << 0600;
        QTest::newRow("own file 0664 kept") << 077 << 0664 << 0664;
    }
    void modes()
    {
        QFETCH(int, umask);
        QFETCH(int, existing);
        QFETCH(int, mode);
        const QMap<QString, Writer> all = writers();
        for (auto w = all.cbegin(); w != all.cend(); ++w) {
            Folders f;
            const QString target = f.target("out");
            if (existing >= 0) {
                put(target, "old");
                QCOMPARE(::chmod(QFile::encodeName(target).constData(), mode_t(existing)), 0);
            }
            ::umask(mode_t(umask));
            QCOMPARE(w.value()(target), QString());
            QVERIFY2(modeOf(target) == mode_t(mode), qPrintable(w.key()));
        }
    }

    // What cannot be written is said, and leaves nothing behind.
    void refusals_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("message");
        QTest::newRow("a folder at the target") << "folder" << "уже есть папка";
        QTest::newRow("no such folder") << "missing" << "нет доступа к папке";
        QTest::newRow("filling fails") << "fill" << "диск переполнен";
    }
    void refusals()
    {
        QFETCH(QString, situation);
        QFETCH(QString, message);
        Folders f;
        QString target = f.target("out.csv");
        if (situation == "folder")
            QVERIFY(QDir().mkdir(target));
        if (situation == "missing")
            target = f.target("none/out.csv");
        const QStringList before = namesIn(f.shared.path());
        const SafeWrite w = writeFileSafely(target, [&](QIODevice&) {
            return situation == "fill" ? QStringLiteral("диск переполнен") : QString();
        });
        QVERIFY2(w.error.contains(message), qPrintable(w.error));
        QVERIFY2(w.error.contains(target), qPrintable(w.error));
        QCOMPARE(namesIn(f.shared.path()), before);
    }

    // The own copy of the sample course never replaces a name the user has,
    // not even a link that leads nowhere, and never writes through one.
    void sampleCopyKeepsTheUsersNames()
    {
        Folders f;
        QTemporaryDir sample;
        put(sample.filePath("Base.mdb"), "SQLite format 3");
        QVERIFY(QDir().mkpath(sample.filePath("HTML")));
        put(sample.filePath("HTML/index.html"), "<html>");
        put(sample.filePath("notes.txt"), "sample notes");
        const QString copy = f.shared.filePath("course");
        QVERIFY(QDir().mkpath(copy + "/HTML"));
        plant(f, "course/Base.mdb", Plant::DanglingLink, "elsewhere.mdb");
        plant(f, "course/HTML/index.html", Plant::LinkToVictim, "index.html");
        const SampleCopy result = copySample(sample.path(), copy);
        QCOMPARE(result.error, QString());
        QCOMPARE(result.added, QStringList{"notes.txt"});
        QVERIFY(isLink(copy + "/Base.mdb"));
        QVERIFY(isLink(copy + "/HTML/index.html"));
        checkVictim(f, {"index.html"});
        QCOMPARE(bytesOf(copy + "/notes.txt"), QByteArray("sample notes"));
        QCOMPARE(namesIn(copy), (QStringList{"Base.mdb", "HTML", "notes.txt"}));
    }

    // libxlsxwriter keeps its working files in the system's temporary folder
    // (tmpfile(): /tmp, whatever TMPDIR says), created exclusively and
    // unlinked at once; beside the target it makes nothing but through the
    // writer's private folder.
    void workbookLeavesNoFileAnywhere()
    {
        if (QStandardPaths::findExecutable("strace").isEmpty())
            QSKIP("strace is not installed");
        if (QProcess::execute("strace", {"-o", "/dev/null", "true"}) != 0)
            QSKIP("strace may not trace here (no ptrace in this container)");
        // One writer run under strace: every file it creates by name.
        QProcess p;
        p.start("strace", {"-f", "-e", "trace=open,openat,creat,mkdir,rename,renameat,renameat2", "-o",
                           "/dev/stderr", QCoreApplication::applicationFilePath(), "--write-workbook"});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        const QString trace = QString::fromUtf8(p.readAllStandardError());
        const QString target = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
        QVERIFY(!target.isEmpty());
        const QString folder = QFileInfo(target).absolutePath();
        for (const QString& line : trace.split('\n')) {
            if (!line.contains("O_CREAT") || line.contains("= -1"))
                continue;
            if (line.contains(folder + "/"))
                QVERIFY2(line.contains(folder + "/.results.xlsx-"), qPrintable(line));
            else
                QVERIFY2(line.contains("O_TMPFILE") || line.contains("O_EXCL"), qPrintable(line));
        }
    }
};

int main(int argc, char** argv)
{
    // The strace case runs this program again to write one workbook.
    if (argc == 2 && qstrcmp(argv[1], "--write-workbook") == 0) {
        QCoreApplication app(argc, argv);
        // Not in the temporary folder, so that the two are told apart.
        static QTemporaryDir dir(QDir::currentPath() + "/workbook-XXXXXX");
        const QString target = dir.filePath("results.xlsx");
        const QString why = writeResultsXlsx(someResults(), target);
        std::printf("%s\n", qPrintable(target));
        return why.isEmpty() ? 0 : 1;
    }
    QCoreApplication app(argc, argv);
    FileWritesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_filewrites.moc"
