#pragma once
// Path rules of the start-up: pure string functions that take the path separator, so the same rules
// serve Windows paths (separator '\') and this system's paths.

#include <string>

namespace app {

// Parent-folder rule: cut after the second-to-last separator, which stays. Fewer than two: "".
std::string FcPastaAnterior(const std::string& path, char sep);

// The update folder beside the ERP installation: the database settings file's path up to its
// second-to-last separator + "Update". For a file with fewer than two separators in its path (directly in
// a root folder), the folder of that file + "Update".
std::string pastaUpdate(const std::string& dbSettingsFile, char sep);

// Connection string of the central database: "servidor:" + path + name, or path + name when the server
// is empty.
std::string connectionString(const std::string& servidor, const std::string& path, const std::string& name);

// The ERP installation folder from the database settings file's path: every "DADOS<sep>VELMORA.INI" and
// then every "VELMORA.INI" removed. With `upperCase` (Windows, whose paths ignore case) the path is
// upper-cased first, as the program always did; otherwise the removal ignores case and the path keeps
// its own.
std::string caminhoBd(const std::string& nomearquivo, char sep, bool upperCase);

struct TransferArea {
    std::string pastaTransfer;     // itPastaTransfer: the transfer area as a folder of this workstation
    std::string caminhoBdTransfer; // itCaminhoBDTransfer: the server-side prefix of a connection string
};

// The transfer area from the database settings file's server and path and the settings file's path.
// `pastaRede`, when not empty, is the local mount of a remote server's transfer area (this system has no
// share paths); it replaces the share form.
TransferArea transferArea(const std::string& dbServidor, const std::string& dbPath, const std::string& sPath,
                          char sep, const std::string& pastaRede);

// FcCaminhoBancoDados: connection string of a database relative to the transfer area's parent level.
std::string FcCaminhoBancoDados(const std::string& sServidor, const std::string& sPath, const std::string& relative,
                                char sep);

// Path helpers on text.
std::string withTrailingSeparator(const std::string& path, char sep);
std::string toUpper(const std::string& s);
std::string toLower(const std::string& s);
std::string trimmed(const std::string& s);
// Replaces every occurrence of `what` (compared without regard to ASCII case) by `with`.
std::string replaceAllNoCase(const std::string& s, const std::string& what, const std::string& with);

} // namespace app
