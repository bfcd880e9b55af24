// The main menu's own behaviour: the "Тестирование" hit test, the exit
// confirmation and the hover sound.
#include "shell/ScreenRegistry.h"
#include "shell/Unit1.h"
#include "testing/Unit5.h"
#include "ui_Unit1.h"
#include "tests/support/CourseFolder.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/TestMain.h"
#include <QApplication>
#include <QCloseEvent>

namespace {
// Both helpers look the form up in the registry on every call, because init and cleanup create and
// release the screens around each test function, so a pointer kept from an earlier test could
// point at a released form.
TForm1* form1() { return screens().Form1; }
Ui::TForm1& menu() { return form1()->ui(); }
}

// QTest runs these private slots in the order they are declared, which is why the test that ends
// the program comes last.
class MainMenuTest : public QObject {
    Q_OBJECT
private slots:
    // QTest calls init and cleanup around every data row as well, so each row starts with a
    // visible menu and a hidden Form5.
    void init() { createScreens(); }
    void cleanup() { releaseScreens(); }

    // Press at `press` with `button`, release at `release`, both in the
    // label's own coordinates.
    void hitTest_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QPoint>("press");
        QTest::addColumn<QPoint>("release");
        QTest::addColumn<bool>("opens");
        // The buttons are kept as plain ints so they fit the int column, and they are cast back to
        // Qt::MouseButton in hitTest.
        const int L = Qt::LeftButton, R = Qt::RightButton, M = Qt::MiddleButton;
        // The release is accepted inside a fixed rectangle of x 1..192 and y 1..48 in the label's
        // own coordinates, not inside the label's actual bounds. So (150, 40) opens the screen
        // even though it lies off the label, while x 0 or 193 and y 0 or 49 do not.
        QTest::newRow("inside the label") << L << QPoint(5, 5) << QPoint(50, 10) << true;
        QTest::newRow("released 150,40 outside") << L << QPoint(5, 5) << QPoint(150, 40) << true;
        QTest::newRow("corner 1,1") << L << QPoint(5, 5) << QPoint(1, 1) << true;
        QTest::newRow("corner 192,48") << L << QPoint(5, 5) << QPoint(192, 48) << true;
        QTest::newRow("X = 0") << L << QPoint(5, 5) << QPoint(0, 10) << false;
        QTest::newRow("Y = 0 (top row)") << L << QPoint(5, 5) << QPoint(10, 0) << false;
        QTest::newRow("X = 193") << L << QPoint(5, 5) << QPoint(193, 10) << false;
        QTest::newRow("Y = 49") << L << QPoint(5, 5) << QPoint(10, 49) << false;
        QTest::newRow("left of the label") << L << QPoint(5, 5) << QPoint(-3, 10) << false;
        QTest::newRow("far away") << L << QPoint(5, 5) << QPoint(400, 300) << false;
        QTest::newRow("right button over the label") << R << QPoint(5, 5) << QPoint(20, 10) << true;
        QTest::newRow("middle button over the label") << M << QPoint(5, 5) << QPoint(20, 10) << true;
        // The top row y = 0 is refused whatever the button, just as it is for the left button.
        QTest::newRow("right button on the top row") << R << QPoint(5, 5) << QPoint(20, 0) << false;
        // Only a left press keeps the pointer on the label until release.
        QTest::newRow("right button released outside") << R << QPoint(5, 5) << QPoint(150, 40) << false;
    }
    // Press and release are sent separately, not as a click, so that the two points can differ.
    void hitTest()
    {
        QFETCH(int, button);
        QFETCH(QPoint, press);
        QFETCH(QPoint, release);
        QFETCH(bool, opens);
        QWidget* label = menu().Label10;
        QTest::mousePress(label, Qt::MouseButton(button), {}, press);
        QTest::mouseRelease(label, Qt::MouseButton(button), {}, release);
        // Opening the testing screen and hiding the menu are checked together: a row that opens
        // must do both, and a row that fails must do neither.
        QCOMPARE(screenByEntry("Form5")->isVisible(), opens);
        QCOMPARE(form1()->isVisible(), !opens);
    }

    // Every menu label keeps the corner of its layout, whatever width the
    // installed font gives its text.
    void labelsKeepTheirLayoutCorner_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QPoint>("corner");
        const std::pair<const char*, QPoint> layout[] = {
            {"btnUchebnik", {559, 134}}, {"Label1", {567, 166}}, {"Label2", {549, 198}}, {"Label4", {739, 463}},
            {"Label9", {535, 263}},      {"Label5", {509, 232}}, {"Label6", {581, 296}}, {"Label7", {525, 328}},
            {"Label8", {557, 392}},      {"Label3", {561, 423}}, {"Label10", {541, 360}}};
        // Each label name becomes both the row's tag and its data.
        for (const auto& [name, corner] : layout)
            QTest::newRow(name) << QString(name) << corner;
    }
    void labelsKeepTheirLayoutCorner()
    {
        QFETCH(QString, name);
        QFETCH(QPoint, corner);
        // The label is found by its object name, so a renamed widget fails QVERIFY instead of
        // crashing.
        auto* label = form1()->findChild<QWidget*>(name);
        QVERIFY(label);
        QCOMPARE(label->pos(), corner);
        // The label may be at most two pixels narrower than its size hint, so an installed font
        // can't clip its text by more than that.
        QVERIFY(label->width() >= label->sizeHint().width() - 2);
    }

    // The hit test's edges in the window's own pixels: the accepted area
    // runs from one pixel right of and below the layout's corner of the
    // label (541, 360) to 192 and 48 pixels from it.
    void hitTestEdgesInTheWindow_data()
    {
        QTest::addColumn<QPoint>("release");
        QTest::addColumn<bool>("opens");
        QTest::newRow("left edge x = 541") << QPoint(541, 370) << false;
        QTest::newRow("first column x = 542") << QPoint(542, 370) << true;
        QTest::newRow("last column x = 733") << QPoint(733, 370) << true;
        QTest::newRow("past it x = 734") << QPoint(734, 370) << false;
        QTest::newRow("top edge y = 360") << QPoint(600, 360) << false;
        QTest::newRow("first row y = 361") << QPoint(600, 361) << true;
        QTest::newRow("last row y = 408") << QPoint(600, 408) << true;
        QTest::newRow("past it y = 409") << QPoint(600, 409) << false;
    }
    void hitTestEdgesInTheWindow()
    {
        QFETCH(QPoint, release);
        QFETCH(bool, opens);
        QWidget* label = menu().Label10;
        QTest::mousePress(label, Qt::LeftButton, {}, QPoint(5, 5));
        // mapFrom turns the window point into label coordinates using the corner that
        // labelsKeepTheirLayoutCorner pins at (541, 360). For example, x 542 becomes 1, the first
        // accepted column, and x 734 becomes 193, which is refused.
        QTest::mouseRelease(label, Qt::LeftButton, {}, label->mapFrom(form1(), release));
        QCOMPARE(screenByEntry("Form5")->isVisible(), opens);
    }

    void exitBoxLooksAsItShould()
    {
        ModalAnswerer answers;
        // Cancel is queued before Label4 is clicked, so that the answerer has a reply ready when
        // the box appears.
        answers.press(QMessageBox::Cancel);
        QTest::mouseClick(menu().Label4, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(answers.boxes().size(), size_t(1));
        const BoxRecord& box = answers.boxes()[0];
        QCOMPARE(box.caption, QString("Выход"));
        QCOMPARE(box.text, QString("Вы действительно хотите выйти?"));
        QCOMPARE(box.icon, QMessageBox::Information);
        QCOMPARE(box.buttons, QMessageBox::Ok | QMessageBox::Cancel);
        QCOMPARE(box.defaultButton, QMessageBox::Cancel);
        // Answering Cancel must leave the menu running; exiting() stays false.
        QVERIFY(!form1()->exiting());
    }

    void enterEscAndCloseBoxAnswerCancel_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("Esc") << int(Qt::Key_Escape);
        // A key of 0 marks the row that closes the box by its title-bar button instead of by a
        // key.
        QTest::newRow("close box") << 0;
    }
    void enterEscAndCloseBoxAnswerCancel()
    {
        QFETCH(int, key);
        ModalAnswerer answers;
        // Enter counts as Cancel because Cancel is the box's default button, as
        // exitBoxLooksAsItShould asserts. Esc and the close box count as Cancel too, so none of
        // the three may end the program.
        if (key)
            answers.key(key);
        else
            answers.queue([](QMessageBox* box) { box->close(); });
        QTest::mouseClick(menu().Label4, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(answers.boxes().size(), size_t(1));
        QVERIFY(!form1()->exiting());
        QVERIFY(form1()->isVisible());
    }

    void exitReleaseAnywhereAfterDrag()
    {
        ModalAnswerer answers;
        answers.press(QMessageBox::Cancel);
        QTest::mousePress(menu().Label4, Qt::LeftButton, {}, QPoint(5, 5));
        // Unlike Label10, the exit label asks its question even when the button is released far
        // outside it after a press on it.
        QTest::mouseRelease(menu().Label4, Qt::LeftButton, {}, QPoint(-300, -200));
        QCOMPARE(answers.boxes().size(), size_t(1));
    }

    void closeBoxThenCancelKeepsTheMenuUsable()
    {
        ModalAnswerer answers;
        answers.press(QMessageBox::Cancel);
        // A window close with Cancel queued is refused, and the later click on Label1 proves that
        // the menu still reacts to input after the refusal.
        form1()->close();
        QVERIFY(form1()->isVisible());
        QTest::mouseClick(menu().Label1, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(screenByEntry("Form8")->isVisible());
    }

    void closeWhileHiddenShowsTheMenuAgainOnCancel()
    {
        ModalAnswerer answers;
        answers.press(QMessageBox::Cancel);
        // Clicking Label1 hides the menu and shows Form8, so the close request below reaches a
        // hidden menu.
        QTest::mouseClick(menu().Label1, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(!form1()->isVisible());
        // A close request addressed to the program while another screen is in use.
        QCloseEvent request;
        QApplication::sendEvent(form1(), &request);
        // A QCloseEvent starts out accepted, so isAccepted() being false means the menu ignored
        // the request. Cancelling then shows the menu again without hiding Form8.
        QVERIFY(!request.isAccepted());
        QCOMPARE(answers.boxes().size(), size_t(1));
        QVERIFY(form1()->isVisible());
        QVERIFY(screenByEntry("Form8")->isVisible());
    }

    void hoverPlaysOverStripsOnly()
    {
        CourseFolder folder;
        folder.writeSound("Audio/movve.wav");
        form1()->activateWindow();
        // Counts are measured from this value, so only the moves made below are counted.
        const int before = form1()->hoverCalls();
        // Over the syllabus strip, right of its label.
        QWidget* strip = menu().Image2;
        QTest::mouseMove(strip, QPoint(strip->width() - 5, strip->height() / 2));
        // QTRY_COMPARE waits for the count, since the hover handler may run after mouseMove
        // returns.
        QTRY_COMPARE(form1()->hoverCalls(), before + 1);
        QCOMPARE(form1()->lastHoverOutcome(), AsyncSound::Outcome::Played);
        // Over the label lying on the same strip.
        QWidget* label = menu().btnUchebnik;
        QTest::mouseMove(label, label->rect().center());
        QTest::mouseMove(label, label->rect().center() + QPoint(2, 1));
        // Two moves over the label that lies on the strip leave the count at before + 1, so the
        // label itself plays nothing.
        QCOMPARE(form1()->hoverCalls(), before + 1);
        // The exit strip plays too.
        QWidget* exitStrip = menu().Image11;
        QTest::mouseMove(exitStrip, QPoint(2, 2));
        QTRY_COMPARE(form1()->hoverCalls(), before + 2);
    }

    void aThousandMovesAllPlay()
    {
        CourseFolder folder;
        folder.writeSound("Audio/movve.wav");
        for (int i = 0; i < 1000; ++i)
            form1()->ImageMouseMove(QPoint(i % 200, 3));
        QCOMPARE(form1()->hoverCalls(), 1000);
        QCOMPARE(form1()->lastHoverOutcome(), AsyncSound::Outcome::Played);
    }

    void missingSoundGivesTheAlert()
    {
        CourseFolder folder;  // no Audio folder
        form1()->ImageMouseMove(QPoint(1, 1));
        // With no sound file the alert comes on the first move, with no waiting.
        QCOMPARE(form1()->lastHoverOutcome(), AsyncSound::Outcome::Alert);
    }

    // A sound file that is there but cannot be played gives the alert from
    // the first move on, once the file has been read, and at once after; a
    // playable one gives none.
    void alertForAnUnplayableSoundFromTheFirstMove_data()
    {
        QTest::addColumn<bool>("playable");
        QTest::newRow("not a sound") << false;
        QTest::newRow("a sound") << true;
    }
    void alertForAnUnplayableSoundFromTheFirstMove()
    {
        QFETCH(bool, playable);
        CourseFolder folder;
        if (playable)
            folder.writeSound("Audio/movve.wav");
        else
            folder.write("Audio/movve.wav", "RIFFxxxxWAVEnot a sound at all");
        form1()->ImageMouseMove(QPoint(1, 1));
        QCOMPARE(form1()->lastHoverOutcome(), AsyncSound::Outcome::Played);  // the file is still being read
        if (playable)
            QTest::qWait(300);
        QTRY_COMPARE(form1()->hoverAlerts(), playable ? 0 : 1);
        form1()->ImageMouseMove(QPoint(2, 1));
        // Once the file has been read, the second move raises the alert at once, taking the count
        // from 1 to 2 with no waiting.
        QCOMPARE(form1()->hoverAlerts(), playable ? 0 : 2);
        QCOMPARE(form1()->lastHoverOutcome(), playable ? AsyncSound::Outcome::Played : AsyncSound::Outcome::Alert);
    }

    // Last: once the program has been told to end, no later event loop runs.
    void cancelSeveralTimesThenOkEndsOnce()
    {
        ModalAnswerer answers;
        for (int i = 0; i < 3; ++i)
            answers.press(QMessageBox::Cancel);
        // The answers are used in order: one Cancel for each of the three closes, then Ok for the
        // click.
        answers.press(QMessageBox::Ok);
        for (int i = 0; i < 3; ++i) {
            form1()->close();
            QVERIFY(!form1()->exiting());
            QVERIFY(form1()->isVisible());
        }
        QTest::mouseClick(menu().Label4, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(form1()->exiting());
        // Ending the program asks nothing more, whatever closes the window.
        form1()->close();
        // Four boxes: three from the closes and one from the click, with none added by the final
        // close.
        QCOMPARE(answers.boxes().size(), size_t(4));
    }
};

SHELL_TEST_MAIN(MainMenuTest)
#include "tst_mainmenu.moc"
