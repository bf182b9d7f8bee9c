// The central schema and the transfer template against what the program and the kits do with them.

#include "erp/erp.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using testsupport::TempDir;

// Collects the names of user tables. A row of rdb$relations counts when its system flag is zero (a
// null flag is treated as zero) and it has no view BLR, so views and the engine's own tables are
// left out. Names are trimmed so they compare equal to the plain strings in the expected lists.
// The result is a sorted set, so callers compare it with those lists by set equality, whatever
// order the engine returns rows in.
std::set<std::string> userTables(db::Connection& conn) {
    // The transaction is scoped to this call; the statement below lives inside it and both end
    // when the function returns.
    db::Transaction tx(conn);
    db::Statement q(tx, "select trim(rdb$relation_name) as name from rdb$relations "
                        "where coalesce(rdb$system_flag, 0) = 0 and rdb$view_blr is null");
    std::set<std::string> names;
    // The statement has no parameters, so it is opened right away; fetch returns false once the
    // rows run out, which ends the loop.
    q.open();
    while (q.fetch())
        names.insert(q.asText("NAME"));
    return names;
}

// Name, type, sub-type, length in characters, precision and scale of every column of a table.
std::map<std::string, std::string> columnDefinitions(db::Connection& conn, const std::string& table) {
    // Builds one string per column: "type/subtype/chars/precision/scale", with " not null" added
    // when the column is mandatory. Nulls are coalesced to 0 so that absent attributes still
    // compare equal. For example, field type 7, subtype 1, no character length, precision 4 and
    // scale -2 give "7/1/0/4/-2". Domain names, defaults and column positions are not included, so
    // only these attributes and the column names take part in comparisons.
    db::Transaction tx(conn);
    db::Statement q(
        tx, "select trim(rf.rdb$field_name) as name, f.rdb$field_type as ftype, "
            "coalesce(f.rdb$field_sub_type, 0) as subtype, coalesce(f.rdb$character_length, 0) as chars, "
            "coalesce(f.rdb$field_precision, 0) as prec, coalesce(f.rdb$field_scale, 0) as scale, "
            "coalesce(rf.rdb$null_flag, 0) as notnull "
            "from rdb$relation_fields rf join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
            "where rf.rdb$relation_name = :t");
    // The table name is bound as a parameter and matched against the stored relation name. Callers
    // pass names taken from userTables or upper-case literals, which match that stored form.
    q.set("T", table);
    std::map<std::string, std::string> cols;
    q.open();
    while (q.fetch()) {
        // The map is keyed by column name, so column order plays no part when two tables are
        // compared; only names and attribute strings do.
        cols[q.asText("NAME")] = std::to_string(q.asInt("FTYPE")) + "/" + std::to_string(q.asInt("SUBTYPE")) +
                                 "/" + std::to_string(q.asInt("CHARS")) + "/" +
                                 std::to_string(q.asInt("PREC")) + "/" + std::to_string(q.asInt("SCALE")) +
                                 (q.asInt("NOTNULL") ? " not null" : "");
    }
    return cols;
}

// The table name is spliced into the text because an identifier cannot be a parameter. Callers
// pass names returned by userTables.
long rowCount(db::Connection& conn, const std::string& table) {
    db::Transaction tx(conn);
    // The count comes back through scalar(...).asInt() and is widened to long, the type the test
    // compares against.
    return static_cast<long>(db::scalar(tx, "select count(*) from " + table).asInt());
}

// Prepares every statement on `conn` and reports each that the engine refuses, with its message.
void expectAllPrepare(db::Connection& conn, const std::vector<std::string>& statements) {
    // A single transaction serves every statement. Each Statement is only constructed inside the
    // try block and destroyed at its end; it is never opened or executed. Inserts, updates and
    // procedure calls in the lists therefore change no data, and their parameters never need
    // values.
    db::Transaction tx(conn);
    for (const auto& sql : statements) {
        try {
            db::Statement st(tx, sql);
        } catch (const db::Error& e) {
            // ADD_FAILURE is non-fatal, so the loop goes on and one run reports every refused
            // statement together with the engine's message.
            ADD_FAILURE() << sql << "\n  -> " << e.what();
        }
    }
}

// The exact set of user tables the central database must hold. The test compares with set
// equality, so an extra table fails just as a missing one does. TAB_NUM_DOCUMENTO and
// CAD_CLIENTE_NOVO appear only in the transfer list below, not here.
const std::vector<std::string> kCentralTables = {
    // users and permissions
    "SIS_GR_USUARIO",
    "SIS_USUARIO",
    "SIS_FORMULARIO",
    "SIS_COMPONENTE",
    "SIS_EVENTO_AUTORIZADO",
    // parameters and the ERP's update log
    "TAB_PARAMETRO",
    "MOV_LOG_ATUALIZACAO",
    // places
    "TAB_PAIS",
    "FIX_ST_ESTADO",
    "TAB_ESTADO",
    "TAB_CIDADE",
    "TAB_REGIAO_VENDA",
    // people
    "CAD_PESSOA",
    "CAD_CONTATO_PESSOA",
    "CAD_END_PESSOA",
    // products and taxes
    "TAB_TIPO_PRODUTO",
    "FIX_ORIGEM_MERC",
    "TAB_GRUPO_ICMS",
    "FIX_TRIBUT_ICMS",
    "TAB_REGRA_ICMS",
    "TAB_REGRA_GRUPO",
    "TAB_NCM_NBS",
    "CAD_PRODUTO",
    "TAB_TABELA_PRECO",
    "TAB_PRECO_TABELA",
    // documents
    "FIX_IMPRESSORA",
    "FIX_TP_DOCUMENTO",
    "FIX_MODELO_DOC",
    "FIX_ST_NF",
    "TAB_NAT_OPERACAO",
    "TAB_OPCAO_TABELA",
    // money
    "TAB_MOTIVO_FINANC",
    "FIX_TP_PAGTO",
    "TAB_PLANO_PAGTO",
    "FIX_EDI_INSTRUCOES_COBRANCA",
    "FIX_MODELO_COB_BANCO",
    "CAD_CONTA",
    // movements
    "MOV_NF_COMERCIO",
    "MOV_NF_COMERCIO_ITEM",
    "MOV_FINANCEIRO",
    "MOV_LOG_CONTROLE",
    "MOV_OCORRENCIA",
    "MOV_OCORRENCIA_MOTIVO",
    "SIS_COMUNICACAO",
    "TAB_TAREFA",
    // trips and number blocks
    "MOV_ATUALIZA_KIT",
    "MOV_NUMERA_KIT",
};

