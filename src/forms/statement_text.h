#pragma once
// The rewriting of a register window's statement text: the split at the first show, show all, the
// record count, and the search and sort clauses. Texts are matched as the windows always matched them:
// the lower-case words "where", "order by" and "from".

#include "db/value.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace forms {

// Marker of a window without a fixed filter.
inline constexpr const char* kBuscaRapida = "BUSCARAPIDA";

// A register window's statement at its first show.
struct StatementSplit {
    std::string designed;  // the statement as designed
    std::string wherePart; // "where ..." up to the order part, or empty
    std::string orderPart; // "order by ...", or empty
    std::string opening;   // what is opened: the where part (if any) with the opening filter, then the order
};

// The opening filter is " 0=0 " after show all, " 0=1 " (an empty list) otherwise.
StatementSplit splitDesignedStatement(const std::string& sql, bool showAll);

// Show all: the statement before its first "where", " where 0=0 ", the window's fixed filter and order.
// A statement without "where" is cut before its "order by".
std::string showAllStatement(const std::string& sql, const std::string& mywhere,
                             const std::string& myorderby);

// The two statements of the record count: the rows of the current filter and the rows of the table.
struct CountStatements {
    std::string filtered;
    std::string table;
};
CountStatements countStatements(const std::string& sql);

// "Registros: 000.012 de 001.234", with the given thousands separator.
std::string recordCountText(long long filtered, long long total, const std::string& groupSeparator);

// Number display in the manner of the windows' display formats ("#,##0.00", "0", "000,000"); an empty
// pattern shows the number plainly (no grouping, no trailing decimal zeros).
std::string formatNumber(const db::Decimal& value, const std::string& pattern,
                         const std::string& decimalSeparator, const std::string& groupSeparator);

// A number typed by the user: group separators dropped, the decimal separator turned into a point.
// Nullopt when the text is not a number; an empty text reads as nullopt too.
std::optional<db::Decimal> parseNumber(const std::string& text, const std::string& decimalSeparator,
                                       const std::string& groupSeparator);

// A date typed through the mask "dd/mm/yyyy" (blanks where nothing was typed).
enum class TypedDate { Empty, Valid, Invalid };
TypedDate parseTypedDate(const std::string& text, db::Date& out);

// ---- search and sort ----

struct SearchCondition {
    enum class Kind { Text, Memo, Numbers, Dates, Lookup };
    Kind kind = Kind::Text;
    std::string field;                        // the dataset field (for a lookup: its key field)
    std::string text;                         // Text, Memo
    db::Decimal from, to;                     // Numbers
    std::optional<db::Date> dateFrom, dateTo; // Dates (nullopt: the entry is empty)
    bool dateTime = false;                    // a date-and-time field: compared by its day
    db::Value lookupValue;                    // Lookup: null when nothing was chosen
};

struct BuiltStatement {
    std::string sql;
    std::vector<std::pair<std::string, db::Value>> params;
};

// The parameter names the search uses, so that a new search can drop the values of the previous one.
bool isSearchParam(const std::string& name);

// Applies a search: the statement before its first "where", then " where ", the window's where part
// (without its word "where") and one condition per row, each typed value as a parameter. The order part
// is dropped. No condition at all gives " where 0=1 " (an empty list).
BuiltStatement searchStatement(const std::string& sql, const std::string& wherePart,
                               const std::vector<SearchCondition>& conditions);

// "&Mostrar Todos" of the search dialog: every row of the window's where part; the order is not restored.
std::string searchShowAllStatement(const std::string& sql, const std::string& wherePart);

// Applies an order: the statement before its first "order by" and " order by F1 asc ,F2 desc "; with no
// field, the statement without its order part.
std::string orderStatement(const std::string& sql,
                           const std::vector<std::pair<std::string, bool>>& fieldsDescending);

// The first table after the statement's first "from" (without alias), e.g. "mov_numera_kit".
std::string firstTable(const std::string& sql);

// A field name as it may stand in a statement: plain names as they are, anything else quoted.
std::string sqlName(const std::string& name);

} // namespace forms
