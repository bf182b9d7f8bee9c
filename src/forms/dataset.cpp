// A window's dataset: its statement and parameters, opening, closing and re-reading its rows, its observers.
#include "forms/dataset_internal.h"

namespace forms {

using dataset_detail::upper;

// Turns a key value into text, so values of different kinds compare equal when they stand for the
// same key. refresh uses it to find the old current row again.
std::string keyText(const db::Value& v) {
    switch (v.kind()) {
    case db::Value::Kind::Null:
        // Null gets a marker starting with a control character, so it cannot match a text value
        // such as 'null'.
        return "\x01null";
    case db::Value::Kind::Int:
        return std::to_string(v.asInt());
    case db::Value::Kind::Decimal: {
        const db::Decimal d = v.asDecimal();
        // A decimal with no fractional part is written as integer units. For example, 1.00
        // rescaled to scale 0 still equals itself and gives '1', like Int 1. 1.50 does not, so it
        // keeps its decimal text.
        if (d.rescaled(0) == d) return std::to_string(d.rescaled(0).units);
        return d.toString();
    }
    default:
        return v.asText();
    }
}

Dataset::Dataset(db::Transaction& tx, std::string sql) : tx_(&tx), sql_(std::move(sql)) {}
Dataset::~Dataset() = default;

void Dataset::addObserver(DatasetObserver* o) {
    // Adding an observer twice keeps one entry, so it is notified once.
    if (std::find(observers_.begin(), observers_.end(), o) == observers_.end()) observers_.push_back(o);
}

void Dataset::removeObserver(DatasetObserver* o) {
    observers_.erase(std::remove(observers_.begin(), observers_.end(), o), observers_.end());
}

// ---- statement ----

void Dataset::setSql(const std::string& sql) {
    // Closing first means any rows on hand always come from the current text.
    close();
    sql_ = sql;
}

void Dataset::setParam(const std::string& name, const db::Value& v) {
    params_[upper(name)] = v;
}

void Dataset::eraseParams(const std::function<bool(const std::string&)>& which) {
    for (auto it = params_.begin(); it != params_.end();)
        it = which(it->first) ? params_.erase(it) : std::next(it);
}

void Dataset::bindParams(db::Statement& st) const {
    // Parameters the statement lacks are skipped, so one map can serve several texts.
    for (const auto& [name, v] : params_)
        if (st.hasParam(name)) st.set(name, v);
}

void Dataset::open() {
    // An open dataset is left as it is; refresh sets the state to Inactive first to force a
    // re-read.
    if (active()) return;
    db::Statement st(*tx_, sql_);
    bindParams(st);
    st.open();
    buildFields(st);
    // Rows are collected here and replace rows_ only after the lookups load, and state_ becomes
    // Browse last, so a failure before then leaves the dataset inactive.
    std::vector<Row> rows;
    const int n = dataFieldCount();
    while (st.fetch()) {
        Row r;
        // Row ids keep increasing across openings, so a held change's rowId never names a row from
        // another read.
        r.id = nextId_++;
        r.values.reserve(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            r.values.push_back(st.field(i));
        rows.push_back(std::move(r));
    }
    st.close();
    // Each lookup's caches start empty before it is loaded again.
    lookupMaps_.assign(lookups_.size(), {});
    lookupLists_.assign(lookups_.size(), {});
    for (std::size_t i = 0; i < lookups_.size(); ++i)
        loadLookup(i);
    rows_ = std::move(rows);
    changes_.clear();
    current_ = rows_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = rows_.empty();
    editRow_ = -1;
    modified_ = false;
    state_ = DataState::Browse;
    notify([&](DatasetObserver& o) { o.datasetReset(*this); });
    notify([&](DatasetObserver& o) { o.datasetStateChanged(*this); });
    notify([&](DatasetObserver& o) { o.datasetCurrentChanged(*this); });
}

void Dataset::close() {
    if (!active()) return;
    rows_.clear();
    changes_.clear();
    buffer_.clear();
    current_ = -1;
    editRow_ = -1;
    bof_ = eof_ = true;
    modified_ = false;
    state_ = DataState::Inactive;
    notify([&](DatasetObserver& o) { o.datasetReset(*this); });
    notify([&](DatasetObserver& o) { o.datasetStateChanged(*this); });
}

void Dataset::refresh() {
    if (!active()) {
        open();
        return;
    }
    if (editing()) cancel();
    // The current row's key values are saved as keyText, so the row can be found after the re-read
    // even if it moved.
    std::vector<std::string> keys;
    if (current_ >= 0) {
        for (const auto& k : keyFields()) {
            const int i = fieldIndex(k);
            if (i >= 0 && i < dataFieldCount())
                keys.push_back(
                    keyText(rows_[static_cast<std::size_t>(current_)].values[static_cast<std::size_t>(i)]));
        }
    }
    const int oldRow = current_;
    // Closed without telling anyone: the observers see one reset, not an empty moment.
    state_ = DataState::Inactive;
    rows_.clear();
    changes_.clear();
    // Observers are set aside so that open's own notifications reach nobody; they get one reset
    // after the row is restored.
    auto observers = std::move(observers_);
    observers_.clear();
    try {
        open();
    } catch (...) {
        observers_ = std::move(observers);
        notify([&](DatasetObserver& o) { o.datasetReset(*this); });
        notify([&](DatasetObserver& o) { o.datasetStateChanged(*this); });
        throw;
    }
    observers_ = std::move(observers);
    int found = -1;
    if (!keys.empty()) {
        const auto keyNames = keyFields();
        for (int r = 0; r < rowCount() && found < 0; ++r) {
            bool same = keyNames.size() == keys.size();
            for (std::size_t k = 0; same && k < keyNames.size(); ++k)
                same = keyText(value(r, fieldIndex(keyNames[k]))) == keys[k];
            if (same) found = r;
        }
    }
    // If the key is gone, the old position is kept, clamped to the last row: old row 7 with 5 rows
    // gives row 4.
    if (found < 0 && oldRow >= 0 && !rows_.empty()) found = std::min(oldRow, rowCount() - 1);
    if (found >= 0) current_ = found;
    // bof holds only on the first row or with no rows.
    bof_ = current_ <= 0;
    eof_ = rows_.empty();
    notify([&](DatasetObserver& o) { o.datasetReset(*this); });
    notify([&](DatasetObserver& o) { o.datasetStateChanged(*this); });
    notify([&](DatasetObserver& o) { o.datasetCurrentChanged(*this); });
}

} // namespace forms