// The exact set of user tables in the transfer template, grouped by which side writes them. Every
// entry except TAB_NUM_DOCUMENTO and CAD_CLIENTE_NOVO is also a central table, and those shared
// tables must match their central column definitions (see
// TemplateTablesHaveTheCentralDefinitions).
const std::vector<std::string> kTransferTables = {
    // written by the head office
    "TAB_TIPO_PRODUTO",
    "TAB_OPCAO_TABELA",
    "FIX_ORIGEM_MERC",
    "TAB_GRUPO_ICMS",
    "FIX_ST_ESTADO",
    "FIX_TRIBUT_ICMS",
    "TAB_ESTADO",
    "TAB_PAIS",
    "FIX_IMPRESSORA",
    "FIX_TP_DOCUMENTO",
    "FIX_MODELO_DOC",
    "TAB_MOTIVO_FINANC",
    "FIX_EDI_INSTRUCOES_COBRANCA",
    "CAD_CONTA",
    "FIX_MODELO_COB_BANCO",
    "TAB_REGIAO_VENDA",
    "TAB_PLANO_PAGTO",
    "FIX_TP_PAGTO",
    "TAB_CIDADE",
    "TAB_NAT_OPERACAO",
    "TAB_REGRA_ICMS",
    "CAD_PRODUTO",
    "TAB_REGRA_GRUPO",
    "SIS_USUARIO",
    "SIS_GR_USUARIO",
    "CAD_PESSOA",
    "CAD_CONTATO_PESSOA",
    "CAD_END_PESSOA",
    "TAB_PRECO_TABELA",
    // both ways
    "MOV_FINANCEIRO",
    "SIS_COMUNICACAO",
    "TAB_PARAMETRO",
    "TAB_NUM_DOCUMENTO",
    // written by the kit
    "MOV_NF_COMERCIO",
    "MOV_NF_COMERCIO_ITEM",
    "MOV_OCORRENCIA",
    "MOV_OCORRENCIA_MOTIVO",
    "MOV_LOG_CONTROLE",
    "CAD_CLIENTE_NOVO",
};

