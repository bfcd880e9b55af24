// Sign-in and registration through the real screens: the outcome of one
// click on "Войти в тестовую систему", and what registration stores.
#include "platform/db/Dataset.h"
#include "shell/ScreenRegistry.h"
#include "shell/Unit1.h"
#include "testing/Unit12.h"
#include "testing/Unit13.h"
#include "testing/Unit5.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestMain.h"
#include "tests/support/TestingCourse.h"
#include "ui_Unit12.h"
#include "ui_Unit13.h"
#include "ui_Unit5.h"
#include <QStyle>
#include <optional>

namespace {

// These users are added to the course before each test. The doubled apostrophe is SQL quoting, so
// the stored login is O'Brien. CHIEFEXAMINER checks that case separates it from the administrator,
// and Ivanov has a mixed-case password for the exact-match rows.
const QString kExtraUsers = QStringLiteral(
    "INSERT INTO Users (Login, Password) VALUES ('CHIEFEXAMINER', 'caps'), ('O''Brien', 'pw'), ('Ivanov', 'Secret');");
const QString kNoUser = QStringLiteral("Пользователя с таким логином не существует!");
const QString kWrongPassword = QStringLiteral("Вы ввели неверный пароль!");

Ui::TForm5& signInForm() { return screens().Form5->ui(); }
Ui::TForm12& registration() { return screens().Form12->ui(); }

// This reads one value straight from the course's "Base.mdb", past the screens, so the checks see
// what was actually stored.
QVariant fromFile(const QString& sql) { return scalar(QStringLiteral("Base.mdb"), sql); }

// Registration with the given fields; the boxes it showed.
std::vector<BoxRecord> registerUser(const QStringList& fields)
{
    // The answerer is set up before any click, so the box that registration shows is pressed with
    // Ok and recorded rather than left waiting.
    ModalAnswerer answers;
    answers.press(QMessageBox::Ok);
    // Registration is reached through sign-in's Label5 only when it is not already shown. A
    // refused registration leaves it open, so the next call types into the same screen.
    if (!screens().Form12->isVisible()) {
        openSignIn();
        clickLabel(signInForm().Label5);
    }
    auto& r = registration();
    // Fields go in order to Login, password, family name, first name, patronymic and group.
    // QStringList::value gives an empty string past the end, so a short list leaves the remaining
    // boxes blank.
    QLineEdit* edits[] = {r.Login, r.Edit1, r.Edit2, r.Edit3, r.Edit4, r.Edit5};
    for (int i = 0; i < 6; ++i)
        typeInto(edits[i], fields.value(i));
    // Label4 acts as the registration screen's button.
    clickLabel(r.Label4);
    return answers.boxes();
}

} // namespace

class SignInTest : public QObject {
    Q_OBJECT
    std::optional<TestingCourse> course;
private slots:
    // A fresh course with kExtraUsers is made for each test and dropped in cleanup, so
    // registrations never carry over between tests.
    void init() { course.emplace(kExtraUsers); }
    void cleanup() { course.reset(); }

