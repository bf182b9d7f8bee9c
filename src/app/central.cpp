/*
 * Implements Central: it reads the settings, opens the central and template database connections,
 * keeps one lazily created transaction per connection and a work-block sender on the central one,
 * and writes chosen values back to the settings file. The connect methods report failures through
 * the Interaction given at construction and return false. While erroconexao is 10, ConectaBanco
 * and conectaInicio return true without connecting. falhaConexao turns each connection failure
 * into either an in-use message or kMsgConexao. backupReminder is a separate free function that
 * reads the backup tool's INI file.
 */
#include "app/central.h"

#include "app/ini_file.h"
#include "app/paths.h"
#include "platform/platform.h"

namespace app {

namespace {

// What to tell the user when a database did not open: a database another program holds (the embedded
// engine opens a file in one process only) is not a settings fault.
std::string falhaConexao(const std::exception& e, const std::string& database) {
    // Matches the engine's error text: a second engine instance on the file, or a failed lock
    // operation on it, gives the in-use message; any other error gives kMsgConexao.
    const std::string t = e.what();
    if (t.find("Database already opened with engine instance") != std::string::npos ||
        (t.find("operation for file") != std::string::npos && t.find("\"lock\"") != std::string::npos))
        return "O banco de dados " + database +
               " está em uso por outro programa.\nFeche o outro programa que usa o banco de dados e tente "
               "novamente.";
    return kMsgConexao;
}

} // namespace

Central::Central(Interaction& ui, std::string settingsFile, char sep)
    : ui_(ui), settingsFile_(std::move(settingsFile)), sep_(sep) {}

// Resets in the order the members would go anyway: the sender before the central transaction it
// was built on, and both transactions before the connections they use.
Central::~Central() {
    blocos_.reset();
    templateTx_.reset();
    centralTx_.reset();
}

Settings Central::settings() const {
    // Read anew from the file on every call, so each connect sees current values; a locator choice
    // made in this run overrides nomearquivo even when saving it failed.
    Settings s = Settings::read(settingsFile_);
    if (!arquivoBancoEscolhido_.empty()) s.nomearquivo = arquivoBancoEscolhido_;
    return s;
}

bool Central::arquivoBancoEncontrado() const {
    const std::string f = settings().nomearquivo;
    // An empty name counts as not found without touching the file system.
    return !f.empty() && platform::fileExists(f);
}

void Central::escolheArquivoBanco(const std::string& dbSettingsFile) {
    // The choice is kept in memory first, so a failed save, which gravaConfiguracoes reports as a
    // warning, does not lose it for this run.
    arquivoBancoEscolhido_ = dbSettingsFile;
    IniFile ini(settingsFile_);
    ini.write("IniServidor", "nomearquivo", dbSettingsFile);
    gravaConfiguracoes(ini);
}

db::ConnectParams Central::paramsFor(const std::string& database) const {
    db::ConnectParams p;
    p.database = database;
    p.user = "SYSDBA";
    p.password = settings().senhadb;
    return p;
}

db::Transaction& Central::centralTx() {
    // Created on first use against central_; later calls restart it when it is no longer active,
    // so callers get a started transaction.
    if (!centralTx_)
        centralTx_ = std::make_unique<db::Transaction>(central_);
    else if (!centralTx_->isActive())
        centralTx_->start();
    return *centralTx_;
}

db::WorkBlockSender& Central::blocosCentral() {
    db::Transaction& tx = centralTx();
    // Built on the first call and bound to the transaction object, which stays the same object
    // across reconnects because centralTx_ is never replaced.
    if (!blocos_) blocos_ = std::make_unique<db::WorkBlockSender>(tx);
    return *blocos_;
}

db::Transaction& Central::templateTx() {
    if (!templateTx_)
        templateTx_ = std::make_unique<db::Transaction>(template_);
    else if (!templateTx_->isActive())
        templateTx_->start();
    return *templateTx_;
}

bool Central::ConectaBanco() {
    if (session_.erroconexao == 10) return true;
    ui_.status("Efetuando conexão com o banco de dados...");
    const Settings s = settings();
    session_.itPastaBancotxt = s.pastaerro;
    ui_.busy(true);
    // The central transaction object lives on: statements bound to it keep working after a reconnect.
    central_.close();
    // Cleared before reading, so a failure before the connection string is known reports an empty
    // database name.
    session_.centralDatabase.clear();
    try {
        const DbSettings d = DbSettings::read(s.nomearquivo);
        session_.centralDatabase = d.connectionString();
        db::ConnectParams p = paramsFor(session_.centralDatabase);
        central_.open(p);
        // Creates or restarts the central transaction at once on the new connection.
        centralTx();
    } catch (const std::exception& e) {
        // The status text and the busy state are undone on both paths, here before the error
        // message.
        ui_.status("");
        ui_.busy(false);
        ui_.message(MessageKind::Error, kTitleAviso, falhaConexao(e, session_.centralDatabase));
        return false;
    }
    ui_.status("");
    ui_.busy(false);
    return true;
}

bool Central::Pc_ConectaBanco() {
    template_.close();
    // The transfer folders are cleared first, so a failure leaves them empty rather than holding
    // values from an earlier connect.
    session_.itPastaTransfer.clear();
    session_.itCaminhoBDTransfer.clear();
    try {
        const Settings s = settings();
        session_.sServidor = s.servidor;
        session_.sPastaFtp = s.pastaftp;
        session_.sPath = s.path;
        session_.sHostFtp = s.hostftp;
        session_.sUsuarioFtp = s.usuarioftp;
        session_.sSenhaFtp = s.senhaftp;
        session_.sFtpTls = s.ftptls;
        session_.sFtpCa = s.ftpca;
        const DbSettings d = DbSettings::read(s.nomearquivo);
        const TransferArea area = transferArea(d.servidor, d.path, session_.sPath, sep_, s.pastarede);
        session_.itPastaTransfer = area.pastaTransfer;
        session_.itCaminhoBDTransfer = area.caminhoBdTransfer;
        // The last argument is true when the separator is a backslash.
        session_.itCaminhoBd = caminhoBd(s.nomearquivo, sep_, sep_ == '\\');
        session_.templateDatabase = FcCaminhoBancoDados(std::string("Transfer") + sep_ + kTemplateRelative);
        template_.open(paramsFor(session_.templateDatabase));
        templateTx();
    } catch (const std::exception& e) {
        ui_.busy(false);
        const std::string why = falhaConexao(e, session_.templateDatabase);
        // Only a generic failure is first named as a missing template, in a plain message before
        // the error message; an in-use failure gets the error message alone.
        if (why == kMsgConexao)
            ui_.message(MessageKind::Plain, "",
                        std::string("Banco Vazio não encontrado.") + session_.templateDatabase);
        ui_.message(MessageKind::Error, kTitleAviso, why);
        return false;
    }
    ui_.busy(false);
    return true;
}

bool Central::conectaInicio(const std::string& dbSettingsFile) {
    if (session_.erroconexao == 10) return true;
    ui_.status("Aguarde Conexão...");
    ui_.busy(true);
    std::string database;
    try {
        const DbSettings d = DbSettings::read(dbSettingsFile);
        database = d.connectionString();
        // A connection made only to test the file and to take the database name; it is closed
        // before returning, and the central connection is not touched.
        db::Connection start;
        start.open(paramsFor(database));
        session_.updateDatabaseName = start.databaseName();
        session_.updateNomeArquivo = dbSettingsFile;
        start.close();
    } catch (const std::exception& e) {
        // After this failure ConectaBanco and conectaInicio return true without connecting for the
        // rest of the run.
        session_.erroconexao = 10;
        ui_.busy(false);
        ui_.message(MessageKind::Error, kTitleAviso, falhaConexao(e, database));
        return false;
    }
    ui_.busy(false);
    // Written only when it changed: a settings file the administrator keeps read-only (/etc/corvana/) is
    // no cause for a warning at every start.
    IniFile ini(settingsFile_);
    if (ini.read("IniServidor", "nomearquivo") != dbSettingsFile) {
        ini.write("IniServidor", "nomearquivo", dbSettingsFile);
        gravaConfiguracoes(ini);
    }
    return true;
}

bool Central::gravaConfiguracoes(IniFile& ini) {
    try {
        ini.save();
        return true;
    } catch (const std::exception&) {
        if (!avisouGravacao_) {
            avisouGravacao_ = true;
            // The busy state is ended before the warning is shown.
            ui_.busy(false);
            ui_.message(MessageKind::Warning, kTitleAviso,
                        "Não foi possível gravar o arquivo de configurações " + ini.path() +
                            ".\nO sistema continua normalmente, mas as posições das janelas e as escolhas "
                            "desta sessão não serão lembradas.");
        }
        return false;
    }
}

void Central::defineCaminhoKit() {
    // Without a server name the kit folder is the local path; with one it is the database path
    // that Pc_ConectaBanco derives, so that must run first.
    session_.CaminhoKit = session_.sServidor.empty() ? session_.sPath : session_.itCaminhoBd;
}

std::string Central::FcCaminhoBancoDados(const std::string& relative) const {
    return app::FcCaminhoBancoDados(session_.sServidor, session_.sPath, relative, sep_);
}

std::string Central::FcPastaAnterior(const std::string& path) const {
    return app::FcPastaAnterior(path, sep_);
}

std::string Central::Fc_CaminhoTRansfer(const std::string& relative) const {
    // Until Pc_ConectaBanco has set the transfer folder, this returns relative unchanged.
    return session_.itPastaTransfer + relative;
}

// Returns nothing unless the file exists, MensagemAlerta is S, UltimoBackup starts with a
// dd/mm/yyyy date and DiasMensagem is a whole number. A last backup 10 days before today gives the
// text with 10 when DiasMensagem is 7, and nothing when it is 15.
std::optional<std::string> backupReminder(const std::string& utilIniFile, const db::Date& today) {
    if (!platform::fileExists(utilIniFile)) return std::nullopt;
    IniFile ini(utilIniFile);
    if (ini.read("Parametros", "MensagemAlerta") != "S") return std::nullopt;
    db::Date last;
    // Only the first ten characters are parsed, so a time of day after the date is ignored.
    if (!db::Date::parseDmy(ini.read("Parametros", "UltimoBackup").substr(0, 10), last)) return std::nullopt;
    const std::string diasText = ini.read("Parametros", "DiasMensagem");
    char* end = nullptr;
    const long dias = std::strtol(diasText.c_str(), &end, 10);
    // Trailing characters, as in "7 dias", reject the value, because strtol stops at the blank.
    if (diasText.empty() || (end && *end)) return std::nullopt;
    const long days = today.toDays() - last.toDays();
    // A backup exactly DiasMensagem days old already gives the reminder.
    if (days < dias) return std::nullopt;
    return "ATENÇÃO: O Backup da Base de dados não está atualizado há " + std::to_string(days) + " dias";
}

} // namespace app
