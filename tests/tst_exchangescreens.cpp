// The exchange where the user meets it: the question bank editor's and the
// results list's context menus, the commands courseshell-bank and
// courseshell-results in a course folder, and storing that fails part way.
#include "exchange/QuestionExchange.h"
#include "exchange/QuestionWriters.h"
#include "platform/dataui/DBGrid.h"
#include "platform/db/pg/PgEngine.h"
#include "platform/db/sqlite/SqliteEngine.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbConnection.h"
#include "platform/ui/FileChooser.h"
#include "platform/ui/ShellApplication.h"
#include "shell/ScreenRegistry.h"
#include "testing/Unit13.h"
#include "testing/Unit22.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestMain.h"
#include "tests/support/TestingCourse.h"
#include "ui_Unit13.h"
#include "ui_Unit22.h"
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QStandardPaths>
#include <QTimer>
#include <QMenu>
#include <QProcess>
#include <optional>
#include <sqlite3.h>

namespace {

// Drives the question-bank exchange through the bank editor's grid actions, the results grid's
// save action, and the courseshell-bank and courseshell-results programs, then checks the
// database, the recorded message boxes and the written files. Each slot works on its own
// TestingCourse. ChosenFile fixes the file dialog's answer and ModalAnswerer collects the boxes a
// command shows, so both must exist before an action is triggered. giftBank builds banks of a
// chosen size, while questionCount, resultRows and nextCode read back what was stored. Refusal
// cases also compare the raw Base.mdb bytes to show nothing was written.
const QString kFixtures = QStringLiteral(EXCHANGE_FIXTURES);
// Bytes that the import refuses for their encoding: refusedImportStoresNothing and the
// Windows-1251 rows of commands expect a message naming UTF-8 and an unchanged database.
const QByteArray kCp1251Gift("\xC2\xEE\xEF\xF0\xEE\xF1 {=\xE0 ~\xE1 ~\xE2 ~\xE3 ~\xE4}\r\n");

// Counts the Vopros rows of Base.mdb; taken before and after a store to show how many questions it
// added, or that it added none.
qlonglong questionCount()
{
    return scalar(QStringLiteral("Base.mdb"), QStringLiteral("SELECT count(*) FROM Vopros")).toLongLong();
}

// Returns the first action whose visible text matches exactly, or nullptr; callers trigger the
// result directly, so the texts they pass must match the menu item letter for letter.
QAction* action(QWidget* grid, const QString& text)
{
    for (QAction* a : grid->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

// Lists action texts in the order actions() returns them; comparing this with the popup's list
// shows the menu offers exactly the grid's own actions, in the same order.
QStringList actionTexts(QWidget* w)
{
    QStringList out;
    for (QAction* a : w->actions())
        out << a->text();
    return out;
}

// The file dialog answered with `path`; what it was asked is kept.
struct ChosenFile {
    // Installs a chooser that records which kind of dialog was asked for, its caption and its
    // filters, and always answers with path; the lambda captures this, so the object must stay in
    // scope until the triggered action has finished.
    explicit ChosenFile(const QString& path)
    {
        setFileChooser([this, path](QWidget*, FileChoice c, const QString& caption, const QString& filters) {
            choice = c;
            asked = caption;
            this->filters = filters;
            return path;
        });
    }
    // Clears the chooser with an empty function when the object leaves scope, so no later test
    // receives this path; saveDialogsStartInTheDocuments needs the real dialog.
    ~ChosenFile() { setFileChooser({}); }
    // Stays Open unless the chooser is called; export expects Save, while import and replace
    // expect Open.
    FileChoice choice = FileChoice::Open;
    QString asked, filters;
};

// A GIFT bank of `fitting` questions the bank takes, with a question it
// skips after every 50th; question i reads "Вопрос i", its answer "ответ i".
QByteArray giftBank(int fitting)
{
    QString gift;
    for (int i = 1; i <= fitting; ++i) {
        gift += QStringLiteral("Вопрос %1 {=ответ %1 ~b ~c ~d ~e}\n\n").arg(i);
        if (i % 50 == 0)
            gift += QStringLiteral("Пропущенный %1 {=a ~b ~c}\n\n").arg(i);
    }
    // Encoded as UTF-8, the encoding the import accepts.
    return gift.toUtf8();
}

QList<QStringList> resultRows()
{
    // Every Rezult row in Kod order; two equal reads show a replace or a cancel left the results
    // table alone.
    return queryRows(QStringLiteral("Base.mdb"), QStringLiteral("SELECT Kod, user, result, datatest FROM Rezult ORDER BY Kod"));
}

// The code a question stored now gets.
int nextCode()
{
    // Stores one throwaway question; storeQuestions writes the assigned code back into the list.
    // The probe itself adds a row, so tests call it last or after every other read.
    DbConnection db;
    QList<BankQuestion> one{BankQuestion{0, QStringLiteral("Новый"), QStringLiteral("a"), {"b", "c", "d", "e"}}};
    storeQuestions(db, one);
    return one[0].code;
}

// Outcome of a child program: exitCode is -1 unless it exited normally, and out joins standard
// output followed by standard error.
struct Run {
    int exitCode = -1;
    QString out;
};

Run run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    // A program that hangs for a minute stops the whole run with qFatal instead of leaving a
    // comparison to fail.
    if (!p.waitForFinished(60000))
        qFatal("%s did not finish", qPrintable(program));
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError())};
}

