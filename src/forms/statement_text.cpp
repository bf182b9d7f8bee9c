/*
 * Builds and rewrites the windows' SQL texts and formats and parses the numbers and dates shown or
 * typed in them. splitDesignedStatement splits a designed statement into the where and order parts
 * that the show-all, search, count and order builders then recombine. Parts are found by
 * lower-case substring search for "where" and "order by", so each function cuts at the first such
 * occurrence in the text. Search values become named parameters PESQn, with A/B suffixes for
 * ranges, returned beside the SQL for the caller to bind.
 */
#include "forms/statement_text.h"

#include "app/paths.h"
#include "db/named_params.h"

#include <cctype>
#include <cstdio>

namespace forms {

namespace {

constexpr std::size_t npos = std::string::npos;

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The first "from" that stands as a word; the windows' statements write it in lower case, anything else
// is matched without regard to case.
std::size_t findFrom(const std::string& sql) {
    for (bool anyCase : {false, true}) {
        const std::string hay = anyCase ? app::toLower(sql) : sql;
        for (std::size_t p = hay.find("from"); p != npos; p = hay.find("from", p + 1)) {
            const bool before = p == 0 || isBlank(hay[p - 1]) || hay[p - 1] == ')';
            const bool after = p + 4 >= hay.size() || isBlank(hay[p + 4]) || hay[p + 4] == '(';
            if (before && after) return p;
        }
    }
    return npos;
}

std::string beforeWhere(const std::string& sql) {
    const auto w = sql.find("where");
    if (w != npos) return sql.substr(0, w);
    const auto o = sql.find("order by");
    return o == npos ? sql : sql.substr(0, o);
}

// The where part without its word "where"; empty for none or for the quick-search marker.
std::string whereCondition(const std::string& wherePart) {
    // Drops the first five characters, the word "where" in a wherePart from
    // splitDesignedStatement.
    if (wherePart.empty() || wherePart == kBuscaRapida || wherePart.size() < 5) return {};
    return wherePart.substr(5);
}

std::string groupDigits(const std::string& digits, const std::string& sep) {
    // Example: "1234567" with "." has lead 1 and gives "1.234.567". "123456" has lead 0 and gives
    // "123.456".
    if (sep.empty() || digits.size() <= 3) return digits;
    std::string r;
    const std::size_t lead = digits.size() % 3;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i != 0 && i >= lead && (i - lead) % 3 == 0) r += sep;
        r += digits[i];
    }
    return r;
}

// The text of a LIKE prefix pattern that matches `text` literally ('\' escapes the wildcards).
std::string likePrefix(const std::string& text) {
    // Example: 50%_x gives 50\%\_x%. The escape character matches the escape '\' used in
    // searchStatement.
    std::string r;
    for (char c : text) {
        if (c == '\\' || c == '%' || c == '_') r += '\\';
        r += c;
    }
    return r + "%";
}

} // namespace

StatementSplit splitDesignedStatement(const std::string& sql, bool showAll) {
    StatementSplit r;
    r.designed = sql;
    std::string s = sql;
    // Example: "select * from t where a=1 order by b" gives wherePart "where a=1" and orderPart
    // "order by b". With showAll false, opening is "select * from t where a=1 and  0=1 order by
    // b", which returns no rows.
    const auto w = s.find("where");
    if (w != npos) {
        r.wherePart = s.substr(w);
        const auto o = s.find("order by", w);
        if (o == npos) {
            s = s.substr(0, w);
        } else {
            // The blank before "order by" is left out of wherePart.
            auto cut = r.wherePart.find(" order by");
            if (cut == npos) cut = r.wherePart.find("order by");
            r.wherePart = r.wherePart.substr(0, cut);
            s = app::trimmed(s.substr(0, w) + s.substr(o));
        }
    }
    const auto o = s.find("order by");
    if (o != npos) {
        r.orderPart = s.substr(o);
        s = s.substr(0, o);
    }
    const std::string filter = showAll ? " 0=0 " : " 0=1 ";
    s += r.wherePart.empty() ? " where " + filter : r.wherePart + " and " + filter;
    r.opening = s + r.orderPart;
    return r;
}

