// The daily package: its own copies on central and transfer databases made from the schemas, then the
// whole package on a copy of the demo installation with a real FTP server (what each outcome leaves on
// the server, in the kit folder and in the central database), and a package that the kit simulator takes
// in after a prepared trip.

#include "intake/daily_package.h"

#include "fixture.h"
#include "intake/daily_package_copies.h"
#include "kitprep/price_table.h"
#include "kitsim/fixture.h"
#include "support/demo_env.h"
#include "support/ftp_server.h"
#include "transport/ftp_exchange.h"
#include "transport/package.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <sstream>

#ifdef CORVANA_HAVE_ERP
#include "erp/erp.h"

namespace fs = std::filesystem;
using namespace intake;
using kitprep_test::insertRow;
using kitprep_test::KitprepTest;
using testsupport::FtpServer;
namespace base = kitprep_test::base;
namespace demo = erp::demo;
using Lines = std::vector<std::string>;

namespace {

// --- The copies ---------------------------------------------------------------------------------------

TEST_F(KitprepTest, DailyPriceTableCopyThatCopiesNothingCommitsNothing) {
    // Table 2 gets an inactive row for product 1, and table 8 gets an active row for product 2,
    // which is not on sale.
    seedBase();
    insertRow(*central, "CAD_PRODUTO", {{"ID_PRODUTO", 2}, {"CD_PRODUTO", "P2"}, {"ST_VENDA", "N"}});
    insertRow(*central, "TAB_PRECO_TABELA",
              {{"ID_PRECO_TABELA", 20},
               {"ID_TABELA_PRECO", 2},
               {"ID_PRODUTO", 1},
               {"VL_PRECO", 5},
               {"ST_ATIVO", "N"}});
    insertRow(*central, "TAB_PRECO_TABELA",
              {{"ID_PRECO_TABELA", 30},
               {"ID_TABELA_PRECO", 8},
               {"ID_PRODUTO", 2},
               {"VL_PRECO", 6},
               {"ST_ATIVO", "S"}});
    // The first copy of table 1 commits, so "before" holds just the seeded row at 10.99.
    kitprep::PcInsertTabeladePrecoBancoVendedor(*central, 1, *transfer);
    // committed reads through another attachment, so only committed rows appear.
    const Lines before = committed("select id_preco_tabela, vl_preco from tab_preco_tabela order by 1");
    ASSERT_EQ(before, Lines{"1|10.9900"});
    // A table already in the kit whose central rows grew meanwhile.
    insertRow(*central, "TAB_PRECO_TABELA",
              {{"ID_PRECO_TABELA", 12},
               {"ID_TABELA_PRECO", 1},
               {"ID_PRODUTO", 1},
               {"VL_PRECO", 7},
               {"ST_ATIVO", "S"}});

    // No key here leads to a copy. The first is null, table 1 is already in transfer even though
    // central row 12 was added, table 2 has only inactive rows, and table 8 only products not on
    // sale.
    const struct {
        const char* caso;
        std::optional<int> tabela;
    } casos[] = {{"null key", std::nullopt},
                 {"already in the transfer database", 1},
                 {"only inactive rows", 2},
                 {"only products not on sale", 8}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // Work of the same transaction that nobody committed yet must stay uncommitted.
        insertRow(*transfer, "FIX_TP_PAGTO", {{"ID_TP_PAGTO", 99}, {"DS_TP_PAGTO", "pendente"}});
        kitprep::PcInsertTabeladePrecoBancoVendedor(*central, c.tabela, *transfer);
        EXPECT_EQ(committed("select id_tp_pagto from fix_tp_pagto"), Lines{});
        EXPECT_EQ(committed("select id_preco_tabela, vl_preco from tab_preco_tabela order by 1"), before);
        // Drops the pending row so each case starts from the same state.
        transfer->rollbackRetaining();
    }
}

// copyDailyMail copies the seller's unread messages, setting id_central to the central key and the
// trip to the route trip given. A null date comes out as 30/12/1899 and a null subject as empty
// text. The read message 42 and message 43, addressed to someone else, are left out, so it returns
// 2.
TEST_F(KitprepTest, DailyMailGoesUnreadWithTheRouteTripAndIsStampedOnlyWhenNeverTransmitted) {
    seedBase();
    const db::Timestamp antes{{2024, 5, 2}, {10, 0, 0, 0}};
    const auto mail = [&](int id, int destinatario, const db::Value& data, const db::Value& assunto,
                          const db::Value& recebida, const db::Value& transmitida) {
        insertRow(*central, "SIS_COMUNICACAO",
                  {{"ID_COMUNICACAO", id},
                   {"DT_COMUNICACAO", data},
                   {"HO_COMUNICACAO", db::Time{9, 30, 0, 0}},
                   {"ID_REMETENTE", base::usuarioCentral},
                   {"ID_DESTINATARIO", destinatario},
                   {"DS_ASSUNTO", assunto},
                   {"DS_COMUNICACAO", "Levar a tabela nova."},
                   {"DT_RECEB", recebida},
                   {"DH_TRANSMISSAO", transmitida},
                   {"ID_ATUALIZA_KIT", 3}});
    };
    const db::Date dia{2024, 5, 2};
    mail(40, base::usuarioVendedor, dia, "Visite o Sr. D'Ávila", nullptr, antes); // sent before, still unread
    mail(41, base::usuarioVendedor, nullptr, nullptr, nullptr, nullptr);          // never sent
    mail(42, base::usuarioVendedor, dia, "Lida", db::Date{2024, 5, 3}, antes);    // already read
    mail(43, base::usuarioCentral, dia, "De outro", nullptr, nullptr);            // someone else's

    // 77 is the route trip key written into every copied message.
    EXPECT_EQ(copyDailyMail(*central, *transfer, base::usuarioVendedor, 77), 2);
    transfer->commitRetaining();
    EXPECT_EQ(
        committed("select id_comunicacao, id_central, id_atualiza_kit, dt_comunicacao, ho_comunicacao,"
                  " ds_assunto, ds_comunicacao, dt_receb, dh_transmissao from sis_comunicacao order by 1"),
        (Lines{"40|40|77|02/05/2024|09:30:00|Visite o Sr. D'Ávila|Levar a tabela nova.|<null>|"
               "02/05/2024 10:00:00",
               "41|41|77|30/12/1899|09:30:00||Levar a tabela nova.|<null>|<null>"}));

    // Only message 41 is the seller's with no transmission time, so exactly one row is stamped.
    EXPECT_EQ(PcAtualizaDataTransmissao(*central, base::usuarioVendedor), 1);
    // A full commit: another connection sees the stamp at once.
    EXPECT_EQ(centralCommitted("select id_comunicacao, dh_transmissao from sis_comunicacao"
                               " where id_comunicacao <> 41 order by 1"),
              (Lines{"40|02/05/2024 10:00:00", "42|02/05/2024 10:00:00", "43|<null>"}));
    // The exact stamp is unknown, so it is checked to fall within one day of the current
    // timestamp.
    EXPECT_EQ(centralCommitted("select count(*) from sis_comunicacao where id_comunicacao = 41"
                               " and dh_transmissao >= current_timestamp - 1"),
              Lines{"1"});
}

// Both accounts are copied. Only reasons with ST_USO_VENDEDOR = 'S' are copied (1 and 3), and four
// payment types come out. writeTripSettings puts the due date and the working hours into
// tab_parametro.
TEST_F(KitprepTest, DailyAccountsReasonsPaymentTypesAndTripSettingsInTheirForms) {
    seedBase();
    insertRow(*central, "CAD_CONTA",
              {{"ID_CONTA", 1},
               {"NM_CONTA", "Banco D'Ávila"},
               {"ID_TITULAR", base::empresa},
               {"ID_BANCO", 341},
               {"CD_BANCO", "341"},
               {"CD_AGENCIA", "0123"},
               {"PO_JUROS", db::Decimal{150, 2}},
               {"ID_MODELO_COB_BANCO", 13},
               {"NO_NOSSONUMERO_FIXO", "77"}});
    insertRow(*central, "CAD_CONTA", {{"ID_CONTA", 2}, {"NM_CONTA", "Caixa"}});
    insertRow(*central, "TAB_MOTIVO_FINANC",
              {{"ID_MOTIVO_FINANC", 1},
               {"DS_MOTIVO_FINANC", "Recebimento"},
               {"ID_TP_MOV_FINANC", 2},
               {"ST_USO_VENDEDOR", "S"}});
    insertRow(*central, "TAB_MOTIVO_FINANC",
              {{"ID_MOTIVO_FINANC", 2}, {"DS_MOTIVO_FINANC", "Só na central"}, {"ST_USO_VENDEDOR", "N"}});
    insertRow(*central, "TAB_MOTIVO_FINANC", {{"ID_MOTIVO_FINANC", 3}, {"ST_USO_VENDEDOR", "S"}});

    EXPECT_EQ(copyDailyAccounts(*central, *transfer), 2);
    EXPECT_EQ(copyDailyFinancialReasons(*central, *transfer), 2);
    EXPECT_EQ(copyDailyPaymentTypes(*central, *transfer), 4);
    writeTripSettings(*central, *transfer, db::Date{2026, 3, 20});
    // Nothing is committed by the copies themselves.
    EXPECT_EQ(committed("select count(*) from cad_conta"), Lines{"0"});
    transfer->commitRetaining();

    // The holder and the collection model as they stand (no holder copied, no fixed number rule), empty
    // keys as 0, empty texts as empty texts, an empty interest rate as 0.
    EXPECT_EQ(committed("select id_conta, nm_conta, id_titular, id_banco, id_modelo_cob_banco,"
                        " id_edi_instrucoes_cobranca_1, no_edi_dias_instrucao_2, cd_banco, dv_banco,"
                        " cd_agencia, po_juros, no_nossonumero_fixo from cad_conta order by 1"),
              (Lines{"1|Banco D'Ávila|100|341|13|0|0|341||0123|1.5000|77", "2|Caixa|0|0|0|0|0||||0.0000|"}));
    // The account's holder is referred to by key only; no person row is copied.
    EXPECT_EQ(committed("select count(*) from cad_pessoa"), Lines{"0"});
    EXPECT_EQ(committed("select id_motivo_financ, ds_motivo_financ, ds_historico, id_tp_mov_financ"
                        " from tab_motivo_financ order by 1"),
              (Lines{"1|Recebimento||2", "3|||<null>"}));
    EXPECT_EQ(
        committed(
            "select id_tp_pagto, ds_tp_pagto, st_uso_vendedor, st_uso_pdv from fix_tp_pagto order by 1"),
        (Lines{"-8|Tipo -8|S|", "-7|Tipo -7|S|", "-2|Tipo -2|S|", "0|Tipo 0|S|"}));
    // The due date passed in comes back as dt_vencto_boleto, next to 08:00 and 18:30 as working
    // hours.
    EXPECT_EQ(committed("select dt_vencto_boleto, hr_inicial_trabalho, hr_final_trabalho from tab_parametro"),
              Lines{"20/03/2026|08:00:00|18:30:00"});
}

// --- The whole package on the demo installation ----------------------------------------------------------

constexpr int kKit = 7;

// Runs the whole package against a copy of the demo installation, a live FTP server and a central
// connected from the settings file. The trip is opened once and reused across server restarts.
class DailyPackage : public ::testing::Test {
protected:
    // Every test starts with a server using default options.
    void SetUp() override { useServer({}); }

