// The commission report: the result and commission lines, the sales and expenses a seller's period
// takes, and the checks that refuse a period whose data is not complete.

#include "reports/commission_report.h"
#include "reports/report_text.h"
#include "reports/trip_fixture.h"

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
        EXPECT_EQ(verifica(kVendedor, de, ate), reports::kMsgVendasPendentes) << situacao;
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
    EXPECT_EQ(verifica(kVendedor, de, ate), reports::kMsgVendasPendentes);
}
#endif

} // namespace