// Column lists the program reads or writes, as the program's own statements name them.
const std::map<std::string, std::string> kProgramColumns = {
    {"SIS_USUARIO",
     "ID_USUARIO, ID_GR_USUARIO, NM_ACESSO, DS_SENHA, NM_USUARIO, ST_RH, ST_COMPRA, ST_COMERCIAL, "
     "ST_OPERACIONAL, ST_FINANCEIRO, ST_RESTRICAO_NF, ST_RESTRICAO_CLI, ID_PESSOA"},
    {"CAD_PESSOA",
     "ID_PESSOA, NM_PESSOA, NM_PESQUISA, NO_CNPJ_CPF, NO_IE_RG, CT_CLIENTE, NM_WEB_SITE, CT_TRIBUTACAO_IPI, "
     "CT_TRIBUTACAO_ICMS, CT_CATEGORIA, ID_REGIAO_VENDA, CD_PESSOA, DS_PLACA_VEICULO, DS_UF_PLACA, "
     "ID_NAT_OPERACAO, "
     "ID_TRANSPORTADORA, ID_TP_FRETE, ID_VENDEDOR, ID_PLANO_PAGTO, ID_TP_COBRANCA, ID_MOTIVO_FINANC, "
     "TP_PESSOA, "
     "TX_OBS_PESSOA, TX_RESTRICAO, ID_ST_CREDITO, PO_ALIQUOTA_IR, PO_ALIQUOTA_CSLL, ID_TABELA_PRECO, "
     "ID_TP_PAGTO, "
     "ID_CONTA, NO_INSC_MUNICIPAL, CD_PRODUTOR, CT_CONTRIBUINTE_ICMS, DS_INSCRICAO_MUNICIPAL, "
     "PO_ALIQUOTA_SIMPLES, "
     "ID_REGIAO_VENDA2, ID_EMPRESA, CD_OP_PRECO_PRODUTO, ID_ATUALIZA_KIT, ST_ATIVO_INATIVO, CT_EMPRESA, "
     "CT_REPRESENT, "
     "ID_REGIME_TRIBUTARIO, PO_COMISSAO, DT_CADASTRO, CT_FORNECEDOR, CT_FABRICA, CT_TRANSPORT, "
     "CT_FUNCIONARIO, "
     "ST_TRIB_PIS, ST_TRIB_COFINS, ST_TRIB_CSLL, ST_TRIB_IRPJ, ST_SELECIONADO, ST_CONTRATO, "
     "ST_RENOVACAO_AUTOMATICA, "
     "CT_OUTROS, CT_OUTROS_2, CT_OUTROS_3, CT_OUTROS_4, CT_OUTROS_5, CT_OUTROS_6, CT_OUTROS_7, CT_OUTROS_8, "
     "CT_OUTROS_9, st_atualizar_potencial, st_trib_iss, ct_mensalista, st_comiisao_ad2, st_comiisao_ad3, "
     "st_comiisao_ad4, st_comiisao_ad5, st_credito_fat, st_credito_fat2, st_credito_fat3, st_credito_fat4, "
     "st_credito_fat5, ct_avaliacao_meta_venda, SG_ORIGEM_CAD, ID_LOG_INC, DH_LOG_INC, dt_nascimento"},
    {"CAD_CONTATO_PESSOA",
     "ID_CONTATO_PESSOA, ID_PESSOA, NO_FONE, NM_CONTATO, ST_FONE_PRINCIPAL, ST_CONTATO_COBRANCA, "
     "ST_CONTATO_COMERCIAL, ST_FAX_PRINCIPAL, NM_E_MAIL, ST_EMAIL_PRINCIPAL, st_email_comissao, "
     "ST_EMAIL_NFE, SG_ORIGEM_CAD, CT_CONTROLADOR, CT_ADMINISTRADOR, CT_PROCURADOR, "
     "CT_CONTROLADORA, CT_CONTROLADA, CT_COLIGADA"},
    {"CAD_END_PESSOA",
     "ID_END_PESSOA, ID_PESSOA, ID_CIDADE, NO_CEP, NM_LOGRADOURO, DS_NUMERO, DS_COMPLEMENTO, "
     "NM_BAIRRO, ST_FATURA, ST_ENTREGA, ST_COBRANCA, ST_CORRESP, ST_COMERCIAL, ST_RESIDENCIAL, "
     "ST_CONJUGE, SG_ORIGEM_CAD, ID_LOG_INC, DH_LOG_INC"},
    {"TAB_PARAMETRO",
     "ID_PARAMETRO, FM_MASCARA_QUANTIDADE, FM_MASCARA_VALOR, ID_EMPRESA, NM_ESPECIFICACAO_TECNICA, "
     "ID_USUARIO_CENTRAL, "
     "NM_PASTA_FTP_VENDEDOR, ID_VENDEDOR_LOJA, ID_USUARIO_WSSIM, ID_NAT_OPERACAO_NF_VENDEDOR, "
     "ID_NAT_OPERACAO_PEDIDO_VENDEDOR, ID_TABELA_PRECO, ID_NAT_OPERACAO_FORA, ID_NAT_OPERACAO_PEDIDO_NFE, "
     "ID_NAT_OPERACAO_BONIFICACAO, ID_ATUALIZA_KIT, id_empresa_cliente_novo, id_tabela_preco_cliente_novo, "
     "dt_vencto_boleto, hr_inicial_trabalho, hr_final_trabalho, PO_MULTA, PO_JUROS, "
     "qt_dias_atraso_bloq_cred, "
     "id_produto_principal, vl_produto_promo1, vl_produto_promo2, ST_TAG_VTOTTRIB, "
     "ID_PLANO_PAGTO_CAR_CREDITO, "
     "ID_PLANO_PAGTO_CAR_DEBITO, ID_CONTA_CAR_CREDITO, ID_CONTA_CAR_DEBITO, NM_EMPRESA, LOGO_EMPRESA, "
     "ST_CONFIRMA_SAIR, TX_BLOQUEIO, NO_CNPJCPF, NM_CONTATO, NO_FONE, DS_E_MAIL, DH_ATUALIZACAO_INICIAL, "
     "DH_ATUALIZACAO_FINAL, vl_km_inicial, vl_km_final, vl_peso_saida, vl_peso_pressao, "
     "vl_peso_carregamento, "
     "vl_peso_retorno, qt_saida_nitro, qt_carga_nitro, qt_retorno_nitro, ds_liberacao_pressao"},
    {"MOV_ATUALIZA_KIT",
     "ID_ATUALIZA_KIT, NO_KIT, ID_VENDEDOR, ID_REGIAO_VENDA, ID_EMPRESA, ID_AJUDANTE, "
     "DS_PLACA_VEICULO, DS_UF_PLACA, DH_ATUALIZA_INICIAL, DH_ATUALIZA_DIARIA, DH_ATUALIZA_FINAL, "
     "ID_SITUACAO, TX_FECHAMENTO, VL_KM_INICIAL, VL_KM_FINAL, VL_PESO_SAIDA, VL_PESO_PRESSAO, "
     "VL_PESO_CARREGAMENTO, VL_PESO_RETORNO, QT_SAIDA_NITRO, QT_CARGA_NITRO, QT_RETORNO_NITRO, "
     "DS_LIBERACAO_PRESSAO, ID_LOG, DH_LOG"},
    {"MOV_NUMERA_KIT",
     "ID_NUMERA_KIT, ID_EMPRESA, ID_MODELO_DOC, DS_SERIE_NF, NO_PRIMEIRO_NUM, NO_ULTIMO_NUM, "
     "QT_NUMEROS, NO_KIT, ID_ATUALIZA_KIT, DH_ATUALIZA_INICIAL, DH_ATUALIZA_FINAL, ID_NAT_OPERACAO"},
    {"MOV_FINANCEIRO",
     "ID_FINANCEIRO, DT_EMISSAO, NO_DOCUMENTO, ID_PESSOA, ID_TP_MOV_FINANC, DT_VENCTO, VL_DOCUMENTO, "
     "ID_MOTIVO_FINANC, "
     "DS_HISTORICO, DT_BAIXA, VL_BAIXA, ID_TP_COBRANCA, NO_DOC_COBRANCA, ID_EMPRESA, ID_TP_PAGTO, "
     "ID_NF_COMERCIO, "
     "VL_IRRF, VL_DESCONTO, VL_MULTA, VL_JUROS, ID_CONTA, VL_OUTROS, VL_ABATIMENTO, VL_OUTRAS_REDUCOES, "
     "VL_MONETARIA, "
     "VL_OUTROS_ACRESCIMOS, ID_EDI_INSTRUCOES_COBRANCA_1, ID_EDI_INSTRUCOES_COBRANCA_2, "
     "NO_EDI_DIAS_INSTRUCAO_1, "
     "NO_EDI_DIAS_INSTRUCAO_2, DS_EDI_INSTRUCOES_COBRANCA, CD_AGENCIA_CEDENTE, CD_BARRAS, "
     "DS_LINHA_DIGITAVEL, "
     "CD_EDI_ESPECIE_TITULO, CD_EDI_IDENTIFICACAO, ID_SITUACAO_COBRANCA, VL_PIS_RETIDO, VL_COFINS_RETIDO, "
     "VL_CS_RETIDO, cd_edi_banco, ID_ATUALIZA_KIT, DH_LOG_INC, vl_variacao_cambial, no_cheque, "
     "ID_FINANCEIRO_CENTRAL, vl_iss_retido"},
    {"MOV_NF_COMERCIO",
     "ID_NF_COMERCIO, ID_EMPRESA, NR_NOTA_FISCAL, DS_MODELO_NF, DS_SERIE_NF, ID_ST_NF, "
     "ID_DESTINATARIO_REMETENTE, "
     "ID_CIDADE, DT_EMISSAO, DT_SAIDA_ENTRADA, ID_TP_COBRANCA, VL_PRODUTOS, VL_FRETE, VL_SEGURO, "
     "VL_OUT_DESPESAS, "
     "VL_IPI, VL_DESCONTO, VL_TOTAL_NF, VL_BASE_ICMS, VL_ICMS, VL_BASE_ICMS_SUBST, VL_ICMS_SUBST, "
     "ID_TRANSPORTADORA, "
     "ID_TP_FRETE, DS_PLACA_VEICULO, DS_UF_PLACA, DS_NOSSO_PEDIDO, DS_PEDIDO_CLIENTE, ID_NAT_OPERACAO, "
     "ID_TP_MOV_ESTOQUE, ST_FINANCEIRO, TX_OBS_NF, NO_VOLUMES, DS_ESPECIE, DS_MARCA, DS_NUMERO, VL_COMISSAO, "
     "ID_VENDEDOR, ID_PLANO_PAGTO, ID_CONTA, TX_INFORMACAO_IMPRESSAO, VL_TOTAL_PESO_LIQ, VL_TOTAL_PESO_BRUT, "
     "ID_END_FATURAMENTO, HR_IMPRESSAO, ID_FRETE, SG_ESTADO, ID_END_ENTREGA, ID_CIDADE_ENTREGA, "
     "SG_ESTADO_ENTREGA, "
     "DT_VENCTO1, ID_MODELO_DOC, ID_TP_PAGTO, ID_MODELO_DOC_FISCAL, VL_DESPESA_IMPOSTO, ST_GERAR_SINTEGRA, "
     "NO_MES_APURACAO_ICMS, NO_ANO_APURACAO_ICMS, DT_SINTEGRA, HR_SOLICITACAO, CT_CALCULAR_PESO, "
     "ST_USAR_SALDO, "
     "ST_IMPOSTO_ANTEC, ST_INCLUIR_FRETE_PARC, CT_GARANTIA, CT_INTERNET, CT_ESPECIFICACOES_TECNICAS, "
     "CT_MOSTRAR_FOTO, "
     "CT_MOSTRAR_COMISSAO, CT_CUSTO_MARGEM, CT_FRETE, ST_OMITIR_VL_PRODUTO, ST_OMITIR_VL_SERVICO, "
     "ST_OMITIR_COD_FAB, "
     "ST_EMERGENCIA, ST_INDICACAO, ST_VERIFICACAO, ST_AGENDAMENTO, ST_MANTER_FRETE, ST_DEVOLVIDO, "
     "TX_MSG_FISCO, "
     "ID_ATUALIZA_KIT"},
    {"MOV_NF_COMERCIO_ITEM",
     "ID_NF_COMERCIO_ITEM, ID_NF_COMERCIO, ID_PRODUTO, QT_PRODUTO, VL_UNITARIO, ID_ORIGEM_MERC, "
     "ID_TRIBUT_ICMS, "
     "PO_ALIQ_ICMS, PO_REDUCAO_ICMS, PO_ALIQ_IPI, VL_IPI, VL_ICMS, VL_CUSTO_REAL, CD_IPI, CD_REGRA, "
     "CD_SITUACAO_TRIBUTARIA, NM_PRODUTO, TX_ESPECIFICACOES, NO_ITEM, CT_REVENDEDOR, VL_BASE_TOTAL_ICMS, "
     "VL_DESCONTO, "
     "VL_BASE_ICMS_SUBST, VL_ICMS_SUBST, VL_ICMS_SINTEGRA, VL_BASE_IPI, VL_BASE_PRODUTO, VL_BASE_DESPESAS, "
     "ST_FRETE_INCLUSO, VL_TOTAL_AJUSTADO, VL_TOTAL, NO_CFOP, VL_BASE_ISENTO_ICMS, VL_BASE_OUTRAS_ICMS, "
     "VL_BASE_ISENTO_IPI, VL_BASE_OUTRAS_IPI, PO_VAL_AGREGADO, PO_ICMS_SUBST, CD_CFOP, VL_FRETE_AJUSTADO, "
     "VL_SEGURO_AJUSTADO, VL_OUTRAS_AJUSTADO, VL_DESCONTO_AJUSTADO, DS_OBSERVACOES, NO_KIT, QT_KIT, "
     "QT_PRODUTO_KIT, "
     "ST_GERAR_SINTEGRA, DT_SINTEGRA, ID_REGRA_ICMS, CD_CSOSN, CD_CST_IPI, CD_CST_PIS, VL_BC_PIS, PO_PIS, "
     "VL_PIS, "
     "CD_CST_COFINS, VL_BC_COFINS, PO_COFINS, VL_COFINS, NO_ITEM_PEDIDO_CLIENTE, VL_UNIT_TABELA, "
     "po_comissao, "
     "ST_MANTER_PRECO, ST_MANTER_COMISSAO, NO_LOTE_VENDA, DT_CRIACAO_LOTE_VENDA, DT_VALIDADE_VENDA"},
    {"CAD_PRODUTO",
     "ID_PRODUTO, NM_PRODUTO, CD_PRODUTO, DS_UNIDADE, VL_VENDA, ID_ORIGEM_MERC, ID_GRUPO_ICMS, "
     "PO_ALIQUOTA_IPI, PESO_BRUTO, PESO_LIQUIDO, DS_CODIGO_IPI, DS_PRODUTO_NF, ID_TP_PRODUTO, "
     "CD_CST_IPI_SAI, CD_CST_IPI_ENT, CD_CST_PIS_SAI, PO_PIS_SAI, CD_CST_COFINS_SAI, PO_COFINS_SAI, "
     "CD_CST_PIS_ENT, CD_CST_COFINS_ENT, PO_COFINS_ENT, PO_PIS_ENT, ST_CONTROLAR_LOTE_VENDA, "
     "DT_CRIACAO_LOTE_VENDA, DT_VALIDADE_VENDA, NO_LOTE_VENDA, po_aliquota_impostos, ST_VENDA"},
    {"CAD_CONTA",
     "id_conta, nm_conta, id_edi_instrucoes_cobranca_1, id_edi_instrucoes_cobranca_2, "
     "no_edi_dias_instrucao_1, no_edi_dias_instrucao_2, cd_edi_especie_titulo, cd_edi_identificacao, "
     "id_titular, ID_BANCO, CD_BANCO, DV_BANCO, CD_AGENCIA, DV_AGENCIA, CD_CONTA, DV_CONTA, "
     "ds_instrucao_cob, CD_APLICACAO, CD_CARTEIRA, CD_CEDENTE, SG_CARTEIRA, sg_edi_especie_titulo, "
     "po_juros, DS_LOCAL_PAGTO, ST_IMPRIME_BOLETO, ID_MODELO_COB_BANCO, NO_NOSSONUMERO_FIXO, no_proximo_num"},
    {"TAB_NAT_OPERACAO",
     "ID_NAT_OPERACAO, NM_NATUREZA_INTERNO, CD_INTERNO, CD_CFOP, NM_CFOP, ST_FINANCEIRO, "
     "ST_TRIB_ICMS, ST_TRIB_IPI, ID_MOTIVO_FINANC, ID_TP_MOV_ESTOQUE, TX_MSG_FISCO, ID_MODELO_DOC, "
     "DS_SERIE_NF, TX_OBSERVACOES, ID_MODELO_DOC_FISCAL, DS_ESPECIE, DS_MARCA, ID_TP_FRETE, "
     "ID_CLASSE_OPERACAO, ST_CALCULAR_IMPOSTOS, ST_SOMAR_ICMS, TX_FINAL, st_Compra, st_Comercial, "
     "st_operacional, st_remessa, st_retorno"},
    {"TAB_REGRA_ICMS",
     "ID_REGRA_ICMS, ID_TRIBUT_ICMS, DS_REGRA_ICMS, PO_ALIQ_ICMS, PO_REDUCAO_ICMS, TX_MSG_FISCO, "
     "DT_VALIDADE, PO_VAL_AGREGADO, PO_ALIQ_ICMS_ST, PO_REDUCAO_ICMS_ST, PO_REDUCAO_BC_ICMS, CD_CSOSN"},
    {"TAB_REGRA_GRUPO",
     "ID_REGRA_GRUPO, ID_GRUPO_ICMS, ID_REGRA_ICMS, CT_CONSUMIDOR_REVENDEDOR, NO_PRIORIDADE, "
     "CD_SG_ESTADO, CD_NAT_OPERACAO"},
    {"TAB_TIPO_PRODUTO",
     "ID_TP_PRODUTO, NM_TP_PRODUTO, CT_MAT_PRIMA, CT_MERCADORIA, CT_EMBALAGEM, CT_ELABORACAO, "
     "CT_ACABADO, CT_EM_USO, CT_CONSUMO, CT_EQUIPAMENTO, CT_MAT_DIRETO, CT_MAT_INDIRETO, "
     "CT_MAT_SEGURANCA, CT_FERRAMENTA, ID_TIPO_ITEM_EFD, CT_AVALIACAO_META_VENDA, "
     "ST_EXIGE_ESPECIFICACAO"},
    {"FIX_IMPRESSORA",
     "ID_IMPRESSORA, NM_IMPRESSORA, CD_RESET, CD_10CPI, CD_12CPI, CD_20CPI, CD_EXPANDIDO, "
     "CD_DESEXPANDIDO, CD_ENFANTIZADO, CD_DESENFANTIZADO, CD_NEGRITO, CD_DESNEGRITO, CD_8LPI, "
     "CD_6LPI, CD_15CPI, CD_17CPI"},
    {"FIX_MODELO_DOC",
     "ID_MODELO_DOC, CD_MODELO_DOC, DS_MODELO_DOC, QT_MAX_ITEM, QT_MAX_PARCELA, NM_IMPRESSORA, "
     "QT_COPIAS, ID_IMPRESSORA, QT_MAX_SERVICO, QT_LINHAS_CABECALHO, VL_MARGEM_SUPERIOR, "
     "VL_MARGEM_ESQUERDA, TP_IMPRESSORA, NM_CLIENTE, ID_TP_DOCUMENTO"},
    {"TAB_ESTADO",
     "SG_ESTADO, NM_ESTADO, NO_IE_SUBST, ID_ST_ESTADO, PO_ALIQ_ICMS, ID_PAIS, CD_ESTADO, PO_ALIQ_ICMS_CT"},
    {"FIX_TRIBUT_ICMS", "ID_TRIBUT_ICMS, DS_TRIBUT_ICMS, TP_TRIBUT_SINTEGRA, TP_TRIBUT_PDV, ST_SUBST_TRIB"},
    {"TAB_OPCAO_TABELA", "ID_OPCAO_TABELA, DS_OPCAO_TABELA, ID_TABELA, CD_OPCAO_TABELA, DS_OBS"},
    {"TAB_MOTIVO_FINANC",
     "ID_MOTIVO_FINANC, DS_MOTIVO_FINANC, DS_HISTORICO, ID_TP_MOV_FINANC, ST_USO_VENDEDOR"},
    {"FIX_TP_PAGTO", "ID_TP_PAGTO, DS_TP_PAGTO, ST_USO_VENDEDOR, ST_USO_PDV, ST_BLOQUEIO_COMERCIAL"},
    {"TAB_PLANO_PAGTO",
     "ID_PLANO_PAGTO, NM_PLANO_PAGTO, QT_PARCELAS, QT_PRAZO1, PO_DESPESA_COBRANCA, ST_USO_VENDEDOR"},
    {"SIS_COMUNICACAO",
     "ID_COMUNICACAO, DT_COMUNICACAO, HO_COMUNICACAO, ID_REMETENTE, ID_DESTINATARIO, DS_ASSUNTO, "
     "DS_COMUNICACAO, DT_RECEB, HO_RECEB, DH_TRANSMISSAO, ID_CENTRAL, ID_ATUALIZA_KIT"},
    {"MOV_OCORRENCIA",
     "ID_OCORRENCIA, ID_PRODUTO, ID_PESSOA, ID_USUARIO, CT_RECLAMACAO, CT_SUGESTAO, CT_SOLITACAO, "
     "CT_INFORMATIVO, CT_CONTATO, CT_VISITA, DT_REGISTRO, TX_OCORRENCIA, CT_ALERTA, ID_SITUACAO, "
     "ID_MOTIVO, HO_REGISTRO, ID_ATUALIZA_KIT"},
    {"MOV_LOG_CONTROLE", "ID_LOG_CONTROLE, ID_LOG_EVENTO, DH_LOG_EVENTO, ID_LOG_USUARIO, ID_LOG_REGISTRO, "
                         "DS_LOG_OBSERVACAO"},
    {"TAB_TAREFA",
     "ID_TAREFA, ID_USUARIO_CRIACAO, ID_PESSOA, DS_TAREFA, TX_DETALHE, ST_COMERCIAL, ST_OPERACIONAL, "
     "ST_ADMINISTRATIVO, ST_FINANCEIRO, ST_COMPRAS, DH_CRIACAO, DT_AVISO, ID_NF_COMERCIO"},
    {"TAB_PRECO_TABELA", "ID_PRECO_TABELA, ID_TABELA_PRECO, ID_PRODUTO, VL_PRECO, ST_ATIVO"},
    {"TAB_TABELA_PRECO", "ID_TABELA_PRECO, DS_TABELA_PRECO, ST_TABELA_ATIVA"},
    {"TAB_NCM_NBS", "CD_NCM_NBS, PO_ALIQ_NAC, PO_ALIQ_IMP"},
    {"FIX_ST_NF", "ID_ST_NF, NM_ST_NF"},
    {"SIS_EVENTO_AUTORIZADO", "ID_EVENTO_AUTORIZADO, ID_GR_USUARIO, ID_COMPONENTE"},
    {"MOV_LOG_ATUALIZACAO", "NO_LOG_ATUALIZACAO"},
};

