// The commission report: the result and commission lines, the sales and expenses a seller's period
// takes, and the checks that refuse a period whose data is not complete.

#include "erp/office.h"
#include "reports/commission_report.h"
#include "reports/report_text.h"
#include "reports/trip_fixture.h"
#include "reports/trip_report.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace reports_test;
using ::testing::Contains;
using ::testing::Not;

TEST(Commission, ResultAndCommissionLines) {
    struct Caso {
        const char *vendas, *despesas, *percentual;
        const char* resultado;
        bool mostra;
        const char* comissao;
    } casos[] = {
        {"10000.00", "2500.00", "3.00", "7.500,00", true, "(3,00 % ) = 225,00"},
        {"1000.00", "0.00", "5.00", "1.000,00", true, "(5,00 % ) = 50,00"},
        {"2500.00", "10000.00", "3.00", "-7.500,00", false, ""},
        {"100.00", "100.00", "3.00", "0,00", false, ""},
        {"1234.56", "0.00", "0.00", "1.234,56", true, "(0,00 % ) = 0,00"},
        {"0.00", "0.00", "3.00", "0,00", false, ""},
        {"333.33", "0.00", "2.50", "333,33", true, "(2,50 % ) = 8,33"},
    };
    for (const auto& c : casos) {
        const auto r =
            reports::calculaComissao(db::Decimal::fromString(c.vendas), db::Decimal::fromString(c.despesas),
                                     db::Decimal::fromString(c.percentual));
        EXPECT_EQ(r.textoResultado, c.resultado) << c.vendas << " " << c.despesas;
        EXPECT_EQ(r.mostraComissao, c.mostra) << c.vendas << " " << c.despesas;
        EXPECT_EQ(r.textoComissao, c.comissao) << c.vendas << " " << c.despesas;
    }
}

#ifdef CORVANA_HAVE_ERP
struct CommissionReport : ::testing::Test {
    testsupport::DemoEnv demo;
    db::Connection conn = demo.connectCentral();
    db::Transaction tx{conn};
    TripWriter w{tx};

    std::optional<std::string> verifica(std::optional<int> vendedor, const db::Timestamp& de,
                                        const db::Timestamp& ate) {
        return reports::verificaComissao(tx, vendedor, de, ate);
    }
};

TEST_F(CommissionReport, SalesOfTheCommissionNaturesLessExpenses) {
    // 10.000,00 of sales in the five natures, finished; what is pending, cancelled, of another nature,
    // of another seller or outside the period does not count.
    w.documento(1, kNatNf, 1, dia(2), "4000.00", 3);
    w.documento(1, kNatFora, 2, dia(3), "1000.00", 5);
    w.documento(1, kNatPedido, 3, dia(4), "3000.00", 3);
    w.documento(1, kNatPedidoNfe, 4, dia(5), "1500.00", 3);
    w.documento(1, kNatBonificacao, 5, dia(6), "500.00", 3);
    w.documento(1, kNatNf, 6, dia(6), "900.00", 4);
    w.documento(1, kNatConsumidor, 7, dia(6), "800.00", 3);
    w.documento(1, kNatNf, 8, dia(6), "700.00", 3, kClienteJ, -11, kVendedor2);
    w.documento(1, kNatNf, 9, dia(28), "600.00", 3);
    w.financeiro(1, 3, dia(3), "2000.00", -11, db::Value(), db::Value(), kVendedor, "D1");
    w.financeiro(1, 3, dia(9), "500.00", -8, db::Value(), db::Value(), kVendedor, "D2");
    w.financeiro(1, 3, dia(9), "400.00", -8, db::Value(), db::Value(), kVendedor2, "D3");
    w.financeiro(1, 2, dia(9), "300.00", -11, db::Value(), db::Value(), kVendedor, "R1");

    const auto r = reports::carregaRelatorioComissao(tx, kVendedor, dia(1), dia(20));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->vendas.size(), 5u);
    EXPECT_EQ(r->totalVendas.toString(), "10000.00");
    EXPECT_EQ(r->despesas.size(), 2u);
    EXPECT_EQ(r->totalDespesas.toString(), "2500.00");
    EXPECT_EQ(r->resultado.textoResultado, "7.500,00");
    EXPECT_EQ(r->resultado.textoComissao, "(3,00 % ) = 225,00");

    const auto d = reports::documentoComissao(*r, momento(21));
    const auto corpo = linhas(d.corpo);
    EXPECT_THAT(corpo, Contains("Total das Vendas|10.000,00"));
    EXPECT_THAT(corpo, Contains("Total das Despesas|2.500,00"));
    EXPECT_THAT(corpo, Contains("Resultado do Período|7.500,00"));
    EXPECT_THAT(corpo, Contains("Valor da Comissão|(3,00 % ) = 225,00"));
    EXPECT_THAT(corpo, Contains("Emissão|21/03/2024"));
    EXPECT_THAT(corpo,
                Contains("CPF:" + db::scalar(tx, "select no_cnpj_cpf from cad_pessoa where id_pessoa = 10")
                                      .asText()
                                      .insert(3, ".")
                                      .insert(7, ".")
                                      .insert(11, "-")));
    EXPECT_THAT(linhas(d.cabecalhoPagina), Contains("Período:|Período de 01/03/2024 a 20/03/2024"));
}

