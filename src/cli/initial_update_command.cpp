// The initial update from the command line: the window's fields as options, the same driver, messages on
// stderr and progress on stdout; and the list of a company's free number ranges to choose from.

#include "app/paths.h"
#include "cli/cli.h"
#include "cli/cli_interaction.h"
#include "cli/options.h"
#include "forms/config_gerais.h"
#include "kitprep/initial_package_repair.h"
#include "kitprep/initial_update.h"
#include "kitprep/preflight.h"
#include "platform/platform.h"
#include "transport/kit_folders.h"

#include <map>
#include <ostream>
#include <set>

namespace cli {

namespace {

// Printed after the text of every usage error, followed by kDescricao.
constexpr const char* kUsage =
    "uso: corvana prepare-kit --empresa ID --vendedor ID [--ajudante ID] --regiao ID --kit N\n"
    "                         [--placa XXX9999] [--uf UF] --vencto dd/mm/aaaa\n"
    "                         --faixas-nf ID,ID --faixas-pedido ID,ID [--log PASTA]\n";
constexpr const char* kDescricao =
    "Sem --placa e --uf vale o veículo gravado no vendedor; as faixas livres: corvana "
    "free-ranges --empresa ID.";

// Splits a comma-separated list and parses each trimmed piece with parseKey. Any bad piece makes
// it return false, including the empty piece of "1,,2" or of a trailing comma, and the keys before
// it stay pushed. For the last piece comma is npos, so comma - start is huge and substr simply
// takes the rest. For example, "3, 7" yields 3 and 7.
bool parseKeys(const std::string& text, std::vector<int>& out) {
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        int key = 0;
        if (!parseKey(app::trimmed(text.substr(start, comma - start)), key)) return false;
        out.push_back(key);
        if (comma == std::string::npos) return true;
        start = comma + 1;
    }
}

// Linear search on the item's id member, so it works for any list of items that have an id.
template <typename List> bool listed(const List& list, int id) {
    for (const auto& item : list)
        if (item.id == id) return true;
    return false;
}

// Ticks the ranges named on the command line in a list of free ranges.
bool tick(kitprep::FaixaList& list, const std::vector<int>& ids, const char* kind, std::ostream& err) {
    // Every id must match at least one row, and a duplicated row id ticks all its rows. The first
    // id with no match prints a message and returns false, leaving the rows of the ids before it
    // ticked.
    for (int id : ids) {
        bool found = false;
        for (int i = 0; i < list.rowCount(); ++i)
            if (list.row(i).id == id) {
                list.setSelecionado(i, true);
                found = true;
            }
        if (!found) {
            err << "a faixa " << id << " não está entre as faixas de " << kind << " livres da empresa\n";
            return false;
        }
    }
    return true;
}

// Works on a local copy of the options, so operator[] lookups cannot change c.options.
int prepareKit(Context& c) {
    std::map<std::string, std::string> o = c.options;
    db::Transaction& tx = c.central.centralTx();
    // Every option error goes through here: the message, then the usage and the description, and
    // exit status 2.
    const auto usageError = [&](const std::string& text) {
        c.err << text << '\n' << kUsage << kDescricao << '\n';
        return 2;
    };

    // The choosers only offer the rows of their lists: an option names one of them or nothing.
    kitprep::EntradaAtualizacaoInicial e;
    // Reused as the parse target of each key option in turn.
    int id = 0;
    if (o.count("empresa")) {
        if (!parseKey(o["empresa"], id)) return usageError("empresa inválida: " + o["empresa"]);
        // The key is accepted only if it appears in listaEmpresas, which also supplies the CNPJ
        // stored in the entry.
        for (const auto& emp : kitprep::listaEmpresas(tx))
            if (emp.id == id) {
                e.idEmpresa = id;
                e.cnpjEmpresa = emp.cnpj;
            }
        if (!e.idEmpresa)
            return usageError("a empresa " + o["empresa"] + " não é uma empresa com regime tributário");
    }
    const auto sellers = kitprep::listaVendedores(tx);
    // The seller and the helper are both checked against the same list of active sellers, and the
    // conditional picks which field gets the id.
    for (const char* role : {"vendedor", "ajudante"}) {
        if (!o.count(role)) continue;
        if (!parseKey(o[role], id) || !listed(sellers, id))
            return usageError(std::string(role) + " " + o[role] + " não é um vendedor ativo");
        (std::string(role) == "vendedor" ? e.idVendedor : e.idAjudante) = id;
    }
    if (o.count("regiao")) {
        if (!parseKey(o["regiao"], id) || !listed(kitprep::listaRegioes(tx), id))
            return usageError("região inexistente: " + o["regiao"]);
        e.idRegiao = id;
        // The region's client count is taken here and stored in the entry with its id.
        e.clientes = kitprep::contaClientesRegiao(tx, id);
    }
    if (o.count("kit")) {
        if (o["kit"].find_first_not_of("0123456789") != std::string::npos)
            return usageError("o número do kit aceita apenas dígitos: " + o["kit"]);
        e.noKit = o["kit"];
    }
    kitprep::Veiculo stored;
    // The stored vehicle is read only when a seller was given. Plate and UF fall back to it
    // separately, so --placa alone still keeps the stored UF.
    if (e.idVendedor) stored = kitprep::lerVeiculoVendedor(tx, *e.idVendedor);
    e.placa = o.count("placa") ? o["placa"] : stored.placa;
    e.ufPlaca = o.count("uf") ? app::toUpper(o["uf"]) : stored.uf;
    // Only a UF given on the command line is checked against listaEstados, and it is compared in
    // upper case. A UF taken from the stored vehicle is not checked.
    if (o.count("uf")) {
        bool known = false;
        for (const auto& uf : kitprep::listaEstados(tx))
            known = known || uf == e.ufPlaca;
        if (!known) return usageError("UF inexistente: " + o["uf"]);
    }
    if (o.count("vencto")) {
        db::Date d;
        // Both the dd/mm/aaaa parse and valid() must succeed for the date to be accepted.
        if (!db::Date::parseDmy(o["vencto"], d) || !d.valid())
            return usageError("data inválida: " + o["vencto"]);
        e.vencimento = d;
    }
    std::vector<int> nfs, pedidos;
    // The range lists are only parsed here; they are matched against the free ranges after the
    // driver has loaded them.
    if (o.count("faixas-nf") && !parseKeys(o["faixas-nf"], nfs))
        return usageError("faixas inválidas: " + o["faixas-nf"]);
    if (o.count("faixas-pedido") && !parseKeys(o["faixas-pedido"], pedidos))
        return usageError("faixas inválidas: " + o["faixas-pedido"]);

    // Progress is written to stdout and messages to stderr.
    ProgressInteraction ui(c.out, c.err);
    kitprep::AmbienteAtualizacaoInicial amb;
    // Called by the driver to check the general settings. It reports the first missing one on
    // stderr and returns false to stop the run.
    amb.validarConfGerais = [&] {
        const auto missing = forms::missingGeneralSetting(c.central.centralTx());
        if (!missing) return true;
        ui.message(app::MessageKind::Plain, "", "Configurações Gerais Incompleta");
        c.err << "falta preencher " << *missing << " nas Configurações Gerais\n";
        return false;
    };
    // The command line has no window to open, so this only tells where to register more ranges.
    amb.abrirJanelaFaixas = [&] {
        c.err << "cadastre mais faixas em Tabelas > Faixas de Numeração de Documentos\n";
    };
    amb.pastaLog = o.count("log") ? o["log"] : kitprep::pastaLogErros(platform::executableFolder());
    amb.pausaMs = 0;

    kitprep::AtualizacaoInicial driver(c.central, ui, amb);
    // Must run before tick, because tick searches the driver's own lists. An id that is not among
    // the company's loaded free ranges ends the run with status 2.
    driver.carregarFaixas(e.idEmpresa);
    if (!tick(driver.nfs(), nfs, "NF", c.err) || !tick(driver.pedidos(), pedidos, "Pedido", c.err)) return 2;

    // Placed after every option has been validated and the ranges ticked, so runs started together
    // by a test meet at gerar.
    waitForTestBarrier();
    const kitprep::ResultadoAtualizacaoInicial r = driver.gerar(e);
    // Concluida prints viagem= and kit= lines for a caller to parse and exits 0. ErrosPreFlight
    // prints the path of the error log and exits 1. Recusada also exits 1.
    switch (r.desfecho) {
    case kitprep::DesfechoAtualizacaoInicial::Concluida:
        c.out << "viagem=" << r.idAtualizaKit << '\n' << "kit=" << r.noKit << '\n';
        return 0;
    case kitprep::DesfechoAtualizacaoInicial::ErrosPreFlight:
        c.out << "logerros=" << r.logErros << '\n';
        return 1;
    case kitprep::DesfechoAtualizacaoInicial::Recusada:
        break;
    }
    return 1;
}

// The kit must be non-empty digits, and its normalized form must have at most nine characters. An
// EmAndamento outcome prints its text on stderr and exits 1; any other outcome prints on stdout
// and exits 0.
int publishKit(Context& c) {
    std::map<std::string, std::string> o = c.options;
    if (o["kit"].empty() || o["kit"].find_first_not_of("0123456789") != std::string::npos ||
        transport::normalizeKitNumber(o["kit"]).size() > 9) {
        c.err << "uso: corvana publish-kit --kit N\n";
        return 2;
    }
    transport::FtpClient ftp;
    const kitprep::ResultadoReparoRemessa r = kitprep::completarRemessaInicial(c.central, ftp, o["kit"]);
    (r.desfecho == kitprep::ReparoRemessa::EmAndamento ? c.err : c.out) << r.texto << '\n';
    return r.desfecho == kitprep::ReparoRemessa::EmAndamento ? 1 : 0;
}

// Prints a tab-separated table of the company's free ranges: a header, then the NF rows, then the
// Pedido rows. The label is chosen by comparing the list pointer with &nfs.
int freeRanges(Context& c) {
    int idEmpresa = 0;
    if (!parseKey(c.value("empresa"), idEmpresa)) {
        c.err << "uso: corvana free-ranges --empresa ID\n";
        return 2;
    }
    db::Transaction& tx = c.central.centralTx();
    kitprep::FaixaList nfs(83), pedidos(87);
    kitprep::PcCarregaFaixasNF(tx, idEmpresa, nfs);
    kitprep::PcCarregaFaixasPedido(tx, idEmpresa, pedidos);
    c.out << "tipo\tid\tserie\tinicial\tfinal\tqtde\n";
    for (const auto* list : {&nfs, &pedidos})
        for (const auto& f : list->rows())
            c.out << (list == &nfs ? "NF" : "Pedido") << '\t' << f.id << '\t' << f.serie << '\t' << f.primeiro
                  << '\t' << f.ultimo << '\t' << f.quantidade << '\n';
    return 0;
}

} // namespace

