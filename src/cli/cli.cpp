#include "cli/cli.h"

#include "app/login.h"
#include "app/paths.h"
#include "cli/cli_interaction.h"
#include "platform/platform.h"

#include <cstdlib>
#include <ostream>

namespace cli {

namespace {

std::vector<Command>& registry() {
    static std::vector<Command> r;
    return r;
}

void usage(std::ostream& err) {
    err << "uso: corvana [--ini ARQUIVO] [--usuario LOGIN] COMANDO [opções]\n"
           "  a senha vem de CORVANA_SENHA ou é pedida no terminal; o login também pode vir de CORVANA_USUARIO\n"
           "comandos:\n";
    for (const auto& c : registry()) err << "  " << c.usage << '\n';
}

std::string envOr(const char* name, const std::string& def) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : def;
}

// Logs in like the start window: the built-in user when no user has a key above 0, else the two lookups.
bool login(app::Central& central, const std::string& userArg, std::ostream& err) {
    auto& s = central.session();
    auto& tx = central.centralTx();
    if (auto builtIn = app::builtInUser(tx)) {
        s.codusuario = builtIn->id;
        s.grupousuario = builtIn->group;
        app::completeLogin(tx, builtIn->login, s);
        return true;
    }
    const std::string user = userArg.empty() ? envOr("CORVANA_USUARIO", "") : userArg;
    std::string password = envOr("CORVANA_SENHA", "");
    if (password.empty() && !user.empty()) platform::readPassword("Senha: ", password);
    const app::LoginCheck c = app::checkLogin(tx, user, password, s);
    if (c != app::LoginCheck::Ok) {
        central.ui().message(app::MessageKind::Warning, app::kTitleAviso, app::loginMessage(c));
        return false;
    }
    app::completeLogin(tx, user, s);
    (void)err;
    return true;
}

} // namespace

void registerCommand(Command c) {
    for (auto& existing : registry())
        if (existing.name == c.name) {
            existing = std::move(c);
            return;
        }
    registry().push_back(std::move(c));
}

const std::vector<Command>& commands() { return registry(); }

int runCli(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err) {
    registerBaseCommands();
    std::string ini = platform::settingsFileFor(platform::executablePath());
    std::string user;
    std::size_t i = 0;
    for (; i < argv.size(); ++i) {
        if (argv[i] == "--ini" && i + 1 < argv.size()) ini = argv[++i];
        else if (argv[i] == "--usuario" && i + 1 < argv.size()) user = argv[++i];
        else if (argv[i] == "--help" || argv[i] == "-h") {
            usage(out);
            return 0;
        } else break;
    }
    if (i >= argv.size()) {
        usage(err);
        return 2;
    }
    const std::string name = argv[i++];
    const Command* cmd = nullptr;
    for (const auto& c : registry())
        if (c.name == name) cmd = &c;
    if (!cmd) {
        err << "comando desconhecido: " << name << '\n';
        usage(err);
        return 2;
    }
    CliInteraction ui(err);
    app::Central central(ui, ini, platform::separator());
    Context ctx{central, std::vector<std::string>(argv.begin() + static_cast<long>(i), argv.end()), out, err};
    try {
        if (cmd->needsLogin) {
            if (!platform::fileExists(ini)) {
                err << "erro: arquivo de configuração não encontrado: " << ini << '\n';
                return 1;
            }
            if (!central.ConectaBanco() || !central.Pc_ConectaBanco()) return 1;
            central.defineCaminhoKit();
            if (!login(central, user, err)) return 1;
        }
        return cmd->run(ctx);
    } catch (const std::exception& e) {
        err << "erro: " << e.what() << '\n';
        return 1;
    }
}

void registerBaseCommands() {
    registerCommand(Command{
        "paths", "paths                 mostra as pastas derivadas e as conexões (sem login)", false,
        [](Context& c) {
            const app::Settings s = c.central.settings();
            if (!platform::fileExists(c.central.settingsFile())) {
                c.err << "erro: arquivo de configuração não encontrado: " << c.central.settingsFile() << '\n';
                return 1;
            }
            const char sep = c.central.separator();
            const app::DbSettings d = app::DbSettings::read(s.nomearquivo);
            const app::TransferArea area = app::transferArea(d.servidor, d.path, s.path, sep, s.pastarede);
            auto& ses = c.central.session();
            ses.sServidor = s.servidor;
            ses.sPath = s.path;
            ses.itPastaTransfer = area.pastaTransfer;
            ses.itCaminhoBd = app::caminhoBd(s.nomearquivo, sep, sep == '\\');
            c.central.defineCaminhoKit();
            c.out << "settings=" << c.central.settingsFile() << '\n'
                  << "nomearquivo=" << s.nomearquivo << '\n'
                  << "centralDatabase=" << d.connectionString() << '\n'
                  << "templateDatabase="
                  << c.central.FcCaminhoBancoDados(std::string("Transfer") + sep + app::kTemplateRelative) << '\n'
                  << "itCaminhoBd=" << ses.itCaminhoBd << '\n'
                  << "itPastaTransfer=" << area.pastaTransfer << '\n'
                  << "itCaminhoBDTransfer=" << area.caminhoBdTransfer << '\n'
                  << "CaminhoKit=" << ses.CaminhoKit << '\n'
                  << "itPastaBancotxt=" << s.pastaerro << '\n'
                  << "hostftp=" << s.hostftp << '\n'
                  << "pastaftp=" << s.pastaftp << '\n';
            return 0;
        }});
    registerCommand(Command{"login", "login                 confere o login e mostra o usuário", true, [](Context& c) {
                                const auto& s = c.central.session();
                                c.out << "codusuario=" << s.codusuario << '\n'
                                      << "grupousuario=" << s.grupousuario << '\n'
                                      << "loginusuario=" << s.loginusuario << '\n'
                                      << "Nm_usuario=" << s.Nm_usuario << '\n'
                                      << "Nm_GrupoUsusario=" << s.Nm_GrupoUsusario << '\n';
                                return 0;
                            }});
    registerTransportCommands();
    registerInitialUpdateCommands();
    registerNumberingCommands();
    registerDailyUpdateCommands();
    registerStatusCommand();
    registerDatabaseCommands();
}

} // namespace cli
