// The data-aware controls on the screens that own them: the users table
// editor, the question bank editor, and the declarations of each screen's
// datasets.
#include "platform/dataui/DBGrid.h"
#include "platform/dataui/DBNavigator.h"
#include "platform/dataui/DBText.h"
#include "testing/CourseDatabase.h"
#include "testing/Unit14.h"
#include "testing/Unit22.h"
#include "ui_Unit14.h"
#include "ui_Unit22.h"
#include "tests/support/CourseFolder.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestMain.h"
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QToolButton>

namespace {

// Types `text` into a cell through its editor and leaves the editor open.
QLineEdit* typeInto(DBGrid* grid, int row, int column, const QString& text)
{
    // The cell is made current before its editor is opened, so the edit starts on the row the grid
    // treats as current; the editor is then looked up as the line edit inside the viewport.
    const QModelIndex index = grid->model()->index(row, column);
    grid->setCurrentIndex(index);
    grid->edit(index);
    auto* editor = grid->viewport()->findChild<QLineEdit*>();
    // With no editor there is nothing to type into, and qFatal stops the whole run instead of
    // failing just this test.
    if (!editor)
        qFatal("no cell editor");
    // Selecting everything first makes the inserted text replace what the cell held, as typing
    // over a selection does.
    editor->selectAll();
    editor->insert(text);  // as typed; QTest cannot type Cyrillic keys
    // The editor is handed back still open, so a caller can press Return on it or leave it for the
    // navigator's Post to take over.
    return editor;
}

// Reads the display text through the grid's model, which is what the grid shows rather than what
// the dataset holds.
QString cell(DBGrid* grid, int row, int column)
{
    return grid->model()->index(row, column).data().toString();
}

} // namespace

