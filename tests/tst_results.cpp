// Completing a test and what follows: the stored result, the summary, the
// results list of each role, the results filter and the administrator tools.
#include "platform/db/Dataset.h"
#include "platform/db/DbConnection.h"
#include "shell/ScreenRegistry.h"
#include "shell/Unit1.h"
#include "testing/TestRun.h"
#include "testing/Unit13.h"
#include "testing/Unit14.h"
#include "testing/Unit22.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestMain.h"
#include "tests/support/TestingCourse.h"
#include "ui_Unit13.h"
#include "platform/dataui/DBGrid.h"
#include "platform/dataui/DBNavigator.h"
#include <QApplication>
#include <QDateTime>
#include <QLineEdit>
#include <QToolButton>
#include <optional>

namespace {

// The administrator's sign-in, used by every test that needs the editable view.
const QString kAdmin = QStringLiteral("Chiefexaminer");
const QString kAdminPassword = QStringLiteral("Admin2026");
// 60 letters, more than the 50 characters the stored user column keeps (see
// studentWithALoginOverFiftySeesAnEmptyView).
const QString kLongLogin = QString(60, QChar(u'д'));

// Reads one value straight from the course database, without going through the form.
QVariant fromFile(const QString& sql) { return scalar(QStringLiteral("Base.mdb"), sql); }

// The results list as "user:result" in list order.
QStringList listed(TForm13* t)
{
    // Rows are read by index, so the list comes out in the dataset's order whatever the current
    // record is.
    Dataset& q = *t->data().resultsQuery;
    QStringList out;
    for (int row = 0; row < q.recordCount(); ++row)
        out << q.valueAt(row, q.fieldIndex("user")).toString() + ":" + q.valueAt(row, q.fieldIndex("result")).toString();
    return out;
}

// The cell's editor, opened as a double click would.
QLineEdit* openCellEditor(DBGrid* grid, int row, int column)
{
    const QModelIndex cell = grid->model()->index(row, column);
    grid->setCurrentIndex(cell);
    // edit() opens the delegate's editor for that cell. findChild then finds it, or returns null
    // if no editor opened, which callers check.
    grid->edit(cell);
    return grid->findChild<QLineEdit*>();
}

// The administrator types 55 over petrov's 45 in the list and presses
// "Перейти"; what the file then holds.
QString storeTypedResult(TForm13* t)
{
    // In the administrator's list (100, 85, 60, 45), row 3 is the 45 row and column 2 is its
    // result.
    QLineEdit* editor = openCellEditor(t->ui().DBGrid3, 3, 2);
    if (!editor)
        return QStringLiteral("no editor");
    typeInto(editor, "55");
    // BitBtn6 is the button the tests call "go". It stores a pending edit and switches the filter.
    QTest::mouseClick(t->ui().BitBtn6, Qt::LeftButton);
    // Reads the result of the newest row, the one with the highest Kod, for that login.
    return fromFile("SELECT result FROM Rezult WHERE user = 'petrov' ORDER BY Kod DESC LIMIT 1").toString();
}

// True only when every part of the question area is shown. questionAreaHidden needs every part
// hidden, so a half-shown area fails both checks.
bool questionAreaVisible(TForm13* t)
{
    auto& u = t->ui();
    return u.Panel1->isVisible() && u.Memo1->isVisible() && u.Panel2->isVisible() && u.BitBtn1->isVisible()
        && u.BitBtn5->isVisible() && u.Label5->isVisible() && u.Label9->isVisible();
}

bool questionAreaHidden(TForm13* t)
{
    auto& u = t->ui();
    return !u.Panel1->isVisible() && !u.Memo1->isVisible() && !u.Panel2->isVisible() && !u.BitBtn1->isVisible()
        && !u.BitBtn5->isVisible() && !u.Label5->isVisible() && !u.Label9->isVisible();
}

} // namespace

class ResultsTest : public QObject {
    Q_OBJECT
    std::optional<TestingCourse> course;
private slots:
    // Runs before each test function and each data row, so every test starts from a fresh course.
    // The course has one extra user with the long login.
    void init() { course.emplace(QString("INSERT INTO Users (Login, Password) VALUES ('%1', 'long');").arg(kLongLogin)); }
    void cleanup() { course.reset(); }

