/*
 * Builds the seller commission report in three stages. verificaComissao refuses a period with
 * unfinished work. carregaRelatorioComissao reads the seller, sales and expenses into a
 * RelatorioComissao and computes totals and commission. documentoComissao lays that data out as
 * bands and cells of a Documento. The sales query is assembled at run time because its nature list
 * comes from the parameter row; the other queries are fixed text with named parameters.
 */
#include "reports/commission_report.h"

#include "reports/formats.h"
#include "reports/layout.h"
#include "reports/trip_report.h"

namespace reports {

namespace {

using A = Alinhamento;

// Pending means status 1, 2 or 6. The refusal's listing uses the same set, so its count and its
// list agree.
constexpr const char* kSqlVendasPendentes = " select count(*) from mov_nf_comercio a                  "
                                            " where                                                   "
                                            " a.id_vendedor = :vendedor"
                                            " and a.dt_emissao between :dataIni and :datafim         "
                                            " and a.id_st_nf in(1,2,6)                               ";

// Bound with full timestamps, so the pickers' time of day counts here. An update counts as open
// while its end time is empty.
constexpr const char* kSqlAtualizacaoPendente = " select count(*) from mov_atualiza_kit                   "
                                                " where                                                   "
                                                " id_vendedor = :vendedor"
                                                " and dh_atualiza_final is null                          "
                                                " and dh_atualiza_diaria between :dataIni and :datafim   ";

// A null PO_COMISSAO is read as a percentage of 0.00.
constexpr const char* kSqlVendedor =
    "select a.id_pessoa, a.cd_pessoa, a.nm_pesquisa, a.no_cnpj_cpf, a.tp_pessoa"
    ",a.po_comissao from cad_pessoa a"
    " where"
    " a.id_pessoa =:id";

// Only financial movements of type 3 are taken as the seller's expenses, listed by issue date.
constexpr const char* kSqlDespesas = "select a.dt_emissao,a.no_documento,a.DS_HISTORICO,a.vl_baixa,"
                                     " pag.ds_tp_pagto"
                                     " from mov_financeiro a"
                                     " left join FIX_TP_PAGTO  pag on pag.ID_TP_PAGTO = a.id_tp_pagto"
                                     " where"
                                     " a.dt_emissao between :datIni and :datFim"
                                     " and a.id_pessoa = :idVendedor"
                                     " and a.ID_TP_MOV_FINANC = 3"
                                     " order by a.dt_emissao";

// The five seller natures of the parameter row, as integers; a nature left empty is left out.
std::string naturezasComissao(const ParametrosRelatorio& p) {
    std::string lista;
    for (const auto& n : {p.natNf, p.natFora, p.natBonificacao, p.natPedidoNfe, p.natPedido}) {
        if (!n) continue;
        if (!lista.empty()) lista += ",";
        lista += std::to_string(*n);
    }
    // Example: natNf 5, natFora empty and natBonificacao 7 give "5,7". With all five empty the
    // list is "null", so the sales query's in (null) matches no sale.
    return lista.empty() ? "null" : lista;
}

// The list is pasted into the text rather than bound, because an in list cannot be one parameter;
// it holds only integers from the parameter row. Only sales in status 3 or 5 are read.
std::string sqlVendas(const std::string& naturezas) {
    return "select mc.dt_emissao, mc.DS_SERIE_NF, mc.NR_NOTA_FISCAL, nat.cd_interno, cli.nm_pesquisa,"
           " mc.vl_total_nf, pag.ds_tp_pagto"
           " from mov_nf_comercio mc"
           " left join FIX_TP_PAGTO pag on pag.ID_TP_PAGTO = mc.ID_TP_PAGTO"
           " inner join cad_pessoa cli on cli.id_pessoa = mc.id_destinatario_remetente"
           " inner join fix_st_nf sit on sit.id_st_nf = mc.id_st_nf"
           " inner join tab_nat_operacao nat on nat.id_nat_operacao = mc.id_nat_operacao"
           " where dt_emissao between :datIni and :datFim"
           " and mc.id_vendedor = :idVendedor"
           " and mc.id_st_nf in (3,5)"
           " and nat.id_nat_operacao in (" +
           naturezas + ") order by mc.dt_emissao, mc.nr_nota_fiscal";
}

db::Decimal dinheiro(const db::Statement& q, const char* campo) {
    // A null amount counts as 0.00, and every amount is rescaled to two places before it is added
    // to a total.
    return q.isNull(campo) ? db::Decimal{0, 2} : q.asDecimal(campo).rescaled(2);
}

} // namespace

std::optional<std::string> verificaComissao(db::Transaction& tx, std::optional<int> vendedor,
                                            const db::Timestamp& de, const db::Timestamp& ate) {
    // The checks run in order and stop at the first refusal: no seller, then pending sales, then
    // an open daily update.
    if (!vendedor) return std::string(kMsgInformeVendedor);
    // Bound as dates, so only the day of each picker counts for the sales check.
    const std::vector<std::pair<std::string, db::Value>> dias = {
        {"vendedor", *vendedor}, {"dataIni", de.date}, {"datafim", ate.date}};
    if (const std::int64_t pendentes = db::scalar(tx, kSqlVendasPendentes, dias).asInt(); pendentes > 0) {
        // The refusal names the first pending documents, so that the office knows what to finish first.
        std::string msg = std::string(kMsgVendasPendentes) + ": ";
        db::Statement q(tx,
                        "select first 3 a.ds_serie_nf, a.nr_nota_fiscal, a.dt_emissao from mov_nf_comercio a"
                        " where a.id_vendedor = :vendedor and a.dt_emissao between :dataIni and :datafim"
                        " and a.id_st_nf in (1,2,6) order by a.dt_emissao, a.nr_nota_fiscal");
        for (const auto& [nome, valor] : dias)
            q.set(nome, valor);
        q.open();
        int listados = 0;
        while (q.fetch()) {
            // Each entry reads "série A nº 10 de dd/mm/yyyy", and entries are joined by commas.
            msg += (listados++ ? ", " : "") + std::string("série ") + q.asText("DS_SERIE_NF") + " nº " +
                   q.asText("NR_NOTA_FISCAL") + " de " + q.asDate("DT_EMISSAO").toDmy();
        }
        // Example: 5 pending with 3 listed appends " e mais 2".
        if (pendentes > listados) msg += " e mais " + std::to_string(pendentes - listados);
        return msg;
    }
    const std::vector<std::pair<std::string, db::Value>> momentos = {
        {"vendedor", *vendedor}, {"dataIni", de}, {"datafim", ate}};
    if (db::scalar(tx, kSqlAtualizacaoPendente, momentos).asInt() > 0)
        return std::string(kMsgAtualizacaoPendente);
    return std::nullopt;
}

ResultadoComissao calculaComissao(const db::Decimal& totalVendas, const db::Decimal& totalDespesas,
                                  const db::Decimal& percentual) {
    ResultadoComissao r;
    // Both totals as their footers print them: rounded to cents.
    r.resultado = totalVendas.rescaled(2) - totalDespesas.rescaled(2);
    r.textoResultado = numero(r.resultado, kFmValor);
    // The test is strictly greater than zero. A result of exactly 0.00, or a loss, shows no
    // commission line and leaves comissao at 0.00 and textoComissao empty.
    r.mostraComissao = db::Decimal{0, 2} < r.resultado;
    if (r.mostraComissao) {
        // Example: a result of 7500.00 at 3.00 % gives the header's "(3,00 % ) = 225,00".
        r.comissao = reports::percentual(r.resultado, percentual);
        r.textoComissao = "(" + numero(percentual, kFmValor) + " % ) = " + numero(r.comissao, kFmValor);
    }
    return r;
}

std::optional<RelatorioComissao> carregaRelatorioComissao(db::Transaction& tx, int vendedor,
                                                          const db::Date& de, const db::Date& ate) {
    RelatorioComissao r;
    // Parameters are read first because they supply the company, the logo and the nature list for
    // the sales query.
    const ParametrosRelatorio par = leParametros(tx);
    r.nmEmpresa = par.nmEmpresa;
    r.logo = par.logo;
    r.de = de;
    r.ate = ate;
    {
        db::Statement q(tx, kSqlVendedor);
        q.set("id", vendedor);
        q.open();
        // An unknown seller ends the load here, before any sale or expense is read.
        if (!q.fetch()) return std::nullopt;
        r.vendedor = q.asText("NM_PESQUISA");
        r.documento = documentoVendedor(q.asText("NO_CNPJ_CPF"), q.asText("TP_PESSOA"));
        r.percentual = q.isNull("PO_COMISSAO") ? db::Decimal{0, 2} : q.asDecimal("PO_COMISSAO").rescaled(2);
    }
    {
        db::Statement q(tx, sqlVendas(naturezasComissao(par)));
        // Bound as dates, so the report covers whole days even when the check used times.
        q.set("datIni", de).set("datFim", ate).set("idVendedor", vendedor);
        q.open();
        while (q.fetch()) {
            VendaComissao v{data(q.field("DT_EMISSAO")), q.asText("DS_SERIE_NF"), q.asText("NR_NOTA_FISCAL"),
                            q.asText("CD_INTERNO"),      q.asText("NM_PESQUISA"), q.asText("DS_TP_PAGTO"),
                            dinheiro(q, "VL_TOTAL_NF")};
            // Totals are summed from the rescaled row amounts, so each equals the sum of its
            // printed rows.
            r.totalVendas = r.totalVendas + v.valor;
            r.vendas.push_back(std::move(v));
        }
    }
    {
        db::Statement q(tx, kSqlDespesas);
        q.set("datIni", de).set("datFim", ate).set("idVendedor", vendedor);
        q.open();
        while (q.fetch()) {
            DespesaComissao d{data(q.field("DT_EMISSAO")), q.asText("NO_DOCUMENTO"), q.asText("DS_HISTORICO"),
                              q.asText("DS_TP_PAGTO"), dinheiro(q, "VL_BAIXA")};
            r.totalDespesas = r.totalDespesas + d.valor;
            r.despesas.push_back(std::move(d));
        }
    }
    // A null percentage was read as 0.00, so a positive result still shows the commission line.
    r.resultado = calculaComissao(r.totalVendas, r.totalDespesas, r.percentual);
    return r;
}

Documento documentoComissao(const RelatorioComissao& r, const db::Timestamp& agora) {
    Documento d;
    d.titulo = "Relatório Comissão Vendedor";
    d.logo = r.logo;
    d.empresa = r.nmEmpresa;
    d.impressoEm = agora.toDmyHms();
    {
        Montador h(d.cabecalhoPagina);
        Faixa t;
        // The title band is built by hand because it needs the logo flag and its own height of 9.
        t.tipo = TipoFaixa::Titulo;
        t.altura = 9;
        t.logo = true;
        t.celulas.push_back({"Comissão dos Vendedores", 0, 200, A::Esquerda, true, 14});
        d.cabecalhoPagina.push_back(t);
        h.linha(Montador::rotulo(0, "Vendedor:", 20, r.vendedor, 150));
        h.linha(Montador::rotulo(0, "Período:", 20, rotuloPeriodo(r.de, r.ate), 150));
        h.espaco(3);
    }
    Montador m(d.corpo);
    m.cabecalho("Vendas do Período");
    // The widths add up to 277, as in the expense table. Valor Total runs from 80 to 108, and the
    // footer's total cell (66 + 42) ends at the same point.
    m.colunas({{"Emissão", 22},
               {"Série", 14},
               {"Documento", 24},
               {"Operação ", 20},
               {"Valor Total", 28, A::Direita},
               {"Forma de Pagto", 50},
               {"Cliente ", 119}});
    for (const auto& v : r.vendas)
        m.detalhe({v.emissao, v.serie, v.documento, v.operacao, numero(v.valor, kFmValor), v.formaPagto,
                   v.cliente});
    // Each total ends under its column and has room for hundreds of millions beside its label.
    m.rodape({{"Total das Vendas", 30, 36, A::Esquerda, true},
              {numero(r.totalVendas, kFmValor), 66, 42, A::Direita, true}});
    m.espaco(4);

    m.cabecalho("Despesas no Período");
    // Valor runs from 60 to 88, matching the footer's total cell at 46 + 42.
    m.colunas({{"Emissão", 22},
               {"Documento", 38},
               {"Valor", 28, A::Direita},
               {"Forma de Pagto", 50},
               {"Histórico ", 139}});
    for (const auto& e : r.despesas)
        m.detalhe({e.emissao, e.documento, numero(e.valor, kFmValor), e.formaPagto, e.historico});
    m.rodape({{"Total das Despesas", 10, 36, A::Esquerda, true},
              {numero(r.totalDespesas, kFmValor), 46, 42, A::Direita, true}});
    m.espaco(4);

    // The result lines use their own positions: label at 20, and a value cell ending at 110.
    m.linha({{"Resultado do Período", 20, 50, A::Esquerda, true, 9},
             {r.resultado.textoResultado, 70, 40, A::Direita, false, 9}},
            TipoFaixa::Texto, 5.5);
    // Printed only when calculaComissao found a positive result.
    if (r.resultado.mostraComissao)
        m.linha({{"Valor da Comissão", 20, 50, A::Esquerda, true, 9},
                 {r.resultado.textoComissao, 70, 40, A::Direita, false, 9}},
                TipoFaixa::Texto, 5.5);

    // Closing block.
    m.espaco(12);
    // The issue date is the day part of agora, the same moment printed as impressoEm.
    m.linha(Montador::rotulo(0, "Emissão", 16, agora.date.toDmy(), 40));
    m.espaco(14);
    // An empty cell of type Assinatura at x 150, 100 wide. The seller's name and document are
    // centred in the same span beneath it.
    m.linha({{"", 150, 100}}, TipoFaixa::Assinatura, 1);
    m.linha({{r.vendedor, 150, 100, A::Centro}});
    m.linha({{r.documento, 150, 100, A::Centro}});
    return d;
}

} // namespace reports
