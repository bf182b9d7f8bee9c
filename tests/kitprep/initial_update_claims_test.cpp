// The initial update when other workstations work on the same rows: ranges that another kit holds by now
// or that another run is claiming, a range that shares numbers with another, the kit that another run is
// preparing, a trip key that another run holds, mail written while the kit is being built, and the plate.
// A copy of the demo installation and a real FTP server; "other workstations" are attachments of their
// own to the same central database.

#include "kitprep/initial_update.h"

#include "app/ini_file.h"
#include "app/paths.h"
#include "data/attachment_claim.h"
#include "data/records.h"
#include "fixture.h"
#include "intake/daily_package.h"
#include "intake/daily_package_copies.h"
#include "numbering/repairs.h"
#include "support/demo_env.h"
#include "support/ftp_server.h"
#include "transport/package.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <functional>

#ifdef CORVANA_HAVE_ERP
#include "erp/erp.h"

namespace fs = std::filesystem;
using namespace kitprep;
using kitprep_test::rows;
using ::testing::HasSubstr;
namespace demo = erp::demo;

namespace {

// Runs `hook` on a progress text, as another workstation would act at that moment.
struct Recorder : testsupport::RecordingInteraction {
    std::function<void(const std::string&)> hook;
    void progressText(const std::string& t) override {
        RecordingInteraction::progressText(t);
        if (hook) hook(t);
    }
};

class Claims : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(ftp.path("Vendedores"));
        app::IniFile ini(demo.settingsFile());
        ini.write("Database", "hostftp", ftp.host());
        ini.write("Database", "usuarioftp", ftp.user());
        ini.write("Database", "senhaftp", ftp.password());
        ini.write("Database", "pastaftp", "Vendedores");
        ini.save();
        central = std::make_unique<app::Central>(rec, demo.settingsFile(), '/');
        ASSERT_TRUE(central->ConectaBanco());
        ASSERT_TRUE(central->Pc_ConectaBanco());
        central->defineCaminhoKit();
        AmbienteAtualizacaoInicial amb;
        amb.validarConfGerais = [] { return true; };
        amb.pastaLog = logDir.path();
        driver = std::make_unique<AtualizacaoInicial>(*central, rec, amb);
    }

    // The window filled for the clean region and kit "02", ticking the ranges given by key.
    EntradaAtualizacaoInicial entrada(const std::vector<int>& nfs = {1, 2},
                                      const std::vector<int>& pedidos = {5, 6}) {
        driver->carregarFaixas(demo::kCompany);
        for (auto [list, ids] : {std::pair{&driver->nfs(), nfs}, std::pair{&driver->pedidos(), pedidos}})
            for (int id : ids)
                for (int i = 0; i < list->rowCount(); ++i)
                    if (list->row(i).id == id) list->setSelecionado(i, true);
        EntradaAtualizacaoInicial e;
        e.idEmpresa = demo::kCompany;
        e.cnpjEmpresa = demo::kCompanyCnpj;
        e.idVendedor = demo::kSeller1;
        e.idRegiao = demo::kCleanRegion;
        e.noKit = "02";
        e.placa = "ABC1234";
        e.ufPlaca = "SP";
        e.vencimento = db::Date::fromDays(db::Date::today().toDays() + 10);
        db::Connection c = demo.connectCentral();
        db::Transaction tx(c);
        e.clientes = contaClientesRegiao(tx, demo::kCleanRegion);
        return e;
    }
    std::vector<std::string> central_(const std::string& sql) {
        db::Connection c = demo.connectCentral();
        db::Transaction tx(c);
        return rows(tx, sql);
    }
    std::string serverPackage() const { return ftp.path("Vendedores/Kit2/RemessaCentral/DATATRANSFER.Zip"); }
    std::vector<int> offered(const FaixaList& list) {
        std::vector<int> ids;
        for (const auto& f : list.rows())
            ids.push_back(f.id);
        return ids;
    }
    // A refused run: its message, nothing sent to the FTP server, nothing recorded; a refused range also
    // reloads the lists (nothing ticked), other refusals leave the ticks.
    void expectRefused(const ResultadoAtualizacaoInicial& r, const std::string& message, bool reloaded = true) {
        EXPECT_EQ(r.desfecho, DesfechoAtualizacaoInicial::Recusada);
        ASSERT_EQ(rec.messages.size(), 1u) << rec.texts();
        EXPECT_EQ(rec.messages[0].text, message);
        EXPECT_TRUE(ftp.commands().empty());
        EXPECT_FALSE(fs::exists(demo.erpDir() + "Transfer/Kit2"));
        EXPECT_EQ(central_("select count(*) from mov_atualiza_kit"), std::vector<std::string>{"0"});
        EXPECT_EQ(central_("select count(*) from mov_numera_kit where no_kit is not null or id_atualiza_kit "
                           "is not null"),
                  std::vector<std::string>{"0"});
        EXPECT_EQ(driver->nfs().contagem() + driver->pedidos().contagem(), reloaded ? 0 : 4);
    }

    testsupport::DemoEnv demo;
    testsupport::FtpServer ftp;
    testsupport::TempDir logDir;
    Recorder rec;
    std::unique_ptr<app::Central> central;
    std::unique_ptr<AtualizacaoInicial> driver;
};

