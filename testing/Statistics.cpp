/*
 * Builds the administrator's statistics window from a TestStatistics copy taken at construction,
 * so later results never change what it shows. Four tabs sit above a note and a save button: a
 * sortable per-question table, a facility-against-discrimination scatter, a score histogram that
 * can be switched by group, and a sortable groups table. Each page is built once by its own
 * method. Only the histogram changes afterwards, when the group choice calls ComboBox1Change to
 * refill the bars and rescale the axis. SaveClick hands the same copy to exportStatistics and
 * shows the report it returns.
 */
#include "testing/Statistics.h"
#include "platform/ui/FileChooser.h"
#include "platform/ui/Guard.h"
#include "platform/ui/MessageBoxes.h"
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScatterSeries>
#include <QTabWidget>
#include <QTableWidget>
#include <QValueAxis>
#include <QVBoxLayout>
#include <algorithm>

namespace {

const QColor kCream(255, 251, 240);
const QColor kTeal(0, 128, 128);

// A cell that shows a number in the locale's notation and sorts by its
// value; one without a value sorts first.
class NumberItem : public QTableWidgetItem {
public:
    // A missing value shows a dash. The text follows the current locale, so 12.5 with two decimals
    // may read "12,50", while sorting still uses the stored number.
    NumberItem(std::optional<double> value, int decimals)
        : QTableWidgetItem(value ? QLocale().toString(*value, 'f', decimals) : QStringLiteral("—")),
          value_(value)
    {
        setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    // Against any other kind of item it falls back to text comparison. Two missing values are
    // equal (false both ways), and a missing value is less than any present one, so dashes come
    // first in ascending order.
    bool operator<(const QTableWidgetItem& other) const override
    {
        const auto* o = dynamic_cast<const NumberItem*>(&other);
        if (!o)
            return QTableWidgetItem::operator<(other);
        if (!value_ || !o->value_)
            return !value_ && o->value_;
        return *value_ < *o->value_;
    }

private:
    std::optional<double> value_;
};

// A read-only table that selects whole rows and has no row numbers. The caller fills the rows, and
// the table gets its parent once it is placed in a page or tab.
QTableWidget* newTable(const QStringList& headers)
{
    auto* table = new QTableWidget(0, int(headers.size()));
    table->setHorizontalHeaderLabels(headers);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->verticalHeader()->hide();
    table->setAlternatingRowColors(true);
    return table;
}

// Common chart look: a cream background and no legend, since each chart here holds a single
// series. The returned view takes the chart.
QChartView* viewOf(QChart* chart)
{
    chart->setBackgroundBrush(kCream);
    chart->legend()->hide();
    auto* view = new QChartView(chart);
    view->setRenderHint(QPainter::Antialiasing);
    return view;
}

} // namespace

TStatistics::TStatistics(TestStatistics statistics, QWidget* parent)
    : Screen(parent), statistics_(std::move(statistics))
{
    // Qt::Window makes the screen a top-level window even though it has a parent, so it still goes
    // away with its parent.
    setWindowFlag(Qt::Window);
    setWindowTitle(QStringLiteral("Статистика теста"));
    setObjectName(QStringLiteral("TStatistics"));
    // The style sheet's background only paints a plain widget subclass when this attribute is set,
    // and the #TStatistics selector keeps the cream colour to this widget alone.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#TStatistics { background: rgb(255, 251, 240); }"
                                 "QWidget { font-family: \"MS Sans Serif\"; font-size: 13px; }"
                                 "QPushButton { font: bold italic 16px \"Times New Roman\"; color: rgb(0, 128, 128); }"));
    setBorder(Border::Sizeable, QSize(960, 640));

    // Every page reads statistics_, which the initializer list has already filled.
    tabs_ = new QTabWidget;
    tabs_->addTab(questionsPage(), QStringLiteral("Вопросы"));
    tabs_->addTab(itemPlotPage(), QStringLiteral("Лёгкость и дискриминация"));
    tabs_->addTab(scoresPage(), QStringLiteral("Распределение баллов"));
    tabs_->addTab(groupsPage(), QStringLiteral("Группы"));

    auto* save = new QPushButton(QStringLiteral("Сохранить…"));
    save->setObjectName(QStringLiteral("BitBtn1"));
    connect(save, &QPushButton::clicked, this, handler(this, &TStatistics::SaveClick));
    auto* note = new QLabel(QStringLiteral("Результатов: %1. Лёгкость — доля верных ответов; дискриминация — "
                                           "корреляция ответа на вопрос с остальными баллами теста, в %.")
                                .arg(statistics_.all.count));
    note->setWordWrap(true);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(note, 1);
    bottom->addWidget(save);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_, 1);
    layout->addLayout(bottom);
}

