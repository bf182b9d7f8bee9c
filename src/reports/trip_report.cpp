/*
 * Reads everything the trip report prints within one transaction: the parameters, the trip row,
 * then one query per section. Each query is bound to the trip id and, where its SQL names them, to
 * the period dates. Each section's lines are formatted as text while fetching, and counts and sums
 * are kept alongside, so the layout only copies them out. Product quantities come from one grouped
 * query and are split into balances by the natures named in the parameters. A trip that the trip
 * query does not return ends the load with no report.
 */
#include "reports/trip_report.h"

#include "reports/formats.h"

#include <cctype>
#include <map>
#include <optional>

namespace reports {

namespace {

constexpr const char* kSqlParametros = "select a.* from TAB_PARAMETRO a";

// The inner joins need a seller, a company and a region for the trip to be found at all, while the
// helper is optional. The plate comes back dashed: the first three characters, then up to five
// more.
constexpr const char* kSqlViagem =
    "select atl.*, vend.nm_pesquisa as vendedor, ajud.nm_pesquisa as ajudante, reg.nm_regiao_venda,"
    " emp.nm_pesquisa as empresa,"
    " substring(atl.ds_placa_veiculo from 1 for 3) || '-' || substring(atl.ds_placa_veiculo from 4 for 5)"
    " as placa"
    " from mov_atualiza_kit atl"
    " inner join cad_pessoa vend on vend.id_pessoa = atl.id_vendedor"
    " inner join cad_pessoa emp on emp.id_pessoa = atl.id_empresa"
    " left join cad_pessoa ajud on ajud.id_pessoa = atl.id_ajudante"
    " inner join tab_regiao_venda reg on reg.id_regiao_venda = atl.id_regiao_venda"
    " where atl.id_atualiza_kit = :id";

// Invoices and orders differ in the fiscal model of their nature and in the two natures they take.
std::string sqlDocumentos(bool notas) {
    // The two halves differ only in the fiscal-model test and the nature parameters. An unset
    // nature is bound as null, and "= null" matches no row in SQL.
    return std::string(
               "select mc.dt_emissao, mc.DS_SERIE_NF, mc.NR_NOTA_FISCAL, nat.cd_interno, mc.VL_TOTAL_NF,"
               " pag.ds_tp_pagto, cli.no_cnpj_cpf, cli.nm_pesquisa, sit.nm_st_nf, mc.id_st_nf,"
               " cli.tp_pessoa"
               " from mov_nf_comercio mc"
               " inner join cad_pessoa cli on cli.id_pessoa = mc.id_destinatario_remetente"
               " inner join fix_st_nf sit on sit.id_st_nf = mc.id_st_nf"
               " inner join tab_nat_operacao nat on nat.id_nat_operacao = mc.id_nat_operacao"
               " left join FIX_TP_PAGTO pag on pag.ID_TP_PAGTO = mc.ID_TP_PAGTO"
               " where mc.id_atualiza_kit = :id") +
           (notas ? " and nat.id_modelo_doc_fiscal is not null"
                    " and mc.dt_emissao between :datIni and :datFim"
                    " and (nat.id_nat_operacao = :idNatFora or nat.id_nat_operacao = :idNatDentro)"
                  : " and nat.id_modelo_doc_fiscal is null"
                    " and mc.dt_emissao between :datIni and :datFim"
                    " and (nat.id_nat_operacao = :IdNat_pedido or nat.id_nat_operacao = :IdNatPedidoNfe)") +
           " order by mc.dt_emissao, mc.nr_nota_fiscal";
}

// Only documents with id_st_nf 3 are summed here, while the invoice and order lists take every
// status.
constexpr const char* kSqlVendasPorForma =
    "select p.ds_tp_pagto, sum(a.vl_total_nf) as total from mov_nf_comercio a"
    " left join fix_tp_pagto p on p.id_tp_pagto = a.id_tp_pagto"
    " where a.id_atualiza_kit = :id and a.id_st_nf = 3 and a.dt_emissao between :datIni and :datFim"
    " group by 1";

// Takes movement type 2 linked to an invoice; the left joins keep a receipt that has no payment
// type or no account.
constexpr const char* kSqlRecebimentos =
    "select a.dt_emissao, a.no_documento, a.vl_baixa, a.dt_vencto, a.dt_baixa, a.no_cheque, p.ds_tp_pagto,"
    " a.NO_DOC_COBRANCA, a.CD_EDI_BANCO, c.nm_conta, a.id_tp_cobranca, a.id_tp_pagto"
    " from mov_financeiro a"
    " left join fix_tp_pagto p on p.id_tp_pagto = a.id_tp_pagto"
    " left join cad_conta c on c.id_conta = a.id_conta"
    " where a.id_atualiza_kit = :id and a.id_tp_mov_financ in (2)"
    " and a.dt_emissao between :datIni and :datFim and a.id_nf_comercio is not null"
    " order by a.dt_emissao";

// The inner join drops any expense that has no financial reason row.
constexpr const char* kSqlDespesas =
    "select a.dt_emissao, a.no_documento, a.vl_baixa, p.ds_tp_pagto, mot.ds_motivo_financ"
    " from mov_financeiro a"
    " left join fix_tp_pagto p on p.id_tp_pagto = a.id_tp_pagto"
    " inner join tab_motivo_financ mot on mot.id_motivo_financ = a.id_motivo_financ"
    " where a.id_atualiza_kit = :id and a.id_tp_mov_financ in (3)"
    " and a.dt_emissao between :datIni and :datFim"
    " order by a.dt_emissao";

constexpr const char* kSqlDespesasPorForma =
    "select p.ds_tp_pagto, sum(a.vl_baixa) as total from mov_financeiro a"
    " left join fix_tp_pagto p on p.id_tp_pagto = a.id_tp_pagto"
    " where a.id_atualiza_kit = :id and a.id_tp_mov_financ in (3)"
    " and a.dt_emissao between :datIni and :datFim"
    " group by 1";

// Queries of one trip start from the trip's rows, whatever the index statistics say (an index created
// while the column was still empty, or never recomputed, makes the optimizer read every address or every
// item of the database instead): "+ 0" keeps the other tables from being read first.
constexpr const char* kSqlClientesNovos =
    "select a.nm_pesquisa, a.NO_CNPJ_CPF, cid.nm_cidade, cid.sg_estado, cont.nm_contato, cont.no_fone,"
    " a.tp_pessoa"
    " from cad_pessoa a"
    " inner join cad_end_pessoa ende on ende.id_pessoa = a.id_pessoa + 0 and ende.st_fatura = 'S'"
    " inner join tab_cidade cid on cid.id_cidade = ende.id_cidade"
    " inner join cad_contato_pessoa cont on cont.id_pessoa = a.id_pessoa + 0 and cont.st_fone_principal = 'S'"
    " where a.id_atualiza_kit = :id";

// One line per occurrence and reason.
constexpr const char* kSqlOcorrencias =
    "select cli.nm_pesquisa, mc.dt_registro, mc.ho_registro, tab.ds_opcao_tabela"
    " from mov_ocorrencia mc"
    " inner join cad_pessoa cli on cli.id_pessoa = mc.id_pessoa"
    " inner join mov_ocorrencia_motivo oco on oco.id_ocorrencia = mc.id_ocorrencia"
    " inner join TAB_OPCAO_TABELA tab on tab.id_opcao_tabela = oco.id_motivo"
    " where mc.id_atualiza_kit = :id and mc.dt_registro between :datIni and :datFim"
    " order by mc.dt_registro, mc.ho_registro";

// The product balances in one read of the trip's items: a line per product and nature, with whether the
// nature loads or returns goods (not a read per product: the catalogue times the trip's items).
constexpr const char* kSqlProdutos =
    "select p.cd_produto || '-' || p.nm_produto as produto, p.cd_produto, p.id_produto,"
    " n.id_nat_operacao, case when n.st_remessa = 'S' then 1 else 0 end as remessa,"
    " case when n.st_retorno = 'S' then 1 else 0 end as retorno, sum(i.qt_produto) as qt"
    " from mov_nf_comercio_item i"
    " inner join mov_nf_comercio c on i.id_nf_comercio = c.id_nf_comercio + 0"
    " inner join cad_produto p on p.id_produto = i.id_produto"
    " left join tab_nat_operacao n on n.id_nat_operacao = c.id_nat_operacao"
    " where c.id_atualiza_kit = :id and c.id_st_nf in (3,5)"
    " group by 1, 2, 3, 4, 5, 6 order by 1, 3";

// A null column becomes nullopt, so an unset nature in the parameters matches no nature id later
// on.
std::optional<std::int64_t> inteiro(const db::Statement& q, const char* campo) {
    if (q.isNull(campo)) return std::nullopt;
    return q.asInt(campo);
}

std::string maiusculas(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// nullopt binds as SQL null.
db::Value nulo(const std::optional<std::int64_t>& v) {
    return v ? db::Value(static_cast<long long>(*v)) : db::Value();
}

// Money is kept at two decimals, with a null read as 0,00, so the sums of lines stay at scale 2.
db::Decimal dinheiro(const db::Statement& q, const char* campo) {
    return q.field(campo).isNull() ? db::Decimal{0, 2} : q.asDecimal(campo).rescaled(2);
}

// A null quantity counts as zero.
db::Decimal quantidade(const db::Value& v) {
    return v.isNull() ? db::Decimal{0, 0} : v.asDecimal();
}

// Every query here takes :id. The date parameters are set only when the SQL names them, so one
// helper serves queries with and without a period.
void periodo(db::Statement& q, int viagem, const db::Date& de, const db::Date& ate) {
    q.set("id", viagem);
    if (q.hasParam("datIni")) q.set("datIni", de);
    if (q.hasParam("datFim")) q.set("datFim", ate);
}

} // namespace

// Only the first row is read. With no row, the defaults stand: no company name, no logo, no mask
// and every nature unset.
ParametrosRelatorio leParametros(db::Transaction& tx) {
    ParametrosRelatorio p;
    db::Statement q(tx, kSqlParametros);
    q.open();
    if (!q.fetch()) return p;
    p.nmEmpresa = q.asText("NM_EMPRESA");
    if (!q.isNull("LOGO_EMPRESA")) p.logo = q.field("LOGO_EMPRESA").asBytes();
    p.mascaraQuantidade = q.asText("FM_MASCARA_QUANTIDADE");
    p.natNf = inteiro(q, "ID_NAT_OPERACAO_NF_VENDEDOR");
    p.natFora = inteiro(q, "ID_NAT_OPERACAO_FORA");
    p.natPedido = inteiro(q, "ID_NAT_OPERACAO_PEDIDO_VENDEDOR");
    p.natPedidoNfe = inteiro(q, "ID_NAT_OPERACAO_PEDIDO_NFE");
    p.natBonificacao = inteiro(q, "ID_NAT_OPERACAO_BONIFICACAO");
    return p;
}

// Missing and null columns both read as an empty string.
std::string RelatorioViagem::valor(const std::string& coluna) const {
    auto it = viagem.find(coluna);
    if (it == viagem.end() || it->second.isNull()) return {};
    return it->second.asText();
}

std::string rotuloPeriodo(const db::Date& de, const db::Date& ate) {
    return "Período de " + de.toDmy() + " a " + ate.toDmy();
}

// An open end takes today: a trip started but not closed runs up to hoje, and a trip not started
// also starts there.
Periodo periodoDaViagem(const db::Value& dhInicial, const db::Value& dhFinal, const db::Date& hoje) {
    Periodo p;
    p.de = dhInicial.isNull() ? hoje : dhInicial.asTimestamp().date;
    p.ate = dhFinal.isNull() ? hoje : dhFinal.asTimestamp().date;
    return p;
}

// Only payment type -2 names an issuer; any other or a null payment type leaves the column empty.
std::string emitenteRecebimento(const db::Value& idTpPagto, const db::Value& idTpCobranca, int& boletos) {
    if (idTpPagto.isNull() || idTpPagto.asInt() != -2) return {};
    if (idTpCobranca.isNull()) return "Central";
    // Each receipt named "Vendedor" is also counted in the caller's boleto total.
    if (idTpCobranca.asInt() == -1) {
        ++boletos;
        return "Vendedor";
    }
    return {}; // a collection type the kits do not write: no issuer is claimed
}

std::optional<RelatorioViagem> carregaRelatorioViagem(db::Transaction& tx, int viagem, const db::Date& de,
                                                      const db::Date& ate) {
    RelatorioViagem r;
    // The parameters come first, because the document and product reads bind and compare against
    // their natures.
    r.par = leParametros(tx);
    r.de = de;
    r.ate = ate;
    {
        db::Statement q(tx, kSqlViagem);
        q.set("id", viagem);
        q.open();
        // No trip row means no report.
        if (!q.fetch()) return std::nullopt;
        // Field names are upper-cased so the layout can look them up by one spelling. A name
        // repeated in the select keeps the value of its last column.
        for (int i = 0; i < q.fieldCount(); ++i)
            r.viagem[maiusculas(q.fieldName(i))] = q.field(i);
    }

    // One pass for invoices and one for orders: the same columns fill different lists and totals.
    for (bool notas : {true, false}) {
        db::Statement q(tx, sqlDocumentos(notas));
        periodo(q, viagem, de, ate);
        if (notas) {
            q.set("idNatFora", nulo(r.par.natFora));
            q.set("idNatDentro", nulo(r.par.natNf));
        } else {
            q.set("IdNat_pedido", nulo(r.par.natPedido));
            q.set("IdNatPedidoNfe", nulo(r.par.natPedidoNfe));
        }
        auto& linhas = notas ? r.notas : r.pedidos;
        auto& total = notas ? r.totalNotas : r.totalPedidos;
        q.open();
        while (q.fetch()) {
            LinhaDocumento l;
            l.emissao = data(q.field("DT_EMISSAO"));
            l.serie = q.asText("DS_SERIE_NF");
            l.documento = q.asText("NR_NOTA_FISCAL");
            l.operacao = q.asText("CD_INTERNO");
            l.valor = dinheiro(q, "VL_TOTAL_NF");
            l.formaPagto = q.asText("DS_TP_PAGTO");
            l.cliente = q.asText("NM_PESQUISA");
            // The stored digits go through the mask that matches the customer's person type.
            l.cnpjCpf = cnpjCpf(q.asText("NO_CNPJ_CPF"), q.asText("TP_PESSOA"));
            l.situacao = q.asText("NM_ST_NF");
            l.idStNf = static_cast<int>(q.asInt("ID_ST_NF"));
            ++total.quantidade;
            if (l.idStNf != 4) total.valor = total.valor + l.valor; // cancelled: listed, not summed
            linhas.push_back(std::move(l));
        }
    }

    // Both summaries have the same shape, a payment type and its total, so one loop fills each of
    // them through a pointer.
    for (auto [sql, destino] : {std::pair{kSqlVendasPorForma, &r.vendasPorForma},
                                std::pair{kSqlDespesasPorForma, &r.despesasPorForma}}) {
        db::Statement q(tx, sql);
        periodo(q, viagem, de, ate);
        q.open();
        while (q.fetch())
            destino->push_back({q.asText("DS_TP_PAGTO"), dinheiro(q, "TOTAL")});
    }

    {
        db::Statement q(tx, kSqlRecebimentos);
        periodo(q, viagem, de, ate);
        q.open();
        while (q.fetch()) {
            LinhaRecebimento l;
            l.emissao = data(q.field("DT_EMISSAO"));
            l.documento = q.asText("NO_DOCUMENTO");
            l.vencto = data(q.field("DT_VENCTO"));
            l.valor = dinheiro(q, "VL_BAIXA");
            l.formaPagto = q.asText("DS_TP_PAGTO");
            // Also counts the seller's boletos into r.boletosVendedor.
            l.emitente =
                emitenteRecebimento(q.field("ID_TP_PAGTO"), q.field("ID_TP_COBRANCA"), r.boletosVendedor);
            l.nossoNumero = q.asText("NO_DOC_COBRANCA");
            l.banco = q.asText("CD_EDI_BANCO");
            l.cheque = q.asText("NO_CHEQUE");
            l.conta = q.asText("NM_CONTA");
            ++r.totalRecebimentos.quantidade;
            // Every receipt is counted and summed, whatever its issuer.
            r.totalRecebimentos.valor = r.totalRecebimentos.valor + l.valor;
            r.recebimentos.push_back(std::move(l));
        }
    }

    {
        db::Statement q(tx, kSqlDespesas);
        periodo(q, viagem, de, ate);
        q.open();
        while (q.fetch()) {
            LinhaDespesa l;
            l.emissao = data(q.field("DT_EMISSAO"));
            l.documento = q.asText("NO_DOCUMENTO");
            l.motivo = q.asText("DS_MOTIVO_FINANC");
            l.valor = dinheiro(q, "VL_BAIXA");
            l.formaPagto = q.asText("DS_TP_PAGTO");
            ++r.totalDespesas.quantidade;
            r.totalDespesas.valor = r.totalDespesas.valor + l.valor;
            r.despesas.push_back(std::move(l));
        }
    }

    {
        db::Statement q(tx, kSqlClientesNovos); // the customers created on this trip: no period
        // Bound directly, because this query has no period parameters.
        q.set("id", viagem);
        q.open();
        while (q.fetch()) {
            r.clientesNovos.push_back({q.asText("NM_PESQUISA"), q.asText("NO_CNPJ_CPF"),
                                       q.asText("NM_CIDADE"), q.asText("SG_ESTADO"), q.asText("NM_CONTATO"),
                                       q.asText("NO_FONE")});
            ++r.totalClientesNovos;
        }
    }

    {
        db::Statement q(tx, kSqlOcorrencias);
        periodo(q, viagem, de, ate);
        q.open();
        while (q.fetch()) {
            std::string quando;
            // A time is shown only when both the date and the time are set; "14:05:33" is cut to
            // "14:05".
            if (!q.isNull("DT_REGISTRO") && !q.isNull("HO_REGISTRO"))
                quando = q.asDate("DT_REGISTRO").toDmy() + " " +
                         q.field("HO_REGISTRO").asTime().toHms().substr(0, 5);
            r.ocorrencias.push_back({quando, q.asText("NM_PESQUISA"), q.asText("DS_OPCAO_TABELA")});
            // The count is of lines, so an occurrence with two reasons counts twice.
            ++r.totalOcorrencias;
        }
    }

    {
        // A line per product; its quantities are those of its code (a code shared by two products counts
        // on both lines).
        struct Linha {
            std::string produto, cd;
        };
        std::vector<Linha> linhas;
        std::map<std::string, SaldoProduto> porCodigo;
        db::Statement q(tx, kSqlProdutos);
        q.set("id", viagem);
        q.open();
        // Starts empty, so the first row always opens a line. Rows come ordered by product text
        // and then id, so one product's rows are adjacent.
        std::optional<std::int64_t> ultimo;
        while (q.fetch()) {
            const std::string cd = q.asText("CD_PRODUTO");
            const std::int64_t id = q.asInt("ID_PRODUTO");
            // A new line opens only when the product id changes; a product's several nature rows
            // add into the same balance.
            if (ultimo != id) linhas.push_back({q.asText("PRODUTO"), cd});
            ultimo = id;
            // operator[] creates a zero balance for a code not seen before.
            SaldoProduto& s = porCodigo[cd];
            const db::Decimal qt = quantidade(q.field("QT"));
            // The load and return flags count whatever the nature. A row with no nature has both
            // flags at 0, so it adds nothing and skips the nature tests below.
            if (q.asInt("REMESSA") == 1) s.remessa = s.remessa + qt;
            if (q.asInt("RETORNO") == 1) s.retorno = s.retorno + qt;
            if (q.isNull("ID_NAT_OPERACAO")) continue;
            const std::int64_t nat = q.asInt("ID_NAT_OPERACAO");
            // An unset optional compares unequal to every id, so an unset nature takes nothing.
            // The chain is exclusive, so a nature id set in two parameters counts only in the
            // first one that matches.
            if (nat == r.par.natNf || nat == r.par.natFora)
                s.venda = s.venda + qt;
            else if (nat == r.par.natPedido)
                s.pedido = s.pedido + qt;
            else if (nat == r.par.natBonificacao)
                s.bonificacao = s.bonificacao + qt;
            else if (nat == r.par.natPedidoNfe)
                s.pedidoNf = s.pedidoNf + qt;
        }
        for (const Linha& l : linhas) {
            // A copy, so each line gets its own product name on top of its code's shared
            // quantities.
            SaldoProduto s = porCodigo[l.cd];
            s.produto = l.produto;
            r.produtos.push_back(std::move(s));
        }
    }
    return r;
}

} // namespace reports
