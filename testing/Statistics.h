#pragma once
// The administrator's statistics window: what the results and the kept
// answers say about the test (per question, the distribution of the scores
// for all and per group, the groups), in sortable tables and plots, and
// "Сохранить…" to a workbook with a sheet per view. Opened from the results
// list's context menu; it shows the statistics as they were when opened.
#include "exchange/TestStatistics.h"
#include "platform/ui/Screen.h"

class QChart;
class QBarSet;
class QBarSeries;
class QComboBox;
class QLabel;
class QTabWidget;
class QTableWidget;

class TStatistics : public Screen {
    Q_OBJECT
public:
    explicit TStatistics(TestStatistics statistics, QWidget* parent = nullptr);

    const TestStatistics& statistics() const { return statistics_; }
    QTabWidget* tabs() const { return tabs_; }
    QTableWidget* questionTable() const { return questions_; }
    QTableWidget* groupTable() const { return groups_; }
    QComboBox* groupChoice() const { return groupChoice_; }
    QBarSet* histogram() const { return histogram_; }
    QLabel* noAnswersLabel() const { return noAnswers_; }

    void ComboBox1Change();
    void SaveClick();

private:
    QWidget* questionsPage();
    QWidget* itemPlotPage();
    QWidget* scoresPage();
    QWidget* groupsPage();

    TestStatistics statistics_;
    QTabWidget* tabs_ = nullptr;
    QTableWidget* questions_ = nullptr;
    QTableWidget* groups_ = nullptr;
    QComboBox* groupChoice_ = nullptr;
    QChart* scoresChart_ = nullptr;
    QBarSet* histogram_ = nullptr;
    QLabel* noAnswers_ = nullptr;
};