QStringList csvLines(const QString& path)
{
    QFile f(path);
    // An unreadable file yields one line naming the path; no expected list matches it, so the
    // comparison fails and shows the path.
    if (!f.open(QIODevice::ReadOnly))
        return {QStringLiteral("cannot read %1").arg(path)};
    QString text = QString::fromUtf8(f.readAll());
    // Removes the byte order mark so the first line compares equal to the plain header.
    text.remove(QChar(0xFEFF));
    // Lines end in CRLF, including the last, so splitting leaves one empty piece at the end, which
    // removeLast drops: "a\r\nb\r\n" gives a, b.
    QStringList lines = text.split(QStringLiteral("\r\n"));
    lines.removeLast();
    return lines;
}

} // namespace

// Each slot runs against a course emplaced by init and reset by cleanup, so changes to the
// database or files in one test do not reach the next.
class ExchangeScreensTest : public QObject {
    Q_OBJECT
    std::optional<TestingCourse> course;

private slots:
    void init() { course.emplace(); }
    void cleanup() { course.reset(); }

    // A right click on the bank's grid offers the two commands.
    void questionGridOffersTheMenu()
    {
        // The bank editor's grid carries its commands as widget actions; the popup is expected to
        // list exactly these.
        DBGrid* grid = screens().Form22->ui().DBGrid1;
        screens().Form22->show();
        QCOMPARE(actionTexts(grid), (QStringList{"Импорт вопросов…", "Экспорт вопросов…", "Заменить банк вопросов…"}));
        QStringList shown;
        // The context menu runs its own event loop, so the check is queued before the event is
        // sent. The zero-delay timer fires inside that loop, reads the active popup and closes it,
        // which lets sendEvent return.
        QTimer::singleShot(0, [&] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                shown = actionTexts(menu);
                menu->close();
            }
        });
        QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(20, 40), grid->mapToGlobal(QPoint(20, 40)));
        // Sent to the viewport, the widget of an item view that receives mouse and context events.
        QApplication::sendEvent(grid->viewport(), &click);
        QCOMPARE(shown, actionTexts(grid));
    }

    // The imported questions show in the open editor at once; the testing
    // screen's own dataset sees them only when it reads its table again.
    void importShowsInTheEditorAtOnce()
    {
        TForm22* editor = screens().Form22;
        Dataset& testQuestions = *screens().Form13->data().questions;
        // Taken before the import; the two new rows are expected at grid rows before and before+1.
        const int before = editor->ADOTable1->recordCount();
        // The first imported question should get the code right above the current largest.
        const qlonglong largest = scalar("Base.mdb", "SELECT max(code) FROM Vopros").toLongLong();
        ModalAnswerer answers;
        // core.gift yields two imported and three skipped questions, as the message below states.
        ChosenFile chosen(kFixtures + "/core.gift");
        action(editor->ui().DBGrid1, "Импорт вопросов…")->trigger();
        QCOMPARE(chosen.choice, FileChoice::Open);
        QVERIFY(chosen.filters.contains("*.gift") && chosen.filters.contains("*.xml"));
        // QTRY_COMPARE processes events until the report box has been recorded.
        QTRY_COMPARE(answers.boxes().size(), size_t(1));
        const BoxRecord& box = answers.boxes()[0];
        QCOMPARE(box.caption, ShellApplication::title());
        QCOMPARE(box.icon, QMessageBox::NoIcon);
        QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QVERIFY2(box.text.startsWith("Импортировано: 2, пропущено: 3\nстрока 20 «Пропущен-мало»: "), qPrintable(box.text));
        QCOMPARE(editor->ADOTable1->recordCount(), before + 2);
        const QAbstractItemModel* m = editor->ui().DBGrid1->model();
        // Column 0 is the code: largest+1 shows that new codes continue after the highest existing
        // one.
        QCOMPARE(m->index(before, 0).data().toLongLong(), largest + 1);
        QCOMPARE(m->index(before + 1, 1).data().toString(), QString("Что значит F/UTP: экран { общий }?"));
        QCOMPARE(m->index(before + 1, 2).data().toString(), QString("Общий фольгированный экран"));
        // The testing screen's dataset still holds its earlier read; only closing and reopening it
        // brings in the two new rows.
        QCOMPARE(testQuestions.recordCount(), before);
        testQuestions.close();
        testQuestions.open();
        QCOMPARE(testQuestions.recordCount(), before + 2);
    }

    // A refused file: one plain message, nothing stored.
    void refusedImportStoresNothing()
    {
        course->folder().write("old.gift", kCp1251Gift);
        // Raw file bytes: equal bytes afterwards show nothing at all was written, not merely that
        // the counts match.
        const QByteArray file = fileBytes("Base.mdb");
        ModalAnswerer answers;
        ChosenFile chosen(course->folder().file("old.gift"));
        action(screens().Form22->ui().DBGrid1, "Импорт вопросов…")->trigger();
        QTRY_COMPARE(answers.boxes().size(), size_t(1));
        QVERIFY(answers.boxes()[0].text.contains("не в кодировке UTF-8"));
        QCOMPARE(answers.boxes()[0].icon, QMessageBox::NoIcon);
        QCOMPARE(fileBytes("Base.mdb"), file);
    }

    // The bank becomes the file's questions, codes 1, 2, 3, ... in file
    // order, once the confirmation naming the file and the counts is
    // answered OK; the results stay, the open editor shows the new bank, and
    // new questions continue after it although codes beyond it were given
    // before. Cancel leaves everything as it was.
    void replaceThroughTheMenu_data()
    {
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<int>("questions");  // that fit, in the file
        // 121 fitting questions is the smallest bank accepted (see replaceRefusesTooFewQuestions);
        // 130 is more, so the confirmation adds the line about codes 1 to 121.
        QTest::newRow("confirmed") << true << 121;
        // More than a test draws from: the question says which are asked.
        QTest::newRow("cancelled") << false << 130;
    }
    void replaceThroughTheMenu()
    {
        QFETCH(bool, confirmed);
        QFETCH(int, questions);
        course->folder().write("core.gift", fileBytes(kFixtures + "/core.gift"));
        // Importing core.gift first raises the largest code from 121 to 123. The replace must then
        // restart codes at 1, and the counter must follow the new bank, not these older codes.
        QCOMPARE(importQuestions(*screens().Form22->ADOConnection1, course->folder().file("core.gift")).imported.size(), 2);
        const qlonglong largest = scalar("Base.mdb", "SELECT max(code) FROM Vopros").toLongLong();
        QCOMPARE(largest, 123);
        course->folder().write("new.gift", giftBank(questions));
        const QList<QStringList> results = resultRows();
        QVERIFY(!results.isEmpty());
        DbConnection reader;
        const QList<BankQuestion> before = readBank(reader);
        TForm22* editor = screens().Form22;
        editor->show();

        ModalAnswerer answers;
        // Sets the answer for the confirmation; when it is OK, a second box reports the import.
        answers.press(confirmed ? QMessageBox::Ok : QMessageBox::Cancel);
        ChosenFile chosen(course->folder().file("new.gift"));
        action(editor->ui().DBGrid1, "Заменить банк вопросов…")->trigger();
        QCOMPARE(chosen.choice, FileChoice::Open);
        // Cancel shows only the confirmation; OK adds the report.
        QTRY_COMPARE(answers.boxes().size(), size_t(confirmed ? 2 : 1));
        const BoxRecord& ask = answers.boxes()[0];
        QCOMPARE(ask.caption, ShellApplication::title());
        QCOMPARE(ask.icon, QMessageBox::Question);
        QCOMPARE(ask.buttons, QMessageBox::Ok | QMessageBox::Cancel);
        QCOMPARE(ask.defaultButton, QMessageBox::Cancel);
        // Expected figures: 123 questions now, every fitting question of the file numbered from 1,
        // and 2 skipped, the ones giftBank inserts after questions 50 and 100.
        QVERIFY2(ask.text.contains("«new.gift»") && ask.text.contains("Сейчас в банке вопросов: 123.")
                     && ask.text.contains(QStringLiteral("вопросы из файла: %1, с кодами от 1 до %1; пропущено: 2.")
                                              .arg(questions)),
                 qPrintable(ask.text));
        // The extra line appears only when the file holds more than 121: shown for 130, absent for
        // 121.
        QCOMPARE(ask.text.contains("\nТест задаёт только вопросы с кодами от 1 до 121."), questions > 121);
        // Checked in both branches: neither confirming nor cancelling touches the results.
        QCOMPARE(resultRows(), results);
        if (!confirmed) {
            QCOMPARE(readBank(reader), before);
            // After a cancel, the counter still follows the old largest code: 123 + 1 = 124.
            QCOMPARE(nextCode(), largest + 1);
            return;
        }
        QVERIFY2(answers.boxes()[1].text.startsWith("Импортировано: 121, пропущено: 2\nстрока 101 «Пропущенный 50»"),
                 qPrintable(answers.boxes()[1].text));
        const QList<BankQuestion> bank = readBank(reader);
        QCOMPARE(bank.size(), 121);
        for (int i = 0; i < bank.size(); ++i) {
            QCOMPARE(bank[i].code, i + 1);
            QCOMPARE(bank[i].text, QStringLiteral("Вопрос %1").arg(i + 1));
            QCOMPARE(bank[i].correct, QStringLiteral("ответ %1").arg(i + 1));
        }
        QCOMPARE(editor->ADOTable1->recordCount(), 121);
        const QAbstractItemModel* m = editor->ui().DBGrid1->model();
        QCOMPARE(m->index(0, 0).data().toInt(), 1);
        QCOMPARE(m->index(120, 1).data().toString(), QStringLiteral("Вопрос 121"));
        // 122, not 124: the counter restarts after the new bank even though codes up to 123 were
        // given out before.
        QCOMPARE(nextCode(), 122);
    }

    // A file with fewer questions that fit than the test asks is refused,
    // saying why and which were skipped; nothing is asked or changed.
    void replaceRefusesTooFewQuestions()
    {
        // 120 fitting questions, one short of the 121 codes the test asks for.
        course->folder().write("few.gift", giftBank(120));
        const QByteArray file = fileBytes("Base.mdb");
        DbConnection reader;
        const QList<BankQuestion> before = readBank(reader);
        ModalAnswerer answers;
        ChosenFile chosen(course->folder().file("few.gift"));
        action(screens().Form22->ui().DBGrid1, "Заменить банк вопросов…")->trigger();
        QTRY_COMPARE(answers.boxes().size(), size_t(1));
        const QString text = answers.boxes()[0].text;
        QCOMPARE(answers.boxes()[0].icon, QMessageBox::NoIcon);
        QVERIFY2(text.startsWith(QStringLiteral("Банк вопросов не заменён: тест задаёт вопросы с кодами от 1 до 121, а "
                                                "в файле «%1» подходят только 120 (пропущено: 2). Нужно не меньше 121 "
                                                "вопросов\nстрока 101 «Пропущенный 50»: ")
                                     .arg(course->folder().file("few.gift"))),
                 qPrintable(text));
        QCOMPARE(readBank(reader), before);
        // The database file's bytes are compared only when serverSession is false; otherwise the
        // unchanged bank read is the check.
        if (!serverSession(reader))
            QCOMPARE(fileBytes("Base.mdb"), file);
    }

    void exportWritesTheBank_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("GIFT") << "bank.gift";
        QTest::newRow("Moodle XML") << "bank.xml";
    }
    void exportWritesTheBank()
    {
        QFETCH(QString, name);
        ModalAnswerer answers;
        ChosenFile chosen(course->folder().file(name));
        action(screens().Form22->ui().DBGrid1, "Экспорт вопросов…")->trigger();
        QCOMPARE(chosen.choice, FileChoice::Save);
        QTRY_COMPARE(answers.boxes().size(), size_t(1));
        // 121 is the whole bank of a new course.
        QVERIFY2(answers.boxes()[0].text.startsWith("Экспортировано вопросов: 121"), qPrintable(answers.boxes()[0].text));
        const ImportReport back = readQuestionFile(course->folder().file(name));
        QCOMPARE(back.imported.size(), 121);
        DbConnection db;
        const QList<BankQuestion> bank = readBank(db);
        // Questions read back from the file carry code 0, so each stored question is compared with
        // its code zeroed; both lists must be in the same order.
        for (int i = 0; i < 121; ++i) {
            BankQuestion q = bank[i];
            q.code = 0;
            QCOMPARE(back.imported[i].question, q);
        }
    }

    // The results file holds what the list shows, in its order: with the
    // search on, only that login's rows.
    void resultsMenuSavesTheListAsShown_data()
    {
        QTest::addColumn<QString>("search");  // empty: the filter stays off
        QTest::addColumn<QStringList>("lines");
        const QString header = "Логин;Фамилия;Имя;Отчество;Группа;Дата;Результат";
        QTest::newRow("all") << QString()
                             << QStringList{header, "petrov;;;;;28.11.2026 09:40:12;100",
                                            "student;Иванов;Иван;Иванович;ТК-21;20.11.2026 10:15:00;85",
                                            "student;Иванов;Иван;Иванович;ТК-21;27.11.2026 11:02:31;60",
                                            "petrov;;;;;01.12.2026 14:05:44;45"};
        QTest::newRow("searched") << "student"
                                  << QStringList{header, "student;Иванов;Иван;Иванович;ТК-21;20.11.2026 10:15:00;85",
                                                 "student;Иванов;Иван;Иванович;ТК-21;27.11.2026 11:02:31;60"};
    }
    void resultsMenuSavesTheListAsShown()
    {
        QFETCH(QString, search);
        QFETCH(QStringList, lines);
        // Before sign-in the results grid shows no action menu; signing in switches it to its
        // actions.
        QVERIFY(screens().Form13->ui().DBGrid3->contextMenuPolicy() != Qt::ActionsContextMenu);
        TForm13* t = signIn("Chiefexaminer", "Admin2026");
        DBGrid* list = t->ui().DBGrid3;
        QCOMPARE(list->contextMenuPolicy(), Qt::ActionsContextMenu);
        QCOMPARE(actionTexts(list), (QStringList{"Сохранить результаты…", "Статистика…"}));
        // Typing the login into Edit1 and clicking BitBtn6 applies the search; the file must then
        // hold only that login's rows.
        if (!search.isEmpty()) {
            typeInto(t->ui().Edit1, search);
            QTest::mouseClick(t->ui().BitBtn6, Qt::LeftButton);
        }
        ModalAnswerer answers;
        ChosenFile chosen(course->folder().file("r.csv"));
        action(list, "Сохранить результаты…")->trigger();
        QTRY_COMPARE(answers.boxes().size(), size_t(1));
        // The count excludes the header line, hence lines.size() - 1.
        QCOMPARE(answers.boxes()[0].text,
                 QStringLiteral("Сохранено результатов: %1 в файл «%2»").arg(lines.size() - 1).arg(course->folder().file("r.csv")));
        QCOMPARE(csvLines(course->folder().file("r.csv")), lines);
    }

    // A result that is no number, or empty, keeps the administrator's list
    // from opening (its CInt order refuses it). The command still writes
    // every row: those after the numbered ones, as their text, and says how
    // many.
    void resultsThatAreNoNumberAreWrittenLast()
    {
        QString error;
        // Adds three results that are not numbers (text, empty and NULL, the NULL row also without
        // a date) and one numeric row, alongside the four existing rows.
        QVERIFY2(execute("Base.mdb",
                         "INSERT INTO Rezult (user, result, datatest) VALUES ('petrov', 'abc', '2026-12-02 10:00:00'), "
                         "('petrov', '', '2026-12-03 10:00:00'), ('student', NULL, NULL), "
                         "('ivanov', '99999', '2026-12-04 10:00:00')",
                         &error),
                 qPrintable(error));
        // Run as a separate program in the course folder, since the administrator's list will not
        // open with these rows.
        const Run r = run(QStringLiteral(COURSESHELL_RESULTS), {"out.csv"});
        QCOMPARE(r.exitCode, 0);
        // 8 = four existing rows plus four inserted; three of them are counted as not numbers and
        // written as text.
        QCOMPARE(r.out.trimmed(),
                 QStringLiteral("Сохранено результатов: 8 в файл «out.csv»\nИз них не числом (записаны как текст): 3"));
        QCOMPARE(csvLines(course->folder().file("out.csv")),
                 (QStringList{"Логин;Фамилия;Имя;Отчество;Группа;Дата;Результат",
                              "petrov;;;;;28.11.2026 09:40:12;100",
                              "student;Иванов;Иван;Иванович;ТК-21;20.11.2026 10:15:00;85",
                              "student;Иванов;Иван;Иванович;ТК-21;27.11.2026 11:02:31;60",
                              "petrov;;;;;01.12.2026 14:05:44;45",
                              "petrov;;;;;02.12.2026 10:00:00;abc",
                              "petrov;;;;;03.12.2026 10:00:00;",
                              "student;Иванов;Иван;Иванович;ТК-21;;",
                              "ivanov;;;;;04.12.2026 10:00:00;99999"}));
    }

    // The desktop's dialog for a file to save starts in the user's
    // documents, not in the course folder, which every user may write.
    void saveDialogsStartInTheDocuments_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::newRow("results") << "Сохранить результаты…";
        QTest::newRow("questions") << "Экспорт вопросов…";
    }
    void saveDialogsStartInTheDocuments()
    {
        QFETCH(QString, menu);
        // The save folder must not be the course folder; it is the documents location when that
        // exists, else the home folder.
        QCOMPARE_NE(QDir(saveFolder()).canonicalPath(), QDir(course->folder().path()).canonicalPath());
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        QCOMPARE(saveFolder(), QFileInfo(documents).isDir() ? documents : QDir::homePath());
        // Export is offered on the bank editor's grid; the results grid gets its actions only
        // after signIn.
        QWidget* grid = menu == "Экспорт вопросов…" ? static_cast<QWidget*>(screens().Form22->ui().DBGrid1)
                                                    : signIn("Chiefexaminer", "Admin2026")->ui().DBGrid3;
        QString started;
        // No ChosenFile is alive, so the real modal dialog opens. The check is queued before the
        // trigger; QTRY_VERIFY spins events until the dialog is active, then reject closes it so
        // trigger returns.
        QTimer::singleShot(0, [&] {
            QTRY_VERIFY(qobject_cast<QFileDialog*>(QApplication::activeModalWidget()));
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            started = dialog->directory().absolutePath();
            dialog->reject();
        });
        action(grid, menu)->trigger();
        QCOMPARE(started, QDir(saveFolder()).absolutePath());
    }

    // A writer holding the file, or a full disk: the import is refused
    // whole and the bank is as it was.
    void failedStoreStoresNothing_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("replace");  // the bank replaced, else the questions imported
        QTest::newRow("locked") << "locked" << false;
        QTest::newRow("disk full") << "full" << false;
        QTest::newRow("replace, locked") << "locked" << true;
        QTest::newRow("replace, disk full") << "full" << true;
        // Refused at the very end, once the counter has been set again.
        QTest::newRow("replace, refused at commit") << "commit" << true;
    }
    void failedStoreStoresNothing()
    {
        QFETCH(QString, fault);
        QFETCH(bool, replace);
        QString gift;
        // 300 long questions, so the store writes far more than one page and spends enough time to
        // meet the lock or the page limit.
        for (int i = 0; i < 300; ++i)
            gift += QStringLiteral("Вопрос %1 %2 {=a ~b ~c ~d ~e}\n\n").arg(i).arg(QString(200, QChar(u'ж')));
        course->folder().write("many.gift", gift.toUtf8());
        const qlonglong before = questionCount();
        const qlonglong largest = scalar("Base.mdb", "SELECT max(code) FROM Vopros").toLongLong();
        const QList<BankQuestion> bank = [] {
            DbConnection reader;
            return readBank(reader);
        }();
        DbConnection db;
        // A short busy timeout makes the locked case give up quickly instead of waiting on the
        // other writer.
        db.setBusyTimeout(300);
        db.open();
        std::unique_ptr<WriteLockHolder> other;
        if (fault == QLatin1String("locked")) {
            // Another connection holds the write lock until release is called below.
            other = std::make_unique<WriteLockHolder>("Base.mdb");
        } else if (fault == QLatin1String("commit")) {
            // A deferred constraint trigger fires only at commit, after all rows are inserted and
            // the counter has been set again; this case runs only on a server session.
            if (!serverSession(db))
                QSKIP("the file engine's counter is a row of its transaction; a server's identity is not");
            QVERIFY(execute("Base.mdb", "CREATE FUNCTION refuse_at_commit() RETURNS trigger LANGUAGE plpgsql AS "
                                        "$$BEGIN RAISE EXCEPTION 'refused at commit'; END$$; "
                                        "CREATE CONSTRAINT TRIGGER refuse_at_commit AFTER INSERT ON Vopros "
                                        "DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION refuse_at_commit()"));
        } else {
            if (!sqliteHandle(db))
                QSKIP("a full disk is faked on the file engine only");
            // With the file limited to one page, any growth fails as if the disk were full.
            QCOMPARE(sqlite3_exec(sqliteHandle(db), "PRAGMA max_page_count = 1", nullptr, nullptr, nullptr), SQLITE_OK);
        }
        try {
            if (replace)
                replaceQuestions(db, course->folder().file("many.gift"));
            else
                importQuestions(db, course->folder().file("many.gift"));
            // Reached only when no DatabaseError was thrown.
            QFAIL("the store was not refused");
        } catch (const DatabaseError& e) {
            if (fault == QLatin1String("commit"))
                QVERIFY2(e.message().contains("refused at commit"), qPrintable(e.message()));
            else
                QCOMPARE(e.kind(), fault == QLatin1String("locked") ? DatabaseError::Kind::Locked : DatabaseError::Kind::DiskFull);
        }
        // The lock is released before the checks so that they can read the database.
        if (other)
            other->release();
        // The count matching the earlier one shows that not even part of the batch stayed.
        QCOMPARE(questionCount(), before);
        // The connection is usable afterwards: nothing was left half-open.
        QCOMPARE(readBank(db), bank);
        // The counter too is as it was.
        if (fault == QLatin1String("commit"))
            QVERIFY(execute("Base.mdb", "DROP TRIGGER refuse_at_commit ON Vopros"));
        // largest+1 shows the counter was rolled back with the rows. In the commit case the
        // trigger is dropped first, because nextCode inserts into Vopros and would be refused too.
        QCOMPARE(nextCode(), largest + 1);
    }

    // The commands, run in the course folder as a script would.
    void commands_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("output");
        QTest::addColumn<int>("newQuestions");
        QTest::addColumn<QString>("written");  // a file that must exist afterwards, or must not on refusal
        const QString bank = QStringLiteral(COURSESHELL_BANK), results = QStringLiteral(COURSESHELL_RESULTS);
        // core.gift and core.xml come from the fixtures; every other input is written into the
        // course folder by commands(), and the programs are run with relative paths.
        QTest::newRow("import GIFT") << bank << QStringList{"import", kFixtures + "/core.gift"} << 0
                                     << "Импортировано: 2, пропущено: 3" << 2 << "";
        QTest::newRow("import XML") << bank << QStringList{"import", kFixtures + "/core.xml"} << 0
                                    << "Импортировано: 1, пропущено: 1" << 1 << "";
        // Refusals exit with 1 and must leave the database file unchanged.
        QTest::newRow("import Windows-1251") << bank << QStringList{"import", "old.gift"} << 1 << "UTF-8" << 0 << "";
        QTest::newRow("import a course backup") << bank << QStringList{"import", "questions.xml"} << 1
                                                << "резервной копии курса" << 0 << "";
        QTest::newRow("import an empty file") << bank << QStringList{"import", "empty.gift"} << 1 << "пуст" << 0 << "";
        QTest::newRow("import a missing file") << bank << QStringList{"import", "none.gift"} << 1 << "none.gift" << 0 << "";
        QTest::newRow("export GIFT") << bank << QStringList{"export", "out.txt"} << 0 << "Экспортировано вопросов: 121"
                                     << 0 << "out.txt";
        QTest::newRow("export XML") << bank << QStringList{"export", "out.xml"} << 0 << "Экспортировано вопросов: 121"
                                    << 0 << "out.xml";
        // A leading '!' means the file must not exist afterwards; the output is expected to
        // mention .gift.
        QTest::newRow("export to an unknown format") << bank << QStringList{"export", "out.doc"} << 1 << ".gift"
                                                     << 0 << "!out.doc";
        // bank.gift holds 130 fitting questions and the course bank has 121, so the question count
        // grows by 9.
        QTest::newRow("replace") << bank << QStringList{"replace", "bank.gift"} << 0 << "Импортировано: 130, пропущено: 2"
                                 << 9 << "";
        // few.gift has 120 fitting questions, one short of 121, so the bank is left as it was.
        QTest::newRow("replace with too few") << bank << QStringList{"replace", "few.gift"} << 1
                                              << "подходят только 120 (пропущено: 2). Нужно не меньше 121" << 0 << "";
        QTest::newRow("replace with a Windows-1251 file") << bank << QStringList{"replace", "old.gift"} << 1 << "UTF-8"
                                                           << 0 << "";
        QTest::newRow("no such command") << bank << QStringList{"merge", "x.gift"} << 1 << "Использование" << 0 << "";
        QTest::newRow("results CSV") << results << QStringList{"out.csv"} << 0 << "Сохранено результатов: 4" << 0 << "out.csv";
        QTest::newRow("results XLSX") << results << QStringList{"out.xlsx"} << 0 << "Сохранено результатов: 4" << 0
                                      << "out.xlsx";
        QTest::newRow("results to an unknown format") << results << QStringList{"out.ods"} << 1 << ".xlsx" << 0 << "!out.ods";
    }
    void commands()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, output);
        QFETCH(int, newQuestions);
        QFETCH(QString, written);
        // Every input a row might name is written fresh for each row, since init gives each row a
        // new course.
        course->folder().write("old.gift", kCp1251Gift);
        course->folder().write("questions.xml", "<?xml version=\"1.0\"?>\n<question_categories/>\n");
        course->folder().write("empty.gift", "");
        course->folder().write("bank.gift", giftBank(130));
        course->folder().write("few.gift", giftBank(120));
        const QByteArray file = fileBytes("Base.mdb");
        const qlonglong before = questionCount();
        const Run r = run(program, args);
        QVERIFY2(r.out.contains(output), qPrintable(r.out));
        QCOMPARE(r.exitCode, exitCode);
        QCOMPARE(questionCount(), before + newQuestions);
        // Any refusal must leave the database file byte for byte as it was.
        if (exitCode != 0)
            QCOMPARE(fileBytes("Base.mdb"), file);
        // A plain name must exist and be non-empty; an empty name checks no file.
        if (written.startsWith('!'))
            QVERIFY(!QFile::exists(written.mid(1)));
        else if (!written.isEmpty())
            QVERIFY(QFileInfo(written).size() > 0);
    }

    // The commands open the database as the program does: its password.
    void commandsCheckTheDatabasePassword()
    {
        // Rewrites the database with a password other than the one the commands open it with.
        writeSampleDatabase("Base.mdb", {}, "other");
        const Run r = run(QStringLiteral(COURSESHELL_BANK), {"export", "out.gift"});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.out.contains("Неверный пароль"), qPrintable(r.out));
        // The refused export writes no file.
        QVERIFY(!QFile::exists("out.gift"));
    }
};

// SHELL_TEST_MAIN supplies main for this class; the moc include follows because the Q_OBJECT class
// is defined in this .cpp file.
SHELL_TEST_MAIN(ExchangeScreensTest)
#include "tst_exchangescreens.moc"
