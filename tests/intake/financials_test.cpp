// Financial movements of the kit's documents (card rule and fee, cheques, collection columns, unknown
// reasons), the repair of a document already imported, and the expenses.

#include "intake_fixture.h"

#include <gmock/gmock.h>

#include "intake/card_fee.h"
#include "intake/financials.h"

using namespace intake;
using namespace intake_test;
namespace base = kitprep_test::base;
using kitprep_test::exec;
using kitprep_test::insertRow;

namespace {

// The first table checks arredondaDuasCasas on decimal text, so no value passes through binary
// floating point; positive halves go up, as 0.125 gives 0.13 and 1.005 gives 1.01, and whole
// numbers gain two places, as 7 gives 7.00.
TEST(FinCardFee, RoundsOnExactDecimals) {
    struct Case {
        const char *valor, *esperado;
    } arredonda[] = {
        {"0.199", "0.20"},
        {"0.1949", "0.19"},
        {"0.125", "0.13"},
        {"0.124", "0.12"},
        {"0.1249", "0.12"},
        {"1.005", "1.01"},
        {"2.5", "2.50"},
        {"0.005", "0.01"},
        {"0.0049", "0.00"},
        {"-0.125", "-0.12"},
        {"-0.126", "-0.12"},
        {"-0.136", "-0.13"},
        {"1234567.995", "1234568.00"},
        {"7", "7.00"},
    };
    for (const Case& c : arredonda) {
        SCOPED_TRACE(c.valor);
        EXPECT_EQ(arredondaDuasCasas(dec(c.valor)).toString(), c.esperado);
    }
    // taxaCartao takes the percentage of the value and rounds with the same rule: 10.00 at 1.9900
    // % is 0.199, which becomes 0.20, and 0.05 at 2.5000 % is 0.00125, which becomes 0.00. The
    // last row's exact product, 9999989999999999.99000001, checks that a sixteen-digit integer
    // part still rounds at the second place.
    struct Taxa {
        const char *valor, *percentual, *esperado;
    } taxas[] = {
        {"100.00", "2.5000", "2.50"},
        {"10.00", "1.9900", "0.20"},  // 0.199
        {"10.00", "1.9490", "0.19"},  // 0.1949
        {"12.50", "1.0000", "0.13"},  // 0.125
        {"100.50", "1.0000", "1.01"}, // 1.005: no binary slip to 1.00
        {"0.05", "2.5000", "0.00"},   // 0.00125
        {"0.10", "7.0000", "0.01"},   // 0.007
        {"9999999999999999.99", "99.9999", "9999989999999999.99"},
    };
    for (const Taxa& t : taxas) {
        SCOPED_TRACE(std::string(t.valor) + " x " + t.percentual);
        EXPECT_EQ(taxaCartao(dec(t.valor), dec(t.percentual)).toString(), t.esperado);
    }
}

// Each test starts from the central tables seeded by seedIntake, with card plans, reasons and the
// trip, and an empty received file.
class FinancialsTest : public IntakeTest {
protected:
    void SetUp() override {
        IntakeTest::SetUp();
        seedIntake();
    }
    // Returns the chosen columns of the central movements, one pipe-joined string per row, ordered
    // by NO_DOCUMENTO so expected vectors can be listed in document order; where is pasted into
    // the SQL as written.
    std::vector<std::string> movimentos(const std::string& cols, const std::string& where = "1 = 1") {
        return centralRows("select " + cols + " from mov_financeiro where " + where +
                           " order by NO_DOCUMENTO");
    }
};

// Each case checks the due date, account and fee for one card payment type. The debit case traces
// as follows: plan 40 puts the due date 30 days after the 10/03/2026 emission, giving 09/04/2026;
// the account is 7, from cad_pessoa 100; the fee is 2.5 % of 100.00, which is 2.50, stored in
// VL_OUTRAS_REDUCOES; and VL_BAIXA becomes 100.00 - 2.50 = 97.50. The credit plan's 45 days give
// 24/04/2026, and DT_BAIXA is empty in every case.
TEST_F(FinancialsTest, CardMovementsGetTheDueDateAccountAndFee) {
    struct Case {
        const char* name;
        int tipo;
        const char* percentual; // of the card plan
        const char* valor;
        const char* baixa;
        const char*
            resultado; // DT_VENCTO|DT_BAIXA|ID_CONTA|VL_OUTRAS_REDUCOES|VL_BAIXA|NO_CHEQUE|NO_DOC_COBRANCA
    } cases[] = {
        {"debit 2.5 %", -9, "2.5000", "100.00", "100.00", "09/04/2026|<null>|7|2.50|97.50|AUT9|B1"},
        {"credit 1.99 % of 10.00 is 0.199", -8, "1.9900", "10.00", "10.00",
         "24/04/2026|<null>|7|0.20|9.80|AUT9|B1"},
        {"a fee of 0.1949", -9, "1.9490", "10.00", "10.00", "09/04/2026|<null>|7|0.19|9.81|AUT9|B1"},
        {"no fee keeps the kit's amounts", -9, "0", "100.00", "100.00",
         "09/04/2026|<null>|7|1.11|100.00|AUT9|B1"},
    };
    // n gives each case its own document, movement ids and note number, since only the central
    // movements are deleted between cases and the documents imported by earlier cases stay.
    int n = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One received file per case.
        exec(*transfer, "delete from mov_financeiro");
        exec(*transfer, "delete from mov_nf_comercio");
        exec(*central, "delete from mov_financeiro");
        // Both plans get the case's percentage, so the same fee applies whichever plan the type
        // selects; with 0 no fee is taken, and the kit's 1.11 reduction and 100.00 settlement
        // stay.
        exec(*central, std::string("update tab_plano_pagto set PO_DESPESA_COBRANCA = ") + c.percentual +
                           " where id_plano_pagto in (40, 41)");
        kitDoc(n, 100 + n, {{"ID_TP_PAGTO", c.tipo}});
        kitMov(1000 + n, n,
               {{"NO_DOCUMENTO", "B1"},
                {"NO_DOC_COBRANCA", "B1"},
                {"ID_TP_PAGTO", c.tipo},
                {"VL_DOCUMENTO", dec(c.valor)},
                {"VL_BAIXA", dec(c.baixa)},
                {"DT_BAIXA", date("10/03/2026")},
                {"VL_OUTRAS_REDUCOES", dec("1.11")},
                {"ID_CONTA", 3},
                {"NO_CHEQUE", "AUT9"}});
        commitKit();
        EXPECT_EQ(importa(), 1);
        EXPECT_EQ(
            movimentos(
                "DT_VENCTO, DT_BAIXA, ID_CONTA, VL_OUTRAS_REDUCOES, VL_BAIXA, NO_CHEQUE, NO_DOC_COBRANCA"),
            std::vector<std::string>{c.resultado});
        EXPECT_EQ(ui.texts(), "");
        ++n;
    }
}

