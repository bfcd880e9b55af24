/*
 * A row of ten tool buttons, one per Button value, each running perform on the bound dataset
 * inside guarded. The buttons' enabled states are recomputed from the dataset's rows, current
 * record and state whenever the dataset signals any change. Visibility and hints can be narrowed
 * afterwards, by count or by a list of buttons.
 */
#include "platform/dataui/DBNavigator.h"
#include "platform/db/Dataset.h"
#include "platform/ui/Guard.h"
#include "platform/ui/MessageBoxes.h"
#include <QHBoxLayout>
#include <QToolButton>

namespace {

// These three tables are indexed by Button, so they keep the enum's order and exactly kButtonCount
// entries.
const char* const kPictures[DBNavigator::kButtonCount] = {
    "first", "prior", "next", "last", "insert", "delete", "edit", "post", "cancel", "refresh"};
const char* const kHints[DBNavigator::kButtonCount] = {
    "Первая запись", "Предыдущая запись", "Следующая запись", "Последняя запись", "Вставить",
    "Удалить", "Иизменить", "Запомнить", "Отменить", "Обновить"};
const char* const kNames[DBNavigator::kButtonCount] = {
    "nbFirst", "nbPrior", "nbNext", "nbLast", "nbInsert", "nbDelete", "nbEdit", "nbPost", "nbCancel", "nbRefresh"};

} // namespace

DBNavigator::DBNavigator(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int i = 0; i < kButtonCount; ++i) {
        auto* b = new QToolButton(this);
        b->setObjectName(QLatin1String(kNames[i]));
        // Example: First loads the resource ":/pictures/nav_first.png".
        b->setIcon(QIcon(QStringLiteral(":/pictures/nav_%1.png").arg(QLatin1String(kPictures[i]))));
        b->setToolTip(QString::fromUtf8(kHints[i]));
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        // A click leaves keyboard focus where it was, for example in the grid.
        b->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(b);
        buttons_[i] = b;
        // `i` is captured by value, so each button keeps its own action; guarded handles what the
        // dataset raises.
        connect(b, &QToolButton::clicked, this, [this, i] { guarded([&] { perform(Button(i)); }); });
    }
    // With no dataset bound, every button starts disabled.
    updateButtons();
}

void DBNavigator::setDataset(Dataset* dataset)
{
    // Removes every connection from the previous dataset to this navigator.
    if (dataset_)
        dataset_->disconnect(this);
    dataset_ = dataset;
    if (dataset) {
        connect(dataset, &Dataset::dataChanged, this, &DBNavigator::updateButtons);
        connect(dataset, &Dataset::rowInserted, this, &DBNavigator::updateButtons);
        connect(dataset, &Dataset::rowRemoved, this, &DBNavigator::updateButtons);
        connect(dataset, &Dataset::currentChanged, this, &DBNavigator::updateButtons);
        connect(dataset, &Dataset::stateChanged, this, &DBNavigator::updateButtons);
        connect(dataset, &Dataset::recordChanged, this, &DBNavigator::updateButtons);
    }
    updateButtons();
}

void DBNavigator::setButtonCount(int count)
{
    QList<Button> shown;
    // Example: 9 shows First through Cancel; counts above 10 show all ten, and 0 or less hides
    // every button.
    for (int i = 0; i < std::min(count, kButtonCount); ++i)
        shown.append(Button(i));
    setVisibleButtons(shown);
}

void DBNavigator::setVisibleButtons(const QList<Button>& buttons)
{
    // A button missing from the list is hidden.
    for (int i = 0; i < kButtonCount; ++i)
        buttons_[i]->setVisible(buttons.contains(Button(i)));
}

void DBNavigator::setHints(const QStringList& hints)
{
    // Hints beyond the tenth are ignored; buttons without a hint keep the one they had.
    for (int i = 0; i < kButtonCount && i < hints.size(); ++i)
        buttons_[i]->setToolTip(hints[i]);
}

void DBNavigator::perform(Button b)
{
    // A dataset unbound after this point still receives the action already chosen.
    Dataset* ds = dataset_;
    if (!ds)
        return;
    switch (b) {
    case First:
        ds->first();
        break;
    case Prior:
        ds->prior();
        break;
    case Next:
        ds->next();
        break;
    case Last:
        ds->last();
        break;
    case Insert:
        ds->insert();
        break;
    case Delete:
        // The dataset may be unbound while the box is up.
        if (confirmDelete(window()) && dataset_)
            dataset_->remove();
        break;
    case Edit:
        ds->edit();
        break;
    case Post:
        ds->post();
        break;
    case Cancel:
        ds->cancel();
        break;
    case Refresh:
        ds->refresh();
        break;
    }
    // Emitted only when the action returned normally, and never when no dataset is bound.
    emit clicked(b);
}

void DBNavigator::updateButtons()
{
    Dataset* ds = dataset_;
    const bool active = ds && ds->rowsRead();
    const bool editing = active && (ds->state() == Dataset::State::Edit || ds->state() == Dataset::State::Insert);
    const bool modify = active && ds->canModify();
    const bool upward = active && ds->recNo() > 0;
    // Example: with 5 records, record 4 disables Next and Last, and record 0 disables First and
    // Prior; with no records both stay off.
    const bool downward = active && ds->recNo() < ds->recordCount() - 1;
    buttons_[First]->setEnabled(upward);
    buttons_[Prior]->setEnabled(upward);
    buttons_[Next]->setEnabled(downward);
    buttons_[Last]->setEnabled(downward);
    buttons_[Insert]->setEnabled(modify);
    // Delete also needs at least one record to act on.
    buttons_[Delete]->setEnabled(modify && ds->recordCount() > 0);
    buttons_[Edit]->setEnabled(modify && !editing);
    buttons_[Post]->setEnabled(editing);
    buttons_[Cancel]->setEnabled(editing);
    buttons_[Refresh]->setEnabled(active);
}
