#pragma once
// Turns ":NAME" parameters into positional markers, skipping strings, quoted names and comments.

#include <string>
#include <vector>

namespace db {

struct ParsedSql {
    std::string sql;                  // with '?' in place of each ":NAME"
    std::vector<std::string> names;   // upper-case name of each '?', in order (names may repeat)
};

ParsedSql parseNamedParams(const std::string& sql);

// Splits an isql-style script into statements, honouring SET TERM, strings and comments.
// SET TERM lines themselves are not returned.
std::vector<std::string> splitScript(const std::string& script);

// A plain SQL name (letters, digits, '_' and '$', not starting with a digit): table, column and
// procedure names that are built into statement texts must pass this.
bool isPlainIdentifier(const std::string& name);

} // namespace db