QWidget* TStatistics::questionsPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    // The label shows only when noAnswers holds a message, and the table is then hidden, so
    // exactly one of the two is visible.
    noAnswers_ = new QLabel(statistics_.noAnswers);
    noAnswers_->setWordWrap(true);
    noAnswers_->setVisible(!statistics_.noAnswers.isEmpty());
    layout->addWidget(noAnswers_);
    questions_ = newTable({QStringLiteral("Код"), QStringLiteral("Вопрос"), QStringLiteral("Задан раз"),
                           QStringLiteral("Верно"), QStringLiteral("Лёгкость, %"), QStringLiteral("Дискриминация, %"),
                           QStringLiteral("Чаще всего выбран неверный ответ")});
    questions_->setRowCount(int(statistics_.questions.size()));
    for (int r = 0; r < statistics_.questions.size(); ++r) {
        const QuestionStatistics& q = statistics_.questions[r];
        questions_->setItem(r, 0, new NumberItem(q.code, 0));
        auto* text = new QTableWidgetItem(q.text);
        text->setToolTip(q.text);
        questions_->setItem(r, 1, text);
        questions_->setItem(r, 2, new NumberItem(q.asked, 0));
        questions_->setItem(r, 3, new NumberItem(q.right, 0));
        questions_->setItem(r, 4, new NumberItem(q.facility, 2));
        questions_->setItem(r, 5, new NumberItem(q.discrimination, 2));
        // A wrong answer is shown only if it was chosen at least once, as its text followed by the
        // count, for example "text (3)". A zero count leaves the cell empty.
        auto* wrong = new QTableWidgetItem(
            q.commonWrongCount ? QStringLiteral("%1 (%2)").arg(q.commonWrong).arg(q.commonWrongCount) : QString());
        wrong->setToolTip(wrong->text());
        questions_->setItem(r, 6, wrong);
    }
    // Sorting is switched on only after every item is set, because with sorting on the rows can
    // move while they are still being filled.
    questions_->setSortingEnabled(true);
    questions_->sortByColumn(0, Qt::AscendingOrder);
    questions_->resizeColumnsToContents();
    // The two long text columns get fixed widths after fitting; their full text is in the
    // tooltips.
    questions_->setColumnWidth(1, 300);
    questions_->setColumnWidth(6, 240);
    questions_->setVisible(statistics_.noAnswers.isEmpty());
    layout->addWidget(questions_, 1);
    return page;
}

QWidget* TStatistics::itemPlotPage()
{
    // Each question a point: how easy it is across, how well it tells the
    // stronger results from the weaker up.
    auto* points = new QScatterSeries;
    points->setMarkerSize(9);
    points->setColor(kTeal);
    // Questions without a discrimination figure are left out of the plot but still appear in the
    // table.
    for (const QuestionStatistics& q : statistics_.questions)
        if (q.discrimination)
            points->append(q.facility, *q.discrimination);
    auto* chart = new QChart;
    chart->setTitle(QStringLiteral("Вопросы: лёгкость и дискриминация"));
    chart->addSeries(points);
    auto* x = new QValueAxis;
    x->setRange(0, 100);
    x->setTitleText(QStringLiteral("Лёгкость, %"));
    x->setLabelFormat(QStringLiteral("%d"));
    auto* y = new QValueAxis;
    // Discrimination is a correlation in percent and can be negative, hence the range -100 to 100.
    y->setRange(-100, 100);
    y->setTitleText(QStringLiteral("Дискриминация, %"));
    y->setLabelFormat(QStringLiteral("%d"));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    points->attachAxis(x);
    points->attachAxis(y);
    return viewOf(chart);
}

