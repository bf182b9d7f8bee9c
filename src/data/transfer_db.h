#pragma once
// Transfer databases: made from the empty template, or opened as received.

#include "db/db.h"

#include <string>

namespace data {

inline constexpr const char* kTransferFileName = "DATATRANSFER.FDB";
inline constexpr const char* kTemplateFileName = "DATATRANSFERVAZIO.FDB";

// Deletes any old file at `targetFile`, copies the template there without overwriting, and opens the copy
// as `connection` (a bare path, or a server prefix and the path). Throws std::runtime_error when the
// template is missing or the copy fails, db::Error when the copy cannot be opened.
db::Connection makeTransferDatabase(const std::string& templateFile, const std::string& targetFile,
                                    const db::ConnectParams& connection);

// Opens a received transfer database with the transfer connection parameters.
db::Connection openTransferDatabase(const db::ConnectParams& connection);

} // namespace data