// The central database and the template are built once per test process, when a test first asks for them.
class Schemas : public ::testing::Test {
protected:
    // Releases the shared TempDir after the last test of the suite. A later call to central() or
    // transfer() then builds a fresh directory and fresh databases.
    static void TearDownTestSuite() { dir_.reset(); }

    // The captureless lambda converts to the plain function pointer that open expects. The
    // database is built only when central.fdb is missing from the shared directory.
    static db::Connection central() {
        return open("central.fdb", [](const db::ConnectParams& p) { erp::createCentral(p, false); });
    }
    // Same as central(), but for the template file, which is built by createTemplate.
    static db::Connection transfer() {
        return open("template.fdb", [](const db::ConnectParams& p) { erp::createTemplate(p); });
    }

private:
    // Creates the shared directory on first use. It builds a database only when its file does not
    // exist yet, then attaches a new connection on every call. Whichever test runs first pays the
    // creation cost, and any test may come first. Changes a test makes to these files, such as
    // advancing generators, are seen by the tests that follow.
    static db::Connection open(const std::string& name, void (*create)(const db::ConnectParams&)) {
        if (!dir_) dir_ = std::make_unique<TempDir>();
        const db::ConnectParams p = testsupport::localParams(dir_->file(name));
        if (!std::filesystem::exists(p.database)) create(p);
        return db::Connection::attach(p);
    }

