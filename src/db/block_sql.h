#pragma once
// What the statements sent as EXECUTE BLOCKs share: which columns of a table are text blobs, and how
// long a text may be to travel as a VARCHAR parameter of a block.

#include "db/db.h"

#include <cstddef>
#include <set>
#include <string>

namespace db {

// A text blob travels in a block as a VARCHAR of at least this many characters: a parameter's message
// space is its full length (four bytes a character on a UTF8 connection) whatever the value, and
// 32765-byte parameters in every row made a block slower than single inserts.
inline constexpr std::size_t kBlobCharsInBlock = 1024;
// The longest text a VARCHAR parameter holds on a UTF8 connection (32765 bytes).
inline constexpr std::size_t kLongestBlockText = 8191;

// Upper-case names of the text blob columns of `table`.
std::set<std::string> textBlobColumns(Transaction& tx, const std::string& table);

// Characters of a UTF-8 text.
std::size_t characters(const std::string& utf8);

// Upper case of a plain SQL name.
std::string upperName(const std::string& name);

} // namespace db
