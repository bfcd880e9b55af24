// Every answer counted in a test is kept with its result (table Otvety), in
// the one write that stores the result; a course without the table stores
// its results as before; the administrator's statistics window and
// courseshell-results --statistics.
#include "exchange/TestStatistics.h"
#include "platform/db/DbConnection.h"
#include "platform/ui/FileChooser.h"
#include "shell/ScreenRegistry.h"
#include "testing/Statistics.h"
#include "testing/TestRun.h"
#include "testing/Unit13.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestMain.h"
#include "tests/support/TestingCourse.h"
#include "ui_Unit13.h"
#include "platform/dataui/DBGrid.h"
#include <QAction>
#include <QBarSet>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QProcess>
#include <QTabWidget>
#include <QTableWidget>
#include <optional>

namespace {

const QString kAdmin = QStringLiteral("Chiefexaminer");
const QString kAdminPassword = QStringLiteral("Admin2026");
const QString kDb = QStringLiteral("Base.mdb");

QVariant fromFile(const QString& sql) { return scalar(kDb, sql); }

// One answer as the test gave it: position, question text, answer, verdict.
using Given = QStringList;

// A test as `login`: per question the clicks of `pattern` ("r" right, "w"
// wrong; "rw" both before the next step), separated by blanks, repeated up
// to 20 questions. Returns the answers given, in order.
QList<Given> takeTest(const QString& login, const QString& password, const QString& pattern)
{
    const QStringList clicks = pattern.split(' ', Qt::SkipEmptyParts);
    QList<Given> given;
    // The previous test's screen is left first, as a user leaves it.
    if (screens().Form13->isVisible())
        screens().Form13->close();
    TForm13* t = signIn(login, password);
    for (int question = 1; question <= 20; ++question) {
        if (!waitForStep(t))
            return {};
        const QString now = clicks[(question - 1) % clicks.size()];
        for (const QChar c : now) {
            const int right = correctLetter(t);
            const int letter = c == 'r' ? right : (right + 1) % 5;
            given << Given{QString::number(question), t->ui().Label11->text(), answerLabels(t)[letter]->text(),
                           c == 'r' ? "1" : "0"};
            QTest::mouseClick(answerButtons(t)[letter], Qt::LeftButton);
        }
    }
    waitForStep(t);  // the completion, with its message answered
    return given;
}

QList<QStringList> keptOfLastResult()
{
    return queryRows(kDb, "SELECT nomer, Tekst, otvet, verno FROM Otvety "
                          "WHERE rezult = (SELECT max(Kod) FROM Rezult) ORDER BY Kod");
}

QAction* statisticsAction(TForm13* t)
{
    for (QAction* a : t->ui().DBGrid3->actions())
        if (a->text() == QStringLiteral("Статистика…"))
            return a;
    return nullptr;
}

struct Run {
    int exitCode = -1;
    QString out;
};

Run run(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(COURSESHELL_RESULTS), args);
    if (!p.waitForFinished(60000))
        qFatal("courseshell-results did not finish");
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError())};
}

} // namespace

class AnswersTest : public QObject {
    Q_OBJECT
    std::optional<TestingCourse> course;
private slots:
    void init() { course.emplace("INSERT INTO Users (Login, Password, \"Group\") VALUES ('petrov', 'petrov', 'ТК-22');"); }
    void cleanup()
    {
        setFileChooser({});
        course.reset();
    }

