#pragma once
// A trip of the demo installation with what the daily update writes for it: invoices and orders with
// their items, receipts and expenses, a customer registered on the road, occurrences, and the shipment
// to the kit and the return from it. Written straight into the central database.

#include "db/db.h"
#include "support/demo_env.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace reports_test {

using Row = std::vector<std::pair<std::string, db::Value>>;

inline void insere(db::Transaction& tx, const std::string& table, const Row& row) {
    std::string cols, vals;
    for (const auto& [c, v] : row) {
        cols += (cols.empty() ? "" : ", ") + c;
        vals += (vals.empty() ? ":" : ", :") + c;
    }
    db::Statement st(tx, "insert into " + table + " (" + cols + ") values (" + vals + ")");
    for (const auto& [c, v] : row)
        st.set(c, v);
    st.execute();
}

// Demo keys used by the trips below.
inline constexpr int kEmpresa = 1, kVendedor = 10, kVendedor2 = 11, kAjudante = 11, kRegiao = 1;
inline constexpr int kClienteF = 1000; // person type "F"
inline constexpr int kClienteJ = 1001; // person type "J"
inline constexpr int kNatNf = 1, kNatFora = 2, kNatPedido = 3, kNatPedidoNfe = 4, kNatBonificacao = 5,
                     kNatRemessa = 6, kNatRetorno = 7, kNatConsumidor = 8;

inline db::Date dia(int d, int m = 3, int y = 2024) {
    return db::Date{y, m, d};
}
inline db::Timestamp momento(int d, int h = 10, int m = 3, int y = 2024) {
    return db::Timestamp{db::Date{y, m, d}, db::Time{h, 0, 0, 0}};
}
inline db::Decimal dinheiro(const char* v) {
    return db::Decimal::fromString(v);
}

class TripWriter {
public:
    explicit TripWriter(db::Transaction& tx) : tx_(tx) {
        // Keys after what is there already (the demo's open receivables, an earlier writer).
        auto maior = [&](const char* sql) {
            return std::max<int>(800000, static_cast<int>(db::scalar(tx, sql).asInt()));
        };
        documentos_ = maior("select max(id_nf_comercio) from mov_nf_comercio");
        itens_ = maior("select max(id_nf_comercio_item) from mov_nf_comercio_item");
        financeiros_ = maior("select max(id_financeiro) from mov_financeiro");
    }

    void viagem(int id, int kit, const db::Value& inicial, const db::Value& final, int situacao = 1,
                int vendedor = kVendedor, const db::Value& diaria = db::Value()) {
        insere(tx_, "MOV_ATUALIZA_KIT",
               {{"ID_ATUALIZA_KIT", id},
                {"NO_KIT", kit},
                {"ID_VENDEDOR", vendedor},
                {"ID_REGIAO_VENDA", kRegiao},
                {"ID_EMPRESA", kEmpresa},
                {"ID_AJUDANTE", kAjudante},
                {"DS_PLACA_VEICULO", "HMG4521"},
                {"DS_UF_PLACA", "MG"},
                {"DH_ATUALIZA_INICIAL", inicial},
                {"DH_ATUALIZA_DIARIA", diaria},
                {"DH_ATUALIZA_FINAL", final},
                {"ID_SITUACAO", situacao},
                {"TX_FECHAMENTO", "Atualização Inicial iniciado em 01/03/2024 10:00:00"},
                {"VL_KM_INICIAL", 12500},
                {"VL_KM_FINAL", 14230},
                {"VL_PESO_SAIDA", 3200},
                {"QT_SAIDA_NITRO", dinheiro("12.500")}});
    }

    // A sales document of the trip; returns its key.
    int documento(int viagem, int nat, int numero, const db::Date& emissao, const char* valor,
                  int situacao = 3, int cliente = kClienteJ, int tpPagto = -11, int vendedor = kVendedor) {
        const int id = ++documentos_;
        insere(tx_, "MOV_NF_COMERCIO",
               {{"ID_NF_COMERCIO", id},
                {"ID_EMPRESA", kEmpresa},
                {"NR_NOTA_FISCAL", numero},
                {"DS_SERIE_NF", nat == kNatNf || nat == kNatFora ? "1" : "PV"},
                {"ID_ST_NF", situacao},
                {"ID_DESTINATARIO_REMETENTE", cliente},
                {"DT_EMISSAO", emissao},
                {"VL_TOTAL_NF", dinheiro(valor)},
                {"ID_NAT_OPERACAO", nat},
                {"ID_VENDEDOR", vendedor},
                {"ID_TP_PAGTO", tpPagto},
                {"ID_ATUALIZA_KIT", viagem}});
        return id;
    }

    void item(int documento, int produto, const char* quantidade) {
        insere(tx_, "MOV_NF_COMERCIO_ITEM",
               {{"ID_NF_COMERCIO_ITEM", ++itens_},
                {"ID_NF_COMERCIO", documento},
                {"ID_PRODUTO", produto},
                {"QT_PRODUTO", db::Decimal::fromString(quantidade)},
                {"VL_UNITARIO", dinheiro("1.00")}});
    }

