/*
 * Drives the testing screens for the suites. The constructor writes the sample database with any
 * extra SQL, creates the screens and waits out the testing screen's first timed step; the
 * destructor releases the screens. The free functions type into fields and click labels. They open
 * the sign-in screen and sign in, and they wait until the testing screen's timer stops between
 * steps. answerButtons and answerLabels return five widgets each, and callers index both with the
 * same letter that correctLetter gives.
 */
#include "tests/support/TestingCourse.h"
#include "shell/ScreenRegistry.h"
#include "shell/Unit1.h"
#include "testing/Unit13.h"
#include "testing/Unit5.h"
#include "tests/support/TestDatabase.h"
#include "ui_Unit1.h"
#include "ui_Unit13.h"
#include "ui_Unit5.h"
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

TestingCourse::TestingCourse(const QString& extraSql)
{
    writeSampleDatabase(database(), extraSql);
    createScreens();
    // As in the program, the event loop runs before anyone can sign in: the
    // start-up testing screen takes its invisible first step now.
    waitForStep(screens().Form13);
}

TestingCourse::~TestingCourse()
{
    releaseScreens();
}

void typeInto(QLineEdit* field, const QString& text)
{
    // Focus, select-all and Delete empty the field first, so the typed text replaces what it held
    // instead of adding to it.
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    // QTest types Latin-1 only; other letters go as the key events a
    // Russian keyboard layout sends: no key code, just the text.
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(field, &press);
        QApplication::sendEvent(field, &release);
    }
}

void clickLabel(QWidget* label)
{
    QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(5, 5));
}

void openSignIn()
{
    // Returns early when the sign-in screen is already shown, so repeated calls click nothing.
    if (screens().Form5->isVisible())
        return;
    QWidget* item = screens().Form1->ui().Label10;
    QTest::mouseClick(item, Qt::LeftButton, {}, QPoint(20, 10));
}

TForm13* signIn(const QString& login, const QString& password)
{
    openSignIn();
    auto& form = screens().Form5->ui();
    typeInto(form.Login, login);
    typeInto(form.Password, password);
    // The registry's testing screen is returned whether or not the sign-in succeeded; callers
    // check it with waitForStep.
    clickLabel(form.Label4);
    return screens().Form13;
}

bool waitForStep(TForm13* screen)
{
    // A step counts as over once the screen's timer is inactive; after 5 seconds it gives up and
    // returns false.
    return QTest::qWaitFor([screen] { return !screen->timer().isActive(); }, 5000);
}

QList<QPushButton*> answerButtons(TForm13* screen)
{
    auto& u = screen->ui();
    return {u.BitBtn1, u.BitBtn2, u.BitBtn3, u.BitBtn4, u.BitBtn5};
}

QList<QLabel*> answerLabels(TForm13* screen)
{
    auto& u = screen->ui();
    return {u.Label5, u.Label6, u.Label7, u.Label8, u.Label9};
}

int correctLetter(TForm13* screen)
{
    // On a lab's workstation only the server knows it.
    if (onWorkstation())
        return scalarAsOwner(QStringLiteral("Base.mdb"),
                             QStringLiteral("SELECT array_position(v.answers, v.right_one) - 1 FROM "
                                            "courseshell_lab.served v JOIN courseshell_lab.session s USING (token) "
                                            "WHERE s.login = $1 AND v.nomer = $2 ORDER BY s.started DESC LIMIT 1"),
                             {screen->ui().Label13->text(), screen->ui().Label29->text().toInt()})
            .toInt();
    // Otherwise the first of the five labels whose text equals Label23's gives the index, and -1
    // means none matched.
    const auto labels = answerLabels(screen);
    for (int i = 0; i < labels.size(); ++i)
        if (labels[i]->text() == screen->ui().Label23->text())
            return i;
    return -1;
}
