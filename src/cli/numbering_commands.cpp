#include "cli/cli.h"
#include "numbering/consistency.h"

namespace cli {

void registerNumberingCommands() {
    registerCommand(
        Command{"check-numbering",
                "check-numbering       verifica inconsistências na tabela de numeração de documentos", true,
                [](Context& c) {
                    if (!c.args.empty()) {
                        c.err << "uso: corvana check-numbering\n";
                        return 2;
                    }
                    const auto achados = numbering::findInconsistencies(c.central.centralTx());
                    for (const auto& f : achados)
                        c.out << f.line << '\n';
                    if (achados.empty()) c.out << numbering::kNadaEncontrado << '\n';
                    return achados.empty() ? 0 : 1;
                }});
}

} // namespace cli
