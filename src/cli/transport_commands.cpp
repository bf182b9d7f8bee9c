// Commands of the transport: packing files into a package and reading one back.

#include "cli/cli.h"
#include "transport/package.h"

#include <algorithm>
#include <filesystem>
#include <ostream>

namespace cli {

void registerTransportCommands() {
    registerCommand(
        Command{"pack", "pack [--force] PACOTE ARQUIVOS  grava o pacote com os arquivos (sem login)", false,
                [](Context& c) {
                    namespace fs = std::filesystem;
                    std::vector<std::string> args = c.args;
                    const auto force = std::find(args.begin(), args.end(), "--force");
                    const bool replace = force != args.end();
                    if (replace) args.erase(force);
                    if (args.size() < 2) {
                        c.err << "uso: corvana pack [--force] PACOTE ARQUIVO...\n";
                        return 2;
                    }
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
                    if (fs::exists(package, ec) && !replace) {
                        c.err << "O arquivo " << package << " já existe; use --force para substituí-lo.\n";
                        return 1;
                    }
                    transport::Comprimir(package, files);
                    c.out << package << '\n';
                    return 0;
                }});
    registerCommand(Command{"unpack",
                            "unpack PACOTE PASTA   lê o pacote para PASTA/DATATRANSFER.FDB (sem login)",
                            false, [](Context& c) {
                                if (c.args.size() != 2) {
                                    c.err << "uso: corvana unpack PACOTE PASTA\n";
                                    return 2;
                                }
                                transport::Descomprimir(c.args[0], c.args[1]);
                                std::string folder = c.args[1];
                                if (!folder.empty() && folder.back() != c.central.separator())
                                    folder += c.central.separator();
                                c.out << folder << "DATATRANSFER.FDB\n";
                                return 0;
                            }});
}

} // namespace cli
