// The dataset's fields: kinds from the columns, the window's settings, lookups, values shown and typed.
#include "forms/dataset_internal.h"
#include "forms/statement_text.h"

#include <cstdio>

namespace forms {

using dataset_detail::upper;

namespace {

// Firebird's SQL type codes as the db layer reports them in Statement::columns().
constexpr int kVarying = 448, kText = 452, kDouble = 480, kFloat = 482, kLong = 496, kShort = 500,
              kTimestamp = 510, kBlob = 520, kDFloat = 530, kTime = 560, kDate = 570, kInt64 = 580,
              kBoolean = 32764;

// Integer types with a negative scale hold scaled decimals, e.g. scale -2 keeps 12.34 as 1234, so
// they become Decimal. A blob of subtype 1 is text and becomes Memo.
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

// Accepts "H:M" or "H:M:S": "10:30" gives 10:30:00, while "10:30:15x" yields four conversions and
// is rejected. Hours must be 0–23, minutes and seconds 0–59.
bool parseTime(const std::string& text, db::Time& out) {
    int h = 0, m = 0, s = 0;
    char extra = 0;
    const int n = std::sscanf(text.c_str(), "%d:%d:%d%c", &h, &m, &s, &extra);
    if (n < 2 || n > 3) return false;
    if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59) return false;
    out = db::Time{h, m, s, 0};
    return true;
}

// Zero-pads to two digits, e.g. 7 becomes "07".
std::string two(int v) {
    char b[8];
    std::snprintf(b, sizeof b, "%02d", v);
    return b;
}

} // namespace

// Data fields from the statement's columns come first and lookup fields follow. dataFields_ marks
// the boundary, so any index below it is also a position in each row's values.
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

// Window settings are looked up by upper-cased name. Label and format override only when non-empty
// and visible is always copied. readOnly can only be added, so lookup fields stay read-only.
void Dataset::applyFieldSettings(Field& f) const {
    auto it = settings_.find(upper(f.name));
    if (it == settings_.end()) return;
    const Field& s = it->second;
    if (!s.displayLabel.empty()) f.displayLabel = s.displayLabel;
    if (!s.displayFormat.empty()) f.displayFormat = s.displayFormat;
    f.visible = s.visible;
    f.readOnly = f.readOnly || s.readOnly;
}

// Case-insensitive linear search that returns the first match, or -1 when no field has the name.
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
    // Recorded in settings_ so buildFields reapplies it when fields are rebuilt. The live field,
    // if one exists, changes at once.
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

// On an active dataset the field is appended and loaded right away. Empty map and list slots are
// appended so their indices stay aligned with lookups_.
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

// Fills the map keyed by keyText of each key, plus the list in fetch order. With duplicate keys
// the map keeps the first text, while the list keeps every row.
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
    // Resizes both caches to match lookups_ before reloading each lookup.
    lookupMaps_.assign(lookups_.size(), {});
    lookupLists_.assign(lookups_.size(), {});
    for (std::size_t i = 0; i < lookups_.size(); ++i)
        loadLookup(i);
    notify([&](DatasetObserver& o) { o.datasetReset(*this); });
}

// Returns an empty list for an unknown name or a lookup whose list was never loaded.
std::vector<std::pair<db::Value, std::string>> Dataset::lookupList(const std::string& lookupName) const {
    for (std::size_t i = 0; i < lookups_.size(); ++i)
        if (upper(lookups_[i].name) == upper(lookupName))
            return i < lookupLists_.size() ? lookupLists_[i] : decltype(lookupLists_)::value_type{};
    return {};
}

// Finds the lookup's key field in the given values and matches it through keyText. The result is
// null when the key field is not a data field, the key is null, or no entry matches.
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

// Null values show as empty text. An Integer with a format goes through formatNumber as a Decimal
// of scale 0.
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
        // The "hh:mm" format drops seconds, e.g. 09:05:30 shows as "09:05".
        return f.displayFormat == "hh:mm" ? two(t.hour) + ":" + two(t.minute) : t.toHms();
    }
    case FieldKind::Blob:
        return "(BLOB)";
    default:
        return v.asText();
    }
}

const std::vector<db::Value>& Dataset::currentValues() const {
    // While editing, reads come from the buffer instead of the stored row.
    if (editing()) return buffer_;
    requireRow();
    return rows_[static_cast<std::size_t>(current_)].values;
}

db::Value Dataset::value(const std::string& name) const {
    const Field& f = field(name);
    // With no edit open and no current row, the value is null.
    if (!editing() && current_ < 0) return {};
    const auto& values = currentValues();
    if (f.isLookup()) return lookupValue(f, values);
    return values[static_cast<std::size_t>(fieldIndex(name))];
}

// The edit row reads from the buffer. Any other row goes through rows_.at, which throws
// std::out_of_range for a bad index.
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

// Writes only to the edit buffer. Lookup fields lie at or past dataFieldCount and are refused.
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

// String and memo text is kept untrimmed, and only an empty string becomes null. Numbers, dates
// and times are parsed from the trimmed text.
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
            // An Integer rejects a value that changes when rescaled to scale 0: "12,5" fails,
            // while "12,0" gives 12.
            if (!(d->rescaled(0) == *d)) throw fail("não é um valor inteiro válido");
            return db::Value(static_cast<long long>(d->rescaled(0).units));
        }
        if (f.kind == FieldKind::Float) return db::Value(d->toDouble());
        // Decimal values are rescaled to the field's scale.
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
    // The date part comes before the first blank and the time part after it. A time part without
    // digits leaves the default Time.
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
        // Text with no digit, such as "  :  ", counts as empty and gives null.
        if (t.find_first_of("0123456789") == std::string::npos) return {};
        db::Time tm;
        if (!parseTime(t, tm)) throw fail("não é um horário válido");
        return db::Value(tm);
    }
    case FieldKind::Boolean:
        if (t.empty()) return {};
        // "1", "S" or "s" give 1, and any other non-empty text gives 0.
        return db::Value(t == "1" || t == "S" || t == "s" ? 1 : 0);
    default:
        // Blob, lookup and other kinds cannot be set from text.
        throw db::Error("Field " + f.name + " cannot be modified", -901);
    }
}

void Dataset::setText(const std::string& name, const std::string& text) {
    // Parsing comes first, so bad text throws before the buffer or the modified flag change.
    setValue(name, parseText(name, text));
}

} // namespace forms