std::string showAllStatement(const std::string& sql, const std::string& mywhere,
                             const std::string& myorderby) {
    std::string s = beforeWhere(sql) + " where 0=0 ";
    // mywhere is cut after five characters and myorderby after nine, the lengths of "where" and
    // "order by ". The quick-search marker adds no condition.
    if (!mywhere.empty() && mywhere != kBuscaRapida)
        s += " and " + (mywhere.size() > 5 ? mywhere.substr(5) : "");
    if (!myorderby.empty()) s += " order by " + (myorderby.size() > 9 ? myorderby.substr(9) : "");
    return s;
}

CountStatements countStatements(const std::string& sql) {
    CountStatements c;
    const auto f = findFrom(sql);
    if (f == npos) return c;
    const auto o = sql.find("order by", f);
    // The filtered count keeps everything from "from" up to any "order by".
    c.filtered = " select count(*) as total " + sql.substr(f, o == npos ? npos : o - f);

    // The table: the word after "from " up to its first blank, looked for in the first 500 characters.
    std::size_t start = f + 4;
    while (start < sql.size() && isBlank(sql[start]))
        ++start;
    std::size_t end = start;
    // The table is the first word after "from", read no further than offset 500. Any "where" glued
    // to it is cut off.
    while (end < sql.size() && end < 500 && !isBlank(sql[end]))
        ++end;
    std::string table = sql.substr(start, end - start);
    const auto w = table.find("where");
    if (w != npos) table = table.substr(0, w);
    c.table = " select count(*) as total from " + table + " ";
    return c;
}

std::string recordCountText(long long filtered, long long total, const std::string& groupSeparator) {
    // Pads to six digits and groups by three. Example: 1234 of 50 with "." gives "Registros:
    // 001.234 de 000.050".
    auto six = [&](long long n) { return formatNumber(db::Decimal{n, 0}, "000,000", ",", groupSeparator); };
    return "Registros: " + six(filtered) + " de " + six(total);
}

std::string formatNumber(const db::Decimal& value, const std::string& pattern,
                         const std::string& decimalSeparator, const std::string& groupSeparator) {
    // Only the pattern's first ';' section is used. Text before the first and after the last of
    // "#0,." is copied as prefix and suffix.
    std::string pat = pattern.substr(0, pattern.find(';'));
    const auto first = pat.find_first_of("#0,.");
    if (app::trimmed(pat).empty() || first == npos) {
        // Plain: all significant decimals, no grouping.
        std::string t = value.toString();
        const auto point = t.find('.');
        if (point != npos) {
            t.erase(t.find_last_not_of('0') + 1);
            if (t.back() == '.')
                t.pop_back();
            else
                t.replace(point, 1, decimalSeparator);
        }
        return t == "-0" ? "0" : t;
    }
    const auto last = pat.find_last_of("#0,.");
    const std::string prefix = pat.substr(0, first), suffix = pat.substr(last + 1);
    const std::string core = pat.substr(first, last - first + 1);
    const auto dot = core.find('.');
    const std::string intPat = core.substr(0, dot), fracPat = dot == npos ? "" : core.substr(dot + 1);
    int minInt = 0, minFrac = 0, maxFrac = 0;
    // A '0' in the integer part sets the minimum digits. In the fraction, '0' is required and '#'
    // optional. A ',' anywhere turns on grouping. Example: 1234.5 with "#,##0.00", "," and "."
    // gives "1.234,50".
    for (char c : intPat)
        minInt += c == '0';
    for (char c : fracPat) {
        minFrac += c == '0';
        maxFrac += c == '0' || c == '#';
    }
    const bool grouping = intPat.find(',') != npos;

    const db::Decimal v = value.rescaled(maxFrac);
    const bool negative = v.units < 0;
    std::string digits = std::to_string(negative ? -(v.units + 1) + 1 : v.units);
    // Pads so at least one integer digit exists. Example: units 5 with maxFrac 2 becomes "005",
    // integer "0", fraction "05".
    if (static_cast<int>(digits.size()) <= maxFrac)
        digits.insert(0, static_cast<std::size_t>(maxFrac) + 1 - digits.size(), '0');
    std::string intDigits = digits.substr(0, digits.size() - static_cast<std::size_t>(maxFrac));
    std::string frac = digits.substr(digits.size() - static_cast<std::size_t>(maxFrac));
    while (static_cast<int>(frac.size()) > minFrac && frac.back() == '0')
        frac.pop_back();
    intDigits.erase(0, intDigits.find_first_not_of('0'));
    if (static_cast<int>(intDigits.size()) < minInt)
        intDigits.insert(0, static_cast<std::size_t>(minInt) - intDigits.size(), '0');
    // A value whose shown digits are all zero prints without a minus sign.
    const bool zero = intDigits.find_first_not_of('0') == npos && frac.find_first_not_of('0') == npos;
    std::string r = prefix + (negative && !zero ? "-" : "") +
                    (grouping ? groupDigits(intDigits, groupSeparator) : intDigits);
    if (!frac.empty()) r += decimalSeparator + frac;
    return r + suffix;
}

