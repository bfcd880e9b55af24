#include "testing/Unit13.h"
#include "ui_Unit13.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbConnection.h"
#include "platform/db/Engine.h"
#include "platform/ui/Guard.h"
#include "platform/ui/LabelFit.h"
#include "platform/ui/MessageBoxes.h"
#include "exchange/ResultsExport.h"
#include "platform/ui/FileChooser.h"
#include "shell/ScreenRegistry.h"
#include "shell/Unit1.h"
#include "testing/Logins.h"
#include "testing/Statistics.h"
#include "testing/TestRun.h"
#include "testing/Unit14.h"
#include "testing/Unit22.h"
#include <QAction>
#include <QApplication>
#include <QDateTime>

namespace {
const QColor kMoneyGreen(192, 220, 192);
const char* const kLetters[] = {"A", "B", "C", "D", "E"};
}

TForm13::TForm13() : ui_(std::make_unique<Ui::TForm13>())
{
    ui_->setupUi(this);
    setBorder(Border::Sizeable, QSize(890, 663));
    // The layout's style sheet paints the cream window and panel.
    setAttribute(Qt::WA_StyledBackground, true);
    for (QLabel* title : {ui_->Label32, ui_->Label34, ui_->Label2, ui_->Label4})
        widenToText(title);

    auto& u = *ui_;
    buttons_ = {u.BitBtn1, u.BitBtn2, u.BitBtn3, u.BitBtn4, u.BitBtn5};
    answerLabels_ = {u.Label5, u.Label6, u.Label7, u.Label8, u.Label9};
    connect(u.BitBtn1, &QPushButton::clicked, this, handler(this, &TForm13::BitBtn1Click));
    connect(u.BitBtn2, &QPushButton::clicked, this, handler(this, &TForm13::BitBtn2Click));
    connect(u.BitBtn3, &QPushButton::clicked, this, handler(this, &TForm13::BitBtn3Click));
    connect(u.BitBtn4, &QPushButton::clicked, this, handler(this, &TForm13::BitBtn4Click));
    connect(u.BitBtn5, &QPushButton::clicked, this, handler(this, &TForm13::BitBtn5Click));
    connect(u.BitBtn14, &QPushButton::clicked, this, handler(this, &TForm13::BitBtn14Click));
    connect(u.BitBtn6, &QPushButton::clicked, this, handler(this, &TForm13::BitBtn6Click));
    connect(u.BitBtn7, &QPushButton::clicked, this, handler(this, &TForm13::BitBtn7Click));
    connect(u.BitBtn8, &QPushButton::clicked, this, handler(this, &TForm13::BitBtn8Click));
    connect(u.BitBtn9, &QPushButton::clicked, this, handler(this, &TForm13::BitBtn9Click));

    Timer1.setInterval(1);
    connect(&Timer1, &QTimer::timeout, this, handler(this, &TForm13::Timer1Timer));

    data_ = openTestingData(this);
    data_.questions->setOnFilterRecord(
        [this](const Dataset&, const QVariantMap& row) { return ADOTable1FilterRecord(row); });
    data_.resultsQuery->setOnFilterRecord(
        [this](const Dataset&, const QVariantMap& row) { return ADOQuery1FilterRecord(row); });
    u.DBGrid3->setDataset(data_.resultsQuery);
    u.DBGrid3->setColumns(QList<GridColumn>{
        {QStringLiteral("user"), QStringLiteral("Пользователь"), 32, false, true},
        {QStringLiteral("datatest"), QStringLiteral("Дата"), 34, false, false},
        {QStringLiteral("result"), QStringLiteral("Результат"), 16, false, true},
    });
    u.DBGrid3->setTitleColor(kMoneyGreen);
    u.DBNavigator1->setDataset(data_.resultsQuery);
    u.DBNavigator1->setButtonCount(9);
    auto* saveResults = new QAction(QStringLiteral("Сохранить результаты…"), u.DBGrid3);
    connect(saveResults, &QAction::triggered, this, handler(this, &TForm13::SaveResultsClick));
    u.DBGrid3->addAction(saveResults);
    auto* statistics = new QAction(QStringLiteral("Статистика…"), u.DBGrid3);
    connect(statistics, &QAction::triggered, this, handler(this, &TForm13::StatisticsClick));
    u.DBGrid3->addAction(statistics);

    Timer1.start();  // the first step waits for the event loop
}

