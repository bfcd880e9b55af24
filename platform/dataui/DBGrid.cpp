/*
 * Shows a dataset in a table view through a DatasetModel and keeps the view's current cell and the
 * dataset's current record in step in both directions. Dataset signals that change rows go through
 * sync, which raises syncing_ while the model updates, then calls followDataset to move the
 * current index to recNo. A cell the user moves to reaches the dataset through currentChanged as
 * setRecNo. The delegate records each open editor in editor_, so that on the dataset's
 * updateRecord signal handOverEditor can commit the editor's text before the record is stored.
 */
#include "platform/dataui/DBGrid.h"
#include "platform/db/Dataset.h"
#include "platform/ui/Guard.h"
#include <QHeaderView>
#include <QKeyEvent>
#include <QStyledItemDelegate>
#include <QTimer>

namespace {

// Remembers the open editor so that the grid can hand its text to the
// dataset before the dataset posts.
class GridDelegate : public QStyledItemDelegate {
public:
    // `slot` points at the grid's editor_ member, which the delegate writes through; the delegate
    // is parented to the grid, so the member outlives it.
    GridDelegate(QPointer<QWidget>* slot, QObject* parent) : QStyledItemDelegate(parent), slot_(slot) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* e = QStyledItemDelegate::createEditor(parent, option, index);
        *slot_ = e;
        return e;
    }

private:
    QPointer<QWidget>* slot_;
};

} // namespace

DBGrid::DBGrid(QWidget* parent) : QTableView(parent), model_(new DatasetModel(this))
{
    setModel(model_);
    setItemDelegate(new GridDelegate(&editor_, this));
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed);
    QFont cells(QStringLiteral("MS Sans Serif"));
    cells.setPixelSize(13);
    setFont(cells);
    QFont titles(QStringLiteral("MS Sans Serif"));
    titles.setPixelSize(11);
    horizontalHeader()->setFont(titles);
    verticalHeader()->setFont(titles);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows are fixed at the cell font's line height plus 6 pixels.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setFixedWidth(14);
    // Titles start at the column's left edge: a title centred over a
    // 255-character column sits far off screen.
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(false);
}

DBGrid::~DBGrid() = default;

const QList<GridColumn>& DBGrid::columns() const
{
    return model_->columns();
}

void DBGrid::setDataset(Dataset* dataset)
{
    // Drops every connection from the old dataset to this grid, so its signals no longer reach the
    // model.
    if (dataset_)
        dataset_->disconnect(this);
    dataset_ = dataset;
    if (dataset) {
        connect(dataset, &Dataset::dataChanged, this, [this] { sync([this] { model_->reread(); }); });
        connect(dataset, &Dataset::rowInserted, this, [this](int row) { sync([=, this] { model_->rowInserted(row); }); });
        connect(dataset, &Dataset::rowRemoved, this, [this](int row) { sync([=, this] { model_->rowRemoved(row); }); });
        // A changed record keeps the row count, so it only repaints its row and the indicator,
        // without sync or followDataset.
        connect(dataset, &Dataset::recordChanged, this, [this](int row) {
            model_->rowChanged(row);
            model_->indicatorChanged();
        });
        connect(dataset, &Dataset::currentChanged, this, &DBGrid::followDataset);
        connect(dataset, &Dataset::stateChanged, this, [this] { model_->indicatorChanged(); });
        connect(dataset, &Dataset::updateRecord, this, &DBGrid::handOverEditor);
        // The model holds the dataset in a QPointer, so this reset leaves it with no rows for a
        // dataset that is going away.
        connect(dataset, &QObject::destroyed, this, [this] { model_->reread(); });
    }
    // The model gets its rows first: followDataset looks up the current record among the model's
    // rows.
    model_->setDataset(dataset);
    followDataset();
}

void DBGrid::showEvent(QShowEvent* event)
{
    QTableView::showEvent(event);
    // Rows a dataset was opened without are read when they are first shown.
    if (dataset_ && dataset_->active() && !dataset_->rowsRead())
        guarded([this] { dataset_->open(); });
}

// Model changes can move the view's current index; while syncing_ is set, currentChanged does not
// send such moves back to the dataset as record changes.
void DBGrid::sync(const std::function<void()>& change)
{
    syncing_ = true;
    change();
    syncing_ = false;
    followDataset();
}

void DBGrid::setColumns(const QList<GridColumn>& columns)
{
    model_->setColumns(columns);
    // Widths follow the new columns, because setColumnWidth needs the sections to exist.
    applyWidths();
    followDataset();
}