    // Static, so every test in the suite shares one directory and its databases. It is defined out
    // of class just below.
    static std::unique_ptr<TempDir> dir_;
};

std::unique_ptr<TempDir> Schemas::dir_;

// Set equality fails on extra tables as well as missing ones.
TEST_F(Schemas, CentralHoldsTheTablesTheProgramUses) {
    auto conn = central();
    EXPECT_EQ(userTables(conn), std::set<std::string>(kCentralTables.begin(), kCentralTables.end()));
}

// Besides the table set, the template must ship with no rows except one in TAB_PARAMETRO.
TEST_F(Schemas, TemplateHoldsTheTransferTablesAndOnlyTheParameterRow) {
    auto conn = transfer();
    const auto tables = userTables(conn);
    EXPECT_EQ(tables, std::set<std::string>(kTransferTables.begin(), kTransferTables.end()));
    // Appending the table name to the expectation tells which table broke the rule: TAB_PARAMETRO
    // must hold exactly one row, and every other table must be empty.
    for (const auto& table : tables)
        EXPECT_EQ(rowCount(conn, table), table == "TAB_PARAMETRO" ? 1 : 0) << table;
    db::Transaction tx(conn);
    // The single parameter row must carry id 1. The kit's statement "update tab_parametro ...
    // where id_parametro = 1", checked later, targets exactly that row.
    EXPECT_EQ(db::scalar(tx, "select id_parametro from tab_parametro").asInt(), 1);
}

