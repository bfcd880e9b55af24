// The program's own screens in a lab workstations' folder, against a
// throwaway cluster: the course moved with --workstations, the program
// started in the folder that holds nothing but the workstation role's
// address. A whole test and the results look and behave as on a course
// file, while the server judges the answers and stores the score; the
// administrator's session reads what its screens show and every change is
// refused with a message. (The sign-in and registration suites run through
// a workstation role too.)
#include "converter/Conversion.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbConnection.h"
#include "platform/db/pg/PgSession.h"
#include "platform/ui/Guard.h"
#include "shell/ScreenRegistry.h"
#include "testing/TestRun.h"
#include "testing/Unit12.h"
#include "testing/Unit13.h"
#include "testing/Unit14.h"
#include "testing/Unit22.h"
#include "testing/Unit5.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/PgTestCluster.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestMain.h"
#include "tests/support/TestingCourse.h"
#include "ui_Unit12.h"
#include "ui_Unit13.h"
#include "ui_Unit5.h"
#include <QDir>

namespace {

const QString kOwner = QStringLiteral("teacher");
const QString kOwnerPassword = QStringLiteral("T3acher#pw");
const QString kStation = QStringLiteral("lab");
const QString kStationPassword = QStringLiteral("L4b#pw");

QStringList texts(const std::vector<BoxRecord>& boxes)
{
    QStringList out;
    for (const BoxRecord& b : boxes)
        out << b.text;
    return out;
}

} // namespace

class LabScreensTest : public QObject {
    Q_OBJECT
    std::unique_ptr<PgTestCluster> cluster_;
    QTemporaryDir dir_;
    ServerAddress owner_;
    QString folder_;
    QString oldDir_;