// With the credit plan id set to 0, only the debit document gets the plan's due date. The credit
// movement keeps its own 20/03/2026, though it still takes account 7, so the first document's card
// values do not carry into the second.
TEST_F(FinancialsTest, ACardDueDateBelongsToItsOwnDocumentOnly) {
    exec(*central, "update tab_parametro set ID_PLANO_PAGTO_CAR_CREDITO = 0");
    kitDoc(1, 101, {{"ID_TP_PAGTO", -9}});
    kitMov(11, 1, {{"ID_TP_PAGTO", -9}});
    // A credit card document with no credit plan: its movement keeps its own due date.
    kitDoc(2, 102, {{"ID_TP_PAGTO", -8}, {"DT_EMISSAO", date("15/03/2026")}});
    kitMov(12, 2, {{"ID_TP_PAGTO", -8}, {"DT_VENCTO", date("20/03/2026")}});
    commitKit();
    EXPECT_EQ(importa(), 2);
    EXPECT_EQ(movimentos("NO_DOCUMENTO, DT_VENCTO, ID_CONTA"),
              (std::vector<std::string>{"M11|09/04/2026|7", "M12|20/03/2026|7"}));
}

// Checks how a document movement's columns are mapped. Company, person, kind and trip come from
// the document and the import (100, 1000, 2, 5), whatever the kit row holds, and DH_LOG_INC is
// left empty. Settlement, account and collection number are kept only for the -2 type. For the -5
// and -6 types the kit's NO_DOC_COBRANCA becomes the cheque number, replacing any NO_CHEQUE such
// as X.
TEST_F(FinancialsTest, DocumentMovementColumns) {
    kitDoc(1, 101, {{"ID_EMPRESA", base::empresa}});
    const Row edi = {{"ID_EDI_INSTRUCOES_COBRANCA_1", 1},
                     {"ID_EDI_INSTRUCOES_COBRANCA_2", 2},
                     {"DS_EDI_INSTRUCOES_COBRANCA", "Não receber após o vencimento"},
                     {"CD_AGENCIA_CEDENTE", "1234/5"},
                     {"CD_BARRAS", "00190000090"},
                     {"DS_LINHA_DIGITAVEL", "00190.00009"},
                     {"CD_EDI_ESPECIE_TITULO", "DM"},
                     {"CD_EDI_IDENTIFICACAO", "A"},
                     {"CD_EDI_BANCO", "001"}};
    // Empty strings and nulls alike must arrive as nulls in the central row.
    const Row vazio = {{"ID_EDI_INSTRUCOES_COBRANCA_1", nullptr},
                       {"ID_EDI_INSTRUCOES_COBRANCA_2", nullptr},
                       {"DS_EDI_INSTRUCOES_COBRANCA", ""},
                       {"CD_AGENCIA_CEDENTE", ""},
                       {"CD_BARRAS", ""},
                       {"DS_LINHA_DIGITAVEL", ""},
                       {"CD_EDI_ESPECIE_TITULO", ""},
                       {"CD_EDI_IDENTIFICACAO", ""},
                       {"CD_EDI_BANCO", ""}};
    kitMov(1, 1,
           with(edi, {{"ID_TP_PAGTO", -2},
                      {"ID_CONTA", 4},
                      {"ID_EMPRESA", base::empresaPedido},
                      {"ID_TP_MOV_FINANC", 4},
                      {"DT_BAIXA", date("11/03/2026")},
                      {"VL_BAIXA", dec("75.00")},
                      {"DH_LOG_INC", db::Timestamp{date("10/03/2026"), {8, 0, 0, 0}}},
                      {"DS_HISTORICO", "Venda a D'Ávila"}}));
    // ID_CONTA 0 on this row ends up null along with the settlement columns.
    kitMov(2, 1, with(vazio, {{"ID_TP_PAGTO", -5}, {"NO_DOC_COBRANCA", "123456"}, {"ID_CONTA", 0}}));
    kitMov(3, 1, {{"ID_TP_PAGTO", -6}, {"NO_DOC_COBRANCA", "654321"}, {"NO_CHEQUE", "X"}});
    commitKit();
    ctx.itKitFinalizado = true;
    EXPECT_EQ(importa(), 1);
    EXPECT_EQ(ui.texts(), "");
    EXPECT_EQ(
        movimentos(
            "NO_DOCUMENTO, ID_NF_COMERCIO, ID_EMPRESA, ID_PESSOA, ID_TP_MOV_FINANC, ID_ATUALIZA_KIT,"
            " vl_variacao_cambial, DH_LOG_INC, DT_BAIXA, VL_BAIXA, ID_CONTA, NO_DOC_COBRANCA, no_cheque,"
            " DS_HISTORICO, VL_DOCUMENTO, DT_VENCTO"),
        (std::vector<std::string>{
            "M1|1|100|1000|2|5|0.00|<null>|11/03/2026|75.00|4|B1|<null>|Venda a D'Ávila|75.00|09/04/2026",
            "M2|1|100|1000|2|5|0.00|<null>|<null>|<null>|<null>|<null>|123456|Venda|75.00|09/04/2026",
            "M3|1|100|1000|2|5|0.00|<null>|<null>|<null>|<null>|<null>|654321|Venda|75.00|09/04/2026"}));
    // Collection columns: copied when filled, empty after a filled row.
    EXPECT_EQ(
        movimentos("ID_EDI_INSTRUCOES_COBRANCA_1, ID_EDI_INSTRUCOES_COBRANCA_2, DS_EDI_INSTRUCOES_COBRANCA,"
                   " CD_AGENCIA_CEDENTE, CD_BARRAS, DS_LINHA_DIGITAVEL, CD_EDI_ESPECIE_TITULO,"
                   " CD_EDI_IDENTIFICACAO, cd_edi_banco"),
        (std::vector<std::string>{"1|2|Não receber após o vencimento|1234/5|00190000090|00190.00009|DM|A|001",
                                  "<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>",
                                  "<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>"}));
}