TEST_F(CommissionReport, NoSalesNoPercentageNegativeResult) {
    // A period with no sales: heading, header and a total of 0,00.
    db::Statement(tx, "update cad_pessoa set po_comissao = null where id_pessoa = 10").execute();
    auto r = reports::carregaRelatorioComissao(tx, kVendedor, dia(1), dia(20));
    ASSERT_TRUE(r);
    auto d = reports::documentoComissao(*r, momento(21));
    EXPECT_EQ(secao(d, "Vendas do Período").size(), 2u);
    EXPECT_THAT(linhas(d.corpo), Contains("Total das Vendas|0,00"));
    EXPECT_THAT(linhas(d.corpo), Not(Contains(::testing::StartsWith("Valor da Comissão"))));

    // A seller without a percentage earns 0,00 on a positive result.
    w.documento(1, kNatNf, 1, dia(2), "100.00", 3);
    r = reports::carregaRelatorioComissao(tx, kVendedor, dia(1), dia(20));
    EXPECT_EQ(r->resultado.textoComissao, "(0,00 % ) = 0,00");

    // Expenses above the sales: a negative result and no commission line.
    w.financeiro(1, 3, dia(3), "250.00", -11, db::Value(), db::Value(), kVendedor, "D1");
    r = reports::carregaRelatorioComissao(tx, kVendedor, dia(1), dia(20));
    d = reports::documentoComissao(*r, momento(21));
    EXPECT_THAT(linhas(d.corpo), Contains("Resultado do Período|-150,00"));
    EXPECT_THAT(linhas(d.corpo), Not(Contains(::testing::StartsWith("Valor da Comissão"))));

    EXPECT_FALSE(reports::carregaRelatorioComissao(tx, 404, dia(1), dia(20)));
}

TEST_F(CommissionReport, ChecksBeforePrinting) {
    const db::Timestamp de = momento(1, 15), ate = momento(20, 15);
    EXPECT_EQ(verifica(std::nullopt, de, ate), reports::kMsgInformeVendedor);
    EXPECT_EQ(verifica(kVendedor, de, ate), std::nullopt);

    // A document in situation 1, 2 or 6 in the period blocks; outside it, or of another seller, it does not.
    w.documento(1, kNatNf, 1, dia(21), "10.00", 1);
    w.documento(1, kNatNf, 2, dia(5), "10.00", 2, kClienteJ, -11, kVendedor2);
    EXPECT_EQ(verifica(kVendedor, de, ate), std::nullopt);
    for (int situacao : {1, 2, 6}) {
        const int id = w.documento(1, kNatNf, 10 + situacao, dia(20), "10.00", situacao);
        EXPECT_EQ(verifica(kVendedor, de, ate), std::string(reports::kMsgVendasPendentes) + ": série 1 nº " +
                                                    std::to_string(10 + situacao) + " de 20/03/2024")
            << situacao;
        db::Statement(tx, "delete from mov_nf_comercio where id_nf_comercio = " + std::to_string(id))
            .execute();
    }

    // An open trip whose last daily update falls in the period blocks; before the period it does not;
    // nor does a closed trip.
    w.viagem(1, 1, momento(1), db::Value(), 1, kVendedor, momento(28, 2, 2));
    w.viagem(2, 2, momento(1), momento(25), 2, kVendedor, momento(10));
    EXPECT_EQ(verifica(kVendedor, de, ate), std::nullopt);
    w.viagem(3, 3, momento(1), db::Value(), 1, kVendedor, momento(10));
    EXPECT_EQ(verifica(kVendedor, de, ate), reports::kMsgAtualizacaoPendente);
    // The time of day of the pickers counts for the daily update: the last day ends at that time.
    db::Statement(
        tx, "update mov_atualiza_kit set dh_atualiza_diaria = '2024-03-20 16:00' where id_atualiza_kit = 3")
        .execute();
    EXPECT_EQ(verifica(kVendedor, de, ate), std::nullopt);
    // The sales check comes first.
    w.documento(1, kNatNf, 30, dia(10), "10.00", 6);
    db::Statement(tx,
                  "update mov_atualiza_kit set dh_atualiza_diaria = '2024-03-10' where id_atualiza_kit = 3")
        .execute();
    EXPECT_EQ(verifica(kVendedor, de, ate),
              std::string(reports::kMsgVendasPendentes) + ": série 1 nº 30 de 10/03/2024");
    // The refusal names the first three pending documents in date order and counts the others.
    w.documento(1, kNatPedido, 41, dia(12), "10.00", 1);
    w.documento(1, kNatPedido, 40, dia(12), "10.00", 1);
    w.documento(1, kNatPedido, 39, dia(14), "10.00", 2);
    w.documento(1, kNatPedido, 38, dia(3), "10.00", 6);
    EXPECT_EQ(verifica(kVendedor, de, ate),
              std::string(reports::kMsgVendasPendentes) +
                  ": série PV nº 38 de 03/03/2024, série 1 nº 30 de 10/03/2024, série PV nº 40 de 12/03/2024"
                  " e mais 2");
}

