// The error report, the guard around handlers and the startup failure box.
#include "platform/core/ConnectionString.h"
#include "platform/db/DatabasePassword.h"
#include "platform/ui/Guard.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/core/ShellError.h"
#include "platform/ui/ShellApplication.h"
#include "platform/ui/PictureFile.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/TestMain.h"
#include <QAbstractButton>
#include <QBuffer>
#include <QTemporaryDir>
#include <QtEndian>
#include <QMenu>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <stdexcept>

class PlatformTest : public QObject {
    Q_OBJECT
private slots:
    void fullStopRule_data()
    {
        // errorReportText adds "." unless the last character sorts at or before ".". "!" (0x21),
        // ")" (0x29) and "'" (0x27) keep the text as it is. A digit or a letter, both above 0x2E,
        // gets a stop.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letter") << "Нет файла" << "Нет файла.";
        QTest::newRow("full stop") << "Done." << "Done.";
        QTest::newRow("exclamation sorts before") << "Ошибка!" << "Ошибка!";
        QTest::newRow("closing bracket sorts before") << "(x)" << "(x)";
        QTest::newRow("digit sorts after") << "code 5" << "code 5.";
        // Only the last character counts: the text opens with a quote but ends in a letter, so it
        // gets the stop.
        QTest::newRow("quote sorts before") << "'abc' is not a valid integer value"
                                            << "'abc' is not a valid integer value.";
        QTest::newRow("apostrophe last") << "'x'" << "'x'";
        // Empty text stays empty: no lone "." is shown.
        QTest::newRow("empty") << "" << "";
    }
    void fullStopRule()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(errorReportText(text), shown);
    }

    void guardReportsAndGoesOn()
    {
        ModalAnswerer answers;
        bool after = false;
        // guarded catches ShellError and std::exception alike, shows one report for each, and
        // returns, so the code after it still runs.
        guarded([] { throw ShellError("Файл не найден"); });
        guarded([] { throw std::runtime_error("plain"); });
        after = true;
        QVERIFY(after);
        QCOMPARE(answers.boxes().size(), size_t(2));
        const BoxRecord& box = answers.boxes()[0];
        // The report uses the application's title as caption, a critical icon and only an Ok
        // button, with the full-stop rule applied.
        QCOMPARE(box.caption, ShellApplication::title());
        QCOMPARE(box.text, QString("Файл не найден."));
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(answers.boxes()[1].text, QString("plain."));
    }

    void reportsRaisedWhileABoxIsOpenWaitTheirTurn()
    {
        ModalAnswerer answers;
        // A timer fails while the first report is on screen.
        QTimer::singleShot(30, [] { guarded([] { throw ShellError("second"); }); });
        // The timer fires at 30 ms, while the first box is still open. The queued answer closes
        // that box at 80 ms.
        answers.queue([](QMessageBox* box) {
            QTimer::singleShot(80, box, [box] { box->button(QMessageBox::Ok)->click(); });
        });
        showErrorReport("first");
        // Both reports are recorded by the time showErrorReport returns, the first one first. The
        // report raised under the open box is shown after it, not inside it.
        QCOMPARE(answers.boxes().size(), size_t(2));
        QCOMPARE(answers.boxes()[0].text, QString("first."));
        QCOMPARE(answers.boxes()[1].text, QString("second."));
    }

    void plainMessageHasNoIcon()
    {
        ModalAnswerer answers;
        showPlainMessage("Вы успешно зарегистрированы!");
        QCOMPARE(answers.boxes().size(), size_t(1));
        QCOMPARE(answers.boxes()[0].icon, QMessageBox::NoIcon);
        // A plain message has a fixed caption, no icon and only Ok.
        QCOMPARE(answers.boxes()[0].caption, QString("Электронный интерактивный учебник"));
        QCOMPARE(answers.boxes()[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    }

    // Texts of boxes carry logins, field values and file names: a user's
    // "<b>" must reach the screen as typed, not as markup.
    void boxesShowTheirTextAsTyped_data()
    {
        QTest::addColumn<bool>("error");
        QTest::addColumn<QString>("text");
        QTest::newRow("plain, tag") << false << "<b>Иванов</b>";
        QTest::newRow("plain, script") << false << "<script src=\"app.js\"></script>";
        QTest::newRow("error, tag") << true << "Поле <i>Login</i> слишком длинное";
        QTest::newRow("error, entity") << true << "<p>&amp; &lt;";
    }
    void boxesShowTheirTextAsTyped()
    {
        QFETCH(bool, error);
        QFETCH(QString, text);
        ModalAnswerer answers;
        // The flag chooses which kind of box shows the text.
        error ? showErrorReport(text) : showPlainMessage(text);
        QCOMPARE(answers.boxes().size(), size_t(1));
        // An error report still gets its full stop, and a plain message shows the text unchanged.
        // Either way, textAsMarkup must stay false.
        QCOMPARE(answers.boxes()[0].text, error ? errorReportText(text) : text);
        QVERIFY(!answers.boxes()[0].textAsMarkup);
    }

    // A box raised from a menu's action: the menu closes and is deleted
    // while the box is up, and must not take the box along with it.
    void boxOutlivesTheMenuItWasRaisedFrom()
    {
        QWidget window;
        window.show();
        QPointer<QMenu> menu = new QMenu(&window);
        menu->addAction(QStringLiteral("Вставить"));
        menu->popup(window.mapToGlobal(QPoint(5, 5)));
        // With the menu active, a box parented to the active window would be the menu's child and
        // would be deleted with it.
        QApplication::setActiveWindow(menu);  // as while its action runs
        ModalAnswerer answers;
        answers.queue([menu](QMessageBox* box) {
            // The menu is deleted while the box is open. The box must still get its Ok click and
            // be recorded.
            delete menu.data();
            box->button(QMessageBox::Ok)->click();
        });
        showErrorReport(QStringLiteral("Ошибка"));
        QCOMPARE(answers.boxes().size(), size_t(1));
        QVERIFY(menu.isNull());
    }

    void startupFailureNamesClassModuleAddressAndMessage()
    {
        const QString text = startupFailureText(ShellError("Не найден файл базы данных", "EDatabaseError"));
        // Expected shape: "Exception <class> in module <test program's name> at <8 hex digits>."
        // on one line, then the message with its full stop.
        QVERIFY2(QRegularExpression("^Exception EDatabaseError in module tst_platform at [0-9A-F]{8}\\.\n"
                                    "Не найден файл базы данных\\.$").match(text).hasMatch(), qPrintable(text));
    }

    void courseConnectionStringParsesKeyByKey()
    {
        const ConnectionString cs(kCourseConnectionString);
        // Every key=value of the course string is kept in order: 18 pairs, the last of them SFP.
        QCOMPARE(cs.pairs().size(), size_t(18));
        QCOMPARE(cs.value("Provider"), QString("Microsoft.Jet.OLEDB.4.0"));
        QCOMPARE(cs.value("Data Source"), QString("Base.mdb"));
        QCOMPARE(cs.value("Mode"), QString("Share Deny None"));
        QCOMPARE(cs.value("Jet OLEDB:Database Password"), QString("K#m4t"));
        // Key lookup ignores letter case, and a key given with no value returns an empty string.
        QCOMPARE(cs.value("jet oledb:system database"), QString(""));
        QVERIFY(cs.contains("Jet OLEDB:New Database Password"));
        QCOMPARE(cs.value("Jet OLEDB:Don't Copy Locale on Compact"), QString("False"));
        QCOMPARE(cs.pairs().back().first, QString("Jet OLEDB:SFP"));
    }

    void connectionStringQuotesAndFaults()
    {
        // A double-quoted value may hold ";" and "=", and a doubled quote inside it stands for one
        // quote.
        QCOMPARE(ConnectionString("A=\"x;y=z\";B=1").value("A"), QString("x;y=z"));
        QCOMPARE(ConnectionString("A=\"say \"\"hi\"\"\"").value("A"), QString("say \"hi\""));
        // A trailing ";" adds no empty pair.
        QCOMPARE(ConnectionString("A=1;").pairs().size(), size_t(1));
        // A ShellError is thrown for a key without "=", an empty key, an unclosed quote, or text
        // after a closing quote.
        QVERIFY_THROWS_EXCEPTION(ShellError, ConnectionString("Provider"));
        QVERIFY_THROWS_EXCEPTION(ShellError, ConnectionString("=x"));
        QVERIFY_THROWS_EXCEPTION(ShellError, ConnectionString("A=\"open"));
        QVERIFY_THROWS_EXCEPTION(ShellError, ConnectionString("A=\"x\"tail;B=1"));
        // A pair without "=" is refused, not glued to the next key.
        try {
            ConnectionString("Provider=P;garbage;Data Source=Base.mdb");
            QFAIL("a pair without a value was accepted");
        } catch (const ShellError& e) {
            // The message names the offending piece in «».
            QVERIFY2(e.message().contains("«garbage»"), qPrintable(e.message()));
        }
        // Blank and empty pieces between semicolons are skipped: " ;A=1;; ;B=2" gives two pairs,
        // with B second.
        const ConnectionString empties(" ;A=1;; ;B=2");
        QCOMPARE(empties.pairs().size(), size_t(2));
        QCOMPARE(empties.pairs().at(1).first, QString("B"));
        QCOMPARE(empties.value("B"), QString("2"));
    }

    void passwordRecordsAreSaltedAndExact()
    {
        const PasswordRecord a = makePasswordRecord("K#m4t");
        const PasswordRecord b = makePasswordRecord("K#m4t");
        // A new salt each time makes two records of one password differ in both salt and hash.
        QVERIFY(a.salt != b.salt && a.hash != b.hash);
        QVERIFY(!a.hash.contains("K#m4t"));
        QVERIFY(passwordMatches(a, "K#m4t"));
        // Matching is exact: a change of letter case or a trailing space is refused.
        QVERIFY(!passwordMatches(a, "k#m4t"));
        QVERIFY(!passwordMatches(a, "K#m4t "));
    }

    // The quick reader of bitmaps gives the pixels the general reader gives,
    // and leaves every file it does not handle to that reader.
    void picturesReadAsTheGeneralReaderReadsThem_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // For a file cut short, only null-ness and size are compared.
        QTest::addColumn<bool>("whole");  // rows missing from a file cut short are left undefined
        // A row of 7 pixels takes 21 bytes, which is padded to 24 in the file.
        QImage picture(7, 5, QImage::Format_RGB32);  // 7 × 3 bytes: each row padded
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, qRgb(x * 30, y * 50, 255 - x * y * 7));
        QByteArray bottomUp;
        QBuffer out(&bottomUp);
        out.open(QIODevice::WriteOnly);
        picture.save(&out, "BMP");
        QTest::newRow("24-bit, rows bottom-up") << bottomUp << true;

        // The same rows stored top-down, as a negative height says.
        const qsizetype offset = qFromLittleEndian<quint32>(bottomUp.constData() + 10);
        // (7 × 3 + 3) / 4 × 4 = 24 bytes per row, rounded up to a multiple of 4.
        const qsizetype stride = (picture.width() * 3 + 3) / 4 * 4;
        QByteArray topDown = bottomUp.left(offset);
        // A bottom-up file stores the last row first. Copying the rows in reverse puts the top row
        // first.
        for (int y = picture.height() - 1; y >= 0; --y)
            topDown += bottomUp.mid(offset + y * stride, stride);
        // Byte 22 holds the bitmap height. Writing −5 there marks the rows as top-down.
        qToLittleEndian<qint32>(-picture.height(), topDown.data() + 22);
        QTest::newRow("24-bit, rows top-down") << topDown << true;

        // One whole row of pixel data is dropped from the end.
        QTest::newRow("cut short") << bottomUp.left(bottomUp.size() - stride) << false;
        QImage indexed = picture.convertToFormat(QImage::Format_Indexed8);
        QByteArray eightBit;
        QBuffer out8(&eightBit);
        out8.open(QIODevice::WriteOnly);
        indexed.save(&out8, "BMP");
        QTest::newRow("8-bit with a palette") << eightBit << true;
        // The file starts with "BM" but is not a bitmap. Both readers must give a null image, so
        // the pixel comparison is skipped.
        QTest::newRow("not a bitmap") << QByteArray("BM not really a bitmap") << true;
        // The picture the application's main menu actually uses.
        QFile menu(":/pictures/menu_background.bmp");
        QVERIFY(menu.open(QIODevice::ReadOnly));
        QTest::newRow("the main menu's background") << menu.readAll() << true;
    }
    void picturesReadAsTheGeneralReaderReadsThem()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, whole);
        QTemporaryDir dir;
        const QString path = dir.filePath("picture.bmp");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        const QImage general(path);
        const QImage quick = readPictureFile(path);
        // The two readers must agree on null-ness and size. Pixels, in RGB32, are compared only
        // for whole, readable files.
        QCOMPARE(quick.isNull(), general.isNull());
        QCOMPARE(quick.size(), general.size());
        if (whole && !general.isNull())
            QCOMPARE(quick.convertToFormat(QImage::Format_RGB32), general.convertToFormat(QImage::Format_RGB32));
    }

    void russianStandardButtons()
    {
        ModalAnswerer answers;
        QString cancelText;
        answers.queue([&](QMessageBox* box) {
            cancelText = box->button(QMessageBox::Cancel)->text();
            box->button(QMessageBox::Cancel)->click();
        });
        // confirmExit opens a box with a Cancel button. Clicking it answers the box.
        confirmExit(nullptr);
        QCOMPARE(cancelText, QString("Отмена"));
    }
};

SHELL_TEST_MAIN(PlatformTest)
#include "tst_platform.moc"
