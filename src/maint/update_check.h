#pragma once
// The program update check of the start window: the debug marker, the update folder, what an earlier
// update left to finish (a desktop launcher for the new version), the updater's presence (downloaded and
// verified when missing), the version columns of the parameter table, and the comparison of the running
// program with the update folder's copy, which hands over to the updater when they differ.

#include "app/central.h"
#include "app/interaction.h"
#include "db/db.h"

#include <functional>
#include <string>
#include <vector>

namespace maint {

// The updater's base name; on disk it carries the system's program suffix.
inline constexpr const char* kAtualizador = "CorvanaAtualizador";
inline constexpr const char* kDebugMarker = "DebugarIDE.tmp";
// Where the update server publishes the updater, below its address.
inline constexpr const char* kUpdaterPath = "/update/Atualizacao/Corvana%20Empresa/";

inline constexpr const char* kMsgDownload = "Não foi possível baixar o aplicativo para atualização inicial "
                                            "do seu sistema. Tente novamente mais tarde "
                                            "ou entre em contato com o suporte técnico da Corvana.";
inline constexpr const char* kMsgAtualizar =
    "Este aplicativo será atualizado automaticamente com uma nova versão que existe no servidor.";

// The update parameters, fixed by the start connection for the whole run.
struct UpdateParams {
    char sep = '/';
    std::string executableName;   // file name of the running program
    std::string executableFolder; // its folder, without the final separator
    std::string updateFolder;     // beside the ERP installation, without the final separator
    std::string databaseName;     // the start connection's connection string
    // The arguments the program was started with (after its name): the updater starts the new version
    // with them, and the launcher of the new version carries them.
    std::vector<std::string> programArguments;

    std::string encodedUpdateFolder() const;
    std::string encodedExecutableFolder() const;
    std::string encodedDatabaseName() const;

    // The updater's file name ("CorvanaAtualizador" plus the system's program suffix).
    std::string updaterName() const;
    // "Exec-" + the program's name without its suffix + ".ini": left by the updater after an install.
    std::string installedMarker() const;
    // "Exec-" + the program's name: the old program the updater put aside.
    std::string leftoverName() const;
    // "Novo " + the program's name without its suffix: the desktop launcher of the new version.
    std::string launcherName() const;
    std::string baseName() const; // the program's name without its suffix
};

// From the running program's path, the start connection's database name and the database settings file.
UpdateParams updateParams(const std::string& executablePath, const std::string& databaseName,
                          const std::string& dbSettingsFile, char sep);

struct UpdateOptions {
    // Address of the update server ("https://host[:port]"); empty: no server, downloads fail.
    std::string serverUrl;
    // The user's desktop folder.
    std::string desktopFolder;
    // Starts a program with its arguments in a normal window; false when it could not be started.
    std::function<bool(const std::vector<std::string>&)> startProgram;
    // False for a program the system's packages installed (platform::installedFolder): the package manager
    // updates it, so no updater is fetched, compared or started; the version columns are
    // still added.
    bool selfUpdate = true;
};

enum class UpdateOutcome { Continue, EndProgram };

// The update check (mode 1 compares the versions). `start` opens the start connection when the version
// columns are looked at. A failing version-column statement raises its db::Error for the application's
// error hook; refusals show their message and answer EndProgram.
UpdateOutcome VerificaUpdate(const std::function<db::Connection()>& start, const UpdateParams& params,
                             int mode, app::Interaction& ui, const UpdateOptions& options);

// The start window's call: parameters from the running program and what the start connect remembered,
// options from the settings and the platform.
UpdateOutcome VerificaUpdate(app::Central& central, int mode = 1,
                             const std::vector<std::string>& programArguments = {});

// The updater's download from the update server into the update folder: the published SHA-256 checksum
// is fetched first and the file is kept (and made a program) only when it matches. False after a failure,
// with nothing left behind.
bool baixaAtualizador(const UpdateParams& params, const std::string& serverUrl);

} // namespace maint