TForm13::~TForm13() = default;

void TForm13::setSignedInLogin(const QString& login)
{
    ui_->Label13->setText(login);
}

bool TForm13::administrator() const
{
    return ui_->Label13->text() == kAdministratorLogin;
}

qint32 TForm13::orderCell(int column) const
{
    const QTableWidgetItem* item = ui_->StringGrid1->item(0, column);
    return item ? item->text().toInt() : 0;
}

void TForm13::FormCreate()
{
    hideScreen(screens().Form1);
    data_.connection->open();
    data_.questions->open();
    data_.results->open();

    judgedByServer_ = data_.connection->engine()->judgingServer() != nullptr;
    if (JudgingServer* server = judgingServer()) {
        // The server draws the order and keeps it; the screen only counts.
        resetTestState(0);
        servedTest_ = server->signedIn();
        if (servedTest_)
            server->startTest();
    } else {
        drawQuestionOrder();
    }

    // The opening fails on a result the order cannot take; the rows are
    // read when the list first shows them.
    Dataset& query = *data_.resultsQuery;
    query.close();
    query.sql().insert(1, kResultsOrderClause);
    query.openDeferred();
}

JudgingServer* TForm13::judgingServer() const
{
    return judgedByServer_ ? ::judgingServer(*data_.connection) : nullptr;
}

void TForm13::drawQuestionOrder()
{
    testingRandom::seedFromClock();
    const QuestionOrder order = generateQuestionOrder([] { return testingRandom::bounded(101) + 1; });
    for (int column = 0; column < kOrderCells; ++column)
        ui_->StringGrid1->setItem(0, column, new QTableWidgetItem(cellText(order[column])));
    resetTestState(orderCell(0));
}

bool TForm13::ADOTable1FilterRecord(const QVariantMap& row) const
{
    const QVariant code = row.value(QStringLiteral("code"));
    return !code.isNull() && code.toInt() == testState().CurrentCode;
}

bool TForm13::ADOQuery1FilterRecord(const QVariantMap& row) const
{
    const QString wanted = administrator() ? ui_->Edit1->text() : ui_->Label13->text();
    return exactlyEquals(row.value(QStringLiteral("user")), wanted);
}

void TForm13::showQuestionArea(bool visible)
{
    auto& u = *ui_;
    for (QWidget* w : {static_cast<QWidget*>(u.Panel1), static_cast<QWidget*>(u.Memo1), static_cast<QWidget*>(u.Panel2)})
        w->setVisible(visible);
    for (int i = 0; i < kAnswerCount; ++i) {
        buttons_[i]->setVisible(visible);
        answerLabels_[i]->setVisible(visible);
    }
}

void TForm13::FormShow()
{
    // Each only if it is not open: the results list reads its rows when it
    // is first shown, which a student's is not before the test is complete.
    for (Dataset* data : {data_.questions, data_.results, data_.resultsQuery})
        if (!data->active())
            data->open();
    auto& u = *ui_;
    if (administrator()) {
        setWindowTitle(QStringLiteral("Вы вошли в систему под Администратором"));
        requestStep();
        u.DBGrid3->show();
        u.DBNavigator1->show();
        u.DBGrid3->setReadOnly(false);
        u.GroupBox1->show();
        showQuestionArea(false);
        offerResultsMenu(true);
    } else {
        u.DBGrid3->hide();
        u.DBNavigator1->hide();
        showQuestionArea(true);
        u.GroupBox1->hide();
    }
}

