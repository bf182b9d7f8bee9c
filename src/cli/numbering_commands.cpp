/*
 * Registers two commands over the document numbering table. check-numbering prints each
 * inconsistency that numbering::findAllInconsistencies finds and exits 1 if there is any.
 * repair-numbering prints the repairs that numbering::propoeReparos proposes; with --apply it
 * writes them one by one through aplicaReparo in the central transaction and commits them
 * together. A dry run exits 0, while an applied run exits 1 unless every proposed repair was
 * written. Both commands exit 2 on a bad command line.
 */
#include "cli/cli.h"
#include "numbering/consistency.h"
#include "numbering/numbering_repair.h"

#include <ostream>

namespace cli {

namespace {

constexpr const char* kUsoReparo = "uso: corvana repair-numbering --dry-run|--apply\n";

int reparaNumeracao(Context& c) {
    // Exactly one of --dry-run and --apply is required: giving both or neither makes the two tests
    // equal.
    if (c.has("dry-run") == c.has("apply")) {
        c.err << kUsoReparo;
        return 2;
    }
    const bool aplicar = c.has("apply");
    db::Transaction& tx = c.central.centralTx();
    const auto reparos = numbering::propoeReparos(tx);
    if (reparos.empty()) {
        c.out << "Nenhuma correção necessária na tabela de numeração de documentos\n";
        return 0;
    }
    int feitos = 0;
    try {
        // Each repair line is flushed before it is applied, so the output shows which repair was
        // running if one throws. When aplicaReparo returns false, the repair is reported and not
        // counted.
        for (const auto& r : reparos) {
            // Each line is shown before it is written.
            c.out << (aplicar ? "corrigindo: " : "proposta: ") << r.linha << '\n' << std::flush;
            if (!aplicar) continue;
            if (numbering::aplicaReparo(tx, r))
                ++feitos;
            else
                c.out << "  não corrigida: a faixa mudou desde a verificação\n";
        }
        // Everything written commits at once, only after the loop. Any exception rolls back all of
        // it and is rethrown.
        if (aplicar) tx.commitRetaining();
    } catch (...) {
        tx.rollbackRetaining();
        throw;
    }
    if (!aplicar) {
        c.out << reparos.size() << " correção(ões) proposta(s); nada foi gravado (use --apply para gravar)\n";
        return 0;
    }
    c.out << feitos << " correção(ões) gravada(s)\n";
    // For example, 3 proposed and 2 written returns 1.
    return feitos == static_cast<int>(reparos.size()) ? 0 : 1;
}

} // namespace

void registerNumberingCommands() {
    registerCommand(
        Command{"check-numbering",
                "check-numbering       verifica inconsistências na tabela de numeração de documentos", true,
                [](Context& c) {
                    // The check takes no positional arguments.
                    if (!c.args.empty()) {
                        c.err << "uso: corvana check-numbering\n";
                        return 2;
                    }
                    const auto achados = numbering::findAllInconsistencies(c.central.centralTx());
                    for (const auto& f : achados)
                        c.out << f.line << '\n';
                    if (achados.empty()) c.out << numbering::kNadaEncontrado << '\n';
                    return achados.empty() ? 0 : 1;
                }});
    registerCommand(Command{"repair-numbering",
                            "repair-numbering --dry-run|--apply   corrige faixas emprestadas a viagens finalizadas e "
                            "números sem faixa",
                            true,
                            reparaNumeracao,
                            {{"dry-run", "", "mostra as correções, sem gravar nada"},
                             {"apply", "", "grava as correções, cada uma mostrada antes"}},
                            {},
                            "Propõe, e com --apply grava numa só transação, as correções do que fechamentos "
                            "interrompidos deixaram: faixas ainda emprestadas a viagens finalizadas (liberadas, "
                            "finalizadas ou cortadas após o último número com documento) e números sem faixa e "
                            "sem documento (registrados como faixa livre). Um número que um documento já usa "
                            "nunca é devolvido.",
                            {"corvana repair-numbering --dry-run|--apply"}});
}

} // namespace cli