std::optional<db::Decimal> parseNumber(const std::string& text, const std::string& decimalSeparator,
                                       const std::string& groupSeparator) {
    std::string t = app::trimmed(text);
    // Group separators are removed first, unless they equal the decimal one, and the decimal
    // separator then becomes '.'. Example: "1.234,56" with "," and "." gives "1234.56". Only
    // digits, one point and a leading sign pass.
    if (!groupSeparator.empty() && groupSeparator != decimalSeparator)
        for (auto p = t.find(groupSeparator); p != npos; p = t.find(groupSeparator, p))
            t.erase(p, groupSeparator.size());
    if (!decimalSeparator.empty() && decimalSeparator != ".")
        for (auto p = t.find(decimalSeparator); p != npos; p = t.find(decimalSeparator, p + 1))
            t.replace(p, decimalSeparator.size(), ".");
    if (t.empty()) return std::nullopt;
    bool digit = false, point = false;
    for (std::size_t i = 0; i < t.size(); ++i) {
        const char c = t[i];
        if (c >= '0' && c <= '9')
            digit = true;
        else if (c == '.' && !point)
            point = true;
        else if (!((c == '-' || c == '+') && i == 0))
            return std::nullopt;
    }
    if (!digit) return std::nullopt;
    try {
        return db::Decimal::fromString(t);
    } catch (const std::exception&) {
        return std::nullopt; // more digits than a 64-bit number holds
    }
}

TypedDate parseTypedDate(const std::string& text, db::Date& out) {
    // Blanks, '/' and '_' are skipped, so an unfilled mask gives Empty. Exactly eight digits are
    // read as DDMMYYYY. out is written only for Valid.
    std::string digits;
    for (char c : text) {
        if (c >= '0' && c <= '9')
            digits += c;
        else if (c != ' ' && c != '/' && c != '_')
            return TypedDate::Invalid;
    }
    if (digits.empty()) return TypedDate::Empty;
    if (digits.size() != 8) return TypedDate::Invalid;
    db::Date d{std::stoi(digits.substr(4, 4)), std::stoi(digits.substr(2, 2)),
               std::stoi(digits.substr(0, 2))};
    if (!d.valid()) return TypedDate::Invalid;
    out = d;
    return TypedDate::Valid;
}

// Returns the word after the first standalone "from", ending at a blank, ',' or ')'. Returns empty
// with no "from".
std::string firstTable(const std::string& sql) {
    const auto f = findFrom(sql);
    if (f == npos) return {};
    std::size_t start = f + 4;
    while (start < sql.size() && isBlank(sql[start]))
        ++start;
    std::size_t end = start;
    while (end < sql.size() && !isBlank(sql[end]) && sql[end] != ',' && sql[end] != ')')
        ++end;
    return sql.substr(start, end - start);
}

// Matches the PESQ prefix in any case, as searchStatement names its parameters.
bool isSearchParam(const std::string& name) {
    return app::toUpper(name).rfind("PESQ", 0) == 0;
}

std::string sqlName(const std::string& name) {
    // Other names are double-quoted with inner quotes doubled. Example: a"b becomes "a""b".
    if (db::isPlainIdentifier(name)) return name;
    std::string q = "\"";
    for (char c : name)
        q += c == '"' ? std::string("\"\"") : std::string(1, c);
    return q + "\"";
}

