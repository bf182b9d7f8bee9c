// The initial update driver on a copy of the demo installation with a real FTP server: what a run leaves
// on the server, in the transfer database and in the central database, and what each kind of stop
// leaves behind.

#include "kitprep/initial_update.h"

#include "fixture.h"
#include "support/demo_env.h"
#include "support/ftp_server.h"
#include "transport/package.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#ifdef CORVANA_HAVE_ERP
#include "erp/erp.h"

namespace fs = std::filesystem;
using namespace kitprep;
using kitprep_test::rows;
using testsupport::FtpServer;
namespace demo = erp::demo;

namespace {

// Also keeps the progress bar's positions.
struct Recorder : testsupport::RecordingInteraction {
    std::vector<std::pair<int, int>> positions;
    std::vector<bool> cursor;
    void progressPosition(int p, int m) override { positions.emplace_back(p, m); }
    void busy(bool on) override { cursor.push_back(on); }
};

// Fixture giving each test a fresh demo copy, a running FTP server, a connected central and a
// driver whose environment hooks record into the members below.
class InitialUpdate : public ::testing::Test {
protected:
    // Every test starts on a server with default options; a test that needs a misbehaving server
    // calls useServer again with its own options.
    void SetUp() override { useServer({}); }

    // (Re)starts the FTP server with `o` and points the settings, the connections and a new driver at it.
    void useServer(const FtpServer::Options& o) {
        // Torn down in reverse order of construction: the driver is built from the central and
        // both are pointed at the server, so none is left built on an object already gone.
        driver.reset();
        central.reset();
        ftp.reset();
        ftp = std::make_unique<FtpServer>(o);
        // The server root gets the Vendedores folder up front, because every server path the tests
        // inspect lies beneath it.
        fs::create_directories(ftp->path("Vendedores"));
        // Writes this server into the settings file before the central is created from that same
        // file at the next line.
        ftp->configure(demo.settingsFile());
        central = std::make_unique<app::Central>(rec, demo.settingsFile(), '/');
        // ASSERT in a void helper only leaves the helper; gtest still marks the test failed and
        // its later checks fail loudly.
        ASSERT_TRUE(central->ConectaBanco());
        ASSERT_TRUE(central->Pc_ConectaBanco());
        central->defineCaminhoKit();

        AmbienteAtualizacaoInicial amb;
        // Counts each general settings check and answers with confOk, so a test can make that
        // check stop a run that passed every field check.
        amb.validarConfGerais = [this] {
            ++confChecks;
            return confOk;
        };
        amb.abrirJanelaFaixas = [this] { ++rangeWindows; };
        amb.pastaLog = logDir.path();
        amb.aguardeProcessando = [this](bool on) { aguarde.push_back(on); };
        // The driver's "today" is the fixture's date, so due dates built from hoje.toDays() land a
        // fixed number of days ahead.
        amb.hoje = [this] { return hoje; };
        driver = std::make_unique<AtualizacaoInicial>(*central, rec, amb);
        // Assigned in place rather than replaced, so rec keeps its address; this drops whatever
        // the connection steps above reported.
        rec = Recorder{};
        // Only commands sent by the test's own runs remain, so an empty list means no run reached
        // the server.
        ftp->clearCommands();
    }

    // Ticks the ranges of the demo company by key.
    void tick(const std::vector<int>& nfs, const std::vector<int>& pedidos) {
        // Reloads the company's ranges before ticking; the field refusal cases rely on this reload
        // discarding the ticks an earlier entrada() made.
        driver->carregarFaixas(demo::kCompany);
        // Each listed id ticks the offered row with that id; an id not offered is skipped
        // silently, so nothing fails here for a missing range.
        for (auto [list, ids] : {std::pair{&driver->nfs(), nfs}, std::pair{&driver->pedidos(), pedidos}})
            for (int id : ids)
                for (int i = 0; i < list->rowCount(); ++i)
                    if (list->row(i).id == id) list->setSelecionado(i, true);
    }

    // The window filled for the clean region, kit "02", invoice ranges 1 and 2, order ranges 5 and 6.
    EntradaAtualizacaoInicial entrada() {
        tick({1, 2}, {5, 6});
        EntradaAtualizacaoInicial e;
        e.idEmpresa = demo::kCompany;
        e.cnpjEmpresa = demo::kCompanyCnpj;
        e.idVendedor = demo::kSeller1;
        e.idRegiao = demo::kCleanRegion;
        e.noKit = "02";
        e.placa = "ABC1234";
        e.ufPlaca = "SP";
        // Ten days ahead falls inside the 7 to 28 day window that the refusal cases probe at both
        // edges.
        e.vencimento = db::Date::fromDays(hoje.toDays() + 10);
        db::Connection c = demo.connectCentral();
        db::Transaction tx(c);
        // Customer counts are taken from the central as it stands now, for the same region the
        // entry names, so the range count checks pass.
        e.clientes = contaClientesRegiao(tx, demo::kCleanRegion);
        return e;
    }

    // Opens a new connection and transaction per query, so it sees only what the driver committed;
    // rows joins columns with '|' and shows NULL as "<null>".
    std::vector<std::string> central_(const std::string& sql) {
        db::Connection c = demo.connectCentral();
        db::Transaction tx(c);
        return rows(tx, sql);
    }
    std::string transferFolder() const { return demo.erpDir() + "Transfer/"; }
    std::string localFile(const std::string& kit, const std::string& name) const {
        return transferFolder() + "Kit" + kit + "/RemessaCentral/" + name;
    }
    std::string serverPackage(const std::string& kit) const {
        return ftp->path("Vendedores/Kit" + kit + "/RemessaCentral/DATATRANSFER.Zip");
    }
    std::string logFile() const { return logDir.file("LogErros.txt"); }

