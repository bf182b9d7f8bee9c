// The dataset's current row, moving between rows, and the states: edit, insert, append, post, cancel, delete.
#include "forms/dataset_internal.h"

namespace forms {

// Throws db::Error with code -901 unless current_ indexes an existing row. first, cancel and
// remove set current_ to -1 when no row is left, so every row-bound call fails on an empty
// dataset.
void Dataset::requireRow() const {
    if (current_ < 0 || current_ >= rowCount())
        throw db::Error("Cannot perform this operation on an empty dataset", -901);
}

// Only active() is checked here, not the edit state. `what` names the operation in parentheses
// inside the message.
void Dataset::requireBrowse(const char* what) const {
    if (!active())
        throw db::Error(std::string("Cannot perform this operation on a closed dataset (") + what + ")",
                        -901);
}

// Returns early when the row is unchanged, so neither observers nor afterScroll fire. Otherwise
// observers are told before afterScroll runs.
void Dataset::setCurrent(int row) {
    if (row == current_) return;
    current_ = row;
    notify([&](DatasetObserver& o) { o.datasetCurrentChanged(*this); });
    if (afterScroll) afterScroll(*this);
}

void Dataset::first() {
    requireBrowse("first");
    // A pending edit is posted before moving. If post throws, the position and flags stay as they
    // were.
    if (editing()) post();
    bof_ = true;
    eof_ = rows_.empty();
    setCurrent(rows_.empty() ? -1 : 0);
}

void Dataset::last() {
    requireBrowse("last");
    if (editing()) post();
    // With no rows, rowCount() - 1 is -1 and both flags end up true.
    eof_ = true;
    bof_ = rows_.empty();
    setCurrent(rowCount() - 1);
}

void Dataset::next() {
    requireBrowse("next");
    if (editing()) post();
    // At the last row only eof_ is set and nothing is sent. Example: with 3 rows at index 2, 2 + 1
    // >= 3, so the row stays at 2 with eof_ true.
    if (current_ + 1 >= rowCount()) {
        eof_ = true;
        return;
    }
    bof_ = eof_ = false;
    setCurrent(current_ + 1);
}

void Dataset::prior() {
    requireBrowse("prior");
    if (editing()) post();
    // Also covers current_ == -1, where only bof_ is set.
    if (current_ <= 0) {
        bof_ = true;
        return;
    }
    bof_ = eof_ = false;
    setCurrent(current_ - 1);
}

void Dataset::moveTo(int row) {
    requireBrowse("move");
    // An out-of-range or unchanged row returns before post, so an edit in progress stays open.
    if (row < 0 || row >= rowCount() || row == current_) return;
    if (editing()) post();
    bof_ = eof_ = false;
    setCurrent(row);
}

void Dataset::setState(DataState s) {
    if (state_ == s) return;
    state_ = s;
    notify([&](DatasetObserver& o) { o.datasetStateChanged(*this); });
}

void Dataset::edit() {
    requireBrowse("edit");
    if (editing()) return;
    // On an empty dataset, edit becomes an insert of a new row.
    if (rows_.empty()) {
        insert();
        return;
    }
    requireRow();
    if (beforeEdit) beforeEdit(*this);
    // Edits go to buffer_, a copy of the row's values. rows_ only changes on post.
    buffer_ = rows_[static_cast<std::size_t>(current_)].values;
    editRow_ = current_;
    modified_ = false;
    setState(DataState::Edit);
}

void Dataset::insert() {
    requireBrowse("insert");
    if (editing()) post();
    if (beforeInsert) beforeInsert(*this);
    // The new row goes before the current row, or at 0 when there is none. It gets a fresh id and
    // one null value per data field.
    const int at = current_ < 0 ? 0 : current_;
    Row r;
    r.id = nextId_++;
    r.values.assign(static_cast<std::size_t>(dataFieldCount()), db::Value());
    rows_.insert(rows_.begin() + at, r);
    buffer_ = r.values;
    editRow_ = at;
    modified_ = false;
    notify([&](DatasetObserver& o) { o.datasetRowInserted(*this, at); });
    // current_ is set directly rather than through setCurrent, so afterScroll is not called.
    // Observers hear rowInserted, currentChanged and stateChanged in that order.
    current_ = at;
    bof_ = eof_ = false;
    notify([&](DatasetObserver& o) { o.datasetCurrentChanged(*this); });
    setState(DataState::Insert);
    if (onNewRecord) onNewRecord(*this);
}

void Dataset::append() {
    requireBrowse("append");
    if (editing()) post();
    if (beforeInsert) beforeInsert(*this);
    // Same as insert, except the row goes at the end and eof_ is set.
    const int at = rowCount();
    Row r;
    r.id = nextId_++;
    r.values.assign(static_cast<std::size_t>(dataFieldCount()), db::Value());
    rows_.push_back(r);
    buffer_ = r.values;
    editRow_ = at;
    modified_ = false;
    notify([&](DatasetObserver& o) { o.datasetRowInserted(*this, at); });
    current_ = at;
    bof_ = false;
    eof_ = true;
    notify([&](DatasetObserver& o) { o.datasetCurrentChanged(*this); });
    setState(DataState::Insert);
    if (onNewRecord) onNewRecord(*this);
}

// Returns the first pending change for the row that is not a Delete, or nullptr.
Dataset::Change* Dataset::changeFor(std::uint64_t rowId) {
    for (auto& c : changes_)
        if (c.rowId == rowId && c.kind != ChangeKind::Delete) return &c;
    return nullptr;
}

void Dataset::post() {
    if (!editing()) return;
    // Observers get datasetUpdateRecord before beforePost runs and before buffer_ is read.
    notify([&](DatasetObserver& o) { o.datasetUpdateRecord(*this); });
    if (beforePost) beforePost(*this);
    Row& row = rows_[static_cast<std::size_t>(editRow_)];
    // An existing Insert or Modify change keeps its kind and original values, and only its current
    // values are replaced, so posting a row repeatedly leaves one change.
    if (Change* c = changeFor(row.id)) {
        c->current = buffer_;
    } else if (state_ == DataState::Insert) {
        changes_.push_back({ChangeKind::Insert, row.id, {}, buffer_});
    } else {
        changes_.push_back({ChangeKind::Modify, row.id, row.values, buffer_});
    }
    row.values = buffer_;
    const int r = editRow_;
    // When not cached, updates are applied at once. On any exception resumeEdit runs and the
    // exception propagates, skipping the Browse steps below.
    if (!cached_) {
        try {
            applyUpdates();
        } catch (...) {
            resumeEdit();
            throw;
        }
    }
    editRow_ = -1;
    modified_ = false;
    setState(DataState::Browse);
    notify([&](DatasetObserver& o) { o.datasetRowChanged(*this, r); });
    if (afterPost) afterPost(*this);
}

void Dataset::cancel() {
    if (!editing()) return;
    const int r = editRow_;
    const bool inserting = state_ == DataState::Insert;
    editRow_ = -1;
    modified_ = false;
    buffer_.clear();
    // Browsing again before anyone is told: observers may move the current row while they hear of it.
    state_ = DataState::Browse;
    if (inserting) {
        const std::uint64_t id = rows_[static_cast<std::size_t>(r)].id;
        // The inserted row is erased only when no pending change holds its id.
        if (!changeFor(id)) {
            rows_.erase(rows_.begin() + r);
            // Example: erasing index 4 of 5 rows leaves 4, and current_ becomes min(4, 3) = 3.
            current_ = rows_.empty() ? -1 : std::min(r, rowCount() - 1);
            bof_ = current_ <= 0;
            eof_ = rows_.empty();
            notify([&](DatasetObserver& o) { o.datasetRowRemoved(*this, r); });
        }
        notify([&](DatasetObserver& o) { o.datasetStateChanged(*this); });
        notify([&](DatasetObserver& o) { o.datasetCurrentChanged(*this); });
    } else {
        // In Edit state rows_ was never touched, so observers are told to redisplay the stored
        // row.
        notify([&](DatasetObserver& o) { o.datasetStateChanged(*this); });
        notify([&](DatasetObserver& o) { o.datasetRowChanged(*this, r); });
    }
}

void Dataset::remove() {
    requireBrowse("delete");
    // Deleting during an insert just discards the new row. During an edit, the edits are dropped
    // and the stored row is then deleted.
    if (state_ == DataState::Insert) {
        cancel();
        return;
    }
    if (state_ == DataState::Edit) cancel();
    requireRow();
    if (beforeDelete) beforeDelete(*this);
    const int r = current_;
    // The row is copied because it is erased below.
    Row row = rows_[static_cast<std::size_t>(r)];
    // The position is kept so that a cancelled delete puts the row back where it was.
    const db::Value position(static_cast<long long>(r));
    auto held =
        std::find_if(changes_.begin(), changes_.end(), [&](const Change& c) { return c.rowId == row.id; });
    if (held != changes_.end() && held->kind == ChangeKind::Insert) {
        changes_.erase(held); // never written: nothing to delete
    } else if (held != changes_.end()) {
        // A pending Modify becomes a Delete that keeps its original values. Its current values
        // hold only the position.
        held->kind = ChangeKind::Delete;
        held->current = {position};
    } else {
        changes_.push_back({ChangeKind::Delete, row.id, row.values, {position}});
    }
    rows_.erase(rows_.begin() + r);
    current_ = rows_.empty() ? -1 : std::min(r, rowCount() - 1);
    // eof_ is true when the new current row is the last one.
    eof_ = rows_.empty() || current_ == rowCount() - 1;
    bof_ = current_ <= 0;
    notify([&](DatasetObserver& o) { o.datasetRowRemoved(*this, r); });
    notify([&](DatasetObserver& o) { o.datasetCurrentChanged(*this); });
    if (!cached_) {
        try {
            applyUpdates();
        } catch (...) {
            // On a failed apply, cancelUpdates runs before the exception propagates.
            cancelUpdates();
            throw;
        }
    }
}

} // namespace forms
