/*
 * Runs preflight checks over the central database before a kit is prepared. Each Pc function
 * selects the records that break one rule (persons of a sales region, bank accounts, natures,
 * products on sale) and reports each through Preflight, with origem naming the caller. logPersons
 * is the common path for person rules and turns each row into "code - name" with a fixed problem
 * text. checkAddresses reads billing and collection flags in one grouped query.
 * PcValidaTabelasPreco and validateProducts report through Pc_LogdeErro and clear pf.flag, the
 * price-table check only for kOrigemInicial.
 */
#include "kitprep/checks.h"

#include "kitprep/value_forms.h"

#include <utility>
#include <vector>

namespace kitprep {

namespace {

using Params = std::vector<std::pair<std::string, db::Value>>;

// Runs a statement over persons and logs `problema` for the CD_PESSOA and NM_PESSOA of every row.
// A person of a log line: the code, then the name, so that the office finds the customer at once.
std::string pessoaDoLog(const std::string& codigo, const std::string& nome) {
    // An empty name leaves just the code, so no dangling " - " appears.
    return nome.empty() ? codigo : codigo + " - " + nome;
}

// Binds every pair before opening, so each parameter named in sql must be in params. Rows are
// reported as they are fetched, and no rows means nothing is logged.
void logPersons(db::Transaction& central, const std::string& sql, const Params& params,
                const std::string& origem, const std::string& problema, Preflight& pf) {
    db::Statement q(central, sql);
    for (const auto& [name, value] : params)
        q.set(name, value);
    q.open();
    while (q.fetch())
        pf.PcRegistraErro(origem, pessoaDoLog(q.asText("CD_PESSOA"), q.asText("NM_PESSOA")), problema);
}

// A person belongs to the region through either of its two region columns. The two constants
// differ only in table alias.
const char* const kRegiaoCp =
    " AND ((CP.id_regiao_venda = :id_regiao_venda) or (CP.id_regiao_venda2 = :id_regiao_venda))";
const char* const kRegiaoCad =
    " AND ((cad.id_regiao_venda = :id_regiao_venda) or (cad.id_regiao_venda2 = :id_regiao_venda))";

// Billing and collection addresses of the region's active customers, read in one pass: for each flag,
// the customers without any address, then those with several addresses flagged "S", then those whose
// every address is flagged "N" — each in key order. An address whose flag is empty counts for neither.
struct EnderecoFlag {
    const char* coluna;
    const char* varios;
    const char* faltou;
};

void checkAddresses(db::Transaction& central, int idRegiao, const std::string& origem,
                    const std::vector<EnderecoFlag>& flags, Preflight& pf) {
    // Each flag adds two sums named by its position: S0/N0, S1/N1 and so on. Because of the left
    // join, count(c.id_pessoa) is 0 for a customer with no address.
    std::string sql = " select cad.ID_PESSOA, cad.CD_PESSOA, cad.NM_PESSOA, count(c.id_pessoa) as TOTAL";
    for (std::size_t i = 0; i < flags.size(); ++i) {
        const std::string col = std::string("c.") + flags[i].coluna, n = std::to_string(i);
        sql +=
            ", sum(iif(" + col + " = 'S', 1, 0)) as S" + n + ", sum(iif(" + col + " = 'N', 1, 0)) as N" + n;
    }
    sql += std::string(" from cad_pessoa cad left join cad_end_pessoa c on c.id_pessoa = cad.id_pessoa"
                       " WHERE cad.st_ativo_inativo = 'S' AND cad.ct_cliente ='S'") +
           kRegiaoCad + " group by cad.id_pessoa, cad.cd_pessoa, cad.nm_pessoa order by 1";
    struct Row {
        std::string cd;
        std::int64_t total;
        std::vector<std::pair<std::int64_t, std::int64_t>> sn; // per flag: addresses flagged S, N
    };
    std::vector<Row> rows;
    db::Statement q(central, sql);
    q.set("id_regiao_venda", idRegiao);
    q.open();
    while (q.fetch()) {
        Row r{pessoaDoLog(q.asText("CD_PESSOA"), q.asText("NM_PESSOA")), q.asInt("TOTAL"), {}};
        for (std::size_t i = 0; i < flags.size(); ++i)
            r.sn.emplace_back(q.asInt("S" + std::to_string(i)), q.asInt("N" + std::to_string(i)));
        rows.push_back(std::move(r));
    }
    q.close();
    // Example for one flag. Addresses S, S, N give S=2 and log varios. Two addresses both N give N
    // equal to total and log faltou. No address logs faltou for every flag. One N and one empty
    // flag log nothing, since N (1) is less than total (2).
    for (std::size_t i = 0; i < flags.size(); ++i) {
        for (const Row& r : rows)
            if (r.total == 0) pf.PcRegistraErro(origem, r.cd, flags[i].faltou);
        for (const Row& r : rows)
            if (r.sn[i].first > 1) pf.PcRegistraErro(origem, r.cd, flags[i].varios);
        for (const Row& r : rows)
            if (r.total > 0 && r.sn[i].second == r.total) pf.PcRegistraErro(origem, r.cd, flags[i].faltou);
    }
}

// Shared select list. logPersons reads only CD_PESSOA and NM_PESSOA from it.
const std::string kPessoaCols = " SELECT CP.ID_PESSOA, CP.NM_PESSOA,cp.CD_PESSOA,cp.id_tp_pagto, cp.id_conta";

// The join of the regime and other-company checks, with the nature condition of `naturezas`.
std::string regimeSql(const std::string& naturezas, const std::string& empresa) {
    // The inner join drops persons whose id_empresa is null or points nowhere. naturezas and
    // empresa are appended as given and must each begin with "and".
    return kPessoaCols + " FROM CAD_PESSOA CP" +
           "  inner join cad_pessoa emp on emp.id_pessoa = cp.id_empresa" +
           "  WHERE ((CP.id_regiao_venda = :id_regiao_venda) or (CP.id_regiao_venda2 = :id_regiao_venda))" +
           naturezas + empresa;
}

const char* const kNaturezasPedido =
    "  and ((cp.ID_NAT_OPERACAO =:idPedido) or (cp.ID_NAT_OPERACAO =:idBonificacao))";

} // namespace

void PcValidaTabelaPrecoEnderecos(db::Transaction& central, int idRegiao, const std::string& origem,
                                  Preflight& pf) {
    // Counts active customers with no price table, an inactive table, or a null active flag. The
    // left join keeps a person whose table id matches no table, and that person then counts as
    // without a table.
    logPersons(central,
               kPessoaCols + " FROM CAD_PESSOA CP" +
                   "  left join tab_tabela_preco pr on pr.id_tabela_preco = cp.id_tabela_preco" +
                   " WHERE st_ativo_inativo = 'S'" + " AND ct_cliente ='S'" +
                   " and (( cp.id_tabela_preco is null) or" +
                   "       ((pr.st_tabela_ativa ='N') or (pr.st_tabela_ativa is null)))" + kRegiaoCp,
               {{"id_regiao_venda", idRegiao}}, origem, " Sem Tabela de Preço ou Tabela de Preço Desativada",
               pf);
    checkAddresses(
        central, idRegiao, origem,
        {{"st_fatura", "Existem diversos endereços de Faturamento", "Faltou Endereço de Faturamento"},
         {"st_cobranca", "Existem diversos endereços de Cobrança", "Faltou Endereço de Cobrança"}},
        pf);
}

void PcValidaEmpresaCliente(db::Transaction& central, int idRegiao, const std::string& origem,
                            Preflight& pf) {
    // Unlike most checks here, this one takes every person of the region, whether active or not
    // and whether a customer or not.
    logPersons(
        central,
        kPessoaCols + " FROM CAD_PESSOA CP" +
            " WHERE ((CP.id_regiao_venda = :id_regiao_venda) or (CP.id_regiao_venda2 = :id_regiao_venda))" +
            " and cp.id_empresa is null",
        {{"id_regiao_venda", idRegiao}}, origem, "Faltou indicar a Empresa do Cliente", pf);
}

void PcValidaFormaPagamento(db::Transaction& central, int idRegiao, const std::string& origem,
                            const Parametros& par, Preflight& pf) {
    const std::string head =
        std::string(" select ID_PESSOA, NM_PESSOA, CD_PESSOA from cad_pessoa") +
        " WHERE st_ativo_inativo = 'S'" + " AND ct_cliente ='S'" +
        " AND ((id_regiao_venda = :id_regiao_venda) or (id_regiao_venda2 = :id_regiao_venda))";
    // Both natures are bound under the one name "natureza", so each query gets its nature from the
    // parameter list it is given.
    const Params regiao{{"id_regiao_venda", idRegiao}};
    Params comBonificacao = regiao;
    comBonificacao.emplace_back("natureza", par.natBonificacao);
    Params comPedidoNfe = regiao;
    comPedidoNfe.emplace_back("natureza", par.natPedidoNfe);

    // On the bonus nature, only id_tp_pagto = 0 is accepted. A null id_tp_pagto is logged too.
    logPersons(central,
               head + "  AND ((id_tp_pagto  <> 0) or (id_tp_pagto is null))" +
                   "  and id_nat_operacao = :natureza",
               comBonificacao, origem,
               "Forma de Pagamento inválida para Bonificação. Usar opção <Não Informado>", pf);
    logPersons(central,
               head + " AND ((id_tp_pagto <> -2) and (id_tp_pagto <> -7 ))" +
                   "  and id_nat_operacao = :natureza",
               comPedidoNfe, origem,
               "Forma de Pagamento inválida para Pedido para NF-e. Aceita apenas Boleto ou Depósito.", pf);
    // Flags 0 on any nature but the bonus one, where 0 is exactly what the first check demands.
    logPersons(central, head + " AND ((id_tp_pagto = 0))" + "  and id_nat_operacao <> :natureza",
               comBonificacao, origem, "Forma de Pagamento não informada.", pf);
    // Also logs a null id_tp_pagto, so one person can get several lines from this function.
    logPersons(central,
               head + " AND ((id_tp_pagto not in (0,-2,-4,-5,-6,-7,-8,-9, -11)) or (id_tp_pagto is null))",
               regiao, origem, "Forma de Pagamento inválida para venda externa.", pf);
    // The inner join keeps only listed types whose ST_USO_VENDEDOR is not "S". A null flag does
    // not satisfy <> and is not reported.
    logPersons(central,
               std::string(" select ID_PESSOA, NM_PESSOA, CD_PESSOA from cad_pessoa") +
                   " inner join fix_tp_pagto on fix_tp_pagto.id_tp_pagto = cad_pessoa.id_tp_pagto" +
                   " WHERE st_ativo_inativo = 'S'" + " AND ct_cliente ='S'" +
                   " AND ((id_regiao_venda = :id_regiao_venda) or (id_regiao_venda2 = :id_regiao_venda))" +
                   " AND fix_tp_pagto.id_tp_pagto in (-2,-4,-5,-6,-7)" + " AND  ST_USO_VENDEDOR <> 'S'",
               regiao, origem, "Forma de Pagamento não disponível para uso nas venda.", pf);
}

void PcValidaContaBoleto(db::Transaction& central, int idRegiao, const std::string& origem,
                         const Parametros& par, Preflight& pf) {
    // Reads the accounts of active customers paying with type -2 outside the bonus nature.
    // distinct over all selected columns reports each incomplete account once, however many
    // customers share it.
    db::Statement q(
        central,
        " select distinct(c.nm_conta),c.cd_banco,c.dv_banco,c.cd_agencia,c.dv_agencia, c.cd_conta, "
        "c.dv_conta,"
        " c.cd_edi_identificacao,c.id_banco,c.ID_MODELO_COB_BANCO, c.st_imprime_boleto,c.ds_local_pagto,"
        " c.no_proximo_num from cad_pessoa a"
        " inner join cad_conta c on c.id_conta = a.id_conta"
        " WHERE a.st_ativo_inativo = 'S'"
        " AND a.ct_cliente ='S'"
        " AND ((a.id_regiao_venda = :id_regiao_venda) or (a.id_regiao_venda2 = :id_regiao_venda))"
        "  AND (a.id_tp_pagto  = -2)"
        "  and id_nat_operacao <> :idBonificacao"
        "  and ((c.cd_banco is null) or (c.dv_banco is null) or (c.cd_agencia is null) or"
        "       (c.dv_agencia is null) or (c.cd_conta is null) or (c.dv_conta is null) or"
        "       (c.cd_edi_identificacao is null) or (c.id_banco is null) or (c.ID_MODELO_COB_BANCO is null) "
        "or"
        "       (c.st_imprime_boleto is null) or (c.st_imprime_boleto  = 'B') or "
        "       (c.ds_local_pagto is null) or (c.no_proximo_num is null))");
    q.set("id_regiao_venda", idRegiao).set("idBonificacao", par.natBonificacao);
    q.open();
    // This order is the order of the pending list. An item is pending when asText gives an empty
    // text, and ST_IMPRIME_BOLETO also when it is "B".
    static const std::pair<const char*, const char*> kItems[] = {
        {"CD_BANCO", "Código do Banco"},
        {"DV_BANCO", "Dígito Verificador do Banco"},
        {"CD_AGENCIA", "Código da Agência"},
        {"DV_AGENCIA", "Dígito Verificador da Agência"},
        {"CD_CONTA", "Número da Conta Corrente"},
        {"DV_CONTA", "Dígito Verificador da Conta Corrente"},
        {"CD_EDI_IDENTIFICACAO", "Opção Aceite Desmarcado"},
        {"DS_LOCAL_PAGTO", "Local de Pagamento"},
        {"ID_BANCO", "Nome do Banco"},
        {"ST_IMPRIME_BOLETO", "Imprime Boleto não esta marcado para imprimir pela Empresa"},
        {"ID_MODELO_COB_BANCO", "Modelo de Cobrança"},
    };
    // Example: an account lacking only the agency digit and the payment place logs " Informações
    // Pendentes: Dígito Verificador da Agência ,Local de Pagamento".
    while (q.fetch()) {
        std::string pendentes;
        for (const auto& [column, item] : kItems) {
            const std::string value = q.asText(column);
            const bool missing =
                value.empty() || (std::string(column) == "ST_IMPRIME_BOLETO" && value == "B");
            if (!missing) continue;
            if (!pendentes.empty()) pendentes += " ,";
            pendentes += item;
        }
        pf.PcRegistraErro(origem, "Conta : " + q.asText("NM_CONTA"), " Informações Pendentes: " + pendentes);
    }
}

void PcValidaRegimeNf(db::Transaction& central, int idRegiao, const std::string& origem,
                      const Parametros& par, Preflight& pf) {
    // NF natures require the company to have a tax regime, while PcValidaRegimePedido requires the
    // opposite for order natures. A company's regime therefore decides which documents its
    // customers may use. Neither check is limited to active customers.
    logPersons(central,
               regimeSql("  and ((cp.ID_NAT_OPERACAO =:idNF) or (cp.ID_NAT_OPERACAO =:idNFFora))",
                         "  and emp.id_regime_tributario is null"),
               {{"id_regiao_venda", idRegiao}, {"idNF", par.natNfVendedor}, {"idNFFora", par.natFora}},
               origem, "Não permite imprimir NF de empresa sem regime tributário", pf);
}

void PcValidaRegimePedido(db::Transaction& central, int idRegiao, const std::string& origem,
                          const Parametros& par, Preflight& pf) {
    logPersons(central, regimeSql(kNaturezasPedido, "  and emp.id_regime_tributario is not null"),
               {{"id_regiao_venda", idRegiao},
                {"idPedido", par.natPedidoVendedor},
                {"idBonificacao", par.natBonificacao}},
               origem, "Não permite imprimir pedido de empresa com regime tributário", pf);
}

void PcValidaPedidoOutraEmpresa(db::Transaction& central, int idRegiao, const std::string& origem,
                                const Parametros& par, const std::string& cnpjEmpresa, Preflight& pf) {
    // Orders for a company whose CNPJ differs from cnpjEmpresa are logged. A company with a null
    // CNPJ does not satisfy <> and passes.
    logPersons(central, regimeSql(kNaturezasPedido, "  and emp.no_cnpj_cpf <> :cnpjEmpresa"),
               {{"id_regiao_venda", idRegiao},
                {"idPedido", par.natPedidoVendedor},
                {"idBonificacao", par.natBonificacao},
                {"cnpjEmpresa", cnpjEmpresa}},
               origem, "Não permite imprimir pedido de outra empresa", pf);
}

void PcValidaContaClienteBoleto(db::Transaction& central, int idRegiao, const std::string& origem,
                                Preflight& pf) {
    // Catches type -2 persons with no account at all, whom the inner join in PcValidaContaBoleto
    // would skip.
    logPersons(
        central,
        kPessoaCols + " FROM CAD_PESSOA CP" +
            " WHERE ((CP.id_regiao_venda = :id_regiao_venda) or (CP.id_regiao_venda2 = :id_regiao_venda))" +
            " and cp.id_tp_pagto =-2" + " and cp.id_conta is null",
        {{"id_regiao_venda", idRegiao}}, origem,
        "Faltou indicar a Conta Corrente para emissão do Boleto Bancário", pf);
}

void PcValidaNaturezaCliente(db::Transaction& central, int idRegiao, const std::string& origem,
                             const Parametros& par, Preflight& pf) {
    // A null id_nat_operacao makes every <> unknown, so a customer with no nature is not reported
    // here.
    logPersons(central,
               " SELECT CP.ID_PESSOA, CP.NM_PESSOA ,CP.CD_PESSOA, CP.id_nat_operacao"
               " FROM CAD_PESSOA CP"
               " WHERE st_ativo_inativo = 'S'"
               " AND ct_cliente =  'S'"
               " AND ((CP.id_regiao_venda = :id_regiao_venda)"
               "          or (CP.id_regiao_venda2 = :id_regiao_venda))"
               " AND ((CP.id_nat_operacao <> :IDNF) and (CP.id_nat_operacao <> :IDPedido) and"
               "      (CP.id_nat_operacao <> :IDNFFora) and (CP.id_nat_operacao <> :IDBonificacao) and"
               "      (CP.id_nat_operacao <> :IDPednfe))",
               {{"id_regiao_venda", idRegiao},
                {"IDNF", par.natNfVendedor},
                {"IDPedido", par.natPedidoVendedor},
                {"IDNFFora", par.natFora},
                {"IDBonificacao", par.natBonificacao},
                {"IDPednfe", par.natPedidoNfe}},
               origem, "Natureza de Operacao inválida", pf);
}

void PcValidaCfopNatureza(db::Transaction& central, const std::string& origem, Preflight& pf) {
    // Not limited to a region: every nature of model 83 with no CFOP is reported.
    db::Statement q(central, " select cd_interno from TAB_NAT_OPERACAO a where a.id_modelo_doc in (83) "
                             " and a.cd_cfop is null");
    q.open();
    while (q.fetch())
        pf.PcRegistraErro(origem, " Nat Operacao : " + q.asText("CD_INTERNO"), "Sem CFOP.");
}

// Returns the last problem text, or empty when each table of the region has products and none at
// zero price. Only kOrigemInicial logs the problems and clears pf.flag; other callers just get the
// text. Tables are selected through id_regiao_venda alone.
std::string PcValidaTabelasPreco(db::Transaction& central, int idRegiao, const std::string& origem,
                                 Preflight& pf) {
    struct Tabela {
        db::Value id;
        std::string ds;
    };
    std::vector<Tabela> tabelas;
    {
        db::Statement q(central, " select distinct(a.id_tabela_preco), p.ds_tabela_preco from cad_pessoa a "
                                 " inner join  tab_tabela_preco p on p.id_tabela_preco = a.id_tabela_preco "
                                 " where a.id_regiao_venda = :id_regiao_venda");
        q.set("id_regiao_venda", idRegiao);
        q.open();
        while (q.fetch())
            tabelas.push_back({q.field("ID_TABELA_PRECO"), q.asText("DS_TABELA_PRECO")});
    }
    std::string ultimo;
    const auto problema = [&](const std::string& texto) {
        ultimo = texto;
        if (origem == kOrigemInicial) {
            pf.Pc_LogdeErro("", texto);
            pf.flag = 0;
        }
    };
    // Each statement is prepared once and reopened per table with a new parameter. All empty-table
    // lines therefore come before any zero-price line.
    db::Statement vazia(central,
                        "select count(*) from tab_preco_tabela  a where a.id_tabela_preco = :IdTabela");
    for (const auto& t : tabelas) {
        vazia.set("IdTabela", t.id);
        vazia.open();
        if (vazia.fetch() && vazia.field(0).asInt() == 0)
            problema("A tabela de preço " + t.ds + " não tem nenhum produto cadastrado");
        vazia.close();
    }
    db::Statement zero(central,
                       " select count(*) from tab_preco_tabela  a where a.id_tabela_preco = :IdTabela "
                       " and a.vl_preco = 0");
    for (const auto& t : tabelas) {
        zero.set("IdTabela", t.id);
        zero.open();
        if (zero.fetch() && zero.field(0).asInt() > 0)
            problema("A tabela de preço " + t.ds + " tem produtos com preço zero");
        zero.close();
    }
    return ultimo;
}

void validateProducts(db::Transaction& central, const Parametros& par, Preflight& pf) {
    // Every product on sale is checked, and each missing item logs its own line and clears
    // pf.flag, up to four lines per product. The NCM and IBPT checks run only when stTagVtottrib
    // is "S".
    const bool ncm = par.stTagVtottrib == "S";
    // The IBPT row of each product comes with it instead of one lookup per product.
    db::Statement q(central,
                    " select p.nm_produto,p.cd_produto,p.id_tp_produto,p.ID_GRUPO_ICMS,p.DS_CODIGO_IPI,"
                    "  p.id_produto,p.ID_ORIGEM_MERC,"
                    "  n.cd_ncm_nbs as ncm_encontrado, n.po_aliq_nac, n.po_aliq_imp"
                    " from cad_produto p"
                    " left join tab_ncm_nbs n on n.cd_ncm_nbs = p.DS_CODIGO_IPI"
                    " where"
                    " p.ST_VENDA  = 'S'");
    q.open();
    while (q.fetch()) {
        const std::string chave = " Produto : " + q.asText("CD_PRODUTO");
        const auto logar = [&](const std::string& problema) {
            pf.Pc_LogdeErro(chave, problema);
            pf.flag = 0;
        };
        if (q.isNull("ID_TP_PRODUTO")) logar("Sem tipo de produto definido.");
        if (q.isNull("ID_ORIGEM_MERC")) logar("Sem Código de Origem.");
        if (ncm) {
            if (isBlank(q.asText("DS_CODIGO_IPI"))) {
                logar("Faltou código NCM.");
            } else {
                // An NCM code with no row in tab_ncm_nbs gets a null rate and so the IBPT line.
                // Otherwise rateForOrigin gets the origin and both IBPT rates.
                const db::Value rate = q.isNull("NCM_ENCONTRADO")
                                           ? db::Value()
                                           : rateForOrigin(q.field("ID_ORIGEM_MERC"), q.field("PO_ALIQ_NAC"),
                                                           q.field("PO_ALIQ_IMP"));
                // A rate counts as missing when empty or zero; any rate above zero is a rate.
                if (rate.isNull() || rate.asDecimal().units == 0)
                    logar("Erro: Faltou a alíquota na Tabela de Impostos do IBPT.");
            }
        }
        if (q.isNull("ID_GRUPO_ICMS")) logar("Sem Grupo de Icms.");
    }
}

} // namespace kitprep
