#include "app/settings.h"

#include "app/ini_file.h"
#include "app/paths.h"

namespace app {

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
    if (s.senhadb.empty()) s.senhadb = kDefaultDbPassword;
    s.pastarede = ini.read("Database", "pastarede");
    s.ftptls = ini.read("Database", "ftptls");
    s.ftpca = ini.read("Database", "ftpca");
    s.pausams = ini.readInt("Database", "pausams", 0);
    s.esperarecepcao = ini.readInt("Database", "esperarecepcao", 15);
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
    return DbSettings{ini.read("Database", "servidor"), ini.read("Database", "path"), ini.read("Database", "name")};
}

std::string DbSettings::connectionString() const { return app::connectionString(servidor, path, name); }

} // namespace app
