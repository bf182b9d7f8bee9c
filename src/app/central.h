#pragma once
// The program's connections and session, owned by the main window or by the command line.

#include "app/interaction.h"
#include "app/session.h"
#include "app/settings.h"
#include "db/db.h"
#include "db/work_block.h"

#include <memory>
#include <optional>
#include <string>

namespace app {

class IniFile;

inline constexpr const char* kMsgConexao =
    "Dados do arquivo de inicialização incorreto ou servidor inativo...";
inline constexpr const char* kTemplateRelative = "DATATRANSFERVAZIO.FDB";

class Central {
public:
    Central(Interaction& ui, std::string settingsFile, char sep);
    ~Central();

    Interaction& ui() const { return ui_; }
    const std::string& settingsFile() const { return settingsFile_; }
    char separator() const { return sep_; }
    // The settings file as read now; the database settings file chosen in the locator window for this run
    // stands for "nomearquivo" even when it could not be written back.
    Settings settings() const;
    Session& session() { return session_; }
    const Session& session() const { return session_; }

    // Connection parameters for a database of the program (the password comes from the settings).
    db::ConnectParams paramsFor(const std::string& database) const;

    // Central connect: (re)opens the central connection. False after the failure message: the program
    // must end. Does nothing while erroconexao is 10.
    bool ConectaBanco();
    // Template connect: the settings values, derived folders and the template connection.
    bool Pc_ConectaBanco();
    // Start connect of the start window, with the database settings file to use. Writes it back to the
    // settings file as "nomearquivo" after a successful connection.
    bool conectaInicio(const std::string& dbSettingsFile);
    // The database settings file named by the settings file exists (the connects can read it).
    bool arquivoBancoEncontrado() const;
    // The database settings file chosen in the locator window: used for this run and written back as
    // "nomearquivo" (a settings file that cannot be written is a warning).
    void escolheArquivoBanco(const std::string& dbSettingsFile);
    // Writes back the settings file (window positions, the chosen database settings file). Writing is
    // secondary: a file that cannot be written (a read-only program folder, a locked file) is said once
    // per run as a warning, and the program goes on. False when it was not written.
    bool gravaConfiguracoes(IniFile& ini);
    // The kit folder base, fixed when the main window is shown.
    void defineCaminhoKit();

    std::string FcCaminhoBancoDados(const std::string& relative) const;
    std::string FcPastaAnterior(const std::string& path) const;
    std::string Fc_CaminhoTRansfer(const std::string& relative) const;

    db::Connection& central() { return central_; }
    // The single transaction of the central connection; started when the connection opens.
    db::Transaction& centralTx();
    // The sender of work blocks on that transaction, kept for the whole run: a block shape is prepared
    // once, however many files and kits use it.
    db::WorkBlockSender& blocosCentral();
    db::Connection& templateConnection() { return template_; }
    db::Transaction& templateTx();

private:
    Interaction& ui_;
    std::string settingsFile_;
    char sep_;
    Session session_;
    bool avisouGravacao_ = false;
    std::string arquivoBancoEscolhido_;
    db::Connection central_;
    db::Connection template_;
    std::unique_ptr<db::Transaction> centralTx_;
    std::unique_ptr<db::Transaction> templateTx_;
    std::unique_ptr<db::WorkBlockSender> blocos_; // after centralTx_: goes before it
};

// The backup reminder text, when the backup tool's file asks for it and the last backup is at least
// "DiasMensagem" days old; nothing otherwise.
std::optional<std::string> backupReminder(const std::string& utilIniFile, const db::Date& today);

} // namespace app
