/*
 * Builds and reads the command line that hands an update to the updater. updaterArguments writes
 * the fixed words and one @R per program argument, and parseUpdaterArguments splits what it gets
 * on whitespace, checks each word and rebuilds an UpdaterRequest. Folder blanks travel as kBlank
 * and program arguments travel percent-encoded, so no word ever holds a blank.
 */
#include "maint/updater_command.h"

#include <cctype>
#include <cstring>
#include <sstream>

namespace maint {

namespace {

std::string replaceAll(std::string s, const std::string& what, const std::string& with) {
    // The search resumes just past the inserted text, so text brought in by `with` is never
    // searched again.
    for (auto p = s.find(what); p != std::string::npos; p = s.find(what, p + with.size()))
        s.replace(p, what.size(), with);
    return s;
}

bool absolute(const std::string& folder, char sep) {
    if (folder.empty()) return false;
    if (sep == '/') return folder.front() == '/';
    // Without '/', a folder is absolute in drive form, as in C:\data with sep '\', or when it
    // starts with two separators; data or C:data is not.
    return (folder.size() >= 3 && folder[1] == ':' && folder[2] == sep) ||
           folder.rfind(std::string(2, sep), 0) == 0;
}

bool plainName(const std::string& name, char sep) {
    // Rejects empty, "." and "..", and any name holding the separator, a '/' on any platform, or a
    // NUL byte.
    return !name.empty() && name != "." && name != ".." && name.find(sep) == std::string::npos &&
           name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

} // namespace

std::string encodeBlanks(const std::string& text) {
    return replaceAll(text, " ", kBlank);
}
std::string decodeBlanks(const std::string& text) {
    return replaceAll(text, kBlank, " ");
}

std::string encodeArgument(const std::string& argument) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : argument) {
        // The blank and '%' are never kept, so each argument is one word and decoding is
        // unambiguous: "a b%" becomes a%20b%25.
        if (std::isalnum(c) || std::strchr("-._/:,=+", c) != nullptr) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::optional<std::string> decodeArgument(const std::string& word) {
    std::string out;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (word[i] != '%') {
            out += word[i];
            continue;
        }
        // A '%' needs two hex digits after it; "%4" at the end or "%G1" fails the whole word,
        // while lowercase digits are accepted.
        if (i + 2 >= word.size() || !std::isxdigit(static_cast<unsigned char>(word[i + 1])) ||
            !std::isxdigit(static_cast<unsigned char>(word[i + 2])))
            return std::nullopt;
        out += static_cast<char>(std::stoi(word.substr(i + 1, 2), nullptr, 16));
        i += 2;
    }
    return out;
}

std::vector<std::string> updaterArguments(const std::string& encodedUpdateFolder,
                                          const std::string& encodedProgramFolder,
                                          const std::string& programName,
                                          const std::vector<std::string>& programArguments) {
    // programName is written as it stands, so it must hold no blank; the folders come already
    // passed through encodeBlanks.
    std::vector<std::string> r = {"@F1", "@M" + encodedUpdateFolder, "@E" + encodedProgramFolder,
                                  "@A" + programName};
    for (const auto& a : programArguments)
        r.push_back("@R" + encodeArgument(a));
    return r;
}

std::optional<UpdaterRequest> parseUpdaterArguments(const std::vector<std::string>& args, char sep) {
    std::vector<std::string> words;
    for (const auto& a : args) {
        std::istringstream in(a);
        std::string w;
        while (in >> w)
            words.push_back(w);
    }
    std::optional<std::string> f, m, e, a;
    std::vector<std::string> programArguments;
    for (const auto& w : words) {
        if (w.size() < 2 || w[0] != '@') return std::nullopt;
        if (w[1] == 'R') {
            auto arg = decodeArgument(w.substr(2));
            if (!arg) return std::nullopt;
            programArguments.push_back(std::move(*arg));
            continue;
        }
        std::optional<std::string>* slot = nullptr;
        switch (w[1]) {
        case 'F':
            slot = &f;
            break;
        case 'M':
            slot = &m;
            break;
        case 'E':
            slot = &e;
            break;
        case 'A':
            slot = &a;
            break;
        default:
            return std::nullopt;
        }
        // A second @F, @M, @E or @A rejects the line; only @R repeats, and its order is kept.
        if (*slot) return std::nullopt;
        *slot = w.substr(2);
    }
    if (!f || *f != "1" || !m || !e || !a) return std::nullopt;
    UpdaterRequest r{decodeBlanks(*m), decodeBlanks(*e), *a, std::move(programArguments)};
    // Trailing separators go, but a lone root stays: "/opt/app//" becomes "/opt/app", and "/"
    // stays "/".
    while (r.updateFolder.size() > 1 && r.updateFolder.back() == sep)
        r.updateFolder.pop_back();
    while (r.programFolder.size() > 1 && r.programFolder.back() == sep)
        r.programFolder.pop_back();
    if (!absolute(r.updateFolder, sep) || !absolute(r.programFolder, sep) || !plainName(r.programName, sep))
        return std::nullopt;
    return r;
}

} // namespace maint