// Each slot builds its own CourseFolder and sample database, so no test sees another's rows.
class DbScreensTest : public QObject {
    Q_OBJECT
private slots:
    // Widths are in characters, and 0 means that column's width is not checked. Buttons counts the
    // navigator buttons expected to be visible: the question editor's 9 takes the hints up to
    // "Отменить" and leaves out "Обновить".
    void editorsLayOutTheirGridsAndNavigators_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QList<int>>("widths");
        QTest::addColumn<int>("buttons");
        QTest::newRow("users") << "TForm14"
                               << QStringList{"Логин", "Пароль", "Фамилия", "Имя", "Отчество", "Номер группы"}
                               << QList<int>{30, 30, 30, 20, 30, 20} << 10;
        QTest::newRow("questions") << "TForm22"
                                   << QStringList{"Номер вопроса", "Вопрос", "Правильный ответ", "Неправильный ответ",
                                                  "Неправильный ответ", "Неправильный ответ", "Неправильный ответ"}
                                   << QList<int>{0, 255, 255, 255, 255, 255, 255} << 9;
    }
    // Both screens end up owned by the same unique_ptr<Screen>, and their grid and navigator
    // pointers are taken before ownership moves to it.
    void editorsLayOutTheirGridsAndNavigators()
    {
        QFETCH(QString, screen);
        QFETCH(QStringList, titles);
        QFETCH(QList<int>, widths);
        QFETCH(int, buttons);
        std::unique_ptr<Screen> s;
        DBGrid* grid;
        DBNavigator* nav;
        if (screen == "TForm14") {
            auto* f = new TForm14;
            grid = f->ui().DBGrid1;
            nav = f->ui().DBNavigator1;
            s.reset(f);
        } else {
            auto* f = new TForm22;
            grid = f->ui().DBGrid1;
            nav = f->ui().DBNavigator1;
            s.reset(f);
        }
        s->show();
        QStringList shownTitles;
        for (int c = 0; c < grid->model()->columnCount(); ++c) {
            shownTitles << grid->model()->headerData(c, Qt::Horizontal).toString();
            // For example, a width of 30 on the users editor's Login must equal widthOfChars(30),
            // while the question number's 0 skips the check.
            if (widths[c] > 0)
                QCOMPARE(grid->columnWidth(c), grid->widthOfChars(widths[c]));
        }
        QCOMPARE(shownTitles, titles);
        // The hints are listed in button order, so comparing the visible tooltips with a prefix of
        // this list also checks that any hidden buttons are the trailing ones.
        const QStringList hints{"Первая запись", "Предыдущая запись", "Следующая запись", "Последняя запись", "Вставить",
                                "Удалить", "Иизменить", "Запомнить", "Отменить", "Обновить"};
        QStringList shownHints;
        // Every button is visited, but only visible ones are collected, in order.
        for (int b = 0; b < DBNavigator::kButtonCount; ++b)
            if (nav->button(DBNavigator::Button(b))->isVisible())
                shownHints << nav->button(DBNavigator::Button(b))->toolTip();
        QCOMPARE(shownHints, hints.mid(0, buttons));
        s->close();
        QVERIFY(!s->isVisible());  // closing only hides
    }

    // A 40-character login registered through the registration screen's
    // dataset is stored whole and read whole by the users editor, whose own
    // Login takes only 30 characters when typed.
    void loginSizesDifferBetweenRegistrationAndEditor()
    {
        // A 40-character login is longer than the editor's 30-character Login, so this checks that
        // the two screens' datasets size the field differently.
        CourseFolder folder;
        const QString path = folder.file("Base.mdb");
        writeSampleDatabase(path);
        QObject owner;
        RegistrationData reg = openRegistrationData(&owner);
        // This is 10 Latin letters plus 30 Cyrillic ones, 40 characters in all.
        const QString login40 = QString("a").repeated(10) + QString("б").repeated(30);
        reg.users->append();
        reg.users->setValue("Login", login40);
        reg.users->post();
        // The sample holds two users, so the appended row is rowid 3, which matches the three grid
        // rows read below.
        QCOMPARE(scalar(path, "SELECT Login FROM Users WHERE rowid = 3").toString(), login40);

        TForm14 editor;
        DBGrid* grid = editor.ui().DBGrid1;
        editor.show();
        QCOMPARE(grid->model()->rowCount(), 3);
        QCOMPARE(cell(grid, 2, 0), login40);

        // Return hands the text over from the event loop, as typing does.
        QTest::keyClick(typeInto(grid, 0, 0, QString("x").repeated(45)), Qt::Key_Return);
        QTRY_COMPARE(editor.ADOTable1->state(), Dataset::State::Edit);
        QCOMPARE(cell(grid, 0, 0), QString("x").repeated(30));
        QCOMPARE(scalar(path, "SELECT Login FROM Users WHERE rowid = 1").toString(), QString("Chiefexaminer"));
        QTest::keyClick(grid, Qt::Key_Down);  // leaving the row stores it
        QCOMPARE(editor.ADOTable1->state(), Dataset::State::Browse);
        QCOMPARE(scalar(path, "SELECT Login FROM Users WHERE rowid = 1").toString(), QString("x").repeated(30));
    }

    // The sample has 121 questions, so the database numbers the inserted one 122. The 300 typed
    // characters are cut to 255 before they are stored.
    void newQuestionIsCutTo255AndNumberedByTheDatabase()
    {
        CourseFolder folder;
        const QString path = folder.file("Base.mdb");
        writeSampleDatabase(path);
        TForm22 editor;
        editor.show();
        DBGrid* grid = editor.ui().DBGrid1;
        DBNavigator* nav = editor.ui().DBNavigator1;
        nav->button(DBNavigator::Last)->click();
        nav->button(DBNavigator::Insert)->click();
        QCOMPARE(editor.ADOTable1->state(), Dataset::State::Insert);
        // recNo gives the grid row of the inserted record; its column 0, the number, must not be
        // editable.
        const int row = editor.ADOTable1->recNo();
        QVERIFY(!(grid->model()->flags(grid->model()->index(row, 0)) & Qt::ItemIsEditable));
        typeInto(grid, row, 1, QString("в").repeated(300));
        nav->button(DBNavigator::Post)->click();  // hands the open editor's text over first
        QCOMPARE(editor.ADOTable1->state(), Dataset::State::Browse);
        QCOMPARE(scalar(path, "SELECT length(Tekst) FROM Vopros WHERE code = 122").toInt(), 255);
        QCOMPARE(cell(grid, row, 0), QString("122"));
    }

    // The sample holds two users: OK deletes the last one and leaves 1, while Cancel keeps both.
    void navigatorDeletesOnlyOnOk_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("usersLeft");
        QTest::newRow("OK") << int(QMessageBox::Ok) << 1;
        QTest::newRow("Cancel") << int(QMessageBox::Cancel) << 2;
    }
    void navigatorDeletesOnlyOnOk()
    {
        QFETCH(int, answer);
        QFETCH(int, usersLeft);
        CourseFolder folder;
        const QString path = folder.file("Base.mdb");
        writeSampleDatabase(path);
        TForm14 editor;
        editor.show();
        // The answer is set before the Delete click because the confirmation box appears during
        // that click.
        ModalAnswerer answers;
        answers.press(QMessageBox::StandardButton(answer));
        editor.ui().DBNavigator1->button(DBNavigator::Last)->click();
        editor.ui().DBNavigator1->button(DBNavigator::Delete)->click();
        QCOMPARE(answers.boxes().size(), size_t(1));
        const BoxRecord& box = answers.boxes()[0];
        QCOMPARE(box.text, QString("Delete record?"));
        QCOMPARE(box.buttons, QMessageBox::Ok | QMessageBox::Cancel);
        QCOMPARE(box.icon, QMessageBox::Question);
        QCOMPARE(box.caption, QString("Подтверждение"));
        QCOMPARE(box.defaultButton, QMessageBox::Ok);
        QCOMPARE(scalar(path, "SELECT count(*) FROM Users").toInt(), usersLeft);
        QCOMPARE(editor.ADOTable1->recordCount(), usersLeft);
        // Last moved off Chiefexaminer, the first row, so that row survives whichever answer is
        // given.
        QCOMPARE(scalar(path, "SELECT count(*) FROM Users WHERE Login = 'Chiefexaminer'").toInt(), 1);
    }

    // A row inserted, dropped or deleted through the navigator reaches the
    // grid as that one row: the grid keeps its place and scroll instead of
    // being rebuilt, and shows what the table holds.
    void gridFollowsRowByRow_data()
    {
        // Buttons are clicked in the order given. An answer of 0 means no box is expected and none
        // is preset. Inserted and removed count the model's row signals; for example, "insert,
        // cancel" adds one row and then removes it, leaving 2.
        QTest::addColumn<QList<int>>("buttons");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("inserted");
        QTest::addColumn<int>("removed");
        QTest::addColumn<int>("rowsLeft");
        QTest::newRow("insert") << QList<int>{DBNavigator::Insert} << 0 << 1 << 0 << 3;
        QTest::newRow("insert, cancel") << QList<int>{DBNavigator::Insert, DBNavigator::Cancel} << 0 << 1 << 1 << 2;
        QTest::newRow("delete") << QList<int>{DBNavigator::Last, DBNavigator::Delete} << int(QMessageBox::Ok) << 0 << 1
                                << 1;
        QTest::newRow("delete refused") << QList<int>{DBNavigator::Last, DBNavigator::Delete}
                                        << int(QMessageBox::Cancel) << 0 << 0 << 2;
    }
    void gridFollowsRowByRow()
    {
        QFETCH(QList<int>, buttons);
        QFETCH(int, answer);
        QFETCH(int, inserted);
        QFETCH(int, removed);
        QFETCH(int, rowsLeft);
        CourseFolder folder;
        writeSampleDatabase(folder.file("Base.mdb"));
        TForm14 editor;
        editor.show();
        DBGrid* grid = editor.ui().DBGrid1;
        // The spies are attached after show, so they count only the navigator's changes, and a
        // model reset would mean the grid was rebuilt.
        QSignalSpy resets(grid->model(), &QAbstractItemModel::modelReset);
        QSignalSpy insertions(grid->model(), &QAbstractItemModel::rowsInserted);
        QSignalSpy removals(grid->model(), &QAbstractItemModel::rowsRemoved);
        ModalAnswerer answers;
        if (answer)
            answers.press(QMessageBox::StandardButton(answer));
        for (int b : buttons)
            editor.ui().DBNavigator1->button(DBNavigator::Button(b))->click();
        QCOMPARE(resets.count(), 0);
        QCOMPARE(insertions.count(), inserted);
        QCOMPARE(removals.count(), removed);
        QCOMPARE(grid->model()->rowCount(), rowsLeft);
        // The grid's current row must match the dataset's record number, which shows the grid kept
        // its place.
        QCOMPARE(grid->currentIndex().row(), editor.ADOTable1->recNo());
        for (int r = 0; r < rowsLeft; ++r)
            QCOMPARE(cell(grid, r, 0), editor.ADOTable1->valueAt(r, 0).toString());
    }

    // The administrator's typing survives a write the engine refuses: the
    // error is reported, the row stays current and in editing, and storing
    // it again later succeeds.
    void refusedRowStaysInEditing()
    {
        CourseFolder folder;
        const QString path = folder.file("Base.mdb");
        writeSampleDatabase(path);
        TForm14 editor;
        editor.show();
        // A short busy timeout makes the store that meets the other connection's lock fail quickly
        // instead of waiting.
        editor.ADOConnection1->setBusyTimeout(100);
        DBGrid* grid = editor.ui().DBGrid1;
        // Column 2 is Фамилия, and row 1 is the user whose login is 'student'. Return puts the
        // dataset into editing without storing anything yet.
        QTest::keyClick(typeInto(grid, 1, 2, "Сидоров"), Qt::Key_Return);
        QTRY_COMPARE(editor.ADOTable1->state(), Dataset::State::Edit);
        // From here until release, another connection holds the database's write lock.
        WriteLockHolder other(path);
        ModalAnswerer answers;
        // Leaving the row tries to store it, just as Down did earlier, and the lock makes that
        // store fail.
        QTest::keyClick(grid, Qt::Key_Up);
        // The error box comes from the event loop, so the count is polled until it appears.
        QTRY_COMPARE(answers.boxes().size(), size_t(1));
        QVERIFY2(answers.boxes()[0].text.contains("занята"), qPrintable(answers.boxes()[0].text));
        QCOMPARE(answers.boxes()[0].icon, QMessageBox::Critical);
        QTRY_COMPARE(grid->currentIndex().row(), 1);
        QCOMPARE(editor.ADOTable1->state(), Dataset::State::Edit);
        QCOMPARE(cell(grid, 1, 2), QString("Сидоров"));
        // Once the lock is released, the same edited row is stored by Post without being typed
        // again.
        other.release();
        editor.ui().DBNavigator1->button(DBNavigator::Post)->click();
        QCOMPARE(scalar(path, "SELECT Fam FROM Users WHERE Login = 'student'").toString(), QString("Сидоров"));
    }

    void refreshReReadsHeldRowsOnly()
    {
        CourseFolder folder;
        const QString path = folder.file("Base.mdb");
        writeSampleDatabase(path);
        TForm14 editor;
        editor.show();
        // Another connection changes a held row and adds a new one behind the editor's back.
        QVERIFY(execute(path, "UPDATE Users SET Imya = 'Пётр' WHERE Login = 'student';"
                              "INSERT INTO Users (Login) VALUES ('later');"));
        DBGrid* grid = editor.ui().DBGrid1;
        // Row 1 still shows the name read when the screen opened.
        QCOMPARE(cell(grid, 1, 3), QString("Иван"));
        editor.ui().DBNavigator1->button(DBNavigator::Refresh)->click();
        QCOMPARE(cell(grid, 1, 3), QString("Пётр"));
        // Refresh re-reads the rows already held, so the added 'later' row does not appear and the
        // count stays 2.
        QCOMPARE(grid->model()->rowCount(), 2);
    }

    void readOnlyGridRefusesEditing()
    {
        CourseFolder folder;
        writeSampleDatabase(folder.file("Base.mdb"));
        TForm14 editor;
        DBGrid* grid = editor.ui().DBGrid1;
        // Read-only is set before show, so the model's flags already forbid editing on the first
        // look.
        grid->setReadOnly(true);
        editor.show();
        QVERIFY(!(grid->model()->flags(grid->model()->index(0, 0)) & Qt::ItemIsEditable));
        grid->setCurrentIndex(grid->model()->index(0, 0));
        // Typing on a read-only cell must neither open an editor nor move the dataset out of
        // Browse.
        QTest::keyClicks(grid, "zzz");
        QCOMPARE(editor.ADOTable1->state(), Dataset::State::Browse);
        QCOMPARE(cell(grid, 0, 0), QString("Chiefexaminer"));
    }

    void dbTextFollowsTheCurrentRow()
    {
        CourseFolder folder;
        writeSampleDatabase(folder.file("Base.mdb"));
        QObject owner;
        RegistrationData reg = openRegistrationData(&owner);
        DBText text;
        text.setDataSource(reg.users, "Login");
        // The sample's first user is Chiefexaminer and its second is student; after close, the
        // control shows nothing.
        QCOMPARE(text.text(), QString("Chiefexaminer"));
        reg.users->next();
        QCOMPARE(text.text(), QString("student"));
        reg.users->close();
        QCOMPARE(text.text(), QString());
    }

    void screensFailToBuildWithoutTheirDatabase()
    {
        // Without the file, building the screen throws DatabaseError of kind FileMissing, so the
        // QFAIL line is reached only if construction succeeds.
        CourseFolder folder;  // no Base.mdb here
        try {
            TForm22 editor;
            QFAIL("built without a database");
        } catch (const DatabaseError& e) {
            QCOMPARE(e.kind(), DatabaseError::Kind::FileMissing);
        }
        QVERIFY_THROWS_EXCEPTION(DatabaseError, openTestingData(nullptr));
    }

    // A testing screen costs nothing for the history it does not show: its
    // Rezult table, only stored into, holds no rows read; its results query
    // is open and reads its rows at the first look, as they are then.
    void testingDataReadsNoHistoryBeforeItIsShown()
    {
        CourseFolder folder;
        // Two stored results give the history rows that the Rezult table must not read.
        writeSampleDatabase(folder.file("Base.mdb"),
                            "INSERT INTO Rezult (user, result, datatest) VALUES ('a', '50', '2026-01-01 10:00:00'),"
                            " ('b', '70', '2026-01-02 10:00:00');");
        QObject owner;
        TestingData t = openTestingData(&owner);
        QVERIFY(t.results->active());
        // The table is open yet holds no rows, although Rezult already has two.
        QCOMPARE(t.results->recordCount(), 0);
        t.results->append();
        t.results->setValue("user", "c");
        t.results->setValue("result", "90");
        t.results->post();
        QCOMPARE(t.results->recordCount(), 1);
        // The database gives the new row a Kod above 2, although the dataset read neither stored
        // row.
        QVERIFY(t.results->value("Kod").toInt() > 2);
        QVERIFY(t.resultsQuery->active());
        // Neither the grid nor the navigator over it reads the rows before
        // the grid is shown.
        QWidget window;
        auto* grid = new DBGrid(&window);
        auto* navigator = new DBNavigator(&window);
        grid->setColumns({{"user", "Пользователь", 32, false, true}});
        grid->setDataset(t.resultsQuery);
        navigator->setDataset(t.resultsQuery);
        // Attaching the grid and navigator to the query reads nothing, so the grid shows no rows
        // and Next stays disabled.
        QVERIFY(!t.resultsQuery->rowsRead());
        QCOMPARE(grid->model()->rowCount(), 0);
        QVERIFY(!navigator->button(DBNavigator::Next)->isEnabled());
        window.show();
        QVERIFY(t.resultsQuery->rowsRead());
        // At least the two stored results plus 'c' are read at the first look; more may already be
        // in the sample.
        QVERIFY(grid->model()->rowCount() >= 3);
        QCOMPARE(grid->model()->rowCount(), t.resultsQuery->recordCount());
        QVERIFY(navigator->button(DBNavigator::Next)->isEnabled());
        // A results list opened now counts the same rows, so the query read the table as it stood
        // when it was first shown.
        TestingData list = openResultsList(&owner);
        QVERIFY(list.resultsQuery->recordCount() >= 3);
        QCOMPARE(t.resultsQuery->recordCount(), list.resultsQuery->recordCount());
    }

    void testingDataClosesItsConnectionWithItsDatasets()
    {
        CourseFolder folder;
        writeSampleDatabase(folder.file("Base.mdb"));
        QObject owner;
        TestingData t = openTestingData(&owner);
        // The sample's 121 questions are all read.
        QCOMPARE(t.questions->recordCount(), 121);
        QCOMPARE(t.resultsQuery->sql(), QStringList{"select result,datatest,user from Rezult"});
        QVERIFY(t.resultsQuery->active());
        t.questions->close();
        t.results->close();
        // The connection stays open while any of its datasets is still open, and closes with the
        // last one.
        QVERIFY(t.connection->connected());
        t.resultsQuery->close();
        QVERIFY(!t.connection->connected());
    }
};

SHELL_TEST_MAIN(DbScreensTest)
#include "tst_dbscreens.moc"
