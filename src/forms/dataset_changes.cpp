// The dataset's held changes and their writing: generated statements keyed by the table's key, or the
// window's.
#include "forms/dataset_internal.h"
#include "forms/statement_text.h"

namespace forms {

using dataset_detail::upper;

// Writes the held changes oldest first. Each change is erased only after writeChange returns, so
// if a write throws, that change and every later one stay in changes_ for the next call.
void Dataset::applyUpdates() {
    while (!changes_.empty()) {
        writeChange(changes_.front());
        changes_.erase(changes_.begin());
    }
}

// Any open edit is cancelled first. Held changes are then undone newest first, so several changes
// to one row unwind back to the state before the first of them.
void Dataset::cancelUpdates() {
    if (editing()) cancel();
    for (auto it = changes_.rbegin(); it != changes_.rend(); ++it) {
        auto pos = std::find_if(rows_.begin(), rows_.end(), [&](const Row& r) { return r.id == it->rowId; });
        switch (it->kind) {
        case ChangeKind::Insert:
            if (pos != rows_.end()) rows_.erase(pos);
            break;
        case ChangeKind::Modify:
            if (pos != rows_.end()) pos->values = it->original;
            break;
        case ChangeKind::Delete: {
            // For a Delete, current[0] holds the row's former position, clamped to the rows now
            // present. For example, position 7 with 5 rows left reinserts at index 5, the end. An
            // empty current reinserts at 0.
            const auto at = static_cast<std::size_t>(std::min<long long>(
                it->current.empty() ? 0 : it->current[0].asInt(), static_cast<long long>(rows_.size())));
            rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(at), Row{it->rowId, it->original});
            break;
        }
        }
    }
    changes_.clear();
    // Clamps current_ after rows came and went: past the end it moves to the last row, which gives
    // -1 when no rows remain. A negative current_ with rows present moves to the first row.
    if (current_ >= rowCount()) current_ = rowCount() - 1;
    if (current_ < 0 && !rows_.empty()) current_ = 0;
    notify([&](DatasetObserver& o) { o.datasetReset(*this); });
    notify([&](DatasetObserver& o) { o.datasetCurrentChanged(*this); });
}

// Reopens the held Insert or Modify change of the edit row, or of the current row when not
// editing. The change leaves changes_ and its current values become the edit buffer, while a
// modified row gets its original values back. Returns false when the row is out of range or holds
// no change other than a Delete.
bool Dataset::resumeEdit() {
    const int r = editing() ? editRow_ : current_;
    if (r < 0 || r >= rowCount()) return false;
    Row& row = rows_[static_cast<std::size_t>(r)];
    auto held = std::find_if(changes_.begin(), changes_.end(), [&](const Change& c) {
        return c.rowId == row.id && c.kind != ChangeKind::Delete;
    });
    if (held == changes_.end()) return false;
    const bool inserting = held->kind == ChangeKind::Insert;
    buffer_ = held->current;
    if (!inserting) row.values = held->original;
    changes_.erase(held);
    editRow_ = r;
    // Marks the buffer as changed even before anything more is typed.
    modified_ = true;
    // The current-changed notice goes out only when the position actually moves.
    if (current_ != r) {
        current_ = r;
        notify([&](DatasetObserver& o) { o.datasetCurrentChanged(*this); });
    }
    setState(inserting ? DataState::Insert : DataState::Edit);
    notify([&](DatasetObserver& o) { o.datasetRowChanged(*this, r); });
    return true;
}

// Without an explicit update table, the first table named in sql_ is used.
std::string Dataset::updateTable() const {
    return updateTable_.empty() ? firstTable(sql_) : updateTable_;
}

void Dataset::setGenerator(const std::string& field, const std::string& generator) {
    // Stored upper-cased, matching the case-insensitive fieldIndex lookup used in writeGenerated.
    generatorField_ = upper(field);
    generator_ = generator;
}

