// Startup: the ten screens in registry order, only the main menu on screen.
#include "shell/ScreenRegistry.h"
#include "shell/Unit1.h"
#include "tests/support/CourseFolder.h"
#include "tests/support/TestMain.h"
#include <QApplication>
#include <QPaintEvent>

namespace {

// Notes which screens exist when the main menu is first drawn.
class FirstMenuPaint : public QObject {
public:
    // The filter is installed on the application object, so it sees events sent to every object.
    // It has to exist before createScreens runs, or the main menu's first paint would pass
    // unnoticed.
    FirstMenuPaint() { qApp->installEventFilter(this); }
    // Set on the main menu's first paint only, so screensThen records the registry at that one
    // moment and later paints leave it alone.
    bool painted = false;
    QStringList screensThen;
    // Always returns false, so the probe only watches and the paint still reaches the menu.
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // screens().Form1 is checked first because other widgets can be painted before the main
        // menu is in the registry. Without that check, a null Form1 would compare against those
        // objects.
        if (e->type() == QEvent::Paint && !painted && screens().Form1 && o == screens().Form1) {
            painted = true;
            // The entries are listed in registry order, and each one that screenByEntry already
            // returns at that moment is appended. An expected list of just {"Form1"} therefore
            // means none of the other nine existed yet.
            for (const char* entry : {"Form1", "Form5", "Form12", "Form13", "Form14", "Form22", "Form8", "Form24",
                                      "Present", "Video"})
                if (screenByEntry(entry))
                    screensThen << entry;
        }
        return false;
    }
};

} // namespace

// init makes a fresh set of screens and cleanup releases it, so a screen moved or shown in one
// test does not carry its place or state into the next.
class StartupTest : public QObject {
    Q_OBJECT
private slots:
    void init() { createScreens(); }
    void cleanup() { releaseScreens(); }