    // (Re)starts the FTP server with `o`, points the settings and the connections at it and opens a trip
    // of kit 7 for seller 1 on the clean region.
    void useServer(const FtpServer::Options& o) {
        // The old central goes first, so its connections close before the server and the settings
        // change.
        central.reset();
        ftp = std::make_unique<FtpServer>(o);
        fs::create_directories(ftp->path("Vendedores/Kit7/AtualizacaoCentral"));
        ftp->configure(demo.settingsFile());
        central = std::make_unique<app::Central>(rec, demo.settingsFile(), '/');
        ASSERT_TRUE(central->ConectaBanco());
        ASSERT_TRUE(central->Pc_ConectaBanco());
        central->defineCaminhoKit();
        // The trip is created only on the first call, with the next free key (max + 1). Later
        // restarts keep it.
        if (trip == 0) {
            trip = static_cast<int>(
                centralValue("select coalesce(max(ID_ATUALIZA_KIT), 0) + 1 from MOV_ATUALIZA_KIT"));
            demo.exec(
                "insert into MOV_ATUALIZA_KIT (ID_ATUALIZA_KIT, NO_KIT, ID_VENDEDOR, ID_REGIAO_VENDA,"
                " ID_EMPRESA, DS_PLACA_VEICULO, DS_UF_PLACA, DH_ATUALIZA_INICIAL, ID_SITUACAO) values (" +
                std::to_string(trip) + ", 7, " + std::to_string(demo::kSeller1) + ", " +
                std::to_string(demo::kCleanRegion) + ", " + std::to_string(demo::kCompany) +
                ", 'HMG4521', 'MG', current_timestamp, 1);\n");
        }
        // Commands from setup are cleared, so tests see only what run sends.
        ftp->clearCommands();
    }