    // clicksPerQuestion answers per question, each right when `right`.
    void completion_data()
    {
        QTest::addColumn<bool>("right");
        QTest::addColumn<int>("clicksPerQuestion");
        // The result as stored in the database. correctCount and shown are the numbers in the
        // summary text.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("correctCount");
        QTest::addColumn<QString>("shown");
        QTest::newRow("20 of 20") << true << 1 << "100" << "20" << "100.00";
        QTest::newRow("none right") << false << 1 << "0" << "0" << "0.00";
        // The file counts every click; the server each question once.
        if (onWorkstation())
            QTest::newRow("each answered twice: counted once") << true << 2 << "100" << "20" << "100.00";
        else
            QTest::newRow("each answered twice: over 100") << true << 2 << "200" << "40" << "200.00";
    }
    void completion()
    {
        QFETCH(bool, right);
        QFETCH(int, clicksPerQuestion);
        QFETCH(QString, stored);
        QFETCH(QString, correctCount);
        QFETCH(QString, shown);
        ModalAnswerer answers;
        bool listedWhenSummaryShown = false;
        TForm13* t = nullptr;
        // The check runs while the summary is open, before Ok is clicked.
        answers.queue([&](QMessageBox* box) {
            // The new row is in the list before the summary is closed, and
            // the question area is still on screen.
            // (On a lab's workstation a student reads only the own three.)
            listedWhenSummaryShown = t->data().resultsQuery->recordCount() == (onWorkstation() ? 3 : 5)
                                     && questionAreaVisible(t);
            box->button(QMessageBox::Ok)->click();
        });
        // Taken one second early, so a stored time that has lost its fractions of a second still
        // falls inside the window.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        t = signIn("student", "student");
        for (int question = 1; question <= 20; ++question) {
            QVERIFY(waitForStep(t));
            QVERIFY(!t->ui().DBGrid3->isVisible());
            // The results list must not be read before the test is completed.
            QVERIFY(!t->data().resultsQuery->rowsRead());  // the history is read once, at the end
            for (int click = 0; click < clicksPerQuestion; ++click)
                QTest::mouseClick(answerButtons(t)[right ? correctLetter(t) : (correctLetter(t) + 1) % 5], Qt::LeftButton);
        }
        QTRY_COMPARE(answers.boxes().size(), size_t(1));
        const BoxRecord& box = answers.boxes()[0];
        QCOMPARE(box.text, "Вы набрали " + correctCount + " правильных ответов, что составляет " + shown
                               + " % от общей успеваемости");
        QCOMPARE(box.caption, QString("Электронный интерактивный учебник"));
        QCOMPARE(box.icon, QMessageBox::NoIcon);
        QCOMPARE(box.buttons, QMessageBox::Ok);
        QVERIFY(listedWhenSummaryShown);

        // The four rows the course starts with, plus the new one.
        QCOMPARE(fromFile("SELECT count(*) FROM Rezult").toInt(), 5);
        QCOMPARE(fromFile("SELECT user || ':' || result FROM Rezult ORDER BY Kod DESC LIMIT 1").toString(),
                 "student:" + stored);
        const QDateTime at = QDateTime::fromString(
            fromFile("SELECT datatest FROM Rezult ORDER BY Kod DESC LIMIT 1").toString(), Qt::ISODate);
        QVERIFY2(at >= before && at <= QDateTime::currentDateTime().addSecs(1), qPrintable(at.toString()));

        // The student's results view: own rows only, best first, read-only.
        auto& u = t->ui();
        QVERIFY(u.DBGrid3->isVisible());
        QVERIFY(u.DBGrid3->isReadOnly());
        QVERIFY(!u.DBNavigator1->isVisible());
        QVERIFY(!u.GroupBox1->isVisible());
        QVERIFY(!u.BitBtn14->isVisible());
        QVERIFY(questionAreaHidden(t));
        QVERIFY(!t->timer().isActive());
        // The new row takes its place by numeric value: 200 comes first, and 0 comes last.
        QStringList expected{"student:85", "student:60", "student:" + stored};
        std::sort(expected.begin(), expected.end(), [](const QString& a, const QString& b) {
            return a.section(':', 1).toInt() > b.section(':', 1).toInt();
        });
        QCOMPARE(listed(t), expected);

        // Closing the form brings back Form1 and drops the connection.
        t->close();
        QVERIFY(screens().Form1->isVisible());
        QVERIFY(!t->data().connection->connected());
    }

