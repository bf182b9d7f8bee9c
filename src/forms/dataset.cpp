#include "forms/dataset.h"

#include "app/paths.h"
#include "forms/statement_text.h"

#include <algorithm>
#include <cstdio>

namespace forms {

namespace {

// Firebird's SQL type codes as the db layer reports them in Statement::columns().
constexpr int kVarying = 448, kText = 452, kDouble = 480, kFloat = 482, kLong = 496, kShort = 500,
              kTimestamp = 510, kBlob = 520, kDFloat = 530, kTime = 560, kDate = 570, kInt64 = 580,
              kBoolean = 32764;

std::string upper(const std::string& s) {
    return app::toUpper(s);
}

FieldKind kindOf(const db::Statement::Column& c) {
    switch (c.sqlType) {
    case kVarying:
    case kText:
        return FieldKind::String;
    case kShort:
    case kLong:
    case kInt64:
        return c.scale < 0 ? FieldKind::Decimal : FieldKind::Integer;
    case kDouble:
    case kFloat:
    case kDFloat:
        return FieldKind::Float;
    case kTimestamp:
        return FieldKind::DateTime;
    case kDate:
        return FieldKind::Date;
    case kTime:
        return FieldKind::Time;
    case kBlob:
        return c.subType == 1 ? FieldKind::Memo : FieldKind::Blob;
    case kBoolean:
        return FieldKind::Boolean;
    default:
        return FieldKind::Other;
    }
}

bool parseTime(const std::string& text, db::Time& out) {
    int h = 0, m = 0, s = 0;
    char extra = 0;
    const int n = std::sscanf(text.c_str(), "%d:%d:%d%c", &h, &m, &s, &extra);
    if (n < 2 || n > 3) return false;
    if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59) return false;
    out = db::Time{h, m, s, 0};
    return true;
}

std::string two(int v) {
    char b[8];
    std::snprintf(b, sizeof b, "%02d", v);
    return b;
}

} // namespace

std::string keyText(const db::Value& v) {
    switch (v.kind()) {
    case db::Value::Kind::Null:
        return "\x01null";
    case db::Value::Kind::Int:
        return std::to_string(v.asInt());
    case db::Value::Kind::Decimal: {
        const db::Decimal d = v.asDecimal();
        if (d.rescaled(0) == d) return std::to_string(d.rescaled(0).units);
        return d.toString();
    }
    default:
        return v.asText();
    }
}

Dataset::Dataset(db::Transaction& tx, std::string sql) : tx_(&tx), sql_(std::move(sql)) {}
Dataset::~Dataset() = default;

template <class F> void Dataset::notify(F f) {
    const auto copy = observers_;
    for (DatasetObserver* o : copy)
        if (std::find(observers_.begin(), observers_.end(), o) != observers_.end()) f(*o);
}

void Dataset::addObserver(DatasetObserver* o) {
    if (std::find(observers_.begin(), observers_.end(), o) == observers_.end()) observers_.push_back(o);
}

void Dataset::removeObserver(DatasetObserver* o) {
    observers_.erase(std::remove(observers_.begin(), observers_.end(), o), observers_.end());
}

// ---- statement ----

void Dataset::setSql(const std::string& sql) {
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
    for (const auto& [name, v] : params_)
        if (st.hasParam(name)) st.set(name, v);
}

void Dataset::buildFields(const db::Statement& st) {
    fields_.clear();
    for (const auto& c : st.columns()) {
        Field f;
        f.name = c.name;
        f.displayLabel = c.name;
        f.kind = kindOf(c);
        f.scale = c.scale < 0 ? -c.scale : 0;
        // Text columns of a UTF8 connection are described with four bytes per character.
        f.size = f.kind == FieldKind::String ? static_cast<int>(c.length >= 4 ? c.length / 4 : c.length) : 0;
        applyFieldSettings(f);
        fields_.push_back(std::move(f));
    }
    dataFields_ = static_cast<int>(fields_.size());
    for (const auto& l : lookups_) {
        Field f;
        f.name = l.name;
        f.displayLabel = l.displayLabel.empty() ? l.name : l.displayLabel;
        f.kind = FieldKind::Lookup;
        f.size = l.size;
        f.readOnly = true;
        f.keyField = upper(l.keyField);
        f.lookupSql = l.sql;
        f.lookupKeyField = upper(l.lookupKeyField);
        f.lookupResultField = upper(l.lookupResultField);
        applyFieldSettings(f);
        fields_.push_back(std::move(f));
    }
}

