// A later receive merges the central's daily package into the kit's working database.

#include "fixture.h"

#include "data/transfer_db.h"
#include "erp/demo_data.h"
#include "kitprep/parameters.h"
#include "kitprep/person_copy.h"
#include "kitprep/price_table.h"
#include "kitprep/reference_copy.h"
#include "transport/ftp_exchange.h"
#include "transport/package.h"

#include <filesystem>

namespace fs = std::filesystem;
namespace demo = erp::demo;

namespace kitsim_test {
namespace {

class DailyPackageTest : public KitFixture {
protected:
    // A daily package as the central builds it for the kit's trip: the region's customers and prices, the
    // open receivables, the seller's unread mail, accounts, reasons, payment types and the parameter row
    // with no trip, company or seller of its own.
    std::string buildDailyPackage(const db::Date& dueDate) {
        const std::string folder = work.file("diaria");
        fs::create_directories(folder);
        const std::string database = folder + "/DATATRANSFER.FDB";
        db::Connection central = demo.connectCentral();
        db::Connection tdb =
            data::makeTransferDatabase(demo.templateDatabase(), database, testsupport::localParams(database));
        {
            db::Transaction ctx(central), ttx(tdb);
            testsupport::RecordingInteraction ui;
            const kitprep::Parametros par = kitprep::PcIdConfGerais(ctx);
            kitprep::PcInsertTabeladePrecoBancoVendedor(ctx, demo::kTableClienteNovo, ttx);
            kitprep::PcCopiaFinanceiroPendente(ctx, demo::kCleanRegion, ttx);
            kitprep::SelecaoPessoas customers;
            customers.idRegiao = demo::kCleanRegion;
            customers.cnpjEmpresa = demo::kCompanyCnpj;
            customers.idEmpresa = demo::kCompany;
            kitprep::PcCopiaPessoas(ctx, ttx, par, customers);
            kitprep::copySellerMail(ctx, ttx, demo::kSeller1User, trip, ui);
            for (kitprep::Tabela t :
                 {kitprep::Tabela::Conta, kitprep::Tabela::MotivoFinanc, kitprep::Tabela::TpPagto})
                kitprep::copyTable(ctx, ttx, t, par, ui);
            kitprep::PcAtualizaParametroKit(ctx, ttx, 0, dueDate, 0, 0, demo::kSeller1User);
            ttx.commit();
        }
        tdb.close();
        const std::string package = folder + "/DATATRANSFER.Zip";
        transport::Comprimir(package, {database});
        return package;
    }

