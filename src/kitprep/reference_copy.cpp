/*
 * Copies reference tables and the seller's data from the central database into the transfer
 * database, one progress step per table. Each step reads with a central statement and queues rows
 * in a BatchWriter. The writer's columns, and the form each column's value takes, come from the
 * transfer layout. The step then flushes, commits retaining when rows arrived, and shows the
 * step's text with a pause. copyTable picks the query and text for a Tabela from a fixed list, and
 * accounts bring their holders through PersonCopier. Separate functions copy cities, natures,
 * products with their tax rate, group rules, the seller's unread mail, user groups and users, and
 * look up a rate.
 */
#include "kitprep/reference_copy.h"

#include "db/batch_writer.h"

#include "kitprep/person_copy.h"
#include "kitprep/value_forms.h"

#include <functional>
#include <vector>

namespace kitprep {

namespace {

// The commit happens only with rows, but busy is cleared and the text shown even for an empty
// table.
void finishStep(db::Transaction& transfer, int rows, const char* text, app::Interaction& ui, int pauseMs) {
    if (rows > 0) transfer.commitRetaining();
    ui.busy(false);
    ui.progressText(text);
    ui.pause(pauseMs);
}

using Form = std::function<db::Value(const db::Value&)>;

// table is both the layout name looked up in columnsOf and the insert's target; query runs on the
// central transaction; progress is the text shown after the step.
struct TableSpec {
    const char* table; // as the insert names it
    const char* query;
    const char* progress;
};

// The columns a copy writes of a table of the transfer layout, and the forms of those not copied as
// they are.
struct Columns {
    std::vector<std::string> names;
    std::vector<std::pair<std::string, Form>> forms;
};
// names holds every column with the Ida role; forms holds only those Ida columns whose form is not
// ComoEsta and for which formFn yields a callable.
Columns columnsOf(const std::string& table) {
    const data::layout::Tabela& t = data::layout::tabela(table);
    Columns c{t.nomes(data::layout::Ida), {}};
    for (const data::layout::Coluna& col : t.colunas)
        if ((col.papel & data::layout::Ida) && col.forma != data::layout::Forma::ComoEsta &&
            formFn(col.forma))
            c.forms.emplace_back(col.nome, formFn(col.forma));
    return c;
}

const TableSpec& spec(Tabela t) {
    // Built once, on the first call, and indexed by the enum's value; the vector is sized to
    // PlanoPagto's value plus one.
    static const std::vector<TableSpec> specs = [] {
        std::vector<TableSpec> s(static_cast<std::size_t>(Tabela::PlanoPagto) + 1);
        const auto put = [&](Tabela t, TableSpec ts) { s[static_cast<std::size_t>(t)] = std::move(ts); };
        put(Tabela::TipoProduto,
            {"tab_tipo_produto", "select * from tab_tipo_produto", "Tipo de Produtos OK"});
        put(Tabela::OpcaoTabela, {"TAB_OPCAO_TABELA", "select * from TAB_OPCAO_TABELA where ID_TABELA = 64",
                                  "Motivo de Ocorrencia OK"});
        put(Tabela::OrigemMerc, {"FIX_ORIGEM_MERC", "select * from FIX_ORIGEM_MERC", "Origem OK"});
        put(Tabela::GrupoIcms, {"TAB_GRUPO_ICMS", "select * from TAB_GRUPO_ICMS", "Grupo Icms OK"});
        put(Tabela::StEstado, {"FIX_ST_ESTADO", "select * from FIX_ST_ESTADO", "ESTADO OK"});
        put(Tabela::TributIcms, {"FIX_TRIBUT_ICMS", "select * from FIX_TRIBUT_ICMS", "Tributação Icms OK"});
        put(Tabela::Estado, {"  tab_estado", "select * from  tab_estado", "Estado OK"});
        put(Tabela::Pais, {"TAB_PAIS", "select * from TAB_PAIS", "Pais OK"});
        put(Tabela::Impressora, {"FIX_IMPRESSORA", "select * from FIX_IMPRESSORA", "Impressora OK"});
        put(Tabela::TpDocumento, {"FIX_TP_DOCUMENTO", "select * from FIX_TP_DOCUMENTO", "Tipo Documento OK"});
        put(Tabela::ModeloDoc, {"fix_modelo_doc", "select * from fix_modelo_doc", "Modelos Documentos OK"});
        put(Tabela::TpPagto, {"FIX_TP_PAGTO", "select * from FIX_TP_PAGTO", "Tipo de Pagamento OK"});
        // The union gathers the motives marked for seller use plus the motives of the five natures
        // bound from the parameters in copyTable; a motive matched by both parts comes once.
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
             "Motivo Financeiro OK"});
        put(Tabela::EdiInstrucoesCobranca,
            {"FIX_EDI_INSTRUCOES_COBRANCA", "select * from FIX_EDI_INSTRUCOES_COBRANCA",
             "Instruções de Cobranças OK"});
        put(Tabela::Conta, {"cad_conta", "select * from cad_conta", "Conta OK"});
        put(Tabela::ModeloCobBanco,
            {"FIX_MODELO_COB_BANCO", "select * from FIX_MODELO_COB_BANCO", "Modelo Cobrança Banco OK"});
        put(Tabela::RegiaoVenda, {"TAB_REGIAO_VENDA", "select * from TAB_REGIAO_VENDA", "Regiao Venda OK"});
        put(Tabela::PlanoPagto,
            {"tab_plano_pagto", "select * from tab_plano_pagto", "Planos de Pagamentos OK"});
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
        // Plain columns are set first and the forms after them, so a column listed in both gets
        // its formed value; beforeInsert comes after both and can replace either.
        for (const auto& c : columns)
            insert.set(c, source.field(c));
        for (const auto& [c, form] : forms)
            insert.set(c, form(source.field(c)));
        if (beforeInsert) beforeInsert(source, insert);
        insert.add();
        // afterInsert sees a row that is only queued: nothing reaches the database before the
        // flush below.
        if (afterInsert) afterInsert(source);
        ++rows;
    }
    source.close();
    // The flush happens here so every row is written on return, but there is no commit; the caller
    // commits.
    insert.flush();
    return rows;
}