// Prepared statements fail on any unknown table or column, so each list names what the program relies on.
TEST_F(Schemas, ColumnsTheProgramNamesExistCentrallyAndInTheTemplate) {
    // Each column list becomes one select that is only prepared. One unknown name makes the whole
    // statement fail, and the engine's message says which. Unquoted identifiers are
    // case-insensitive, so lower-case entries such as st_trib_iss match upper-case columns.
    auto c = central();
    auto t = transfer();
    auto templateTables = userTables(t);
    for (const auto& [table, columns] : kProgramColumns) {
        // SCOPED_TRACE tags every failure in this iteration with the table name, for both
        // databases.
        SCOPED_TRACE(table);
        expectAllPrepare(c, {"select " + columns + " from " + table});
        // Tables absent from the template, such as MOV_ATUALIZA_KIT and TAB_TAREFA, are checked
        // only against the central database.
        if (templateTables.count(table)) expectAllPrepare(t, {"select " + columns + " from " + table});
    }
}

// For every table the template shares with the central database, the two column maps must be
// equal. An extra column, a missing column, a different type, length, precision or scale, or a
// different not-null flag on either side fails the check. Tables that exist only centrally are
// never visited, because the loop walks the template's tables.
TEST_F(Schemas, TemplateTablesHaveTheCentralDefinitions) {
    auto c = central();
    auto t = transfer();
    auto centralTables = userTables(c);
    for (const auto& table : userTables(t)) {
        // By the two lists, these are TAB_NUM_DOCUMENTO and CAD_CLIENTE_NOVO.
        if (!centralTables.count(table)) continue; // the kit's own tables
        SCOPED_TRACE(table);
        EXPECT_EQ(columnDefinitions(t, table), columnDefinitions(c, table));
    }
}

