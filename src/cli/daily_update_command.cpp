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
#include "kitprep/preflight.h"
#include "platform/platform.h"
#include "transport/kit_folders.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <ostream>

namespace fs = std::filesystem;

namespace cli {

namespace {

constexpr const char* kUsage = "uso: corvana daily-update --kit N --tipo 0|1|2 [--vencto dd/mm/aaaa|+DIAS]\n"
                               "     corvana daily-update --todos [--tipo 0|1] [--vencto dd/mm/aaaa|+DIAS]\n";
constexpr const char* kDescricao =
    "tipo 0: recebe e envia dados para o vendedor; 1: apenas recebe; 2: apenas envia\n"
    "--todos: cada kit com viagem aberta, em ordem de kit (tipo 1 quando não informado)\n"
    "--vencto +DIAS: o vencimento dos boletos DIAS dias depois de hoje\n";

std::string notasDaViagem(app::Central& central, int idAtualizaKit) {
    db::Value v = db::scalar(central.centralTx(),
                             "select tx_fechamento from mov_atualiza_kit where id_atualiza_kit = :ID",
                             {{"ID", idAtualizaKit}});
    return v.isNull() ? std::string() : v.asText();
}

// The progress of one kit's run, with the warnings and errors it showed kept for its summary line.
class KitInteraction : public ProgressInteraction {
public:
    using ProgressInteraction::ProgressInteraction;
    void message(app::MessageKind kind, const std::string& title, const std::string& text) override {
        if (kind == app::MessageKind::Error || kind == app::MessageKind::Warning) avisos.push_back(text);
        ProgressInteraction::message(kind, title, text);
    }
    std::vector<std::string> avisos;
};

// Files in the kit's "erros" folders (daily and final).
int arquivosEmErros(app::Central& central, int kit) {
    const transport::KitFolders pastas = transport::KitFolders::of(central);
    int n = 0;
    for (const char* troca : {transport::kAtualizacaoVendedor, transport::kRemessaVendedor}) {
        std::error_code ec;
        const std::string erros =
            pastas.join(pastas.exchangeFolder(std::to_string(kit), troca), transport::kErros);
        for (fs::directory_iterator it(erros, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
            ++n;
    }
    return n;
}

struct DesfechoKit {
    bool ok = false;
    bool concluida = false; // the driver ended normally (a rejected package may still have been filed)
    bool falhou = false;    // ...but something of it failed: records not taken in
    std::string motivo;
};

// One kit's daily update, as the window runs it, printing the lines the run wrote into the closing notes.
DesfechoKit atualizaKit(Context& c, const intake::ViagemAberta& viagem, int tipo,
                        const std::string& vencimento) {
    intake::EntradaAtualizacaoDiaria e;
    e.tipo = tipo;
    e.vencimento = vencimento;
    e.viagem = viagem;

    KitInteraction ui(c.out, c.err);
    const app::Settings s = c.central.settings();
    intake::AmbienteAtualizacaoDiaria amb;
    amb.pastaPrograma = platform::executableFolder();
    amb.pastaUpdate = app::pastaUpdate(s.nomearquivo, c.central.separator());
    // "LogErros.txt" where the window writes it: the user's data folder.
    amb.pastaLog = kitprep::pastaLogErros(platform::executableFolder());
    amb.esperaMaximaMs = s.esperarecepcao * 60 * 1000;

    const int errosAntes = arquivosEmErros(c.central, viagem.noKit);
    const std::string antes = notasDaViagem(c.central, viagem.idAtualizaKit);
    intake::AtualizacaoDiaria driver(c.central, ui, amb);
    waitForTestBarrier();
    const intake::ResultadoAtualizacaoDiaria r = driver.processar(e);
    const std::string depois = notasDaViagem(c.central, viagem.idAtualizaKit);

    // The lines this run appended (the notes are only ever appended to).
    if (depois.size() > antes.size() && depois.compare(0, antes.size(), antes) == 0) {
        std::string novas = depois.substr(antes.size());
        if (!novas.empty() && novas.front() == '\r') novas.erase(0, 1);
        std::size_t start = 0;
        while (start <= novas.size()) {
            const std::size_t cr = novas.find('\r', start);
            c.out << "notas: "
                  << novas.substr(start, cr == std::string::npos ? std::string::npos : cr - start) << '\n';
            if (cr == std::string::npos) break;
            start = cr + 1;
        }
    }
    DesfechoKit d;
    if (r.desfecho != intake::DesfechoAtualizacaoDiaria::Concluida) {
        if (!r.motivo.empty()) c.err << r.motivo << '\n';
        d.motivo = !r.motivo.empty()    ? r.motivo
                   : !ui.avisos.empty() ? ui.avisos.front()
                                        : "atualização não concluída";
        return d;
    }
    d.concluida = true;
    if (!r.logErros.empty()) c.out << "LogErros: " << r.logErros << '\n';
    // Records of the kit not taken in, or a daily package not generated or not sent: the run went on, and
    // failed.
    if (!r.recusas.empty() || !r.falhaPacote.empty()) {
        d.falhou = true;
        d.motivo = !r.recusas.empty() ? r.motivo : r.falhaPacote;
        if (!r.recusas.empty()) c.err << r.motivo << '\n';
        if (!r.falhaPacote.empty()) c.err << r.falhaPacote << '\n';
        return d;
    }
    // A package rejected into "erros" is a failure of the kit's update, even though the run went on.
    const int novos = arquivosEmErros(c.central, viagem.noKit) - errosAntes;
    if (novos > 0) {
        d.motivo = !ui.avisos.empty() ? ui.avisos.front()
                                      : std::to_string(novos) + " arquivo(s) recusado(s) na pasta erros";
        return d;
    }
    d.ok = true;
    d.motivo = r.recebido     ? "dados recebidos"
               : r.encontrado ? "concluída"
                              : "nenhuma atualização do vendedor";
    return d;
}

// "+N": the date N days from today; anything else as it was given.
std::string vencimentoDe(const std::string& v) {
    if (v.size() > 1 && v.front() == '+') {
        int dias = 0;
        if (parseKey(v.substr(1), dias)) return db::Date::fromDays(db::Date::today().toDays() + dias).toDmy();
    }
    return v;
}

// Every kit with an open trip, one after the other; a failed kit does not stop the others.
int todos(Context& c, int tipo, const std::string& vencimento) {
    std::vector<intake::ViagemAberta> viagens = intake::viagensAbertas(c.central.centralTx());
    std::stable_sort(viagens.begin(), viagens.end(),
                     [](const intake::ViagemAberta& a, const intake::ViagemAberta& b) {
                         return a.noKit != b.noKit ? a.noKit < b.noKit : a.idAtualizaKit < b.idAtualizaKit;
                     });
    if (viagens.empty()) {
        c.out << "nenhuma viagem aberta\n";
        return 0;
    }
    std::vector<std::pair<const intake::ViagemAberta*, DesfechoKit>> resumo;
    for (const intake::ViagemAberta& v : viagens) {
        c.out << "== Kit " << v.noKit << " (viagem " << v.idAtualizaKit << ") ==\n";
        c.out.flush();
        DesfechoKit d;
        try {
            d = atualizaKit(c, v, tipo, vencimento);
        } catch (const std::exception& ex) {
            // An error no step handled: reported, undone to the last commit, and the next kit runs.
            d.motivo = std::string("erro: ") + ex.what();
            c.err << "Kit " << v.noKit << ": " << d.motivo << '\n';
            try {
                c.central.centralTx().rollbackRetaining();
            } catch (const std::exception&) {
            }
        }
        resumo.emplace_back(&v, d);
    }
    int falhas = 0;
    c.out << "resumo:\n";
    for (const auto& [v, d] : resumo) {
        c.out << "Kit " << v->noKit << " (viagem " << v->idAtualizaKit << "): " << (d.ok ? "OK" : "FALHOU")
              << " - " << d.motivo << '\n';
        if (!d.ok) ++falhas;
    }
    c.out << resumo.size() - falhas << " de " << resumo.size() << " kit(s) atualizado(s)\n";
    return falhas ? 1 : 0;
}

int dailyUpdate(Context& c) {
    const bool todosOsKits = c.has("todos");
    std::map<std::string, std::string> o = c.options;
    const auto usageError = [&](const std::string& text) {
        c.err << text << '\n' << kUsage;
        return 2;
    };
    const std::string vencimento = o.count("vencto") ? vencimentoDe(o["vencto"]) : "";
    if (todosOsKits) {
        if (o.count("kit")) return usageError("--todos não aceita --kit");
        if (o.count("tipo") && o["tipo"] != "0" && o["tipo"] != "1")
            return usageError("informe o tipo de processamento (--tipo 0 ou 1)");
        return todos(c, o.count("tipo") ? std::stoi(o["tipo"]) : intake::ApenasRecebe, vencimento);
    }
    int kit = 0;
    if (!o.count("kit") || !parseKey(o["kit"], kit)) return usageError("informe o número do kit (--kit)");
    if (!o.count("tipo") || (o["tipo"] != "0" && o["tipo"] != "1" && o["tipo"] != "2"))
        return usageError("informe o tipo de processamento (--tipo 0, 1 ou 2)");

    std::optional<intake::ViagemAberta> viagem;
    for (const auto& v : intake::viagensAbertas(c.central.centralTx()))
        if (v.noKit == kit) viagem = v;
    if (!viagem) {
        c.err << "o kit " << kit << " não tem viagem aberta\n";
        return 1;
    }
    // One kit: the exit status of the driver's outcome, as the window sees it.
    const DesfechoKit d = atualizaKit(c, *viagem, std::stoi(o["tipo"]), vencimento);
    return d.concluida && !d.falhou ? 0 : 1;
}

int reprocess(Context& c) {
    CliInteraction ui(c.err);
    waitForTestBarrier();
    const intake::ResultadoReprocessamento r = intake::reprocessaArquivo(c.central, ui, c.args[0]);
    if (r.desfecho == intake::DesfechoReprocessamento::Sucesso) return 0;
    if (!r.motivo.empty()) c.err << r.motivo << '\n';
    return 1;
}

} // namespace

void registerDailyUpdateCommands() {
    registerCommand(Command{"reprocess",
                            "reprocess ARQUIVO.FDB   importa de novo um banco recebido do kit",
                            true,
                            reprocess,
                            {},
                            {"ARQUIVO.FDB"},
                            "Como a janela \"Reprocessar Arquivo\": a viagem vem do arquivo, documentos já "
                            "importados não entram de novo e o arquivo ganha a chave da viagem na frente."});
    registerCommand(Command{"daily-update",
                            "daily-update --kit N --tipo 0|1|2 [--vencto dd/mm/aaaa|+DIAS] | --todos [--tipo "
                            "0|1]   atualização diária",
                            true,
                            dailyUpdate,
                            {{"kit", "N", "o número do kit"},
                             {"tipo", "0|1|2", "0 recebe e envia, 1 apenas recebe, 2 apenas envia"},
                             {"todos", "", "cada kit com viagem aberta, em ordem de kit"},
                             {"vencto", "dd/mm/aaaa|+DIAS", "o vencimento dos boletos (tipos 0 e 2)"}},
                            {},
                            kDescricao,
                            {"corvana daily-update --kit N --tipo 0|1|2 [--vencto dd/mm/aaaa|+DIAS]",
                             "corvana daily-update --todos [--tipo 0|1] [--vencto dd/mm/aaaa|+DIAS]"}});
}

} // namespace cli
