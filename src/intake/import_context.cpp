#include "intake/import_context.h"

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
        r.names_.push_back(upper(q.fieldName(i)));
        r.values_.push_back(q.field(i));
    }
    return r;
}

std::vector<KitRow> KitRow::all(db::Transaction& tx, const std::string& sql,
                                const std::vector<std::pair<std::string, db::Value>>& params) {
    db::Statement q(tx, sql);
    for (const auto& [name, value] : params) q.set(name, value);
    std::vector<KitRow> rows;
    q.open();
    while (q.fetch()) rows.push_back(of(q));
    q.close();
    return rows;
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
    return v.isNull() ? 0 : v.asInt();
}

std::string KitRow::asText(const std::string& name) const {
    const db::Value& v = (*this)[name];
    return v.isNull() ? std::string() : v.asText();
}

} // namespace intake
