// The demo's money: payment types and plans, bank accounts, and the customers' open and paid receivables.
#include "erp/demo_writer.h"

#include <cstdint>
#include <string>

namespace erp::demo_fill {

namespace {

// Reproducible choices: the same scale always gives the same database.
class Rng {
public:
    // Linear congruential generator. The multiply and add wrap modulo 2^32 because the state is
    // uint32_t, so a given seed always yields the same sequence.
    explicit Rng(std::uint32_t seed) : s_(seed) {}
    // Returns 0 to n-1, e.g. below(30) gives 0..29. The state is advanced first, so each call
    // consumes exactly one step. The lowest 8 bits are shifted away because in this kind of
    // generator they repeat with a short period.
    int below(int n) {
        s_ = s_ * 1664525u + 1013904223u;
        return static_cast<int>((s_ >> 8) % static_cast<std::uint32_t>(n));
    }

private:
    std::uint32_t s_;
};

// Builds the barcode text purely from the document number and value. With document 4001, the
// pieces are document % 10 = 1, then 4000 + 4001 % 5000 = 8001, then the value, the fixed digits,
// the document again and "17". The widths come from padded().
std::string barcode(int document, long long value) {
    return "0019" + padded(document % 10, 1) + padded(4000 + document % 5000, 4) + padded(value, 10) +
           "000000" + "2819003" + padded(document, 10) + "17";
}
// Derives the digitable line from the same two inputs as barcode(). For document 4001 the
// two-digit piece is 4001 % 100 = 1, and the value is padded to 14.
std::string digitableLine(int document, long long value) {
    return "00190.00009 02819.003" + padded(document % 100, 2) + "2 " + padded(document, 5) + ".17000 1 " +
           padded(value, 14);
}

} // namespace

void DemoWriter::paymentSetup() {
    // All payment tables go in one transaction, committed only at the end of the method.
    db::Transaction tx(conn_);
    // Types -4 and -1/-3 are not for sellers: -4 is accepted by the sale rules but not marked for
    // sellers.
    Inserter types(tx, "FIX_TP_PAGTO",
                   {"ID_TP_PAGTO", "DS_TP_PAGTO", "ST_USO_VENDEDOR", "ST_USO_PDV", "ST_BLOQUEIO_COMERCIAL"});
    struct Type {
        int id;
        const char* name;
        bool seller;
    };
    // Only -1, -3 and -4 have seller use off. Every type gets ST_USO_PDV "S", and only -3 gets the
    // commercial block flag.
    for (const Type& t :
         {Type{0, "Não Informado", true}, Type{-1, "Carteira", false}, Type{-2, "Boleto Bancário", true},
          Type{-3, "Duplicata", false}, Type{-4, "Crédito em Conta", false}, Type{-5, "Cheque à Vista", true},
          Type{-6, "Cheque Pré-datado", true}, Type{-7, "Depósito Bancário", true},
          Type{-8, "Cartão de Crédito", true}, Type{-9, "Cartão de Débito", true},
          Type{-11, "Dinheiro", true}}) {
        types.row({{"ID_TP_PAGTO", t.id},
                   {"DS_TP_PAGTO", t.name},
                   {"ST_USO_VENDEDOR", flag(t.seller)},
                   {"ST_USO_PDV", "S"},
                   {"ST_BLOQUEIO_COMERCIAL", flag(t.id == -3)}});
    }

    Inserter plans(tx, "TAB_PLANO_PAGTO",
                   {"ID_PLANO_PAGTO", "NM_PLANO_PAGTO", "QT_PARCELAS", "QT_PRAZO1", "PO_DESPESA_COBRANCA",
                    "ST_USO_VENDEDOR"});
    struct Plan {
        int id;
        const char* name;
        int parcels, term;
        const char* fee;
    };
    // Fees are written as text through dec(), so "1.99" and "2.5" are stored as decimals without
    // passing through floating point. Every plan is marked for seller use.
    for (const Plan& p :
         {Plan{1, "À vista", 1, 0, "0"}, Plan{2, "28 dias", 1, 28, "0"}, Plan{3, "28/56 dias", 2, 28, "0"},
          Plan{demo::kPlanDebitCard, "Cartão de débito", 1, 1, "1.99"},
          Plan{demo::kPlanCreditCard, "Cartão de crédito", 1, 30, "2.5"}}) {
        plans.row({{"ID_PLANO_PAGTO", p.id},
                   {"NM_PLANO_PAGTO", p.name},
                   {"QT_PARCELAS", p.parcels},
                   {"QT_PRAZO1", p.term},
                   {"PO_DESPESA_COBRANCA", dec(p.fee)},
                   {"ST_USO_VENDEDOR", "S"}});
    }

    Inserter instructions(tx, "FIX_EDI_INSTRUCOES_COBRANCA",
                          {"ID_EDI_INSTRUCOES_COBRANCA", "CD_EDI_BANCO", "CD_EDI_INSTRUCOES_COBRANCA",
                           "DS_EDI_INSTRUCOES_COBRANCA"});
    // Instruction ids 1 to 3 are inserted before the accounts that refer to them: 1 and 2 by
    // kAccountComplete, 3 by kAccountModel13.
    instructions.row({{"ID_EDI_INSTRUCOES_COBRANCA", 1},
                      {"CD_EDI_BANCO", "001"},
                      {"CD_EDI_INSTRUCOES_COBRANCA", "06"},
                      {"DS_EDI_INSTRUCOES_COBRANCA", "Protestar após 5 dias úteis"}});
    instructions.row({{"ID_EDI_INSTRUCOES_COBRANCA", 2},
                      {"CD_EDI_BANCO", "001"},
                      {"CD_EDI_INSTRUCOES_COBRANCA", "07"},
                      {"DS_EDI_INSTRUCOES_COBRANCA", "Não protestar"}});
    instructions.row({{"ID_EDI_INSTRUCOES_COBRANCA", 3},
                      {"CD_EDI_BANCO", "748"},
                      {"CD_EDI_INSTRUCOES_COBRANCA", "01"},
                      {"DS_EDI_INSTRUCOES_COBRANCA", "Cobrar multa de 2% após o vencimento"}});

    Inserter models(tx, "FIX_MODELO_COB_BANCO", {"ID_MODELO_COB_BANCO", "CD_BANCO", "DS_MODELO_COB_BANCO"});
    // Model ids 1, 2 and 13 match the ID_MODELO_COB_BANCO values of the three accounts below.
    models.row({{"ID_MODELO_COB_BANCO", 1},
                {"CD_BANCO", "001"},
                {"DS_MODELO_COB_BANCO", "Banco Serrano - Carteira 17"}});
    models.row({{"ID_MODELO_COB_BANCO", 2},
                {"CD_BANCO", "104"},
                {"DS_MODELO_COB_BANCO", "Caixa Popular - Cobrança registrada"}});
    models.row({{"ID_MODELO_COB_BANCO", 13},
                {"CD_BANCO", "748"},
                {"DS_MODELO_COB_BANCO", "Cooperativa Sul Crédito - Cobrança simples"}});

    Inserter accounts(tx, "CAD_CONTA",
                      {"ID_CONTA",
                       "NM_CONTA",
                       "ID_EDI_INSTRUCOES_COBRANCA_1",
                       "ID_EDI_INSTRUCOES_COBRANCA_2",
                       "NO_EDI_DIAS_INSTRUCAO_1",
                       "NO_EDI_DIAS_INSTRUCAO_2",
                       "CD_EDI_ESPECIE_TITULO",
                       "CD_EDI_IDENTIFICACAO",
                       "ID_TITULAR",
                       "ID_BANCO",
                       "CD_BANCO",
                       "DV_BANCO",
                       "CD_AGENCIA",
                       "DV_AGENCIA",
                       "CD_CONTA",
                       "DV_CONTA",
                       "DS_INSTRUCAO_COB",
                       "CD_APLICACAO",
                       "CD_CARTEIRA",
                       "CD_CEDENTE",
                       "SG_CARTEIRA",
                       "SG_EDI_ESPECIE_TITULO",
                       "PO_JUROS",
                       "DS_LOCAL_PAGTO",
                       "ST_IMPRIME_BOLETO",
                       "ID_MODELO_COB_BANCO",
                       "NO_NOSSONUMERO_FIXO",
                       "NO_PROXIMO_NUM"});
    // The receivables written by financial() copy this account's details. CD_AGENCIA_CEDENTE
    // "0412-7/28190-3" combines its agency and account with their digits, and its CD_CEDENTE
    // "2819003" starts every nosso número.
    accounts.row({{"ID_CONTA", demo::kAccountComplete},
                  {"NM_CONTA", "Banco Serrano - Ag. São João"},
                  {"ID_EDI_INSTRUCOES_COBRANCA_1", 1},
                  {"ID_EDI_INSTRUCOES_COBRANCA_2", 2},
                  {"NO_EDI_DIAS_INSTRUCAO_1", 5},
                  {"NO_EDI_DIAS_INSTRUCAO_2", 0},
                  {"CD_EDI_ESPECIE_TITULO", "01"},
                  {"CD_EDI_IDENTIFICACAO", "N"},
                  {"ID_TITULAR", demo::kCompany},
                  {"ID_BANCO", 1},
                  {"CD_BANCO", "001"},
                  {"DV_BANCO", "9"},
                  {"CD_AGENCIA", "0412"},
                  {"DV_AGENCIA", "7"},
                  {"CD_CONTA", "28190"},
                  {"DV_CONTA", "3"},
                  {"DS_INSTRUCAO_COB", "Após o vencimento cobrar multa de 2% e juros de 0,033% ao dia."},
                  {"CD_APLICACAO", "1"},
                  {"CD_CARTEIRA", "17"},
                  {"CD_CEDENTE", "2819003"},
                  {"SG_CARTEIRA", "SR"},
                  {"SG_EDI_ESPECIE_TITULO", "DM"},
                  {"PO_JUROS", dec("0.0330")},
                  {"DS_LOCAL_PAGTO", "Pagável em qualquer banco até o vencimento"},
                  {"ST_IMPRIME_BOLETO", "E"},
                  {"ID_MODELO_COB_BANCO", 1},
                  {"NO_NOSSONUMERO_FIXO", "0001"},
                  {"NO_PROXIMO_NUM", 1001}});
    // Missing agency digit and printed by the bank: customers paying by boleto cannot use it on the road.
    accounts.row({{"ID_CONTA", demo::kAccountIncomplete},
                  {"NM_CONTA", "Caixa Popular - Ag. D'Ávila"},
                  {"CD_EDI_ESPECIE_TITULO", "01"},
                  {"CD_EDI_IDENTIFICACAO", "A"},
                  {"ID_TITULAR", demo::kCompany},
                  {"ID_BANCO", 104},
                  {"CD_BANCO", "104"},
                  {"DV_BANCO", "0"},
                  {"CD_AGENCIA", "1587"},
                  {"CD_CONTA", "00412"},
                  {"DV_CONTA", "6"},
                  {"CD_CARTEIRA", "RG"},
                  {"PO_JUROS", dec("0.0300")},
                  {"DS_LOCAL_PAGTO", "Preferencialmente nas casas lotéricas"},
                  {"ST_IMPRIME_BOLETO", "B"},
                  {"ID_MODELO_COB_BANCO", 2},
                  {"NO_PROXIMO_NUM", 1}});
    // Belongs to kOtherCompany rather than kCompany. It fills only the first instruction slot,
    // with instruction 3 after 1 day.
    accounts.row({{"ID_CONTA", demo::kAccountModel13},
                  {"NM_CONTA", "Coop. Sul Crédito - Ag. Três Corações"},
                  {"ID_EDI_INSTRUCOES_COBRANCA_1", 3},
                  {"NO_EDI_DIAS_INSTRUCAO_1", 1},
                  {"CD_EDI_ESPECIE_TITULO", "03"},
                  {"CD_EDI_IDENTIFICACAO", "S"},
                  {"ID_TITULAR", demo::kOtherCompany},
                  {"ID_BANCO", 748},
                  {"CD_BANCO", "748"},
                  {"DV_BANCO", "X"},
                  {"CD_AGENCIA", "0718"},
                  {"DV_AGENCIA", "0"},
                  {"CD_CONTA", "45621"},
                  {"DV_CONTA", "1"},
                  {"CD_CARTEIRA", "1"},
                  {"CD_CEDENTE", "45621"},
                  {"SG_CARTEIRA", "A"},
                  {"SG_EDI_ESPECIE_TITULO", "DMI"},
                  {"PO_JUROS", dec("0.0330")},
                  {"DS_LOCAL_PAGTO", "Pagável preferencialmente nas cooperativas"},
                  {"ST_IMPRIME_BOLETO", "E"},
                  {"ID_MODELO_COB_BANCO", 13},
                  {"NO_NOSSONUMERO_FIXO", "0001"},
                  {"NO_PROXIMO_NUM", 1}});
    tx.commit();
}

void DemoWriter::financial() {
    // The receivables of all clean customers are written in one transaction.
    db::Transaction tx(conn_);
    Inserter items(tx, "MOV_FINANCEIRO",
                   {"ID_FINANCEIRO",
                    "DT_EMISSAO",
                    "NO_DOCUMENTO",
                    "ID_PESSOA",
                    "ID_TP_MOV_FINANC",
                    "DT_VENCTO",
                    "VL_DOCUMENTO",
                    "ID_MOTIVO_FINANC",
                    "DS_HISTORICO",
                    "DT_BAIXA",
                    "VL_BAIXA",
                    "ID_TP_COBRANCA",
                    "NO_DOC_COBRANCA",
                    "ID_EMPRESA",
                    "ID_TP_PAGTO",
                    "ID_CONTA",
                    "VL_DESCONTO",
                    "VL_MULTA",
                    "VL_JUROS",
                    "ID_EDI_INSTRUCOES_COBRANCA_1",
                    "NO_EDI_DIAS_INSTRUCAO_1",
                    "DS_EDI_INSTRUCOES_COBRANCA",
                    "CD_AGENCIA_CEDENTE",
                    "CD_BARRAS",
                    "DS_LINHA_DIGITAVEL",
                    "CD_EDI_ESPECIE_TITULO",
                    "CD_EDI_IDENTIFICACAO",
                    "ID_SITUACAO_COBRANCA",
                    "CD_EDI_BANCO",
                    "DH_LOG_INC"});
    // The seed depends only on scale_, so the same scale gives the same dates and values. Each
    // item draws the due offset and then the value, in that order. Changing the number or order of
    // below() calls shifts every later item.
    Rng rng(20260101u + static_cast<std::uint32_t>(scale_));
    // Incremented before use, so the first document is 4001. Numbers keep rising across customers,
    // making each document unique within this run.
    int document = 4000;
    for (const auto& c : cleanCustomers_) {
        // Customers whose id is divisible by 4 (e.g. 8) get one item more than
        // kOpenItemsPerCustomer.
        const int paid = c.id % 4 == 0 ? 1 : 0;
        for (int n = 0; n < DemoShape::kOpenItemsPerCustomer + paid; ++n) {
            ++document;
            // First item overdue, second not yet due, a third (every fourth customer) already paid.
            const long due = n == 0 ? -(5 + rng.below(30)) : n == 1 ? 10 + rng.below(20) : -60;
            const Date dueDate = daysFrom(today_, due);
            // Every item is issued 28 days before its due date. The log timestamp below uses that
            // issue date at 08:15.
            const Date issued = daysFrom(dueDate, -28);
            // The amount lies between 5000 and 49999 before cents() converts it.
            const long long value = 5000 + rng.below(45000);
            const bool boleto = c.payment == -2;
            // Built from the account's cedente code and the document number. It is used only as
            // the boleto's collection document.
            const std::string nossoNumero = "2819003" + padded(document, 10);
            items.row(
                {{"ID_FINANCEIRO", ++financialKey_},
                 {"DT_EMISSAO", issued},
                 {"NO_DOCUMENTO", padded(document, 6) + "/" + std::to_string(n + 1)},
                 {"ID_PESSOA", c.id},
                 {"ID_TP_MOV_FINANC", 2},
                 {"DT_VENCTO", dueDate},
                 {"VL_DOCUMENTO", cents(value)},
                 {"ID_MOTIVO_FINANC", 1},
                 {"DS_HISTORICO", cutChars("Venda a prazo - " + c.name, 50)},
                 {"DT_BAIXA", n == 2 ? Value(daysFrom(dueDate, -1)) : Value()},
                 {"VL_BAIXA", n == 2 ? Value(cents(value)) : Value()},
                 {"ID_TP_COBRANCA", 1},
                 {"NO_DOC_COBRANCA", boleto ? Value(nossoNumero) : Value()},
                 {"ID_EMPRESA", c.company},
                 {"ID_TP_PAGTO", c.payment == 0 ? -2 : c.payment},
                 {"ID_CONTA", boleto ? Value(demo::kAccountComplete) : Value()},
                 {"VL_DESCONTO", cents(0)},
                 {"VL_MULTA", cents(0)},
                 {"VL_JUROS", cents(0)},
                 {"ID_EDI_INSTRUCOES_COBRANCA_1", boleto ? Value(1) : Value()},
                 {"NO_EDI_DIAS_INSTRUCAO_1", boleto ? Value(5) : Value()},
                 {"DS_EDI_INSTRUCOES_COBRANCA", boleto ? Value("Protestar após 5 dias úteis") : Value()},
                 {"CD_AGENCIA_CEDENTE", boleto ? Value("0412-7/28190-3") : Value()},
                 {"CD_BARRAS", boleto ? Value(barcode(document, value)) : Value()},
                 {"DS_LINHA_DIGITAVEL", boleto ? Value(digitableLine(document, value)) : Value()},
                 {"CD_EDI_ESPECIE_TITULO", boleto ? Value("01") : Value()},
                 {"CD_EDI_IDENTIFICACAO", boleto ? Value("N") : Value()},
                 {"ID_SITUACAO_COBRANCA", boleto ? Value(1) : Value()},
                 {"CD_EDI_BANCO", boleto ? Value("001") : Value()},
                 {"DH_LOG_INC", Timestamp{issued, Time{8, 15, 0, 0}}}});
        }
    }
    tx.commit();
}

} // namespace erp::demo_fill