    // A receipt of a sale (kind 2) or an expense (kind 3).
    void financeiro(int viagem, int tipo, const db::Date& emissao, const char* valor, int tpPagto,
                    const db::Value& tpCobranca = db::Value(), const db::Value& nf = db::Value(),
                    int pessoa = kClienteJ, const char* documento = "000123") {
        insere(tx_, "MOV_FINANCEIRO",
               {{"ID_FINANCEIRO", ++financeiros_},
                {"DT_EMISSAO", emissao},
                {"NO_DOCUMENTO", documento},
                {"ID_PESSOA", pessoa},
                {"ID_TP_MOV_FINANC", tipo},
                {"DT_VENCTO", emissao},
                {"VL_DOCUMENTO", dinheiro(valor)},
                {"ID_MOTIVO_FINANC", tipo == 3 ? 4 : 1},
                {"DS_HISTORICO", tipo == 3 ? "Abastecimento do veículo" : "Recebimento"},
                {"VL_BAIXA", dinheiro(valor)},
                {"ID_TP_COBRANCA", tpCobranca},
                {"NO_DOC_COBRANCA", tpPagto == -2 ? "0001234567" : ""},
                {"ID_TP_PAGTO", tpPagto},
                {"ID_NF_COMERCIO", nf},
                {"ID_CONTA", 1},
                {"ID_ATUALIZA_KIT", viagem}});
    }

private:
    db::Transaction& tx_;
    int documentos_ = 800000, itens_ = 800000, financeiros_ = 800000;
};

// Trip 7 (kit 2, closed) with one of everything, in March 2024.
inline void escreveViagemCompleta(db::Transaction& tx, TripWriter& w) {
    w.viagem(7, 2, momento(1), momento(20), 2);
    // Invoices: one issued, one cancelled (listed, counted, not summed), one out of state; one outside
    // the period and one of another trip are left out.
    const int nf1 = w.documento(7, kNatNf, 101, dia(2), "1500.50", 3, kClienteJ);
    w.documento(7, kNatNf, 102, dia(3), "250.00", 4, kClienteF);
    const int nf3 = w.documento(7, kNatFora, 103, dia(4), "99.90", 5, kClienteF, -2);
    w.documento(7, kNatNf, 104, dia(25), "777.00", 3, kClienteJ);
    w.documento(8, kNatNf, 105, dia(2), "888.00", 3, kClienteJ);
    // Orders.
    const int pv1 = w.documento(7, kNatPedido, 201, dia(2), "300.00", 3, kClienteF);
    const int pv2 = w.documento(7, kNatPedidoNfe, 202, dia(5), "40.00", 3, kClienteJ);
    const int bon = w.documento(7, kNatBonificacao, 203, dia(5), "0.00", 3, kClienteJ);
    // Shipment to the kit and its return.
    const int rem = w.documento(7, kNatRemessa, 900, dia(1), "0.00", 3, kEmpresa);
    const int ret = w.documento(7, kNatRetorno, 901, dia(20), "0.00", 3, kEmpresa);
    // Product 1: out 100, invoiced 60 (two documents), ordered 10, bonus 5, back 20: balance 5.
    w.item(rem, 1, "100");
    w.item(nf1, 1, "50");
    w.item(nf3, 1, "10");
    w.item(pv1, 1, "10");
    w.item(bon, 1, "5");
    w.item(ret, 1, "20");
    // Product 2: out 30, ordered for later invoicing 12.5, nothing back.
    w.item(rem, 2, "30");
    w.item(pv2, 2, "12.5");
    // Receipts: a boleto by the seller, a boleto by the central, cash, a boleto of an unknown
    // collection type; one without a document is not a sale's receipt.
    w.financeiro(7, 2, dia(2), "500.00", -2, -1, nf1);
    w.financeiro(7, 2, dia(3), "99.90", -2, db::Value(), nf3);
    w.financeiro(7, 2, dia(4), "1000.50", -11, db::Value(), nf1);
    w.financeiro(7, 2, dia(4), "10.00", -2, 5, nf1);
    w.financeiro(7, 2, dia(4), "123.00", -11, db::Value(), db::Value());
    // Expenses.
    w.financeiro(7, 3, dia(3), "180.00", -11, db::Value(), db::Value(), kVendedor, "D1");
    w.financeiro(7, 3, dia(6), "45.50", -8, db::Value(), db::Value(), kVendedor, "D2");
    // A customer registered on the road.
    insere(tx, "CAD_PESSOA",
           {{"ID_PESSOA", 90001},
            {"NM_PESQUISA", "Bar do Zé D'Ávila"},
            {"NO_CNPJ_CPF", "98765432100"},
            {"TP_PESSOA", "F"},
            {"ID_ATUALIZA_KIT", 7}});
    insere(tx, "CAD_END_PESSOA",
           {{"ID_END_PESSOA", 90001}, {"ID_PESSOA", 90001}, {"ID_CIDADE", 1}, {"ST_FATURA", "S"}});
    insere(tx, "CAD_CONTATO_PESSOA",
           {{"ID_CONTATO_PESSOA", 90001},
            {"ID_PESSOA", 90001},
            {"NM_CONTATO", "Zé"},
            {"NO_FONE", "3133334444"},
            {"ST_FONE_PRINCIPAL", "S"}});
    // An occurrence with two reasons.
    insere(tx, "MOV_OCORRENCIA",
           {{"ID_OCORRENCIA", 90001},
            {"ID_PESSOA", kClienteJ},
            {"DT_REGISTRO", dia(3)},
            {"HO_REGISTRO", db::Time{14, 35, 10, 0}},
            {"ID_ATUALIZA_KIT", 7}});
    for (int m : {1, 2})
        insere(tx, "MOV_OCORRENCIA_MOTIVO",
               {{"ID_OCORRENCIA_MOTIVO", 90000 + m}, {"ID_OCORRENCIA", 90001}, {"ID_MOTIVO", m}});
}

} // namespace reports_test