    std::vector<std::string> kitRows(const std::string& sql) {
        db::Connection c = db::Connection::attach(testsupport::localParams(kitDatabase()));
        db::Transaction tx(c);
        return rows(tx, sql);
    }
};

TEST_F(DailyPackageTest, ALaterReceiveMergesWhatTheCentralSentAndKeepsWhatTheKitDid) {
    startFtp();
    uploadInitial(prepareKit());
    ASSERT_EQ(kitsim({"receive", "--start", "02/03/2026 07:10:00"}), 0) << err;
    ASSERT_EQ(kitsim({"receive"}), 0) << err;
    EXPECT_NE(out.find("no daily package"), std::string::npos) << out;
    ASSERT_EQ(kitsim({"sell", "--seed", "3"}), 0) << err;
    const std::vector<std::string> readOnKit = kitRows(
        "select ID_CENTRAL, DT_RECEB, HO_RECEB from SIS_COMUNICACAO where DT_RECEB is not null order by 1");
    const std::vector<std::string> collected =
        kitRows("select ID_FINANCEIRO_CENTRAL, DT_BAIXA, VL_BAIXA from MOV_FINANCEIRO"
                " where ID_FINANCEIRO_CENTRAL is not null and DT_BAIXA is not null order by 1");
    ASSERT_FALSE(readOnKit.empty());
    ASSERT_FALSE(collected.empty());

    // Meanwhile at the head office: a price changes, a customer is renamed, a message is written.
    demo.exec(
        "update TAB_PRECO_TABELA set VL_PRECO = 9.99 where ID_TABELA_PRECO = 2 and ID_PRODUTO = 1;\n"
        "update CAD_PESSOA set NM_PESSOA = 'Padaria D''Ávila Nova' where ID_PESSOA = 1000;\n"
        "insert into SIS_COMUNICACAO (ID_COMUNICACAO, DT_COMUNICACAO, HO_COMUNICACAO, ID_REMETENTE,"
        " ID_DESTINATARIO, DS_ASSUNTO, DS_COMUNICACAO) values (900, '2026-03-03', '08:00:00', 1, 2,"
        " 'Nova tabela de preços', 'Confira os preços novos.');\n"
        // the central's copy of a sale of this trip, still open and overdue: the kit wrote it itself
        "insert into MOV_FINANCEIRO (ID_FINANCEIRO, DT_EMISSAO, NO_DOCUMENTO, ID_PESSOA, ID_TP_MOV_FINANC,"
        " DT_VENCTO, VL_DOCUMENTO, ID_ATUALIZA_KIT) values (990001, '2026-03-02', '9001/1', 1003, 2,"
        " '2026-03-03', 12.34, " +
        std::to_string(trip) +
        ");\n"
        // another kit's sale of the region, whose central document key is also a key of this kit's
        "insert into MOV_FINANCEIRO (ID_FINANCEIRO, DT_EMISSAO, NO_DOCUMENTO, ID_PESSOA, ID_TP_MOV_FINANC,"
        " DT_VENCTO, VL_DOCUMENTO, ID_ATUALIZA_KIT, ID_NF_COMERCIO) values (990002, '2026-03-02', '7001/1',"
        " 1003, 2, '2026-03-03', 56.78, " +
        std::to_string(trip + 1) + ", " + kitRows("select min(ID_NF_COMERCIO) from MOV_NF_COMERCIO").at(0) +
        ");\n");
    const std::vector<std::string> ofTheTrip =
        kitRows("select count(*) from MOV_FINANCEIRO where ID_ATUALIZA_KIT = " + std::to_string(trip));
    const db::Date due{2026, 3, 20};
    transport::FtpClient client;
    const transport::FtpSettings s{ftp->host(), ftp->user(), ftp->password(), "Vendedores"};
    const std::string package = buildDailyPackage(due);
    ASSERT_TRUE(transport::uploadDailyPackage(client, s, std::to_string(kKit), package, {}).ok);

    ASSERT_EQ(kitsim({"receive"}), 0) << err;
    EXPECT_NE(out.find("merged"), std::string::npos) << out;
    const std::vector<std::string> once = dumpDatabase(kitDatabase());

    EXPECT_EQ(kitRows("select VL_PRECO from TAB_PRECO_TABELA where ID_TABELA_PRECO = 2 and ID_PRODUTO = 1"),
              std::vector<std::string>{"9.9900"});
    EXPECT_EQ(kitRows("select NM_PESSOA from CAD_PESSOA where ID_PESSOA = 1000"),
              std::vector<std::string>{"Padaria D'Ávila Nova"});
    EXPECT_EQ(kitRows("select DS_ASSUNTO, ID_ATUALIZA_KIT from SIS_COMUNICACAO where ID_CENTRAL = 900 and "
                      "DT_RECEB is null"),
              std::vector<std::string>{"Nova tabela de preços|" + std::to_string(trip)});
    // Each central message once, and the seller's reading and collecting stand although the central still
    // sends those messages as unread and those receivables as open.
    EXPECT_EQ(kitRows("select ID_CENTRAL from SIS_COMUNICACAO where ID_CENTRAL is not null group by 1"
                      " having count(*) > 1"),
              std::vector<std::string>{});
    EXPECT_EQ(kitRows("select ID_CENTRAL, DT_RECEB, HO_RECEB from SIS_COMUNICACAO where ID_CENTRAL in"
                      " (select ID_CENTRAL from SIS_COMUNICACAO where DT_RECEB is not null) order by 1"),
              readOnKit);
    EXPECT_EQ(kitRows("select ID_FINANCEIRO_CENTRAL, DT_BAIXA, VL_BAIXA from MOV_FINANCEIRO"
                      " where ID_FINANCEIRO_CENTRAL is not null and DT_BAIXA is not null order by 1"),
              collected);
    // The central's copies of the kit's own movements of the trip are not taken a second time: the kit's
    // count of the trip's movements is what the central's reconciliation compares.
    EXPECT_EQ(kitRows("select count(*) from MOV_FINANCEIRO where ID_ATUALIZA_KIT = " + std::to_string(trip)),
              ofTheTrip);
    EXPECT_EQ(kitRows("select count(*) from MOV_FINANCEIRO where ID_FINANCEIRO_CENTRAL = 990001"),
              std::vector<std::string>{"0"});
    // Another kit's receivable is kept without the central's document key, which names no sale of this kit.
    EXPECT_EQ(
        kitRows(
            "select ID_NF_COMERCIO, VL_DOCUMENTO from MOV_FINANCEIRO where ID_FINANCEIRO_CENTRAL = 990002"),
        std::vector<std::string>{"<null>|56.78"});
    // The trip stays the kit's; the central's settings are taken.
    EXPECT_EQ(
        kitRows(
            "select ID_ATUALIZA_KIT, ID_EMPRESA, ID_VENDEDOR_LOJA, DH_ATUALIZACAO_INICIAL, DT_VENCTO_BOLETO"
            " from TAB_PARAMETRO"),
        kitRows("select " + std::to_string(trip) + ", 1, " + std::to_string(demo::kSeller1) +
                ", cast('2026-03-02 07:10:00' as timestamp), cast('2026-03-20' as date) from rdb$database"));

    // The same package again changes nothing.
    ASSERT_EQ(kitsim({"receive"}), 0) << err;
    EXPECT_EQ(dumpDatabase(kitDatabase()), once);
}

} // namespace
} // namespace kitsim_test