void TForm13::requestStep()
{
    if (!Timer1.isActive())
        Timer1.start();
}

void TForm13::writeCounters()
{
    const TestState& s = testState();
    ui_->Label29->setText(QString::number(s.AskedCount));
    ui_->Label20->setText(QString::number(s.CorrectCount));
    ui_->Label21->setText(QString::number(s.WrongCount));
}

void TForm13::Timer1Timer()
{
    // Stopped first: a step that fails is reported once, not on every tick
    // while its error box is open.
    Timer1.stop();
    auto& u = *ui_;
    TestState& s = testState();
    if (administrator() && u.BitBtn14->isHidden())
        u.BitBtn14->show();
    if (s.AskedCount > kQuestionsPerTest - 1) {
        completeTest();
        return;
    }

    if (JudgingServer* server = judgingServer()) {
        // The screen made before anyone signed in has no test to show.
        if (servedTest_)
            showServedQuestion(server->nextQuestion());
        return;
    }
    const qint32 shownCode = s.CurrentCode;
    Dataset& questions = *data_.questions;
    questions.setFiltered(true);
    questions.refilter();
    u.Label11->setText(questions.value("Tekst").toString());
    u.Label23->setText(questions.value("ans1").toString());
    u.Memo1->setPlainText(u.Label11->text());
    Answers bank;
    for (int i = 0; i < kAnswerCount; ++i)
        bank[i] = questions.value(QStringLiteral("ans%1").arg(i + 1)).toString();
    s.ArrangementNumber = testingRandom::bounded(5) + 1;
    const Answers shown = arrange(bank, s.ArrangementNumber);
    for (int i = 0; i < kAnswerCount; ++i)
        buttons_[i]->setText(shown[i]);
    u.Label12->setText(QString::number(s.ArrangementNumber));
    s.ArrangementNumber = 0;
    questions.setFiltered(false);

    ++s.AskedCount;
    shown_ = KeptAnswer{s.AskedCount, shownCode, u.Label11->text(), {}, false};
    s.CurrentCode = orderCell(s.AskedCount);
    for (int i = 0; i < kAnswerCount; ++i) {
        answerLabels_[i]->setText(buttons_[i]->text());
        answerLabels_[i]->adjustSize();
        buttons_[i]->setText(QString::fromLatin1(kLetters[i]));
    }
    writeCounters();
}

// The question as the server served it, shown as a question read from the
// bank is: its answers already in the server's arrangement, none marked.
void TForm13::showServedQuestion(const JudgingServer::Question& q)
{
    auto& u = *ui_;
    TestState& s = testState();
    u.Label11->setText(q.text);
    u.Label23->clear();
    u.Memo1->setPlainText(q.text);
    u.Label12->clear();
    s.AskedCount = q.number;
    shown_ = KeptAnswer{q.number, 0, q.text, {}, false};
    for (int i = 0; i < kAnswerCount; ++i) {
        answerLabels_[i]->setText(q.answers[size_t(i)]);
        answerLabels_[i]->adjustSize();
        buttons_[i]->setText(QString::fromLatin1(kLetters[i]));
    }
    writeCounters();
}

void TForm13::answer(int letter)
{
    QLabel* verdict = ui_->Label22;
    if (JudgingServer* server = judgingServer()) {
        // The server judges, and counts each question once.
        const QString said = server->answer(shown_.position, letter + 1);
        if (countedPosition_ != shown_.position) {
            countedPosition_ = shown_.position;
            ++(said == kRightVerdict ? testState().CorrectCount : testState().WrongCount);
        }
        verdict->setText(said);
    } else {
        verdict->setText(keepAnswer(testState(), shown_, answerLabels_[letter]->text(), ui_->Label23->text()));
    }
    verdict->adjustSize();
    verdict->show();
    requestStep();
}

