// A test run on the testing screen, driven through its buttons: the
// deferred step, the answer arrangements, judging, the counters and the
// early finish.
#include "shell/ScreenRegistry.h"
#include "shell/Unit1.h"
#include "testing/TestRun.h"
#include "testing/Unit13.h"
#include "testing/Unit22.h"
#include "platform/db/Dataset.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestMain.h"
#include "tests/support/TestingCourse.h"
#include "ui_Unit13.h"
#include <optional>

namespace {

// Draws of the testing module: question codes 1, 2, 3, ... in turn, so a
// test's row is 1 to 23; arrangements from `arrangements`, then arrangement 1.
struct FixedDraws {
    // Arrangement numbers, 1 to 5, handed out in order. Once they are used up, every further
    // arrangement draw gets 0.
    QList<int> arrangements;
    // The value returned for any draw whose range is not 5. It grows by one per such draw, so
    // those draws return 0, 1, 2 and so on.
    int nextCode = 0;
    qsizetype usedArrangements = 0;
    // The source receives the range n of each draw. A range of 5 is treated as an arrangement draw
    // and returns the listed number minus one; any other range is a question-code draw. For
    // example, arrangements {4} gives 3 on the first range-5 draw and 0 on every later one.
    void install()
    {
        // The lambda captures this, so the object must stay at one address while it is installed.
        // draws is an optional emplaced in place, and cleanup resets it only after the course.
        testingRandom::setSource([this](int n) {
            if (n == 5)
                return usedArrangements < arrangements.size() ? arrangements[usedArrangements++] - 1 : 0;
            return nextCode++;
        });
    }
    // Clearing the source here keeps the lambda from being called after this object is gone.
    ~FixedDraws() { testingRandom::setSource({}); }
};

// Reads one column of one question row straight from the bank table, so the expectations follow
// the fixture data instead of being written out.
QString bank(int code, const QString& field)
{
    return scalar("Base.mdb", QString("SELECT %1 FROM Vopros WHERE code = %2").arg(field).arg(code)).toString();
}

void press(TForm13* t, int letter)
{
    // The answer buttons are indexed 0 to 4 for the letters A to E.
    QTest::mouseClick(answerButtons(t)[letter], Qt::LeftButton);
}

} // namespace

class TestScreenTest : public QObject {
    Q_OBJECT
    std::optional<TestingCourse> course;
    std::optional<FixedDraws> draws;
private slots:
    // The draws are installed before the course is made, so any draw during course setup already
    // goes through the fixed source. nextCode is then reset, so the sign-in's draws start again
    // from 0.
    void init()
    {
        draws.emplace();
        draws->install();
        course.emplace();
        draws->nextCode = 0;  // the sign-in's row: 1, 2, ..., 23
    }
    void cleanup()
    {
        course.reset();
        draws.reset();
    }

    void creationResetsTheStateAndFirstStepShowsQuestionOne()
    {
        // The screen created at startup has no active step timer, and the state it leaves behind
        // shows AskedCount at 1.
        QVERIFY(!screens().Form13->timer().isActive());  // the start-up instance's invisible step
        QCOMPARE(testState().AskedCount, 1);
        // The counters are set to non-zero values so the asserts after signIn prove that the new
        // run zeroes them.
        testState().CorrectCount = 7;
        testState().WrongCount = 3;
        TForm13* t = signIn("student", "student");
        QCOMPARE(testState().AskedCount, 0);
        QCOMPARE(testState().CorrectCount, 0);
        QCOMPARE(testState().WrongCount, 0);
        // CurrentCode is 1 before the first step and 2 after it: the step shows the question at
        // the current code, then advances the code by one.
        QCOMPARE(testState().CurrentCode, 1);
        QVERIFY(t->timer().isActive());
        QVERIFY(waitForStep(t));
        auto& u = t->ui();
        QCOMPARE(u.Label29->text(), QString("1"));
        QCOMPARE(u.Label22->text(), QString());
        QCOMPARE(u.Memo1->toPlainText(), bank(1, "Tekst"));
        QCOMPARE(u.Label23->text(), bank(1, "ans1"));
        QCOMPARE(testState().CurrentCode, 2);
        // Each button carries only a single letter. The answer texts are shown in the labels.
        for (QPushButton* b : answerButtons(t))
            QCOMPARE(b->text().size(), 1);
        QVERIFY(u.Memo1->isVisible());
        QVERIFY(u.BitBtn5->isVisible());
        QVERIFY(!u.BitBtn14->isVisible());
    }

