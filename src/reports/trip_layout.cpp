// The bands of the trip report: title, trip summary and the nine sections.
#include "reports/formats.h"
#include "reports/layout.h"
#include "reports/trip_report.h"

namespace reports {

namespace {

using A = Alinhamento;

// Joins groups of cells, such as several rotulo pairs, into one band's cells in the order given.
std::vector<Celula> junta(std::initializer_list<std::vector<Celula>> partes) {
    std::vector<Celula> r;
    for (const auto& p : partes)
        r.insert(r.end(), p.begin(), p.end());
    return r;
}

const std::vector<Coluna>& colunasDocumentos() {
    // The widths add up to 277, the usable page width; the same list serves both the invoice
    // section and the order section.
    static const std::vector<Coluna> c = {{"Emissão", 20},
                                          {"Série", 12},
                                          {"Documento", 20},
                                          {"Operação ", 18},
                                          {"Valor Total", 24, A::Direita},
                                          {"Forma de Pagto", 36},
                                          {"Cliente ", 64},
                                          {"CNPJ/CPF", 38},
                                          {"Situação ", 45}};
    return c;
}

// The right edge of column `indice` of a section, from the left margin.
double direitaDaColuna(const std::vector<Coluna>& colunas, std::size_t indice) {
    double x = 0;
    // Sums the widths up to and including `indice`, and an index past the end gives the total
    // width. For the document columns, index 4 gives 20+12+20+18+24 = 94.
    for (std::size_t i = 0; i <= indice && i < colunas.size(); ++i)
        x += colunas[i].largura;
    return x;
}

// "Qtde Total:" at the left; "Valor Total:" with its sum under the amounts, whose column ends at
// `direitaValor` (0: no sum).
std::vector<Celula> totais(const TotaisSecao& t, double direitaValor = 0) {
    auto r = Montador::rotulo(0, "Qtde Total:", 22, std::to_string(t.quantidade), 16, A::Direita);
    if (direitaValor > 0) {
        // The label right-aligned against the sum, clear of the count at its left.
        constexpr double larguraValor = 26, larguraRotulo = 22;
        // With direitaValor 94, the sum covers 68..94 and its label 46..68, clear of the count
        // value, which ends at 38.
        const double x = direitaValor - larguraValor;
        r.push_back(Celula{"Valor Total:", x - larguraRotulo, larguraRotulo, A::Direita, true, 8});
        r.push_back(Celula{numero(t.valor, kFmValor), x, larguraValor, A::Direita, false, 8});
    }
    return r;
}

void secaoDocumentos(Montador& m, const char* titulo, const std::vector<LinhaDocumento>& linhas,
                     const TotaisSecao& total) {
    m.cabecalho(titulo);
    // The titles come first, so each detail row records this header for page breaks.
    m.colunas(colunasDocumentos());
    for (const auto& l : linhas)
        m.detalhe({l.emissao, l.serie, l.documento, l.operacao, numero(l.valor, kFmValor), l.formaPagto,
                   l.cliente, l.cnpjCpf, l.situacao});
    // Column 4 is "Valor Total", so the sum lines up under the amounts.
    m.rodape(totais(total, direitaDaColuna(colunasDocumentos(), 4)));
    m.espaco(3);
}

void secaoFormas(Montador& m, const char* titulo, const std::vector<LinhaForma>& linhas) {
    m.cabecalho(titulo);
    m.colunas({{"Forma de Pagto", 60}, {"Total", 30, A::Direita}});
    // An empty list still gets one blank row under the titles. No footer follows, and espaco ends
    // the section's header.
    if (linhas.empty()) m.detalhe({"", ""});
    for (const auto& l : linhas)
        m.detalhe({l.forma, numero(l.total, kFmValor)});
    m.espaco(3);
}

} // namespace

Documento documentoViagem(const RelatorioViagem& r, const db::Timestamp& agora) {
    Documento d;
    d.titulo = "Relatório de Viagem";
    // The logo bytes and the company name come from the parameters, so they are empty when the
    // parameters table has no row.
    d.logo = r.par.logo;
    d.empresa = r.par.nmEmpresa;
    d.impressoEm = agora.toDmyHms();
    // Trip columns are looked up by their upper-case names, as the loader stores them; a missing
    // or null column prints empty.
    auto v = [&](const char* c) { return r.valor(c); };
    auto fmt = [&](const char* c, const char* pattern) {
        auto it = r.viagem.find(c);
        // A missing column becomes a null value, which numero prints as zero through the pattern.
        return numero(it == r.viagem.end() ? db::Value() : it->second, pattern);
    };
    auto quando = [&](const char* c) {
        auto it = r.viagem.find(c);
        // A missing column becomes a null value, which dataHora prints as nothing.
        return dataHora(it == r.viagem.end() ? db::Value() : it->second);
    };

    // Title band (first page).
    {
        // This Montador shares d.faixaTitulo with the title band pushed by hand below. The
        // hand-built band goes in first because it needs the logo flag and a 14-point cell, which
        // no Montador method sets.
        Montador t(d.faixaTitulo);
        Faixa titulo;
        titulo.tipo = TipoFaixa::Titulo;
        titulo.altura = 9;
        titulo.logo = true;
        titulo.celulas.push_back({"Relatório de Viagem", 0, 200, A::Esquerda, true, 14});
        d.faixaTitulo.push_back(titulo);
        t.linha(junta({Montador::rotulo(0, "Nossa Empresa:", 26, v("EMPRESA"), 100),
                       Montador::rotulo(130, "Nº kit:", 14, v("NO_KIT"), 20)}));
        t.linha(junta({Montador::rotulo(0, "Vendedor:", 26, v("VENDEDOR"), 100),
                       Montador::rotulo(130, "Região:", 14, v("NM_REGIAO_VENDA"), 70)}));
        // The printed period is the one passed to the loader, not one read from the trip row.
        t.linha({Celula{rotuloPeriodo(r.de, r.ate), 0, 120, A::Esquerda, true, 9}});
        t.espaco(2);
    }

    Montador m(d.corpo);
    // Trip summary.
    m.cabecalho("RESUMO DA VIAGEM");
    // Labels start at 0, 115 and 200 on every summary row. Each label width plus value width stays
    // short of the next start: 0+34+76 = 110 and 115+18+62 = 195.
    m.linha(junta({Montador::rotulo(0, "Nossa Empresa:", 34, v("EMPRESA"), 76),
                   Montador::rotulo(115, "Vendedor:", 18, v("VENDEDOR"), 62),
                   Montador::rotulo(200, "Ajudante:", 18, v("AJUDANTE"), 59)}));
    m.linha(junta({Montador::rotulo(0, "Região:", 34, v("NM_REGIAO_VENDA"), 76),
                   Montador::rotulo(115, "Placa:", 18, v("PLACA"), 22),
                   Montador::rotulo(157, "UF", 6, v("DS_UF_PLACA"), 10),
                   Montador::rotulo(175, "Nº kit:", 12, v("NO_KIT"), 10),
                   Montador::rotulo(200, "Nº viagem:", 20, v("ID_ATUALIZA_KIT"), 20)}));
    // The km values use kFmKm and are right-aligned in their 20 mm value cells.
    m.linha(junta({Montador::rotulo(0, "km Inicial", 34, fmt("VL_KM_INICIAL", kFmKm), 20, A::Direita),
                   Montador::rotulo(115, "km Final", 18, fmt("VL_KM_FINAL", kFmKm), 20, A::Direita)}));
    // One bold cell opens the row; junta takes it as a one-cell group beside the rotulo pairs.
    m.linha(junta(
        {{Celula{"Peso (kg)", 0, 34, A::Esquerda, true}},
         Montador::rotulo(36, "Saída :", 16, fmt("VL_PESO_SAIDA", kFmPeso), 20, A::Direita),
         Montador::rotulo(78, "Pressão:", 16, fmt("VL_PESO_PRESSAO", kFmPeso), 20, A::Direita),
         Montador::rotulo(120, "Carregamento:", 28, fmt("VL_PESO_CARREGAMENTO", kFmPeso), 16, A::Direita),
         Montador::rotulo(170, "Retorno:", 16, fmt("VL_PESO_RETORNO", kFmPeso), 20, A::Direita)}));
    m.linha(
        junta({{Celula{"Nitrogênio (Litros)", 0, 34, A::Esquerda, true}},
               Montador::rotulo(36, "Saída:", 16, fmt("QT_SAIDA_NITRO", "#,##0.000"), 20, A::Direita),
               Montador::rotulo(78, "Carga:", 16, fmt("QT_CARGA_NITRO", "#,##0.000"), 20, A::Direita),
               Montador::rotulo(120, "Retorno:", 28, fmt("QT_RETORNO_NITRO", "#,##0.000"), 16, A::Direita)}));
    // These go through dataHora, so a column holding only a date prints without a time.
    m.linha(junta({{Celula{"Atualização", 0, 34, A::Esquerda, true}},
                   Montador::rotulo(36, "Inicial:", 16, quando("DH_ATUALIZA_INICIAL"), 36),
                   Montador::rotulo(92, "Diária", 14, quando("DH_ATUALIZA_DIARIA"), 36),
                   Montador::rotulo(146, "Final", 12, quando("DH_ATUALIZA_FINAL"), 36)}));
    m.espaco(3);

    // Invoices come first, then orders, each with its own totals.
    secaoDocumentos(m, "NOTAS EMITIDAS", r.notas, r.totalNotas);
    secaoDocumentos(m, "PEDIDOS EMITIDOS", r.pedidos, r.totalPedidos);
    secaoFormas(m, "RESUMO DAS VENDAS POR FORMA DE PAGTO", r.vendasPorForma);

    m.cabecalho("Recebimentos das Vendas");
    // These widths also add up to 277. Index 3 below is "Valor", whose right edge is 20+22+20+24 =
    // 86.
    const std::vector<Coluna> colunasRecebimentos = {
        {"Emissão", 20},        {"Documento", 22},     {"Vencto", 20},       {"Valor", 24, A::Direita},
        {"Forma de Pagto", 36}, {"Emitente", 20},      {"Nosso Número", 40}, {"Banco ", 14},
        {"Nº Cheque", 22},      {"Conta Corrente", 59}};
    m.colunas(colunasRecebimentos);
    for (const auto& l : r.recebimentos)
        m.detalhe({l.emissao, l.documento, l.vencto, numero(l.valor, kFmValor), l.formaPagto, l.emitente,
                   l.nossoNumero, l.banco, l.cheque, l.conta});
    {
        // The sum sits at 60..86 and its label at 38..60, right after the count value, which ends
        // at 38. The boleto count joins the same footer band at x 130.
        auto c = totais(r.totalRecebimentos, direitaDaColuna(colunasRecebimentos, 3));
        auto b = Montador::rotulo(130, "Qtde Boletos Emitidos pelo Vendedor:", 62,
                                  std::to_string(r.boletosVendedor), 14, A::Direita);
        c.insert(c.end(), b.begin(), b.end());
        m.rodape(std::move(c));
    }
    m.espaco(3);

    m.cabecalho("Despesas de Viagem (pagamentos a confirmar)");
    // Column 3, "Valor", ends at 20+22+70+24 = 136, so the sum covers 110..136.
    const std::vector<Coluna> colunasDespesas = {{"Emissão", 20},
                                                 {"Documento", 22},
                                                 {"Motivo", 70},
                                                 {"Valor", 24, A::Direita},
                                                 {"Forma de Pagto", 50}};
    m.colunas(colunasDespesas);
    for (const auto& l : r.despesas)
        m.detalhe({l.emissao, l.documento, l.motivo, numero(l.valor, kFmValor), l.formaPagto});
    m.rodape(totais(r.totalDespesas, direitaDaColuna(colunasDespesas, 3)));
    m.espaco(3);
    secaoFormas(m, "Resumo das Despesas por Forma da Pagto", r.despesasPorForma);

    m.cabecalho("CLIENTES NOVOS");
    m.colunas({{"Nome do Cliente", 70},
               {"CNPJ/CPF", 34},
               {"Cidade", 50},
               {"UF", 10},
               {"Pessoa de Contato", 60},
               {"Telefone", 53}});
    for (const auto& l : r.clientesNovos)
        m.detalhe({l.nome, l.cnpjCpf, l.cidade, l.uf, l.contato, l.telefone});
    // No value column is passed here, so only the count prints.
    m.rodape(totais({r.totalClientesNovos, {}}));
    m.espaco(3);

    m.cabecalho("OCORRÊNCIAS REGISTRADAS");
    m.colunas({{"Data/Hora", 30}, {"Nome do Cliente", 90}, {"Motivo da Ocorrência", 157}});
    for (const auto& l : r.ocorrencias)
        m.detalhe({l.dataHora, l.cliente, l.motivo});
    m.rodape(totais({r.totalOcorrencias, {}}));
    m.espaco(3);

    m.cabecalho("RESUMO DAS OPERAÇÕES POR PRODUTO");
    m.colunas({{"Produto", 95},
               {"Remessa", 26, A::Direita},
               {"Venda", 26, A::Direita},
               {"Pedido", 26, A::Direita},
               {"Bonificação", 26, A::Direita},
               {"Pedido NF", 26, A::Direita},
               {"Retorno", 26, A::Direita},
               {"Saldo", 26, A::Direita}});
    // Product quantities use the mask from the parameters instead of a fixed pattern.
    const std::string& mq = r.par.mascaraQuantidade;
    if (r.produtos.empty()) {
        // With no products, one row of zeros keeps the section from being empty.
        const std::string zero = numero(db::Decimal{}, mq);
        m.detalhe({"", zero, zero, zero, zero, zero, zero, zero});
    }
    for (const auto& p : r.produtos)
        m.detalhe({p.produto, numero(p.remessa, mq), numero(p.venda, mq), numero(p.pedido, mq),
                   numero(p.bonificacao, mq), numero(p.pedidoNf, mq), numero(p.retorno, mq),
                   numero(p.saldo(), mq)});
    return d;
}

} // namespace reports