    void failedStoreReportsAndAFurtherAnswerCompletes()
    {
        if (onWorkstation())
            QSKIP("on a lab's workstation the server stores a student's test only when the 20th question is answered");
        // Inserts into Rezult now fail with this message, so completing the test cannot be stored.
        QVERIFY(refuseInserts("Base.mdb", "Rezult", "results are closed"));
        ModalAnswerer answers;
        answers.press(QMessageBox::Ok);
        TForm13* t = signIn("student", "student");
        QVERIFY(waitForStep(t));
        // Finishes the test early, as an administrator would. This student needs no resize to
        // reach it.
        t->BitBtn14Click();
        QTRY_COMPARE(answers.boxes().size(), size_t(1));
        QCOMPARE(answers.boxes()[0].icon, QMessageBox::Critical);
        QVERIFY(answers.boxes()[0].text.contains("results are closed"));
        QVERIFY(waitForStep(t));
        QTest::qWait(20);
        // The failure is reported once, and the test stays on screen with the row count unchanged.
        QCOMPARE(answers.boxes().size(), size_t(1));  // reported once
        QVERIFY(questionAreaVisible(t));
        QVERIFY(!t->ui().DBGrid3->isVisible());
        QCOMPARE(fromFile("SELECT count(*) FROM Rezult").toInt(), 4);

        QVERIFY(allowInserts("Base.mdb", "Rezult"));
        // With inserts allowed again, one more answer completes the test and stores it.
        QTest::mouseClick(t->ui().BitBtn1, Qt::LeftButton);
        QTRY_COMPARE(answers.boxes().size(), size_t(2));
        QVERIFY(answers.boxes()[1].text.startsWith("Вы набрали "));
        QCOMPARE(fromFile("SELECT count(*) FROM Rezult").toInt(), 5);
        QVERIFY(t->ui().DBGrid3->isVisible());
    }

    void studentWithALoginOverFiftySeesAnEmptyView()
    {
        if (onWorkstation())
            QSKIP("on a lab's workstation the server stores a student's test only when the 20th question is answered");
        ModalAnswerer answers;
        answers.press(QMessageBox::Ok);
        TForm13* t = signIn(kLongLogin, "long");
        QVERIFY(waitForStep(t));
        t->BitBtn14Click();
        QTRY_COMPARE(answers.boxes().size(), size_t(1));
        // The stored login keeps only its first 50 characters, and the list then holds no rows for
        // the signed-in login.
        QCOMPARE(fromFile("SELECT user FROM Rezult ORDER BY Kod DESC LIMIT 1").toString(), kLongLogin.left(50));
        QVERIFY(t->ui().DBGrid3->isVisible());
        QCOMPARE(listed(t), QStringList());
    }

    void administratorView()
    {
        TForm13* t = signIn(kAdmin, kAdminPassword);
        auto& u = t->ui();
        QCOMPARE(t->windowTitle(), QString("Вы вошли в систему под Администратором"));
        QVERIFY(u.DBGrid3->isVisible());
        QVERIFY(!u.DBGrid3->isReadOnly());
        QVERIFY(u.DBNavigator1->isVisible());
        QVERIFY(u.GroupBox1->isVisible());
        QVERIFY(questionAreaHidden(t));
        QVERIFY(waitForStep(t));
        // isHidden rather than isVisible: the button is not hidden, though it may lie outside the
        // window's visible area until it is resized, as in administratorEarlyFinish.
        QVERIFY(!u.BitBtn14->isHidden());
        // A question is prepared even though the question area stays hidden.
        QCOMPARE(testState().AskedCount, 1);
        QCOMPARE(listed(t), QStringList({"petrov:100", "student:85", "student:60", "petrov:45"}));
    }

    void resultsAreOrderedByNumber()
    {
        // As text, "5" would sort above "100". The expected list shows the results ordered by
        // their numeric value.
        QVERIFY(execute("Base.mdb", "DELETE FROM Rezult; INSERT INTO Rezult (user, result, datatest) VALUES "
                                    "('a', '5', '2026-01-01'), ('b', '100', '2026-01-02'), "
                                    "('c', '65', '2026-01-03'), ('d', '40', '2026-01-04');"));
        TForm13* t = signIn(kAdmin, kAdminPassword);
        QCOMPARE(listed(t), QStringList({"b:100", "c:65", "d:40", "a:5"}));
    }

    void searchTakesEffectWhenTheFilterIsTurnedOn()
    {
        TForm13* t = signIn(kAdmin, kAdminPassword);
        auto& u = t->ui();
        // Each click switches the filter: odd clicks turn it on with the current search text, even
        // clicks turn it off.
        const auto go = [&] { QTest::mouseClick(u.BitBtn6, Qt::LeftButton); };
        go();  // empty search
        QCOMPARE(listed(t), QStringList());
        go();
        QCOMPARE(listed(t).size(), 4);
        typeInto(u.Edit1, "Student");
        go();
        // The search is case-sensitive: "Student" finds none of the "student" rows.
        QCOMPARE(listed(t), QStringList());
        go();
        typeInto(u.Edit1, "student");
        go();
        QCOMPARE(listed(t), QStringList({"student:85", "student:60"}));
        // Turning the filter on moves to the first matching record.
        QCOMPARE(t->data().resultsQuery->recNo(), 0);
        typeInto(u.Edit1, "petrov");
        // Typing alone changes nothing until the filter is turned on again.
        QCOMPARE(listed(t), QStringList({"student:85", "student:60"}));
        go();
        // This click turns the filter off, and the next one applies "petrov".
        QCOMPARE(listed(t).size(), 4);
        go();
        QCOMPARE(listed(t), QStringList({"petrov:100", "petrov:45"}));
    }