    // The kit is passed as two-digit text. recarregarViagens only counts its calls in reloads.
    PacoteDiario pacote() {
        PacoteDiario p;
        p.kit = "07";
        p.vencimento = "20/03/2026";
        p.itIDAtualizakitRota = trip;
        p.pastaLog = logDir.path();
        p.recarregarViagens = [this] { ++reloads; };
        return p;
    }
    // A new FTP client per run, so no connection carries over between runs.
    DesfechoPacoteDiario run() {
        transport::FtpClient client;
        return PcGeraArquivoDiaria(*central, rec, client, pacote());
    }

    // Read on a new connection, so only committed central data is seen.
    long long centralValue(const std::string& sql) {
        db::Connection c = demo.connectCentral();
        db::Transaction tx(c);
        return db::scalar(tx, sql).asInt();
    }
    Lines central_(const std::string& sql) {
        db::Connection c = demo.connectCentral();
        db::Transaction tx(c);
        return kitprep_test::rows(tx, sql);
    }
    // The seller's messages: key, trip, whether they carry a transmission time, whether they were read.
    Lines sellerMail() {
        // Each line reads key|trip|S or N|R or U, and tests compare whole lines or their read
        // flag.
        return central_(
            "select id_comunicacao, coalesce(id_atualiza_kit, 0), iif(dh_transmissao is null, 'N', 'S'),"
            " iif(dt_receb is null, 'U', 'R')"
            " from sis_comunicacao where id_destinatario = " +
            std::to_string(demo::kSeller1User) + " order by 1");
    }
    // Makes the kit folder base the transfer area, as with a database on a server.
    void kitFolderIsTheTransferArea() { central->session().CaminhoKit = central->session().itPastaTransfer; }

