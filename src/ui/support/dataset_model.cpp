/*
 * Presents a dataset as a flat table model and observes that dataset. rebuildColumns maps grid
 * columns to field indexes (fields_) and titles, and data reads each cell's text by row and field
 * index. In one direction, syncView keeps the attached view's current index on the dataset's
 * current row and repaints the row-indicator header. In the other, the view's currentRowChanged
 * moves the dataset. syncing_ keeps the two directions from feeding back into each other.
 */
#include "ui/support/dataset_model.h"

#include "ui/support/corvana_application.h"
#include "ui/support/gui_interaction.h"

#include <QItemSelectionModel>
#include <QTableView>

namespace ui {

DatasetModel::DatasetModel(QObject* parent) : QAbstractTableModel(parent) {}

DatasetModel::~DatasetModel() {
    if (ds_) ds_->removeObserver(this);
}

// The observer switch and the column rebuild sit inside one model reset, so the view sees the new
// columns and row count together.
void DatasetModel::setDataset(forms::Dataset* ds) {
    if (ds_ == ds) return;
    beginResetModel();
    if (ds_) ds_->removeObserver(this);
    ds_ = ds;
    if (ds_) ds_->addObserver(this);
    rebuildColumns();
    endResetModel();
    syncView();
}

void DatasetModel::setColumns(std::vector<GridColumn> columns) {
    beginResetModel();
    wanted_ = std::move(columns);
    rebuildColumns();
    endResetModel();
}

// Without wanted columns, every visible non-blob field is shown in dataset order. With them, the
// given order is used and unknown fields are skipped silently, so a grid column index can differ
// from its wanted_ index. That is why fieldOfColumn exists.
void DatasetModel::rebuildColumns() {
    fields_.clear();
    titles_.clear();
    if (!ds_) return;
    if (wanted_.empty()) {
        for (int i = 0; i < ds_->fieldCount(); ++i) {
            if (!ds_->field(i).visible || ds_->field(i).kind == forms::FieldKind::Blob) continue;
            fields_.push_back(i);
            titles_.push_back(qs(ds_->field(i).displayLabel));
        }
        return;
    }
    for (const auto& c : wanted_) {
        const int i = ds_->fieldIndex(c.field);
        if (i < 0) continue;
        fields_.push_back(i);
        titles_.push_back(qs(c.title.empty() ? ds_->field(i).displayLabel : c.title));
    }
}

// setModel creates the view's selection model, so the connection is made only after it. A move the
// dataset refuses (Abort is silent, anything else is reported) is followed by syncView, which puts
// the grid back on the row the dataset actually stands on.
void DatasetModel::attach(QTableView* view) {
    view_ = view;
    view->setModel(this);
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current, const QModelIndex&) {
                if (syncing_ || !ds_ || !current.isValid() || ds_->currentRow() == current.row()) return;
                try {
                    ds_->moveTo(current.row());
                } catch (const forms::Abort&) {
                } catch (const std::exception& e) {
                    CorvanaApplication::reportError(e.what());
                }
                syncView();
            });
    syncView();
}

// Out-of-range columns give -1, which data treats as an empty cell.
int DatasetModel::fieldOfColumn(int column) const {
    return column >= 0 && column < static_cast<int>(fields_.size())
               ? fields_[static_cast<std::size_t>(column)]
               : -1;
}

int DatasetModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || !ds_ ? 0 : ds_->rowCount();
}

int DatasetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(fields_.size());
}

// A memo shows only its first line. "abc\r\ndef" shows as "abc", and text with no line break is
// shown whole, because substr up to npos keeps everything.
QVariant DatasetModel::data(const QModelIndex& index, int role) const {
    if (!ds_ || !index.isValid() || index.row() >= ds_->rowCount()) return {};
    const int f = fieldOfColumn(index.column());
    if (f < 0) return {};
    if (role == Qt::DisplayRole) {
        std::string t = ds_->text(index.row(), f);
        if (ds_->field(f).kind == forms::FieldKind::Memo) t = t.substr(0, t.find_first_of("\r\n"));
        return qs(t);
    }
    if (role == Qt::TextAlignmentRole) {
        switch (ds_->field(f).kind) {
        case forms::FieldKind::Integer:
        case forms::FieldKind::Decimal:
        case forms::FieldKind::Float:
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        default:
            return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
        }
    }
    return {};
}

// In the vertical header only the current row gets a mark: a triangle when the dataset is neither
// inserting nor editing. Every other row gets an empty string.
QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < static_cast<int>(titles_.size())
                   ? titles_[static_cast<std::size_t>(section)]
                   : QVariant();
    // The indicator column: the current row, "*" while inserting, "I" while editing.
    if (!ds_ || section != ds_->currentRow()) return QString();
    switch (ds_->state()) {
    case forms::DataState::Insert:
        return QString("*");
    case forms::DataState::Edit:
        return QString("I");
    default:
        return QString::fromUtf8("\u25B6");
    }
}

void DatasetModel::datasetReset(forms::Dataset&) {
    // A reset can move the view's current index. syncing_ keeps that move from being passed to the
    // dataset as a row change.
    syncing_ = true;
    beginResetModel();
    rebuildColumns();
    endResetModel();
    syncing_ = false;
    syncView();
}

void DatasetModel::datasetRowChanged(forms::Dataset&, int row) {
    if (row < 0 || row >= rowCount()) return;
    // Repaints every column of the changed row. std::max stops the last column from going below 0
    // when there are no columns.
    emit dataChanged(index(row, 0), index(row, std::max(0, columnCount() - 1)));
}

// While rows come and go the view moves its current row by itself; the dataset says where it stands.
void DatasetModel::datasetRowInserted(forms::Dataset&, int row) {
    syncing_ = true;
    beginInsertRows(QModelIndex(), row, row);
    endInsertRows();
    syncing_ = false;
}

void DatasetModel::datasetRowRemoved(forms::Dataset&, int row) {
    syncing_ = true;
    beginRemoveRows(QModelIndex(), row, row);
    endRemoveRows();
    syncing_ = false;
}

void DatasetModel::datasetCurrentChanged(forms::Dataset&) {
    syncView();
}

void DatasetModel::datasetStateChanged(forms::Dataset& ds) {
    // Only the current row's indicator depends on the state, so only that header section is
    // refreshed.
    if (ds.currentRow() >= 0) emit headerDataChanged(Qt::Vertical, ds.currentRow(), ds.currentRow());
}

// The old indicator row is repainted first, if it still exists, then the new one. After that the
// view's current index follows the dataset, keeping its column. Example: the view on (2,3) and the
// dataset moving to row 5 gives (5,3). With no current row, the selection is cleared.
void DatasetModel::syncView() {
    if (indicatorRow_ >= 0 && indicatorRow_ < rowCount())
        emit headerDataChanged(Qt::Vertical, indicatorRow_, indicatorRow_);
    indicatorRow_ = ds_ ? ds_->currentRow() : -1;
    if (indicatorRow_ >= 0) emit headerDataChanged(Qt::Vertical, indicatorRow_, indicatorRow_);
    // Returns early while already syncing, so the currentRowChanged this causes never calls
    // moveTo.
    if (!view_ || !ds_ || syncing_) return;
    syncing_ = true;
    const int row = ds_->currentRow();
    if (row >= 0 && row < rowCount()) {
        const QModelIndex cur = view_->currentIndex();
        view_->setCurrentIndex(index(row, cur.isValid() ? cur.column() : 0));
    } else {
        view_->clearSelection();
    }
    syncing_ = false;
}

} // namespace ui
