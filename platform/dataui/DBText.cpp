/*
 * A label showing one field of its dataset's current record, read again on every change signal of
 * the dataset. It is empty while the dataset is unbound or inactive, or when it has no field of
 * that name.
 */
#include "platform/dataui/DBText.h"
#include "platform/db/Dataset.h"

DBText::DBText(QWidget* parent) : QLabel(parent) {}

void DBText::setDataSource(Dataset* dataset, const QString& field)
{
    // Drops all of the previous dataset's connections to this label before binding the new one.
    if (dataset_)
        dataset_->disconnect(this);
    dataset_ = dataset;
    field_ = field;
    if (dataset) {
        connect(dataset, &Dataset::dataChanged, this, &DBText::refresh);
        connect(dataset, &Dataset::rowInserted, this, &DBText::refresh);
        connect(dataset, &Dataset::rowRemoved, this, &DBText::refresh);
        connect(dataset, &Dataset::currentChanged, this, &DBText::refresh);
        connect(dataset, &Dataset::recordChanged, this, &DBText::refresh);
        connect(dataset, &Dataset::stateChanged, this, &DBText::refresh);
    }
    refresh();
}

void DBText::refresh()
{
    const bool known = dataset_ && dataset_->active() && dataset_->fieldIndex(field_) >= 0;
    setText(known ? dataset_->value(field_).toString() : QString());
}
