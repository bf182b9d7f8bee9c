/*
 * Turns SQL text into what the engine takes. parseNamedParams replaces each ":NAME" with a '?'
 * marker and records the names in order. splitScript cuts an isql script into statements at the
 * current terminator and follows SET TERM. Both scan with skipLength, so a colon or terminator
 * inside a string literal, quoted name or comment is copied as plain text.
 */
#include "db/named_params.h"

#include <cctype>

namespace db {

namespace {

bool identStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool identChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'; }

// Length of the string literal, quoted name or comment starting at i, or 0.
std::size_t skipLength(const std::string& s, std::size_t i) {
    const char c = s[i];
    if (c == '\'' || c == '"') {
        std::size_t j = i + 1;
        while (j < s.size()) {
            if (s[j] == c) {
                // A doubled quote is an escaped quote inside the literal, so 'it''s' is one
                // literal of 7 characters. An unterminated literal or block comment runs to the
                // end of the text.
                if (j + 1 < s.size() && s[j + 1] == c) {
                    j += 2;
                    continue;
                }
                return j + 1 - i;
            }
            ++j;
        }
        return s.size() - i;
    }
    if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
        std::size_t j = s.find('\n', i);
        // The length stops before the newline, so the newline is still copied as ordinary text.
        return (j == std::string::npos ? s.size() : j) - i;
    }
    if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
        std::size_t j = s.find("*/", i + 2);
        return (j == std::string::npos ? s.size() : j + 2) - i;
    }
    return 0;
}

std::string upper(std::string s) {
    for (auto& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return s;
}

std::string trim(const std::string& s) {
    std::size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return {};
    std::size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

} // namespace

bool isPlainIdentifier(const std::string& name) {
    if (name.empty() || !identStart(name[0])) return false;
    for (char c : name)
        if (!identChar(c)) return false;
    return true;
}

ParsedSql parseNamedParams(const std::string& sql) {
    ParsedSql out;
    out.sql.reserve(sql.size());
    std::size_t i = 0;
    while (i < sql.size()) {
        if (std::size_t n = skipLength(sql, i)) {
            out.sql.append(sql, i, n);
            i += n;
            continue;
        }
        // Only a colon followed by an identifier start opens a name; ":1" and "::" are copied
        // unchanged. Each occurrence gets its own marker, and repeats are kept. For example, "A =
        // :x or B = :X" becomes "A = ? or B = ?" with names X, X.
        if (sql[i] == ':' && i + 1 < sql.size() && identStart(sql[i + 1])) {
            std::size_t j = i + 1;
            while (j < sql.size() && identChar(sql[j])) ++j;
            out.names.push_back(upper(sql.substr(i + 1, j - i - 1)));
            out.sql += '?';
            i = j;
            continue;
        }
        out.sql += sql[i++];
    }
    return out;
}

std::vector<std::string> splitScript(const std::string& script) {
    std::vector<std::string> out;
    std::string term = ";";
    std::string current;
    std::size_t i = 0;
    auto flush = [&] {
        std::string t = trim(current);
        current.clear();
        if (t.empty()) return;
        std::string u = upper(t);
        // rfind with position 0 tests whether the statement starts with "SET TERM". For "SET TERM
        // ; ^", flushed at the old terminator '^', the remaining text is ";", so the terminator
        // becomes ";".
        if (u.rfind("SET TERM", 0) == 0) {
            std::string rest = trim(t.substr(8));
            // "SET TERM ^ ;" arrives without its old terminator: the new one is the first token.
            std::size_t sp = rest.find_first_of(" \t\r\n");
            term = sp == std::string::npos ? rest : rest.substr(0, sp);
            return;
        }
        out.push_back(t);
    };
    while (i < script.size()) {
        if (std::size_t n = skipLength(script, i)) {
            // Comments between statements are dropped; inside a statement they are kept.
            const bool comment = script[i] == '-' || script[i] == '/';
            if (!(comment && trim(current).empty())) current.append(script, i, n);
            i += n;
            continue;
        }
        // The terminator is matched only outside literals and comments. The final flush keeps a
        // last statement that has no terminator.
        if (script.compare(i, term.size(), term) == 0) {
            i += term.size();
            flush();
            continue;
        }
        current += script[i++];
    }
    flush();
    return out;
}

} // namespace db