void registerInitialUpdateCommands() {
    registerCommand(
        Command{"prepare-kit",
                "prepare-kit --empresa ID --vendedor ID --regiao ID --kit N ...  Atualização Inicial "
                "de um kit (veja prepare-kit --help)",
                true,
                prepareKit,
                {{"empresa", "ID", "a empresa (com regime tributário)"},
                 {"vendedor", "ID", "o vendedor ativo"},
                 {"ajudante", "ID", "o ajudante (um vendedor ativo)"},
                 {"regiao", "ID", "a região"},
                 {"kit", "N", "o número do kit"},
                 {"placa", "XXX9999", "a placa do veículo (ABC1234 ou ABC1D23)"},
                 {"uf", "UF", "a UF da placa"},
                 {"vencto", "dd/mm/aaaa", "o vencimento dos boletos"},
                 {"faixas-nf", "ID,ID", "as faixas de NF emprestadas ao kit"},
                 {"faixas-pedido", "ID,ID", "as faixas de Pedido emprestadas ao kit"},
                 {"log", "PASTA", "a pasta do LogErros.txt"}},
                {},
                kDescricao,
                {"corvana prepare-kit --empresa ID --vendedor ID [--ajudante ID] --regiao ID --kit N "
                 "[--placa XXX9999] [--uf UF] --vencto dd/mm/aaaa --faixas-nf ID,ID --faixas-pedido "
                 "ID,ID [--log PASTA]"}});
    registerCommand(
        Command{"publish-kit",
                "publish-kit --kit N  completa (publica) ou desfaz a remessa inicial que ficou sem "
                "publicar no FTP",
                true,
                publishKit,
                {{"kit", "N", "o número do kit"}}});
    registerCommand(Command{"free-ranges",
                            "free-ranges --empresa ID  faixas de numeração livres da empresa (NF e Pedido)",
                            true,
                            freeRanges,
                            {{"empresa", "ID", "a empresa"}}});
}

} // namespace cli