// Copies the rows of `source` into the transfer layout's table of that name, the columns the layout sends
// to the kit each in its form.
int copyInto(db::Transaction& transfer, const std::string& table, db::Statement& source,
             const std::function<void(const db::Statement&, db::BatchWriter&)>& beforeInsert = {},
             const std::function<void(const db::Statement&)>& afterInsert = {}) {
    // The layout is looked up by this exact string, so the insert writes exactly the columns the
    // layout sends to the kit.
    const Columns c = columnsOf(table);
    db::BatchWriter insert(transfer, table, c.names);
    return copyRows(source, insert, c.names, c.forms, beforeInsert, afterInsert);
}

} // namespace

const char* progressText(Tabela t) {
    return spec(t).progress;
}

int copyTable(db::Transaction& central, db::Transaction& transfer, Tabela t, const Parametros& par,
              app::Interaction& ui, int pauseMs) {
    const TableSpec& s = spec(t);
    db::Statement source(central, s.query);
    int rows = 0;
    // Only this query has parameters; the five natures come from the run's Parametros.
    if (t == Tabela::MotivoFinanc) {
        source.set("IdBonif", par.natBonificacao)
            .set("IdPedNfe", par.natPedidoNfe)
            .set("IdNatFora", par.natFora)
            .set("IDPEDido", par.natPedidoVendedor)
            .set("IdNF", par.natNfVendedor);
    }
    if (t == Tabela::Conta) {
        // PersonCopier does not commit; each holder it copies follows a queued account row, so
        // rows > 0 and finishStep commits them with the accounts.
        PersonCopier holders(central, transfer, par);
        rows = copyInto(
            transfer, s.table, source,
            [](const db::Statement& src, db::BatchWriter& ins) {
                // Only rows with this collection model get a fixed NO_NOSSONUMERO_FIXO, replacing
                // the copied value; other rows keep theirs.
                if (src.asInt("ID_MODELO_COB_BANCO") == 13) ins.set("NO_NOSSONUMERO_FIXO", "0002");
            },
            [&](const db::Statement& src) {
                // The holder is copied once per account that names one, and copyHolder skips a
                // person the transfer database already has, so two accounts with one holder copy
                // it once.
                if (!src.isNull("ID_TITULAR")) holders.copyHolder(static_cast<int>(src.asInt("ID_TITULAR")));
            });
    } else {
        rows = copyInto(transfer, s.table, source);
    }
    finishStep(transfer, rows, s.progress, ui, pauseMs);
    return rows;
}

namespace {

// One step of the copy: the rows of `query` into the layout's table of that name, then the step's text.
int copyStep(db::Transaction& central, db::Transaction& transfer, const char* table, const char* query,
             const char* progress, app::Interaction& ui, int pauseMs) {
    // busy is set before the query opens; finishStep clears it.
    ui.busy(true);
    db::Statement source(central, query);
    const int rows = copyInto(transfer, table, source);
    finishStep(transfer, rows, progress, ui, pauseMs);
    return rows;
}

} // namespace

