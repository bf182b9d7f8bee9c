#include "kitprep/reference_copy.h"

#include "db/batch_writer.h"

#include "kitprep/person_copy.h"
#include "kitprep/value_forms.h"

#include <functional>
#include <vector>

namespace kitprep {

namespace {

void finishStep(db::Transaction& transfer, int rows, const char* text, app::Interaction& ui, int pauseMs) {
    if (rows > 0) transfer.commitRetaining();
    ui.busy(false);
    ui.progressText(text);
    ui.pause(pauseMs);
}

using Form = std::function<db::Value(const db::Value&)>;

struct TableSpec {
    const char* table; // as the insert names it
    const char* query;
    std::vector<std::string> columns;
    const char* progress;
    std::vector<std::pair<std::string, Form>> forms; // columns not copied as is
};

Form cut50() {
    return [](const db::Value& v) { return cutChars(v, 50); };
}

const TableSpec& spec(Tabela t) {
    static const std::vector<TableSpec> specs = [] {
        std::vector<TableSpec> s(static_cast<std::size_t>(Tabela::PlanoPagto) + 1);
        const auto put = [&](Tabela t, TableSpec ts) { s[static_cast<std::size_t>(t)] = std::move(ts); };
        put(Tabela::TipoProduto,
            {"tab_tipo_produto",
             "select * from tab_tipo_produto",
             {"ID_TP_PRODUTO", "NM_TP_PRODUTO", "CT_MAT_PRIMA", "CT_MERCADORIA", "CT_EMBALAGEM",
              "CT_ELABORACAO", "CT_ACABADO", "CT_EM_USO", "CT_CONSUMO", "CT_EQUIPAMENTO", "CT_MAT_DIRETO",
              "CT_MAT_INDIRETO", "CT_MAT_SEGURANCA", "CT_FERRAMENTA", "ID_TIPO_ITEM_EFD",
              "CT_AVALIACAO_META_VENDA", "ST_EXIGE_ESPECIFICACAO"},
             "Tipo de Produtos OK",
             {}});
        put(Tabela::OpcaoTabela,
            {"TAB_OPCAO_TABELA",
             "select * from TAB_OPCAO_TABELA where ID_TABELA = 64",
             {"ID_OPCAO_TABELA", "DS_OPCAO_TABELA", "ID_TABELA", "CD_OPCAO_TABELA", "DS_OBS"},
             "Motivo de Ocorrencia OK",
             {}});
        put(Tabela::OrigemMerc, {"FIX_ORIGEM_MERC",
                                 "select * from FIX_ORIGEM_MERC",
                                 {"ID_ORIGEM_MERC", "DS_ORIGEM_MERC"},
                                 "Origem OK",
                                 {}});
        put(Tabela::GrupoIcms, {"TAB_GRUPO_ICMS",
                                "select * from TAB_GRUPO_ICMS",
                                {"ID_GRUPO_ICMS", "DS_GRUPO_ICMS"},
                                "Grupo Icms OK",
                                {{"DS_GRUPO_ICMS", cut50()}}});
        put(Tabela::StEstado, {"FIX_ST_ESTADO",
                               "select * from FIX_ST_ESTADO",
                               {"ID_ST_ESTADO", "DS_ST_ESTADO"},
                               "ESTADO OK",
                               {}});
        put(Tabela::TributIcms,
            {"FIX_TRIBUT_ICMS",
             "select * from FIX_TRIBUT_ICMS",
             {"ID_TRIBUT_ICMS", "DS_TRIBUT_ICMS", "TP_TRIBUT_SINTEGRA", "TP_TRIBUT_PDV", "ST_SUBST_TRIB"},
             "Tributação Icms OK",
             {{"DS_TRIBUT_ICMS", cut50()}}});
        put(Tabela::Estado, {"  tab_estado",
                             "select * from  tab_estado",
                             {"SG_ESTADO", "NM_ESTADO", "NO_IE_SUBST", "ID_ST_ESTADO", "PO_ALIQ_ICMS",
                              "ID_PAIS", "CD_ESTADO", "PO_ALIQ_ICMS_CT"},
                             "Estado OK",
                             {}});
        put(Tabela::Pais,
            {"TAB_PAIS", "select * from TAB_PAIS", {"ID_PAIS", "NM_PAIS", "CD_PAIS"}, "Pais OK", {}});
        put(Tabela::Impressora,
            {"FIX_IMPRESSORA",
             "select * from FIX_IMPRESSORA",
             {"ID_IMPRESSORA", "NM_IMPRESSORA", "CD_RESET", "CD_10CPI", "CD_12CPI", "CD_20CPI",
              "CD_EXPANDIDO", "CD_DESEXPANDIDO", "CD_ENFANTIZADO", "CD_DESENFANTIZADO", "CD_NEGRITO",
              "CD_DESNEGRITO", "CD_8LPI", "CD_6LPI", "CD_15CPI", "CD_17CPI"},
             "Impressora OK",
             {}});
        put(Tabela::TpDocumento, {"FIX_TP_DOCUMENTO",
                                  "select * from FIX_TP_DOCUMENTO",
                                  {"ID_TP_DOCUMENTO", "DS_TP_DOCUMENTO"},
                                  "Tipo Documento OK",
                                  {}});
        put(Tabela::ModeloDoc,
            {"fix_modelo_doc",
             "select * from fix_modelo_doc",
             {"ID_MODELO_DOC", "CD_MODELO_DOC", "DS_MODELO_DOC", "QT_MAX_ITEM", "QT_MAX_PARCELA",
              "NM_IMPRESSORA", "QT_COPIAS", "ID_IMPRESSORA", "QT_MAX_SERVICO", "QT_LINHAS_CABECALHO",
              "VL_MARGEM_SUPERIOR", "VL_MARGEM_ESQUERDA", "TP_IMPRESSORA", "NM_CLIENTE", "ID_TP_DOCUMENTO"},
             "Modelos Documentos OK",
             {}});
        put(Tabela::TpPagto,
            {"FIX_TP_PAGTO",
             "select * from FIX_TP_PAGTO",
             {"ID_TP_PAGTO", "DS_TP_PAGTO", "ST_USO_VENDEDOR", "ST_USO_PDV", "ST_BLOQUEIO_COMERCIAL"},
             "Tipo de Pagamento OK",
             {}});
        put(Tabela::MotivoFinanc,
            {"tAB_MOTIVO_FINANC",
             " select * from tAB_MOTIVO_FINANC where ST_USO_VENDEDOR  = 'S'"
             "   union"
             " select f.* from tAB_MOTIVO_FINANC f"
             " inner join tab_nat_operacao n on n.id_motivo_financ =f.id_motivo_financ"
             " where"
             " (n.id_nat_operacao = :IdBonif) or (n.id_nat_operacao = :IdPedNfe) or (n.id_nat_operacao "
             "=:IdNatFora)"
             " or (n.id_nat_operacao = :IDPEDido) or (n.id_nat_operacao=:IdNF)",
             {"ID_MOTIVO_FINANC", "DS_MOTIVO_FINANC", "DS_HISTORICO", "ID_TP_MOV_FINANC"},
             "Motivo Financeiro OK",
             {}});
        put(Tabela::EdiInstrucoesCobranca, {"FIX_EDI_INSTRUCOES_COBRANCA",
                                            "select * from FIX_EDI_INSTRUCOES_COBRANCA",
                                            {"ID_EDI_INSTRUCOES_COBRANCA", "CD_EDI_BANCO",
                                             "CD_EDI_INSTRUCOES_COBRANCA", "DS_EDI_INSTRUCOES_COBRANCA"},
                                            "Instruções de Cobranças OK",
                                            {}});
        {
            TableSpec conta{"cad_conta",
                            "select * from cad_conta",
                            {"ID_CONTA",
                             "NM_CONTA",
                             "ID_EDI_INSTRUCOES_COBRANCA_1",
                             "ID_EDI_INSTRUCOES_COBRANCA_2",
                             "NO_EDI_DIAS_INSTRUCAO_1",
                             "NO_EDI_DIAS_INSTRUCAO_2",
                             "CD_EDI_ESPECIE_TITULO",
                             "CD_EDI_IDENTIFICACAO",
                             "ID_TITULAR",
                             "ID_BANCO",
                             "CD_BANCO",
                             "DV_BANCO",
                             "CD_AGENCIA",
                             "DV_AGENCIA",
                             "CD_CONTA",
                             "DV_CONTA",
                             "DS_INSTRUCAO_COB",
                             "CD_APLICACAO",
                             "CD_CARTEIRA",
                             "CD_CEDENTE",
                             "SG_CARTEIRA",
                             "SG_EDI_ESPECIE_TITULO",
                             "PO_JUROS",
                             "DS_LOCAL_PAGTO",
                             "ST_IMPRIME_BOLETO",
                             "ID_MODELO_COB_BANCO",
                             "NO_NOSSONUMERO_FIXO"},
                            "Conta OK",
                            {}};
            for (const char* c : {"ID_CONTA", "ID_EDI_INSTRUCOES_COBRANCA_1", "ID_EDI_INSTRUCOES_COBRANCA_2",
                                  "NO_EDI_DIAS_INSTRUCAO_1", "NO_EDI_DIAS_INSTRUCAO_2", "ID_TITULAR",
                                  "ID_BANCO", "ID_MODELO_COB_BANCO"})
                conta.forms.emplace_back(c, asInteger);
            for (const char* c :
                 {"NM_CONTA", "CD_EDI_ESPECIE_TITULO", "CD_EDI_IDENTIFICACAO", "CD_BANCO", "DV_BANCO",
                  "CD_AGENCIA", "DV_AGENCIA", "CD_CONTA", "DV_CONTA", "DS_INSTRUCAO_COB", "CD_APLICACAO",
                  "CD_CARTEIRA", "CD_CEDENTE", "SG_CARTEIRA", "SG_EDI_ESPECIE_TITULO", "DS_LOCAL_PAGTO",
                  "ST_IMPRIME_BOLETO", "NO_NOSSONUMERO_FIXO"})
                conta.forms.emplace_back(c, asText);
            conta.forms.emplace_back("PO_JUROS", asNumber);
            put(Tabela::Conta, std::move(conta));
        }
        put(Tabela::ModeloCobBanco, {"FIX_MODELO_COB_BANCO",
                                     "select * from FIX_MODELO_COB_BANCO",
                                     {"ID_MODELO_COB_BANCO", "CD_BANCO", "DS_MODELO_COB_BANCO"},
                                     "Modelo Cobrança Banco OK",
                                     {}});
        put(Tabela::RegiaoVenda, {"TAB_REGIAO_VENDA",
                                  "select * from TAB_REGIAO_VENDA",
                                  {"ID_REGIAO_VENDA", "NM_REGIAO_VENDA", "QT_FREQUENCIA_VISITA"},
                                  "Regiao Venda OK",
                                  {}});
        put(Tabela::PlanoPagto, {"tab_plano_pagto",
                                 "select * from tab_plano_pagto",
                                 {"ID_PLANO_PAGTO", "NM_PLANO_PAGTO", "QT_PARCELAS", "QT_PRAZO1"},
                                 "Planos de Pagamentos OK",
                                 {}});
        return s;
    }();
    return specs[static_cast<std::size_t>(t)];
}

// Copies the rows of `source` into `insert`, column by column, in the given forms; `beforeInsert` may
// adjust each row before it is queued and `afterInsert` act after it. Every row is written when it
// returns.
int copyRows(db::Statement& source, db::BatchWriter& insert, const std::vector<std::string>& columns,
             const std::vector<std::pair<std::string, Form>>& forms,
             const std::function<void(const db::Statement&, db::BatchWriter&)>& beforeInsert = {},
             const std::function<void(const db::Statement&)>& afterInsert = {}) {
    int rows = 0;
    source.open();
    while (source.fetch()) {
        for (const auto& c : columns)
            insert.set(c, source.field(c));
        for (const auto& [c, form] : forms)
            insert.set(c, form(source.field(c)));
        if (beforeInsert) beforeInsert(source, insert);
        insert.add();
        if (afterInsert) afterInsert(source);
        ++rows;
    }
    source.close();
    insert.flush();
    return rows;
}

} // namespace

const char* progressText(Tabela t) {
    return spec(t).progress;
}

int copyTable(db::Transaction& central, db::Transaction& transfer, Tabela t, const Parametros& par,
              app::Interaction& ui, int pauseMs) {
    const TableSpec& s = spec(t);
    db::BatchWriter insert(transfer, s.table, s.columns);
    db::Statement source(central, s.query);
    int rows = 0;
    if (t == Tabela::MotivoFinanc) {
        source.set("IdBonif", par.natBonificacao)
            .set("IdPedNfe", par.natPedidoNfe)
            .set("IdNatFora", par.natFora)
            .set("IDPEDido", par.natPedidoVendedor)
            .set("IdNF", par.natNfVendedor);
    }
    if (t == Tabela::Conta) {
        PersonCopier holders(central, transfer, par);
        rows = copyRows(
            source, insert, s.columns, s.forms,
            [](const db::Statement& src, db::BatchWriter& ins) {
                if (src.asInt("ID_MODELO_COB_BANCO") == 13) ins.set("NO_NOSSONUMERO_FIXO", "0002");
            },
            [&](const db::Statement& src) {
                if (!src.isNull("ID_TITULAR")) holders.copyHolder(static_cast<int>(src.asInt("ID_TITULAR")));
            });
    } else {
        rows = copyRows(source, insert, s.columns, s.forms);
    }
    finishStep(transfer, rows, s.progress, ui, pauseMs);
    return rows;
}

int copyCities(db::Transaction& central, db::Transaction& transfer, app::Interaction& ui, int pauseMs) {
    ui.busy(true);
    // One query instead of one lookup per city: the cities some address uses.
    db::Statement source(central, "select * from TAB_CIDADE c"
                                  " where exists (SELECT CEP.id_cidade FROM CAD_END_PESSOA CEP"
                                  " WHERE CEP.id_cidade  = c.id_cidade)");
    db::BatchWriter insert(transfer, "TAB_CIDADE", {"ID_CIDADE", "NM_CIDADE", "SG_ESTADO", "CD_MUNICIPIO"});
    const int rows = copyRows(source, insert, {"ID_CIDADE", "NM_CIDADE", "SG_ESTADO", "CD_MUNICIPIO"}, {});
    finishStep(transfer, rows, "Cidades OK", ui, pauseMs);
    return rows;
}

int copyNatures(db::Transaction& central, db::Transaction& transfer, app::Interaction& ui, int pauseMs) {
    ui.busy(true);
    const std::vector<std::string> columns{"ID_NAT_OPERACAO",
                                           "NM_NATUREZA_INTERNO",
                                           "CD_INTERNO",
                                           "CD_CFOP",
                                           "NM_CFOP",
                                           "ST_FINANCEIRO",
                                           "ST_TRIB_ICMS",
                                           "ST_TRIB_IPI",
                                           "ID_MOTIVO_FINANC",
                                           "ID_TP_MOV_ESTOQUE",
                                           "TX_MSG_FISCO",
                                           "ID_MODELO_DOC",
                                           "DS_SERIE_NF",
                                           "TX_OBSERVACOES",
                                           "ID_MODELO_DOC_FISCAL",
                                           "DS_ESPECIE",
                                           "DS_MARCA",
                                           "ID_TP_FRETE",
                                           "ID_CLASSE_OPERACAO",
                                           "ST_CALCULAR_IMPOSTOS",
                                           "ST_SOMAR_ICMS",
                                           "TX_FINAL"};
    // One query instead of one lookup per nature: the natures some person has.
    db::Statement source(central, "select * from TAB_NAT_OPERACAO n"
                                  " where exists (SELECT CP.id_nat_operacao FROM CAD_PESSOA CP"
                                  " WHERE CP.id_nat_operacao = n.id_nat_operacao)");
    db::BatchWriter insert(transfer, "TAB_NAT_OPERACAO", columns);
    const int rows = copyRows(source, insert, columns, {});
    finishStep(transfer, rows, "Natureza de Operação OK", ui, pauseMs);
    return rows;
}

int copyIcmsRules(db::Transaction& central, db::Transaction& transfer, app::Interaction& ui, int pauseMs) {
    ui.busy(true);
    const std::vector<std::string> columns{"ID_REGRA_ICMS",      "ID_TRIBUT_ICMS",     "DS_REGRA_ICMS",
                                           "PO_ALIQ_ICMS",       "PO_REDUCAO_ICMS",    "TX_MSG_FISCO",
                                           "DT_VALIDADE",        "PO_VAL_AGREGADO",    "PO_ALIQ_ICMS_ST",
                                           "PO_REDUCAO_ICMS_ST", "PO_REDUCAO_BC_ICMS", "CD_CSOSN"};
    db::Statement source(central, "select * from TAB_REGRA_ICMS");
    db::BatchWriter insert(transfer, "TAB_REGRA_ICMS", columns);
    const int rows = copyRows(source, insert, columns, {{"DT_VALIDADE", asDate}});
    finishStep(transfer, rows, "Regras ICMS OK", ui, pauseMs);
    return rows;
}

int copyProducts(db::Transaction& central, db::Transaction& transfer, app::Interaction& ui, int pauseMs) {
    ui.busy(true);
    const std::vector<std::string> columns{"ID_PRODUTO",
                                           "NM_PRODUTO",
                                           "CD_PRODUTO",
                                           "DS_UNIDADE",
                                           "VL_VENDA",
                                           "ID_ORIGEM_MERC",
                                           "ID_GRUPO_ICMS",
                                           "PO_ALIQUOTA_IPI",
                                           "PESO_BRUTO",
                                           "PESO_LIQUIDO",
                                           "DS_CODIGO_IPI",
                                           "DS_PRODUTO_NF",
                                           "ID_TP_PRODUTO",
                                           "CD_CST_IPI_SAI",
                                           "CD_CST_IPI_ENT",
                                           "CD_CST_PIS_SAI",
                                           "PO_PIS_SAI",
                                           "CD_CST_COFINS_SAI",
                                           "PO_COFINS_SAI",
                                           "CD_CST_PIS_ENT",
                                           "CD_CST_COFINS_ENT",
                                           "PO_COFINS_ENT",
                                           "PO_PIS_ENT",
                                           "ST_CONTROLAR_LOTE_VENDA",
                                           "DT_CRIACAO_LOTE_VENDA",
                                           "DT_VALIDADE_VENDA",
                                           "NO_LOTE_VENDA",
                                           "PO_ALIQUOTA_IMPOSTOS"};
    std::vector<std::pair<std::string, Form>> forms;
    for (const char* c : {"ID_PRODUTO", "ID_ORIGEM_MERC", "ID_GRUPO_ICMS", "ID_TP_PRODUTO"})
        forms.emplace_back(c, asInteger);
    for (const char* c : {"NM_PRODUTO", "CD_PRODUTO", "DS_UNIDADE", "DS_CODIGO_IPI", "DS_PRODUTO_NF",
                          "CD_CST_PIS_SAI", "CD_CST_IPI_SAI", "CD_CST_IPI_ENT", "CD_CST_COFINS_SAI",
                          "CD_CST_PIS_ENT", "CD_CST_COFINS_ENT", "ST_CONTROLAR_LOTE_VENDA", "NO_LOTE_VENDA"})
        forms.emplace_back(c, asText);
    for (const char* c : {"PO_ALIQUOTA_IPI", "PESO_BRUTO", "PESO_LIQUIDO", "PO_PIS_SAI", "PO_COFINS_SAI",
                          "PO_COFINS_ENT", "PO_PIS_ENT"})
        forms.emplace_back(c, asNumber);
    for (const char* c : {"DT_CRIACAO_LOTE_VENDA", "DT_VALIDADE_VENDA"})
        forms.emplace_back(c, asDate);

    // The products with their NCM row, instead of one rate lookup per product.
    db::Statement source(central,
                         " select p.*, n.cd_ncm_nbs as NCM_ENCONTRADO, n.po_aliq_nac as NCM_ALIQ_NAC,"
                         " n.po_aliq_imp as NCM_ALIQ_IMP from ("
                         " select * from CAD_PRODUTO WHERE st_venda = 'S'"
                         " union"
                         " select c.* from CAD_PRODUTO c"
                         " inner join tab_tipo_produto tp on tp.id_tp_produto = c.id_tp_produto"
                         " where"
                         "  tp.iD_TIPO_ITEM_EFD = 2) p"
                         " left join tab_ncm_nbs n on n.cd_ncm_nbs = coalesce(p.DS_CODIGO_IPI, '')");
    db::BatchWriter insert(transfer, "CAD_PRODUTO", columns);
    const int rows =
        copyRows(source, insert, columns, forms, [](const db::Statement& src, db::BatchWriter& ins) {
            db::Decimal aliquota{0, 2};
            if (!src.isNull("NCM_ENCONTRADO")) {
                const db::Value origem(static_cast<long long>(src.asInt("ID_ORIGEM_MERC")));
                const db::Value rate =
                    rateForOrigin(origem, src.field("NCM_ALIQ_NAC"), src.field("NCM_ALIQ_IMP"));
                if (!rate.isNull()) aliquota = rate.asDecimal();
            }
            ins.set("PO_ALIQUOTA_IMPOSTOS", aliquota);
        });
    finishStep(transfer, rows, "Produtos OK", ui, pauseMs);
    return rows;
}

int copyGroupRules(db::Transaction& central, db::Transaction& transfer, app::Interaction& ui, int pauseMs) {
    ui.busy(true);
    const std::vector<std::string> columns{"ID_REGRA_GRUPO",           "ID_GRUPO_ICMS", "ID_REGRA_ICMS",
                                           "CT_CONSUMIDOR_REVENDEDOR", "NO_PRIORIDADE", "CD_SG_ESTADO",
                                           "CD_NAT_OPERACAO"};
    db::Statement source(central, "select * from TAB_REGRA_GRUPO");
    db::BatchWriter insert(transfer, "TAB_REGRA_GRUPO", columns);
    const int rows = copyRows(source, insert, columns, {});
    if (rows > 0) transfer.commitRetaining();
    db::Statement cleanup(transfer, " update  tab_regra_grupo"
                                    " set"
                                    " cd_nat_operacao = null"
                                    " where"
                                    " cd_nat_operacao = ''");
    cleanup.execute();
    transfer.commitRetaining();
    ui.busy(false);
    ui.progressText("Regras Grupo OK");
    ui.pause(pauseMs);
    return rows;
}

int copySellerMail(db::Transaction& central, db::Transaction& transfer, int idUsuarioVendedor,
                   int idAtualizaKit, app::Interaction& ui, int pauseMs) {
    ui.busy(true);
    const std::vector<std::string> all{"ID_COMUNICACAO",  "DT_COMUNICACAO", "HO_COMUNICACAO",  "ID_REMETENTE",
                                       "ID_DESTINATARIO", "DS_ASSUNTO",     "DS_COMUNICACAO",  "DT_RECEB",
                                       "HO_RECEB",        "DH_TRANSMISSAO", "ID_ATUALIZA_KIT", "ID_CENTRAL"};
    const std::vector<std::string> asTheyAre{"ID_COMUNICACAO", "DT_COMUNICACAO",  "HO_COMUNICACAO",
                                             "ID_REMETENTE",   "ID_DESTINATARIO", "DS_ASSUNTO",
                                             "DT_RECEB",       "HO_RECEB",        "DH_TRANSMISSAO"};
    // The message text comes inline where it fits a VARCHAR, instead of one blob read per message.
    db::Statement source(central, " select s.*, " +
                                      db::inlineText("s.DS_COMUNICACAO", "DS_COMUNICACAO_TEXTO") +
                                      " from SIS_COMUNICACAO s WHERE DT_RECEB IS NULL "
                                      " and id_destinatario = :idUsuario");
    source.set("idUsuario", idUsuarioVendedor);
    db::BatchWriter insert(transfer, "SIS_COMUNICACAO", all);
    const int rows =
        copyRows(source, insert, asTheyAre, {}, [&](const db::Statement& src, db::BatchWriter& ins) {
            ins.set("DS_COMUNICACAO", db::inlinedText(src, "DS_COMUNICACAO", "DS_COMUNICACAO_TEXTO"));
            ins.set("ID_CENTRAL", src.field("ID_COMUNICACAO"));
            ins.set("ID_ATUALIZA_KIT", idAtualizaKit);
        });
    finishStep(transfer, rows, "Correio Interno OK", ui, pauseMs);
    return rows;
}

bool copyUserGroupsAndSellerUser(db::Transaction& central, db::Transaction& transfer, int idVendedor,
                                 app::Interaction& ui, int pauseMs) {
    ui.busy(true);
    db::Statement grupos(central, "select * from sis_gr_usuario");
    db::BatchWriter insertGrupo(transfer, "sis_gr_usuario", {"ID_GR_USUARIO", "NM_GR_USUARIO"});
    copyRows(grupos, insertGrupo, {}, {{"ID_GR_USUARIO", asInteger}, {"NM_GR_USUARIO", asText}});

    db::Statement usuario(central, "SELECT SU.id_usuario, SU.nm_usuario, SU.id_pessoa,"
                                   " su.ID_GR_USUARIO, su.nm_acesso"
                                   " FROM SIS_USUARIO SU"
                                   " WHERE SU.id_pessoa = :id_pessoa");
    usuario.set("id_pessoa", idVendedor);
    usuario.open();
    const bool found = usuario.fetch();
    if (found) {
        db::Statement insert(transfer, "insert into SIS_USUARIO"
                                       "  (ID_USUARIO, NM_USUARIO, ID_PESSOA,"
                                       "  ID_GR_USUARIO,NM_ACESSO)"
                                       " values"
                                       "  (:ID_USUARIO, :NM_USUARIO, :ID_PESSOA,"
                                       "   :ID_GR_USUARIO,:NM_ACESSO)");
        for (const char* c : {"ID_USUARIO", "NM_USUARIO", "ID_PESSOA", "ID_GR_USUARIO", "NM_ACESSO"})
            insert.set(c, usuario.field(c));
        insert.execute();
    }
    usuario.close();
    transfer.commitRetaining();
    ui.busy(false);
    if (!found) return false;
    ui.progressText("Registro do usuário vinculado ao vendedor");
    ui.pause(pauseMs);
    return true;
}

void PcCopiaUsuarioCentral(db::Transaction& central, db::Transaction& transfer, int idUsuarioCentral) {
    db::Statement q(central,
                    " SELECT SU.NM_ACESSO,SU.id_usuario, SU.nm_usuario, SU.id_pessoa,su.ID_GR_USUARIO "
                    " FROM SIS_USUARIO SU"
                    " WHERE SU.id_usuario = :idusuario");
    q.set("idusuario", idUsuarioCentral);
    q.open();
    if (!q.fetch() || q.isNull("ID_GR_USUARIO")) return;
    db::Statement there(transfer, "select id_usuario from sis_usuario where id_usuario  = :Id");
    there.set("Id", q.asInt("ID_USUARIO"));
    there.open();
    if (there.fetch()) return;
    there.close();
    db::Statement insert(transfer, " insert into sis_usuario"
                                   " (ID_USUARIO,NM_USUARIO,ID_GR_USUARIO,NM_ACESSO)"
                                   " values"
                                   " (:ID_USUARIO,:NM_USUARIO,:ID_GR_USUARIO,:NM_ACESSO)");
    insert.set("ID_USUARIO", asInteger(q.field("ID_USUARIO")))
        .set("NM_USUARIO", asText(q.field("NM_USUARIO")))
        .set("ID_GR_USUARIO", q.field("ID_GR_USUARIO"))
        .set("NM_ACESSO", asText(q.field("NM_ACESSO")));
    insert.execute();
    transfer.commitRetaining();
}

db::Decimal FAliqImposto(db::Transaction& central, int origem, const std::string& ncm) {
    db::Statement q(central, " select * from tab_ncm_nbs where cd_ncm_nbs = :ncm");
    q.set("ncm", ncm);
    q.open();
    if (!q.fetch()) return db::Decimal{0, 2};
    const db::Value rate = rateForOrigin(db::Value(origem), q.field("PO_ALIQ_NAC"), q.field("PO_ALIQ_IMP"));
    return rate.isNull() ? db::Decimal{0, 2} : rate.asDecimal();
}

} // namespace kitprep
