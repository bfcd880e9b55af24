#pragma once
// The testing screen: the twenty questions of one test, its completion and
// stored result, the results list and, for the administrator, the tools.
// Every successful sign-in makes a new one.
#include "platform/ui/Screen.h"
#include "platform/db/JudgingServer.h"
#include "testing/CourseDatabase.h"
#include "testing/QuestionOrder.h"
#include "testing/ResultStore.h"
#include "testing/Statistics.h"
#include <QPointer>
#include <QTimer>
#include <memory>

namespace Ui { class TForm13; }
class QLabel;
class QPushButton;


class TForm13 : public Screen {
    Q_OBJECT
public:
    TForm13();  // connects and opens Vopros, Rezult and the results query; raises DatabaseError
    ~TForm13() override;
    void FormCreate() override;

    Ui::TForm13& ui() { return *ui_; }
    const TestingData& data() const { return data_; }
    QTimer& timer() { return Timer1; }
    void setSignedInLogin(const QString& login);
    bool administrator() const;

    void Timer1Timer();
    void BitBtn1Click() { answer(0); }
    void BitBtn2Click() { answer(1); }
    void BitBtn3Click() { answer(2); }
    void BitBtn4Click() { answer(3); }
    void BitBtn5Click() { answer(4); }
    void BitBtn14Click();
    void BitBtn6Click();
    void BitBtn7Click();
    void BitBtn8Click();
    void BitBtn9Click();
    bool ADOTable1FilterRecord(const QVariantMap& row) const;
    bool ADOQuery1FilterRecord(const QVariantMap& row) const;
    // The administrator's results list's context menu.
    void SaveResultsClick();
    void StatisticsClick();
    TStatistics* statisticsWindow() const { return statistics_; }

protected:
    void FormShow() override;
    void FormClose() override;

private:
    void answer(int letter);
    // The server that judges this screen's tests, or null where the screen
    // judges them from the bank it reads.
    JudgingServer* judgingServer() const;
    void drawQuestionOrder();
    void showServedQuestion(const JudgingServer::Question& question);
    void showSignedInRows(Dataset* editor);
    void requestStep();
    void completeTest();
    void showQuestionArea(bool visible);
    void offerResultsMenu(bool on);
    void writeCounters();
    qint32 orderCell(int column) const;

    std::unique_ptr<Ui::TForm13> ui_;
    TestingData data_;
    QTimer Timer1;
    std::array<QPushButton*, 5> buttons_{};
    std::array<QLabel*, 5> answerLabels_{};
    KeptAnswer shown_;  // position, code and text of the question on screen
    bool judgedByServer_ = false;
    bool servedTest_ = false;  // the server started a test for this screen
    int countedPosition_ = 0;  // the last question whose verdict the server counted
    QPointer<TStatistics> statistics_;
};
