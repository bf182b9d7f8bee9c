/*
 * Implements the corvana command line. Commands put a name, a syntax and a run function into one
 * shared list. runCli parses the program's own options, picks the command by its first operand,
 * parses the rest with that command's syntax and runs it. Help, version, manual page and
 * completion are answered before any settings file or database is touched. For a command marked
 * needsLogin, these steps run in order first: the settings file is checked, both connections are
 * opened, the kit path is set and the login is done.
 */
#include "cli/cli.h"

#include "app/login.h"
#include "app/paths.h"
#include "app/settings.h"
#include "cli/cli_interaction.h"
#include "platform/platform.h"

#include <cstdlib>
#include <ostream>

namespace cli {

namespace {

// A function-local static exists on first use, whichever registration runs first. It keeps
// commands in registration order, which the usage list, the manual page and the completion follow.
std::vector<Command>& registry() {
    static std::vector<Command> r;
    return r;
}

void usage(std::ostream& os) {
    os << platform::usageLines(programSyntax())
       << "  a senha vem de CORVANA_SENHA ou é pedida no terminal; o login também pode vir de "
          "CORVANA_USUARIO\n"
          "comandos (corvana COMANDO --help mostra as opções de cada um):\n";
    for (const auto& c : registry())
        os << "  " << c.usage << '\n';
}

// A wrong command line: the fault, the usage, exit status 2.
int usageError(std::ostream& err, const std::string& fault, const platform::Syntax& syntax) {
    err << fault << '\n' << platform::usageLines(syntax) << "veja " << syntax.program << " --help\n";
    return 2;
}

std::string envOr(const char* name, const std::string& def) {
    // An unset variable gives `def`; a variable set to an empty value gives "" instead.
    const char* v = std::getenv(name);
    return v ? std::string(v) : def;
}

// Logs in like the start window: the built-in user when no user has a key above 0, else the two lookups.
bool login(app::Central& central, const std::string& userArg, std::ostream& err) {
    auto& s = central.session();
    auto& tx = central.centralTx();
    // When a built-in user is found, the login completes without reading any name or password.
    if (auto builtIn = app::builtInUser(tx)) {
        s.codusuario = builtIn->id;
        s.grupousuario = builtIn->group;
        app::completeLogin(tx, builtIn->login, s);
        return true;
    }
    // --usuario takes precedence; CORVANA_USUARIO is read only when the option is absent.
    const std::string user = userArg.empty() ? envOr("CORVANA_USUARIO", "") : userArg;
    std::string password = envOr("CORVANA_SENHA", "");
    // The terminal is asked only when a user is known and CORVANA_SENHA gives nothing. With
    // neither a user nor a password, checkLogin gets two empty strings and its refusal is
    // reported.
    if (password.empty() && !user.empty()) platform::readPassword("Senha: ", password);
    const app::LoginCheck c = app::checkLogin(tx, user, password, s);
    if (c != app::LoginCheck::Ok) {
        // The refusal goes through the central's interaction as a warning, not to `err`.
        central.ui().message(app::MessageKind::Warning, app::kTitleAviso, app::loginMessage(c));
        return false;
    }
    app::completeLogin(tx, user, s);
    (void)err;
    return true;
}

std::string settingsFile() {
    // The search starts from the settings file name beside the running executable.
    return app::findSettingsFile(platform::settingsFileFor(platform::executablePath()));
}

// A missing settings file, with the places it was looked for when --ini did not name it.
void settingsNotFound(std::ostream& err, const std::string& ini, bool named) {
    err << "erro: arquivo de configuração não encontrado: " << ini << '\n';
    // A file named by --ini was never searched for, so no list of places follows.
    if (named) return;
    err << "procurado em:";
    for (const auto& p : app::settingsFilePlaces(platform::settingsFileFor(platform::executablePath())))
        err << ' ' << p;
    err << '\n';
}

std::string manPage() {
    std::vector<platform::Syntax> syntaxes;
    for (const auto& c : registry())
        syntaxes.push_back(syntaxOf(c));
    return platform::manPage(
        programSyntax(), syntaxes,
        {{"ARQUIVOS", app::settingsFilePlacesText()},
         {"AMBIENTE",
          "CORVANA_USUARIO: o login, quando --usuario não o informa.\n"
          "CORVANA_SENHA: a senha; sem ela, é pedida no terminal (nunca vem da linha de comando).\n"
          "\n"
          "Guarde as duas num arquivo que só o usuário do serviço lê (chmod 600), por exemplo "
          "/etc/corvana/login.conf, lido pelo serviço corvana-diaria.service."},
         {"STATUS DE SAÍDA", "0 sucesso, 1 recusado ou falhou (a mensagem na saída de erros), 2 linha de "
                             "comando errada; status: 3 algum kit em \"Atenção\", 4 algum em \"Problema\"; "
                             "check-numbering: 1 quando há achados."}});
}

} // namespace

// A name that is already registered is replaced in place and keeps its position. Because runCli
// calls registerBaseCommands on every call, this leaves one entry per name.
void registerCommand(Command c) {
    for (auto& existing : registry())
        if (existing.name == c.name) {
            existing = std::move(c);
            return;
        }
    registry().push_back(std::move(c));
}

const std::vector<Command>& commands() { return registry(); }

platform::Syntax programSyntax() {
    platform::Syntax s;
    s.program = "corvana";
    s.summary = "linha de comando do Corvana Central: kits, atualizações, numeração e relatórios";
    s.options = {
        {"ini", "ARQUIVO", "o arquivo de configuração (em vez do procurado nas pastas de configuração)"},
        {"usuario", "LOGIN", "o login (também CORVANA_USUARIO); a senha vem de CORVANA_SENHA ou do terminal"},
        {"man-page", "", "escreve a página de manual (roff) e termina"},
        {"completion", "bash", "escreve o complemento de comandos do shell e termina"},
    };
    s.operands = {"COMANDO", "[opções do comando]"};
    s.description =
        "Os comandos que usam o banco central entram com o login antes de trabalhar. Status de saída: 0 "
        "sucesso, 1 recusado ou falhou (mensagem na saída de erros), 2 linha de comando errada.";
    return s;
}

platform::Syntax syntaxOf(const Command& c) {
    platform::Syntax s;
    s.program = "corvana " + c.name;
    // The list line is "name ARGS  what it does": the text after the first run of blanks is the summary.
    const std::size_t gap = c.usage.find("  ");
    // For "paths                 mostra as pastas…" the gap is at 5, so the summary starts at
    // "mostra". A usage line without two blanks leaves the summary empty.
    if (gap != std::string::npos) s.summary = c.usage.substr(c.usage.find_first_not_of(' ', gap));
    s.description = c.description;
    s.options = c.options;
    s.operands = c.operands;
    s.usage = c.forms;
    return s;
}

int runCli(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err) {
    // Registration happens before parsing, so help, completion and dispatch see the full list.
    registerBaseCommands();
    const platform::Syntax program = programSyntax();
    const platform::ParsedLine line = platform::parseCommandLine(program, argv, true);
    if (!line.error.empty()) return usageError(err, line.error, program);
    // The program-level --version, --man-page, --completion and --help are answered in that order.
    // Each ends the run with status 0 before any command operand is looked at.
    if (line.version) {
        out << "corvana " << platform::programVersion() << '\n';
        return 0;
    }
    if (line.has("man-page")) {
        out << manPage();
        return 0;
    }
    if (line.has("completion")) {
        // Only bash is known; any other shell name is a usage error with status 2.
        if (line.value("completion") != "bash")
            return usageError(err, "shell desconhecido: " + line.value("completion"), program);
        std::vector<platform::Syntax> syntaxes;
        for (const auto& c : registry())
            syntaxes.push_back(syntaxOf(c));
        out << platform::bashCompletion(program, syntaxes);
        return 0;
    }
    if (line.help) {
        usage(out);
        return 0;
    }
    if (line.rest.empty()) {
        usage(err);
        return 2;
    }
    const std::string& name = line.rest.front();
    const Command* cmd = nullptr;
    for (const auto& c : registry())
        if (c.name == name) cmd = &c;
    if (!cmd) {
        err << "comando desconhecido: " << name << '\n';
        usage(err);
        return 2;
    }
    const platform::Syntax syntax = syntaxOf(*cmd);
    const platform::ParsedLine given =
        platform::parseCommandLine(syntax, std::vector<std::string>(line.rest.begin() + 1, line.rest.end()));
    if (given.help) {
        out << platform::helpText(syntax);
        return 0;
    }
    if (given.version) {
        out << "corvana " << platform::programVersion() << '\n';
        return 0;
    }
    if (!given.error.empty()) return usageError(err, given.error, syntax);

    // --ini takes precedence. A searched path is used even when no place had the file, and the
    // check below reports it.
    const std::string ini = line.has("ini") ? line.value("ini") : settingsFile();
    const std::string user = line.value("usuario");
    CliInteraction ui(err);
    app::Central central(ui, ini, platform::separator());
    Context ctx{central, given.operands, out, err, given.options};
    try {
        if (cmd->needsLogin) {
            if (!platform::fileExists(ini)) {
                settingsNotFound(err, ini, line.has("ini"));
                return 1;
            }
            // Both connections must open; if either fails, the run ends with status 1 and the
            // login is never reached.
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
            // The database settings file named by nomearquivo gives the central database's server
            // and path. transferArea combines them with the program's path and the optional
            // network mount.
            const app::DbSettings d = app::DbSettings::read(s.nomearquivo);
            const app::TransferArea area = app::transferArea(d.servidor, d.path, s.path, sep, s.pastarede);
            auto& ses = c.central.session();
            ses.sServidor = s.servidor;
            ses.sPath = s.path;
            ses.itPastaTransfer = area.pastaTransfer;
            // The last argument is true only when the separator is a backslash.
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
    // Because this command needs a login, runCli has already filled the session it prints.
    registerCommand(Command{"login", "login                 confere o login e mostra o usuário", true, [](Context& c) {
                                const auto& s = c.central.session();
                                c.out << "codusuario=" << s.codusuario << '\n'
                                      << "grupousuario=" << s.grupousuario << '\n'
                                      << "loginusuario=" << s.loginusuario << '\n'
                                      << "Nm_usuario=" << s.Nm_usuario << '\n'
                                      << "Nm_GrupoUsusario=" << s.Nm_GrupoUsusario << '\n';
                                return 0;
                            }});
    // The other modules' commands follow, so the list starts with paths and login.
    registerTransportCommands();
    registerInitialUpdateCommands();
    registerNumberingCommands();
    registerDailyUpdateCommands();
    registerStatusCommand();
    registerDatabaseCommands();
}

} // namespace cli