    void arrangements_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("correctAt");
        QTest::newRow("1: A") << 1 << 0;
        QTest::newRow("2: D") << 2 << 3;
        QTest::newRow("3: E") << 3 << 4;
        QTest::newRow("4: C") << 4 << 2;
        QTest::newRow("5: B") << 5 << 1;
    }
    void arrangements()
    {
        QFETCH(int, number);
        QFETCH(int, correctAt);
        // Two copies, so the first two questions both use the chosen arrangement. Any later
        // question falls back to 0 from the source.
        draws->arrangements = {number, number};
        TForm13* t = signIn("student", "student");
        QVERIFY(waitForStep(t));
        Answers answers;
        for (int i = 0; i < 5; ++i)
            answers[i] = bank(1, QString("ans%1").arg(i + 1));
        // The expected order comes from the module's own arrange, not from a hand-written order.
        // correctAt is the index where the first bank answer lands, and pressing it is judged
        // Верно.
        const Answers shown = arrange(answers, number);
        for (int i = 0; i < 5; ++i)
            QCOMPARE(answerLabels(t)[i]->text(), shown[i]);
        QCOMPARE(t->ui().Label12->text(), QString::number(number));
        // Whichever arrangement the label shows, the state field reads 0 at this point.
        QCOMPARE(testState().ArrangementNumber, 0);

        press(t, correctAt);
        QCOMPARE(t->ui().Label22->text(), QString("Верно"));
        QVERIFY(waitForStep(t));
        QCOMPARE(t->ui().Label29->text(), QString("2"));
        QCOMPARE(t->ui().Label22->text(), QString("Верно"));  // kept while question 2 is on screen
        // (correctAt + 1) % 5 is always a wrong letter; for example, E at index 4 wraps round to A
        // at index 0.
        press(t, (correctAt + 1) % 5);
        QCOMPARE(t->ui().Label22->text(), QString("Неверно"));
        QVERIFY(waitForStep(t));
        // One right and one wrong answer: Label20 counts right answers and Label21 wrong ones, as
        // the later tests confirm with 2 and 1, and with 10.
        QCOMPARE(t->ui().Label20->text(), QString("1"));
        QCOMPARE(t->ui().Label21->text(), QString("1"));
    }

    // All three presses land before the deferred step runs. Each press is judged and counted, two
    // right and one wrong, yet only one step follows and it moves to question 2.
    void twoClicksBeforeTheTickCountTwiceAndAdvanceOnce()
    {
        TForm13* t = signIn("student", "student");
        QVERIFY(waitForStep(t));
        const int right = correctLetter(t);
        press(t, right);
        press(t, right);
        press(t, (right + 2) % 5);
        QCOMPARE(t->ui().Label22->text(), QString("Неверно"));
        QVERIFY(waitForStep(t));
        QCOMPARE(t->ui().Label29->text(), QString("2"));
        QCOMPARE(t->ui().Label20->text(), QString("2"));
        QCOMPARE(t->ui().Label21->text(), QString("1"));
    }

    void twentiethAnswerCompletesTheTest()
    {
        // Presses Ok on each message box, so the result box does not block the test.
        ModalAnswerer answers;
        answers.press(QMessageBox::Ok);
        TForm13* t = signIn("student", "student");
        for (int question = 1; question <= 20; ++question) {
            QVERIFY(waitForStep(t));
            QCOMPARE(t->ui().Label29->text(), QString::number(question));
            QCOMPARE(answers.boxes().size(), size_t(0));
            // Odd questions are answered right and even ones wrong, which gives the 10 right
            // answers expected below.
            press(t, question % 2 ? correctLetter(t) : (correctLetter(t) + 1) % 5);
        }
        QCOMPARE(testState().CurrentCode, 21);  // cell 20, never asked
        // QTRY is used because the result box comes from the step after the last answer, not from
        // within press.
        QTRY_COMPARE(answers.boxes().size(), size_t(1));
        QVERIFY(waitForStep(t));
        QCOMPARE(testState().AskedCount, 20);
        QCOMPARE(t->ui().Label29->text(), QString("20"));
        QCOMPARE(t->ui().Label20->text(), QString("10"));
        QCOMPARE(answers.boxes()[0].text.left(14), QString("Вы набрали 10 "));
        // A short wait, then a recount, shows the finish raises its box only once.
        QTest::qWait(20);
        QCOMPARE(answers.boxes().size(), size_t(1));
    }

    // After three right answers, BitBtn14Click finishes the run as if all twenty had been asked.
    // That gives 3 of 20, so the box shows 15.00 % and the newest Rezult row by Kod stores 15.
    void earlyFinishCountsTwenty()
    {
        ModalAnswerer answers;
        answers.press(QMessageBox::Ok);
        TForm13* t = signIn("student", "student");
        for (int question = 1; question <= 3; ++question) {
            QVERIFY(waitForStep(t));
            press(t, correctLetter(t));
        }
        QVERIFY(waitForStep(t));
        t->BitBtn14Click();
        QCOMPARE(testState().AskedCount, 20);
        QTRY_COMPARE(answers.boxes().size(), size_t(1));
        QVERIFY(answers.boxes()[0].text.contains("что составляет 15.00 %"));
        QCOMPARE(scalar("Base.mdb", "SELECT result FROM Rezult ORDER BY Kod DESC LIMIT 1").toString(), QString("15"));
    }

    // With question 1 deleted, its code is still drawn. The screen shows an empty text and empty
    // answers, and any letter, here E, is judged right.
    void codeWithoutQuestionIsEmptyAndJudgedRight()
    {
        QVERIFY(execute("Base.mdb", "DELETE FROM Vopros WHERE code = 1;"));
        TForm13* t = signIn("student", "student");
        QVERIFY(waitForStep(t));
        QCOMPARE(t->ui().Memo1->toPlainText(), QString());
        QCOMPARE(t->ui().Label23->text(), QString());
        for (QLabel* label : answerLabels(t))
            QCOMPARE(label->text(), QString());
        press(t, 4);
        QCOMPARE(t->ui().Label22->text(), QString("Верно"));
        QVERIFY(waitForStep(t));
        QCOMPARE(t->ui().Memo1->toPlainText(), bank(2, "Tekst"));
    }

    // A JavaScript course asks about tags: an answer "<script src=...>" is
    // shown as typed, never drawn as markup (or as nothing).
    void answersWithMarkupAreShownAsTyped()
    {
        // Every answer of question 1 becomes markup or an entity. The labels must keep these
        // characters as text instead of drawing them.
        QVERIFY(execute("Base.mdb", "UPDATE Vopros SET ans1 = '<script src=\"app.js\"></script>', "
                                    "ans2 = '<b>жирный</b>', ans3 = 'тег <body>', ans4 = '&amp; &lt;', "
                                    "ans5 = '<style>p{}</style>' WHERE code = 1;"));
        TForm13* t = signIn("student", "student");
        QVERIFY(waitForStep(t));
        for (QLabel* label : answerLabels(t)) {
            // A label measured as rich text would be narrower than its typed characters need, so
            // this check catches text that was drawn as markup.
            QVERIFY2(label->width() >= label->fontMetrics().horizontalAdvance(label->text()), qPrintable(label->text()));
            QCOMPARE(label->textFormat(), Qt::PlainText);
        }
        press(t, correctLetter(t));
        QCOMPARE(t->ui().Label22->text(), QString("Верно"));
    }

    void questionEditedInTheBankIsAskedByTheNextTest()
    {
        // The first run is closed before the edit, so the bank editor's dataset is the only open
        // writer.
        TForm13* first = signIn("student", "student");
        QVERIFY(waitForStep(first));
        first->close();
        // The administrator edits question 1 through the question bank editor.
        Dataset& bankEditor = *screens().Form22->ADOTable1;
        // The editor's first row has to be code 1, the question the next run shows first.
        bankEditor.first();
        QCOMPARE(bankEditor.value("code").toInt(), 1);
        bankEditor.edit();
        bankEditor.setValue("Tekst", "Новый текст вопроса");
        bankEditor.setValue("ans1", "Новый ответ");
        bankEditor.post();
        // Resetting nextCode makes the second run's first draw land on code 1 again.
        draws->nextCode = 0;
        TForm13* second = signIn("student", "student");
        QVERIFY(waitForStep(second));
        QCOMPARE(second->ui().Memo1->toPlainText(), QString("Новый текст вопроса"));
        QCOMPARE(second->ui().Label23->text(), QString("Новый ответ"));
    }

    void closingMidTestStoresNothing()
    {
        const int before = scalar("Base.mdb", "SELECT count(*) FROM Rezult").toInt();
        TForm13* t = signIn("student", "student");
        for (int question = 1; question <= 3; ++question) {
            QVERIFY(waitForStep(t));
            press(t, correctLetter(t));
        }
        // Closing partway through must stop the step timer, bring back the main menu, drop the
        // run's connection and leave the Rezult row count unchanged.
        t->close();
        QVERIFY(!t->isVisible());
        QVERIFY(!t->timer().isActive());
        QVERIFY(screens().Form1->isVisible());
        QVERIFY(!t->data().connection->connected());
        QCOMPARE(scalar("Base.mdb", "SELECT count(*) FROM Rezult").toInt(), before);
    }
};

SHELL_TEST_MAIN(TestScreenTest)
#include "tst_testscreen.moc"
