// The kits' status board on the command line, for a person or a monitoring program:
//   corvana status [--ftp] [--formato texto|json|csv]
// Exit status 0 when every kit is "OK", 3 when any needs "Atenção" and none has a "Problema", 4 when any
// has a "Problema" (1 failed, 2 usage, as every command).

#include "cli/cli.h"
#include "cli/options.h"
#include "kitstatus/kit_status.h"
#include "kitstatus/output.h"

#include <algorithm>
#include <ostream>

namespace cli {

namespace {

constexpr const char* kUsage = "uso: corvana status [--ftp] [--formato texto|json|csv]\n";

int status(Context& c) {
    std::vector<std::string> args = c.args;
    const auto flag = std::find(args.begin(), args.end(), "--ftp");
    const bool ftp = flag != args.end();
    if (ftp) args.erase(flag);
    std::map<std::string, std::string> o;
    if (!parseOptions(args, {"formato"}, o, c.err)) {
        c.err << kUsage;
        return 2;
    }
    const std::string formato = o.count("formato") ? o["formato"] : "texto";
    if (formato != "texto" && formato != "json" && formato != "csv") {
        c.err << "formato desconhecido: " << formato << '\n' << kUsage;
        return 2;
    }
    const kitstatus::EntradaStatus entrada = kitstatus::entradaDe(c.central, ftp);
    const std::vector<kitstatus::LinhaKit> linhas = kitstatus::statusDosKits(c.central.centralTx(), entrada);
    if (formato == "json")
        c.out << kitstatus::comoJson(linhas, ftp);
    else if (formato == "csv")
        c.out << kitstatus::comoCsv(linhas, ftp);
    else
        c.out << kitstatus::comoTexto(linhas, ftp);
    c.out.flush();
    return kitstatus::codigoSaida(linhas);
}

} // namespace

void registerStatusCommand() {
    registerCommand(Command{
        "status", "status [--ftp] [--formato texto|json|csv]   painel dos kits (0 OK, 3 Atenção, 4 Problema)",
        true, status});
}

} // namespace cli
