/*
 * Finds the program's settings file and reads it, and the database settings file, into value
 * structs. settingsFilePlaces lists the candidates in priority order: beside the executable, the
 * user's config folder, then the system folder. findSettingsFile picks the first that exists, or
 * chooses where a new file should go. The read functions take each value through IniFile, where a
 * missing key reads as empty, and some replace empty or non-positive values with defaults.
 */
#include "app/settings.h"

#include "app/ini_file.h"
#include "app/paths.h"
#include "platform/platform.h"

#include <cstdlib>
#include <filesystem>


namespace app {

namespace {

std::string userConfigFolder() {
    const char sep = platform::separator();
    std::string base;
    // Windows uses only APPDATA; elsewhere XDG_CONFIG_HOME counts only when it is absolute, then
    // HOME plus .config. When none applies the result is empty and the user place is left out.
    if (sep == '\\') {
        if (const char* v = std::getenv("APPDATA"); v && *v) base = v;
    } else if (const char* v = std::getenv("XDG_CONFIG_HOME"); v && *v && v[0] == '/') {
        base = v;
    } else if (const char* h = std::getenv("HOME"); h && *h) {
        base = std::string(h) + "/.config";
    }
    return base.empty() ? std::string() : withTrailingSeparator(base, sep) + "corvana" + sep;
}

} // namespace

std::vector<std::string> settingsFilePlaces(const std::string& beside, const std::string& systemFolder) {
    std::vector<std::string> places{beside};
    if (const std::string user = userConfigFolder(); !user.empty())
        places.push_back(user + kSettingsFileName);
    // An explicit system folder comes first; Windows has no default one, and other systems use
    // /etc/corvana/.
    const std::string system = !systemFolder.empty()           ? systemFolder
                               : platform::separator() == '\\' ? std::string()
                                                               : std::string("/etc/corvana/");
    if (!system.empty())
        places.push_back(withTrailingSeparator(system, platform::separator()) + kSettingsFileName);
    return places;
}

std::string findSettingsFile(const std::string& beside, const std::string& systemFolder) {
    const std::vector<std::string> places = settingsFilePlaces(beside, systemFolder);
    for (const auto& p : places)
        if (platform::fileExists(p)) return p;
    const std::string folder = std::filesystem::path(beside).parent_path().string();
    // When nothing exists, a copy in a folder of its own keeps its file beside the executable,
    // while an installed one uses places[1]: the user file when a user folder was found, otherwise
    // the system file.
    if (!platform::installedFolder(folder) || places.size() < 2) return beside;
    std::error_code ec;
    // Errors from creating the folder go to ec and are not checked, so the path is returned even
    // when the folder could not be made.
    std::filesystem::create_directories(std::filesystem::path(places[1]).parent_path(), ec);
    return places[1];
}

// User-facing help text in Portuguese that describes the search order and the fallback above.
std::string settingsFilePlacesText() {
    return "O arquivo de configuração é o indicado por --ini; sem ele, o primeiro que existir destes: o do "
           "programa ao lado do executável (o nome do executável com a extensão .INI), "
           "$XDG_CONFIG_HOME/corvana/CorvanaCentral.INI (por padrão ~/.config/corvana/CorvanaCentral.INI) e "
           "/etc/corvana/CorvanaCentral.INI. Quando nenhum existe, um programa instalado (em /usr, ou numa "
           "pasta em que o usuário não grava) grava as configurações que receber no arquivo do usuário; uma "
           "cópia numa pasta própria, no arquivo ao lado do executável.\n"
           "\n"
           "O LogErros.txt da preparação dos kits vai para $XDG_DATA_HOME/CorvanaCentral/ (por padrão "
           "~/.local/share/CorvanaCentral/), nunca para a pasta do programa.";
}

Settings Settings::read(const std::string& settingsFile) {
    IniFile ini(settingsFile);
    Settings s;
    s.nomearquivo = ini.read("IniServidor", "nomearquivo");
    s.servidor = ini.read("Database", "servidor");
    s.path = ini.read("Database", "path");
    s.pastaftp = ini.read("Database", "pastaftp");
    s.hostftp = ini.read("Database", "hostftp");
    s.usuarioftp = ini.read("Database", "usuarioftp");
    s.senhaftp = ini.read("Database", "senhaftp");
    s.pastaerro = ini.read("Database", "pastaerro");
    s.senhadb = ini.read("Database", "senhadb");
    // An empty or missing senhadb falls back to kDefaultDbPassword.
    if (s.senhadb.empty()) s.senhadb = kDefaultDbPassword;
    s.pastarede = ini.read("Database", "pastarede");
    s.ftptls = ini.read("Database", "ftptls");
    s.ftpca = ini.read("Database", "ftpca");
    s.pausams = ini.readInt("Database", "pausams", 0);
    s.esperarecepcao = ini.readInt("Database", "esperarecepcao", 15);
    // The default passed to readInt covers a missing key, and the check after it also replaces an
    // explicit 0 or negative value, so esperarecepcao=0 reads as 15; pausams keeps 0.
    if (s.esperarecepcao <= 0) s.esperarecepcao = 15;
    s.urlupdate = ini.read("Database", "urlupdate");
    s.maxpacotemib = ini.readInt("Database", "maxpacotemib", 2048);
    if (s.maxpacotemib <= 0) s.maxpacotemib = 2048;
    s.razaopacote = ini.readInt("Database", "razaopacote", 200);
    if (s.razaopacote <= 0) s.razaopacote = 200;
    return s;
}

DbSettings DbSettings::read(const std::string& dbSettingsFile) {
    IniFile ini(dbSettingsFile);
    // A missing file or missing keys give empty fields, and connectionString then returns path +
    // name with no server prefix.
    return DbSettings{ini.read("Database", "servidor"), ini.read("Database", "path"), ini.read("Database", "name")};
}

std::string DbSettings::connectionString() const { return app::connectionString(servidor, path, name); }

} // namespace app
