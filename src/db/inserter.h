#pragma once
// An insert prepared once for a table and a list of columns, executed once per row.

#include "db/db.h"

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace db {

// "insert into T (A, B) values (:A, :B)"; the names must be plain SQL names.
std::string insertSql(const std::string& table, const std::vector<std::string>& columns);

class Inserter {
public:
    Inserter(Transaction& tx, const std::string& table, const std::vector<std::string>& columns)
        : st_(tx, insertSql(table, columns)) {}

    // Columns left out of a row are written as null.
    void row(std::initializer_list<std::pair<const char*, Value>> values) {
        st_.clearParams();
        for (const auto& [name, value] : values) st_.set(name, value);
        st_.execute();
    }
    void row(const std::vector<std::pair<std::string, Value>>& values) {
        st_.clearParams();
        for (const auto& [name, value] : values) st_.set(name, value);
        st_.execute();
    }

private:
    Statement st_;
};

} // namespace db