    std::string localFile(const std::string& name) const {
        return demo.erpDir() + "Transfer/Kit7/AtualizacaoCentral/" + name;
    }
    // The server path under the final package name, not the temporary one used during the upload.
    std::string serverPackage() const {
        return ftp->path("Vendedores/Kit7/AtualizacaoCentral/DATATRANSFER.Zip");
    }
    std::string messages() const { return rec.texts(); }

    // Members are destroyed in reverse order, so central goes before rec, which it was built with,
    // and before ftp.
    testsupport::DemoEnv demo;
    testsupport::TempDir logDir;
    std::unique_ptr<FtpServer> ftp;
    testsupport::RecordingInteraction rec;
    std::unique_ptr<app::Central> central;
    // 0 means no trip has been opened yet.
    int trip = 0;
    int reloads = 0;
};

// A stale package is placed on the server first, so the test can show that it is replaced.
TEST_F(DailyPackage, SentPackageReplacesTheOldOneStampsTheMailAndRemovesTheLocalFiles) {
    kitFolderIsTheTransferArea();
    testsupport::writeFile(serverPackage(), "pacote antigo");
    const Lines before = sellerMail();
    ASSERT_FALSE(before.empty());

    EXPECT_EQ(run(), DesfechoPacoteDiario::Enviado);

    EXPECT_EQ(messages(), "Atualização feita com sucesso.\n");
    EXPECT_EQ(rec.progress,
              (Lines{"Gerando Atualização para Vendedor", "Transferido Arquivo para Ftp.Aguardem....."}));
    EXPECT_EQ(reloads, 1);
    // The new package arrives whole under its temporary name before it replaces the old one.
    const Lines cmds = ftp->commands();
    // Gives the index of a command, or cmds.size() when it is absent. The last comparison
    // therefore shows that RNTO was sent.
    const auto at = [&](const std::string& c) {
        return std::find(cmds.begin(), cmds.end(), c) - cmds.begin();
    };
    EXPECT_LT(at("STOR .DATATRANSFER.Zip.part"), at("DELE DATATRANSFER.Zip"));
    EXPECT_LT(at("DELE DATATRANSFER.Zip"), at("RNTO DATATRANSFER.Zip"));
    EXPECT_LT(at("RNTO DATATRANSFER.Zip"), static_cast<long>(cmds.size()));
    // The uploaded archive must unpack to a database with content.
    const std::string db = kitsim_test::unpack(serverPackage(), logDir.file("check"));
    EXPECT_FALSE(kitsim_test::dumpDatabase(db).empty());
    // With the kit folder as the transfer area, both local files are removed after sending.
    EXPECT_FALSE(fs::exists(localFile("DATATRANSFER.FDB")));
    EXPECT_FALSE(fs::exists(localFile("DATATRANSFER.Zip")));
    EXPECT_FALSE(central->templateConnection().isOpen());
    // Every unread message of the seller now belongs to the route and carries a transmission time; the
    // read ones stay as they were.
    const Lines after = sellerMail();
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        // Read messages must be untouched. For the rest, the text after the first "|" must show
        // the route trip, a transmission time and still unread.
        if (before[i].ends_with("|R")) {
            EXPECT_EQ(after[i], before[i]);
        } else {
            EXPECT_EQ(after[i].substr(after[i].find('|')), "|" + std::to_string(trip) + "|S|U") << after[i];
        }
    }
}

