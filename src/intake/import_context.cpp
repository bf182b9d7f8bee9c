/*
 * Helpers that every import step shares. KitRow fetches transfer rows whole and upper-cases their
 * column names so that lookups ignore case. ColumnSet and ColumnValues hold one insert row by
 * column position, for binding to a prepared insert or for turning into block operands with drawn
 * keys in place. comparavel turns a value into a string key for duplicate checks.
 * documentsInBlocks reads the batching choice from the environment, and remetente picks the run's
 * block sender or a lazily made one.
 */
#include "intake/import_context.h"

#include <cstdlib>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace intake {

namespace {
std::string upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
    return s;
}
} // namespace

KitRow KitRow::of(const db::Statement& q) {
    KitRow r;
    const int n = q.fieldCount();
    r.names_.reserve(n);
    r.values_.reserve(n);
    for (int i = 0; i < n; ++i) {
        // Names are stored upper-cased, so index() can match a requested column in any case by
        // upper-casing it too.
        r.names_.push_back(upper(q.fieldName(i)));
        r.values_.push_back(q.field(i));
    }
    return r;
}

std::vector<KitRow> KitRow::all(db::Transaction& tx, const std::string& sql,
                                const std::vector<std::pair<std::string, db::Value>>& params) {
    db::Statement q(tx, sql);
    for (const auto& [name, value] : params)
        q.set(name, value);
    std::vector<KitRow> rows;
    q.open();
    while (q.fetch())
        rows.push_back(of(q));
    q.close();
    return rows;
}

std::map<std::int64_t, std::vector<KitRow>> KitRow::grouped(db::Transaction& tx, const std::string& sql,
                                                            const std::string& column) {
    std::map<std::int64_t, std::vector<KitRow>> groups;
    // A row whose key column is null is dropped rather than grouped. asInt would read it as 0 and
    // put it in group 0.
    for (KitRow& row : all(tx, sql))
        if (!row.isNull(column)) {
            const std::int64_t key = row.asInt(column);
            groups[key].push_back(std::move(row));
        }
    return groups;
}

ColumnSet::ColumnSet(std::vector<std::string> columns) : names_(std::move(columns)) {
    for (std::size_t i = 0; i < names_.size(); ++i) {
        exact_.emplace(names_[i], i);
        upper_.emplace(upper(names_[i]), i);
    }
}

std::size_t ColumnSet::index(const std::string& column) const {
    // The exact spelling is tried first, then any case. emplace keeps the first of two names that
    // differ only in case, so that one wins the case-insensitive lookup.
    if (const auto e = exact_.find(column); e != exact_.end()) return e->second;
    if (const auto u = upper_.find(upper(column)); u != upper_.end()) return u->second;
    throw db::Error("Column " + column + " is not written", -804);
}

ColumnValues::ColumnValues(const ColumnSet& columns) : columns_(columns), values_(columns.names().size()) {}

ColumnValues& ColumnValues::set(const std::string& column, const db::Value& v) {
    values_[columns_.index(column)] = v;
    return *this;
}

const db::Value& ColumnValues::operator[](const std::string& column) const {
    return values_[columns_.index(column)];
}

void ColumnValues::bind(db::Statement& insert) const {
    for (std::size_t i = 0; i < values_.size(); ++i)
        insert.setAt(i, values_[i]);
}

std::vector<db::WorkBlock::Operand>
ColumnValues::operands(const std::vector<std::pair<std::string, db::WorkBlock::Key>>& keys) const {
    // The stored values are copied first, then each listed column's value is replaced by its block
    // key, so whatever was set for those columns is not sent.
    std::vector<db::WorkBlock::Operand> r(values_.begin(), values_.end());
    for (const auto& [column, key] : keys)
        r[columns_.index(column)] = key;
    return r;
}

std::string comparavel(const db::Value& v) {
    using K = db::Value::Kind;
    switch (v.kind()) {
    case K::Null:
        // Every other kind starts with a letter prefix, so a lone NUL matches only another null
        // and never an empty text, which gives "T".
        return std::string(1, '\0');
    case K::Int:
        return "I" + std::to_string(v.asInt());
    case K::Decimal: {
        std::string t = v.asDecimal().toString();
        // Zeros are trimmed only after a decimal point. "75.50" becomes "N75.5" and "75.00"
        // becomes "N75", while "750" keeps its zero.
        if (t.find('.') != std::string::npos) {
            while (t.back() == '0')
                t.pop_back();
            if (t.back() == '.') t.pop_back();
        }
        return "N" + t;
    }
    case K::Text: {
        std::string t = v.asText(); // as a VARCHAR compares: without its trailing spaces
        while (!t.empty() && t.back() == ' ')
            t.pop_back();
        return "T" + t;
    }
    case K::Date:
        return "D" + std::to_string(v.asDate().toDays());
    case K::Time: {
        const db::Time t = v.asTime();
        // Time as ten-thousandths of a second since midnight: 01:00:00.0000 gives (60*60)*10000 =
        // "H36000000".
        return "H" + std::to_string(((t.hour * 60 + t.minute) * 60 + t.second) * 10000L + t.fraction);
    }
    case K::Timestamp: {
        const db::Timestamp t = v.asTimestamp();
        // Day count and time of day joined by a dot, so two timestamps match only when both parts
        // match.
        return "S" + std::to_string(t.date.toDays()) + "." +
               std::to_string(((t.time.hour * 60 + t.time.minute) * 60 + t.time.second) * 10000L +
                              t.time.fraction);
    }
    default:
        return "V" + std::to_string(static_cast<int>(v.kind())) + v.asText();
    }
}

bool documentsInBlocks() {
    const char* v = std::getenv("CORVANA_BATCH");
    // Blocks are used unless the variable is set to exactly "rows". An unset variable or any other
    // value keeps blocks.
    return !(v && std::string(v) == "rows");
}

int KitRow::index(const std::string& name) const {
    const std::string key = upper(name);
    for (std::size_t i = 0; i < names_.size(); ++i)
        if (names_[i] == key) return static_cast<int>(i);
    return -1;
}

const db::Value& KitRow::operator[](const std::string& name) const {
    const int i = index(name);
    if (i < 0) throw std::out_of_range("coluna ausente no banco do vendedor: " + name);
    return values_[i];
}

std::int64_t KitRow::asInt(const std::string& name) const {
    const db::Value& v = (*this)[name];
    // A null and a stored 0 read the same here. Callers that must tell them apart use isNull
    // first.
    return v.isNull() ? 0 : v.asInt();
}

std::string KitRow::asText(const std::string& name) const {
    const db::Value& v = (*this)[name];
    return v.isNull() ? std::string() : v.asText();
}

db::WorkBlockSender& remetente(const ImportLinks& l, std::optional<db::WorkBlockSender>& proprio) {
    if (l.blocos) return *l.blocos;
    // The caller's own sender is built on the central transaction on the first call and reused on
    // later calls for as long as `proprio` lives.
    if (!proprio) proprio.emplace(l.central);
    return *proprio;
}

} // namespace intake