    void goStoresAPendingEdit()
    {
        if (onWorkstation())
            QSKIP("on a lab's workstation the list's changes are refused: they are made from the teacher's console (tst_labscreens)");
        TForm13* t = signIn(kAdmin, kAdminPassword);
        Dataset& q = *t->data().resultsQuery;
        q.last();
        q.edit();
        q.setValue("result", "50");
        QTest::mouseClick(t->ui().BitBtn6, Qt::LeftButton);
        // The go button first stores the open edit, so the dataset is back in Browse.
        QCOMPARE(q.state(), Dataset::State::Browse);
        QCOMPARE(fromFile("SELECT result FROM Rezult WHERE user = 'petrov' AND result <> '100'").toString(),
                 QString("50"));
    }

    // "Вставить" on the navigator, then "Перейти" with nothing typed: no
    // empty row reaches the file, and the list shows none.
    void goDropsAnInsertNobodyTypedInto()
    {
        if (onWorkstation())
            QSKIP("on a lab's workstation the list's changes are refused: they are made from the teacher's console (tst_labscreens)");
        TForm13* t = signIn(kAdmin, kAdminPassword);
        Dataset& q = *t->data().resultsQuery;
        const int rows = fromFile("SELECT count(*) FROM Rezult").toInt();
        const int listedBefore = q.recordCount();
        QTest::mouseClick(t->ui().DBNavigator1->button(DBNavigator::Insert), Qt::LeftButton);
        QCOMPARE(q.state(), Dataset::State::Insert);
        // Stores nothing for a row nobody typed into, and cancels the insert.
        QTest::mouseClick(t->ui().BitBtn6, Qt::LeftButton);
        QCOMPARE(q.state(), Dataset::State::Browse);
        QCOMPARE(fromFile("SELECT count(*) FROM Rezult").toInt(), rows);
        QTest::mouseClick(t->ui().BitBtn6, Qt::LeftButton);  // the filter off again: every row
        QCOMPARE(q.recordCount(), listedBefore);
    }

    void goStoresATextTypedIntoTheList()
    {
        if (onWorkstation())
            QSKIP("on a lab's workstation the list's changes are refused: they are made from the teacher's console (tst_labscreens)");
        TForm13* t = signIn(kAdmin, kAdminPassword);
        // The window must be active, or the cell editor gets no keyboard focus.
        QApplication::setActiveWindow(t);
        QVERIFY(QTest::qWaitForWindowActive(t));
        QCOMPARE(storeTypedResult(t), QString("55"));
    }

    // A date the field refuses is reported once the grid is done with the
    // cell editor: a box inside the editor's commit would run an event loop
    // that may delete the editor the toolkit goes on using afterwards.
    void refusedCellIsReportedAfterItsEditorCloses()
    {
        if (onWorkstation())
            QSKIP("on a lab's workstation the list's changes are refused: they are made from the teacher's console (tst_labscreens)");
        TForm13* t = signIn(kAdmin, kAdminPassword);
        DBGrid* grid = t->ui().DBGrid3;
        QApplication::setActiveWindow(t);
        QVERIFY(QTest::qWaitForWindowActive(t));
        ModalAnswerer answers;
        int boxesWhenClosed = -1;
        // Records how many boxes exist at the moment the editor closes. It must be 0, so the
        // report comes only after the editor is gone.
        connect(grid->itemDelegate(), &QAbstractItemDelegate::closeEditor, grid,
                [&] { boxesWhenClosed = int(answers.boxes().size()); });
        const QString before = grid->model()->index(0, 1).data().toString();
        QLineEdit* editor = openCellEditor(grid, 0, 1);  // the date
        QVERIFY(editor);
        typeInto(editor, "не дата");
        // Moving the focus to Edit1 makes the grid commit the editor.
        QTest::mouseClick(t->ui().Edit1, Qt::LeftButton);  // the editor loses the focus
        QCOMPARE(boxesWhenClosed, 0);
        QTRY_COMPARE(answers.boxes().size(), size_t(1));
        QCOMPARE(answers.boxes()[0].icon, QMessageBox::Critical);
        // The refused text is not kept: the cell shows its old date.
        QCOMPARE(grid->model()->index(0, 1).data().toString(), before);
        // The grid goes on: the next edit is stored.
        QCOMPARE(storeTypedResult(t), QString("55"));
    }