// With the default session the kit folder differs from the transfer area, so the database and
// archive stay on disk.
TEST_F(DailyPackage, WhereTheKitFolderIsNotTheTransferAreaTheFilesStayUntilTheNextPackage) {
    ASSERT_NE(central->session().CaminhoKit, central->session().itPastaTransfer);
    EXPECT_EQ(run(), DesfechoPacoteDiario::Enviado);
    EXPECT_TRUE(fs::exists(localFile("DATATRANSFER.FDB")));
    EXPECT_TRUE(fs::exists(localFile("DATATRANSFER.Zip")));

    // The next package starts from a fresh database and replaces the package.
    demo.exec("update TAB_PRECO_TABELA set VL_PRECO = 9.99 where ID_TABELA_PRECO = 2 and ID_PRODUTO = 1;\n");
    EXPECT_EQ(run(), DesfechoPacoteDiario::Enviado);
    // The local archive must match the server's byte for byte.
    EXPECT_EQ(testsupport::readFile(localFile("DATATRANSFER.Zip")), testsupport::readFile(serverPackage()));
    // One row priced 9.99 shows the table was rebuilt, not appended to or left stale.
    db::Connection c = db::Connection::attach(testsupport::localParams(localFile("DATATRANSFER.FDB")));
    db::Transaction tx(c);
    EXPECT_EQ(kitprep_test::rows(
                  tx, "select count(*), min(vl_preco) from tab_preco_tabela where id_tabela_preco = 2"
                      " and id_produto = 1"),
              Lines{"1|9.9900"});
}

TEST_F(DailyPackage, PreFlightFindingsAreLoggedInTheOrderOfTheChecksAndNothingIsSent) {
    kitFolderIsTheTransferArea();
    // Returns "code - name" for a person, as the log writes it.
    const auto code = [&](int id) {
        return central_("select cd_pessoa || ' - ' || nm_pessoa from cad_pessoa where id_pessoa = " +
                        std::to_string(id))
            .at(0);
    };
    // Both customers come from the demo's clean customers, next to each other.
    const int semEmpresa = demo::kFirstCleanCustomer, boleto = demo::kFirstCleanCustomer + 1;
    // A customer without company, a boleto customer whose account lacks data and an invoice nature
    // without CFOP: found by the company check, by the account check (which runs first) and by the CFOP
    // check (which runs after the open receivables are copied).
    demo.exec("update CAD_PESSOA set ID_EMPRESA = null where ID_PESSOA = " + std::to_string(semEmpresa) +
              ";\nupdate CAD_PESSOA set ID_TP_PAGTO = -2, ID_CONTA = " +
              std::to_string(demo::kAccountIncomplete) + " where ID_PESSOA = " + std::to_string(boleto) +
              ";\nupdate TAB_NAT_OPERACAO set CD_CFOP = null where ID_NAT_OPERACAO = " +
              std::to_string(demo::kNatNfFora) + ";\n");
    const Lines before = sellerMail();

    EXPECT_EQ(run(), DesfechoPacoteDiario::ErrosPreFlight);

    const std::string log = logDir.file("LogErros.txt");
    // The message names the log file, and the same file is opened for the user.
    EXPECT_EQ(messages(),
              "Remessa diária não gerada. Verifique a seguir os erros encontrados.\nArquivo: " + log + "\n");
    EXPECT_EQ(rec.openedFiles, Lines{log});
    Lines lines;
    std::istringstream in(testsupport::readFile(log));
    // getline splits on "\n" only, so each line keeps its trailing "\r".
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    // At least the account, company and CFOP findings must be present.
    ASSERT_GE(lines.size(), 3u) << testsupport::readFile(log);
    // The account check runs first, so its finding opens the log.
    EXPECT_TRUE(lines.front().starts_with("Código Pessoa : Conta : ")) << lines.front();
    EXPECT_NE(
        std::find(lines.begin(), lines.end(),
                  "Código Pessoa : " + code(semEmpresa) + " Erro: Faltou indicar a Empresa do Cliente\r"),
        lines.end());
    const std::string cfop = central_("select cd_interno from tab_nat_operacao where id_nat_operacao = " +
                                      std::to_string(demo::kNatNfFora))
                                 .at(0);
    // The CFOP check runs last and leaves the person code empty.
    EXPECT_EQ(lines.back(), "Código Pessoa :  Nat Operacao : " + cfop + " Erro: Sem CFOP.\r");
    // A failed pre-flight sends nothing, stamps no mail, reloads no trips and leaves the template
    // closed.
    EXPECT_EQ(ftp->commands(), Lines{});
    EXPECT_FALSE(fs::exists(serverPackage()));
    EXPECT_EQ(sellerMail(), before);
    EXPECT_EQ(reloads, 0);
    EXPECT_FALSE(central->templateConnection().isOpen());
}

