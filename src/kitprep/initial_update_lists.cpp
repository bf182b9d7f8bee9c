/*
 * Reads the lists behind the initial update window's choosers, a region's customer counts and a
 * seller's stored vehicle from the central database, and writes the vehicle back. Each function
 * builds one statement on the caller's transaction, binds its parameters and copies the fetched
 * rows into plain structs. Only gravarVeiculoVendedor writes, and it commits while keeping the
 * transaction open, so the caller can go on using it.
 */
#include "kitprep/initial_update_lists.h"

#include "app/paths.h"

namespace kitprep {

std::vector<EmpresaEscolha> listaEmpresas(db::Transaction& central) {
    // A company qualifies by ct_empresa 'S' and a tax regime that is set. There is no ORDER BY, so
    // the rows come in whatever order the database returns them.
    db::Statement q(central, "select nm_pessoa, id_pessoa, NO_CNPJ_CPF  from cad_pessoa"
                             " where"
                             " ct_empresa ='S'"
                             " and ID_REGIME_TRIBUTARIO is not null");
    q.open();
    std::vector<EmpresaEscolha> r;
    while (q.fetch())
        r.push_back({static_cast<int>(q.asInt("ID_PESSOA")), q.asText("NM_PESSOA"), q.asText("NO_CNPJ_CPF")});
    return r;
}

std::vector<ItemEscolha> listaVendedores(db::Transaction& central) {
    db::Statement q(central, "SELECT ID_PESSOA, NM_PESSOA, nm_pesquisa FROM CAD_PESSOA"
                             " WHERE ct_represent = 'S' AND st_ativo_inativo = 'S'"
                             " ORDER BY NM_PESSOA");
    q.open();
    std::vector<ItemEscolha> r;
    while (q.fetch())
        r.push_back({static_cast<int>(q.asInt("ID_PESSOA")), q.asText("NM_PESQUISA")});
    return r;
}

std::vector<ItemEscolha> listaRegioes(db::Transaction& central) {
    db::Statement q(central, "SELECT ID_REGIAO_VENDA, NM_REGIAO_VENDA "
                             " FROM TAB_REGIAO_VENDA"
                             " ORDER BY NM_REGIAO_VENDA ");
    q.open();
    std::vector<ItemEscolha> r;
    while (q.fetch())
        r.push_back({static_cast<int>(q.asInt("ID_REGIAO_VENDA")), q.asText("NM_REGIAO_VENDA")});
    return r;
}

std::vector<std::string> listaEstados(db::Transaction& central) {
    // There is no ORDER BY, so the states come in database order.
    db::Statement q(central, "select sg_estado from tab_estado");
    q.open();
    std::vector<std::string> r;
    while (q.fetch())
        r.push_back(q.asText("SG_ESTADO"));
    return r;
}

ContagemClientes contaClientesRegiao(db::Transaction& central, int idRegiao) {
    // These conditions are shared by all three branches of the union. The one named parameter
    // appears twice and is set once below for all its uses.
    static const std::string conditions = " where"
                                          " a.ct_cliente = 'S'"
                                          " and a.st_ativo_inativo = 'S'"
                                          " and ((a.id_regiao_venda = :id_regiao_venda) or "
                                          "(a.id_regiao_venda2 = :id_regiao_venda))";
    // Each use of the join is followed directly by an "and" clause, so the model filter becomes
    // part of the inner join's ON condition.
    static const std::string join = " inner join tab_nat_operacao n on n.id_nat_operacao =a.id_nat_operacao";
    // Three tagged counts are combined in one union. Total counts natures of model 83 or 87, so a
    // customer is counted in Total and in its own row: 5 invoice customers and 3 order customers
    // give Total 8, NF 5, Pedido 3.
    db::Statement q(
        central,
        "select count(a.id_pessoa), 'Total' as tipo from cad_pessoa a" + join +
            "                                      and ((n.id_modelo_doc =83) or (n.id_modelo_doc =87))" +
            conditions + " union all" + " select count(a.id_pessoa), 'NF' as tipo from cad_pessoa a" + join +
            " and n.id_modelo_doc =83" + conditions + " union all" +
            " select count(a.id_pessoa), 'Pedido' as tipo from cad_pessoa a" + join +
            " and n.id_modelo_doc =87" + conditions);
    q.set("id_regiao_venda", idRegiao);
    q.open();
    ContagemClientes c;
    while (q.fetch()) {
        // The count column has no alias, so it is read by position.
        const int n = static_cast<int>(q.field(0).asInt());
        // The union can give the three literals one fixed-length type, padding 'NF' with spaces,
        // and trimming lets the comparisons match. A tag that matches none of them is ignored, and
        // a missing row leaves its count at 0.
        const std::string tipo = app::trimmed(q.asText("TIPO"));
        if (tipo == "Total")
            c.total = n;
        else if (tipo == "NF")
            c.nf = n;
        else if (tipo == "Pedido")
            c.pedido = n;
    }
    return c;
}

Veiculo lerVeiculoVendedor(db::Transaction& central, int idVendedor) {
    db::Statement q(central, "select DS_PLACA_VEICULO,DS_UF_PLACA ,"
                             " id_pessoa"
                             " from cad_pessoa"
                             " where"
                             " id_pessoa =:idPessoa");
    q.set("idPessoa", idVendedor);
    q.open();
    Veiculo v;
    // With no row for the key, both fields stay empty.
    if (q.fetch()) {
        v.placa = q.asText("DS_PLACA_VEICULO");
        v.uf = q.asText("DS_UF_PLACA");
    }
    return v;
}

void gravarVeiculoVendedor(db::Transaction& central, int idVendedor, const Veiculo& v) {
    db::Statement u(central, "update cad_pessoa"
                             " set"
                             " DS_PLACA_VEICULO =:DS_PLACA_VEICULO,"
                             " DS_UF_PLACA=:DS_UF_PLACA"
                             " where"
                             " id_pessoa =:id_pessoa");
    u.set("DS_PLACA_VEICULO", v.placa).set("DS_UF_PLACA", v.uf).set("id_pessoa", idVendedor);
    u.execute();
    // The update becomes permanent, and the transaction stays usable for the caller's further
    // statements.
    central.commitRetaining();
}

} // namespace kitprep
