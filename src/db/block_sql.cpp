/*
 * Helpers for the batch writer's block SQL: finding a table's text blob columns, counting the
 * characters of UTF-8 text and upper-casing names.
 */
#include "db/block_sql.h"

#include <algorithm>
#include <cctype>

namespace db {

std::set<std::string> textBlobColumns(Transaction& tx, const std::string& table) {
    std::set<std::string> r;
    Statement q(tx, "select trim(rf.rdb$field_name) from rdb$relation_fields rf"
                    " join rdb$fields f on f.rdb$field_name = rf.rdb$field_source"
                    " where rf.rdb$relation_name = :t and f.rdb$field_type = 261 and f.rdb$field_sub_type = 1");
    // The table is upper-cased to match the system tables' unquoted names, and trim removes the
    // padding of rdb$field_name.
    q.set("t", upperName(table));
    q.open();
    while (q.fetch())
        r.insert(q.field(0).asText());
    return r;
}

std::size_t characters(const std::string& utf8) {
    return static_cast<std::size_t>(std::count_if(
        utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string upperName(const std::string& name) {
    std::string r = name;
    for (char& ch : r)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return r;
}

} // namespace db