void Dataset::applyFieldSettings(Field& f) const {
    auto it = settings_.find(upper(f.name));
    if (it == settings_.end()) return;
    const Field& s = it->second;
    if (!s.displayLabel.empty()) f.displayLabel = s.displayLabel;
    if (!s.displayFormat.empty()) f.displayFormat = s.displayFormat;
    f.visible = s.visible;
    f.readOnly = f.readOnly || s.readOnly;
}

void Dataset::open() {
    if (active()) return;
    db::Statement st(*tx_, sql_);
    bindParams(st);
    st.open();
    buildFields(st);
    std::vector<Row> rows;
    const int n = dataFieldCount();
    while (st.fetch()) {
        Row r;
        r.id = nextId_++;
        r.values.reserve(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            r.values.push_back(st.field(i));
        rows.push_back(std::move(r));
    }
    st.close();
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
    if (found < 0 && oldRow >= 0 && !rows_.empty()) found = std::min(oldRow, rowCount() - 1);
    if (found >= 0) current_ = found;
    bof_ = current_ <= 0;
    eof_ = rows_.empty();
    notify([&](DatasetObserver& o) { o.datasetReset(*this); });
    notify([&](DatasetObserver& o) { o.datasetStateChanged(*this); });
    notify([&](DatasetObserver& o) { o.datasetCurrentChanged(*this); });
}

// ---- fields ----

int Dataset::fieldIndex(const std::string& name) const {
    const std::string u = upper(name);
    for (std::size_t i = 0; i < fields_.size(); ++i)
        if (upper(fields_[i].name) == u) return static_cast<int>(i);
    return -1;
}

const Field& Dataset::field(const std::string& name) const {
    const int i = fieldIndex(name);
    if (i < 0) throw db::Error("Field " + upper(name) + " not found", -206);
    return fields_[static_cast<std::size_t>(i)];
}

void Dataset::setDisplayLabel(const std::string& name, const std::string& label) {
    auto& s = settings_[upper(name)];
    s.displayLabel = label;
    if (int i = fieldIndex(name); i >= 0) fields_[static_cast<std::size_t>(i)].displayLabel = label;
}

void Dataset::setDisplayFormat(const std::string& name, const std::string& pattern) {
    auto& s = settings_[upper(name)];
    s.displayFormat = pattern;
    if (int i = fieldIndex(name); i >= 0) fields_[static_cast<std::size_t>(i)].displayFormat = pattern;
}

void Dataset::setVisible(const std::string& name, bool visible) {
    settings_[upper(name)].visible = visible;
    if (int i = fieldIndex(name); i >= 0) fields_[static_cast<std::size_t>(i)].visible = visible;
}

void Dataset::setReadOnly(const std::string& name, bool readOnly) {
    settings_[upper(name)].readOnly = readOnly;
    if (int i = fieldIndex(name); i >= 0) fields_[static_cast<std::size_t>(i)].readOnly = readOnly;
}

void Dataset::addLookup(const LookupField& lookup) {
    lookups_.push_back(lookup);
    if (active()) {
        // Fields exist already: add this one at the end.
        Field f;
        f.name = lookup.name;
        f.displayLabel = lookup.displayLabel.empty() ? lookup.name : lookup.displayLabel;
        f.kind = FieldKind::Lookup;
        f.size = lookup.size;
        f.readOnly = true;
        f.keyField = upper(lookup.keyField);
        f.lookupSql = lookup.sql;
        f.lookupKeyField = upper(lookup.lookupKeyField);
        f.lookupResultField = upper(lookup.lookupResultField);
        fields_.push_back(std::move(f));
        lookupMaps_.emplace_back();
        lookupLists_.emplace_back();
        loadLookup(lookups_.size() - 1);
        notify([&](DatasetObserver& o) { o.datasetReset(*this); });
    }
}

void Dataset::loadLookup(std::size_t i) {
    const LookupField& l = lookups_[i];
    db::Statement st(*tx_, l.sql);
    st.open();
    auto& map = lookupMaps_[i];
    auto& list = lookupLists_[i];
    map.clear();
    list.clear();
    while (st.fetch()) {
        db::Value key = st.field(l.lookupKeyField);
        std::string shown = st.field(l.lookupResultField).asText();
        map.emplace(keyText(key), shown);
        list.emplace_back(std::move(key), std::move(shown));
    }
}

void Dataset::refreshLookups() {
    lookupMaps_.assign(lookups_.size(), {});
    lookupLists_.assign(lookups_.size(), {});
    for (std::size_t i = 0; i < lookups_.size(); ++i)
        loadLookup(i);
    notify([&](DatasetObserver& o) { o.datasetReset(*this); });
}

std::vector<std::pair<db::Value, std::string>> Dataset::lookupList(const std::string& lookupName) const {
    for (std::size_t i = 0; i < lookups_.size(); ++i)
        if (upper(lookups_[i].name) == upper(lookupName))
            return i < lookupLists_.size() ? lookupLists_[i] : decltype(lookupLists_)::value_type{};
    return {};
}

db::Value Dataset::lookupValue(const Field& f, const std::vector<db::Value>& values) const {
    const int k = fieldIndex(f.keyField);
    if (k < 0 || k >= dataFieldCount()) return {};
    const db::Value& key = values[static_cast<std::size_t>(k)];
    if (key.isNull()) return {};
    for (std::size_t i = 0; i < lookups_.size(); ++i) {
        if (upper(lookups_[i].name) != upper(f.name) || i >= lookupMaps_.size()) continue;
        auto it = lookupMaps_[i].find(keyText(key));
        return it == lookupMaps_[i].end() ? db::Value() : db::Value(it->second);
    }
    return {};
}

std::string Dataset::display(const Field& f, const db::Value& v) const {
    if (v.isNull()) return {};
    switch (f.kind) {
    case FieldKind::Integer:
        return f.displayFormat.empty()
                   ? std::to_string(v.asInt())
                   : formatNumber(db::Decimal{v.asInt(), 0}, f.displayFormat, seps_.decimal, seps_.group);
    case FieldKind::Decimal:
        return formatNumber(v.asDecimal(), f.displayFormat, seps_.decimal, seps_.group);
    case FieldKind::Float:
        return formatNumber(db::Decimal::fromDouble(v.asDouble(), 8), f.displayFormat, seps_.decimal,
                            seps_.group);
    case FieldKind::Date:
        return v.asDate().toDmy();
    case FieldKind::DateTime:
        return v.asTimestamp().toDmyHms();
    case FieldKind::Time: {
        const db::Time t = v.asTime();
        return f.displayFormat == "hh:mm" ? two(t.hour) + ":" + two(t.minute) : t.toHms();
    }
    case FieldKind::Blob:
        return "(BLOB)";
    default:
        return v.asText();
    }
}

// ---- rows ----

const std::vector<db::Value>& Dataset::currentValues() const {
    if (editing()) return buffer_;
    requireRow();
    return rows_[static_cast<std::size_t>(current_)].values;
}

db::Value Dataset::value(const std::string& name) const {
    const Field& f = field(name);
    if (!editing() && current_ < 0) return {};
    const auto& values = currentValues();
    if (f.isLookup()) return lookupValue(f, values);
    return values[static_cast<std::size_t>(fieldIndex(name))];
}

db::Value Dataset::value(int row, int fieldNo) const {
    const Field& f = field(fieldNo);
    const auto& values =
        (editing() && row == editRow_) ? buffer_ : rows_.at(static_cast<std::size_t>(row)).values;
    if (f.isLookup()) return lookupValue(f, values);
    return values.at(static_cast<std::size_t>(fieldNo));
}

std::string Dataset::text(const std::string& name) const {
    return display(field(name), value(name));
}

std::string Dataset::text(int row, int fieldNo) const {
    return display(field(fieldNo), value(row, fieldNo));
}

void Dataset::setValue(const std::string& name, const db::Value& v) {
    if (!editing()) throw db::Error("Dataset not in edit or insert mode", -901);
    const int i = fieldIndex(name);
    if (i < 0) throw db::Error("Field " + upper(name) + " not found", -206);
    if (i >= dataFieldCount()) throw db::Error("Field " + upper(name) + " cannot be modified", -901);
    buffer_[static_cast<std::size_t>(i)] = v;
    modified_ = true;
    const int row = editRow_;
    notify([&](DatasetObserver& o) { o.datasetRowChanged(*this, row); });
}

db::Value Dataset::parseText(const std::string& name, const std::string& text) const {
    const Field& f = field(name);
    const std::string t = app::trimmed(text);
    auto fail = [&](const std::string& what) -> ConvertError {
        return ConvertError("'" + text + "' " + what);
    };
    switch (f.kind) {
    case FieldKind::String:
    case FieldKind::Memo:
        return text.empty() ? db::Value() : db::Value(text);
    case FieldKind::Integer:
    case FieldKind::Decimal:
    case FieldKind::Float: {
        if (t.empty()) return {};
        auto d = parseNumber(t, seps_.decimal, seps_.group);
        if (!d)
            throw fail(f.kind == FieldKind::Integer ? "não é um valor inteiro válido"
                                                    : "não é um valor numérico válido");
        if (f.kind == FieldKind::Integer) {
            if (!(d->rescaled(0) == *d)) throw fail("não é um valor inteiro válido");
            return db::Value(static_cast<long long>(d->rescaled(0).units));
        }
        if (f.kind == FieldKind::Float) return db::Value(d->toDouble());
        return db::Value(d->rescaled(f.scale));
    }
    case FieldKind::Date: {
        db::Date d;
        switch (parseTypedDate(t, d)) {
        case TypedDate::Empty:
            return {};
        case TypedDate::Valid:
            return db::Value(d);
        case TypedDate::Invalid:
            throw fail("não é uma data válida");
        }
        return {};
    }
    case FieldKind::DateTime: {
        const auto blank = t.find(' ');
        db::Date d;
        const auto kind = parseTypedDate(t.substr(0, blank), d);
        std::string rest = blank == std::string::npos ? "" : app::trimmed(t.substr(blank + 1));
        bool restEmpty = rest.find_first_of("0123456789") == std::string::npos;
        if (kind == TypedDate::Empty && restEmpty) return {};
        if (kind != TypedDate::Valid) throw fail("não é uma data e hora válida");
        db::Time tm;
        if (!restEmpty && !parseTime(rest, tm)) throw fail("não é uma data e hora válida");
        return db::Value(db::Timestamp{d, tm});
    }
    case FieldKind::Time: {
        if (t.find_first_of("0123456789") == std::string::npos) return {};
        db::Time tm;
        if (!parseTime(t, tm)) throw fail("não é um horário válido");
        return db::Value(tm);
    }
    case FieldKind::Boolean:
        if (t.empty()) return {};
        return db::Value(t == "1" || t == "S" || t == "s" ? 1 : 0);
    default:
        throw db::Error("Field " + f.name + " cannot be modified", -901);
    }
}

void Dataset::setText(const std::string& name, const std::string& text) {
    setValue(name, parseText(name, text));
}

void Dataset::requireRow() const {
    if (current_ < 0 || current_ >= rowCount())
        throw db::Error("Cannot perform this operation on an empty dataset", -901);
}

void Dataset::requireBrowse(const char* what) const {
    if (!active())
        throw db::Error(std::string("Cannot perform this operation on a closed dataset (") + what + ")",
                        -901);
}

void Dataset::setCurrent(int row) {
    if (row == current_) return;
    current_ = row;
    notify([&](DatasetObserver& o) { o.datasetCurrentChanged(*this); });
    if (afterScroll) afterScroll(*this);
}

void Dataset::first() {
    requireBrowse("first");
    if (editing()) post();
    bof_ = true;
    eof_ = rows_.empty();
    setCurrent(rows_.empty() ? -1 : 0);
}

void Dataset::last() {
    requireBrowse("last");
    if (editing()) post();
    eof_ = true;
    bof_ = rows_.empty();
    setCurrent(rowCount() - 1);
}

void Dataset::next() {
    requireBrowse("next");
    if (editing()) post();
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
    if (current_ <= 0) {
        bof_ = true;
        return;
    }
    bof_ = eof_ = false;
    setCurrent(current_ - 1);
}

void Dataset::moveTo(int row) {
    requireBrowse("move");
    if (row < 0 || row >= rowCount() || row == current_) return;
    if (editing()) post();
    bof_ = eof_ = false;
    setCurrent(row);
}

// ---- states ----

void Dataset::setState(DataState s) {
    if (state_ == s) return;
    state_ = s;
    notify([&](DatasetObserver& o) { o.datasetStateChanged(*this); });
}

void Dataset::edit() {
    requireBrowse("edit");
    if (editing()) return;
    if (rows_.empty()) {
        insert();
        return;
    }
    requireRow();
    if (beforeEdit) beforeEdit(*this);
    buffer_ = rows_[static_cast<std::size_t>(current_)].values;
    editRow_ = current_;
    modified_ = false;
    setState(DataState::Edit);
}

void Dataset::insert() {
    requireBrowse("insert");
    if (editing()) post();
    if (beforeInsert) beforeInsert(*this);
    const int at = current_ < 0 ? 0 : current_;
    Row r;
    r.id = nextId_++;
    r.values.assign(static_cast<std::size_t>(dataFieldCount()), db::Value());
    rows_.insert(rows_.begin() + at, r);
    buffer_ = r.values;
    editRow_ = at;
    modified_ = false;
    notify([&](DatasetObserver& o) { o.datasetRowInserted(*this, at); });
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

Dataset::Change* Dataset::changeFor(std::uint64_t rowId) {
    for (auto& c : changes_)
        if (c.rowId == rowId && c.kind != ChangeKind::Delete) return &c;
    return nullptr;
}

void Dataset::post() {
    if (!editing()) return;
    notify([&](DatasetObserver& o) { o.datasetUpdateRecord(*this); });
    if (beforePost) beforePost(*this);
    Row& row = rows_[static_cast<std::size_t>(editRow_)];
    if (Change* c = changeFor(row.id)) {
        c->current = buffer_;
    } else if (state_ == DataState::Insert) {
        changes_.push_back({ChangeKind::Insert, row.id, {}, buffer_});
    } else {
        changes_.push_back({ChangeKind::Modify, row.id, row.values, buffer_});
    }
    row.values = buffer_;
    const int r = editRow_;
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
        if (!changeFor(id)) {
            rows_.erase(rows_.begin() + r);
            current_ = rows_.empty() ? -1 : std::min(r, rowCount() - 1);
            bof_ = current_ <= 0;
            eof_ = rows_.empty();
            notify([&](DatasetObserver& o) { o.datasetRowRemoved(*this, r); });
        }
        notify([&](DatasetObserver& o) { o.datasetStateChanged(*this); });
        notify([&](DatasetObserver& o) { o.datasetCurrentChanged(*this); });
    } else {
        notify([&](DatasetObserver& o) { o.datasetStateChanged(*this); });
        notify([&](DatasetObserver& o) { o.datasetRowChanged(*this, r); });
    }
}

void Dataset::remove() {
    requireBrowse("delete");
    if (state_ == DataState::Insert) {
        cancel();
        return;
    }
    if (state_ == DataState::Edit) cancel();
    requireRow();
    if (beforeDelete) beforeDelete(*this);
    const int r = current_;
    Row row = rows_[static_cast<std::size_t>(r)];
    // The position is kept so that a cancelled delete puts the row back where it was.
    const db::Value position(static_cast<long long>(r));
    auto held =
        std::find_if(changes_.begin(), changes_.end(), [&](const Change& c) { return c.rowId == row.id; });
    if (held != changes_.end() && held->kind == ChangeKind::Insert) {
        changes_.erase(held); // never written: nothing to delete
    } else if (held != changes_.end()) {
        held->kind = ChangeKind::Delete;
        held->current = {position};
    } else {
        changes_.push_back({ChangeKind::Delete, row.id, row.values, {position}});
    }
    rows_.erase(rows_.begin() + r);
    current_ = rows_.empty() ? -1 : std::min(r, rowCount() - 1);
    eof_ = rows_.empty() || current_ == rowCount() - 1;
    bof_ = current_ <= 0;
    notify([&](DatasetObserver& o) { o.datasetRowRemoved(*this, r); });
    notify([&](DatasetObserver& o) { o.datasetCurrentChanged(*this); });
    if (!cached_) {
        try {
            applyUpdates();
        } catch (...) {
            cancelUpdates();
            throw;
        }
    }
}

// ---- changes ----

void Dataset::applyUpdates() {
    while (!changes_.empty()) {
        writeChange(changes_.front());
        changes_.erase(changes_.begin());
    }
}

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
            const auto at = static_cast<std::size_t>(std::min<long long>(
                it->current.empty() ? 0 : it->current[0].asInt(), static_cast<long long>(rows_.size())));
            rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(at), Row{it->rowId, it->original});
            break;
        }
        }
    }
    changes_.clear();
    if (current_ >= rowCount()) current_ = rowCount() - 1;
    if (current_ < 0 && !rows_.empty()) current_ = 0;
    notify([&](DatasetObserver& o) { o.datasetReset(*this); });
    notify([&](DatasetObserver& o) { o.datasetCurrentChanged(*this); });
}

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
    modified_ = true;
    if (current_ != r) {
        current_ = r;
        notify([&](DatasetObserver& o) { o.datasetCurrentChanged(*this); });
    }
    setState(inserting ? DataState::Insert : DataState::Edit);
    notify([&](DatasetObserver& o) { o.datasetRowChanged(*this, r); });
    return true;
}

