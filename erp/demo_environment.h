#pragma once
// A complete demo installation in one folder: the ERP's data folder with its database settings file and
// the central database with demo data, the transfer area with the empty template, the program's settings
// file, the FTP server's root folder and a short guide (LEIAME.txt).
//
//   DIR/ERP/DADOS/VELMORA.INI                    [Database] servidor=, path=DIR/ERP/DADOS/, name=CORVANA.FDB
//   DIR/ERP/DADOS/CORVANA.FDB                    central database with demo data
//   DIR/ERP/Transfer/DATATRANSFERVAZIO.FDB       empty transfer template
//   DIR/CorvanaCentral.INI (or the given file)   the program's settings
//   DIR/ftp/Vendedores/                          FTP root and the sellers' base folder
//   DIR/LEIAME.txt

#include <string>

namespace erp {

inline constexpr const char* kCentralFileName = "CORVANA.FDB";
inline constexpr const char* kTemplateFileName = "DATATRANSFERVAZIO.FDB";
inline constexpr const char* kDemoFtpUser = "corvana";
inline constexpr const char* kDemoFtpPassword = "corvana";
inline constexpr const char* kDemoFtpFolder = "Vendedores";
inline constexpr int kDemoFtpPort = 2121;

struct DemoEnvironmentOptions {
    std::string dir;          // created when missing; must not hold a central database already
    std::string settingsFile; // empty: DIR/CorvanaCentral.INI
    int ftpPort = kDemoFtpPort;
    int scale = 1;
    std::string password = "plumbtide"; // database password
};

// Absolute paths of what was created; folders end with '/'.
struct DemoEnvironment {
    std::string root;
    std::string erpDir, dadosDir, databaseSettingsFile, centralDatabase;
    std::string transferDir, templateDatabase;
    std::string settingsFile, ftpRoot, readme;
};

DemoEnvironment createDemoEnvironment(const DemoEnvironmentOptions& options);

} // namespace erp