TEST_F(Schemas, EachDatabaseAcceptsTheStatementsRunOnIt) {
    auto conn = central();
    // The central statements are kept in the program's own form, with mixed case, leading spaces
    // and inline literals, so the engine parses exactly what the program sends. The two
    // position-based inserts prepare only if sis_formulario has exactly three columns and
    // sis_componente exactly six. They therefore also pin the column counts of those tables.
    expectAllPrepare(
        conn,
        {
            // login and permissions
            "select U.*, G.nm_Gr_usuario from sis_usuario U left join sis_gr_usuario G "
            "on U.id_gr_usuario = G.id_gr_usuario",
            "Select id_Nat_Operacao from tab_nat_Operacao Where st_Compra = 'S' or st_Comercial = 'S' or "
            "st_operacional = 'S'",
            // (the register's button rights; an aliased table is reached through its alias only)
            "select sea.id_evento_autorizado as total from sis_evento_autorizado sea, "
            "sis_componente sc, sis_formulario sf where sea.id_gr_usuario = 2 and sea.id_componente = "
            "sc.id_componente and sc.id_form = sf.id_form and nm_form = 'x' and sc.nm_componente = 'y'",
            // the permission registry inserts by position
            "insert into sis_formulario values (:id, :nome, :titulo)",
            "insert into sis_componente values (:id, :form, :nome, :classe, :caption, 'S')",
            // kit preparation
            "select count(a.id_pessoa), 'Total' as tipo from cad_pessoa a inner join tab_nat_operacao n on "
            "n.id_nat_operacao = a.id_nat_operacao and ((n.id_modelo_doc = 83) or (n.id_modelo_doc = 87)) "
            "where "
            "a.ct_cliente = 'S' and a.st_ativo_inativo = 'S' and ((a.id_regiao_venda = :id_regiao_venda) or "
            "(a.id_regiao_venda2 = :id_regiao_venda))",
            "SELECT CP.nm_pessoa, TRV.nm_regiao_venda, MAK.dh_atualiza_inicial FROM CAD_PESSOA CP INNER JOIN "
            "MOV_ATUALIZA_KIT MAK ON(MAK.id_vendedor = CP.id_pessoa) INNER JOIN TAB_REGIAO_VENDA TRV "
            "ON(TRV.id_regiao_venda = MAK.id_regiao_venda) WHERE MAK.no_kit = :no_kit AND "
            "MAK.dh_atualiza_final is null",
            "SELECT nm_pasta_ftp_vendedor, dh_atualizacao_inicial, dh_atualizacao_final FROM TAB_PARAMETRO "
            "PAR",
            "select distinct(c.nm_conta),c.cd_banco,c.dv_banco,c.cd_agencia,c.dv_agencia, c.cd_conta, "
            "c.dv_conta, "
            "c.cd_edi_identificacao,c.id_banco,c.ID_MODELO_COB_BANCO, c.st_imprime_boleto,c.ds_local_pagto, "
            "c.no_proximo_num from cad_pessoa a inner join cad_conta c on c.id_conta = a.id_conta",
            "select * from tAB_MOTIVO_FINANC where ST_USO_VENDEDOR = 'S' union select f.* from "
            "tAB_MOTIVO_FINANC f "
            "inner join tab_nat_operacao n on n.id_motivo_financ = f.id_motivo_financ where "
            "n.id_nat_operacao = :IdNF",
            " select * from CAD_PRODUTO WHERE st_venda = 'S' union select c.* from CAD_PRODUTO c inner join "
            "tab_tipo_produto tp on tp.id_tp_produto = c.id_tp_produto where tp.iD_TIPO_ITEM_EFD = 2",
            "select * from tab_ncm_nbs where cd_ncm_nbs = :dsIpi",
            " select * from mov_financeiro f inner join cad_pessoa c on c.id_pessoa = f.id_pessoa where "
            "f.dt_baixa is "
            "null and f.dt_vencto < (current_date + (select coalesce(p.qt_dias_atraso_bloq_cred,0) from "
            "tab_parametro "
            "p)) and f.id_tp_mov_financ in (2,4,6) and c.id_st_credito = 3",
            "select tab.* from tab_preco_tabela tab inner join cad_produto prod on prod.id_produto = "
            "tab.id_produto "
            "where id_tabela_preco = :t and prod.st_venda='S' and tab.st_ativo='S'",
            "select max(ID_ATUALIZA_KIT) + 1  as id from MOV_ATUALIZA_KIT",
            // intake
            "execute procedure SP_GEN_MOV_NF_COMERCIO_ID",
            " select PO_DESPESA_COBRANCA from tab_plano_pagto where id_plano_pagto = 1",
            "update sis_comunicacao set DT_RECEB = :data, ho_receb = :hora where id_comunicacao = :id",
            // reports and settings
            "select sum(i.qt_produto) from mov_nf_comercio_item i inner join mov_nf_comercio c on "
            "c.id_nf_comercio = "
            "i.id_nf_comercio inner join tab_nat_operacao n on n.id_nat_operacao = c.id_nat_operacao and "
            "n.st_remessa = 'S' inner join cad_produto p on p.id_produto = i.id_produto",
            "select mc.dt_emissao, sit.nm_st_nf from mov_nf_comercio mc inner join fix_st_nf sit on "
            "sit.id_st_nf = "
            "mc.id_st_nf",
            "select a.id_pessoa, a.cd_pessoa, a.nm_pesquisa, a.no_cnpj_cpf,a.po_comissao from cad_pessoa a "
            "where "
            "a.ct_represent ='S'",
            "select tpp.id_plano_pagto, tpp.nm_plano_pagto from tab_plano_pagto tpp where tpp.QT_PARCELAS = "
            "1 and "
            "tpp.ST_USO_VENDEDOR = 'S' order by tpp.nm_plano_pagto",
            "select * from tab_tabela_preco a where a.st_tabela_ativa  ='S'",
            "select max(a.no_log_atualizacao) from mov_log_atualizacao a",
        });

    // These statements run on a kit, so they are prepared against the template. Among them is a
    // select with an embedded "--" line comment followed by a newline, which the engine must
    // accept in the middle of a statement. Another queries rdb$relations for CAD_CLIENTE_NOVO by
    // name.
    auto kit = transfer();
    expectAllPrepare(
        kit,
        {
            " INSERT INTO TAB_NUM_DOCUMENTO (ID_NUM_DOCUMENTO, ID_EMPRESA, DS_SERIE_NF, NO_PROXIMO_NUM, "
            "ID_MODELO_DOC, "
            "NO_PROXIMO_NUM_MAX, NO_PROXIMO_RESERV, NO_PROXIMO_RESERV_MAX, ID_NUMERA_KIT_FAIXA1, "
            "ID_NUMERA_KIT_FAIXA2) "
            "values (:ID_NUM_DOCUMENTO, :ID_EMPRESA, :DS_SERIE_NF, :NO_PROXIMO_NUM, :ID_MODELO_DOC, "
            ":NO_PROXIMO_NUM_MAX, :NO_PROXIMO_RESERV, :NO_PROXIMO_RESERV_MAX, :ID_NUMERA_KIT_FAIXA1, "
            ":ID_NUMERA_KIT_FAIXA2)",
            "select a.id_numera_kit_faixa1, a.id_numera_kit_faixa2, a.ds_serie_nf from tab_num_documento a",
            "select id_atualiza_kit,dh_atualizacao_final,DH_ATUALIZACAO_INICIAL from tab_parametro",
            "select * from cad_cliente_novo c inner join mov_nf_comercio m on m.id_nf_comercio = "
            "c.id_nf_comercio\n"
            "--inner join tab_cidade cid on cid.id_cidade = c.id_cidade\n where c.id_nf_comercio=:idNf",
            "select ID_CLIENTE_NOVO, ID_NF_COMERCIO, NO_CNPJ_CPF, NM_PESSOA, NM_CONTATO, NO_FONE1, NO_FONE2, "
            "NM_BAIRRO, "
            "NM_E_MAIL, NM_LOGRADOURO, DS_NUMERO, DS_COMPLEMENTO, ID_CIDADE, NO_CEP, TX_OBS_PESSOA, "
            "DT_NASCIMENTO "
            "from CAD_CLIENTE_NOVO",
            " select * from rdb$relations a  where a.rdb$relation_name ='CAD_CLIENTE_NOVO'",
            "select * from mov_ocorrencia_motivo a inner join mov_ocorrencia o on o.id_ocorrencia = "
            "a.id_ocorrencia "
            "where o.id_atualiza_kit = :kit order by a.id_ocorrencia",
            " select mf.*, mc.dt_vencto1, mc.id_conta as CONTA_COMERCIO from mov_financeiro mf inner join "
            "mov_nf_comercio mc on (mc.id_nf_comercio = mf.id_nf_comercio) where mf.id_nf_comercio is not "
            "null and "
            "mf.ID_NF_COMERCIO =:ID_NF_COMERCIO",
            " update  tab_regra_grupo set cd_nat_operacao = null where cd_nat_operacao = ''",
            "update tab_parametro set dt_vencto_boleto = :dt_vencto_boleto, hr_inicial_trabalho = "
            ":hr_inicial_trabalho, hr_final_trabalho = :hr_final_trabalho where id_parametro = 1",
        });
}