std::string Dataset::updateTable() const {
    return updateTable_.empty() ? firstTable(sql_) : updateTable_;
}

void Dataset::setGenerator(const std::string& field, const std::string& generator) {
    generatorField_ = upper(field);
    generator_ = generator;
}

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
    tableColumns_ = std::move(cols);
    tableKey_ = std::move(key);
}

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

void Dataset::writeCustom(const Change& c, const std::string& sql) {
    db::Statement st(*tx_, sql);
    const auto& now = c.kind == ChangeKind::Delete ? c.original : c.current;
    for (const auto& name : st.paramNames()) {
        const bool old = name.rfind("OLD_", 0) == 0;
        if (old && c.kind == ChangeKind::Insert) continue; // a new row has no old values
        const int i = fieldIndex(old ? name.substr(4) : name);
        if (i < 0 || i >= dataFieldCount()) continue;
        const auto& values = old ? c.original : now;
        st.set(name, values[static_cast<std::size_t>(i)]);
    }
    st.execute();
}

void Dataset::writeGenerated(const Change& change) {
    Change c = change;
    loadTableInfo();
    const std::string table = sqlName(upper(updateTable()));
    std::vector<int> writable;
    for (int i = 0; i < dataFieldCount(); ++i) {
        const std::string n = upper(fields_[static_cast<std::size_t>(i)].name);
        if (tableColumns_->empty() ||
            std::find(tableColumns_->begin(), tableColumns_->end(), n) != tableColumns_->end())
            writable.push_back(i);
    }
    const auto keys = keyFields();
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
            const std::string p = "N" + std::to_string(i);
            cols += (cols.empty() ? "" : ", ") + sqlName(upper(fields_[static_cast<std::size_t>(i)].name));
            vals += (vals.empty() ? ":" : ", :") + p;
            binds.emplace_back(p, v);
        }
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
        std::string sql = "delete from " + table;
        keyCondition(nullptr, &sql);
        db::Statement st(*tx_, sql);
        keyCondition(&st, nullptr);
        st.execute();
    }
}

} // namespace forms
