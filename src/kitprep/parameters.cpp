/*
 * Reads the central parameter row into Parametros, stores the company used for customers created
 * on the road, and loads the new-customer settings. FcParametrosClienteNovo warns through the
 * interaction when the action "gerar" lacks one of those settings. Each function works on the
 * given central transaction, and only PcDefineEmpresaClienteNovo writes.
 */
#include "kitprep/parameters.h"

#include "app/settings.h"

namespace kitprep {

Parametros PcIdConfGerais(db::Transaction& central) {
    db::Statement q(
        central, " select ID_NAT_OPERACAO_NF_VENDEDOR,ID_NAT_OPERACAO_Fora,ID_NAT_OPERACAO_PEDIDO_VENDEDOR,"
                 " id_nat_operacao_pedido_nfe,ID_TABELA_PRECO,id_empresa,id_usuario_central"
                 " ,ID_NAT_OPERACAO_bonificacao,ST_TAG_VTOTTRIB from tab_parametro");
    q.open();
    Parametros p;
    // Only the first parameter row is read. Without any row, every field keeps its default.
    if (!q.fetch()) return p;
    // asInt yields a 64-bit value, and each key is narrowed to int.
    const auto integer = [&](const char* name) { return static_cast<int>(q.asInt(name)); };
    p.natNfVendedor = integer("ID_NAT_OPERACAO_NF_VENDEDOR");
    p.natFora = integer("ID_NAT_OPERACAO_FORA");
    p.natPedidoVendedor = integer("ID_NAT_OPERACAO_PEDIDO_VENDEDOR");
    p.natPedidoNfe = integer("ID_NAT_OPERACAO_PEDIDO_NFE");
    p.tabelaPrecoPadrao = integer("ID_TABELA_PRECO");
    p.idEmpresa = integer("ID_EMPRESA");
    p.usuarioCentral = integer("ID_USUARIO_CENTRAL");
    p.natBonificacao = integer("ID_NAT_OPERACAO_BONIFICACAO");
    p.stTagVtottrib = q.asText("ST_TAG_VTOTTRIB");
    return p;
}

int PcDefineEmpresaClienteNovo(db::Transaction& central, const std::string& cnpjEmpresa) {
    // Matches by CNPJ among company records that have no tax regime, the opposite of the regime
    // filter in the company chooser.
    db::Statement q(central, " select id_pessoa from cad_pessoa where no_cnpj_cpf = :cnpj"
                             "  and id_regime_tributario is null "
                             " and ct_empresa = 'S'");
    q.set("cnpj", cnpjEmpresa);
    q.open();
    // With no match the stored key is 0. With several matches, the first one fetched is stored.
    const int id = q.fetch() ? static_cast<int>(q.asInt("ID_PESSOA")) : 0;
    q.close();
    // The update has no WHERE clause, so it sets the company on every parameter row.
    db::Statement u(central, " update tab_parametro set id_empresa_cliente_novo = :id");
    u.set("id", id);
    u.execute();
    central.commitRetaining();
    return id;
}

bool FcParametrosClienteNovo(db::Transaction& central, const std::string& acao, ClienteNovo& out,
                             app::Interaction& ui) {
    db::Statement q(central,
                    "select id_tabela_preco_cliente_novo,id_empresa_cliente_novo from tab_parametro");
    q.open();
    // Without a parameter row both values stay null and are treated as missing.
    db::Value tabela, empresa;
    if (q.fetch()) {
        tabela = q.field("ID_TABELA_PRECO_CLIENTE_NOVO");
        empresa = q.field("ID_EMPRESA_CLIENTE_NOVO");
    }
    const bool gerar = acao == "gerar";
    // A missing price table fails only for "gerar". Otherwise out.idTabelaPreco keeps its value.
    if (!tabela.isNull()) {
        out.idTabelaPreco = static_cast<int>(tabela.asInt());
    } else if (gerar) {
        ui.message(app::MessageKind::Warning, app::kTitleAviso,
                   "Tabela de Preço para Clientes Novos não foi informada");
        return false;
    }
    // A key of 0 counts as missing, like null. It is the value PcDefineEmpresaClienteNovo stores
    // when no company matches.
    if (!empresa.isNull() && empresa.asInt() != 0) {
        out.idEmpresa = static_cast<int>(empresa.asInt());
        return true;
    }
    if (gerar) {
        ui.message(app::MessageKind::Warning, app::kTitleAviso,
                   "Não foi encontrada a Nossa Empresa para novos clientes, com o mesmo CNPJ e sem regime "
                   "tributário.");
        return false;
    }
    // Actions other than "gerar" succeed even without a company, leaving out.idEmpresa unchanged.
    return true;
}

} // namespace kitprep