// The window's lists went stale: another workstation lent a ticked range meanwhile, or is lending it at
// this moment (its claim not yet committed). Refused before anything is built; the lists are reloaded.
TEST_F(Claims, ARangeAnotherKitHoldsIsRefusedAndTheListsReloaded) {
    {
        EntradaAtualizacaoInicial e = entrada();
        demo.exec("update mov_numera_kit set no_kit = 9, id_atualiza_kit = 40, dh_atualiza_inicial = "
                  "current_timestamp"
                  " where id_numera_kit = 6;");
        const ResultadoAtualizacaoInicial r = driver->gerar(e);
        SCOPED_TRACE("lent meanwhile");
        EXPECT_EQ(rec.messages.at(0).kind, app::MessageKind::Error);
        EXPECT_EQ(r.reinicio, ReinicioJanela::Faixas);
        EXPECT_EQ(offered(driver->pedidos()), (std::vector<int>{8, 7, 5}));
        demo.exec(
            "update mov_numera_kit set no_kit = null, id_atualiza_kit = null, dh_atualiza_inicial = null"
            " where id_numera_kit = 6;");
        expectRefused(r, kMsgFaixaJaEmprestada);
    }
    {
        SCOPED_TRACE("being lent by another run");
        rec = Recorder{};
        EntradaAtualizacaoInicial e = entrada();
        db::Connection other = demo.connectCentral();
        db::Transaction claim(other);
        db::Statement(claim, "update mov_numera_kit set no_kit = no_kit where id_numera_kit = 2").execute();
        expectRefused(driver->gerar(e), kMsgFaixaJaEmprestada);
    }
}

