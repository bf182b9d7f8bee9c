// The kits' status board on the command line, for a person or a monitoring program:
//   corvana status [--ftp] [--formato texto|json|csv]
// Exit status 0 when every kit is "OK", 3 when any needs "Atenção" and none has a "Problema", 4 when any
// has a "Problema" (1 failed, 2 usage, as every command).

#include "cli/cli.h"
#include "kitstatus/kit_status.h"
#include "kitstatus/output.h"

#include <ostream>

namespace cli {

namespace {

constexpr const char* kUsage = "uso: corvana status [--ftp] [--formato texto|json|csv]\n";

int status(Context& c) {
    const bool ftp = c.has("ftp");
    const std::string formato = c.has("formato") ? c.value("formato") : "texto";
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
    registerCommand(
        Command{"status",
                "status [--ftp] [--formato texto|json|csv]   painel dos kits (0 OK, 3 Atenção, 4 Problema)",
                true,
                status,
                {{"ftp", "", "consulta também o servidor FTP (pacotes e remessa final à espera)"},
                 {"formato", "texto|json|csv", "o formato da saída (texto quando não informado)"}},
                {},
                "Status de saída: 0 todos os kits \"OK\", 3 algum em \"Atenção\" e nenhum em \"Problema\", 4 "
                "algum em "
                "\"Problema\", 1 falhou, 2 linha de comando errada."});
}

} // namespace cli