// Only cities used by at least one address row are copied; a city no address names stays out.
int copyCities(db::Transaction& central, db::Transaction& transfer, app::Interaction& ui, int pauseMs) {
    // One query instead of one lookup per city: the cities some address uses.
    return copyStep(central, transfer, "TAB_CIDADE",
                    "select * from TAB_CIDADE c"
                    " where exists (SELECT CEP.id_cidade FROM CAD_END_PESSOA CEP"
                    " WHERE CEP.id_cidade  = c.id_cidade)",
                    "Cidades OK", ui, pauseMs);
}

// Only natures set on at least one person are copied.
int copyNatures(db::Transaction& central, db::Transaction& transfer, app::Interaction& ui, int pauseMs) {
    // One query instead of one lookup per nature: the natures some person has.
    return copyStep(central, transfer, "TAB_NAT_OPERACAO",
                    "select * from TAB_NAT_OPERACAO n"
                    " where exists (SELECT CP.id_nat_operacao FROM CAD_PESSOA CP"
                    " WHERE CP.id_nat_operacao = n.id_nat_operacao)",
                    "Natureza de Operação OK", ui, pauseMs);
}

int copyIcmsRules(db::Transaction& central, db::Transaction& transfer, app::Interaction& ui, int pauseMs) {
    return copyStep(central, transfer, "TAB_REGRA_ICMS", "select * from TAB_REGRA_ICMS", "Regras ICMS OK", ui,
                    pauseMs);
}

// Sets busy itself because it does not go through copyStep.
int copyProducts(db::Transaction& central, db::Transaction& transfer, app::Interaction& ui, int pauseMs) {
    ui.busy(true);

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
    // The union adds the products of types with that EFD item code to those on sale, with
    // duplicates dropped; the coalesce makes a null IPI code match only an NCM row with an empty
    // code.
    const int rows =
        copyInto(transfer, "CAD_PRODUTO", source, [](const db::Statement& src, db::BatchWriter& ins) {
            // Starts at zero, so a product with no NCM row, or a null rate, is written with 0.
            db::Decimal aliquota{0, 2};
            if (!src.isNull("NCM_ENCONTRADO")) {
                const db::Value origem(static_cast<long long>(src.asInt("ID_ORIGEM_MERC")));
                // rateForOrigin takes the product's origin and both NCM rates; when it returns
                // null, the zero above stays.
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
    db::Statement source(central, "select * from TAB_REGRA_GRUPO");
    const int rows = copyInto(transfer, "TAB_REGRA_GRUPO", source);
    // The copied rows are committed before the cleanup, which runs and commits even when nothing
    // was copied.
    if (rows > 0) transfer.commitRetaining();
    // Empty-string nature codes in the group rules become null.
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
    // All twelve columns are written: the nine in asTheyAre are copied and the other three are set
    // in beforeInsert.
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
            // The text comes from the inlined column where the query could supply it, avoiding one
            // blob read per message.
            ins.set("DS_COMUNICACAO", db::inlinedText(src, "DS_COMUNICACAO", "DS_COMUNICACAO_TEXTO"));
            // ID_CENTRAL keeps the central message's id alongside the copied ID_COMUNICACAO;
            // ID_ATUALIZA_KIT records this run.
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
    // The column list is empty, so both columns come only through their forms, as integer and as
    // text; the row count is not used.
    copyRows(grupos, insertGrupo, {}, {{"ID_GR_USUARIO", asInteger}, {"NM_GR_USUARIO", asText}});

    db::Statement usuario(central, "SELECT SU.id_usuario, SU.nm_usuario, SU.id_pessoa,"
                                   " su.ID_GR_USUARIO, su.nm_acesso"
                                   " FROM SIS_USUARIO SU"
                                   " WHERE SU.id_pessoa = :id_pessoa");
    usuario.set("id_pessoa", idVendedor);
    usuario.open();
    // Only the first user row found for the seller's person is copied.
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
    // Commits even without a user, so the group rows flushed above are kept either way.
    transfer.commitRetaining();
    ui.busy(false);
    // Without a user the step returns false before the progress text and the pause.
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
    // A user without a group is not copied, and neither is one whose id the transfer database
    // already has (below).
    if (!q.fetch() || q.isNull("ID_GR_USUARIO")) return;
    db::Statement there(transfer, "select id_usuario from sis_usuario where id_usuario  = :Id");
    there.set("Id", q.asInt("ID_USUARIO"));
    there.open();
    if (there.fetch()) return;
    there.close();
    // Unlike the seller's user, ID_PESSOA is not written.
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
    // An NCM code with no row gives 0, as does a null rate below.
    if (!q.fetch()) return db::Decimal{0, 2};
    const db::Value rate = rateForOrigin(db::Value(origem), q.field("PO_ALIQ_NAC"), q.field("PO_ALIQ_IMP"));
    return rate.isNull() ? db::Decimal{0, 2} : rate.asDecimal();
}

} // namespace kitprep