// Caches the table's stored columns, leaving out computed ones, in field position order, and its
// primary key columns in index segment order. It queries again only when the upper-cased table
// name changes or no column list is cached yet.
void Dataset::loadTableInfo() const {
    const std::string table = upper(updateTable());
    if (tableInfoFor_ == table && tableColumns_) return;
    tableInfoFor_ = table;
    std::vector<std::string> cols, key;
    {
        db::Statement q(*tx_, "select trim(rf.rdb$field_name) as nome from rdb$relation_fields rf"
                              " join rdb$fields f on f.rdb$field_name = rf.rdb$field_source"
                              " where rf.rdb$relation_name = :tabela and f.rdb$computed_blr is null"
                              " order by rf.rdb$field_position");
        q.set("tabela", table);
        q.open();
        while (q.fetch())
            cols.push_back(q.asText("nome"));
    }
    {
        db::Statement q(*tx_,
                        "select trim(s.rdb$field_name) as nome from rdb$relation_constraints rc"
                        " join rdb$index_segments s on s.rdb$index_name = rc.rdb$index_name"
                        " where rc.rdb$relation_name = :tabela and rc.rdb$constraint_type = 'PRIMARY KEY'"
                        " order by s.rdb$field_position");
        q.set("tabela", table);
        q.open();
        while (q.fetch())
            key.push_back(q.asText("nome"));
    }
    // Both lists are assigned only after both queries have finished.
    tableColumns_ = std::move(cols);
    tableKey_ = std::move(key);
}

// Explicit keyFields_ take priority. The primary key is used only when every one of its columns is
// a data field rather than a lookup. Otherwise the first field serves as the key, or there is none
// when there are no data fields. For example, a key of ID and SEQ with SEQ not selected falls back
// to the first field alone.
std::vector<std::string> Dataset::keyFields() const {
    if (!keyFields_.empty()) return keyFields_;
    loadTableInfo();
    bool allPresent = !tableKey_->empty();
    for (const auto& k : *tableKey_)
        allPresent = allPresent && fieldIndex(k) >= 0 && fieldIndex(k) < dataFields_;
    if (allPresent) return *tableKey_;
    if (dataFields_ > 0) return {fields_[0].name};
    return {};
}

// With custom statements set, the one matching the change kind is used. A blank statement means
// that kind of change is refused, raising error -901 with a message.
void Dataset::writeChange(const Change& c) {
    if (updateSql_) {
        const std::string& sql = c.kind == ChangeKind::Insert   ? updateSql_->insertSql
                                 : c.kind == ChangeKind::Modify ? updateSql_->modifySql
                                                                : updateSql_->deleteSql;
        if (app::trimmed(sql).empty())
            throw db::Error(c.kind == ChangeKind::Insert   ? "Inclusão não permitida nesta tabela"
                            : c.kind == ChangeKind::Modify ? "Alteração não permitida nesta tabela"
                                                           : "Exclusão não permitida nesta tabela",
                            -901);
        writeCustom(c, sql);
    } else {
        writeGenerated(c);
    }
}

// Binds each parameter by name. OLD_X takes field X from the original values. A plain X takes it
// from the current values, or from the original values for a Delete.
void Dataset::writeCustom(const Change& c, const std::string& sql) {
    db::Statement st(*tx_, sql);
    const auto& now = c.kind == ChangeKind::Delete ? c.original : c.current;
    for (const auto& name : st.paramNames()) {
        const bool old = name.rfind("OLD_", 0) == 0;
        if (old && c.kind == ChangeKind::Insert) continue; // a new row has no old values
        const int i = fieldIndex(old ? name.substr(4) : name);
        // Parameters naming no field, or naming a lookup field, stay unbound.
        if (i < 0 || i >= dataFieldCount()) continue;
        const auto& values = old ? c.original : now;
        st.set(name, values[static_cast<std::size_t>(i)]);
    }
    st.execute();
}

