// A trip on the road: the kit receives its initial package from the FTP server, sells, and sends a daily
// package that the central's own reader opens.

#include "fixture.h"

#include "db/db.h"
#include "erp/demo_data.h"

#include <filesystem>
#include <set>

namespace fs = std::filesystem;

namespace kitsim_test {
namespace {

// Drives the kit simulator through a whole trip against a test FTP server, then checks the
// uploaded daily package from the central's side. TripTest's SetUp runs receive, three days of
// sell with seed 42 and send-daily, in that order, and asserts that each step exits with 0. It
// then unpacks the uploaded Dia3.Zip into a local folder and attaches to it. Every TripTest case
// reads that one database through the shared transaction tx. The last test uses KitFixture
// directly and builds three kit folders of its own, so it does not depend on SetUp's trip.
const char* const kStart = "02/03/2026 07:10:00";

// The same moment as kStart, 2 March 2026 at 07:10:00; the parameter-row test expects them to
// match, so kStart's first field is the day and its second is the month.
db::Timestamp startMoment() {
    return db::Timestamp{db::Date{2026, 3, 2}, db::Time{7, 10, 0, 0}};
}

// The fixture's SetUp leaves every test with one open transaction on the received package.
// TearDown drops that transaction before it closes the connection the transaction was made on.
class TripTest : public KitFixture {
protected:
    // receive -> sell 3 days -> send-daily, then the package as the central finds it on the server.
    void SetUp() override {
        // The server must be running before the initial package is uploaded to it and before
        // receive fetches it from there.
        startFtp();
        uploadInitial(prepareKit());
        // An ASSERT in SetUp stops the test at the first simulator step that fails and prints err
        // with it, so a later step never runs on a half-built kit.
        ASSERT_EQ(kitsim({"receive", "--start", kStart}), 0) << err;
        // The fixed seed makes the sales repeatable, and three days is enough for the numbering
        // test to run past the first lent block.
        ASSERT_EQ(kitsim({"sell", "--days", "3", "--seed", "42"}), 0) << err;
        ASSERT_EQ(kitsim({"send-daily", "--name", "Dia3.Zip"}), 0) << err;
        // The check reads the server's storage directly; if the package is missing, the
        // simulator's standard output is printed.
        ASSERT_TRUE(fs::exists(remote("AtualizacaoVendedor/Dia3.Zip"))) << out;
        // The package is unpacked into work's "lido" folder, and the database found there is
        // attached the way the central's reader would open it.
        received = db::Connection::attach(
            testsupport::localParams(unpack(remote("AtualizacaoVendedor/Dia3.Zip"), work.file("lido"))));
        tx = std::make_unique<db::Transaction>(received);
    }
    void TearDown() override {
        tx.reset();
        received.close();
    }

    // Runs a query that returns a single value inside the shared transaction; the count-based
    // tests compare that value against zero.
    db::Value one(const std::string& sql) { return db::scalar(*tx, sql); }

    db::Connection received;
    std::unique_ptr<db::Transaction> tx;
};

// The upload's temporary name is gone: only the finished package is there for the receive program.
TEST_F(TripTest, ThePackageTravelsUnderItsNameOnlyOnceComplete) {
    // Lists everything in the server's AtualizacaoVendedor folder, so any leftover temporary
    // upload name would make the list differ from the single expected name.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(remote("AtualizacaoVendedor")))
        names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"Dia3.Zip"});
}

TEST_F(TripTest, TheParameterRowCarriesTheTripAndTheKitsStart) {
    db::Statement q(*tx,
                    "select ID_ATUALIZA_KIT, DH_ATUALIZACAO_INICIAL, DH_ATUALIZACAO_FINAL, VL_KM_INICIAL,"
                    " ID_USUARIO_WSSIM from TAB_PARAMETRO");
    q.open();
    ASSERT_TRUE(q.fetch());
    // trip is the trip id held by KitFixture for the prepared kit.
    EXPECT_EQ(q.asInt("ID_ATUALIZA_KIT"), trip);
    EXPECT_EQ(q.asTimestamp("DH_ATUALIZACAO_INICIAL"), startMoment());
    EXPECT_TRUE(q.isNull("DH_ATUALIZACAO_FINAL")); // a daily package: the trip goes on
    // The starting odometer value is checked only for presence, not for any particular number.
    EXPECT_FALSE(q.isNull("VL_KM_INICIAL"));
    EXPECT_EQ(q.asInt("ID_USUARIO_WSSIM"), erp::demo::kSeller1User); // creator of the new customers
}

