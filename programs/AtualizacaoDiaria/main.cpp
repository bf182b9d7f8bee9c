// The receive program: brings a kit's packages from the FTP server into its local folders and signals
// the central with "bancos.txt".
//
//   AtualizacaoDiaria HOSTFTP USUARIOFTP SENHAFTP Kit<n> AtualizacaoVendedor
//
// The settings file is the one named by CORVANA_INI, else "CorvanaCentral.INI" beside this program, else
// this program's own settings file beside it, else the one in the user's or the system's configuration
// folder. It gives the FTP base folder ("pastaftp"), the transfer area (as the
// central works it out) and the folder of "bancos.txt" ("pastaerro"). A password argument "-" means the
// settings file's "senhaftp", so that the password need not travel on a command line.
//
// "bancos.txt" (the names fetched, one a line) is written when the work is done, also when there was
// nothing to fetch; after an error it is not written, and the central reports that the FTP could not be
// checked. Each run leaves its account in "AtualizacaoDiaria.log" in the same folder: every package fetched,
// left on the server or not deleted, and every name skipped, with its reason, also when an error ended the
// run. The FTP over TLS settings ("ftptls", "ftpca") are the central's. Exit status: 0 done,
// 1 failed, 2 usage.

#include "app/paths.h"
#include "app/settings.h"
#include "db/value.h"
#include "platform/command_line.h"
#include "platform/platform.h"
#include "platform/signals.h"
#include "transport/receive.h"

#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace {

std::string settingsFile() {
    if (const char* env = std::getenv("CORVANA_INI"); env && *env) return env;
    const std::string beside = platform::executableFolder() + app::kSettingsFileName;
    if (platform::fileExists(beside)) return beside;
    return app::findSettingsFile(platform::settingsFileFor(platform::executablePath()));
}

// Written beside its final name and renamed, so that the central never reads half a file.
void writeAtomically(const std::string& path, const std::string& content) {
    const std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << content;
        out.close();
        if (!out) throw std::runtime_error("Não foi possível gravar " + path);
    }
    std::filesystem::rename(temp, path);
}

platform::Syntax syntax() {
    platform::Syntax s;
    s.program = "AtualizacaoDiaria";
    s.summary = "recebe do servidor FTP os pacotes de um kit (o programa de recepção da atualização diária)";
    s.usage = {"AtualizacaoDiaria HOSTFTP USUARIOFTP SENHAFTP Kit<n> PASTA",
               "AtualizacaoDiaria --help | --version"};
    s.operands = {"HOSTFTP", "USUARIOFTP", "SENHAFTP", "Kit<n>", "PASTA"};
    s.options = {{"man-page", "", "escreve a página de manual (roff) e termina"}};
    s.description =
        "Traz os pacotes do kit da sua pasta no FTP para Transfer/Kit<n>/PASTA (AtualizacaoVendedor), cada "
        "um "
        "conferido pelo tamanho e só então apagado do servidor; uma remessa final à espera vem para "
        "Transfer/Kit<n>/RemessaVendedor (e fica no servidor). Quando termina, grava bancos.txt em "
        "\"pastaerro\" "
        "(não depois de um erro); o relato de cada execução fica em AtualizacaoDiaria.log na mesma pasta.\n"
        "\n"
        "SENHAFTP \"-\" usa \"senhaftp\" do arquivo de configuração, sem a senha na linha de comando. "
        "\"ftptls\" e "
        "\"ftpca\" valem como na central. A atualização diária o inicia escondido.\n"
        "\n"
        "Arquivo de configuração: o indicado por CORVANA_INI; senão CorvanaCentral.INI ao lado do programa; "
        "senão o procurado nas pastas de configuração (veja ARQUIVOS).\n"
        "\n"
        "Status de saída: 0 concluído, 1 falhou, 2 linha de comando errada.";
    return s;
}

} // namespace

int main(int argc, char** argv) {
    platform::endOnTerminationSignals("AtualizacaoDiaria");
    // The daily update's call has five operands, whatever they look like (a password may begin with "-");
    // any other line is read as options.
    if (argc != 6) {
        const platform::Syntax s = syntax();
        const platform::ParsedLine line =
            platform::parseCommandLine(s, std::vector<std::string>(argv + 1, argv + argc));
        if (line.help) {
            std::cout << platform::helpText(s);
            return 0;
        }
        if (line.version) {
            std::cout << "AtualizacaoDiaria " << platform::programVersion() << '\n';
            return 0;
        }
        if (line.has("man-page")) {
            std::cout << platform::manPage(s, {}, {{"ARQUIVOS", app::settingsFilePlacesText()}});
            return 0;
        }
        std::cerr << "AtualizacaoDiaria: " << (line.error.empty() ? "linha de comando errada" : line.error)
                  << '\n'
                  << platform::usageLines(s);
        return 2;
    }
    std::string passwordArg = argv[3];
    // Out of the process listing from now on (where the system allows it).
    std::memset(argv[3], 0, std::strlen(argv[3]));

    std::ostringstream log;
    log << db::Timestamp::now().toDmyHms() << " " << argv[4] << "/" << argv[5] << "\r\n";
    std::string logFolder;
    int status = 0;
    try {
        const char sep = platform::separator();
        const std::string ini = settingsFile();
        if (!platform::fileExists(ini))
            throw std::runtime_error("arquivo de configuração não encontrado: " + ini);
        const app::Settings s = app::Settings::read(ini);
        logFolder = s.pastaerro;
        if (s.pastaerro.empty()) throw std::runtime_error("\"pastaerro\" não configurada em " + ini);
        const app::DbSettings d = app::DbSettings::read(s.nomearquivo);
        const app::TransferArea area = app::transferArea(d.servidor, d.path, s.path, sep, s.pastarede);
        if (area.pastaTransfer.empty()) throw std::runtime_error("área de transferência não encontrada");

        transport::FtpSettings ftpSettings{
            argv[1], argv[2], passwordArg == "-" ? s.senhaftp : passwordArg, s.pastaftp, s.ftptls, s.ftpca};
        const std::string kit = transport::kitFromArgument(argv[4]);
        const transport::KitFolders folders(area.pastaTransfer, sep);
        transport::FtpClient ftp;
        // Each step is logged as it happens, so that an error later keeps what was already done.
        const transport::ReceiveResult r = transport::receivePackages(
            ftp, ftpSettings, folders, kit, argv[5], [&](const std::string& line) { log << line << "\r\n"; });

        std::string list;
        for (const auto& name : r.fetched)
            list += name + "\r\n";
        writeAtomically(app::withTrailingSeparator(s.pastaerro, sep) + transport::kBancosTxt, list);
        log << "concluído\r\n";
    } catch (const std::exception& e) {
        log << "erro: " << e.what() << "\r\n";
        std::cerr << "AtualizacaoDiaria: " << e.what() << '\n';
        status = 1;
    }
    if (!logFolder.empty()) {
        std::ofstream out(app::withTrailingSeparator(logFolder, platform::separator()) +
                              "AtualizacaoDiaria.log",
                          std::ios::binary | std::ios::trunc);
        out << log.str();
    }
    return status;
}
