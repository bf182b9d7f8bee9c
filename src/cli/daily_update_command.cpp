// The daily update from the command line, for an unattended run from a scheduler: the window's choices
// as options, the same driver, progress on stdout, messages on stderr, and at the end the lines the run
// wrote into the trip's closing notes.

#include "app/paths.h"
#include "app/settings.h"
#include "cli/cli.h"
#include "cli/cli_interaction.h"
#include "cli/options.h"
#include "intake/daily_update.h"
#include "intake/reprocess.h"
#include "platform/platform.h"

#include <ostream>

namespace cli {

namespace {

constexpr const char* kUsage = "uso: corvana daily-update --kit N --tipo 0|1|2 [--vencto dd/mm/aaaa]\n"
                               "  tipo 0: recebe e envia dados para o vendedor; 1: apenas recebe; 2: apenas envia\n";

std::string notasDaViagem(app::Central& central, int idAtualizaKit) {
    db::Value v = db::scalar(central.centralTx(), "select tx_fechamento from mov_atualiza_kit where id_atualiza_kit = :ID",
                             {{"ID", idAtualizaKit}});
    return v.isNull() ? std::string() : v.asText();
}

int dailyUpdate(Context& c) {
    std::map<std::string, std::string> o;
    if (!parseOptions(c.args, {"kit", "tipo", "vencto"}, o, c.err)) {
        c.err << kUsage;
        return 2;
    }
    const auto usageError = [&](const std::string& text) {
        c.err << text << '\n' << kUsage;
        return 2;
    };
    int kit = 0;
    if (!o.count("kit") || !parseKey(o["kit"], kit)) return usageError("informe o número do kit (--kit)");
    if (!o.count("tipo") || (o["tipo"] != "0" && o["tipo"] != "1" && o["tipo"] != "2"))
        return usageError("informe o tipo de processamento (--tipo 0, 1 ou 2)");

    intake::EntradaAtualizacaoDiaria e;
    e.tipo = std::stoi(o["tipo"]);
    e.vencimento = o.count("vencto") ? o["vencto"] : "";
    for (const auto& v : intake::viagensAbertas(c.central.centralTx()))
        if (v.noKit == kit) e.viagem = v;
    if (!e.viagem) {
        c.err << "o kit " << kit << " não tem viagem aberta\n";
        return 1;
    }

    ProgressInteraction ui(c.out, c.err);
    const app::Settings s = c.central.settings();
    intake::AmbienteAtualizacaoDiaria amb;
    amb.pastaPrograma = platform::executableFolder();
    amb.pastaUpdate = app::pastaUpdate(s.nomearquivo, c.central.separator());
    amb.pastaLog = platform::executableFolder();
    amb.esperaMaximaMs = s.esperarecepcao * 60 * 1000;

    const std::string antes = notasDaViagem(c.central, e.viagem->idAtualizaKit);
    intake::AtualizacaoDiaria driver(c.central, ui, amb);
    waitForTestBarrier();
    const intake::ResultadoAtualizacaoDiaria r = driver.processar(e);
    const std::string depois = notasDaViagem(c.central, e.viagem->idAtualizaKit);

    // The lines this run appended (the notes are only ever appended to).
    if (depois.size() > antes.size() && depois.compare(0, antes.size(), antes) == 0) {
        std::string novas = depois.substr(antes.size());
        if (!novas.empty() && novas.front() == '\r') novas.erase(0, 1);
        std::size_t start = 0;
        while (start <= novas.size()) {
            const std::size_t cr = novas.find('\r', start);
            c.out << "notas: " << novas.substr(start, cr == std::string::npos ? std::string::npos : cr - start)
                  << '\n';
            if (cr == std::string::npos) break;
            start = cr + 1;
        }
    }
    if (r.desfecho != intake::DesfechoAtualizacaoDiaria::Concluida) {
        if (!r.motivo.empty()) c.err << r.motivo << '\n';
        return 1;
    }
    return 0;
}

int reprocess(Context& c) {
    if (c.args.size() != 1) {
        c.err << "uso: corvana reprocess ARQUIVO.FDB\n";
        return 2;
    }
    CliInteraction ui(c.err);
    const intake::ResultadoReprocessamento r = intake::reprocessaArquivo(c.central, ui, c.args[0]);
    if (r.desfecho == intake::DesfechoReprocessamento::Sucesso) return 0;
    if (!r.motivo.empty()) c.err << r.motivo << '\n';
    return 1;
}

} // namespace

void registerDailyUpdateCommands() {
    registerCommand(Command{"reprocess", "reprocess ARQUIVO.FDB   importa de novo um banco recebido do kit", true,
                            reprocess});
    registerCommand(Command{"daily-update",
                            "daily-update --kit N --tipo 0|1|2 [--vencto dd/mm/aaaa]   atualização diária do kit",
                            true, dailyUpdate});
}

} // namespace cli
