// The printed pages of the trip and commission reports read back from the PDF with the position of each
// word: totals under their columns, footers wide enough for their figures, no footer alone at a page's top.

#include "reports/commission_report.h"
#include "reports/trip_report.h"
#include "support/process.h"
#include "support/support.h"
#include "ui/support/report_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Palavra {
    double x0, y0, x1, y1;
    std::string texto;
};
using Linha = std::vector<Palavra>;
using Pagina = std::vector<Linha>;

// The words of each page in lines, top to bottom (pdftotext -bbox, points).
std::vector<Pagina> paginas(const reports::Documento& d, const std::string& pdf) {
    EXPECT_TRUE(ui::salvaPdf(d, pdf));
    const auto r = testsupport::runProcess({"/usr/bin/pdftotext", "-bbox", pdf, "-"});
    EXPECT_EQ(r.status, 0) << r.output;
    static const std::regex palavra(
        R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
    std::vector<std::vector<Palavra>> soltas; // each page's words as the file lists them
    std::istringstream in(r.output);
    std::string s;
    while (std::getline(in, s)) {
        if (s.find("<page ") != std::string::npos) soltas.emplace_back();
        std::smatch m;
        if (!soltas.empty() && std::regex_search(s, m, palavra))
            soltas.back().push_back(
                {std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4]), m[5]});
    }
    std::vector<Pagina> ps;
    for (auto& ws : soltas) {
        std::sort(ws.begin(), ws.end(), [](const Palavra& a, const Palavra& b) { return a.y0 < b.y0; });
        Pagina pg;
        for (const Palavra& p : ws) {
            if (pg.empty() || p.y0 - pg.back().front().y0 > 1.5) pg.emplace_back();
            pg.back().push_back(p);
        }
        for (Linha& l : pg)
            std::sort(l.begin(), l.end(), [](const Palavra& a, const Palavra& b) { return a.x0 < b.x0; });
        ps.push_back(std::move(pg));
    }
    return ps;
}

std::string texto(const Linha& l) {
    std::string r;
    for (const auto& p : l)
        r += (r.empty() ? "" : " ") + p.texto;
    return r;
}

// The word after the words `antes` on the line; null when they are not there.
const Palavra* depois(const Linha& l, const std::vector<std::string>& antes) {
    for (std::size_t i = 0; i + antes.size() < l.size(); ++i) {
        bool ok = true;
        for (std::size_t k = 0; k < antes.size() && ok; ++k)
            ok = l[i + k].texto == antes[k];
        if (ok) return &l[i + antes.size()];
    }
    return nullptr;
}

bool dinheiro(const std::string& t) {
    static const std::regex r(R"(-?\d{1,3}(\.\d{3})*,\d{2})");
    return std::regex_match(t, r);
}

// The right edge of the amounts on the nearest line above line `i` that has one.
std::optional<double> valorAcima(const Pagina& pg, std::size_t i) {
    while (i-- > 0)
        for (const auto& p : pg[i])
            if (dinheiro(p.texto)) return p.x1;
    return std::nullopt;
}

reports::RelatorioViagem viagem(int notas) {
    reports::RelatorioViagem r;
    r.par.nmEmpresa = "Distribuidora Águia D'Oeste Ltda";
    r.par.mascaraQuantidade = "#,##0.000";
    r.de = {2024, 3, 1};
    r.ate = {2024, 3, 20};
    for (int i = 0; i < notas; ++i) {
        r.notas.push_back({"02/03/2024", "1", std::to_string(100 + i), "5102", "Dinheiro",
                           "Bar do Zé D'Ávila", "12.345.678/0001-95", "Emitida", db::Decimal{123450, 2}, 3});
        r.totalNotas.quantidade++;
        r.totalNotas.valor = r.totalNotas.valor + db::Decimal{123450, 2};
    }
    r.pedidos.push_back({"03/03/2024", "PV", "7", "5101", "Boleto", "Mercearia São João", "123.456.789-09",
                         "Emitida", db::Decimal{98765432, 2}, 3});
    r.totalPedidos = {1, db::Decimal{98765432, 2}};
    r.recebimentos.push_back({"03/03/2024", "7", "20/03/2024", "Boleto", "Vendedor", "0001234", "341", "",
                              "Conta Movimento", db::Decimal{5000, 2}});
    r.totalRecebimentos = {1, db::Decimal{5000, 2}};
    r.despesas.push_back({"04/03/2024", "D1", "Combustível", "Dinheiro", db::Decimal{25050, 2}});
    r.totalDespesas = {1, db::Decimal{25050, 2}};
    return r;
}

