#pragma once
// The table model of a grid over a dataset: one column per listed field,
// the visible rows of the dataset, a row indicator (current, being edited,
// being inserted) in the vertical header. A row inserted into or removed
// from the dataset reaches the view as that one row, not as a new model,
// so the view keeps its scroll position, selection and open editors.
#include "platform/db/Dataset.h"
#include <QAbstractTableModel>
#include <QPointer>

struct GridColumn {
    QString field;
    QString title;       // the field name when empty
    int width = 0;       // average characters; the field's display width or size when 0
    bool readOnly = false;
    bool bold = false;
};

class DatasetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DatasetModel(QObject* parent = nullptr);

    void setDataset(Dataset* dataset);
    void setColumns(const QList<GridColumn>& columns);
    const QList<GridColumn>& columns() const { return columns_; }
    void setReadOnly(bool on);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // What the dataset did, told by the grid so that it can hold its own
    // reactions to the view's moves meanwhile.
    void reread();
    void rowInserted(int row);
    void rowRemoved(int row);
    void rowChanged(int row);
    void indicatorChanged();

private:
    int fieldOf(int column) const;
    int datasetRows() const;

    QPointer<Dataset> dataset_;
    QList<GridColumn> columns_;
    bool readOnly_ = false;
    int rows_ = 0;  // as the view knows them, between a change's begin and end
};
