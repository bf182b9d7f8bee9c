#pragma once
// The status board's rows as text for a person, as JSON and as CSV for other programs.

#include "kitstatus/kit_status.h"

#include <string>
#include <vector>

namespace kitstatus {

// A table, one line per trip, then the reasons and findings of each row that is not "OK".
std::string comoTexto(const std::vector<LinhaKit>& linhas, bool comServidor);
// {"linhas": [ {...}, ... ], "estado": "...", "codigo": n}; strings escaped as JSON requires, moments as
// "yyyy-mm-ddThh:mm:ss", amounts as strings with a decimal point (exact).
std::string comoJson(const std::vector<LinhaKit>& linhas, bool comServidor);
// A header line and one line per trip; fields separated by ";" and quoted where needed, lines ending CR LF.
std::string comoCsv(const std::vector<LinhaKit>& linhas, bool comServidor);

// A text as a JSON string literal, quotes included.
std::string jsonTexto(const std::string& s);
// "dd/mm/yyyy hh:mm" of a moment, "" when empty.
std::string momentoCurto(const std::optional<db::Timestamp>& t);

} // namespace kitstatus