BuiltStatement searchStatement(const std::string& sql, const std::string& wherePart,
                               const std::vector<SearchCondition>& conditions) {
    BuiltStatement b;
    const std::string w = whereCondition(wherePart);
    // The window's own condition comes first, then each search condition joined by "and". With no
    // conditions, 0=1 keeps the result empty.
    std::string c = " where " + (w.empty() ? "" : w + " and ");
    if (conditions.empty()) {
        c = " where 0=1 " + (w.empty() ? "" : " and " + w);
    } else {
        int row = 0;
        for (const auto& k : conditions) {
            const std::string f = sqlName(k.field);
            const std::string p = "PESQ" + std::to_string(++row);
            // Records the value under the name and returns its ":name" placeholder.
            auto param = [&](const std::string& name, db::Value v) {
                b.params.emplace_back(name, std::move(v));
                return ":" + name;
            };
            switch (k.kind) {
            case SearchCondition::Kind::Text:
            case SearchCondition::Kind::Memo:
                // Empty text searches for nulls.
                if (k.text.empty()) {
                    c += f + " is Null and ";
                } else {
                    // A literal prefix: quotes, wildcards and statement words in the text are only text.
                    const std::string value = param(p, likePrefix(k.text));
                    const std::string typed = "cast(" + value + " as varchar(2000) character set utf8)";
                    // Text compares without case by applying UPPER to both sides. Memo compares as
                    // stored.
                    if (k.kind == SearchCondition::Kind::Text)
                        c += "UPPER(" + f + ") like UPPER(" + typed + ") escape '\\' and ";
                    else
                        c += f + " like " + typed + " escape '\\' and ";
                }
                break;
            case SearchCondition::Kind::Numbers: {
                // A zero "to" means no range. Then a nonzero "from" is matched exactly, and with
                // both zero, null or zero is searched. Example: 5 to 0 gives "= :PESQ1A".
                const bool toZero = k.to.units == 0, fromZero = k.from.units == 0;
                if (!toZero)
                    c += f + " between " + param(p + "A", k.from) + " and " + param(p + "B", k.to) + " and ";
                else if (!fromZero)
                    c += f + " = " + param(p + "A", k.from) + " and ";
                else
                    c += " ( " + f + " is Null or " + f + " = 0 )  and ";
                break;
            }
            case SearchCondition::Kind::Dates: {
                // Date-time fields compare by their date part only. A "from" alone matches that
                // day exactly rather than starting a range.
                const std::string day = k.dateTime ? "cast(" + f + " as date)" : f;
                if (k.dateTo && k.dateFrom)
                    c += day + " between " + param(p + "A", *k.dateFrom) + " and " +
                         param(p + "B", *k.dateTo) + " and ";
                else if (k.dateTo)
                    c += day + " <= " + param(p + "B", *k.dateTo) + " and ";
                else if (k.dateFrom)
                    c += day + " = " + param(p + "A", *k.dateFrom) + " and ";
                else
                    c += f + " is Null and ";
                break;
            }
            case SearchCondition::Kind::Lookup:
                if (k.lookupValue.isNull())
                    c += f + " is Null and ";
                else
                    c += f + " = " + param(p, k.lookupValue) + " and ";
                break;
            }
        }
        if (c == " where ") c = " where 0=1 ";
        // Drops the trailing "and " left by the last condition.
        if (c.size() >= 4 && c.compare(c.size() - 4, 4, "and ") == 0) c.erase(c.size() - 4);
    }
    b.sql = beforeWhere(sql) + c;
    return b;
}

std::string searchShowAllStatement(const std::string& sql, const std::string& wherePart) {
    const std::string w = whereCondition(wherePart);
    // Like a search with 0=0: every row, still limited by the window's own condition.
    return beforeWhere(sql) + " where 0=0 " + (w.empty() ? "" : " and " + w);
}

std::string orderStatement(const std::string& sql,
                           const std::vector<std::pair<std::string, bool>>& fieldsDescending) {
    // Any existing "order by" is replaced, and an empty list just removes it. Example: (NOME desc,
    // ID asc) gives " order by NOME desc ,ID asc ".
    const auto o = sql.find("order by");
    const std::string base = o == npos ? sql : sql.substr(0, o);
    if (fieldsDescending.empty()) return base;
    std::string clause = " order by ";
    for (const auto& [field, desc] : fieldsDescending)
        clause += sqlName(field) + (desc ? " desc " : " asc ") + ",";
    clause.pop_back();
    return base + clause;
}

} // namespace forms
