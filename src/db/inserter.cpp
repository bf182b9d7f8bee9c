/*
 * Builds the INSERT text for Inserter, with each column bound to a parameter of its own name. A
 * table or column that is not a plain identifier throws Error with SQL code -104.
 */
#include "db/inserter.h"

#include "db/named_params.h"

namespace db {

std::string insertSql(const std::string& table, const std::vector<std::string>& columns) {
    if (!isPlainIdentifier(table)) throw Error("invalid table name: " + table, -104);
    std::string names, params;
    for (const auto& c : columns) {
        if (!isPlainIdentifier(c)) throw Error("invalid column name: " + c, -104);
        names += (names.empty() ? "" : ", ") + c;
        params += (params.empty() ? ":" : ", :") + c;
    }
    return "insert into " + table + " (" + names + ") values (" + params + ")";
}

} // namespace db