    std::unique_ptr<PgSession> owner() const
    {
        auto s = std::make_unique<PgSession>(owner_);
        s->connect(QString());
        return s;
    }
    QString ownerScalar(const QString& sql, const QVariantList& params = {}) const
    {
        const PgResult r = owner()->exec(sql, params);
        return r.rows() && !r.isNull(0, 0) ? r.text(0, 0) : QString();
    }
    // The letter (0..4) at which the question now served to `login` has its
    // correct text: only the server knows it.
    int rightLetter(const QString& login, int number) const
    {
        return ownerScalar(QStringLiteral("SELECT array_position(v.answers, v.right_one) FROM courseshell_lab.served v "
                                          "JOIN courseshell_lab.session s USING (token) WHERE s.login = $1 AND "
                                          "v.nomer = $2 ORDER BY s.started DESC LIMIT 1"),
                           {login, number})
                   .toInt()
               - 1;
    }
    // A letter whose answer is not the correct text, or the correct one
    // when all five are the same.
    int wrongLetter(TForm13* screen, int right) const
    {
        const QList<QLabel*> labels = answerLabels(screen);
        for (int l = 0; l < 5; ++l)
            if (labels[l]->text() != labels[right]->text())
                return l;
        return right;
    }
    // Answers the 20 questions on screen, the ones in `rightOnes` correctly;
    // the boxes shown, the summary among them.
    std::vector<BoxRecord> takeTest(TForm13* screen, const QString& login, const QList<int>& rightOnes)
    {
        ModalAnswerer boxes;
        boxes.press(QMessageBox::Ok);
        for (int n = 1; n <= 20; ++n) {
            if (!waitForStep(screen) || screen->ui().Label29->text() != QString::number(n))
                qWarning("question %d not on screen (%s)", n, qPrintable(screen->ui().Label29->text()));
            const int right = rightLetter(login, n);
            QTest::mouseClick(answerButtons(screen)[rightOnes.contains(n) ? right : wrongLetter(screen, right)],
                              Qt::LeftButton);
        }
        waitForStep(screen);
        QTest::qWait(50);
        return boxes.boxes();
    }

private slots:
    void initTestCase()
    {
        cluster_ = std::make_unique<PgTestCluster>();
        QVERIFY2(cluster_->running(), qPrintable(cluster_->error()));
        QVERIFY(cluster_->psql(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'").arg(kOwner, kOwnerPassword)));
        QVERIFY(cluster_->psql(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2' CONNECTION LIMIT 40")
                                   .arg(kStation, kStationPassword)));
        QVERIFY(cluster_->psql(QStringLiteral("CREATE DATABASE course OWNER %1").arg(kOwner)));
        owner_.host = cluster_->host();
        owner_.port = cluster_->port();
        owner_.database = QStringLiteral("course");
        owner_.role = kOwner;
        owner_.password = kOwnerPassword;
        owner_.hasPassword = true;

        folder_ = dir_.filePath(QStringLiteral("lab"));
        QDir().mkpath(folder_);
        writeSampleDatabase(QDir(folder_).filePath(QStringLiteral("Base.mdb")));
        QStringList err;
        const int status = runConverter({QStringLiteral("--to-server"), owner_.toUri(), QStringLiteral("--workstations"),
                                         kStation + QLatin1Char(':') + kStationPassword, folder_},
                                        [](const QString&) {}, [&](const QString& l) { err << l; });
        QVERIFY2(status == 0, qPrintable(err.join('\n')));
        owner()->execScript(QStringLiteral("INSERT INTO \"Users\" (\"Login\", \"Password\") VALUES "
                                           "('CHIEFEXAMINER', 'caps'), ('O''Brien', 'pw'), ('Ivanov', 'Secret')"));
        oldDir_ = QDir::currentPath();
        QDir::setCurrent(folder_);
    }
    void cleanupTestCase()
    {
        QDir::setCurrent(oldDir_);
        cluster_.reset();
    }
    void init()
    {
        createScreens();
        waitForStep(screens().Form13);
    }
    void cleanup() { releaseScreens(); }

    // Before anyone signs in the program holds no row of the course: no
    // login, no password, no question, no result.
    void startupReadsNothing()
    {
        QCOMPARE(screens().Form12->users()->recordCount(), 0);
        QCOMPARE(screens().Form14->ADOTable1->recordCount(), 0);
        QCOMPARE(screens().Form22->ADOTable1->recordCount(), 0);
        QCOMPARE(screens().Form13->data().resultsQuery->recordCount(), 0);
        QVERIFY(ownerScalar(QStringLiteral("SELECT count(*) FROM \"Vopros\"")).toInt() > 0);
    }

    // A whole test: the questions the server served, its verdicts on
    // screen, the score it stored in the summary, and the list of the
    // student's own results.
    void wholeTestScoredByTheServer()
    {
        QVERIFY(owner()->exec(QStringLiteral("SELECT courseshell_ws.register('taker', 'pw', '', '', '', '')")).rows());
        // An earlier result of another login, not to be shown.
        owner()->execScript(QStringLiteral("INSERT INTO \"Rezult\" (\"user\", result, datatest) "
                                           "VALUES ('someone', '95', now())"));
        TForm13* screen = signIn(QStringLiteral("taker"), QStringLiteral("pw"));
        QCOMPARE(screen->windowTitle(), QStringLiteral("Тестируется пользователь - taker"));
        QVERIFY(waitForStep(screen));
        QVERIFY(screen->ui().Label23->text().isEmpty());  // no correct answer on the workstation
        const QList<int> rightOnes{1, 2, 3, 5, 8, 13, 20};
        const std::vector<BoxRecord> boxes = takeTest(screen, QStringLiteral("taker"), rightOnes);
        const QString summary =
            summaryMessage(QStringLiteral("7"), 35.0, QLocale::system());
        QCOMPARE(texts(boxes), QStringList{summary});
        QCOMPARE(screen->ui().Label20->text(), QStringLiteral("7"));
        QCOMPARE(screen->ui().Label21->text(), QStringLiteral("13"));
        QCOMPARE(ownerScalar(QStringLiteral("SELECT string_agg(result, ',') FROM \"Rezult\" WHERE \"user\" = 'taker'")),
                 QStringLiteral("35"));
        QCOMPARE(ownerScalar(QStringLiteral("SELECT count(*) FROM \"Otvety\" o JOIN \"Rezult\" r ON r.\"Kod\" = o.rezult "
                                            "WHERE r.\"user\" = 'taker'")),
                 QStringLiteral("20"));
        // The list: the student's own results only, as the file shows it.
        Dataset& list = *screen->data().resultsQuery;
        QVERIFY(screen->ui().DBGrid3->isVisible());
        QCOMPARE(list.recordCount(), 1);
        QCOMPARE(list.value("user").toString(), QStringLiteral("taker"));
        QCOMPARE(list.value("result").toString(), QStringLiteral("35"));
        QVERIFY(list.value("datatest").toDateTime().isValid());
        list.setFiltered(false);
        QCOMPARE(list.recordCount(), 1);
    }

    // Two clicks before the next question: the server counts the question
    // once, and the screen's counters agree with it.
    void secondClickOnAQuestionCountsOnce()
    {
        QVERIFY(owner()->exec(QStringLiteral("SELECT courseshell_ws.register('twice', 'pw', '', '', '', '')")).rows());
        TForm13* screen = signIn(QStringLiteral("twice"), QStringLiteral("pw"));
        QVERIFY(waitForStep(screen));
        const int right = rightLetter(QStringLiteral("twice"), 1);
        screen->BitBtn1Click();
        const QString first = screen->ui().Label22->text();
        screen->BitBtn2Click();
        QCOMPARE(screen->ui().Label22->text(), first);  // the first verdict stands
        QVERIFY(waitForStep(screen));
        QCOMPARE(screen->ui().Label29->text(), QStringLiteral("2"));
        QCOMPARE(screen->ui().Label20->text().toInt() + screen->ui().Label21->text().toInt(), 1);
        QCOMPARE(screen->ui().Label20->text(), QString::number(right == 0 ? 1 : 0));
        QCOMPARE(ownerScalar(QStringLiteral("SELECT t.correct + t.wrong FROM courseshell_lab.test t JOIN "
                                            "courseshell_lab.session s USING (token) WHERE s.login = 'twice'")),
                 QStringLiteral("1"));
    }

    // A session the server ended (idle too long, or restarted) is made
    // again by itself: the test goes on with the same sign-in.
    void endedSessionIsMadeAgain()
    {
        QVERIFY(owner()->exec(QStringLiteral("SELECT courseshell_ws.register('idle', 'pw', '', '', '', '')")).rows());
        TForm13* screen = signIn(QStringLiteral("idle"), QStringLiteral("pw"));
        QVERIFY(waitForStep(screen));
        QVERIFY(cluster_->psql(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                                              "WHERE usename = 'lab'"),
                               QStringLiteral("course")));
        // Ended a moment after it was asked: the next answer comes once it is.
        QVERIFY(QTest::qWaitFor(
            [this] {
                return ownerScalar(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE usename = 'lab'"))
                       == QLatin1String("0");
            },
            10000));
        ModalAnswerer boxes;
        boxes.press(QMessageBox::Ok);
        QTest::mouseClick(answerButtons(screen)[2], Qt::LeftButton);
        QVERIFY(waitForStep(screen));
        QCOMPARE(texts(boxes.boxes()), QStringList());
        QCOMPARE(screen->ui().Label29->text(), QStringLiteral("2"));
    }

    // The administrator's session reads every result, user and question
    // its screens show; a change is refused with a message and changes
    // nothing; the early finish stores the administrator's own result.
    void administratorReadsAndIsRefusedChanges()
    {
        TForm13* screen = signIn(QStringLiteral("Chiefexaminer"), QStringLiteral("Admin2026"));
        QVERIFY(waitForStep(screen));
        Dataset& list = *screen->data().resultsQuery;
        QVERIFY(screen->ui().DBGrid3->isVisible());
        QCOMPARE(QString::number(list.recordCount()), ownerScalar(QStringLiteral("SELECT count(*) FROM \"Rezult\"")));
        screen->BitBtn7Click();
        QCOMPARE(QString::number(screens().Form14->ADOTable1->recordCount()),
                 ownerScalar(QStringLiteral("SELECT count(*) FROM \"Users\"")));
        screen->BitBtn9Click();
        QCOMPARE(QString::number(screens().Form22->ADOTable1->recordCount()),
                 ownerScalar(QStringLiteral("SELECT count(*) FROM \"Vopros\"")));

        const QString before = ownerScalar(QStringLiteral("SELECT string_agg(t::text, ';' ORDER BY courseshell_row) "
                                                          "FROM \"Rezult\" t"));
        ModalAnswerer boxes;
        boxes.press(QMessageBox::Ok);
        guarded([&] {
            list.first();
            list.edit();
            list.setValue("result", QStringLiteral("100"));
            list.post();
        });
        guarded([&] {
            Dataset& users = *screens().Form14->ADOTable1;
            users.first();
            users.remove();
        });
        QCOMPARE(boxes.boxes().size(), size_t(2));
        for (const BoxRecord& b : boxes.boxes())
            QVERIFY2(b.text.contains(QStringLiteral("с консоли преподавателя")), qPrintable(b.text));
        list.cancel();
        QCOMPARE(ownerScalar(QStringLiteral("SELECT string_agg(t::text, ';' ORDER BY courseshell_row) "
                                            "FROM \"Rezult\" t")),
                 before);

        // What reads more than the server shows a workstation says so.
        boxes.clear();
        boxes.press(QMessageBox::Ok);
        guarded([&] { screen->StatisticsClick(); });
        QCOMPARE(boxes.boxes().size(), size_t(1));
        QVERIFY2(boxes.boxes()[0].text.contains(QStringLiteral("на рабочем месте класса недоступно")),
                 qPrintable(boxes.boxes()[0].text));

        boxes.clear();
        boxes.press(QMessageBox::Ok);
        screen->BitBtn14Click();
        QVERIFY(waitForStep(screen));
        QTest::qWait(50);
        QCOMPARE(texts(boxes.boxes()), QStringList{summaryMessage(QStringLiteral("0"), 0.0, QLocale::system())});
        QCOMPARE(ownerScalar(QStringLiteral("SELECT string_agg(result, ',') FROM \"Rezult\" "
                                            "WHERE \"user\" = 'Chiefexaminer'")),
                 QStringLiteral("0"));
    }

    // A student's session shows nothing of the administrator's: the
    // editors, even when reached, read no row.
    void studentSessionReadsNoUsersOrQuestions()
    {
        TForm13* screen = signIn(QStringLiteral("student"), QStringLiteral("student"));
        QVERIFY(waitForStep(screen));
        screen->BitBtn7Click();
        screen->BitBtn9Click();
        QCOMPARE(screens().Form14->ADOTable1->recordCount(), 0);
        QCOMPARE(screens().Form22->ADOTable1->recordCount(), 0);
    }
};

SHELL_TEST_MAIN(LabScreensTest)
#include "tst_labscreens.moc"
