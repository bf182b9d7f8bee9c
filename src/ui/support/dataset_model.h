#pragma once
// A dataset shown in a grid: one row per dataset row, one column per shown field; the grid's current row
// and the dataset's current row follow each other.

#include "forms/dataset.h"

#include <QAbstractTableModel>
#include <QPointer>

#include <string>
#include <vector>

class QTableView;

namespace ui {

struct GridColumn {
    std::string field;
    std::string title; // empty: the field's display label
};

class DatasetModel : public QAbstractTableModel, public forms::DatasetObserver {
    Q_OBJECT
public:
    explicit DatasetModel(QObject* parent = nullptr);
    ~DatasetModel() override;

    void setDataset(forms::Dataset* ds);
    forms::Dataset* dataset() const { return ds_; }
    // Without columns every visible field is shown.
    void setColumns(std::vector<GridColumn> columns);
    // The grid whose current row follows the dataset (and moves it when the user picks a row).
    void attach(QTableView* view);
    int fieldOfColumn(int column) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void datasetReset(forms::Dataset&) override;
    void datasetRowChanged(forms::Dataset&, int row) override;
    void datasetRowInserted(forms::Dataset&, int row) override;
    void datasetRowRemoved(forms::Dataset&, int row) override;
    void datasetCurrentChanged(forms::Dataset&) override;
    void datasetStateChanged(forms::Dataset&) override;

private:
    void rebuildColumns();
    void syncView();

    forms::Dataset* ds_ = nullptr;
    std::vector<GridColumn> wanted_;
    std::vector<int> fields_;
    std::vector<QString> titles_;
    QPointer<QTableView> view_;
    bool syncing_ = false;
    int indicatorRow_ = -1;
};

} // namespace ui