// Every table the kit writes holds rows of the trip.
TEST_F(TripTest, EveryTableTheKitWritesHoldsRowsOfTheTrip) {
    // Each query is built by appending the trip id as text. Child tables that have no trip column
    // of their own are counted through a join to their parent document or occurrence.
    const std::string t = std::to_string(trip);
    const struct {
        const char* table;
        std::string sql;
    } cases[] = {
        {"MOV_NF_COMERCIO", "select count(*) from MOV_NF_COMERCIO where ID_ATUALIZA_KIT = " + t},
        {"MOV_NF_COMERCIO_ITEM", "select count(*) from MOV_NF_COMERCIO_ITEM i inner join MOV_NF_COMERCIO d"
                                 " on d.ID_NF_COMERCIO = i.ID_NF_COMERCIO where d.ID_ATUALIZA_KIT = " +
                                     t},
        {"MOV_FINANCEIRO", "select count(*) from MOV_FINANCEIRO where ID_ATUALIZA_KIT = " + t +
                               " and ID_FINANCEIRO_CENTRAL is null"},
        {"MOV_OCORRENCIA", "select count(*) from MOV_OCORRENCIA where ID_ATUALIZA_KIT = " + t},
        {"MOV_OCORRENCIA_MOTIVO", "select count(*) from MOV_OCORRENCIA_MOTIVO m inner join MOV_OCORRENCIA o"
                                  " on o.ID_OCORRENCIA = m.ID_OCORRENCIA where o.ID_ATUALIZA_KIT = " +
                                      t},
        {"MOV_LOG_CONTROLE", "select count(*) from MOV_LOG_CONTROLE l inner join MOV_NF_COMERCIO d"
                             " on d.ID_NF_COMERCIO = l.ID_LOG_REGISTRO where d.ID_ATUALIZA_KIT = " +
                                 t},
        {"CAD_CLIENTE_NOVO", "select count(*) from CAD_CLIENTE_NOVO c inner join MOV_NF_COMERCIO d"
                             " on d.ID_NF_COMERCIO = c.ID_NF_COMERCIO where d.ID_ATUALIZA_KIT = " +
                                 t},
        {"SIS_COMUNICACAO",
         "select count(*) from SIS_COMUNICACAO where ID_CENTRAL is null and ID_ATUALIZA_KIT = " + t},
    };
    // EXPECT keeps the loop going after a failure, so every table with no rows is reported by
    // name, not just the first one.
    for (const auto& c : cases)
        EXPECT_GT(one(c.sql).asInt(), 0) << c.table;
}

// Documents take the lent numbers in order, the first block before the reserve, and the next-number rows
// show the kit numbering from the reserve with no reserve left.
TEST_F(TripTest, DocumentsAreNumberedFromTheLentBlocksInOrder) {
    // For each document model, the series plus the bounds of the first lent block and of the
    // reserve block, all taken from KitFixture constants.
    const struct {
        int model;
        const char* series;
        int first, last, reserve, reserveLast;
    } models[] = {{83, "1", kNfFirst, kNfFirstLast, kNfReserve, kNfReserveLast},
                  {87, "PV", kPedFirst, kPedFirstLast, kPedReserve, kPedReserveLast}};
    for (const auto& m : models) {
        SCOPED_TRACE(m.model);
        std::vector<int> numbers;
        // Documents are read in id order, and the test treats that as the order they were issued
        // in. The left join marks each document that is tied to a new customer.
        db::Statement q(*tx, "select d.NR_NOTA_FISCAL, d.DS_SERIE_NF, d.ID_EMPRESA, n.ID_CLIENTE_NOVO"
                             " from MOV_NF_COMERCIO d"
                             " left join CAD_CLIENTE_NOVO n on n.ID_NF_COMERCIO = d.ID_NF_COMERCIO"
                             " where d.ID_MODELO_DOC = :m order by d.ID_NF_COMERCIO");
        q.set("m", m.model);
        q.open();
        int novos = 0;
        while (q.fetch()) {
            numbers.push_back(static_cast<int>(q.asInt("NR_NOTA_FISCAL")));
            EXPECT_EQ(q.asText("DS_SERIE_NF"), m.series);
            // The company that owns the numbering; a customer registered on the road buys on an order of
            // the company for new customers, which has no tax regime.
            const bool novo = !q.isNull("ID_CLIENTE_NOVO");
            // The bool adds 0 or 1, so novos counts the documents that have a new customer.
            novos += novo;
            EXPECT_EQ(q.asInt("ID_EMPRESA"), novo ? erp::demo::kCompanyOrders : erp::demo::kCompany);
        }
        // Invoices (model 83) must have no new-customer documents, and orders (model 87) must have
        // at least one.
        EXPECT_EQ(novos > 0, m.model == 87) << "new customers buy on orders only";
        // The run is long enough to use up the small first block.
        ASSERT_GT(numbers.size(), static_cast<std::size_t>(m.last - m.first + 1));
        // The expected numbers are the whole first block, then the reserve from its start for as
        // many documents as remain. For example, a first block 1..5 with seven documents gives 1,
        // 2, 3, 4, 5, reserve, reserve+1.
        std::vector<int> expected;
        for (int n = m.first; n <= m.last; ++n)
            expected.push_back(n);
        for (int n = m.reserve; expected.size() < numbers.size(); ++n)
            expected.push_back(n);
        EXPECT_EQ(numbers, expected);
        // The issued numbers must not run past the end of the reserve.
        ASSERT_LE(expected.back(), m.reserveLast);

        // Once the kit has moved onto the reserve, the next number is one past the last one issued
        // and its maximum is the reserve's end. The reserve slot is empty, while its maximum
        // column still holds the reserve's end.
        db::Statement n(*tx,
                        "select NO_PROXIMO_NUM, NO_PROXIMO_NUM_MAX, NO_PROXIMO_RESERV, NO_PROXIMO_RESERV_MAX"
                        " from TAB_NUM_DOCUMENTO where ID_MODELO_DOC = :m");
        n.set("m", m.model);
        n.open();
        ASSERT_TRUE(n.fetch());
        EXPECT_EQ(n.asInt("NO_PROXIMO_NUM"), expected.back() + 1);
        EXPECT_EQ(n.asInt("NO_PROXIMO_NUM_MAX"), m.reserveLast);
        EXPECT_TRUE(n.isNull("NO_PROXIMO_RESERV"));
        EXPECT_EQ(n.asInt("NO_PROXIMO_RESERV_MAX"), m.reserveLast);
    }
}