    void answersAddUpToTheResult_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("result");
        QTest::newRow("all right") << "r" << 20 << "100";
        QTest::newRow("all wrong") << "w" << 20 << "0";
        QTest::newRow("mixed") << "r w w r" << 20 << "50";
        // Both clicks count in the result, so both are kept: the verdicts
        // add up to what the result says, over 100 included.
        QTest::newRow("answered twice before the next step") << "rw ww rr w" << 35 << "75";
        QTest::newRow("each right twice") << "rr" << 40 << "200";
    }
    void answersAddUpToTheResult()
    {
        QFETCH(QString, pattern);
        QFETCH(int, rows);
        QFETCH(QString, result);
        ModalAnswerer boxes;
        boxes.press(QMessageBox::Ok);
        const QList<Given> given = takeTest("student", "student", pattern);
        QTRY_COMPARE(boxes.boxes().size(), size_t(1));
        QVERIFY(boxes.boxes()[0].text.startsWith("Вы набрали "));
        QCOMPARE(fromFile("SELECT result FROM Rezult ORDER BY Kod DESC LIMIT 1").toString(), result);

        const QList<QStringList> kept = keptOfLastResult();
        QCOMPARE(kept.size(), rows);
        QCOMPARE(kept, given);
        QCOMPARE(fromFile("SELECT sum(verno) * 5 FROM Otvety WHERE rezult = (SELECT max(Kod) FROM Rezult)").toString(),
                 result);
        // Each row names the question it answers, and its verdict is the
        // bank's: right exactly when the answer is the correct one.
        QCOMPARE(fromFile("SELECT count(*) FROM Otvety o JOIN Vopros v ON v.code = o.code "
                          "WHERE o.Tekst = v.Tekst AND (CASE WHEN o.otvet = v.ans1 THEN 1 ELSE 0 END) = o.verno")
                     .toInt(),
                 rows);
        QCOMPARE(testState().Answers.size(), rows);
    }

    // The result and its answers are one write: refused answers take the
    // result with them, and the screen stays as after any failed store.
    void aFailureStoringTheAnswersStoresNoResult()
    {
        QVERIFY(refuseInserts(kDb, "Otvety", "answers are closed"));
        ModalAnswerer boxes;
        boxes.press(QMessageBox::Ok);
        const QList<Given> given = takeTest("student", "student", "r");
        QTRY_COMPARE(boxes.boxes().size(), size_t(1));
        QCOMPARE(boxes.boxes()[0].icon, QMessageBox::Critical);
        QVERIFY2(boxes.boxes()[0].text.contains("answers are closed"), qPrintable(boxes.boxes()[0].text));
        QCOMPARE(fromFile("SELECT count(*) FROM Rezult").toInt(), 4);
        QCOMPARE(fromFile("SELECT count(*) FROM Otvety").toInt(), 0);
        TForm13* t = screens().Form13;
        QVERIFY(t->ui().BitBtn1->isVisible());
        QCOMPARE(integrityOf(kDb), QString("ok"));

        // A further answer completes the test afresh, and is counted and
        // kept like the others.
        QVERIFY(allowInserts(kDb, "Otvety"));
        QTest::mouseClick(answerButtons(t)[correctLetter(t)], Qt::LeftButton);
        QTRY_COMPARE(boxes.boxes().size(), size_t(2));
        QVERIFY(boxes.boxes()[1].text.startsWith("Вы набрали 21 "));
        QCOMPARE(fromFile("SELECT count(*) FROM Rezult").toInt(), 5);
        QCOMPARE(keptOfLastResult().size(), 21);
        QCOMPARE(keptOfLastResult().mid(0, 20), given);
        QCOMPARE(fromFile("SELECT count(*) FROM Otvety WHERE nomer = 20").toInt(), 2);
    }

    void aCourseWithoutTheTableStoresAsBefore()
    {
        QVERIFY(execute(kDb, "DROP TABLE Otvety"));
        ModalAnswerer boxes;
        boxes.press(QMessageBox::Ok);
        takeTest("student", "student", "r w");
        QTRY_COMPARE(boxes.boxes().size(), size_t(1));
        QCOMPARE(boxes.boxes()[0].text,
                 QString("Вы набрали 10 правильных ответов, что составляет 50.00 % от общей успеваемости"));
        QCOMPARE(fromFile("SELECT user || ':' || result FROM Rezult ORDER BY Kod DESC LIMIT 1").toString(),
                 QString("student:50"));
        QCOMPARE(fromFile("SELECT count(*) FROM Rezult").toInt(), 5);

        // The statistics say so, in the window and from the command line.
        DbConnection db;
        const TestStatistics st = readTestStatistics(db);
        QVERIFY2(st.noAnswers.startsWith("Курс ещё не хранит ответов"), qPrintable(st.noAnswers));
        QVERIFY(st.questions.isEmpty());
        QCOMPARE(st.all.count, 5);
        const Run r = run({"--statistics", "out.csv"});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.out.contains("не хранит ответов"), qPrintable(r.out));
        QVERIFY(!QFile::exists("out.csv"));

        screens().Form13->close();
        TForm13* t = signIn(kAdmin, kAdminPassword);
        QVERIFY(waitForStep(t));
        statisticsAction(t)->trigger();
        TStatistics* w = t->statisticsWindow();
        QVERIFY(w && w->isVisible());
        QVERIFY(w->noAnswersLabel()->isVisible());
        QVERIFY(!w->questionTable()->isVisible());
        QCOMPARE(w->groupTable()->rowCount(), 1 + int(st.groups.size()));
    }

    // The administrator answers nothing (the question area is hidden): the
    // early finish stores a result of 0 and no answer.
    void administratorFinishingEarlyKeepsNoAnswers()
    {
        ModalAnswerer boxes;
        boxes.press(QMessageBox::Ok);
        TForm13* t = signIn(kAdmin, kAdminPassword);
        QVERIFY(waitForStep(t));
        t->BitBtn14Click();
        QTRY_COMPARE(boxes.boxes().size(), size_t(1));
        QCOMPARE(fromFile("SELECT user || ':' || result FROM Rezult ORDER BY Kod DESC LIMIT 1").toString(),
                 kAdmin + ":0");
        QCOMPARE(fromFile("SELECT count(*) FROM Otvety").toInt(), 0);
    }

    void statisticsWindow()
    {
        ModalAnswerer boxes;
        boxes.press(QMessageBox::Ok);
        takeTest("student", "student", "r");
        takeTest("petrov", "petrov", "w");
        takeTest("student", "student", "rw");
        QTRY_COMPARE(boxes.boxes().size(), size_t(3));
        const int codes = fromFile("SELECT count(DISTINCT code) FROM Otvety").toInt();

        // A student's list offers no statistics.
        TForm13* student = screens().Form13;
        statisticsAction(student)->trigger();
        QVERIFY(!student->statisticsWindow());

        student->close();
        TForm13* t = signIn(kAdmin, kAdminPassword);
        QVERIFY(waitForStep(t));
        statisticsAction(t)->trigger();
        TStatistics* w = t->statisticsWindow();
        QVERIFY(w && w->isVisible());
        QCOMPARE(w->windowTitle(), QString("Статистика теста"));
        QVERIFY(!w->noAnswersLabel()->isVisible());
        QTableWidget* q = w->questionTable();
        QCOMPARE(q->rowCount(), codes);
        // Every result asked 20 questions; the double clicks count once.
        int asked = 0, right = 0;
        for (int r = 0; r < q->rowCount(); ++r) {
            asked += q->item(r, 2)->text().toInt();
            right += q->item(r, 3)->text().toInt();
        }
        QCOMPARE(asked, 60);
        QCOMPARE(right, 20);  // all right, none, and the last click wrong

        // Sortable: by facility, least first.
        q->sortByColumn(4, Qt::AscendingOrder);
        const auto facility = [&](int row) { return QLocale().toDouble(q->item(row, 4)->text()); };
        for (int r = 1; r < q->rowCount(); ++r)
            QVERIFY(facility(r - 1) <= facility(r));

        // 4 sample results and 3 new: 100 (also the sample's petrov), 0, 100 again
        // (both clicks count).
        const QBarSet* bars = w->histogram();
        QCOMPARE(bars->count(), kScoreBins);
        int total = 0;
        for (int i = 0; i < bars->count(); ++i)
            total += int(bars->at(i));
        QCOMPARE(total, 7);
        QCOMPARE(int(bars->at(0)), 1);
        QCOMPARE(int(bars->at(20)), 3);
        // Per group: the histogram holds that group's results only.
        const int at = w->groupChoice()->findText(w->statistics().groups.value(0).group);
        QVERIFY(at > 0);
        w->groupChoice()->setCurrentIndex(at);
        int inGroup = 0;
        for (int i = 0; i < bars->count(); ++i)
            inGroup += int(bars->at(i));
        QCOMPARE(inGroup, w->statistics().groups[0].count);

        // "Сохранить…": a workbook.
        setFileChooser([](QWidget*, FileChoice, const QString&, const QString&) { return QString("stats.xlsx"); });
        boxes.clear();
        boxes.press(QMessageBox::Ok);
        w->SaveClick();
        QTRY_COMPARE(boxes.boxes().size(), size_t(1));
        QVERIFY2(boxes.boxes()[0].text.startsWith("Сохранена статистика"), qPrintable(boxes.boxes()[0].text));
        QVERIFY(fileBytes("stats.xlsx").startsWith("PK"));
    }

    void command_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("output");
        QTest::newRow("CSV") << "out.csv" << 0 << "Сохранена статистика вопросов";
        QTest::newRow("XLSX") << "out.xlsx" << 0 << "Сохранена статистика вопросов";
        QTest::newRow("unknown format") << "out.ods" << 1 << ".xlsx или .csv";
    }
    void command()
    {
        QFETCH(QString, file);
        QFETCH(int, exitCode);
        QFETCH(QString, output);
        ModalAnswerer boxes;
        boxes.press(QMessageBox::Ok);
        takeTest("student", "student", "r w");
        QTRY_COMPARE(boxes.boxes().size(), size_t(1));
        const Run r = run({"--statistics", file});
        QVERIFY2(r.out.contains(output), qPrintable(r.out));
        QCOMPARE(r.exitCode, exitCode);
        if (exitCode != 0) {
            QVERIFY(!QFile::exists(file));
            return;
        }
        const QByteArray bytes = fileBytes(file);
        if (file.endsWith(".xlsx")) {
            QVERIFY(bytes.startsWith("PK"));
            // A sheet per view, the questions' headers in it.
            QProcess unzip;
            unzip.start("unzip", {"-p", file, "xl/workbook.xml", "xl/sharedStrings.xml"});
            QVERIFY(unzip.waitForFinished());
            const QString xml = QString::fromUtf8(unzip.readAllStandardOutput());
            for (const char* name : {"name=\"Вопросы\"", "name=\"Распределение\"", "name=\"Группы\"",
                                     "Дискриминация, %", "Все результаты", "ТК-21"})
                QVERIFY2(xml.contains(QString::fromUtf8(name)), name);
            return;
        }
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        const QStringList lines = QString::fromUtf8(bytes.mid(3)).split("\r\n", Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 1 + fromFile("SELECT count(DISTINCT code) FROM Otvety").toInt());
        QVERIFY(lines[0].startsWith("Код;Вопрос;Задан раз;Верно;"));
        // Code first; each question asked once, right every other time.
        const QStringList first = lines[1].split(';');
        QVERIFY(first[0].toInt() > 0);
        QCOMPARE(first[2], QString("1"));
    }

    // Whatever a student with the file writes into Otvety, the statistics
    // of the real answers stay what they were, and nothing breaks.
    void rowsWrittenByHandDoNotCount()
    {
        ModalAnswerer boxes;
        boxes.press(QMessageBox::Ok);
        takeTest("student", "student", "r w");
        takeTest("petrov", "petrov", "w r r");
        QTRY_COMPARE(boxes.boxes().size(), size_t(2));
        DbConnection db;
        const TestStatistics before = readTestStatistics(db);
        QVERIFY(execute(kDb, "INSERT INTO Otvety (rezult, nomer, code, Tekst, otvet, verno) VALUES "
                             "((SELECT max(Kod) FROM Rezult), 0, 1, 'x', 'y', 1), "
                             "((SELECT max(Kod) FROM Rezult), 21, 1, 'x', 'y', 1), "
                             "((SELECT max(Kod) FROM Rezult), -7, 2, NULL, NULL, 0), "
                             "(999999, 3, 3, 'x', 'y', 1), (NULL, NULL, NULL, NULL, NULL, NULL)"));
        const TestStatistics after = readTestStatistics(db);
        QCOMPARE(after.questions.size(), before.questions.size());
        for (int i = 0; i < before.questions.size(); ++i) {
            QCOMPARE(after.questions[i].code, before.questions[i].code);
            QCOMPARE(after.questions[i].asked, before.questions[i].asked);
            QCOMPARE(after.questions[i].right, before.questions[i].right);
            QCOMPARE(after.questions[i].discrimination.has_value(), before.questions[i].discrimination.has_value());
        }
        // The answers of a result deleted from the list no longer count.
        QVERIFY(execute(kDb, "DELETE FROM Rezult WHERE Kod = (SELECT max(Kod) FROM Rezult)"));
        int asked = 0;
        for (const QuestionStatistics& q : readTestStatistics(db).questions)
            asked += q.asked;
        QCOMPARE(asked, 20);
    }
};

SHELL_TEST_MAIN(AnswersTest)
#include "tst_answers.moc"