QWidget* TStatistics::scoresPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Группа:")));
    groupChoice_ = new QComboBox;
    // Item 0 is all results and item i is groups[i - 1], matching how ComboBox1Change picks its
    // summary.
    groupChoice_->addItem(statistics_.all.group);
    for (const ScoreSummary& g : statistics_.groups)
        groupChoice_->addItem(g.group);
    top->addWidget(groupChoice_);
    top->addStretch(1);
    layout->addLayout(top);

    histogram_ = new QBarSet(QStringLiteral("Результатов"));
    histogram_->setColor(kTeal);
    auto* series = new QBarSeries;
    series->append(histogram_);
    series->setBarWidth(0.9);
    QStringList bins;
    // The labels are the lower edges of the bins in steps of 5; for example, bin 3 is labelled 15.
    for (int bin = 0; bin < kScoreBins; ++bin)
        bins << QString::number(bin * 5);
    scoresChart_ = new QChart;
    scoresChart_->addSeries(series);
    auto* x = new QBarCategoryAxis;
    x->append(bins);
    x->setTitleText(QStringLiteral("Баллы"));
    auto* y = new QValueAxis;
    y->setTitleText(QStringLiteral("Результатов"));
    y->setLabelFormat(QStringLiteral("%d"));
    scoresChart_->addAxis(x, Qt::AlignBottom);
    scoresChart_->addAxis(y, Qt::AlignLeft);
    series->attachAxis(x);
    series->attachAxis(y);
    layout->addWidget(viewOf(scoresChart_), 1);
    connect(groupChoice_, &QComboBox::currentIndexChanged, this, handler(this, &TStatistics::ComboBox1Change));
    // The first fill for "all results" relies on histogram_ and scoresChart_ being set above.
    ComboBox1Change();
    return page;
}

void TStatistics::ComboBox1Change()
{
    const int i = groupChoice_->currentIndex();
    // An index of -1, meaning no selection, also falls back to all results.
    const ScoreSummary& g = i <= 0 ? statistics_.all : statistics_.groups[i - 1];
    // The old bars are removed first so each group starts from an empty set.
    histogram_->remove(0, histogram_->count());
    int most = 0;
    for (int n : g.bins) {
        histogram_->append(n);
        most = std::max(most, n);
    }
    // Whole numbers of results on the axis, about eight steps of it.
    auto* y = qobject_cast<QValueAxis*>(scoresChart_->axes(Qt::Vertical).value(0));
    // For example, most = 20 gives step (20 + 7) / 8 = 3 and a top of ((20 + 2) / 3) * 3 = 21.
    // Most = 0 gives step 1 and a range of 0 to 1, so the axis never collapses.
    const int step = std::max(1, (most + 7) / 8);
    y->setTickType(QValueAxis::TicksDynamic);
    // The anchor at 0 puts the ticks on multiples of the step.
    y->setTickAnchor(0);
    y->setTickInterval(step);
    y->setRange(0, std::max(1, (most + step - 1) / step) * step);
    scoresChart_->setTitle(QStringLiteral("%1: результатов %2, средний балл %3, медиана %4")
                               .arg(g.group)
                               .arg(g.count)
                               .arg(QLocale().toString(g.mean, 'f', 2), QLocale().toString(g.median, 'f', 2)));
}

QWidget* TStatistics::groupsPage()
{
    groups_ = newTable({QStringLiteral("Группа"), QStringLiteral("Результатов"), QStringLiteral("Средний балл"),
                        QStringLiteral("Медиана")});
    // All results come first, then the groups in the order given.
    QList<const ScoreSummary*> rows{&statistics_.all};
    for (const ScoreSummary& g : statistics_.groups)
        rows << &g;
    groups_->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const ScoreSummary& g = *rows[r];
        groups_->setItem(r, 0, new QTableWidgetItem(g.group));
        groups_->setItem(r, 1, new NumberItem(g.count, 0));
        // A group with no results shows dashes for mean and median, and these sort first.
        groups_->setItem(r, 2, new NumberItem(g.count ? std::optional<double>(g.mean) : std::nullopt, 2));
        groups_->setItem(r, 3, new NumberItem(g.count ? std::optional<double>(g.median) : std::nullopt, 2));
    }
    // Sortable, shown first as listed: all results, then the groups by name.
    groups_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    groups_->setSortingEnabled(true);
    groups_->setColumnWidth(0, 220);
    for (int c = 1; c < groups_->columnCount(); ++c)
        groups_->setColumnWidth(c, 130);
    // The table itself serves as the page.
    return groups_;
}

void TStatistics::SaveClick()
{
    const QString path = chooseFile(this, FileChoice::Save, QStringLiteral("Сохранить статистику"),
                                    QStringLiteral("Книга Excel (*.xlsx);;Текст CSV для Excel и LibreOffice (*.csv)"));
    // An empty path means the file choice was cancelled.
    if (path.isEmpty())
        return;
    showPlainMessage(exportStatistics(statistics_, path).report);
}
