/*
 * Holds the string rules for start-up paths. Case mapping, trimming and case-blind replacement
 * support the path functions, which cut parent folders at a given separator and put together the
 * installation, update and transfer folders and the connection strings. Nothing here touches the
 * file system, so each result depends only on the arguments.
 */
#include "app/paths.h"

#include <algorithm>
#include <cctype>

namespace app {

std::string toUpper(const std::string& s) {
    std::string r = s;
    // The cast to unsigned char keeps bytes above 127 within the range std::toupper accepts.
    for (auto& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return r;
}

std::string toLower(const std::string& s) {
    std::string r = s;
    for (auto& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

std::string trimmed(const std::string& s) {
    const auto a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return {};
    const auto b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

std::string replaceAllNoCase(const std::string& s, const std::string& what, const std::string& with) {
    if (what.empty()) return s;
    // Matching runs on upper-cased copies, but the text is copied from s; bytewise mapping keeps
    // both lengths equal, so positions line up. For example, s "a/Dados/x", what "DADOS" and with
    // "" give "a//x".
    const std::string us = toUpper(s), uw = toUpper(what);
    std::string out;
    std::size_t pos = 0;
    for (;;) {
        std::size_t hit = us.find(uw, pos);
        if (hit == std::string::npos) break;
        out.append(s, pos, hit - pos);
        out += with;
        pos = hit + what.size();
    }
    out.append(s, pos, std::string::npos);
    return out;
}

std::string withTrailingSeparator(const std::string& path, char sep) {
    if (path.empty() || path.back() == sep) return path;
    return path + sep;
}

std::string FcPastaAnterior(const std::string& path, char sep) {
    const auto last = path.find_last_of(sep);
    // With '\\', "C:\ERP\DADOS\x.ini" has its last separator at 12 and the one before it at 6,
    // which gives "C:\ERP\"; a path whose only separator is at 0 gives "".
    if (last == std::string::npos || last == 0) return {};
    const auto prev = path.find_last_of(sep, last - 1);
    if (prev == std::string::npos) return {};
    return path.substr(0, prev + 1);
}

std::string pastaUpdate(const std::string& dbSettingsFile, char sep) {
    const std::string parent = FcPastaAnterior(dbSettingsFile, sep);
    if (!parent.empty()) return parent + "Update";
    const auto last = dbSettingsFile.find_last_of(sep);
    // Fallback: "/x.ini" gives "/Update", and a bare "x.ini" gives "Update".
    return (last == std::string::npos ? std::string() : dbSettingsFile.substr(0, last + 1)) + "Update";
}

std::string connectionString(const std::string& servidor, const std::string& path, const std::string& name) {
    if (!servidor.empty()) return servidor + ":" + path + name;
    return path + name;
}

std::string caminhoBd(const std::string& nomearquivo, char sep, bool upperCase) {
    const std::string dados = std::string("DADOS") + sep + "VELMORA.INI";
    if (upperCase) {
        std::string r = toUpper(nomearquivo);
        // The longer pattern is removed first so the DADOS folder goes with the file:
        // "C:\ERP\Dados\Velmora.ini" becomes "C:\ERP\".
        r = replaceAllNoCase(r, dados, "");
        return replaceAllNoCase(r, "VELMORA.INI", "");
    }
    return replaceAllNoCase(replaceAllNoCase(nomearquivo, dados, ""), "VELMORA.INI", "");
}

TransferArea transferArea(const std::string& dbServidor, const std::string& dbPath, const std::string& sPath,
                          char sep, const std::string& pastaRede) {
    TransferArea t;
    if (dbServidor.empty()) {
        t.pastaTransfer = t.caminhoBdTransfer = FcPastaAnterior(dbPath, sep);
        return t;
    }
    const std::string parent = FcPastaAnterior(sPath, sep);
    // The comparison ignores case, so "LocalHost" also counts.
    if (toLower(dbServidor) == "localhost") {
        t.pastaTransfer = parent;
    } else if (!pastaRede.empty()) {
        t.pastaTransfer = withTrailingSeparator(pastaRede, sep);
    } else {
        // Share form: server "srv" and parent "C:\ERP\" give "\\srv\C\ERP\", with the colon
        // removed from the drive.
        std::string noColon = parent;
        noColon.erase(std::remove(noColon.begin(), noColon.end(), ':'), noColon.end());
        t.pastaTransfer = std::string(2, sep) + dbServidor + sep + noColon;
    }
    // This prefix keeps the drive, for example "srv:C:\ERP\".
    t.caminhoBdTransfer = dbServidor + ":" + parent;
    return t;
}

std::string FcCaminhoBancoDados(const std::string& sServidor, const std::string& sPath, const std::string& relative,
                                char sep) {
    std::string r;
    // A server made only of spaces counts as none; otherwise the server is used as given,
    // untrimmed.
    if (!trimmed(sServidor).empty()) r = sServidor + ":";
    return r + FcPastaAnterior(sPath, sep) + relative;
}

} // namespace app