    void administratorEarlyFinish()
    {
        ModalAnswerer answers;
        answers.press(QMessageBox::Ok);
        TForm13* t = signIn(kAdmin, kAdminPassword);
        auto& u = t->ui();
        QVERIFY(waitForStep(t));
        // At 900 pixels high, BitBtn14 is on screen and can be clicked.
        t->resize(t->width(), 900);
        QVERIFY(u.BitBtn14->isVisible());
        QTest::mouseClick(u.BitBtn14, Qt::LeftButton);
        QTRY_COMPARE(answers.boxes().size(), size_t(1));
        QCOMPARE(answers.boxes()[0].text,
                 QString("Вы набрали 0 правильных ответов, что составляет 0.00 % от общей успеваемости"));
        QCOMPARE(fromFile("SELECT user || ':' || result FROM Rezult ORDER BY Kod DESC LIMIT 1").toString(),
                 QString("Chiefexaminer:0"));
        QVERIFY(u.DBGrid3->isReadOnly());
        QVERIFY(!u.GroupBox1->isVisible());
        QVERIFY(!u.BitBtn14->isVisible());
        // After the summary the filter is on with an empty search, so the list stays empty.
        QVERIFY(t->data().resultsQuery->filtered());
        QCOMPARE(listed(t), QStringList());  // the search field is empty
    }

    void resultThatIsNoNumberKeepsTheDeclaredLayout_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::newRow("student") << "student" << "student";
        QTest::newRow("administrator") << kAdmin << kAdminPassword;
    }
    void resultThatIsNoNumberKeepsTheDeclaredLayout()
    {
        QFETCH(QString, login);
        QFETCH(QString, password);
        // The signed-in login's own row: on a lab's workstation a student
        // reads no other.
        QVERIFY(execute("Base.mdb", QString("INSERT INTO Rezult (user, result, datatest) VALUES ('%1', 'много', "
                                            "'2026-01-01');").arg(login)));
        ModalAnswerer answers;
        answers.press(QMessageBox::Ok);
        // Two answers are queued: one box comes when the form is created, the other when it is
        // shown.
        answers.press(QMessageBox::Ok);
        TForm13* t = signIn(login, password);
        QVERIFY(t != nullptr && t->isVisible());
        QTRY_COMPARE(answers.boxes().size(), size_t(2));  // creation, then showing
        for (const BoxRecord& box : answers.boxes()) {
            QCOMPARE(box.icon, QMessageBox::Critical);
            QVERIFY2(box.text.contains("«много» не является числом"), qPrintable(box.text));
        }
        // The failed list stays closed, and the form keeps the question area instead of the
        // results.
        QVERIFY(!t->data().resultsQuery->active());
        auto& u = t->ui();
        QVERIFY(questionAreaVisible(t));
        QVERIFY(!u.DBGrid3->isVisible());
        QVERIFY(!u.DBNavigator1->isVisible());
        QVERIFY(!u.GroupBox1->isVisible());
    }

    void administratorTools()
    {
        TForm13* t = signIn(kAdmin, kAdminPassword);
        auto& u = t->ui();
        QTest::mouseClick(u.BitBtn7, Qt::LeftButton);
        QVERIFY(screenByEntry("Form14")->isVisible());
        QTest::mouseClick(u.BitBtn9, Qt::LeftButton);
        QVERIFY(screenByEntry("Form22")->isVisible());
        // The second click on BitBtn7 finds Form14 already open and leaves it as it is.
        QTest::mouseClick(u.BitBtn7, Qt::LeftButton);  // already open: nothing changes
        QVERIFY(screenByEntry("Form14")->isVisible());
        // BitBtn8 closes the form and its connection, goes back to Form1, and leaves the tool
        // screens it opened on screen.
        QTest::mouseClick(u.BitBtn8, Qt::LeftButton);
        QVERIFY(!t->isVisible());
        QVERIFY(!t->data().connection->connected());
        QVERIFY(screens().Form1->isVisible());
        QVERIFY(screenByEntry("Form14")->isVisible());
        QVERIFY(screenByEntry("Form22")->isVisible());
    }
};

SHELL_TEST_MAIN(ResultsTest)
#include "tst_results.moc"