// A reason missing from TAB_MOTIVO_FINANC, or no reason at all, gives kind 0 and one foreign key
// warning per row, yet the movement is written and the import still counts the document.
TEST_F(FinancialsTest, UnknownReasonWarnsAndARejectedRowFailsTheStep) {
    kitDoc(1, 101);
    kitMov(1, 1, {{"ID_MOTIVO_FINANC", 999}});
    kitMov(2, 1, {{"ID_MOTIVO_FINANC", nullptr}});
    commitKit();
    // Set beforehand so the check below shows that warnings alone do not clear it.
    ctx.itKitFinalizado = true;
    EXPECT_EQ(importa(), 1);
    EXPECT_EQ(
        ui.texts(),
        "Campo ID_TP_MOV_FINANC, erro chave estrangeira\nCampo ID_TP_MOV_FINANC, erro chave estrangeira\n");
    EXPECT_TRUE(ctx.itKitFinalizado);
    EXPECT_EQ(movimentos("NO_DOCUMENTO, ID_MOTIVO_FINANC, ID_TP_MOV_FINANC"),
              (std::vector<std::string>{"M1|999|0", "M2|<null>|0"}));

    // A central database that refuses the unknown kind: the step fails, earlier movements stay.
    centralDb.executeImmediate(
        "alter table MOV_FINANCEIRO add constraint CK_TESTE_TIPO check (ID_TP_MOV_FINANC > 0)");
    kitDoc(2, 102);
    kitMov(3, 2);
    kitMov(4, 2, {{"ID_MOTIVO_FINANC", 999}});
    kitMov(5, 2);
    commitKit();
    ui.messages.clear();
    // Pc_InsertMovFinanceiro is called directly for document 2, so its movements are linked to
    // ctx.itidNf, 77, and only this step's rows are queried. The refused M4 stops the step, so M3
    // before it stays and M5 after it is not written.
    FinancialImport fin(links());
    const KitRow doc = KitRow::all(*transfer, "select * from mov_nf_comercio where id_nf_comercio = 2").at(0);
    ctx.itidNf = 77;
    fin.Pc_InsertMovFinanceiro(doc);
    // A refused row clears the finished flag and adds the generic transfer error after the row's
    // own warning.
    EXPECT_FALSE(ctx.itKitFinalizado);
    EXPECT_EQ(ui.texts(),
              "Campo ID_TP_MOV_FINANC, erro chave estrangeira\nErro na transferência de Financeiros\n");
    EXPECT_EQ(movimentos("NO_DOCUMENTO", "ID_NF_COMERCIO = 77"), std::vector<std::string>{"M3"});
}

