#include "maint/updater_command.h"

#include <sstream>

namespace maint {

namespace {

std::string replaceAll(std::string s, const std::string& what, const std::string& with) {
    for (auto p = s.find(what); p != std::string::npos; p = s.find(what, p + with.size()))
        s.replace(p, what.size(), with);
    return s;
}

bool absolute(const std::string& folder, char sep) {
    if (folder.empty()) return false;
    if (sep == '/') return folder.front() == '/';
    return (folder.size() >= 3 && folder[1] == ':' && folder[2] == sep) ||
           folder.rfind(std::string(2, sep), 0) == 0;
}

bool plainName(const std::string& name, char sep) {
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

std::vector<std::string> updaterArguments(const std::string& encodedUpdateFolder,
                                          const std::string& encodedProgramFolder,
                                          const std::string& programName) {
    return {"@F1", "@M" + encodedUpdateFolder, "@E" + encodedProgramFolder, "@A" + programName};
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
    for (const auto& w : words) {
        if (w.size() < 2 || w[0] != '@') return std::nullopt;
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
        if (*slot) return std::nullopt;
        *slot = w.substr(2);
    }
    if (!f || *f != "1" || !m || !e || !a) return std::nullopt;
    UpdaterRequest r{decodeBlanks(*m), decodeBlanks(*e), *a};
    while (r.updateFolder.size() > 1 && r.updateFolder.back() == sep)
        r.updateFolder.pop_back();
    while (r.programFolder.size() > 1 && r.programFolder.back() == sep)
        r.programFolder.pop_back();
    if (!absolute(r.updateFolder, sep) || !absolute(r.programFolder, sep) || !plainName(r.programName, sep))
        return std::nullopt;
    return r;
}

} // namespace maint
