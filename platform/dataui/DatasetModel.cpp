/*
 * Serves a dataset's records as rows and a list of GridColumns as columns, reading every value
 * from the dataset when asked. Only the row count is cached, in rows_, and it changes only through
 * reread, setColumns and the single-row insert and remove calls the grid relays. Edits go through
 * setData to the dataset, and the vertical header shows the current record's state.
 */
#include "platform/dataui/DatasetModel.h"
#include "platform/db/StoredDateTime.h"
#include "platform/ui/Guard.h"
#include <QFont>

DatasetModel::DatasetModel(QObject* parent) : QAbstractTableModel(parent) {}

void DatasetModel::setDataset(Dataset* dataset)
{
    dataset_ = dataset;
    reread();
}

void DatasetModel::setColumns(const QList<GridColumn>& columns)
{
    beginResetModel();
    columns_ = columns;
    // Rows are recounted within the same reset, for a dataset that changed meanwhile.
    rows_ = datasetRows();
    endResetModel();
}

void DatasetModel::setReadOnly(bool on)
{
    readOnly_ = on;
    reread();
}

int DatasetModel::datasetRows() const
{
    // A dataset whose rows have not been read yet shows no rows.
    return dataset_ && dataset_->rowsRead() ? dataset_->recordCount() : 0;
}

int DatasetModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rows_;
}

int DatasetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(columns_.size());
}

int DatasetModel::fieldOf(int column) const
{
    // -1 for a column out of range or a field the dataset does not have; such cells are empty and
    // not editable.
    return dataset_ && column >= 0 && column < columns_.size() ? dataset_->fieldIndex(columns_[column].field) : -1;
}

QVariant DatasetModel::data(const QModelIndex& index, int role) const
{
    const int f = fieldOf(index.column());
    if (f < 0)
        return {};
    if (role == Qt::FontRole && columns_[index.column()].bold) {
        // Only the weight: the view's own font supplies the rest.
        QFont font;
        font.setBold(true);
        return font;
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    const QVariant v = dataset_->valueAt(index.row(), f);
    // Dates and times are shown as dateTimeText formats them; a null value shows as an empty
    // string.
    if (v.typeId() == QMetaType::QDateTime)
        return dateTimeText(v.toDateTime());
    return v.isNull() ? QVariant(QString()) : QVariant(v.toString());
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags fl = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const int f = fieldOf(index.column());
    // AutoInc fields are never editable, whatever the column says.
    if (f >= 0 && !readOnly_ && !columns_[index.column()].readOnly && dataset_->canModify()
        && dataset_->fields()[f].kind != FieldKind::AutoInc)
        fl |= Qt::ItemIsEditable;
    return fl;
}

bool DatasetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    const int f = fieldOf(index.column());
    if (role != Qt::EditRole || f < 0)
        return false;
    // An unchanged cell leaves the row as it is.
    if (data(index, Qt::EditRole).toString() == value.toString())
        return false;
    Dataset* ds = dataset_;
    // Moves to the cell's record and starts editing only from Browse, so an insert in progress
    // stays an insert; the result is what guardedReportLater reports.
    return guardedReportLater([&] {
        ds->setRecNo(index.row());
        if (ds->state() == Dataset::State::Browse)
            ds->edit();
        ds->setValue(ds->fields()[f].name, value);
    });
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= columns_.size())
            return {};
        const GridColumn& c = columns_[section];
        return c.title.isEmpty() ? c.field : c.title;
    }
    // The row indicator: current row, row being edited, row being inserted.
    if (!dataset_ || section != dataset_->recNo())
        return QString();
    switch (dataset_->state()) {
    case Dataset::State::Edit:
        return QStringLiteral("I");
    case Dataset::State::Insert:
        return QStringLiteral("*");
    default:
        return QStringLiteral("▶");
    }
}

void DatasetModel::reread()
{
    beginResetModel();
    rows_ = datasetRows();
    endResetModel();
}

void DatasetModel::rowInserted(int row)
{
    // Example: with 5 rows, an insert at row 5 is taken one row at a time only if the dataset now
    // has 6 records; anything else resets the model.
    if (row < 0 || row > rows_ || datasetRows() != rows_ + 1) {
        reread();
        return;
    }
    beginInsertRows({}, row, row);
    ++rows_;
    endInsertRows();
}

void DatasetModel::rowRemoved(int row)
{
    // Likewise, a removal counts only when the dataset has exactly one record fewer than rows_.
    if (row < 0 || row >= rows_ || datasetRows() != rows_ - 1) {
        reread();
        return;
    }
    beginRemoveRows({}, row, row);
    --rows_;
    endRemoveRows();
}

void DatasetModel::rowChanged(int row)
{
    if (row < 0 || row >= rows_)
        return;
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void DatasetModel::indicatorChanged()
{
    // The whole header is refreshed, because the row that lost the mark is not known here.
    if (rows_ > 0)
        emit headerDataChanged(Qt::Vertical, 0, rows_ - 1);
}
