// Commands of the transport: packing files into a package and reading one back.

#include "cli/cli.h"
#include "transport/package.h"

#include <filesystem>
#include <ostream>

namespace cli {

void registerTransportCommands() {
    registerCommand(
        Command{"pack",
                "pack [--force] PACOTE ARQUIVOS  grava o pacote com os arquivos (sem login)",
                false,
                [](Context& c) {
                    namespace fs = std::filesystem;
                    // Indexing args assumes the positional PACOTE and files are present.
                    const std::vector<std::string>& args = c.args;
                    const bool replace = c.has("force");
                    const std::string& package = args[0];
                    const std::vector<std::string> files(args.begin() + 1, args.end());
                    std::error_code ec;
                    // The package would overwrite a file it is made of.
                    for (const auto& f : files)
                        if (fs::equivalent(package, f, ec)) {
                            c.err << "O pacote " << package
                                  << " é um dos arquivos a compactar; escolha outro nome.\n";
                            return 1;
                        }
                    // An existing package is replaced only with --force; this check comes after
                    // the self-inclusion check, so --force never allows overwriting an input.
                    if (fs::exists(package, ec) && !replace) {
                        c.err << "O arquivo " << package << " já existe; use --force para substituí-lo.\n";
                        return 1;
                    }
                    transport::Comprimir(package, files);
                    c.out << package << '\n';
                    return 0;
                },
                {{"force", "", "substitui um PACOTE que já existe"}},
                {"PACOTE", "ARQUIVO..."},
                "Um fluxo zlib (nível 9) no formato dos kits. Recusa um PACOTE que seja um dos arquivos."});
    registerCommand(Command{"unpack",
                            "unpack PACOTE PASTA   lê o pacote para PASTA/DATATRANSFER.FDB (sem login)",
                            false,
                            [](Context& c) {
                                // Decompresses the package into the folder. The output prints the
                                // path of the file it writes, adding the central separator only
                                // when the folder lacks a trailing one: with separator '/', "out"
                                // gives "out/DATATRANSFER.FDB".
                                transport::Descomprimir(c.args[0], c.args[1]);
                                std::string folder = c.args[1];
                                if (!folder.empty() && folder.back() != c.central.separator())
                                    folder += c.central.separator();
                                c.out << folder << "DATATRANSFER.FDB\n";
                                return 0;
                            },
                            {},
                            {"PACOTE", "PASTA"},
                            "Um pacote danificado é recusado e nada muda na pasta."});
}

} // namespace cli
