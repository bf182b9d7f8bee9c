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
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace cli {

namespace {

constexpr const char* kUsage = "uso: corvana daily-update --kit N --tipo 0|1|2 [--vencto dd/mm/aaaa|+DIAS]\n"
                               "     corvana daily-update --todos [--tipo 0|1] [--vencto dd/mm/aaaa|+DIAS] [--paralelo N] [--horarios]\n";
constexpr const char* kDescricao =
    "tipo 0: recebe e envia dados para o vendedor; 1: apenas recebe; 2: apenas envia\n"
    "--todos: cada kit com viagem aberta, em ordem de kit (tipo 1 quando não informado); --paralelo N kits\n"
    "ao mesmo tempo: enquanto o pacote diário de um kit é gerado e enviado, o próximo já recebe; as linhas\n"
    "de cada kit saem juntas, em ordem de kit\n"
    "--vencto +DIAS: o vencimento dos boletos DIAS dias depois de hoje\n";

// Kits of `--todos` updated at the same time when not told, and at most.
constexpr int kParaleloPadrao = 2;
constexpr int kParaleloMaximo = 4;

std::string notasDaViagem(app::Central& central, int idAtualizaKit) {
    db::Value v = db::scalar(central.centralTx(),
                             "select tx_fechamento from mov_atualiza_kit where id_atualiza_kit = :ID",
                             {{"ID", idAtualizaKit}});
    return v.isNull() ? std::string() : v.asText();
}

// The progress of one kit's run, with the warnings and errors it showed kept for its summary line.
class KitInteraction : public ProgressInteraction {
public:
    KitInteraction(std::ostream& out, std::ostream& err) : ProgressInteraction(out, err), err_(err) {}
    void message(app::MessageKind kind, const std::string& title, const std::string& text) override {
        if (kind == app::MessageKind::Error || kind == app::MessageKind::Warning) avisos.push_back(text);
        ProgressInteraction::message(kind, title, text);
    }
    // The error log of a daily package refused by its checks, shown in the kit's own lines: the file is
    // the next refused kit's as soon as that one is checked.
    void openTextFile(const std::string& path) override {
        ProgressInteraction::openTextFile(path);
        std::ifstream f(path, std::ios::binary);
        for (std::string linha; std::getline(f, linha);) {
            if (!linha.empty() && linha.back() == '\r') linha.pop_back();
            err_ << "  " << linha << '\n';
        }
    }
    std::vector<std::string> avisos;

private:
    std::ostream& err_;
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

// Where one kit's run works and writes: the central it runs on, its output and, when kits run side by
// side, the workstation's turn (see AmbienteAtualizacaoDiaria::vez).
struct Pista {
    app::Central& central;
    std::ostream& out;
    std::ostream& err;
    std::mutex* vez = nullptr;
};

// One kit's daily update, as the window runs it, printing the lines the run wrote into the closing notes.
DesfechoKit atualizaKit(const Pista& p, const intake::ViagemAberta& viagem, int tipo,
                        const std::string& vencimento) {
    intake::EntradaAtualizacaoDiaria e;
    e.tipo = tipo;
    e.vencimento = vencimento;
    e.viagem = viagem;

    app::Central& central = p.central;
    KitInteraction ui(p.out, p.err);
    const app::Settings s = central.settings();
    intake::AmbienteAtualizacaoDiaria amb;
    amb.pastaPrograma = platform::executableFolder();
    amb.pastaUpdate = app::pastaUpdate(s.nomearquivo, central.separator());
    // "LogErros.txt" where the window writes it: the user's data folder.
    amb.pastaLog = kitprep::pastaLogErros(platform::executableFolder());
    amb.esperaMaximaMs = s.esperarecepcao * 60 * 1000;
    amb.vez = p.vez;

    const int errosAntes = arquivosEmErros(central, viagem.noKit);
    const std::string antes = notasDaViagem(central, viagem.idAtualizaKit);
    intake::AtualizacaoDiaria driver(central, ui, amb);
    waitForTestBarrier();
    const intake::ResultadoAtualizacaoDiaria r = driver.processar(e);
    const std::string depois = notasDaViagem(central, viagem.idAtualizaKit);

    // The lines this run appended (the notes are only ever appended to).
    if (depois.size() > antes.size() && depois.compare(0, antes.size(), antes) == 0) {
        std::string novas = depois.substr(antes.size());
        if (!novas.empty() && novas.front() == '\r') novas.erase(0, 1);
        std::size_t start = 0;
        while (start <= novas.size()) {
            const std::size_t cr = novas.find('\r', start);
            p.out << "notas: "
                  << novas.substr(start, cr == std::string::npos ? std::string::npos : cr - start) << '\n';
            if (cr == std::string::npos) break;
            start = cr + 1;
        }
    }
    DesfechoKit d;
    if (r.desfecho != intake::DesfechoAtualizacaoDiaria::Concluida) {
        if (!r.motivo.empty()) p.err << r.motivo << '\n';
        d.motivo = !r.motivo.empty()    ? r.motivo
                   : !ui.avisos.empty() ? ui.avisos.front()
                                        : "atualização não concluída";
        return d;
    }
    d.concluida = true;
    if (!r.logErros.empty()) p.out << "LogErros: " << r.logErros << '\n';
    // Records of the kit not taken in, or a daily package not generated or not sent: the run went on, and
    // failed.
    if (!r.recusas.empty() || !r.falhaPacote.empty()) {
        d.falhou = true;
        d.motivo = !r.recusas.empty() ? r.motivo : r.falhaPacote;
        if (!r.recusas.empty()) p.err << r.motivo << '\n';
        if (!r.falhaPacote.empty()) p.err << r.falhaPacote << '\n';
        return d;
    }
    // A package rejected into "erros" is a failure of the kit's update, even though the run went on.
    const int novos = arquivosEmErros(central, viagem.noKit) - errosAntes;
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

// The lines written to a stream, each after the time of day it was written ("hh:mm:ss,mmm "): kits
// updated side by side are printed a kit at a time, and a log still shows when each step ran.
class ComHorario : public std::streambuf {
public:
    explicit ComHorario(std::ostream& destino) : destino_(destino) {}

protected:
    int overflow(int c) override {
        if (c == traits_type::eof()) return traits_type::not_eof(c);
        if (inicioDeLinha_) destino_ << horaAgora() << ' ';
        destino_.put(static_cast<char>(c));
        inicioDeLinha_ = c == '\n';
        return c;
    }
    int sync() override {
        destino_.flush();
        return 0;
    }

private:
    static std::string horaAgora() {
        const db::Time agora = db::Time::now();
        char milesimos[16];
        std::snprintf(milesimos, sizeof milesimos, ",%03d", agora.fraction / 10);
        return agora.toHms() + milesimos;
    }
    std::ostream& destino_;
    bool inicioDeLinha_ = true;
};

// One kit of `--todos`, run on a pista: its header, its run, an error no step handled.
DesfechoKit atualizaDaLista(const Pista& p, const intake::ViagemAberta& v, int tipo,
                            const std::string& vencimento) {
    p.out << "== Kit " << v.noKit << " (viagem " << v.idAtualizaKit << ") ==\n";
    p.out.flush();
    try {
        return atualizaKit(p, v, tipo, vencimento);
    } catch (const std::exception& ex) {
        // Reported, undone to the last commit, and the next kit runs.
        DesfechoKit d;
        d.motivo = std::string("erro: ") + ex.what();
        p.err << "Kit " << v.noKit << ": " << d.motivo << '\n';
        try {
            p.central.centralTx().rollbackRetaining();
        } catch (const std::exception&) {
        }
        return d;
    }
}

// A central of its own for a pista, connected and logged in as the command's user; what the central
// itself says goes to the kit the pista runs (`mensagens` follows the kit's error stream).
struct CentralDaPista {
    std::ostream mensagens{nullptr};
    CliInteraction ui{mensagens};
    std::unique_ptr<app::Central> central;
};

// Null, after its reason on the command's error stream, when it cannot connect: the other pistas take
// its kits.
std::unique_ptr<CentralDaPista> abrePista(Context& c) {
    auto p = std::make_unique<CentralDaPista>();
    std::ostringstream motivo;
    p->mensagens.rdbuf(motivo.rdbuf());
    p->central = std::make_unique<app::Central>(p->ui, c.central.settingsFile(), c.central.separator());
    if (!p->central->ConectaBanco() || !p->central->Pc_ConectaBanco()) {
        c.err << "uma conexão a mais para atualizar kits ao mesmo tempo não abriu; os kits seguem nas outras: "
              << motivo.str() << '\n';
        return nullptr;
    }
    p->mensagens.rdbuf(nullptr);
    p->central->session() = c.central.session();
    // The empty template is copied for every daily package: nobody keeps it attached meanwhile.
    p->central->templateConnection().close();
    return p;
}

// The kits of the list `paralelo` at a time, each pista on a central of its own. Each kit's lines are
// kept and printed whole, in kit order, as soon as it and the kits before it have ended; while one kit's
// daily package is built and sent, the next kit receives and is taken in.
std::vector<DesfechoKit> atualizaLadoALado(Context& c, const std::vector<intake::ViagemAberta>& viagens,
                                           int tipo, const std::string& vencimento, int paralelo,
                                           bool horarios) {
    struct Saida {
        std::string out, err;
        bool pronta = false;
    };
    std::vector<Saida> saidas(viagens.size());
    std::vector<DesfechoKit> desfechos(viagens.size());
    std::mutex guarda;
    std::condition_variable mudou;
    std::mutex vez;
    std::atomic<std::size_t> proximo{0};

    std::vector<std::unique_ptr<CentralDaPista>> centrais;
    for (int i = 0; i < paralelo && static_cast<std::size_t>(i) < viagens.size(); ++i)
        if (auto p = abrePista(c)) centrais.push_back(std::move(p));
    if (centrais.empty()) return {};
    c.central.templateConnection().close();

    std::vector<std::thread> pistas;
    for (auto& propria : centrais)
        pistas.emplace_back([&, pista = propria.get()] {
            for (std::size_t i = proximo++; i < viagens.size(); i = proximo++) {
                std::ostringstream out, err;
                ComHorario carimbo(out);
                std::ostream comHorario(&carimbo);
                pista->mensagens.rdbuf(err.rdbuf());
                const Pista p{*pista->central, horarios ? comHorario : out, err, &vez};
                DesfechoKit d = atualizaDaLista(p, viagens[i], tipo, vencimento);
                p.out.flush();
                pista->mensagens.rdbuf(nullptr);
                const std::lock_guard<std::mutex> l(guarda);
                desfechos[i] = std::move(d);
                saidas[i] = {out.str(), err.str(), true};
                mudou.notify_all();
            }
        });
    for (std::size_t i = 0; i < viagens.size(); ++i) {
        std::unique_lock<std::mutex> l(guarda);
        mudou.wait(l, [&] { return saidas[i].pronta; });
        c.out << saidas[i].out << std::flush;
        c.err << saidas[i].err << std::flush;
        saidas[i] = {};
        saidas[i].pronta = true;
    }
    for (std::thread& t : pistas)
        t.join();
    return desfechos;
}

// Every kit with an open trip; a failed kit does not stop the others.
int todos(Context& c, int tipo, const std::string& vencimento, int paralelo, bool horarios) {
    std::vector<intake::ViagemAberta> viagens = intake::viagensAbertas(c.central.centralTx());
    std::stable_sort(viagens.begin(), viagens.end(),
                     [](const intake::ViagemAberta& a, const intake::ViagemAberta& b) {
                         return a.noKit != b.noKit ? a.noKit < b.noKit : a.idAtualizaKit < b.idAtualizaKit;
                     });
    if (viagens.empty()) {
        c.out << "nenhuma viagem aberta\n";
        return 0;
    }
    std::vector<DesfechoKit> desfechos;
    if (paralelo > 1 && viagens.size() > 1)
        desfechos = atualizaLadoALado(c, viagens, tipo, vencimento, paralelo, horarios);
    if (desfechos.empty()) {
        // One after the other, each kit's lines as they come.
        ComHorario carimbo(c.out);
        std::ostream comHorario(&carimbo);
        const Pista p{c.central, horarios ? comHorario : c.out, c.err};
        for (const intake::ViagemAberta& v : viagens) {
            desfechos.push_back(atualizaDaLista(p, v, tipo, vencimento));
            p.out.flush();
        }
    }
    int falhas = 0;
    c.out << "resumo:\n";
    for (std::size_t i = 0; i < viagens.size(); ++i) {
        const DesfechoKit& d = desfechos[i];
        c.out << "Kit " << viagens[i].noKit << " (viagem " << viagens[i].idAtualizaKit
              << "): " << (d.ok ? "OK" : "FALHOU") << " - " << d.motivo << '\n';
        if (!d.ok) ++falhas;
    }
    c.out << viagens.size() - falhas << " de " << viagens.size() << " kit(s) atualizado(s)\n";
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
        int paralelo = kParaleloPadrao;
        if (o.count("paralelo") && (!parseKey(o["paralelo"], paralelo) || paralelo < 1 || paralelo > kParaleloMaximo))
            return usageError("--paralelo: de 1 a " + std::to_string(kParaleloMaximo) + " kits ao mesmo tempo");
        return todos(c, o.count("tipo") ? std::stoi(o["tipo"]) : intake::ApenasRecebe, vencimento, paralelo,
                     c.has("horarios"));
    }
    if (o.count("paralelo") || c.has("horarios")) return usageError("--paralelo e --horarios são de --todos");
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
    const DesfechoKit d = atualizaKit(Pista{c.central, c.out, c.err}, *viagem, std::stoi(o["tipo"]), vencimento);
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
                             {"vencto", "dd/mm/aaaa|+DIAS", "o vencimento dos boletos (tipos 0 e 2)"},
                             {"paralelo", "N", "com --todos: kits atualizados ao mesmo tempo (1 a 4; padrão 2)"},
                             {"horarios", "", "com --todos: cada linha dos kits precedida da hora em que foi escrita"}},
                            {},
                            kDescricao,
                            {"corvana daily-update --kit N --tipo 0|1|2 [--vencto dd/mm/aaaa|+DIAS]",
                             "corvana daily-update --todos [--tipo 0|1] [--vencto dd/mm/aaaa|+DIAS] [--paralelo N] "
                             "[--horarios]"}});
}

} // namespace cli
