#pragma once
// The program's settings file and the ERP's database settings file, read key by key with "" defaults.

#include <string>
#include <vector>

namespace app {

inline constexpr const char* kDefaultDbPassword = "plumbtide";
inline constexpr const char* kTitleAviso = "Aviso do Sistema";

// The settings file's name in the configuration folders, one for every program of the installation.
inline constexpr const char* kSettingsFileName = "CorvanaCentral.INI";

// The places a settings file is looked for, in order: `beside` (the program's own, beside it), the user's
// configuration folder ($XDG_CONFIG_HOME/corvana/, by default ~/.config/corvana/; %APPDATA%\corvana\ on
// Windows) and the system's (/etc/corvana/; none on Windows). `systemFolder` replaces the system's (tests).
std::vector<std::string> settingsFilePlaces(const std::string& beside, const std::string& systemFolder = "");
// The first of the places whose file exists. When none does: `beside` for a copy unpacked in a folder of
// its own (as always), else, for an installed program (platform::installedFolder), the user's own (its
// folder created), where the program writes the settings it is given.
std::string findSettingsFile(const std::string& beside, const std::string& systemFolder = "");
// The order of the places in words, for the help and the manual pages.
std::string settingsFilePlacesText();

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
