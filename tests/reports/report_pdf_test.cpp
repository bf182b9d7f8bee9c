// The PDF of each report written by the command line front end, read back as text: headings, totals and
// the page footer on every page.

#include "reports/trip_fixture.h"
#include "support/process.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#if defined(CORVANA_HAVE_ERP) && defined(CORVANA_CLI)
namespace {

using namespace reports_test;
using ::testing::HasSubstr;
using ::testing::Not;

// Runs the command line program against a fresh demo copy and reads the PDFs it writes back as
// text.
struct ReportPdf : ::testing::Test {
    // Each test gets its own copy of the demo, so rows written in one test never reach another.
    testsupport::DemoEnv demo;

    // Puts the program path and the copy's settings file before the report arguments; the login
    // goes in through the environment.
    testsupport::ProcessResult corvana(const std::vector<std::string>& args) {
        std::vector<std::string> argv = {CORVANA_CLI, "--ini", demo.settingsFile()};
        argv.insert(argv.end(), args.begin(), args.end());
        return testsupport::runProcess(argv, {"CORVANA_USUARIO=admin", "CORVANA_SENHA=corvana"});
    }
    // The pages of a PDF as text.
    std::vector<std::string> paginas(const std::string& pdf) {
        // -layout keeps a band's cells on one line so they can be matched as a phrase, and "-"
        // sends the text to standard output.
        const auto r = testsupport::runProcess({"/usr/bin/pdftotext", "-layout", pdf, "-"});
        EXPECT_EQ(r.status, 0) << r.output;
        std::vector<std::string> p;
        std::size_t from = 0;
        // Each page ends in a form feed, so splitting on it gives one entry per page; any text
        // after the last form feed is dropped.
        for (std::size_t ff; (ff = r.output.find('\f', from)) != std::string::npos; from = ff + 1)
            p.push_back(r.output.substr(from, ff - from));
        return p;
    }
    // Writes through a connection of its own and commits, because the program opens the database
    // separately and sees only committed rows.
    void escreve(const std::function<void(db::Transaction&, TripWriter&)>& f) {
        db::Connection c = demo.connectCentral();
        db::Transaction tx(c);
        TripWriter w(tx);
        f(tx, w);
        tx.commit();
    }
};

TEST_F(ReportPdf, TripReport) {
    escreve([](db::Transaction& tx, TripWriter& w) {
        escreveViagemCompleta(tx, w);
        // Enough invoices for the section to go on over a page break.
        for (int i = 0; i < 45; ++i)
            w.documento(7, kNatNf, 300 + i, dia(10), "10.00", 3, i % 2 ? kClienteJ : kClienteF);
    });
    const std::string pdf = demo.root() + "/viagem.pdf";
    const auto r = corvana({"trip-report", "--viagem", "7", "--pdf", pdf});
    ASSERT_EQ(r.status, 0) << r.output;
    const auto p = paginas(pdf);
    // The 45 extra invoices push the invoice section past the first page, so a second page must
    // exist for the continuation checks.
    ASSERT_GE(p.size(), 2u);
    EXPECT_THAT(p[0], HasSubstr("Relatório de Viagem"));
    EXPECT_THAT(p[0], HasSubstr("Período de 01/03/2024 a 20/03/2024"));
    EXPECT_THAT(p[0], HasSubstr("RESUMO DA VIAGEM"));
    EXPECT_THAT(p[0], HasSubstr("HMG-4521"));
    EXPECT_THAT(p[0], HasSubstr("NOTAS EMITIDAS"));
    // The title band is on the first page only; the column titles come again where the rows go on.
    EXPECT_THAT(p[1], Not(HasSubstr("Relatório de Viagem")));
    // "Emissão" is a column title of the invoice section, repeated above the rows that carry on
    // from the first page.
    EXPECT_THAT(p[1], HasSubstr("Emissão"));
    std::string tudo;
    // The footer on every page holds its page number, the program name, the company and the print
    // date. The pages are joined so that each section can be found wherever it falls.
    for (std::size_t i = 0; i < p.size(); ++i) {
        EXPECT_THAT(p[i], HasSubstr("Página " + std::to_string(i + 1))) << i;
        EXPECT_THAT(p[i], HasSubstr("Corvana Central")) << i;
        EXPECT_THAT(p[i], HasSubstr("Distribuidora Águia D'Oeste Ltda")) << i;
        EXPECT_THAT(p[i], HasSubstr("Data:")) << i;
        tudo += p[i];
    }
    for (const char* t :
         {"PEDIDOS EMITIDOS", "RESUMO DAS VENDAS POR FORMA DE PAGTO", "Recebimentos das Vendas",
          "Despesas de Viagem (pagamentos a confirmar)", "Resumo das Despesas por Forma da Pagto",
          "CLIENTES NOVOS", "OCORRÊNCIAS REGISTRADAS", "RESUMO DAS OPERAÇÕES POR PRODUTO", "2.050,40",
          "1.610,40", "Qtde Boletos Emitidos pelo Vendedor:", "Vendedor", "Central", "Bar do Zé D'Ávila",
          "100,000", "5,000"})
        EXPECT_THAT(tudo, HasSubstr(t)) << t;

    // A period given on the command line; a trip that does not exist; bad arguments.
    ASSERT_EQ(
        corvana({"trip-report", "--viagem", "7", "--de", "04/03/2024", "--ate", "04/03/2024", "--pdf", pdf})
            .status,
        0);
    // "--de" and "--ate" replace the trip's own period in the title band.
    EXPECT_THAT(paginas(pdf)[0], HasSubstr("Período de 04/03/2024 a 04/03/2024"));
    // A trip that is not found exits with status 1 and a message. An unparsable trip key, or a
    // start date given without an end, exits with status 2.
    const auto nada = corvana({"trip-report", "--viagem", "404", "--pdf", pdf});
    EXPECT_EQ(nada.status, 1);
    EXPECT_THAT(nada.output, HasSubstr("Viagem não encontrada"));
    EXPECT_EQ(corvana({"trip-report", "--viagem", "7x", "--pdf", pdf}).status, 2);
    EXPECT_EQ(corvana({"trip-report", "--viagem", "7", "--de", "04/03/2024", "--pdf", pdf}).status, 2);
}

// Sales of 6000.00 and 4000.00 give 10.000,00, and less the 2500.00 expense give 7.500,00; 3 % of
// that is 225,00.
TEST_F(ReportPdf, CommissionReport) {
    escreve([](db::Transaction&, TripWriter& w) {
        w.documento(1, kNatNf, 1, dia(2), "6000.00", 3);
        w.documento(1, kNatPedido, 2, dia(3), "4000.00", 3);
        // Kind 3 is an expense, charged to seller 10, the one the report is asked for.
        w.financeiro(1, 3, dia(3), "2500.00", -11, db::Value(), db::Value(), kVendedor, "D1");
    });
    const std::string pdf = demo.root() + "/comissao.pdf";
    const auto r = corvana(
        {"commission-report", "--vendedor", "10", "--de", "01/03/2024", "--ate", "20/03/2024", "--pdf", pdf});
    ASSERT_EQ(r.status, 0) << r.output;
    const auto p = paginas(pdf);
    ASSERT_EQ(p.size(), 1u);
    for (const char* t :
         {"Comissão dos Vendedores", "Vendedor:", "João D'Ávila", "Período de 01/03/2024 a 20/03/2024",
          "Vendas do Período", "Despesas no Período", "Total das Vendas", "10.000,00", "Total das Despesas",
          "2.500,00", "Resultado do Período", "7.500,00", "Valor da Comissão", "(3,00 % ) = 225,00",
          "CPF:", "Página 1", "Corvana Central"})
        EXPECT_THAT(p[0], HasSubstr(t)) << t;

    // A pending sale in the period refuses the report.
    escreve([](db::Transaction&, TripWriter& w) { w.documento(1, kNatNf, 3, dia(4), "1.00", 1); });
    // The document written at situation 1 on the fourth counts as pending. The report refuses with
    // status 1 and names its series, number and date.
    const auto recusa = corvana(
        {"commission-report", "--vendedor", "10", "--de", "01/03/2024", "--ate", "20/03/2024", "--pdf", pdf});
    EXPECT_EQ(recusa.status, 1);
    EXPECT_THAT(recusa.output,
                HasSubstr("Existem operações de venda pendentes neste período: série 1 nº 3 de 04/03/2024"));
}

} // namespace
#endif
