/*
 * Builds a complete demo installation under one folder and returns the absolute paths of what it
 * made. createDemoEnvironment first works out every path into a DemoEnvironment. It then refuses
 * to run if either database file already exists, creates the folders and both databases, and
 * writes the two INI files. Last it writes the guide, which is built from those same paths.
 * IniWriter merges keys into any INI file already there. If any step throws, none of the later
 * files are written.
 */
#include "erp/demo_environment.h"

#include "erp/demo_data.h"
#include "erp/schema.h"

// Files are written as bytes (UTF-8), without wide-character conversion.
#define SI_NO_CONVERSION
#include <SimpleIni.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace fs = std::filesystem;

namespace erp {

namespace {

// Turns a path into the folder form the returned struct uses: '/' separators and exactly one
// trailing '/', e.g. "/tmp/demo" becomes "/tmp/demo/". An empty path becomes "/".
std::string folder(const fs::path& p) {
    std::string s = p.generic_string();
    if (s.empty() || s.back() != '/') s += '/';
    return s;
}

// Sets keys of an INI file, keeping whatever else the file already holds.
class IniWriter {
public:
    // A missing file is not an error: the writer starts empty and save() creates the file. An
    // existing file that SimpleIni fails to parse (negative SI_Error) throws, so it is never
    // overwritten with only the new keys.
    explicit IniWriter(std::string path) : path_(std::move(path)) {
        // Writes "key=value" with no spaces around '='.
        ini_.SetSpaces(false);
        if (fs::exists(path_) && ini_.LoadFile(path_.c_str()) < 0)
            throw std::runtime_error("Não foi possível ler o arquivo " + path_);
    }
    // With multi-keys off, SetValue replaces an existing key's value rather than adding a second
    // one. Returning *this lets the calls be chained up to save().
    IniWriter& set(const char* section, const char* key, const std::string& value) {
        ini_.SetValue(section, key, value.c_str());
        return *this;
    }
    void save() {
        if (ini_.SaveFile(path_.c_str()) < 0)
            throw std::runtime_error("Não foi possível gravar o arquivo " + path_);
    }

private:
    std::string path_;
    CSimpleIniA ini_{false, false, false}; // no conversion, no multi-keys, no multi-lines
};

// Text files of the program are UTF-8 with CR LF line ends.
void writeText(const std::string& path, const std::string& text) {
    // Puts '\r' before every '\n', e.g. "a\nb" becomes "a\r\nb". Text that already holds "\r\n"
    // would become "\r\r\n".
    std::string crlf;
    for (char c : text) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    // Binary mode keeps the stream from translating line ends a second time. trunc replaces an
    // earlier guide.
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << crlf;
    // Checked after the write, so it catches both a failed open and a failed write.
    if (!f) throw std::runtime_error("Não foi possível gravar o arquivo " + path);
}

std::string readmeText(const DemoEnvironment& env, int ftpPort) {
    const std::string port = std::to_string(ftpPort);
    // The chain starts from a std::string so that every following + concatenates strings rather
    // than adding char pointers.
    return std::string("Corvana Central - ambiente de demonstração\n"
                       "==========================================\n"
                       "\n"
                       "Entrar no sistema\n"
                       "  Usuário: ") +
           demo::kAdminLogin + "\n  Senha:   " + demo::kAdminPassword +
           "\n"
           "  (administrador, com acesso a todas as janelas)\n"
           "\n"
           "  Outros usuários: " +
           demo::kSeller1Login + " e " + demo::kSeller2Login + " (vendedores, senha " +
           demo::kSellerPassword +
           "), gloria (faturamento, senha faturamento).\n"
           "\n"
           "Arquivos\n"
           "  Configuração do programa:        " +
           env.settingsFile +
           "\n"
           "  Configuração do banco de dados:  " +
           env.databaseSettingsFile +
           "\n"
           "  Banco de dados central:          " +
           env.centralDatabase +
           "\n"
           "  Banco de transferência vazio:    " +
           env.templateDatabase +
           "\n"
           "  Pasta raiz do servidor FTP:      " +
           env.ftpRoot +
           "\n"
           "\n"
           "  Inicie o programa com --ini " +
           env.settingsFile +
           "\n"
           "  (sem essa opção ele lê o arquivo .INI que tem o nome do executável).\n"
           "\n"
           "Servidor FTP\n"
           "  /usr/bin/python3 -m pyftpdlib -i 127.0.0.1 -p " +
           port + " -d " + env.ftpRoot + " -u " + kDemoFtpUser + " -P " + kDemoFtpPassword +
           " -w\n"
           "\n"
           "Dados de demonstração\n"
           "  Empresa: " +
           demo::kCompanyName +
           " (CNPJ 12.345.678/0001-95).\n"
           "  Vendedores: João D'Ávila Ramos e Ana Conceição Brandão.\n"
           "  Região \"Rota Norte - São João\": todos os clientes passam pela validação da Atualização "
           "Inicial.\n"
           "  Região \"Rota Sul - Pau d'Alho\": cada problema que a validação encontra aparece em pelo menos "
           "um\n"
           "  cliente, conta ou tabela de preço; a Atualização Inicial mostra o LogErros.txt.\n"
           "  Faixas de numeração livres: NF (modelo 83, série 1) e Pedido (modelo 87, série PV).\n"
           "\n"
           "Uma temporada de dados\n"
           "  Para ver o painel, os relatórios e os fechamentos sobre dados de verdade, rode (com o "
           "programa\n"
           "  fechado) na pasta do projeto:\n"
           "    bash scripts/season.sh --demo " +
           env.root +
           " --kits 2 --trips 3 --days 5\n"
           "  Os kits 2 e 3 fazem três viagens de cinco dias na Rota Norte: vendas, pacotes diários, a\n"
           "  atualização diária de cada noite, remessas finais, fechamentos, pedidos faturados e "
           "relatórios\n"
           "  em PDF (pasta season/), com algumas falhas no meio; no fim as conferências são mostradas.\n";
}

} // namespace

DemoEnvironment createDemoEnvironment(const DemoEnvironmentOptions& options) {
    // An empty folder is rejected before fs::absolute could turn it into some other folder.
    if (options.dir.empty()) throw std::invalid_argument("Pasta do ambiente de demonstração não informada");
    // lexically_normal drops "." and ".." parts textually, without touching the disk.
    const fs::path root = fs::absolute(options.dir).lexically_normal();
    const fs::path erp = root / "ERP";
    const fs::path dados = erp / "DADOS";
    const fs::path transfer = erp / "Transfer";
    const fs::path ftp = root / "ftp";

    DemoEnvironment env;
    env.root = folder(root);
    env.erpDir = folder(erp);
    env.dadosDir = folder(dados);
    env.databaseSettingsFile = (dados / "VELMORA.INI").generic_string();
    env.centralDatabase = (dados / kCentralFileName).generic_string();
    env.transferDir = folder(transfer);
    env.templateDatabase = (transfer / kTemplateFileName).generic_string();
    // A relative settings file is resolved against the current directory, not against DIR.
    env.settingsFile = options.settingsFile.empty()
                           ? (root / "CorvanaCentral.INI").generic_string()
                           : fs::absolute(options.settingsFile).lexically_normal().generic_string();
    env.ftpRoot = folder(ftp);
    env.readme = (root / "LEIAME.txt").generic_string();

    // Only the two databases block a rerun. Existing INI files are merged into, and the guide is
    // overwritten.
    for (const auto& f : {env.centralDatabase, env.templateDatabase})
        if (fs::exists(f)) throw std::runtime_error("O arquivo " + f + " já existe");

    // create_directories also makes DIR and DIR/ERP, and does nothing for folders that exist.
    for (const auto& d : {dados, transfer, ftp / kDemoFtpFolder})
        fs::create_directories(d);
    // The settings file may lie outside DIR, so its own parent folder is created too.
    if (auto parent = fs::path(env.settingsFile).parent_path(); !parent.empty())
        fs::create_directories(parent);

    db::ConnectParams central;
    central.database = env.centralDatabase;
    central.password = options.password;
    createCentral(central, true, options.scale);

    // The template reuses the central connection settings, password included; only the database
    // file differs.
    db::ConnectParams templ = central;
    templ.database = env.templateDatabase;
    createTemplate(templ);

    // Each temporary writer saves at once. This file sets an empty servidor and points path/name
    // at the central database.
    IniWriter(env.databaseSettingsFile)
        .set("Database", "servidor", "")
        .set("Database", "path", env.dadosDir)
        .set("Database", "name", kCentralFileName)
        .save();

    IniWriter(env.settingsFile)
        .set("IniServidor", "nomearquivo", env.databaseSettingsFile)
        .set("Database", "servidor", "")
        .set("Database", "path", env.dadosDir)
        .set("Database", "pastaftp", kDemoFtpFolder)
        .set("Database", "hostftp", "127.0.0.1:" + std::to_string(options.ftpPort))
        .set("Database", "usuarioftp", kDemoFtpUser)
        .set("Database", "senhaftp", kDemoFtpPassword)
        .set("Database", "pastaerro", env.transferDir)
        .save();

    // Written last, so the guide exists only when everything before it succeeded.
    writeText(env.readme, readmeText(env, options.ftpPort));
    return env;
}

} // namespace erp