// The first import writes all three movements. M'2 checks that a quote in the number survives, and
// its card fee traces as 2.5 % of 75.00 = 1.875, rounded to 1.88, leaving 73.12 settled; its empty
// CD_BARRAS is stored as null.
TEST_F(FinancialsTest, RepairInsertsExactlyTheMissingMovements) {
    kitDoc(1, 101, {{"ID_TP_PAGTO", -9}});
    kitMov(1, 1);
    kitMov(2, 1,
           {{"NO_DOCUMENTO", "M'2"},
            {"ID_TP_PAGTO", -9},
            {"VL_BAIXA", dec("75.00")},
            {"DT_BAIXA", date("10/03/2026")},
            {"ID_EMPRESA", base::empresaPedido},
            {"CD_BARRAS", ""},
            {"NO_CHEQUE", "AUT"}});
    kitMov(3, 1, {{"NO_DOCUMENTO", nullptr}, {"ID_MOTIVO_FINANC", 999}});
    commitKit();
    EXPECT_EQ(importa(), 1);
    const std::string cols =
        "NO_DOCUMENTO, ID_NF_COMERCIO, ID_EMPRESA, ID_PESSOA, DT_VENCTO, DT_BAIXA, ID_CONTA,"
        " VL_OUTRAS_REDUCOES, VL_BAIXA, no_cheque, CD_BARRAS, ID_TP_MOV_FINANC";
    EXPECT_EQ(count("select count(*) from mov_financeiro"), 3);
    EXPECT_EQ(movimentos(cols, "NO_DOCUMENTO = 'M''2'"),
              std::vector<std::string>{"M'2|1|100|1000|09/04/2026|<null>|7|1.88|73.12|AUT|<null>|2"});

    // Another document's card values are in the import context when a found document is repaired: the
    // repair takes this document's own from its central header.
    ctx.it_DT_VENCTO1 = date("01/01/2030");
    ctx.it_ID_CONTA_COMERCIO = 55;
    // Deleting one movement of an imported document makes the next import a repair. It returns 0
    // documents and inserts and commits only the missing row, so the count is 3 again, and it uses
    // 09/04/2026 and account 7 rather than the context's 01/01/2030 and 55.
    exec(*central, "delete from mov_financeiro where NO_DOCUMENTO = 'M''2'");
    central->commitRetaining();
    ui.messages.clear();
    // Unlike the first import, the repaired row keeps the movement's own company, 101, and its
    // empty CD_BARRAS as an empty string.
    EXPECT_EQ(importa(), 0);
    EXPECT_EQ(ui.texts(), "");
    // The movement's own company and collection columns as they are.
    EXPECT_EQ(centralCommitted("select " + cols + " from mov_financeiro where NO_DOCUMENTO = 'M''2'"),
              std::vector<std::string>{"M'2|1|101|1000|09/04/2026|<null>|7|1.88|73.12|AUT||2"});
    EXPECT_EQ(count("select count(*) from mov_financeiro"), 3);

    // A customer registered on the road: the central document names the new customer.
    exec(*central, "update mov_nf_comercio set ID_DESTINATARIO_REMETENTE = 3000");
    // The repair reads the person from the central document, so after the header is changed to
    // 3000 the reinserted M1 names 3000 rather than the kit's customer.
    exec(*central, "delete from mov_financeiro where NO_DOCUMENTO = 'M1'");
    EXPECT_EQ(importa(), 0);
    EXPECT_EQ(movimentos("ID_PESSOA", "NO_DOCUMENTO = 'M1'"), std::vector<std::string>{"3000"});
    EXPECT_EQ(count("select count(*) from mov_financeiro"), 3);
}

