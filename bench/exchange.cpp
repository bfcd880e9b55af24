// The question bank in and out of files at scale: importing 10,000
// questions from GIFT and from Moodle XML (read, judged, stored in one
// transaction), and replacing a bank of 10,000 by 10,000 from GIFT, against
// the same rows inserted by plain SQLite in one transaction; reading the XML
// alone against Qt's reader passing over every token of the file; and the
// bank's export.
#include "bench/BenchTable.h"
#include "exchange/FileText.h"
#include "exchange/MoodleXmlReader.h"
#include "exchange/QuestionExchange.h"
#include "exchange/QuestionWriters.h"
#include "platform/db/DatabaseFile.h"
#include "platform/db/DbConnection.h"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <algorithm>
#include <sqlite3.h>
#include <vector>

namespace {

constexpr int kQuestions = 10000;
// Five runs is an odd count, so each median below is a real measured run: the third fastest of the
// five.
constexpr int kRuns = 5;

// The vector is taken by copy and sorted, and the element at size / 2 is returned; with 5 entries
// that is index 2, the middle one.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

QList<BankQuestion> generatedBank()
{
    QList<BankQuestion> bank;
    for (int i = 1; i <= kQuestions; ++i) {
        BankQuestion q;
        q.code = i;
        // The text holds braces, equals, colon, hash and tilde, all markup in GIFT, so every
        // question tests that the writers escape them and the import reads them back as plain
        // text.
        q.text = QStringLiteral("Вопрос номер %1: что означает {x = y} в выражении a:b#c~d?").arg(i);
        q.correct = QStringLiteral("Правильный ответ %1").arg(i);
        for (int w = 0; w < 4; ++w)
            q.wrong[w] = QStringLiteral("Неправильный ответ %1 — вариант %2").arg(i).arg(w + 1);
        bank << q;
    }
    return bank;
}

void freshDatabase(const QString& path)
{
    // Every timed measurement calls this first with the same path, so each run writes its own
    // database instead of growing one left by earlier runs.
    writeCourseDatabaseFile(path, QString(), QStringLiteral("K#m4t"));
}

double importMs(const QString& dir, const QString& file)
{
    freshDatabase(dir + QStringLiteral("/Base.mdb"));
    QElapsedTimer t;
    // The timer starts before the connection opens, so opening the database is counted as part of
    // the import.
    t.start();
    DbConnection db;
    db.open();
    const ImportReport r = importQuestions(db, file);
    const double ms = t.nsecsElapsed() / 1e6;
    // Any dropped question aborts the whole benchmark, so a fast but incomplete import never gets
    // a figure.
    if (r.imported.size() != kQuestions)
        qFatal("imported %lld of %d", qlonglong(r.imported.size()), kQuestions);
    return ms;
}

// A bank of 10,000 replaced by the file's 10,000.
double replaceMs(const QString& dir, const QString& file)
{
    freshDatabase(dir + QStringLiteral("/Base.mdb"));
    DbConnection db;
    db.open();
    // This first import is not timed. It fills the bank so the timed call replaces 10,000
    // questions with 10,000.
    importQuestions(db, file);
    QElapsedTimer t;
    t.start();
    const ImportReport r = replaceQuestions(db, file);
    const double ms = t.nsecsElapsed() / 1e6;
    // The last code in the bank must equal kQuestions, which confirms that the replacement loaded
    // the file's questions through to the end.
    if (r.imported.size() != kQuestions || readBank(db).last().code != kQuestions)
        qFatal("replaced by %lld of %d", qlonglong(r.imported.size()), kQuestions);
    return ms;
}

double plainInsertMs(const QString& dir, const QList<BankQuestion>& bank)
{
    const QString path = dir + QStringLiteral("/Base.mdb");
    freshDatabase(path);
    QElapsedTimer t;
    // The floor's timer covers opening, inserting and committing, like importMs. It differs in
    // having no parsing and no judging of questions.
    t.start();
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO Vopros (Tekst, ans1, ans2, ans3, ans4, ans5) VALUES (?, ?, ?, ?, ?, ?)", -1,
                       &st, nullptr);
    for (const BankQuestion& q : bank) {
        // The arrays stay alive until sqlite3_step. Passing their sizes explicitly means SQLite
        // does not scan for a terminator.
        const QByteArray texts[] = {q.text.toUtf8(),     q.correct.toUtf8(),  q.wrong[0].toUtf8(),
                                    q.wrong[1].toUtf8(), q.wrong[2].toUtf8(), q.wrong[3].toUtf8()};
        for (int i = 0; i < 6; ++i)
            sqlite3_bind_text(st, i + 1, texts[i].constData(), int(texts[i].size()), SQLITE_TRANSIENT);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    const QList<BankQuestion> bank = generatedBank();
    const QString gift = dir.filePath(QStringLiteral("bank.gift")), xml = dir.filePath(QStringLiteral("bank.xml"));
    // Both files are written from the same bank, so the GIFT and XML imports load identical
    // questions.
    for (const auto& [path, bytes] : {std::pair{gift, giftOf(bank)}, std::pair{xml, moodleXmlOf(bank)}}) {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
    }
    // The XML is read once, outside the loop, so the two reading figures leave out disk access and
    // decoding.
    const QString xmlText = readFileText(xml).text;
    std::vector<double> giftRuns, xmlRuns, replaceRuns, floorRuns, exportRuns, xmlReadRuns, tokenRuns;
    // Each run measures every operation in turn, so the machine's load falls on all of them alike.
    for (int i = 0; i < kRuns; ++i) {
        giftRuns.push_back(importMs(dir.path(), gift));
        xmlRuns.push_back(importMs(dir.path(), xml));
        replaceRuns.push_back(replaceMs(dir.path(), gift));
        floorRuns.push_back(plainInsertMs(dir.path(), bank));
        DbConnection db;
        db.open();
        QElapsedTimer t;
        t.start();
        // This comes right after plainInsertMs, the last call to write Base.mdb in this run.
        exportQuestions(db, dir.filePath(QStringLiteral("out.gift")));
        exportRuns.push_back(t.nsecsElapsed() / 1e6);

        t.restart();
        if (readMoodleXml(xmlText).imported.size() != kQuestions)
            qFatal("the XML did not read back");
        xmlReadRuns.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        QXmlStreamReader tokens(xmlText);
        qint64 count = 0;
        while (!tokens.atEnd())
            count += tokens.readNext();
        tokenRuns.push_back(t.nsecsElapsed() / 1e6);
        if (count == 0)
            qFatal("no tokens");
    }
    // The three import rows share one floor: plain SQLite inserting the same 10,000 rows in one
    // transaction.
    const double floor = median(floorRuns);
    benchRow("GIFT import, 10,000 questions (vs SQLite insert)", median(giftRuns), floor, "ms");
    benchRow("Moodle XML import, 10,000 questions (same floor)", median(xmlRuns), floor, "ms");
    benchRow("GIFT replace, bank of 10,000 by 10,000 (same floor)", median(replaceRuns), floor, "ms");
    benchRow("Moodle XML reading alone (vs Qt reading every token)", median(xmlReadRuns), median(tokenRuns), "ms");
    // The export has no floor to compare against, so only its own time is shown.
    benchFigure("GIFT export, 10,000 questions", median(exportRuns), "ms");
    return 0;
}