    // The central records a run may leave: trips, lent ranges and stamped mail of the seller's user.
    void expectNothingRecorded() {
        // No trip row at all may exist, whichever way the run stopped.
        EXPECT_EQ(central_("select id_atualiza_kit from mov_atualiza_kit"), std::vector<std::string>{});
        EXPECT_EQ(central_("select id_numera_kit from mov_numera_kit where no_kit is not null or "
                           "dh_atualiza_inicial is not null or id_atualiza_kit is not null"),
                  std::vector<std::string>{});
        EXPECT_EQ(central_("select id_comunicacao from sis_comunicacao where id_atualiza_kit is not null"),
                  std::vector<std::string>{});
        // Compared with the snapshot taken when the fixture was built, so any message stamped by a
        // run shows up as an id missing here.
        EXPECT_EQ(unstampedMail(), unstampedBefore);
    }
    std::vector<std::string> unstampedMail() {
        return central_("select id_comunicacao from sis_comunicacao where dh_transmissao is null order by 1");
    }
    std::vector<int> offered(const FaixaList& list) {
        std::vector<int> ids;
        for (const auto& f : list.rows())
            ids.push_back(f.id);
        return ids;
    }
    // True when either list still holds a tick; tests use it to tell a window reset from one left
    // as the user filled it.
    bool anyTicked() { return driver->nfs().contagem() + driver->pedidos().contagem() > 0; }