struct RelatorioPdf : ::testing::Test {
    testsupport::TempDir dir;
    const db::Timestamp agora{{2024, 3, 21}, {10, 0, 0}};
};

TEST_F(RelatorioPdf, EachValorTotalStandsUnderItsColumn) {
    const auto ps = paginas(reports::documentoViagem(viagem(3), agora), dir.file("viagem.pdf"));
    int totais = 0;
    for (const Pagina& pg : ps)
        for (std::size_t i = 0; i < pg.size(); ++i)
            if (const Palavra* v = depois(pg[i], {"Valor", "Total:"})) {
                ++totais;
                const auto coluna = valorAcima(pg, i);
                ASSERT_TRUE(coluna) << texto(pg[i]);
                EXPECT_NEAR(v->x1, *coluna, 1.0) << texto(pg[i]);
                // The label stands clear of the count at its left.
                const Palavra* rotulo = v - 2;
                ASSERT_GT(rotulo, pg[i].data());
                EXPECT_GT(rotulo->x0 - (rotulo - 1)->x1, 2.0) << texto(pg[i]);
            }
    EXPECT_EQ(totais, 4); // invoices, orders, receipts, expenses
}

TEST_F(RelatorioPdf, CommissionFootersHoldMillionsBesideTheirLabels) {
    reports::RelatorioComissao r;
    r.nmEmpresa = "Distribuidora Águia D'Oeste Ltda";
    r.vendedor = "João D'Ávila";
    r.documento = "CPF:123.456.789-09";
    r.percentual = db::Decimal{300, 2};
    r.de = {2024, 3, 1};
    r.ate = {2024, 3, 20};
    r.vendas.push_back(
        {"02/03/2024", "1", "100", "5102", "Bar do Zé D'Ávila", "Dinheiro", db::Decimal{124064808, 2}});
    r.totalVendas = db::Decimal{124064808, 2};
    r.despesas.push_back({"04/03/2024", "D1", "Combustível", "Dinheiro", db::Decimal{100000000, 2}});
    r.totalDespesas = db::Decimal{100000000, 2};
    r.resultado = reports::calculaComissao(r.totalVendas, r.totalDespesas, r.percentual);
    const auto ps = paginas(reports::documentoComissao(r, agora), dir.file("comissao.pdf"));
    ASSERT_EQ(ps.size(), 1u);
    int achados = 0;
    for (std::size_t i = 0; i < ps[0].size(); ++i)
        for (const auto& [rotulo, valor] :
             {std::pair{"Vendas", "1.240.648,08"}, std::pair{"Despesas", "1.000.000,00"}}) {
            const Linha& l = ps[0][i];
            const Palavra* v = depois(l, {"Total", "das", rotulo});
            if (!v) continue;
            ++achados;
            EXPECT_EQ(v->texto, valor) << texto(l);
            EXPECT_GT(v->x0 - (v - 1)->x1, 2.0) << texto(l); // clear of the label
            const auto coluna = valorAcima(ps[0], i);
            ASSERT_TRUE(coluna);
            EXPECT_NEAR(v->x1, *coluna, 1.0) << texto(l);
        }
    EXPECT_EQ(achados, 2);
}

// However many rows a section has, its footer never opens a page alone: the last row goes with it.
TEST_F(RelatorioPdf, NoFooterAloneAtThePageTop) {
    int quebras = 0;
    for (int n = 20; n <= 34; ++n) {
        const auto ps = paginas(reports::documentoViagem(viagem(n), agora), dir.file("viagem.pdf"));
        for (std::size_t p = 1; p < ps.size(); ++p) {
            ASSERT_FALSE(ps[p].empty());
            const std::string primeira = texto(ps[p].front());
            EXPECT_NE(primeira.rfind("Qtde Total:", 0), 0u) << n << " notes, page " << p + 1;
            // A section going on over the break shows its column titles and at least one row above its
            // footer.
            for (std::size_t i = 0; i < ps[p].size(); ++i)
                if (texto(ps[p][i]).rfind("Qtde Total:", 0) == 0 && i > 0 &&
                    texto(ps[p][i - 1]).rfind("Emissão", 0) == 0)
                    ADD_FAILURE() << n << " notes: a footer under the column titles alone, page " << p + 1;
        }
        quebras += ps.size() > 1;
    }
    EXPECT_GT(quebras, 0);
}

} // namespace