// "Alterar Número Final" lengthens a free block over the next one (a repair, allowed after a question);
// an initial update ticking either of them is then refused with a message naming the other block, and
// nothing is uploaded.
TEST_F(Claims, ARangeThatSharesNumbersWithAnotherIsNeverLent) {
    {
        db::Connection c = demo.connectCentral();
        db::Transaction tx(c);
        const data::NumberBlock b = *data::readBlock(tx, 1); // 1 to 500
        const auto question = numbering::perguntaAlteracaoSobreposta(tx, b, "600");
        ASSERT_TRUE(question);
        EXPECT_THAT(*question, HasSubstr("alcança a faixa 501 a 1000"));
        EXPECT_FALSE(numbering::perguntaAlteracaoSobreposta(tx, b, "500")); // within its own numbers
        ASSERT_TRUE(numbering::alteraNumeroFinal(tx, b, "600", db::Timestamp::now()).feito());
        tx.commit();
    }
    const struct {
        std::vector<int> nfs;
        std::string message;
    } cases[] = {
        {{1, 3},
         "A faixa de numeração 1 a 600 (série 1) tem números em comum com a faixa 501 a 1000 da mesma "
         "numeração. Corrija as faixas e selecione outras."},
        {{2, 3},
         "A faixa de numeração 501 a 1000 (série 1) tem números em comum com a faixa 1 a 600 da mesma "
         "numeração. Corrija as faixas e selecione outras."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        rec = Recorder{};
        expectRefused(driver->gerar(entrada(c.nfs)), c.message);
    }
}

// Another run prepares the same kit (it holds the kit's claim): refused before the kit's folders are
// touched, with nothing recorded; once that run has ended, the kit can be prepared.
TEST_F(Claims, AKitAnotherRunIsPreparingIsRefused) {
    auto other = data::AttachmentClaim::take(central->paramsFor(central->session().centralDatabase),
                                             "CorvanaCentral Atualizacao Inicial Kit2");
    ASSERT_TRUE(other);
    const ResultadoAtualizacaoInicial r = driver->gerar(entrada());
    EXPECT_EQ(rec.messages.at(0).kind, app::MessageKind::Warning);
    expectRefused(r, mensagemKitEmPreparo("2"), false);

    other.reset();
    rec = Recorder{};
    EXPECT_EQ(driver->gerar(entrada()).desfecho, DesfechoAtualizacaoInicial::Concluida) << rec.texts();
}

// Another run holds the next trip key (its trip row not yet committed): this run takes the key after it,
// and its package and its stamped mail carry the key its trip row gets. Mail written while the kit is
// being built is neither copied nor stamped, and goes out with the next daily package.
TEST_F(Claims, TheTripKeyAndTheMailAreThoseOfThisTrip) {
    db::Connection other = demo.connectCentral();
    db::Transaction otherRun(other);
    db::Statement(otherRun,
                  "insert into mov_atualiza_kit (id_atualiza_kit, no_kit, id_vendedor, id_regiao_venda)"
                  " values (1, 5, 11, 2)")
        .execute();

    db::Connection writer = demo.connectCentral();
    rec.hook = [&](const std::string& text) {
        if (text != "Inserindo Numeração de Faixas") return; // the mail is already in the package
        db::Transaction tx(writer);
        db::Statement(
            tx, "insert into sis_comunicacao (id_comunicacao, dt_comunicacao, id_remetente, "
                "id_destinatario, ds_assunto) values (900, current_date, 1, 2, 'Escrita durante a remessa')")
            .execute();
        tx.commit();
    };
    const std::vector<std::string> unsent = central_(
        "select id_comunicacao from sis_comunicacao where id_destinatario = 2 and dh_transmissao is null "
        "order by 1");
    ASSERT_FALSE(unsent.empty());
    const ResultadoAtualizacaoInicial r = driver->gerar(entrada());
    ASSERT_EQ(r.desfecho, DesfechoAtualizacaoInicial::Concluida) << rec.texts();
    EXPECT_EQ(r.idAtualizaKit, 2);
    otherRun.rollback();

    testsupport::TempDir unpacked;
    transport::Descomprimir(serverPackage(), unpacked.path());
    db::Connection kitDb =
        db::Connection::attach(testsupport::localParams(unpacked.file("DATATRANSFER.FDB")));
    {
        db::Transaction kit(kitDb);
        EXPECT_EQ(rows(kit, "select id_atualiza_kit from tab_parametro"), std::vector<std::string>{"2"});
        EXPECT_EQ(rows(kit, "select id_central from sis_comunicacao order by 1"), unsent);
    }
    EXPECT_EQ(central_("select id_atualiza_kit from mov_atualiza_kit"), std::vector<std::string>{"2"});
    EXPECT_EQ(
        central_("select id_comunicacao from sis_comunicacao where id_atualiza_kit = 2 and dh_transmissao is "
                 "not null order by 1"),
        unsent);
    EXPECT_EQ(
        central_("select id_comunicacao from sis_comunicacao where id_destinatario = 2 and dh_transmissao is "
                 "null"),
        std::vector<std::string>{"900"});

    // The next daily package takes it and marks it sent.
    db::Transaction kit(kitDb);
    db::Statement(kit, "delete from sis_comunicacao").execute();
    db::Transaction& tx = central->centralTx();
    intake::copyDailyMail(tx, kit, demo::kSeller1User, 2);
    EXPECT_THAT(rows(kit, "select id_comunicacao from sis_comunicacao"), ::testing::Contains("900"));
    EXPECT_EQ(intake::PcAtualizaDataTransmissao(tx, demo::kSeller1User), 1);
}

// The plate: the two forms vehicles carry, in upper case (typed in lower case it is stored in upper
// case); anything else is refused before anything is written.
TEST_F(Claims, ThePlateTakesTheTwoFormsOfVehiclePlates) {
    for (const char* plate : {"A'B;--1", "ABC-123", "AB12345", "ABCD123", "ABC12D3", "ABC123", "ABC12345",
                              "1BC1234", "ÁBC1234"}) {
        SCOPED_TRACE(plate);
        rec = Recorder{};
        EntradaAtualizacaoInicial e = entrada();
        e.placa = plate;
        const ResultadoAtualizacaoInicial r = driver->gerar(e);
        EXPECT_EQ(r.foco, FocoAtualizacaoInicial::Placa);
        expectRefused(r, "Placa do veículo inválida", false);
    }
    for (const char* plate : {"ABC1234", "abc1d23"})
        EXPECT_TRUE(placaValida(app::toUpper(plate))) << plate;
    EntradaAtualizacaoInicial e = entrada();
    e.placa = "abc1d23";
    rec = Recorder{};
    ASSERT_EQ(driver->gerar(e).desfecho, DesfechoAtualizacaoInicial::Concluida) << rec.texts();
    EXPECT_EQ(central_("select ds_placa_veiculo from mov_atualiza_kit"), std::vector<std::string>{"ABC1D23"});
}

} // namespace
#endif