// These faults would fail only checks that the daily package does not run.
TEST_F(DailyPackage, ChecksOfTheInitialUpdateAloneDoNotStopTheDailyPackage) {
    // A product without ICMS group and a price table with a zero price: the product and price-table checks
    // are not part of the daily package.
    demo.exec("update CAD_PRODUTO set ID_GRUPO_ICMS = null;\n"
              "update TAB_PRECO_TABELA set VL_PRECO = 0 where ID_TABELA_PRECO = 1 and ID_PRODUTO = 1;\n");
    EXPECT_EQ(run(), DesfechoPacoteDiario::Enviado) << messages();
    EXPECT_TRUE(fs::exists(serverPackage()));
}

TEST_F(DailyPackage, ASizeThatDiffersRemovesBothCopiesAndLeavesTheMailUnmarked) {
    FtpServer::Options o;
    // The server keeps one byte less than it receives, so the size comparison after upload fails.
    o.truncateReceivedBy = 1;
    useServer(o);
    kitFolderIsTheTransferArea();
    const std::string unmarked =
        "select count(*) from sis_comunicacao where dh_transmissao is null and id_destinatario = " +
        std::to_string(demo::kSeller1User);
    const long long before = centralValue(unmarked);
    // Unmarked mail must exist at the start, or an unchanged count would prove nothing.
    ASSERT_GT(before, 0);

    EXPECT_EQ(run(), DesfechoPacoteDiario::FalhaEnvio);

    EXPECT_EQ(messages(), "Erro na transferencia. Atualização Díaria não gerada.\n");
    EXPECT_FALSE(fs::exists(serverPackage()));
    EXPECT_FALSE(fs::exists(localFile("DATATRANSFER.FDB")));
    EXPECT_FALSE(fs::exists(localFile("DATATRANSFER.Zip")));
    EXPECT_EQ(centralValue(unmarked), before);
    // The trip reload still happens once on this failure.
    EXPECT_EQ(reloads, 1);
}

// FTP errors are thrown to the caller, not shown as messages, and leave mail and trips untouched.
TEST_F(DailyPackage, AnFtpFailureReachesTheCallerAndLeavesNoPartialPackage) {
    const std::string unmarked =
        "select count(*) from sis_comunicacao where dh_transmissao is null and id_destinatario = " +
        std::to_string(demo::kSeller1User);
    const long long before = centralValue(unmarked);

    // A server that is down.
    ftp->stop();
    EXPECT_THROW(run(), transport::FtpError);
    EXPECT_EQ(centralValue(unmarked), before);
    EXPECT_EQ(reloads, 0);

    // A transfer cut short: the part the server kept is removed, the error still reaches the caller.
    FtpServer::Options o;
    // The server drops uploads after 4096 bytes, leaving a partial file that must be removed.
    o.abortUploadsAfter = 4096;
    useServer(o);
    EXPECT_THROW(run(), transport::FtpError);
    EXPECT_FALSE(fs::exists(serverPackage()));
    EXPECT_EQ(centralValue(unmarked), before);
    // Neither failed run wrote a message through the recorder.
    EXPECT_EQ(messages(), "");
}