// A card document first imported without a card plan or account keeps its movements' own due date,
// account and amounts when one of them is repaired later, after a plan and an account were configured.
TEST_F(FinancialsTest, ARepairAppliesTheCardRuleOnlyWhereTheFirstImportDid) {
    // With no debit plan and no account on cad_pessoa 100, the first import keeps the kit's due
    // date, leaves account and reduction null, and keeps 75.00 settled.
    exec(*central, "update tab_parametro set ID_PLANO_PAGTO_CAR_DEBITO = null");
    exec(*central, "update cad_pessoa set ID_CONTA = null where id_pessoa = 100");
    central->commitRetaining();
    kitDoc(1, 102, {{"ID_TP_PAGTO", -9}});
    kitMov(1, 1, {{"ID_TP_PAGTO", -9}, {"DT_VENCTO", date("20/03/2026")}, {"VL_BAIXA", dec("75.00")}});
    commitKit();
    EXPECT_EQ(importa(), 1);
    const std::string cols = "DT_VENCTO, ID_CONTA, VL_OUTRAS_REDUCOES, VL_BAIXA";
    const auto antes = movimentos(cols, "NO_DOCUMENTO = 'M1'");
    EXPECT_EQ(antes, std::vector<std::string>{"20/03/2026|<null>|<null>|75.00"});

    // A plan and an account configured afterwards must not change the repaired movement, so M1
    // comes back with exactly the first import's values.
    exec(*central, "update tab_parametro set ID_PLANO_PAGTO_CAR_DEBITO = 40");
    exec(*central, "update cad_pessoa set ID_CONTA = 7 where id_pessoa = 100");
    exec(*central, "delete from mov_financeiro where NO_DOCUMENTO = 'M1'");
    central->commitRetaining();
    EXPECT_EQ(importa(), 0);
    EXPECT_EQ(movimentos(cols, "NO_DOCUMENTO = 'M1'"), antes);
}

