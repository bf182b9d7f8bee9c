#pragma once
// The central database and the empty transfer template, created from the SQL scripts of erp/sql, which
// the library carries inside it.

#include "db/db.h"

#include <string_view>

namespace erp {

// The scripts, in isql syntax (SET TERM blocks for the procedures).
std::string_view centralSchemaSql();
std::string_view templateSchemaSql();

// Default character set of both databases: the ERP's texts are Windows-1252.
inline constexpr const char* kDatabaseCharset = "WIN1252";

// Creates the central database at `p.database` (a new file; an existing one is an error) with its
// schema, and fills it with demo data of the given scale when `demo` is set.
void createCentral(const db::ConnectParams& p, bool demo, int scale = 1);

// Creates the empty transfer template at `p.database`: every transfer table and the single parameter row.
void createTemplate(const db::ConnectParams& p);

} // namespace erp
