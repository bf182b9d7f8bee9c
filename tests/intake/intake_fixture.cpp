/*
 * Builds the data for the intake tests: a seeded central database with card plans, reasons and a
 * trip, and kit rows in the transfer database for documents, items, movements and customers. Each
 * kit row is a default row merged with the test's own columns by with. Tests seed through
 * seedIntake, add kit rows, commit the kit and call importa, which runs importaDocumentos over the
 * fixture's links.
 */
#include "intake_fixture.h"

#include "intake/import_records.h"

namespace intake_test {

using namespace kitprep_test;

// Parses day/month/year text and throws std::invalid_argument carrying the text when it does not
// parse, so a mistyped date fails the test at setup.
db::Date date(const std::string& dmy) {
    db::Date d;
    if (!db::Date::parseDmy(dmy, d)) throw std::invalid_argument(dmy);
    return d;
}

db::Decimal dec(const std::string& text) {
    return db::Decimal::fromString(text);
}

// Returns base with each extra column overriding every same-named column in place, and with
// unknown names appended at the end, so the defaults keep their order. For example,
// with({{A,1},{B,2}}, {{B,3},{C,4}}) gives A=1, B=3, C=4. base is taken by value, so the caller's
// row is untouched, and an empty extra returns it as it was.
Row with(Row base, const Row& extra) {
    for (const auto& [name, value] : extra) {
        bool replaced = false;
        for (auto& [n, v] : base)
            if (n == name) v = value, replaced = true;
        if (!replaced) base.emplace_back(name, value);
    }
    return base;
}

// After the base seed, points the debit and credit card parameters at plans 40 and 41 and gives
// person 100 account 7. The debit plan has 30 days and 2.5 %, the credit plan 45 days and 1.99 %,
// and plan 1 has 30 days and no fee.
void IntakeTest::seedIntake() {
    seedBase();
    exec(*central, "update tab_parametro set ID_PLANO_PAGTO_CAR_DEBITO = 40, ID_PLANO_PAGTO_CAR_CREDITO = 41,"
                   " ID_CONTA_CAR_DEBITO = 91, ID_CONTA_CAR_CREDITO = 92");
    exec(*central, "update cad_pessoa set ID_CONTA = 7 where id_pessoa = 100");
    insertRow(*central, "TAB_PLANO_PAGTO",
              {{"ID_PLANO_PAGTO", kPlanoDebito},
               {"NM_PLANO_PAGTO", "Cartão de débito"},
               {"QT_PARCELAS", 1},
               {"QT_PRAZO1", 30},
               {"PO_DESPESA_COBRANCA", dec("2.5000")}});
    insertRow(*central, "TAB_PLANO_PAGTO",
              {{"ID_PLANO_PAGTO", kPlanoCredito},
               {"NM_PLANO_PAGTO", "Cartão de crédito"},
               {"QT_PARCELAS", 1},
               {"QT_PRAZO1", 45},
               {"PO_DESPESA_COBRANCA", dec("1.9900")}});
    insertRow(*central, "TAB_PLANO_PAGTO",
              {{"ID_PLANO_PAGTO", 1}, {"NM_PLANO_PAGTO", "30 dias"}, {"QT_PARCELAS", 1}, {"QT_PRAZO1", 30}});
    insertRow(*central, "TAB_MOTIVO_FINANC",
              {{"ID_MOTIVO_FINANC", kMotivoReceber}, {"DS_MOTIVO_FINANC", "Venda"}, {"ID_TP_MOV_FINANC", 2}});
    insertRow(
        *central, "TAB_MOTIVO_FINANC",
        {{"ID_MOTIVO_FINANC", kMotivoDespesa}, {"DS_MOTIVO_FINANC", "Combustível"}, {"ID_TP_MOV_FINANC", 1}});
    insertRow(*central, "MOV_ATUALIZA_KIT",
              {{"ID_ATUALIZA_KIT", kTrip},
               {"NO_KIT", 3},
               {"ID_VENDEDOR", base::vendedor},
               {"ID_REGIAO_VENDA", base::regiao}});
    // commitRetaining commits the seed while keeping the transaction open for the test's own
    // statements.
    central->commitRetaining();
    // Both trip ids point at kTrip, which kitDoc and kitMov stamp on every kit row.
    ctx.itIdAtualizaKit = ctx.itIDAtualizakitRota = kTrip;
    ctx.inicioArquivo();
}

// The default document is emitted and shipped on 10/03/2026 for base::cliente, with a total of
// 150.00. It uses plan 1, first due date 09/04/2026 (30 days later), payment type -2 and account
// 0.
void IntakeTest::kitDoc(int id, int numero, const Row& extra) {
    insertRow(*transfer, "MOV_NF_COMERCIO",
              with({{"ID_NF_COMERCIO", id},
                    {"ID_EMPRESA", base::empresa},
                    {"NR_NOTA_FISCAL", numero},
                    {"DS_MODELO_NF", "1"},
                    {"DS_SERIE_NF", "1"},
                    {"ID_ST_NF", 2},
                    {"ID_DESTINATARIO_REMETENTE", base::cliente},
                    {"DT_EMISSAO", date("10/03/2026")},
                    {"DT_SAIDA_ENTRADA", date("10/03/2026")},
                    {"VL_PRODUTOS", dec("150.00")},
                    {"VL_TOTAL_NF", dec("150.00")},
                    {"ID_NAT_OPERACAO", base::natNf},
                    {"ID_VENDEDOR", base::vendedor},
                    {"ID_PLANO_PAGTO", 1},
                    {"DT_VENCTO1", date("09/04/2026")},
                    {"ID_TP_PAGTO", -2},
                    {"ID_CONTA", 0},
                    {"ID_MODELO_DOC", 83},
                    {"SG_ESTADO", "GO"},
                    {"ID_END_FATURAMENTO", 77},
                    {"CT_GARANTIA", "S"},
                    {"ID_ATUALIZA_KIT", kTrip}},
                   extra));
}

void IntakeTest::kitItem(int id, int doc, const Row& extra) {
    insertRow(*transfer, "MOV_NF_COMERCIO_ITEM",
              with({{"ID_NF_COMERCIO_ITEM", id},
                    {"ID_NF_COMERCIO", doc},
                    {"ID_PRODUTO", 1},
                    {"QT_PRODUTO", dec("2.0000")},
                    {"VL_UNITARIO", dec("75.1234")},
                    {"VL_TOTAL", dec("150.2468")},
                    {"NM_PRODUTO", "Pneu aro 13"},
                    {"NO_ITEM", id},
                    {"NO_KIT", 3},
                    {"QT_KIT", dec("1.5000")},
                    {"QT_PRODUTO_KIT", dec("4.0000")},
                    {"PO_COMISSAO", dec("5.0000")},
                    {"ST_MANTER_PRECO", "S"}},
                   extra));
}

// doc is a db::Value so expenses can pass nullptr. The default number M<id> and collection number
// B<id> follow the id, so kitMov(7, 1) gives M7 and B7, worth 75.00, due 09/04/2026, kind 2 with
// reason kMotivoReceber.
void IntakeTest::kitMov(int id, const db::Value& doc, const Row& extra) {
    insertRow(*transfer, "MOV_FINANCEIRO",
              with({{"ID_FINANCEIRO", id},
                    {"DT_EMISSAO", date("10/03/2026")},
                    {"NO_DOCUMENTO", "M" + std::to_string(id)},
                    {"ID_PESSOA", base::cliente},
                    {"ID_TP_MOV_FINANC", 2},
                    {"DT_VENCTO", date("09/04/2026")},
                    {"VL_DOCUMENTO", dec("75.00")},
                    {"ID_MOTIVO_FINANC", kMotivoReceber},
                    {"DS_HISTORICO", "Venda"},
                    {"ID_EMPRESA", base::empresa},
                    {"ID_TP_PAGTO", -2},
                    {"ID_NF_COMERCIO", doc},
                    {"NO_DOC_COBRANCA", "B" + std::to_string(id)},
                    {"ID_ATUALIZA_KIT", kTrip}},
                   extra));
}

void IntakeTest::kitCustomer(int id, const db::Value& opcaoPreco, const db::Value& nota) {
    insertRow(*transfer, "CAD_PESSOA",
              {{"ID_PESSOA", id},
               {"NM_PESSOA", "Cliente"},
               {"CD_OP_PRECO_PRODUTO", opcaoPreco},
               {"TX_OBS_PESSOA", nota}});
}

// Returns what importaDocumentos returns; the tests expect one per newly imported document and 0
// when the document is already central.
int IntakeTest::importa() {
    return intake::importaDocumentos(links());
}

// Returns the first row of the central query, or "<no row>" when it returns none, so a missing row
// shows up as a readable mismatch.
std::string IntakeTest::central1(const std::string& sql) {
    const auto r = centralRows(sql);
    return r.empty() ? "<no row>" : r.front();
}

} // namespace intake_test