// Items add up to the document's total, and so do the movements of a financial document; a cancelled
// or non-financial document has none.
TEST_F(TripTest, ItemsAndMovementsAddUpToEachDocumentsTotal) {
    // For each document, one correlated subquery totals its items net of their discounts and
    // another totals its financial movements. A sum over no rows is null, and the checks below
    // rely on that.
    db::Statement q(*tx, "select d.NR_NOTA_FISCAL, d.VL_TOTAL_NF, d.VL_PRODUTOS, d.VL_DESCONTO, d.ID_ST_NF,"
                         " d.ST_FINANCEIRO,"
                         " (select sum(i.VL_TOTAL - i.VL_DESCONTO) from MOV_NF_COMERCIO_ITEM i"
                         "   where i.ID_NF_COMERCIO = d.ID_NF_COMERCIO) as ITENS,"
                         " (select sum(f.VL_DOCUMENTO) from MOV_FINANCEIRO f"
                         "   where f.ID_NF_COMERCIO = d.ID_NF_COMERCIO) as MOVIMENTOS"
                         " from MOV_NF_COMERCIO d");
    q.open();
    while (q.fetch()) {
        SCOPED_TRACE(q.asText("NR_NOTA_FISCAL"));
        const db::Decimal total = q.asDecimal("VL_TOTAL_NF");
        EXPECT_TRUE((db::Decimal{0, 2} < total));
        // A document with no items would give a null ITENS, so this is asserted before the
        // comparison that follows.
        ASSERT_FALSE(q.isNull("ITENS"));
        EXPECT_EQ(q.asDecimal("ITENS"), total);
        EXPECT_EQ(q.asDecimal("VL_PRODUTOS") - q.asDecimal("VL_DESCONTO"), total);
        // MOVIMENTOS is null exactly when the document has no movement rows. Situation 4 or
        // ST_FINANCEIRO 'N' must leave it null, and any other document's movements must add up to
        // its total.
        if (q.asInt("ID_ST_NF") == 4 || q.asText("ST_FINANCEIRO") == "N")
            EXPECT_TRUE(q.isNull("MOVIMENTOS"));
        else
            EXPECT_EQ(q.asDecimal("MOVIMENTOS"), total);
    }
}