    void outcomes_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");  // empty: none
        QTest::addColumn<QString>("caption");  // empty: no testing screen
        QTest::newRow("student") << "student" << "student" << "" << "Тестируется пользователь - student";
        // Only "Chiefexaminer" in this exact case is the administrator. "CHIEFEXAMINER" is an
        // ordinary user and is tested as a student.
        QTest::newRow("administrator") << "Chiefexaminer" << "Admin2026" << ""
                                       << "Вы вошли в систему под Администратором";
        QTest::newRow("administrator in capitals is a student")
            << "CHIEFEXAMINER" << "caps" << "" << "Тестируется пользователь - CHIEFEXAMINER";
        QTest::newRow("login with an apostrophe") << "O'Brien" << "pw" << "" << "Тестируется пользователь - O'Brien";
        // Logins and passwords are compared exactly: a change of case or a trailing blank is a
        // different login or a wrong password.
        QTest::newRow("login in other case") << "Student" << "student" << kNoUser << "";
        QTest::newRow("login with a trailing blank") << "student " << "student" << kNoUser << "";
        QTest::newRow("unknown login") << "nobody" << "student" << kNoUser << "";
        QTest::newRow("empty login") << "" << "" << kNoUser << "";
        QTest::newRow("password in other case") << "Ivanov" << "secret" << kWrongPassword << "";
        QTest::newRow("password with a trailing blank") << "Ivanov" << "Secret " << kWrongPassword << "";
        QTest::newRow("empty password") << "Ivanov" << "" << kWrongPassword << "";
        QTest::newRow("administrator, password in other case") << "Chiefexaminer" << "admin2026" << kWrongPassword
                                                                << "";
    }
    void outcomes()
    {
        QFETCH(QString, login);
        QFETCH(QString, password);
        QFETCH(QString, message);
        QFETCH(QString, caption);
        // On a refusal signIn returns this same startup screen, and that identity is what the
        // failure branch checks.
        TForm13* startup = screens().Form13;
        ModalAnswerer answers;
        answers.press(QMessageBox::Ok);
        TForm13* testing = signIn(login, password);

        // A refusal shows exactly one plain box with the textbook's caption and a single Ok; a
        // success shows none.
        QCOMPARE(answers.boxes().size(), size_t(message.isEmpty() ? 0 : 1));
        if (!message.isEmpty()) {
            const BoxRecord& box = answers.boxes()[0];
            QCOMPARE(box.text, message);
            QCOMPARE(box.caption, QString("Электронный интерактивный учебник"));
            QCOMPARE(box.icon, QMessageBox::NoIcon);
            QCOMPARE(box.buttons, QMessageBox::Ok);
        }
        // On failure the sign-in screen stays open and keeps what was typed in both fields.
        if (caption.isEmpty()) {
            QCOMPARE(testing, startup);
            QVERIFY(screens().Form5->isVisible());
            QVERIFY(!testing->isVisible());
            QCOMPARE(signInForm().Login->text(), login);
            QCOMPARE(signInForm().Password->text(), password);
        } else {
            QVERIFY(testing != startup);
            QVERIFY(testing->isVisible());
            QVERIFY(!startup->isVisible());
            QVERIFY(!screens().Form5->isVisible());
            QVERIFY(!screens().Form1->isVisible());
            QCOMPARE(testing->windowTitle(), caption);
            QCOMPARE(testing->ui().Label13->text(), login);
        }
        // On a lab's workstation the server compared: the program read no
        // user, let alone a password.
        if (onWorkstation())
            QCOMPARE(screens().Form12->users()->recordCount(), 0);
    }

    // The sign-in fields are emptied only when the screen is opened anew from the menu, not when
    // it is shown again while already visible.
    void fieldsEmptiedWhenShownAgainOnly()
    {
        ModalAnswerer answers;
        answers.press(QMessageBox::Ok);
        // The wrong password keeps sign-in open with "student" still in Login, which is the state
        // the rest of the test starts from.
        signIn("student", "wrong");
        // Shown while already visible: nothing emptied.
        showScreen(screens().Form5);
        QCOMPARE(signInForm().Login->text(), QString("student"));
        // Closing sign-in goes back to the menu, Form1, from which openSignIn opens it again.
        screens().Form5->close();
        QVERIFY(screens().Form1->isVisible());
        openSignIn();
        QVERIFY(screens().Form5->isVisible());
        QCOMPARE(signInForm().Login->text(), QString());
        QCOMPARE(signInForm().Password->text(), QString());
    }

    // Pressing Return or Enter in either field neither signs in nor shows a box; only the click
    // acts.
    void enterInAFieldDoesNothing()
    {
        ModalAnswerer answers;
        signIn("nobody", "x");
        // This drops the box from the failed sign-in, so the count below covers only the two key
        // presses.
        answers.clear();
        QTest::keyClick(signInForm().Password, Qt::Key_Return);
        QTest::keyClick(signInForm().Login, Qt::Key_Enter);
        QCOMPARE(answers.boxes().size(), size_t(0));
        QVERIFY(screens().Form5->isVisible());
    }

    // The sign-in password is masked, and the style draws '*' for it, while the registration's
    // password box, Edit1, shows plain text.
    void passwordIsMasked()
    {
        QLineEdit* password = signInForm().Password;
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        QCOMPARE(QChar(password->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, password)),
                 QChar('*'));
        QCOMPARE(registration().Edit1->echoMode(), QLineEdit::Normal);
    }

    // Two sign-ins give two different testing screens. Closing the first also closes its
    // connection, and row 0 of each grid differs, so each sign-in draws its own order.
    void twoSignInsGiveTwoScreensAndOrders()
    {
        if (onWorkstation())
            QSKIP("on a lab's workstation the server draws each order (tst_workstation)");
        TForm13* first = signIn("student", "student");
        QVERIFY(waitForStep(first));
        const QString firstTitle = first->windowTitle();
        first->close();
        QVERIFY(screens().Form1->isVisible());
        TForm13* second = signIn("Ivanov", "Secret");
        QVERIFY(second != first);
        QVERIFY(!first->isVisible());
        QVERIFY(!first->data().connection->connected());
        QString a, b;
        // Row 0 is joined across its 21 columns with blanks. On failure the first text is printed.
        for (int column = 0; column < 21; ++column) {
            a += first->ui().StringGrid1->item(0, column)->text() + ' ';
            b += second->ui().StringGrid1->item(0, column)->text() + ' ';
        }
        QVERIFY2(a != b, qPrintable(a));
    }

    // Every screen and every sign-in's testing screen has a connection of
    // its own; on a server they are one session of the program, so that a
    // lab's workstations do not each take several of the server's
    // connections, nor one more per testing screen left open.
    void oneServerSessionForAllScreens()
    {
        if (!databaseServer())
            QSKIP("a course in a file has no server sessions");
        // There is one session of the program before the sign-ins, after three of them left open
        // and hidden, and again after a registration.
        QCOMPARE(programSessions(course->database()), 1);
        for (const QString& login : QStringList{"student", "Ivanov", "student"}) {
            // Ivanov signs in with his own password, and the others use "student".
            TForm13* screen = signIn(login, login == "Ivanov" ? "Secret" : "student");
            QVERIFY(waitForStep(screen));
            QVERIFY(screen->isVisible());
            // Left open and hidden, as going back to the menu without
            // closing it leaves it.
            screen->hide();
        }
        QCOMPARE(programSessions(course->database()), 1);
        // The screens still read and store through it.
        const auto boxes = registerUser({"Sidorov", "pw", "Сидоров", "Сидор", "Сидорович", "ИТ-1"});
        QCOMPARE(boxes.size(), size_t(1));
        QCOMPARE(boxes[0].text, QString("Вы успешно зарегистрированы!"));
        QCOMPARE(scalar(course->database(), "SELECT Fam FROM Users WHERE Login = 'Sidorov'").toString(),
                 QString("Сидоров"));
        QCOMPARE(programSessions(course->database()), 1);
    }

    // Each field is cut to its size. The 300-letter login becomes 255 characters, and the others
    // are stored as 255, 30, 20, 30 and 20 from 260, 35, 25, 31 and 21. Registration then closes,
    // sign-in shows, and the fields are emptied.
    void registrationStoresEveryFieldCutToItsSize()
    {
        const QString login = QString(300, QChar(u'л'));
        const auto boxes = registerUser({login, QString(260, 'p'), QString(35, 'f'), QString(25, 'i'),
                                         QString(31, 'o'), QString(21, 'g')});
        QCOMPARE(boxes.size(), size_t(1));
        QCOMPARE(boxes[0].text, QString("Вы успешно зарегистрированы!"));
        QCOMPARE(boxes[0].icon, QMessageBox::NoIcon);
        QVERIFY(!screens().Form12->isVisible());
        QVERIFY(screens().Form5->isVisible());
        QCOMPARE(registration().Login->text(), QString());
        QCOMPARE(registration().Edit5->text(), QString());
        // The cut login, login.left(255), is the one stored, and the count of 1 shows it was
        // stored once.
        const QString where = " FROM Users WHERE Login = '" + login.left(255) + "'";
        QCOMPARE(fromFile("SELECT count(*)" + where).toInt(), 1);
        QCOMPARE(fromFile("SELECT length(Password) || ',' || length(Fam) || ',' || length(Imya) || ','"
                          " || length(Otch) || ',' || length(\"Group\")" + where).toString(),
                 QString("255,30,20,30,20"));
        // Registration leaves the users dataset unfiltered after its duplicate check.
        QCOMPARE(screens().Form12->users()->filtered(), false);
    }

    // A 40-letter login registered with only a password and family name signs in at once with no
    // box, and it is stored at its full 40 characters.
    void registeredUserSignsInAtOnce()
    {
        const QString login = QString(40, 'x');
        registerUser({login, "pass", "Петров"});
        ModalAnswerer answers;
        TForm13* testing = signIn(login, "pass");
        QCOMPARE(answers.boxes().size(), size_t(0));
        QCOMPARE(testing->windowTitle(), "Тестируется пользователь - " + login);
        QCOMPARE(fromFile("SELECT length(Login) FROM Users WHERE Fam = 'Петров'").toInt(), 40);
    }

    void duplicateCheck_data()
    {
        QTest::addColumn<QString>("first");   // registered before, empty: none
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("refused");
        QTest::newRow("existing login") << "" << "student" << true;
        // The duplicate check is as exact as sign-in: another case or a trailing blank is a new
        // login, and even an empty login may be registered twice.
        QTest::newRow("existing login in other case") << "" << "STUDENT" << false;
        QTest::newRow("login registered in this run") << "новый" << "новый" << true;
        QTest::newRow("login with a trailing blank") << "" << "student " << false;
        QTest::newRow("empty login, twice") << "" << "" << false;
    }
    void duplicateCheck()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(bool, refused);
        // A non-empty first login is registered beforehand with password "a". For the empty row
        // the empty login itself is registered first, so the second registration is its repeat.
        if (!first.isEmpty())
            registerUser({first, "a"});
        if (second.isEmpty())
            registerUser({second, "a"});
        // The user count is taken before and after. A refusal leaves it as it was and keeps the
        // screen and typed fields, while an acceptance adds exactly one row.
        const int before = fromFile("SELECT count(*) FROM Users").toInt();
        const auto boxes = registerUser({second, "b", "Фамилия"});
        QCOMPARE(boxes.size(), size_t(1));
        const int after = fromFile("SELECT count(*) FROM Users").toInt();
        if (refused) {
            QCOMPARE(boxes[0].text, QString("Пользователь с таким логином уже существует!"));
            QCOMPARE(after, before);
            QVERIFY(screens().Form12->isVisible());
            QCOMPARE(registration().Login->text(), second);
            QCOMPARE(registration().Edit2->text(), QString("Фамилия"));
        } else {
            QCOMPARE(boxes[0].text, QString("Вы успешно зарегистрированы!"));
            QCOMPARE(after, before + 1);
        }
        QVERIFY(!screens().Form12->users()->filtered());
    }

    // With inserts into Users refused, registration shows a Critical box, stores nothing and keeps
    // the screen and fields. Once inserts are allowed, the same fields register and give exactly
    // one petrov.
    void failedStoreKeepsEverythingAndCanBeRetried()
    {
        QVERIFY(refuseInserts("Base.mdb", "Users", "no room for users"));
        const int before = fromFile("SELECT count(*) FROM Users").toInt();
        auto boxes = registerUser({"petrov", "pw", "Петров"});
        QCOMPARE(boxes.size(), size_t(1));
        QCOMPARE(boxes[0].icon, QMessageBox::Critical);
        QCOMPARE(fromFile("SELECT count(*) FROM Users").toInt(), before);
        QVERIFY(screens().Form12->isVisible());
        QCOMPARE(registration().Login->text(), QString("petrov"));
        QCOMPARE(registration().Edit2->text(), QString("Петров"));

        QVERIFY(allowInserts("Base.mdb", "Users"));
        boxes = registerUser({"petrov", "pw", "Петров"});
        QCOMPARE(boxes.size(), size_t(1));
        QCOMPARE(boxes[0].text, QString("Вы успешно зарегистрированы!"));
        QCOMPARE(fromFile("SELECT count(*) FROM Users WHERE Login = 'petrov'").toInt(), 1);
    }

    // Registration opens over sign-in, which stays visible. Closing sign-in and then registration
    // still leaves sign-in shown, and reopening registration keeps the half-typed login.
    void closingRegistrationShowsSignInAndKeepsWhatWasTyped()
    {
        openSignIn();
        clickLabel(signInForm().Label5);
        QVERIFY(screens().Form12->isVisible());
        QVERIFY(screens().Form5->isVisible());
        typeInto(registration().Login, "half-done");
        screens().Form5->close();
        screens().Form12->close();
        QVERIFY(screens().Form5->isVisible());
        clickLabel(signInForm().Label5);
        QCOMPARE(registration().Login->text(), QString("half-done"));
    }
};

SHELL_TEST_MAIN(SignInTest)
#include "tst_signin.moc"