    // Collects the class name of every top-level widget that is a visible window. A result of
    // exactly {"TForm1"} means startup showed no other screen, dialog or stray window.
    void onlyTheMainMenuIsVisible()
    {
        QStringList visible;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->isWindow())
                visible << w->metaObject()->className();
        QCOMPARE(visible, QStringList{"TForm1"});
    }

    // The main menu is on screen, drawn, while the other nine are still
    // being made; they all exist before the program takes any input.
    void mainMenuIsDrawnBeforeTheOtherScreensAreMade()
    {
        // The set made by init is released first, so the probe can watch a whole creation from its
        // start. The set made here is released by cleanup.
        releaseScreens();
        FirstMenuPaint probe;
        createScreens();
        QVERIFY(probe.painted);
        QCOMPARE(probe.screensThen, QStringList{"Form1"});
        // Once createScreens has returned, all nine must exist. Together with the list of one
        // above, this shows the menu was painted partway through creation.
        for (const char* entry : {"Form5", "Form12", "Form13", "Form14", "Form22", "Form8", "Form24", "Present", "Video"})
            QVERIFY2(screenByEntry(entry), entry);
        QVERIFY(screens().Form1->isVisible());
    }

    // Each row gives the registry entry, the expected class name and the window title. The main
    // menu's caption has two blanks before its last word and is compared exactly as written.
    void allTenScreensExistWithTheirCaptions_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("caption");
        QTest::newRow("Form1") << "Form1" << "TForm1" << "Электронный интерактивный учебно-методический  комплекс";
        QTest::newRow("Form5") << "Form5" << "TForm5" << "Авторизация пользователя";
        QTest::newRow("Form12") << "Form12" << "TForm12" << "Регистрация пользователя";
        QTest::newRow("Form13") << "Form13" << "TForm13" << "Тестирование";
        QTest::newRow("Form14") << "Form14" << "TForm14" << "База данных пользователей";
        QTest::newRow("Form22") << "Form22" << "TForm22" << "Тестовая база";
        QTest::newRow("Form8") << "Form8" << "TForm8" << "Лекции";
        QTest::newRow("Form24") << "Form24" << "TForm24" << "О программе";
        QTest::newRow("Present") << "Present" << "TPresent" << "Презентации";
        QTest::newRow("Video") << "Video" << "TVideo" << "Видео";
    }
    void allTenScreensExistWithTheirCaptions()
    {
        QFETCH(QString, entry);
        QFETCH(QString, className);
        QFETCH(QString, caption);
        // The entry is converted to Latin-1 because screenByEntry takes a const char*. The entry
        // names are plain ASCII.
        QWidget* screen = screenByEntry(entry.toLatin1().constData());
        QVERIFY(screen);
        QCOMPARE(screen->metaObject()->className(), className);
        QCOMPARE(screen->windowTitle(), caption);
        QVERIFY(screen->isWindow());
    }

    // clientSize is checked against QWidget::size, which leaves out the window frame. fixed means
    // the minimum and maximum sizes are equal, which every row expects except the testing screen
    // Form13.
    void windowSizesAndPlacement_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QSize>("clientSize");
        QTest::addColumn<bool>("fixed");
        QTest::newRow("Form1") << "Form1" << QSize(804, 495) << true;
        QTest::newRow("Present") << "Present" << QSize(459, 203) << true;
        QTest::newRow("Video") << "Video" << QSize(601, 209) << true;
        QTest::newRow("Form5") << "Form5" << QSize(393, 435) << true;
        QTest::newRow("Form12") << "Form12" << QSize(384, 490) << true;
        QTest::newRow("Form14") << "Form14" << QSize(671, 351) << true;
        QTest::newRow("Form22") << "Form22" << QSize(932, 569) << true;
        QTest::newRow("Form8") << "Form8" << QSize(1043, 672) << true;
        QTest::newRow("Form24") << "Form24" << QSize(869, 684) << true;
        QTest::newRow("Form13") << "Form13" << QSize(890, 663) << false;
    }
    void windowSizesAndPlacement()
    {
        QFETCH(QString, entry);
        QFETCH(QSize, clientSize);
        QFETCH(bool, fixed);
        QWidget* screen = screenByEntry(entry.toLatin1().constData());
        QCOMPARE(screen->size(), clientSize);
        QCOMPARE(screen->minimumSize() == screen->maximumSize(), fixed);
    }

    // The positions are compared exactly, so these two screens must not be centred or moved in any
    // other way while they are made.
    void launcherScreensStartWhereTheyWerePlaced()
    {
        QCOMPARE(screenByEntry("Present")->pos(), QPoint(412, 146));
        QCOMPARE(screenByEntry("Video")->pos(), QPoint(419, 181));
    }

    void mainMenuIsCentred() { QVERIFY(centred(screenByEntry("Form1"))); }

    // Moved by the user, then closed and shown again: the viewers keep their
    // place, the sign-in and registration screens come back centred.
    void placementOnASecondShow_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("centredAgain");
        QTest::newRow("sign-in") << "Form5" << true;
        QTest::newRow("registration") << "Form12" << true;
        QTest::newRow("lectures") << "Form8" << false;
        QTest::newRow("about") << "Form24" << false;
    }
    void placementOnASecondShow()
    {
        QFETCH(QString, entry);
        QFETCH(bool, centredAgain);
        QWidget* screen = screenByEntry(entry.toLatin1().constData());
        // The first show must centre the screen. The move of (-37, 23) is far beyond the two-pixel
        // tolerance of centred, so centredAgain being false proves the moved place was kept.
        showScreen(screen);
        QVERIFY(centred(screen));
        screen->move(screen->pos() + QPoint(-37, 23));
        screen->hide();
        showScreen(screen);
        QCOMPARE(centred(screen), centredAgain);
        screen->hide();
    }

private:
    // Compares the centre of the frame, title bar included, with the centre of the available area
    // on the widget's own screen. Two pixels off in either direction still counts, which allows
    // for rounding when an odd width or height is halved.
    static bool centred(QWidget* w)
    {
        const QRect area = w->screen()->availableGeometry();
        return qAbs(w->frameGeometry().center().x() - area.center().x()) <= 2
            && qAbs(w->frameGeometry().center().y() - area.center().y()) <= 2;
    }
};

SHELL_TEST_MAIN(StartupTest)
#include "tst_startup.moc"