void Dataset::writeGenerated(const Change& change) {
    // Works on a copy because a generator value may be filled into the insert's current values.
    Change c = change;
    loadTableInfo();
    const std::string table = sqlName(upper(updateTable()));
    std::vector<int> writable;
    // Only data fields whose upper-cased name is a stored column are written. An empty column
    // list, as when no such table was found, lets every data field through.
    for (int i = 0; i < dataFieldCount(); ++i) {
        const std::string n = upper(fields_[static_cast<std::size_t>(i)].name);
        if (tableColumns_->empty() ||
            std::find(tableColumns_->begin(), tableColumns_->end(), n) != tableColumns_->end())
            writable.push_back(i);
    }
    const auto keys = keyFields();
    // Called twice with the same keys, once to append the where text and once to bind. Both passes
    // skip null keys, which become "is null", so placeholders and bindings match. Key values come
    // from original, so an edited key still finds the old row.
    auto keyCondition = [&](db::Statement* st, std::string* text) {
        for (std::size_t k = 0; k < keys.size(); ++k) {
            const int i = fieldIndex(keys[k]);
            const db::Value& v = c.original[static_cast<std::size_t>(i)];
            const std::string p = "O" + std::to_string(k);
            if (text)
                *text += std::string(k ? " and " : " where ") + sqlName(upper(keys[k])) +
                         (v.isNull() ? " is null" : " = :" + p);
            if (st && !v.isNull()) st->set(p, v);
        }
    };

    if (c.kind == ChangeKind::Insert) {
        if (!generator_.empty()) {
            const int g = fieldIndex(generatorField_);
            // The generator fills the field only when it is a data field left null in the insert.
            // The new id is also copied into the matching row in rows_.
            if (g >= 0 && g < dataFieldCount() && c.current[static_cast<std::size_t>(g)].isNull()) {
                const db::Value id = db::scalar(*tx_, "select gen_id(" + sqlName(upper(generator_)) +
                                                          ", 1) from rdb$database");
                c.current[static_cast<std::size_t>(g)] = id;
                for (auto& r : rows_)
                    if (r.id == c.rowId) r.values[static_cast<std::size_t>(g)] = id;
            }
        }
        std::string cols, vals;
        std::vector<std::pair<std::string, db::Value>> binds;
        for (int i : writable) {
            const db::Value& v = c.current[static_cast<std::size_t>(i)];
            if (v.isNull()) continue; // the column's default applies
            // Parameters are named by field index, e.g. field 3 binds as :N3.
            const std::string p = "N" + std::to_string(i);
            cols += (cols.empty() ? "" : ", ") + sqlName(upper(fields_[static_cast<std::size_t>(i)].name));
            vals += (vals.empty() ? ":" : ", :") + p;
            binds.emplace_back(p, v);
        }
        // When every value is null, the row is inserted with the table's default values.
        if (cols.empty()) {
            db::Statement st(*tx_, "insert into " + table + " default values");
            st.execute();
            return;
        }
        db::Statement st(*tx_, "insert into " + table + " (" + cols + ") values (" + vals + ")");
        for (const auto& [p, v] : binds)
            st.set(p, v);
        st.execute();
    } else if (c.kind == ChangeKind::Modify) {
        std::string sets;
        std::vector<std::pair<std::string, db::Value>> binds;
        for (int i : writable) {
            const db::Value& now = c.current[static_cast<std::size_t>(i)];
            // Only columns whose value differs from the original are set. When none differ, no
            // statement runs at all.
            if (now == c.original[static_cast<std::size_t>(i)]) continue;
            const std::string p = "N" + std::to_string(i);
            sets += (sets.empty() ? "" : ", ") + sqlName(upper(fields_[static_cast<std::size_t>(i)].name)) +
                    " = :" + p;
            binds.emplace_back(p, now);
        }
        if (sets.empty()) return;
        std::string sql = "update " + table + " set " + sets;
        keyCondition(nullptr, &sql);
        db::Statement st(*tx_, sql);
        for (const auto& [p, v] : binds)
            st.set(p, v);
        keyCondition(&st, nullptr);
        st.execute();
    } else {
        // Deletes by the original key values through the same where clause that modify uses.
        std::string sql = "delete from " + table;
        keyCondition(nullptr, &sql);
        db::Statement st(*tx_, sql);
        keyCondition(&st, nullptr);
        st.execute();
    }
}

} // namespace forms
