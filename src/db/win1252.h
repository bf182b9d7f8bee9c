#pragma once
// Text between UTF-8 (the program's text) and WIN1252 (the databases' character set), for connections
// opened in WIN1252: their messages carry one byte a character instead of the four a UTF8 connection
// reserves, and the engine passes the bytes through unconverted.

#include <string>

namespace db {

// Throws Error, as the engine does, for a character WIN1252 does not have or for malformed UTF-8.
std::string utf8ToWin1252(const std::string& utf8);
// Every byte has its character, except the five WIN1252 leaves undefined: those stay the C1 controls
// of the same number.
std::string win1252ToUtf8(const std::string& bytes);

} // namespace db
