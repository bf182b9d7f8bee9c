// The trip report's figures on a trip written into a real central database: the sections, the totals
// that skip cancelled documents, the receipt issuer and the boletos of the seller, the customer
// documents through their masks, and the balance of each product.

#include "reports/report_text.h"
#include "reports/trip_fixture.h"
#include "reports/trip_report.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#ifdef CORVANA_HAVE_ERP
namespace {

using namespace reports_test;
using ::testing::Contains;
using ::testing::ElementsAre;

// The fixture writes into a transaction it never commits, and the report reads through that same
// transaction. The members are declared in this order because each one is built from the one
// before it.
struct TripReport : ::testing::Test {
    testsupport::DemoEnv demo;
    db::Connection conn = demo.connectCentral();
    db::Transaction tx{conn};
    TripWriter w{tx};

    // Builds the product label as code, dash and name, the form the report prints in its product
    // lines.
    std::string produto(int id) {
        return db::scalar(tx, "select cd_produto || '-' || nm_produto from cad_produto where id_produto = " +
                                  std::to_string(id))
            .asText();
    }

    void viagemCompleta() { escreveViagemCompleta(tx, w); }
};

TEST_F(TripReport, SectionsTotalsAndBalances) {
    viagemCompleta();
    const auto r = reports::carregaRelatorioViagem(tx, 7, dia(1), dia(20));
    ASSERT_TRUE(r);

    // Invoices: the cancelled one is counted but not summed.
    ASSERT_EQ(r->notas.size(), 3u);
    // Invoices 101, 102 and 103 fall in the trip and the period; 104 is dated the 25th and 105
    // belongs to trip 8. The cancelled 250.00 is left out of the sum: 1500.50 + 99.90 = 1600.40.
    EXPECT_EQ(r->totalNotas.quantidade, 3);
    EXPECT_EQ(r->totalNotas.valor.toString(), "1600.40");
    EXPECT_EQ(r->notas[1].situacao, "Cancelado");
    // Customer documents through the mask of their person type, in both sections.
    EXPECT_EQ(r->notas[0].cnpjCpf.size(), 18u);
    EXPECT_EQ(r->notas[0].cnpjCpf.substr(2, 1) + r->notas[0].cnpjCpf.substr(6, 1) +
                  r->notas[0].cnpjCpf.substr(10, 1) + r->notas[0].cnpjCpf.substr(15, 1),
              "../-");
    // Invoice 102's customer is type "F", so the 14-character mask puts punctuation at positions
    // 3, 7 and 11.
    EXPECT_EQ(r->notas[1].cnpjCpf.size(), 14u);
    EXPECT_EQ(r->notas[1].cnpjCpf.substr(3, 1) + r->notas[1].cnpjCpf.substr(7, 1) +
                  r->notas[1].cnpjCpf.substr(11, 1),
              "..-");
    ASSERT_EQ(r->pedidos.size(), 2u); // bonus documents are not orders
    // Orders 201 (300.00) and 202 (40.00) make 340.00.
    EXPECT_EQ(r->totalPedidos.valor.toString(), "340.00");
    EXPECT_EQ(r->pedidos[0].cnpjCpf.size(), 14u);
    EXPECT_EQ(r->pedidos[1].cnpjCpf.size(), 18u);

    // Receipts: the boleto issuer and the count of the seller's boletos.
    ASSERT_EQ(r->recebimentos.size(), 4u);
    std::vector<std::string> emitentes;
    for (const auto& l : r->recebimentos)
        emitentes.push_back(l.emitente);
    EXPECT_THAT(emitentes, ElementsAre("Vendedor", "Central", "", ""));
    EXPECT_EQ(r->boletosVendedor, 1);
    EXPECT_EQ(r->totalRecebimentos.quantidade, 4);
    EXPECT_EQ(r->totalRecebimentos.valor.toString(), "1610.40");

    // 180.00 + 45.50 = 225.50, in two payment forms, -11 and -8.
    EXPECT_EQ(r->totalDespesas.quantidade, 2);
    EXPECT_EQ(r->totalDespesas.valor.toString(), "225.50");
    ASSERT_EQ(r->despesasPorForma.size(), 2u);
    ASSERT_EQ(r->clientesNovos.size(), 1u);
    EXPECT_EQ(r->clientesNovos[0].cnpjCpf, "98765432100"); // as stored
    // One occurrence with two reasons gives two lines.
    ASSERT_EQ(r->ocorrencias.size(), 2u);
    EXPECT_EQ(r->ocorrencias[0].dataHora, "03/03/2024 14:35");

    // Products: Remessa − Venda − Pedido − Bonificação − Pedido NF − Retorno.
    ASSERT_EQ(r->produtos.size(), 2u);
    const auto& p1 = r->produtos[0];
    EXPECT_EQ(p1.produto, produto(1));
    EXPECT_EQ(p1.remessa, db::Decimal::fromString("100"));
    EXPECT_EQ(p1.venda, db::Decimal::fromString("60"));
    EXPECT_EQ(p1.pedido, db::Decimal::fromString("10"));
    EXPECT_EQ(p1.bonificacao, db::Decimal::fromString("5"));
    EXPECT_EQ(p1.pedidoNf, db::Decimal{});
    EXPECT_EQ(p1.retorno, db::Decimal::fromString("20"));
    EXPECT_EQ(p1.saldo(), db::Decimal::fromString("5"));
    EXPECT_EQ(r->produtos[1].pedidoNf, db::Decimal::fromString("12.5"));
    EXPECT_EQ(r->produtos[1].saldo(), db::Decimal::fromString("17.5"));

    // As printed.
    const auto d = reports::documentoViagem(*r, momento(21, 9));
    const auto notas = secao(d, "NOTAS EMITIDAS");
    EXPECT_THAT(notas, Contains("Qtde Total:|3|Valor Total:|1.600,40"));
    EXPECT_THAT(secao(d, "Recebimentos das Vendas"),
                Contains("Qtde Total:|4|Valor Total:|1.610,40|Qtde Boletos Emitidos pelo Vendedor:|1"));
    EXPECT_THAT(secao(d, "RESUMO DAS OPERAÇÕES POR PRODUTO"),
                Contains(produto(1) + "|100,000|60,000|10,000|5,000|0,000|20,000|5,000"));
    EXPECT_THAT(secao(d, "RESUMO DA VIAGEM"), Contains(::testing::HasSubstr("Placa:|HMG-4521|UF|MG")));
    EXPECT_THAT(linhas(d.faixaTitulo), Contains("Período de 01/03/2024 a 20/03/2024"));
    EXPECT_FALSE(d.logo.empty());
    EXPECT_EQ(d.impressoEm, "21/03/2024 09:00:00");
}

// On the fourth alone there is invoice 103, and the two receipts of that day that have a document.
// The orders fall on the second and fifth, and the occurrence on the third.
TEST_F(TripReport, PeriodNarrowsTheDatedSections) {
    viagemCompleta();
    const auto r = reports::carregaRelatorioViagem(tx, 7, dia(4), dia(4));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->totalNotas.quantidade, 1);
    EXPECT_EQ(r->pedidos.size(), 0u);
    EXPECT_EQ(r->recebimentos.size(), 2u);
    EXPECT_EQ(r->ocorrencias.size(), 0u);
    // New customers and products are not limited by the period.
    EXPECT_EQ(r->clientesNovos.size(), 1u);
    EXPECT_EQ(r->produtos.size(), 2u);
}