// Each procedure gets its own transaction. It is executed twice and then read once through its
// selectable form, and the three values must be consecutive. Because the central database is
// shared, earlier tests may already have moved the generators. For that reason the test checks
// only that the first value is positive and that each call adds one. For example, first 5 must
// give second 6 and third 7.
TEST_F(Schemas, GeneratorProceduresHandOutIncreasingKeys) {
    auto conn = central();
    for (const char* procedure :
         {"SP_GEN_MOV_NF_COMERCIO_ID", "SP_GEN_MOV_NF_COMERCIO_ITEM_ID", "SP_GEN_MOV_FINANCEIRO_ID_PRY",
          "SP_GEN_MOV_LOG_CONTROLE_ID", "SP_GEN_CAD_PESSOA_CD_PESSOA"}) {
        SCOPED_TRACE(procedure);
        db::Transaction tx(conn);
        // The statement is prepared once and executed twice, so both calls reuse one prepared
        // procedure call.
        db::Statement exec(tx, std::string("execute procedure ") + procedure);
        exec.execute();
        // Each procedure must return an output named ID; asInt reads it after each execute.
        const auto first = exec.asInt("ID");
        exec.execute();
        const auto second = exec.asInt("ID");
        // The selectable form draws from the same generator.
        const auto third = db::scalar(tx, std::string("select ID from ") + procedure).asInt();
        EXPECT_GT(first, 0);
        EXPECT_EQ(second, first + 1);
        EXPECT_EQ(third, second + 1);
    }
}

// The program adds SCRIPT_RODADO and VERSAO_ERP on its first start; they must not be there before.
TEST(SchemaScripts, VersionColumnsAreLeftForTheProgramToAdd) {
    // The test uses its own TempDir rather than the fixture's shared one, so adding columns to
    // TAB_PARAMETRO here cannot change what the Schemas tests see.
    TempDir dir;
    erp::createCentral(testsupport::localParams(dir.file("c.fdb")), false);
    auto conn = db::Connection::attach(testsupport::localParams(dir.file("c.fdb")));
    // The map keys are the trimmed stored column names, so upper-case lookups find the columns if
    // they exist.
    const auto before = columnDefinitions(conn, "TAB_PARAMETRO");
    EXPECT_EQ(before.count("SCRIPT_RODADO"), 0u);
    EXPECT_EQ(before.count("VERSAO_ERP"), 0u);

    // The two columns are added before the transaction and statements below are created, because
    // those statements name script_rodado and could not be prepared without it.
    conn.executeImmediate("alter table tab_parametro add script_rodado integer");
    conn.executeImmediate("alter table tab_parametro add VERSAO_ERP varchar(30)");
    db::Transaction tx(conn);
    // Worked through: the log holds only the value 7, so the max in the update's subquery is 7,
    // the single parameter row receives it, and the read-back must give 7.
    db::Statement(tx, "insert into mov_log_atualizacao (no_log_atualizacao) values (7)").execute();
    db::Statement(tx, "insert into tab_parametro (id_parametro) values (1)").execute();
    // The subquery's alias "a" shadows the outer one, so max(a.no_log_atualizacao) reads
    // mov_log_atualizacao, not tab_parametro.
    db::Statement(tx, "update tab_parametro a set a.script_rodado = (select max(a.no_log_atualizacao) from "
                      "mov_log_atualizacao a)")
        .execute();
    EXPECT_EQ(db::scalar(tx, "select script_rodado from tab_parametro").asInt(), 7);
}

// The scripts are plain isql scripts as well: the ERP's own tools can run them.
TEST(SchemaScripts, RunThroughIsql) {
    // "command -v" runs through the shell, and a non-zero status means isql-fb is not on the PATH.
    // In that case the test is skipped rather than failed.
    if (std::system("command -v isql-fb > /dev/null 2>&1") != 0) GTEST_SKIP() << "isql-fb is not installed";
    TempDir dir;
    // Each pair holds a label and the script text. The label later selects the expected table list
    // and names the database file.
    for (const auto& [name, script] :
         {std::pair{"central", erp::centralSchemaSql()}, std::pair{"template", erp::templateSchemaSql()}}) {
        SCOPED_TRACE(name);
        const std::string file = dir.file(std::string(name) + ".fdb");
        // The database is created empty and the connection is closed at once. Only the file is
        // needed, because isql attaches to it on its own.
        testsupport::createDatabase(file).close();
        // The same script and log paths are reused for both scripts, so each iteration overwrites
        // the previous files.
        testsupport::writeFile(dir.file("script.sql"), std::string(script));
        // -q suppresses prompts. -bail stops at the first failing statement and makes isql exit
        // with an error. All output goes to isql.log, which is printed when the exit status is
        // non-zero.
        const std::string cmd = "isql-fb -user SYSDBA -password plumbtide -q -bail -i " +
                                dir.file("script.sql") + " " + file + " > " + dir.file("isql.log") + " 2>&1";
        // ASSERT ends the whole test on failure, so a broken central script also stops the
        // template script from being tried.
        ASSERT_EQ(std::system(cmd.c_str()), 0) << testsupport::readFile(dir.file("isql.log"));
        auto conn = db::Connection::attach(testsupport::localParams(file));
        // The label is a const char*, so it is converted to std::string before the comparison;
        // comparing the raw pointer would compare addresses, not text.
        const auto& expected = std::string(name) == "central" ? kCentralTables : kTransferTables;
        // A database built by isql must hold exactly the same tables as one built through
        // erp::createCentral or erp::createTemplate.
        EXPECT_EQ(userTables(conn), std::set<std::string>(expected.begin(), expected.end()));
    }
}

} // namespace
