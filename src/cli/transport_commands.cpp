// Commands of the transport: packing files into a package and reading one back.

#include "cli/cli.h"
#include "transport/package.h"

#include <ostream>

namespace cli {

void registerTransportCommands() {
    registerCommand(Command{"pack", "pack PACOTE ARQUIVOS  grava o pacote com os arquivos (sem login)", false,
                            [](Context& c) {
                                if (c.args.size() < 2) {
                                    c.err << "uso: corvana pack PACOTE ARQUIVO...\n";
                                    return 2;
                                }
                                const std::vector<std::string> files(c.args.begin() + 1, c.args.end());
                                transport::Comprimir(c.args[0], files);
                                c.out << c.args[0] << '\n';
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
