#pragma once
// The program's settings file and the ERP's database settings file, read key by key with "" defaults.

#include <string>

namespace app {

inline constexpr const char* kDefaultDbPassword = "plumbtide";
inline constexpr const char* kTitleAviso = "Aviso do Sistema";

struct Settings {
    std::string nomearquivo; // IniServidor/nomearquivo: path of the database settings file
    std::string servidor, path, pastaftp, hostftp, usuarioftp, senhaftp, pastaerro;
    std::string senhadb;     // database password; "plumbtide" when the key is absent or empty
    std::string pastarede;   // local mount of a remote server's transfer area (optional)
    std::string ftptls;      // FTP over TLS: nao, tentar (default when empty) or exigir
    std::string ftpca;       // a certificate file trusted for the FTP server besides the system's store
    int pausams = 0;         // pause after progress texts, in milliseconds
    // How long the daily update lets the receive program run before it ends it, in minutes.
    int esperarecepcao = 15;
    std::string urlupdate; // address of the update server that publishes the updater
    // How far a received package may inflate: in MiB in all, and times its compressed size.
    int maxpacotemib = 2048;
    int razaopacote = 200;

    static Settings read(const std::string& settingsFile);
};

struct DbSettings {
    std::string servidor, path, name;
    static DbSettings read(const std::string& dbSettingsFile);
    std::string connectionString() const;
};

} // namespace app
