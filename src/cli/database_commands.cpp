// The central database's own needs from the command line: the indexes the program's queries use.

#include "cli/cli.h"
#include "maint/central_indexes.h"

#include <ostream>

namespace cli {

namespace {

// Without --apply this only reports the missing indexes and returns 1 when any is missing, so a
// script can test the result. With --apply it asks maint::criaIndicesFaltando to create them and
// returns 1 only when at least one creation came back with an error.
int verificaBanco(Context& c) {
    db::Connection& conexao = c.central.central();
    if (!c.has("apply")) {
        const auto faltando = maint::indicesFaltando(conexao);
        for (const auto& i : faltando)
            c.out << "falta: " << i.comando() << '\n';
        if (faltando.empty()) c.out << "Nenhum índice faltando no banco de dados\n";
        return faltando.empty() ? 0 : 1;
    }
    int falhas = 0;
    const auto criados = maint::criaIndicesFaltando(conexao);
    // Each result carries the index and, when creation failed, the reason, which is printed under
    // the command so the failure can be diagnosed.
    for (const auto& r : criados) {
        if (r.erro) {
            ++falhas;
            c.out << "não criado: " << r.indice.comando() << "\n  " << *r.erro << '\n';
        } else {
            c.out << "criado: " << r.indice.comando() << '\n';
        }
    }
    // An empty creation result means nothing was missing, so the same message as the check mode is
    // printed.
    if (criados.empty()) c.out << "Nenhum índice faltando no banco de dados\n";
    return falhas ? 1 : 0;
}

} // namespace

void registerDatabaseCommands() {
    registerCommand(Command{"db-check",
                            "db-check [--apply]    lista (e com --apply cria) os índices que as consultas do "
                            "programa precisam no banco central",
                            true, verificaBanco, {{"apply", "", "cria os índices que faltam"}}, {},
                            "Sem --apply lista os índices que faltam (status 1 quando falta algum); com --apply os "
                            "cria, cada um num commit; um que o banco recusa (sem permissão) é informado com o "
                            "motivo e o programa segue funcionando sem ele."});
}

} // namespace cli