// A trip with no end time and no rows still prints every section with its column header and a zero
// footer.
TEST_F(TripReport, TripWithoutDocumentsPrintsEmptySections) {
    w.viagem(3, 1, momento(1), db::Value());
    const auto r = reports::carregaRelatorioViagem(tx, 3, dia(1), dia(2));
    ASSERT_TRUE(r);
    const auto d = reports::documentoViagem(*r, momento(2));
    for (const char* s :
         {"NOTAS EMITIDAS", "PEDIDOS EMITIDOS", "Despesas de Viagem (pagamentos a confirmar)"}) {
        const auto l = secao(d, s);
        ASSERT_EQ(l.size(), 2u) << s; // column header and footer
        EXPECT_EQ(l[1], "Qtde Total:|0|Valor Total:|0,00") << s;
    }
    EXPECT_THAT(
        secao(d, "Recebimentos das Vendas"),
        ElementsAre(::testing::_, "Qtde Total:|0|Valor Total:|0,00|Qtde Boletos Emitidos pelo Vendedor:|0"));
    EXPECT_THAT(secao(d, "CLIENTES NOVOS"), ElementsAre(::testing::_, "Qtde Total:|0"));
    EXPECT_THAT(secao(d, "OCORRÊNCIAS REGISTRADAS"), ElementsAre(::testing::_, "Qtde Total:|0"));
    // The payment summaries print one empty line; the products one line of zeros.
    EXPECT_THAT(secao(d, "RESUMO DAS VENDAS POR FORMA DE PAGTO"), ElementsAre(::testing::_, "|"));
    EXPECT_THAT(secao(d, "RESUMO DAS OPERAÇÕES POR PRODUTO"),
                ElementsAre(::testing::_, "|0,000|0,000|0,000|0,000|0,000|0,000|0,000"));
}

// An unknown trip gives an empty result. Clearing the company logo leaves the document's logo
// empty instead of failing.
TEST_F(TripReport, MissingTripAndMissingLogo) {
    EXPECT_FALSE(reports::carregaRelatorioViagem(tx, 404, dia(1), dia(2)));
    w.viagem(3, 1, momento(1), db::Value());
    db::Statement(tx, "update tab_parametro set logo_empresa = null").execute();
    const auto r = reports::carregaRelatorioViagem(tx, 3, dia(1), dia(2));
    ASSERT_TRUE(r);
    EXPECT_TRUE(reports::documentoViagem(*r, momento(2)).logo.empty());
}

// With no end time the period runs to the given day; with one, only its date counts, so 23:00 on
// the 20th ends on the 20th.
TEST(TripPeriod, StartAndEndOrToday) {
    const db::Date hoje{2024, 5, 10};
    auto p = reports::periodoDaViagem(db::Value(momento(1)), db::Value(), hoje);
    EXPECT_EQ(p.de, dia(1));
    EXPECT_EQ(p.ate, hoje);
    p = reports::periodoDaViagem(db::Value(momento(1)), db::Value(momento(20, 23)), hoje);
    EXPECT_EQ(p.ate, dia(20));
    EXPECT_EQ(reports::rotuloPeriodo(dia(1), dia(20)), "Período de 01/03/2024 a 20/03/2024");
}

// Only a payment of type -2 has an issuer. Collection -1 means the seller and adds one to the
// count, and a null collection means the central. Any other collection, or a payment that is not
// -2 or is null, gives blank and no count.
TEST(ReceiptIssuer, BoletosOnly) {
    struct Caso {
        db::Value pagto, cobranca;
        const char* emitente;
        int boletos;
    } casos[] = {
        {-2, -1, "Vendedor", 1}, {-2, db::Value(), "Central", 0}, {-2, 3, "", 0},
        {-11, -1, "", 0},        {db::Value(), -1, "", 0},
    };
    for (const auto& c : casos) {
        int boletos = 0;
        EXPECT_EQ(reports::emitenteRecebimento(c.pagto, c.cobranca, boletos), c.emitente);
        EXPECT_EQ(boletos, c.boletos);
    }
}

} // namespace
#endif