// A commit trigger on the template counts commits once tab_parametro has id_usuario_wssim set. The
// first such commit passes and the second raises E_COMMIT. The block closes the setup attachment
// before the run.
TEST_F(DailyPackage, ATransferCommitThatFailsStopsWithItsReason) {
    // The template refuses the commit that follows the one of the finished parameter row.
    {
        db::Connection t = db::Connection::attach(testsupport::localParams(demo.templateDatabase()));
        t.executeImmediate("create sequence G_COMMITS");
        t.executeImmediate("create exception E_COMMIT 'commit recusado'");
        t.executeImmediate("create trigger T_COMMIT on transaction commit as begin"
                           " if (exists(select 1 from tab_parametro where id_usuario_wssim is not null)) then"
                           " if (gen_id(G_COMMITS, 1) >= 2) then exception E_COMMIT; end");
    }
    const Lines before = sellerMail();

    EXPECT_EQ(run(), DesfechoPacoteDiario::Parado);

    // The first message line is the write-failure text, and the database's reason follows in the
    // same text.
    EXPECT_EQ(messages().rfind(std::string(intake::kMsgFalhaGravacao) + "\n", 0), 0u) << messages();
    EXPECT_NE(messages().find("commit recusado"), std::string::npos) << messages();
    EXPECT_EQ(ftp->commands(), Lines{});
    EXPECT_EQ(sellerMail(), before);
    EXPECT_EQ(reloads, 0);
    EXPECT_FALSE(central->templateConnection().isOpen());
}

TEST_F(DailyPackage, AKitWithoutAnOpenTripIsAnError) {
    // Closing every trip leaves the kit without an open one, so run throws before any FTP command.
    demo.exec("update MOV_ATUALIZA_KIT set DH_ATUALIZA_FINAL = current_timestamp;\n");
    EXPECT_THROW(run(), std::runtime_error);
    EXPECT_EQ(ftp->commands(), Lines{});
}

// --- With the kit simulator ------------------------------------------------------------------------------

class DailyPackageToTheKit : public kitsim_test::KitFixture {};