// Movements without a document are treated as expenses. Kinds 1, 3 and 5 are written with no
// document and trip 5, while kind 2 is left out. Company and payment type come from the kit row,
// and M11 keeps its settlement with no card fee. DH_LOG_INC and account 0 are kept, while bank,
// cheque and exchange columns are emptied.
TEST_F(FinancialsTest, ExpensesAreImportedOnceAndNeverLinkedToADocument) {
    kitDoc(1, 101);
    kitMov(1, 1);
    const Row despesa = {{"ID_TP_MOV_FINANC", 1},
                         {"ID_MOTIVO_FINANC", kMotivoDespesa},
                         {"ID_PESSOA", base::vendedor},
                         {"NO_DOC_COBRANCA", ""},
                         {"DS_HISTORICO", "Posto D'Ávila"},
                         {"ID_CONTA", 0},
                         {"CD_EDI_BANCO", "001"},
                         {"NO_CHEQUE", "99"},
                         {"VL_VARIACAO_CAMBIAL", dec("1.00")},
                         {"DH_LOG_INC", db::Timestamp{date("10/03/2026"), {8, 0, 0, 0}}}};
    kitMov(10, nullptr, despesa);
    kitMov(11, nullptr,
           with(despesa, {{"ID_TP_MOV_FINANC", 3},
                          {"ID_TP_PAGTO", -9},
                          {"VL_BAIXA", dec("80.00")},
                          {"DT_BAIXA", date("10/03/2026")}}));
    kitMov(12, nullptr,
           with(despesa, {{"ID_TP_MOV_FINANC", 5}, {"NO_DOCUMENTO", nullptr}, {"VL_DOCUMENTO", nullptr}}));
    kitMov(13, nullptr, with(despesa, {{"ID_TP_MOV_FINANC", 2}})); // a receivable: not an expense
    kitMov(14, nullptr,
           with(despesa, {{"ID_TP_MOV_FINANC", 1}, {"ID_EMPRESA", nullptr}, {"ID_TP_PAGTO", nullptr}}));
    // The same expense recorded centrally under another trip does not count.
    insertRow(*central, "MOV_FINANCEIRO",
              {{"ID_FINANCEIRO", 500},
               {"ID_PESSOA", base::vendedor},
               {"VL_DOCUMENTO", dec("75.00")},
               {"NO_DOCUMENTO", "M14"},
               {"DT_EMISSAO", date("10/03/2026")},
               {"ID_ATUALIZA_KIT", 4}});
    commitKit();

    EXPECT_EQ(importa(), 1);
    // Two extra runs after the import must add nothing, so the step skips expenses it already
    // wrote.
    for (int vez = 0; vez < 2; ++vez) {
        FinancialImport fin(links());
        fin.Pc_InsertDepesas();
    }
    EXPECT_EQ(ui.texts(), "");
    // Committed by the step.
    EXPECT_EQ(centralCommitted(
                  "select NO_DOCUMENTO, ID_NF_COMERCIO, ID_TP_MOV_FINANC, ID_ATUALIZA_KIT, ID_EMPRESA,"
                  " ID_TP_PAGTO, NO_DOC_COBRANCA, ID_CONTA, cd_edi_banco, no_cheque, vl_variacao_cambial,"
                  " DS_HISTORICO, DH_LOG_INC, DT_BAIXA, VL_BAIXA, VL_DOCUMENTO"
                  " from mov_financeiro where ID_NF_COMERCIO is null and ID_ATUALIZA_KIT = 5"
                  " order by ID_FINANCEIRO"),
              (std::vector<std::string>{"M10|<null>|1|5|100|-2|<null>|0|<null>|<null>|<null>|Posto "
                                        "D'Ávila|10/03/2026 08:00:00|<null>|<null>|75.00",
                                        "M11|<null>|3|5|100|-9|<null>|0|<null>|<null>|<null>|Posto "
                                        "D'Ávila|10/03/2026 08:00:00|10/03/2026|80.00|75.00",
                                        "<null>|<null>|5|5|100|-2|<null>|0|<null>|<null>|<null>|Posto "
                                        "D'Ávila|10/03/2026 08:00:00|<null>|<null>|<null>",
                                        "M14|<null>|1|5|<null>|<null>|<null>|0|<null>|<null>|<null>|Posto "
                                        "D'Ávila|10/03/2026 08:00:00|<null>|<null>|75.00"}));
}