// The default proportions give every kind of record the central's intake handles within three days.
TEST_F(TripTest, ThreeDaysWithTheDefaultsHoldEveryKindOfRecord) {
    // Each query counts rows of one kind, picked out by payment type, collection type and which
    // dates or references are filled in. The new-customer case matches a document to its customer
    // through the negated customer id, and the bonus case matches the order's operation nature
    // against the parameter row's bonus nature.
    const struct {
        const char* kind;
        const char* sql;
    } cases[] = {
        {"boleto", "select count(*) from MOV_FINANCEIRO where ID_NF_COMERCIO is not null and ID_TP_PAGTO = -2"
                   " and CD_BARRAS is not null and DT_BAIXA is null"},
        {"cash", "select count(*) from MOV_FINANCEIRO where ID_NF_COMERCIO is not null and ID_TP_PAGTO = -11"
                 " and DT_BAIXA is not null"},
        {"cheque",
         "select count(*) from MOV_FINANCEIRO where ID_TP_PAGTO = -5 and NO_DOC_COBRANCA is not null"},
        {"pre-dated cheque",
         "select count(*) from MOV_FINANCEIRO where ID_TP_PAGTO = -6 and DT_BAIXA is null"},
        {"credit card",
         "select count(*) from MOV_FINANCEIRO where ID_TP_PAGTO = -8 and NO_CHEQUE is not null"},
        {"debit card", "select count(*) from MOV_FINANCEIRO where ID_TP_PAGTO = -9 and DT_BAIXA is not null"},
        {"deposit", "select count(*) from MOV_FINANCEIRO where ID_TP_PAGTO = -7 and ID_CONTA > 0"},
        {"seller's own boleto",
         "select count(*) from MOV_FINANCEIRO where ID_TP_PAGTO = -2 and ID_TP_COBRANCA = -1"},
        {"head office's boleto",
         "select count(*) from MOV_FINANCEIRO where ID_TP_PAGTO = -2 and ID_TP_COBRANCA is null"},
        {"bonus without movements",
         "select count(*) from MOV_NF_COMERCIO d inner join TAB_PARAMETRO p"
         " on p.ID_NAT_OPERACAO_BONIFICACAO = d.ID_NAT_OPERACAO where d.ID_MODELO_DOC = 87"
         " and not exists (select 1 from MOV_FINANCEIRO f where f.ID_NF_COMERCIO = d.ID_NF_COMERCIO)"},
        {"invoice", "select count(*) from MOV_NF_COMERCIO where ID_MODELO_DOC = 83"},
        {"order", "select count(*) from MOV_NF_COMERCIO where ID_MODELO_DOC = 87"},
        {"situation 4", "select count(*) from MOV_NF_COMERCIO where ID_ST_NF = 4"},
        {"new customer of its document",
         "select count(*) from CAD_CLIENTE_NOVO c inner join MOV_NF_COMERCIO d on d.ID_NF_COMERCIO = "
         "c.ID_NF_COMERCIO"
         " where d.ID_DESTINATARIO_REMETENTE = -c.ID_CLIENTE_NOVO and c.NM_PESSOA is not null"},
        {"expense",
         "select count(*) from MOV_FINANCEIRO where ID_NF_COMERCIO is null and ID_FINANCEIRO_CENTRAL is null"
         " and ID_TP_MOV_FINANC in (1, 3, 5) and ID_PESSOA is not null"},
        {"informative visit",
         "select count(*) from MOV_OCORRENCIA where CT_INFORMATIVO = 'S' and CT_VISITA = 'S'"},
        {"occurrence with one reason", "select count(*) from MOV_OCORRENCIA o where"
                                       " (select count(*) from MOV_OCORRENCIA_MOTIVO m"
                                       "   where m.ID_OCORRENCIA = o.ID_OCORRENCIA) = 1"},
        {"occurrence with several reasons", "select count(*) from MOV_OCORRENCIA o where"
                                            " (select count(*) from MOV_OCORRENCIA_MOTIVO m"
                                            "   where m.ID_OCORRENCIA = o.ID_OCORRENCIA) > 1"},
        {"message written on the kit", "select count(*) from SIS_COMUNICACAO where ID_CENTRAL is null"
                                       " and DS_ASSUNTO is not null and ID_DESTINATARIO is not null"},
        {"message of the central read", "select count(*) from SIS_COMUNICACAO where ID_CENTRAL is not null"
                                        " and DT_RECEB is not null and HO_RECEB is not null"},
        {"receivable collected", "select count(*) from MOV_FINANCEIRO where ID_FINANCEIRO_CENTRAL is not null"
                                 " and DT_BAIXA is not null"},
    };
    // Every kind must appear at least once, and a failure names the kind that is missing.
    for (const auto& c : cases)
        EXPECT_GT(one(c.sql).asInt(), 0) << c.kind;
}