// What the office does between trips: the pending sales invoiced up to a date make the period printable,
// and the shipment and the return of a trip balance every product the trip moved.
TEST_F(CommissionReport, InvoicingThePendingSalesAndTheTripsStockDocuments) {
    w.viagem(7, 2, momento(1), momento(20), 2);
    const int pv1 = w.documento(7, kNatPedido, 201, dia(2), "300.00", 1);
    const int pv2 = w.documento(7, kNatPedido, 202, dia(19), "40.00", 2);
    const int nf1 = w.documento(7, kNatNf, 101, dia(3), "100.00", 3);
    const int cancelado = w.documento(7, kNatNf, 102, dia(3), "100.00", 4);
    const int outro = w.documento(7, kNatPedido, 203, dia(5), "10.00", 1, kClienteJ, -11, kVendedor2);
    w.item(pv1, 1, "10");
    w.item(pv2, 2, "2.5");
    w.item(nf1, 1, "7");
    w.item(cancelado, 1, "50");

    const auto aprovados = erp::approveOrders(tx, dia(18), kVendedor);
    ASSERT_EQ(aprovados.size(), 1u);
    EXPECT_EQ(aprovados[0].numero, 201);
    const auto situacao = [&](int id) {
        return db::scalar(tx,
                          "select id_st_nf from mov_nf_comercio where id_nf_comercio = " + std::to_string(id))
            .asInt();
    };
    EXPECT_EQ(situacao(pv1), 5);
    EXPECT_EQ(situacao(pv2), 2);   // after the date
    EXPECT_EQ(situacao(outro), 1); // another seller
    EXPECT_EQ(verifica(kVendedor, momento(1), momento(18)), std::nullopt);
    EXPECT_EQ(erp::approveOrders(tx, dia(20), std::nullopt).size(), 2u);
    EXPECT_EQ(verifica(kVendedor, momento(1), momento(20)), std::nullopt);

    const erp::StockDocument remessa = erp::shipTrip(tx, 7, 40);
    EXPECT_GT(remessa.itens, 2);
    EXPECT_THROW(erp::shipTrip(tx, 7, 40), std::runtime_error);
    const erp::StockDocument retorno = erp::returnTrip(tx, 7);
    EXPECT_EQ(retorno.itens, remessa.itens);
    EXPECT_EQ(retorno.quantidade, remessa.quantidade - dinheiro("19.5"));
    const auto r = reports::carregaRelatorioViagem(tx, 7, dia(1), dia(20));
    ASSERT_TRUE(r);
    ASSERT_EQ(r->produtos.size(), static_cast<std::size_t>(remessa.itens));
    for (const auto& p : r->produtos) {
        EXPECT_EQ(p.saldo(), db::Decimal{}) << p.produto;
        EXPECT_EQ(p.remessa, dinheiro("40")) << p.produto;
    }
    // An open trip has no return yet.
    w.viagem(8, 3, momento(1), db::Value(), 1);
    EXPECT_THROW(erp::returnTrip(tx, 8), std::runtime_error);
}
#endif

} // namespace