// The file holds seventy expenses, M100 to M169, plus M201 repeating M101's number. Central row
// 500 already holds M100 for this trip with a padded number and 75.0, and the step still matches
// it, so M100 and the second M101 are not written.
TEST_F(FinancialsTest, ManyExpensesMatchTheEngineAndARefusedOneIsLeftOutAndNoted) {
    const Row despesa = {
        {"ID_TP_MOV_FINANC", 1}, {"ID_MOTIVO_FINANC", kMotivoDespesa}, {"ID_PESSOA", base::vendedor}};
    for (int id = 100; id < 170; ++id)
        kitMov(id, nullptr, despesa);
    // Recorded twice in the file; written once.
    kitMov(201, nullptr, with(despesa, {{"NO_DOCUMENTO", "M101"}}));
    // Already in the central database for this trip as the engine sees it: the number with trailing
    // spaces and the value with another scale.
    insertRow(*central, "MOV_FINANCEIRO",
              {{"ID_FINANCEIRO", 500},
               {"ID_PESSOA", base::vendedor},
               {"VL_DOCUMENTO", dec("75.0")},
               {"NO_DOCUMENTO", "M100  "},
               {"DT_EMISSAO", date("10/03/2026")},
               {"ID_ATUALIZA_KIT", kTrip}});
    commitKit();
    central->commitRetaining();
    ctx.itIdAtualizaKit = kTrip;
    // Excludes row 500 so the count shows only what the step wrote: 69 when every expense passes.
    const std::string doTrip =
        "select count(*) from mov_financeiro where ID_ATUALIZA_KIT = 5 and ID_FINANCEIRO <> 500";

    // A central database that refuses one of them: that expense is left out and noted, the others are
    // written and committed, and once the cause is gone the next import brings it in once.
    centralDb.executeImmediate(
        "alter table MOV_FINANCEIRO add constraint CK_TESTE_DESPESA check (NO_DOCUMENTO <> 'M150')");
    // With M150 refused, 68 are committed and M150 is absent. One refusal is recorded naming the
    // document, value and constraint, and nothing is shown on the ui.
    FinancialImport(links()).Pc_InsertDepesas();
    EXPECT_EQ(centralCommitted(doTrip), std::vector<std::string>{"68"}); // M101 .. M169 but M150
    EXPECT_EQ(count("select count(*) from mov_financeiro where NO_DOCUMENTO = 'M150'"), 0);
    ASSERT_EQ(ctx.recusas.size(), 1u);
    EXPECT_THAT(ctx.recusas[0], testing::StartsWith("Erro: Despesa do kit (documento M150, valor 75.00) não "
                                                    "importado - tabela MOV_FINANCEIRO: "));
    EXPECT_THAT(ctx.recusas[0], testing::HasSubstr("CK_TESTE_DESPESA"));
    EXPECT_TRUE(ctx.chavesSorteadas.empty());
    centralDb.executeImmediate("alter table MOV_FINANCEIRO drop constraint CK_TESTE_DESPESA");

    // Once the constraint is dropped, two more runs bring M150 in once, giving 69 for the trip and
    // 70 distinct ids counting row 500.
    for (int vez = 0; vez < 2; ++vez)
        FinancialImport(links()).Pc_InsertDepesas();
    EXPECT_EQ(centralCommitted(doTrip), std::vector<std::string>{"69"});
    EXPECT_EQ(count("select count(distinct ID_FINANCEIRO) from mov_financeiro"), 70);
    EXPECT_EQ(ui.texts(), "");
}

} // namespace