// What the central matches rows by, and the sizes of its columns, hold for every row the kit wrote.
TEST_F(TripTest, RowsFitWhatTheCentralRecognisesThemBy) {
    // Each query counts the rows that break one rule, so every count has to be zero.
    const struct {
        const char* rule;
        const char* sql; // rows breaking the rule
    } cases[] = {
        {"every document has its event log",
         "select count(*) from MOV_NF_COMERCIO d where not exists"
         " (select 1 from MOV_LOG_CONTROLE l where l.ID_LOG_REGISTRO = d.ID_NF_COMERCIO)"},
        {"movements of documents are receivables", "select count(*) from MOV_FINANCEIRO where ID_NF_COMERCIO "
                                                   "is not null and ID_TP_MOV_FINANC not in (2, 4, 6)"},
        {"a document's movements have distinct numbers",
         "select count(*) from (select ID_NF_COMERCIO, NO_DOCUMENTO from MOV_FINANCEIRO where ID_NF_COMERCIO"
         " is not null group by 1, 2 having count(*) > 1)"},
        {"expenses differ in person, amount, number and date",
         "select count(*) from (select ID_PESSOA, VL_DOCUMENTO, NO_DOCUMENTO, DT_EMISSAO from MOV_FINANCEIRO"
         " where ID_NF_COMERCIO is null and ID_FINANCEIRO_CENTRAL is null group by 1, 2, 3, 4 having "
         "count(*) > 1)"},
        {"visits differ in person, text, date and time",
         "select count(*) from (select ID_PESSOA, cast(TX_OCORRENCIA as varchar(500)) as TX, DT_REGISTRO, "
         "HO_REGISTRO"
         " from MOV_OCORRENCIA group by 1, 2, 3, 4 having count(*) > 1)"},
        {"kit messages differ in addressee, subject, date and time",
         "select count(*) from (select ID_DESTINATARIO, DS_ASSUNTO, DT_COMUNICACAO, HO_COMUNICACAO"
         " from SIS_COMUNICACAO where ID_CENTRAL is null group by 1, 2, 3, 4 having count(*) > 1)"},
        {"occurrences and kit messages belong to the trip",
         "select (select count(*) from MOV_OCORRENCIA where ID_ATUALIZA_KIT is null)"
         " + (select count(*) from SIS_COMUNICACAO where ID_CENTRAL is null and ID_ATUALIZA_KIT is null)"
         " from rdb$database"},
        {"new customers fit the central's customer columns",
         "select count(*) from CAD_CLIENTE_NOVO where char_length(NM_PESSOA) > 50 or char_length(NM_E_MAIL) "
         "> 50"
         " or char_length(DS_NUMERO) > 10 or char_length(NO_CNPJ_CPF) not in (11, 14) or ID_CIDADE is null"},
    };
    // The duplicate rules use group by with having count(*) > 1, which counts key combinations
    // that occur more than once, so zero means each combination is unique. The trip rule selects
    // the sum of two subqueries from rdb$database, Firebird's one-row table, to get a single
    // value.
    for (const auto& c : cases)
        EXPECT_EQ(one(c.sql).asInt(), 0) << c.rule;
}

// The same seed gives the same rows, whether the days are sold in one run or one by one; another seed
// gives another trip.
TEST_F(KitFixture, TheSameSeedGivesTheSameRows) {
    // One prepared package is received into three separate kit folders at the same start moment,
    // so the three runs differ only in how they sell.
    const std::string package = prepareKit();
    const std::string once = work.file("once"), daily = work.file("daily"), other = work.file("other");
    for (const std::string& dir : {once, daily, other})
        ASSERT_EQ(kitsim({"receive", "--package", package, "--start", "10/03/2026 06:55:00"}, dir), 0) << err;
    ASSERT_EQ(kitsim({"sell", "--days", "2", "--seed", "7"}, once), 0) << err;
    // The daily folder sells twice without --days, and the test expects those two runs to match
    // the single two-day run in once.
    ASSERT_EQ(kitsim({"sell", "--seed", "7"}, daily), 0) << err;
    ASSERT_EQ(kitsim({"sell", "--seed", "7"}, daily), 0) << err;
    ASSERT_EQ(kitsim({"sell", "--days", "2", "--seed", "8"}, other), 0) << err;

    // The whole dumps are compared: they must be equal for once and daily, and different for the
    // run with seed 8.
    const std::vector<std::string> a = dumpDatabase(kitDatabase(once));
    EXPECT_EQ(a, dumpDatabase(kitDatabase(daily)));
    EXPECT_NE(a, dumpDatabase(kitDatabase(other)));
}

} // namespace
} // namespace kitsim_test