void DBGrid::setColumns(const QList<FieldDef>& fields)
{
    QList<GridColumn> cols;
    for (const FieldDef& f : fields) {
        // Widths the declarations leave open: a counter as ten characters,
        // a date and time as eighteen, as the original grids had them.
        int width = f.displayWidth > 0 ? f.displayWidth : f.size;
        if (width <= 0)
            width = f.kind == FieldKind::DateTime ? 18 : 10;
        // Counter columns are read-only and none is bold.
        cols.append({f.name, f.title, width, f.kind == FieldKind::AutoInc, false});
    }
    setColumns(cols);
}

int DBGrid::widthOfChars(int chars) const
{
    // The desktop's average character width is that of "x"; the fonts'
    // own average runs wider for families that carry many scripts.
    return chars * fontMetrics().horizontalAdvance(QLatin1Char('x')) + 4;
}

void DBGrid::applyWidths()
{
    const QFontMetrics titles(horizontalHeader()->font());
    for (int i = 0; i < model_->columns().size(); ++i) {
        const GridColumn& c = model_->columns()[i];
        const QString title = c.title.isEmpty() ? c.field : c.title;
        // A column is never narrower than its title: a 2-character column titled with a 60-pixel
        // text gets 66 pixels.
        setColumnWidth(i, std::max(widthOfChars(c.width), titles.horizontalAdvance(title) + 6));
    }
}

void DBGrid::setReadOnly(bool on)
{
    readOnly_ = on;
    // An open editor is closed with its text reverted, so nothing typed is stored after the
    // switch.
    if (on && editor_)
        closeEditor(editor_, QAbstractItemDelegate::RevertModelCache);
    model_->setReadOnly(on);
    followDataset();
}

void DBGrid::setTitleColor(const QColor& colour)
{
    const QString css = QStringLiteral("QHeaderView::section { background-color: %1; border: 1px solid #808080; "
                                       "border-top: none; border-left: none; padding: 1px 3px; }")
                            .arg(colour.name());
    horizontalHeader()->setStyleSheet(css);
    verticalHeader()->setStyleSheet(css);
}

void DBGrid::followDataset()
{
    // Without rows read or a current record there is no row to select.
    if (!dataset_ || !dataset_->rowsRead() || dataset_->recNo() < 0)
        return;
    // The current column is kept; with no current cell (column -1) the first column is used.
    const int column = std::max(currentIndex().column(), 0);
    const QModelIndex target = model_->index(dataset_->recNo(), column);
    if (!target.isValid() || target == currentIndex())
        return;
    // setCurrentIndex calls currentChanged; the flag keeps that call from setting the record
    // again.
    syncing_ = true;
    setCurrentIndex(target);
    syncing_ = false;
}

void DBGrid::handOverEditor()
{
    if (!editor_)
        return;
    QWidget* e = editor_;
    // Cleared before the commit, so nothing that runs during commitData finds the same editor and
    // hands it over a second time.
    editor_ = nullptr;
    commitData(e);
    closeEditor(e, QAbstractItemDelegate::NoHint);
}

void DBGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Keeps editor_ null whichever way an editor is closed.
    if (editor == editor_)
        editor_ = nullptr;
    QTableView::closeEditor(editor, hint);
}

void DBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    // Only a move the user made, to a valid cell on another record, is sent to the dataset.
    if (syncing_ || !dataset_ || !dataset_->active() || !current.isValid() || current.row() == dataset_->recNo())
        return;
    const bool moved = guardedReportLater([&] { dataset_->setRecNo(current.row()); });
    // A row that could not be stored stays current, with its edit.
    if (!moved)
        QTimer::singleShot(0, this, &DBGrid::followDataset);
}

void DBGrid::keyPressEvent(QKeyEvent* event)
{
    // While a cell editor is open, Escape and Insert go to the editor.
    if (dataset_ && dataset_->active() && state() != QAbstractItemView::EditingState) {
        // Escape abandons a pending edit or insert; in Browse state it reaches the table view.
        if (event->key() == Qt::Key_Escape && dataset_->state() != Dataset::State::Browse) {
            guarded([this] { dataset_->cancel(); });
            return;
        }
        // When read-only, Insert falls through to the table view.
        if (event->key() == Qt::Key_Insert && !readOnly_) {
            guarded([this] { dataset_->insert(); });
            return;
        }
    }
    QTableView::keyPressEvent(event);
}