void TForm13::BitBtn14Click()
{
    testState().AskedCount = kQuestionsPerTest;
    requestStep();
}

void TForm13::completeTest()
{
    auto& u = *ui_;
    TestState& s = testState();
    writeCounters();
    s.ScorePercent = scorePercent(s.CorrectCount, s.AskedCount);
    Timer1.stop();

    if (JudgingServer* server = judgingServer()) {
        // The server stored the result (a student's with the last answer);
        // the summary says what it stored.
        const JudgingServer::Completion done = server->finishTest();
        s.CorrectCount = done.correct;
        s.ScorePercent = QLocale::c().toDouble(done.score);
        writeCounters();
    } else {
        // The result and the answers counted in it, together or not at all:
        // a further answer after a failure completes the test afresh.
        storeCompletedTest(*data_.connection, {u.Label13->text(), resultText(s.ScorePercent, QLocale::system()),
                                               QDateTime::currentDateTime(), s.Answers});
    }

    Dataset& query = *data_.resultsQuery;
    query.close();
    query.open();
    u.BitBtn14->hide();
    showPlainMessage(summaryMessage(u.Label20->text(), s.ScorePercent, QLocale::system()));

    query.setFiltered(true);
    query.refilter();
    u.DBGrid3->show();
    u.DBGrid3->setReadOnly(true);
    showQuestionArea(false);
    u.GroupBox1->hide();
    offerResultsMenu(false);
}

// The menu goes with the administrator tools: a student's list has none.
void TForm13::offerResultsMenu(bool on)
{
    ui_->DBGrid3->setContextMenuPolicy(on ? Qt::ActionsContextMenu : Qt::DefaultContextMenu);
}

void TForm13::SaveResultsClick()
{
    if (!administrator() || ui_->GroupBox1->isHidden())
        return;
    const QString path = chooseFile(this, FileChoice::Save, QStringLiteral("Сохранить результаты"),
                                    QStringLiteral("Книга Excel (*.xlsx);;Текст CSV для Excel и LibreOffice (*.csv)"));
    if (path.isEmpty())
        return;
    showPlainMessage(exportResults(*data_.connection, *data_.resultsQuery, path).report);
}

void TForm13::StatisticsClick()
{
    if (!administrator() || ui_->GroupBox1->isHidden())
        return;
    // A pending edit of the list counts: it is stored first.
    data_.resultsQuery->checkBrowseMode();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::unique_ptr<TStatistics> window;
    try {
        window = std::make_unique<TStatistics>(readTestStatistics(*data_.connection), this);
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    // One window at a time: the one open before shows older figures.
    delete statistics_.data();
    statistics_ = window.release();
    statistics_->setAttribute(Qt::WA_DeleteOnClose);
    showScreen(statistics_);
}

void TForm13::BitBtn6Click()
{
    Dataset& query = *data_.resultsQuery;
    // A pending edit is stored; a row inserted and left untouched is
    // dropped, as moving off it drops it.
    query.checkBrowseMode();
    query.setFiltered(!query.filtered());
    query.first();
}

void TForm13::BitBtn7Click()
{
    showSignedInRows(screens().Form14->ADOTable1);
    makeScreenVisible(screens().Form14);
}

void TForm13::BitBtn9Click()
{
    showSignedInRows(screens().Form22->ADOTable1);
    showScreen(screens().Form22);
}

// On a lab's workstation an editor made before the sign-in read nothing:
// the server shows the administrator's session its rows now.
void TForm13::showSignedInRows(Dataset* editor)
{
    if (!judgingServer() || !editor)
        return;
    editor->close();
    editor->open();
}

void TForm13::BitBtn8Click()
{
    data_.connection->close();
    closeScreen(this);
}

void TForm13::FormClose()
{
    // This instance is never shown again; its timer must not step the
    // test state the next instance shares.
    Timer1.stop();
    data_.connection->close();
    showScreen(screens().Form1);
}