    testsupport::DemoEnv demo;
    testsupport::TempDir logDir;
    std::unique_ptr<FtpServer> ftp;
    Recorder rec;
    std::unique_ptr<app::Central> central;
    std::unique_ptr<AtualizacaoInicial> driver;
    bool confOk = true;
    int confChecks = 0, rangeWindows = 0;
    std::vector<bool> aguarde;
    db::Date hoje = db::Date::today();
    // Initialised at construction, before SetUp; this works because members initialise in
    // declaration order and demo is declared before this one.
    std::vector<std::string> unstampedBefore =
        central_("select id_comunicacao from sis_comunicacao where dh_transmissao is null order by 1");
};

TEST_F(InitialUpdate, CleanRegionBuildsUploadsAndRecordsTheTrip) {
    // Mail still to be sent to user 2, the user linked to seller 10 (see the seller cases further
    // down); these are the ids expected to go in the kit and be stamped.
    const std::vector<std::string> mailToSend =
        central_("select id_comunicacao from sis_comunicacao where dh_transmissao is null and "
                 "id_destinatario = 2 order by 1");
    // An empty list would let the stamping checks below pass without proving anything.
    ASSERT_FALSE(mailToSend.empty());
    EntradaAtualizacaoInicial e = entrada();

    const ResultadoAtualizacaoInicial r = driver->gerar(e);

    // The recorded texts are streamed into the failure output so a wrong outcome shows the message
    // that caused it.
    ASSERT_EQ(r.desfecho, DesfechoAtualizacaoInicial::Concluida) << rec.texts();
    ASSERT_EQ(rec.messages.size(), 1u) << rec.texts();
    EXPECT_EQ(rec.messages[0].kind, app::MessageKind::Plain);
    EXPECT_EQ(rec.messages[0].text, "Atualização Inicial concluída com sucesso!");
    EXPECT_EQ(r.reinicio, ReinicioJanela::ProximoKit);
    EXPECT_EQ(r.foco, FocoAtualizacaoInicial::Vendedor);
    // The kit number "02" from the entry comes back as "2", and every path and row below uses that
    // form.
    EXPECT_EQ(r.noKit, "2");
    // The run's moment is needed below: it is written into the trip note and into each lent range.
    ASSERT_TRUE(r.momento);

    // The package on the server is the local one; the local database is gone, the package stays.
    ASSERT_TRUE(fs::exists(serverPackage("2")));
    ASSERT_TRUE(fs::exists(localFile("2", "DATATRANSFER.Zip")));
    // Equal sizes on both ends are how this test takes the uploaded package to be the local one.
    EXPECT_EQ(fs::file_size(serverPackage("2")), fs::file_size(localFile("2", "DATATRANSFER.Zip")));
    // The local database is removed once packed, while the zip stays next to where it was.
    EXPECT_FALSE(fs::exists(localFile("2", "DATATRANSFER.FDB")));
    // All four kit folders must exist on both the server and the local transfer folder after a
    // successful run.
    for (const char* f : {"RemessaCentral", "AtualizacaoCentral", "RemessaVendedor", "AtualizacaoVendedor"}) {
        EXPECT_TRUE(fs::is_directory(ftp->path(std::string("Vendedores/Kit2/") + f))) << f;
        EXPECT_TRUE(fs::is_directory(transferFolder() + "Kit2/" + f)) << f;
    }

    // What the kit receives.
    testsupport::TempDir unpacked;
    // Unpacks the uploaded copy, not the local one, so the checks below see exactly what a kit
    // would download.
    transport::Descomprimir(serverPackage("2"), unpacked.path());
    db::Connection kitDb =
        db::Connection::attach(testsupport::localParams(unpacked.file("DATATRANSFER.FDB")));
    db::Transaction kit(kitDb);
    // The kit gets exactly the active customers whose first or second sales region is 1, in id
    // order.
    EXPECT_EQ(
        rows(kit, "select id_pessoa from cad_pessoa where ct_cliente = 'S' order by 1"),
        central_("select id_pessoa from cad_pessoa where ct_cliente = 'S' and st_ativo_inativo = 'S' and "
                 "(id_regiao_venda = 1 or id_regiao_venda2 = 1) order by 1"));
    // The customers' texts byte for byte as the central database holds them (accents, apostrophes); an
    // empty note goes as an empty text.
    const std::string bytes =
        "select id_pessoa, cast(nm_pessoa as varchar(400) character set octets),"
        " coalesce(cast(substring(tx_obs_pessoa from 1 for 2000) as varchar(2000) character"
        " set octets), '') from cad_pessoa where ct_cliente = 'S'";
    // Casting to octets compares raw bytes, so any change of character set on the way would show
    // as a mismatch.
    const std::vector<std::string> kitTexts = rows(kit, bytes + " order by 1");
    EXPECT_EQ(kitTexts, central_(bytes + " and st_ativo_inativo = 'S' and (id_regiao_venda = 1 or"
                                         " id_regiao_venda2 = 1) order by 1"));
    const auto has = [&](const std::string& piece) {
        return std::any_of(kitTexts.begin(), kitTexts.end(),
                           [&](const std::string& r) { return r.find(piece) != std::string::npos; });
    };
    // Makes sure the demo data really holds an apostrophe and byte 0xC1; without them the byte
    // comparison above would prove nothing about escaping or encoding.
    EXPECT_TRUE(has("'") && has("\xC1")) << "no apostrophe or Á (WIN1252) among the customers' texts";
    // These three ids must be in the kit regardless of the customer comparison above.
    EXPECT_EQ(rows(kit, "select id_pessoa from cad_pessoa where id_pessoa in (1, 2, 10) order by 1"),
              (std::vector<std::string>{"1", "2", "10"}));
    const std::vector<std::string> forSale =
        central_("select id_produto from cad_produto where st_venda = 'S'");
    ASSERT_FALSE(forSale.empty());
    // Every product for sale appears exactly once in the kit and has exactly one price row in
    // price table 1.
    for (const std::string& product : forSale) {
        EXPECT_EQ(rows(kit, "select count(*) from cad_produto where id_produto = " + product),
                  std::vector<std::string>{"1"});
        EXPECT_EQ(
            rows(kit, "select count(*) from tab_preco_tabela where id_tabela_preco = 1 and id_produto = " +
                          product),
            std::vector<std::string>{"1"});
    }
    // A single parameter row carrying the new trip id, the due date in day/month/year form,
    // company 1 and seller 10.
    EXPECT_EQ(rows(kit,
                   "select id_parametro, id_atualiza_kit, dt_vencto_boleto, id_empresa, id_vendedor_loja "
                   "from tab_parametro"),
              (std::vector<std::string>{"1|" + std::to_string(r.idAtualizaKit) + "|" + e.vencimento->toDmy() +
                                        "|1|10"}));
    // One numbering row for invoices (series 1, model 83, ranges 1 and 2) and one for orders
    // (series PV, model 87, ranges 5 and 6), each with bounds 1..500 and reserve 501..1000.
    EXPECT_EQ(rows(kit, "select id_num_documento, id_empresa, ds_serie_nf, id_modelo_doc, no_proximo_num, "
                        "no_proximo_num_max, no_proximo_reserv, no_proximo_reserv_max, id_numera_kit_faixa1, "
                        "id_numera_kit_faixa2 from tab_num_documento order by 1"),
              (std::vector<std::string>{"1|1|1|83|1|500|501|1000|1|2", "2|1|PV|87|1|500|501|1000|5|6"}));
    // The kit's copies point back to the central mail by id_central, and the set matches the
    // unsent mail of user 2.
    EXPECT_EQ(rows(kit, "select id_central from sis_comunicacao order by 1"), mailToSend);

    // What the central database records.
    const std::string trip = std::to_string(r.idAtualizaKit);
    // Situation 1, no assistant, and no daily update, final update or mileage yet on a new trip.
    EXPECT_EQ(
        central_("select id_atualiza_kit, no_kit, id_vendedor, id_regiao_venda, id_empresa, ds_uf_placa, "
                 "ds_placa_veiculo, id_ajudante, id_situacao, dh_atualiza_diaria, dh_atualiza_final, "
                 "vl_km_inicial, vl_km_final from mov_atualiza_kit"),
        (std::vector<std::string>{trip + "|2|10|1|1|SP|ABC1234|<null>|1|<null>|<null>|<null>|<null>"}));
    const auto notes = central_("select tx_fechamento from mov_atualiza_kit");
    EXPECT_EQ(notes, std::vector<std::string>{"Atualização Inicial iniciado em " + r.momento->toDmyHms()});
    // Each of the four ticked ranges carries kit 2, the new trip and the run's moment.
    const std::string lent = "2|" + trip + "|" + r.momento->toDmyHms();
    EXPECT_EQ(central_("select id_numera_kit, no_kit, id_atualiza_kit, dh_atualiza_inicial "
                       "from mov_numera_kit where no_kit is not null order by 1"),
              (std::vector<std::string>{"1|" + lent, "2|" + lent, "5|" + lent, "6|" + lent}));
    // The same mail now carries the trip id and a transmission time, and user 2 has no unsent mail
    // left.
    EXPECT_EQ(central_("select id_comunicacao from sis_comunicacao where id_atualiza_kit = " + trip +
                       " and dh_transmissao is not null order by 1"),
              mailToSend);
    EXPECT_EQ(
        central_("select count(*) from sis_comunicacao where id_destinatario = 2 and dh_transmissao is null"),
        std::vector<std::string>{"0"});
    // The plate and its state from the entry are stored on seller 10's person row.
    EXPECT_EQ(central_("select ds_placa_veiculo, ds_uf_placa from cad_pessoa where id_pessoa = 10"),
              std::vector<std::string>{"ABC1234|SP"});

    // The window is ready for the next kit: the lent ranges are no longer offered, nothing is ticked.
    EXPECT_EQ(offered(driver->nfs()), (std::vector<int>{4, 3}));
    EXPECT_EQ(offered(driver->pedidos()), (std::vector<int>{8, 7}));
    EXPECT_FALSE(anyTicked());

    // The progress, in the order of the steps, cleared at the end; the bar never beyond its maximum.
    std::vector<std::string> texts;
    // Blank texts are the clears between steps, so only step names are kept for the order check.
    for (const auto& t : rec.progress)
        if (!t.empty()) texts.push_back(t);
    EXPECT_EQ(texts, (std::vector<std::string>{"Clientes OK",
                                               "Cidades OK",
                                               "Movimento Financeiro Pendente OK",
                                               "Impressora OK",
                                               "Tipo Documento OK",
                                               "Modelos Documentos OK",
                                               "Tipo de Pagamento OK",
                                               "Natureza de Operação OK",
                                               "Pais OK",
                                               "ESTADO OK",
                                               "Estado OK",
                                               "Tipo de Produtos OK",
                                               "Motivo de Ocorrencia OK",
                                               "Origem OK",
                                               "Grupo Icms OK",
                                               "Tributação Icms OK",
                                               "Motivo Financeiro OK",
                                               "Instruções de Cobranças OK",
                                               "Conta OK",
                                               "Modelo Cobrança Banco OK",
                                               "Regiao Venda OK",
                                               "Planos de Pagamentos OK",
                                               "Regras ICMS OK",
                                               "Produtos OK",
                                               "Regras Grupo OK",
                                               "Correio Interno OK",
                                               "Inserindo Numeração de Faixas",
                                               "Registro do usuário vinculado ao vendedor",
                                               "Transferência de dados para o servidor OK",
                                               "Atualização de dados de transmissão OK",
                                               "Atualização de Numeração de Kit OK"}));
    // The last progress text is blank, so the bar's label is cleared when the run ends.
    EXPECT_EQ(rec.progress.back(), "");
    int highest = 0;
    // Each position is reported against a maximum of 30, never passes it, and reaches 30 by the
    // end.
    for (auto [p, m] : rec.positions) {
        EXPECT_EQ(m, 30);
        EXPECT_LE(p, 30);
        highest = std::max(highest, p);
    }
    EXPECT_EQ(highest, 30);
    // The "processing" hook is turned on first and off last.
    ASSERT_FALSE(aguarde.empty());
    EXPECT_TRUE(aguarde.front());
    EXPECT_FALSE(aguarde.back());
    // The busy cursor ends off after a successful run.
    ASSERT_FALSE(rec.cursor.empty());
    EXPECT_FALSE(rec.cursor.back());
}

// Region 99 gets no customers, for the "region without customers" case.
TEST_F(InitialUpdate, FieldRefusalsShowTheirMessageAndChangeNothing) {
    demo.exec("insert into tab_regiao_venda (id_regiao_venda, nm_regiao_venda) values (99, 'Rota Vazia');");
    using E = EntradaAtualizacaoInicial;
    using F = FocoAtualizacaoInicial;
    // Date n days after the fixture's today, e.g. days(6) and days(29) fall one day outside the
    // window at either end.
    const auto days = [this](int n) { return db::Date::fromDays(hoje.toDays() + n); };
    struct Case {
        const char* name;
        std::function<void(E&)> change;
        app::MessageKind kind;
        const char* text; // "" for the silent stop of the general settings check: the fields passed
        F foco;
        bool logDeleted; // the old error log is deleted from the range count check on
    };
    const auto K = app::MessageKind::Error;
    const auto P = app::MessageKind::Plain;
    // Cases with logDeleted false stop before the old log is removed; from "no seller" on, the run
    // has already deleted it.
    const Case cases[] = {
        {"no company", [](E& e) { e.idEmpresa.reset(); }, K, "Informe a Empresa", F::Empresa, false},
        {"assistant is the seller", [](E& e) { e.idAjudante = e.idVendedor; }, K,
         "O ajudante não pode ser também o vendedor", F::Ajudante, false},
        {"one order range",
         [this](E&) {
             // Only order range 5 stays ticked, because tick reloads the lists before ticking.
             tick({1, 2}, {5});
         },
         P, "Selecione 2 faixas de numeração de Pedidos", F::Nenhum, false},
        {"one invoice range stops before any later check",
         [this](E& e) {
             // The due date, plate and seller are broken too, yet only the invoice range message
             // appears: the range check stops the run before those checks.
             tick({1}, {5, 6});
             e.vencimento.reset();
             e.placa = "ABC12";
             e.idVendedor.reset();
         },
         P, "Selecione 2 faixas de numeração de NFs", F::Nenhum, false},
        {"three invoice ranges",
         [this](E&) {
             tick({1, 2, 3}, {5, 6});
         },
         P, "Selecione 2 faixas de numeração de NFs", F::Nenhum, false},
        {"no due date", [](E& e) { e.vencimento.reset(); }, K, "Informe a data de vencto dos boletos",
         F::Vencimento, false},
        {"due in 6 days", [&](E& e) { e.vencimento = days(6); }, K, "O prazo deve ser entre 7 e 28 dias",
         F::Vencimento, false},
        {"due in 29 days", [&](E& e) { e.vencimento = days(29); }, K, "O prazo deve ser entre 7 e 28 dias",
         F::Vencimento, false},
        {"due in 7 days", [&](E& e) { e.vencimento = days(7); }, P, "", F::Nenhum, false},
        {"due in 28 days", [&](E& e) { e.vencimento = days(28); }, P, "", F::Nenhum, false},
        {"fewer invoice numbers than invoice customers", [](E& e) { e.clientes.nf = 1001; }, K,
         "Quantidade de Faixa NF, inferior a Quantidade de Cliente NF.", F::Nenhum, false},
        {"fewer order numbers than order customers", [](E& e) { e.clientes.pedido = 1001; }, K,
         "Quantidade de Faixa de Pedido, inferior a Quantidade de Cliente de Pedido.", F::Nenhum, false},
        {"no seller", [](E& e) { e.idVendedor.reset(); }, K, "Informe o Vendedor", F::Vendedor, true},
        {"no region", [](E& e) { e.idRegiao.reset(); }, K, "Informe a Região", F::Regiao, true},
        {"blank kit number", [](E& e) { e.noKit = "  "; }, K, "Informe o número do kit", F::NoKit, true},
        {"kit number zero", [](E& e) { e.noKit = "00"; }, K, "Informe o número do kit", F::NoKit, true},
        {"kit number beyond an integer", [](E& e) { e.noKit = "99999999999"; }, K, "Informe o número do kit",
         F::NoKit, true},
        {"no plate state", [](E& e) { e.ufPlaca = " "; }, K, "Informe a UF da placa do veículo", F::UfPlaca,
         true},
        {"plate of 6 characters", [](E& e) { e.placa = "ABC123"; }, K, "Placa do veículo inválida", F::Placa,
         true},
        {"region without customers", [](E& e) { e.idRegiao = 99; }, K,
         "Não foi encontrado nenhum cliente nesta região", F::Nenhum, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        E e = entrada();
        c.change(e);
        // Cases with a message leave the settings check passing so only the field can stop the
        // run; silent cases make it fail.
        confOk = *c.text != '\0';
        const int checksBefore = confChecks;
        // A fresh old log before each case shows whether that run reached the point where the log
        // is deleted.
        testsupport::writeFile(logFile(), "old\r\n");
        rec = Recorder{};

        const ResultadoAtualizacaoInicial r = driver->gerar(e);

        EXPECT_EQ(r.desfecho, DesfechoAtualizacaoInicial::Recusada);
        EXPECT_EQ(r.foco, c.foco);
        if (*c.text) {
            ASSERT_EQ(rec.messages.size(), 1u) << rec.texts();
            EXPECT_EQ(rec.messages[0].text, c.text);
            EXPECT_EQ(rec.messages[0].kind, c.kind);
            // Error messages carry the title "Aviso do Sistema"; plain ones carry none.
            EXPECT_EQ(rec.messages[0].title, c.kind == P ? "" : "Aviso do Sistema");
        } else {
            EXPECT_TRUE(rec.messages.empty()) << rec.texts();
            // A silent stop must come from exactly one settings check, not from a field.
            EXPECT_EQ(confChecks, checksBefore + 1);
        }
        EXPECT_EQ(fs::exists(logFile()), !c.logDeleted);
    }
    // After every refusal: no central record, no FTP command, no local kit folder and no plate
    // stored on the seller.
    expectNothingRecorded();
    EXPECT_TRUE(ftp->commands().empty());
    EXPECT_FALSE(fs::exists(transferFolder() + "Kit2"));
    EXPECT_EQ(
        central_("select count(*) from cad_pessoa where id_pessoa = 10 and ds_placa_veiculo = 'ABC1234'"),
        std::vector<std::string>{"0"});
}

// Seller 2 in the problem region with kit 3, whose demo data makes the preflight checks report
// findings.
TEST_F(InitialUpdate, PreflightProblemsLeaveTheErrorLogAndNothingElse) {
    EntradaAtualizacaoInicial e = entrada();
    e.idVendedor = demo::kSeller2;
    e.idRegiao = demo::kProblemRegion;
    e.noKit = "3";
    {
        db::Connection c = demo.connectCentral();
        db::Transaction tx(c);
        // Counts come from the problem region so the range count checks pass and the run reaches
        // the preflight checks.
        e.clientes = contaClientesRegiao(tx, demo::kProblemRegion);
    }

    const ResultadoAtualizacaoInicial r = driver->gerar(e);

    EXPECT_EQ(r.desfecho, DesfechoAtualizacaoInicial::ErrosPreFlight);
    // The result names the log file, and the message gives the same path after the fixed text.
    EXPECT_EQ(r.logErros, logFile());
    ASSERT_EQ(rec.messages.size(), 1u) << rec.texts();
    EXPECT_EQ(rec.messages[0].kind, app::MessageKind::Plain);
    EXPECT_EQ(rec.messages[0].text,
              "Remessa inicial não gerada. Verifique a seguir os erros encontrados.\nArquivo: " + logFile());
    // The log is opened for the user exactly once.
    EXPECT_EQ(rec.openedFiles, std::vector<std::string>{logFile()});
    // Every check ran to the end: findings of the first checks and of those after the kit check.
    const std::string log = testsupport::readFile(logFile());
    for (const char* finding :
         {"Erro: A tabela de preço ", "Faltou indicar a Empresa do Cliente",
          "Faltou indicar a Conta Corrente para emissão do Boleto Bancário", "Natureza de Operacao inválida"})
        EXPECT_NE(log.find(finding), std::string::npos) << finding;
    // The first line break is written as CRLF: the first '\n' comes right after the first '\r'.
    EXPECT_EQ(log.find('\n'), log.find("\r\n") + 1);

    expectNothingRecorded();
    EXPECT_TRUE(ftp->commands().empty());
    EXPECT_FALSE(fs::exists(transferFolder() + "Kit3"));
    // The window is reset: ticks cleared and all four invoice ranges offered again.
    EXPECT_EQ(r.reinicio, ReinicioJanela::Faixas);
    EXPECT_FALSE(anyTicked());
    EXPECT_EQ(offered(driver->nfs()), (std::vector<int>{4, 3, 2, 1}));
}

// Trip 50 keeps kit 2 open (no final update); trip 51 used kit 4 but is closed.
TEST_F(InitialUpdate, KitWithAnOpenTripIsRefusedAndAClosedOneIsNot) {
    demo.exec("insert into mov_atualiza_kit (id_atualiza_kit, no_kit, id_vendedor, id_regiao_venda, "
              "dh_atualiza_inicial, dh_atualiza_final) values (50, 2, 11, 2, '2024-03-05 08:09:10', null);"
              "insert into mov_atualiza_kit (id_atualiza_kit, no_kit, id_vendedor, id_regiao_venda, "
              "dh_atualiza_inicial, dh_atualiza_final) values (51, 4, 11, 2, '2024-01-02 10:00:00', "
              "'2024-01-20 18:00:00');");
    // The seller and region names are read back so the expected text does not depend on the demo's
    // naming.
    const std::string seller = central_("select nm_pessoa from cad_pessoa where id_pessoa = 11").at(0);
    const std::string region =
        central_("select nm_regiao_venda from tab_regiao_venda where id_regiao_venda = 2").at(0);

    const ResultadoAtualizacaoInicial r = driver->gerar(entrada());

    EXPECT_EQ(r.desfecho, DesfechoAtualizacaoInicial::Recusada);
    ASSERT_EQ(rec.messages.size(), 1u) << rec.texts();
    EXPECT_EQ(rec.messages[0].kind, app::MessageKind::Warning);
    // The open trip's start time appears in day/month/year hour:minute:second form.
    EXPECT_EQ(rec.messages[0].text, "Este kit está sendo usado pelo vendedor: " + seller +
                                        " na região: " + region + " desde o dia 05/03/2024 08:09:10");
    EXPECT_TRUE(ftp->commands().empty());
    EXPECT_FALSE(fs::exists(transferFolder() + "Kit2"));
    // Refused before any error log was written and before any range was lent.
    EXPECT_FALSE(fs::exists(logFile()));
    EXPECT_EQ(central_("select count(*) from mov_numera_kit where no_kit is not null"),
              std::vector<std::string>{"0"});

    // Kit 4's only trip is closed, so the same entry with kit 4 goes through.
    EntradaAtualizacaoInicial e = entrada();
    e.noKit = "4";
    rec = Recorder{};
    const ResultadoAtualizacaoInicial closed = driver->gerar(e);
    EXPECT_EQ(closed.desfecho, DesfechoAtualizacaoInicial::Concluida) << rec.texts();
    // The new trip gets 52, one above the highest existing id 51.
    EXPECT_EQ(closed.idAtualizaKit, 52);
}

TEST_F(InitialUpdate, KitAvailabilityRefusals) {
    struct Case {
        const char* name;
        std::function<void()> setUp, tearDown;
        const char* text;
        bool ftpFolders; // the FTP check ran and made the kit's folders
    };
    // A final remittance sitting in the kit's RemessaVendedor folder on the server.
    const std::string pending = ftp->path("Vendedores/Kit2/RemessaVendedor/DATATRANSFER.Zip");
    const Case cases[] = {
        {"seller without user",
         [&] { demo.exec("update sis_usuario set id_pessoa = null where id_usuario = 2;"); },
         [&] { demo.exec("update sis_usuario set id_pessoa = 10 where id_usuario = 2;"); },
         "Não existe nenhum usuário vinculado a este vendedor.", false},
        {"seller with two users",
         [&] {
             // A second user linked to the same seller 10.
             demo.exec(
                 "insert into sis_usuario (id_usuario, nm_usuario, id_pessoa, id_gr_usuario, nm_acesso) "
                 "values (77, 'João 2', 10, 2, 'joao2');");
         },
         [&] { demo.exec("delete from sis_usuario where id_usuario = 77;"); },
         "Não pode haver mais de um usuário vinculado a este vendedor.", false},
        {"final remittance waiting on the server",
         [&] {
             fs::create_directories(fs::path(pending).parent_path());
             testsupport::writeFile(pending, "remessa final");
         },
         [] {}, "Remessa Final desse Kit encontrado no Ftp.Contate o suporte do Sistema", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.setUp();
        // An old package and database of the kit, which this phase removes.
        fs::create_directories(transferFolder() + "Kit2/RemessaCentral");
        testsupport::writeFile(localFile("2", "DATATRANSFER.Zip"), "old");
        testsupport::writeFile(localFile("2", "DATATRANSFER.FDB"), "old");
        rec = Recorder{};

        const ResultadoAtualizacaoInicial r = driver->gerar(entrada());

        EXPECT_EQ(r.desfecho, DesfechoAtualizacaoInicial::Recusada);
        ASSERT_EQ(rec.messages.size(), 1u) << rec.texts();
        EXPECT_EQ(rec.messages[0].text, c.text);
        // Both old files are gone in every case, whichever check refused.
        EXPECT_FALSE(fs::exists(localFile("2", "DATATRANSFER.Zip")));
        EXPECT_FALSE(fs::exists(localFile("2", "DATATRANSFER.FDB")));
        EXPECT_EQ(fs::is_directory(ftp->path("Vendedores/Kit2/AtualizacaoVendedor")), c.ftpFolders);
        c.tearDown();
    }
    // The refusal leaves the final remittance on the server untouched.
    EXPECT_TRUE(fs::exists(pending));
    expectNothingRecorded();
    // The plate is not yet written at these refusals.
    EXPECT_EQ(
        central_(
            "select ds_placa_veiculo from cad_pessoa where id_pessoa = 10 and ds_placa_veiculo = 'ABC1234'"),
        std::vector<std::string>{});
}

// With the server stopped the driver throws FtpError instead of returning a result.
TEST_F(InitialUpdate, ServerDownReachesTheErrorWindowAndRecordsNothing) {
    ftp->stop();
    EXPECT_THROW(driver->gerar(entrada()), transport::FtpError);
    expectNothingRecorded();
    // No kit database was built, so the run stopped before copying; the cursor is still turned
    // off.
    EXPECT_FALSE(fs::exists(transferFolder() + "Kit2/RemessaCentral/DATATRANSFER.FDB"));
    ASSERT_FALSE(rec.cursor.empty());
    EXPECT_FALSE(rec.cursor.back());
}

TEST_F(InitialUpdate, StopsWhileBuildingLeaveTheCentralRecordsUntouched) {
    struct Case {
        const char* name;
        std::function<void()> setUp;
        std::vector<std::string> texts;
        // These flags refer to files left in the kit's RemessaCentral folder.
        bool database, package; // left in the kit's RemessaCentral folder
        bool reset;
    };
    // Path of the empty template database that the kit database is copied from.
    const std::string templ = demo.templateDatabase();
    const Case cases[] = {
        {"template missing",
         [&] { fs::rename(templ, templ + ".x"); },
         {"Não encontrado DATATRANSFERVAZIO na pasta Transfer", templ},
         false,
         false,
         false},
        {"blank FTP folder in the parameters",
         [&] {
             // Restores the template the first case renamed, so these cases must run in this
             // order.
             fs::rename(templ + ".x", templ);
             demo.exec("update tab_parametro set nm_pasta_ftp_vendedor = '  ';");
         },
         {"Erro(1): pasta ftp vendedor inválida nos Parametros!"},
         true,
         false,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.setUp();
        rec = Recorder{};
        const ResultadoAtualizacaoInicial r = driver->gerar(entrada());
        EXPECT_EQ(r.desfecho, DesfechoAtualizacaoInicial::Recusada);
        std::vector<std::string> shown;
        for (const auto& m : rec.messages)
            shown.push_back(m.text);
        EXPECT_EQ(shown, c.texts);
        // The seller's vehicle and the kit folders were already written.
        EXPECT_EQ(central_("select ds_placa_veiculo, ds_uf_placa from cad_pessoa where id_pessoa = 10"),
                  std::vector<std::string>{"ABC1234|SP"});
        EXPECT_TRUE(fs::is_directory(transferFolder() + "Kit2/AtualizacaoVendedor"));
        EXPECT_EQ(fs::exists(localFile("2", "DATATRANSFER.FDB")), c.database);
        EXPECT_EQ(fs::exists(localFile("2", "DATATRANSFER.Zip")), c.package);
        // Only the blank-folder stop resets the window; after a missing template the ticks stay as
        // the user left them.
        EXPECT_EQ(r.reinicio, c.reset ? ReinicioJanela::Faixas : ReinicioJanela::Nenhum);
        EXPECT_EQ(anyTicked(), !c.reset);
        EXPECT_FALSE(fs::exists(serverPackage("2")));
    }
    expectNothingRecorded();
}

// A server that keeps less than it was sent, and one that cuts the transfer short: the run ends with the
// failed-transfer message (with the server's answer when it refused the transfer), the server keeps no
// copy, not even a temporary one, and nothing is recorded, so the ranges are offered again.
TEST_F(InitialUpdate, TransferThatDidNotArriveWholeRecordsNothing) {
    // One server keeps a copy one byte short; the other aborts uploads after 32 KiB, that is 32768
    // bytes.
    for (const auto& [name, options] :
         {std::pair{"size differs", FtpServer::Options{.truncateReceivedBy = 1}},
          std::pair{"cut short", FtpServer::Options{.abortUploadsAfter = 32 * 1024}}}) {
        SCOPED_TRACE(name);
        // Restarting the server also builds a new driver, so each case starts with its own window.
        useServer(options);
        const ResultadoAtualizacaoInicial r = driver->gerar(entrada());

        EXPECT_EQ(r.desfecho, DesfechoAtualizacaoInicial::Recusada);
        ASSERT_EQ(rec.messages.size(), 1u) << rec.texts();
        EXPECT_EQ(rec.messages[0].kind, app::MessageKind::Plain);
        const std::string expected = "ATENÇÃO: os dados de Atualização Inicial não foram transferidos "
                                     "corretamente, Refaça a Atualização Inicial!";
        // The server's reply is appended only when the server refused the transfer, not when it
        // merely kept fewer bytes.
        EXPECT_EQ(rec.messages[0].text,
                  options.abortUploadsAfter > 0
                      ? expected + "\nResposta do servidor FTP: 426 Connection closed; transfer aborted."
                      : expected);
        // The package was sent under its temporary name and then deleted; after a cut the server is reached
        // again to make sure of it.
        const std::vector<std::string> cmds = ftp->commands();
        // Position of the first cmd at or after from; equals cmds.size() when the command never
        // came.
        const auto at = [&](const std::string& cmd, std::ptrdiff_t from) {
            return std::find(cmds.begin() + from, cmds.end(), cmd) - cmds.begin();
        };
        // The upload goes to a hidden temporary name first, so a kit never sees a partial package
        // under the final name.
        const auto sent = at("STOR .DATATRANSFER.Zip.part", 0);
        ASSERT_LT(sent, static_cast<std::ptrdiff_t>(cmds.size()));
        EXPECT_LT(at("DELE .DATATRANSFER.Zip.part", sent), static_cast<std::ptrdiff_t>(cmds.size()));
        // A USER after the upload means a second login, which only happens after the transfer was
        // cut.
        EXPECT_EQ(at("USER " + ftp->user(), sent) < static_cast<std::ptrdiff_t>(cmds.size()),
                  options.abortUploadsAfter > 0);
        EXPECT_FALSE(fs::exists(serverPackage("2")));
        EXPECT_FALSE(fs::exists(fs::path(serverPackage("2")).parent_path() / ".DATATRANSFER.Zip.part"));
        // The local package is kept after a failed transfer.
        EXPECT_TRUE(fs::exists(localFile("2", "DATATRANSFER.Zip")));
        EXPECT_EQ(rec.progress.back(), "");
        EXPECT_FALSE(aguarde.back());
        expectNothingRecorded();
        EXPECT_EQ(r.reinicio, ReinicioJanela::Faixas);
        EXPECT_FALSE(anyTicked());
        // Both lists offer all four of their ranges again in descending order.
        EXPECT_EQ(offered(driver->nfs()), (std::vector<int>{4, 3, 2, 1}));
        EXPECT_EQ(offered(driver->pedidos()), (std::vector<int>{8, 7, 6, 5}));
    }
}

TEST_F(InitialUpdate, DatabaseErrorWhileCopyingResetsTheWindowAndTheNextAttemptStartsClean) {
    // Opens the template database itself, so the change affects every copy made from it later.
    const auto onTemplate = [&](const std::string& script) {
        db::Connection t = db::Connection::attach(testsupport::localParams(demo.templateDatabase()));
        t.executeScript(script);
    };
    // A trigger that raises on any insert into tab_pais makes the copy fail partway.
    onTemplate("create exception e_teste 'falha de teste';"
               "set term ^;"
               "create trigger t_teste for tab_pais before insert as begin exception e_teste; end^"
               "set term ;^");

    // The failure reaches the caller as db::Error, yet the window is reset and the half-built
    // database stays while no package exists.
    EXPECT_THROW(driver->gerar(entrada()), db::Error);
    EXPECT_FALSE(anyTicked());
    EXPECT_EQ(offered(driver->nfs()), (std::vector<int>{4, 3, 2, 1}));
    EXPECT_TRUE(fs::exists(localFile("2", "DATATRANSFER.FDB")));
    EXPECT_FALSE(fs::exists(localFile("2", "DATATRANSFER.Zip")));
    EXPECT_FALSE(fs::exists(serverPackage("2")));
    expectNothingRecorded();

    // Once the trigger is gone the next attempt succeeds.
    onTemplate("drop trigger t_teste;");
    rec = Recorder{};
    const ResultadoAtualizacaoInicial r = driver->gerar(entrada());
    EXPECT_EQ(r.desfecho, DesfechoAtualizacaoInicial::Concluida) << rec.texts();
    testsupport::TempDir unpacked;
    transport::Descomprimir(serverPackage("2"), unpacked.path());
    db::Connection kitDb =
        db::Connection::attach(testsupport::localParams(unpacked.file("DATATRANSFER.FDB")));
    db::Transaction kit(kitDb);
    // One country and two numbering rows, so nothing from the failed attempt was carried into the
    // new kit database.
    EXPECT_EQ(rows(kit, "select count(*) from tab_pais"), std::vector<std::string>{"1"});
    EXPECT_EQ(rows(kit, "select count(*) from tab_num_documento"), std::vector<std::string>{"2"});
}

TEST_F(InitialUpdate, MailStampFailureIsReportedAndTheTripStillRecorded) {
    // Any update on sis_comunicacao raises, so stamping the mail fails while the rest of the run
    // can go on.
    demo.exec("create exception e_teste 'falha de teste';"
              "set term ^;"
              "create trigger t_teste for sis_comunicacao before update as begin exception e_teste; end^"
              "set term ;^");
    const ResultadoAtualizacaoInicial r = driver->gerar(entrada());
    EXPECT_EQ(r.desfecho, DesfechoAtualizacaoInicial::Concluida);
    // A warning comes first, then the usual success message; the run still ends Concluida.
    ASSERT_EQ(rec.messages.size(), 2u) << rec.texts();
    EXPECT_EQ(rec.messages[0].kind, app::MessageKind::Warning);
    EXPECT_EQ(rec.messages[0].title, "Aviso do sistema");
    EXPECT_EQ(rec.messages[0].text, "Erro na gravação de dados de Comunicação!");
    EXPECT_EQ(rec.messages[1].text, "Atualização Inicial concluída com sucesso!");
    // No mail was stamped, yet the trip with situation 1 and its four lent ranges remain.
    EXPECT_EQ(unstampedMail(), unstampedBefore);
    EXPECT_EQ(central_("select id_situacao from mov_atualiza_kit"), std::vector<std::string>{"1"});
    EXPECT_EQ(central_("select count(*) from mov_numera_kit where id_atualiza_kit is not null"),
              std::vector<std::string>{"4"});
}

// The trip, its ranges, its situation and the mail stamps are written as one, and only then does the
// package take its final name: a failure while lending the ranges leaves no trip behind that would claim
// ranges still offered to other kits, and no package a kit could take.
TEST_F(InitialUpdate, FailureWhileLendingTheRangesLeavesNoTripWithoutRanges) {
    // The trigger raises only when a range is given a kit, so the failure hits exactly the lending
    // step.
    demo.exec("create exception e_teste 'falha de teste';"
              "set term ^;"
              "create trigger t_teste for mov_numera_kit before update as begin "
              "if (new.no_kit is not null) then exception e_teste; end^"
              "set term ;^");
    // Thrown as db::Error; neither the final package nor the temporary part is left on the server.
    EXPECT_THROW(driver->gerar(entrada()), db::Error);
    EXPECT_FALSE(fs::exists(serverPackage("2")));
    EXPECT_FALSE(fs::exists(ftp->path("Vendedores/Kit2/RemessaCentral/.DATATRANSFER.Zip.part")));
    expectNothingRecorded();
    EXPECT_FALSE(anyTicked());
}

} // namespace
#endif