// End to end: the simulator receives the initial kit, the head office changes a price, a name and
// the mail, a daily package is built and checked against central queries, then the simulator
// merges it.
TEST_F(DailyPackageToTheKit, TheKitTakesInTheRegionThePricesTheReceivablesTheMailAndTheSettings) {
    startFtp();
    uploadInitial(prepareKit());
    ASSERT_EQ(kitsim({"receive", "--start", "02/03/2026 07:10:00"}), 0) << err;

    // Meanwhile at the head office: a price changes, a customer is renamed, a message is written.
    demo.exec("update TAB_PRECO_TABELA set VL_PRECO = 9.99 where ID_TABELA_PRECO = 2 and ID_PRODUTO = 1;\n"
              "update CAD_PESSOA set NM_PESSOA = 'Padaria D''Ávila Nova' where ID_PESSOA = 1000;\n"
              "insert into SIS_COMUNICACAO (ID_COMUNICACAO, DT_COMUNICACAO, HO_COMUNICACAO, ID_REMETENTE,"
              " ID_DESTINATARIO, DS_ASSUNTO, DS_COMUNICACAO) values (900, '2026-03-03', '08:00:00', 1, 2,"
              " 'Nova tabela de preços', 'Confira os preços novos.');\n");
    ftp->configure(demo.settingsFile());
    testsupport::RecordingInteraction ui;
    app::Central central(ui, demo.settingsFile(), '/');
    ASSERT_TRUE(central.ConectaBanco());
    ASSERT_TRUE(central.Pc_ConectaBanco());
    central.defineCaminhoKit();
    transport::FtpClient client;
    PacoteDiario p;
    p.kit = std::to_string(kitsim_test::kKit);
    p.vencimento = "20/03/2026";
    p.itIDAtualizakitRota = trip;
    p.pastaLog = work.path();
    ASSERT_EQ(PcGeraArquivoDiaria(central, ui, client, p), DesfechoPacoteDiario::Enviado) << ui.texts();

    // What the server holds.
    const std::string package = remote("AtualizacaoCentral/DATATRANSFER.Zip");
    // The server's archive is unpacked into the work folder and attached for checking.
    db::Connection kdb =
        db::Connection::attach(testsupport::localParams(kitsim_test::unpack(package, work.file("pacote"))));
    db::Transaction k(kdb);
    db::Connection cdb = demo.connectCentral();
    db::Transaction c(cdb);
    const std::string region = std::to_string(demo::kCleanRegion);
    // The package's customers must match the central's active customers whose first or second
    // region is the clean region.
    EXPECT_EQ(kitsim_test::rows(k, "select id_pessoa, nm_pessoa from cad_pessoa order by 1"),
              kitsim_test::rows(c, "select id_pessoa, nm_pessoa from cad_pessoa where ct_cliente = 'S' and"
                                   " st_ativo_inativo = 'S' and (id_regiao_venda = " +
                                       region + " or id_regiao_venda2 = " + region + ") order by 1"));
    EXPECT_EQ(kitsim_test::rows(
                  k, "select vl_preco from tab_preco_tabela where id_tabela_preco = 2 and id_produto = 1"),
              Lines{"9.9900"});
    // Expected receivables: open entries of types 2, 4 and 6, for customers with credit status 3,
    // due before today plus the tolerated days, in the region.
    const Lines receivables = kitsim_test::rows(
        c,
        "select f.id_financeiro from mov_financeiro f inner join cad_pessoa p on p.id_pessoa = f.id_pessoa"
        " where f.dt_baixa is null and f.id_tp_mov_financ in (2,4,6) and p.id_st_credito = 3"
        " and f.dt_vencto < current_date + (select coalesce(qt_dias_atraso_bloq_cred, 0) from tab_parametro)"
        " and (p.id_regiao_venda = " +
            region + " or p.id_regiao_venda2 = " + region + ") order by 1");
    // A non-empty list keeps the comparison from passing on two empty results.
    EXPECT_FALSE(receivables.empty());
    // Each copied receivable carries its central key in id_financeiro_central.
    EXPECT_EQ(kitsim_test::rows(k, "select id_financeiro_central from mov_financeiro order by 1"),
              receivables);
    EXPECT_EQ(kitsim_test::rows(k, "select id_central, id_atualiza_kit from sis_comunicacao order by 1"),
              kitsim_test::rows(c, "select id_comunicacao, " + std::to_string(trip) +
                                       " from sis_comunicacao where dt_receb is null and id_destinatario = " +
                                       std::to_string(demo::kSeller1User) + " order by 1"));
    // The package's parameter row has zeros for company, trip and store seller, plus the seller's
    // user and the due date.
    EXPECT_EQ(kitsim_test::rows(k, "select id_empresa, id_atualiza_kit, id_vendedor_loja, id_usuario_wssim,"
                                   " dt_vencto_boleto from tab_parametro"),
              Lines{"0|0|0|" + std::to_string(demo::kSeller1User) + "|20/03/2026"});
    // The check attachment is committed and closed before the simulator runs.
    k.commit();
    kdb.close();

    // The kit takes it in.
    ASSERT_EQ(kitsim({"receive"}), 0) << err;
    EXPECT_NE(out.find("merged"), std::string::npos) << out;
    db::Connection kit = db::Connection::attach(testsupport::localParams(kitDatabase()));
    db::Transaction kt(kit);
    EXPECT_EQ(kitsim_test::rows(
                  kt, "select vl_preco from tab_preco_tabela where id_tabela_preco = 2 and id_produto = 1"),
              Lines{"9.9900"});
    EXPECT_EQ(kitsim_test::rows(kt, "select nm_pessoa from cad_pessoa where id_pessoa = 1000"),
              Lines{"Padaria D'Ávila Nova"});
    EXPECT_EQ(kitsim_test::rows(
                  kt, "select ds_assunto, id_atualiza_kit from sis_comunicacao where id_central = 900"),
              Lines{"Nova tabela de preços|" + std::to_string(trip)});
    // After the merge the trip on the kit is the route trip, whereas the package itself carried 0.
    EXPECT_EQ(kitsim_test::rows(kt, "select dt_vencto_boleto, id_atualiza_kit from tab_parametro"),
              Lines{"20/03/2026|" + std::to_string(trip)});
}

} // namespace
#endif
