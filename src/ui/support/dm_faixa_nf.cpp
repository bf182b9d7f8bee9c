/*
 * Builds the dataset for the number-block table mov_numera_kit: display labels, two lookup fields,
 * the insert, update and delete SQL keyed on ID_NUMERA_KIT, and the hooks that guard it.
 * faixaDoRegistro copies the current record into a data::NumberBlock, which the hooks pass to the
 * numbering checks. A refused operation shows a warning through the Interaction and throws
 * forms::Abort, which stops the dataset operation without a second error message.
 */
#include "ui/support/dm_faixa_nf.h"

#include "numbering/ranges.h"

namespace ui {

namespace {

// Null becomes an empty optional. Any other value is narrowed from asInt to int.
std::optional<int> optInt(const db::Value& v) {
    if (v.isNull()) return std::nullopt;
    return static_cast<int>(v.asInt());
}

std::optional<db::Timestamp> optTs(const db::Value& v) {
    if (v.isNull()) return std::nullopt;
    return v.asTimestamp();
}

// Column list of the insert, in the same order as the placeholders of its values clause.
constexpr const char* kColunas =
    "ID_NUMERA_KIT, ID_EMPRESA, ID_MODELO_DOC, DS_SERIE_NF, NO_PRIMEIRO_NUM, QT_NUMEROS,"
    " NO_ULTIMO_NUM, NO_KIT, DH_ATUALIZA_INICIAL, DH_ATUALIZA_FINAL, ID_NAT_OPERACAO";

} // namespace

// ID_ATUALIZA_KIT is read from the row the select fetches even though the SQL written here never
// stores it.
data::NumberBlock faixaDoRegistro(const forms::Dataset& ds) {
    data::NumberBlock b;
    b.idNumeraKit = static_cast<int>(ds.value("ID_NUMERA_KIT").asInt());
    b.idEmpresa = static_cast<int>(ds.value("ID_EMPRESA").asInt());
    b.idModeloDoc = static_cast<int>(ds.value("ID_MODELO_DOC").asInt());
    b.dsSerieNf = ds.value("DS_SERIE_NF").asText();
    b.noPrimeiroNum = static_cast<int>(ds.value("NO_PRIMEIRO_NUM").asInt());
    b.noUltimoNum = static_cast<int>(ds.value("NO_ULTIMO_NUM").asInt());
    b.qtNumeros = static_cast<int>(ds.value("QT_NUMEROS").asInt());
    b.noKit = optInt(ds.value("NO_KIT"));
    b.idAtualizaKit = optInt(ds.value("ID_ATUALIZA_KIT"));
    b.idNatOperacao = optInt(ds.value("ID_NAT_OPERACAO"));
    b.dhAtualizaInicial = optTs(ds.value("DH_ATUALIZA_INICIAL"));
    b.dhAtualizaFinal = optTs(ds.value("DH_ATUALIZA_FINAL"));
    return b;
}

// tx and ui are captured by raw pointer in the hooks, so both must outlive the returned dataset.
std::shared_ptr<forms::Dataset> criaIBQ_FaixaNF(db::Transaction& tx, app::Interaction& ui,
                                                const std::string& naturezas) {
    auto ds = std::make_shared<forms::Dataset>(tx, kSqlFaixaNF);
    const std::pair<const char*, const char*> labels[] = {{"DS_SERIE_NF", "Série do Documento"},
                                                          {"NO_PRIMEIRO_NUM", "Número Inicial"},
                                                          {"NO_ULTIMO_NUM", "Número Final"},
                                                          {"NO_KIT", "Nº do Kit"},
                                                          {"DH_ATUALIZA_INICIAL", "Remessa Inicial"},
                                                          {"DH_ATUALIZA_FINAL", "Atualização Final"},
                                                          {"ID_ATUALIZA_KIT", "Viagem"}};
    for (const auto& [field, label] : labels)
        ds->setDisplayLabel(field, label);
    // Each lookup is tied to a key field of this table (ID_EMPRESA, ID_MODELO_DOC). The model list
    // comes from a query filtered by naturezas.
    ds->addLookup({"lkNomeEmpresa", "Nome Empresa", "ID_EMPRESA", numbering::sqlEmpresas(), "ID_PESSOA",
                   "NM_PESSOA", 100});
    ds->addLookup({"lkNomeModeloDoc", "Modelo do Documento", "ID_MODELO_DOC",
                   numbering::sqlModelos(naturezas), "ID_MODELO_DOC", "DS_MODELO_DOC", 150});

    // The trip column is never written here: only the repairs of the window tie a block to a trip.
    forms::UpdateSql u;
    u.insertSql = std::string("insert into mov_numera_kit (") + kColunas +
                  ") values (:ID_NUMERA_KIT, :ID_EMPRESA, :ID_MODELO_DOC, :DS_SERIE_NF, :NO_PRIMEIRO_NUM,"
                  " :QT_NUMEROS, :NO_ULTIMO_NUM, :NO_KIT, :DH_ATUALIZA_INICIAL, :DH_ATUALIZA_FINAL,"
                  " :ID_NAT_OPERACAO)";
    // The row is found by OLD_ID_NUMERA_KIT, so an edit that changes the key itself still updates
    // the right row.
    u.modifySql = "update mov_numera_kit set ID_NUMERA_KIT = :ID_NUMERA_KIT, ID_EMPRESA = :ID_EMPRESA,"
                  " ID_MODELO_DOC = :ID_MODELO_DOC, DS_SERIE_NF = :DS_SERIE_NF,"
                  " NO_PRIMEIRO_NUM = :NO_PRIMEIRO_NUM, QT_NUMEROS = :QT_NUMEROS,"
                  " NO_ULTIMO_NUM = :NO_ULTIMO_NUM, NO_KIT = :NO_KIT,"
                  " DH_ATUALIZA_INICIAL = :DH_ATUALIZA_INICIAL, DH_ATUALIZA_FINAL = :DH_ATUALIZA_FINAL,"
                  " ID_NAT_OPERACAO = :ID_NAT_OPERACAO"
                  " where ID_NUMERA_KIT = :OLD_ID_NUMERA_KIT";
    u.deleteSql = "delete from mov_numera_kit where ID_NUMERA_KIT = :OLD_ID_NUMERA_KIT";
    ds->setUpdateSql(u);
    ds->setKeyFields({"ID_NUMERA_KIT"});

    db::Transaction* t = &tx;
    app::Interaction* in = &ui;
    // Never returns normally. The warning is shown first, then forms::Abort cancels the operation,
    // and DatasetMapper and DatasetModel swallow that exception silently.
    auto recusa = [in](const std::string& mensagem) {
        in->message(app::MessageKind::Warning, numbering::kTituloRegras, mensagem);
        throw forms::Abort();
    };
    // A new block gets the first company in the lookup list, when the list is not empty, and a
    // fresh key from numbering::proximaChave.
    ds->onNewRecord = [t](forms::Dataset& d) {
        const auto empresas = d.lookupList("lkNomeEmpresa");
        if (!empresas.empty()) d.setValue("ID_EMPRESA", empresas.front().first);
        d.setValue("ID_NUMERA_KIT", numbering::proximaChave(*t));
    };
    // Edit and delete are both refused for a block whose kit number numbering::faixaEmUso reports
    // as in use.
    ds->beforeEdit = [recusa](forms::Dataset& d) {
        if (numbering::faixaEmUso(faixaDoRegistro(d).noKit)) recusa(numbering::kMsgAlterarEmUso);
    };
    ds->beforeDelete = [recusa](forms::Dataset& d) {
        if (numbering::faixaEmUso(faixaDoRegistro(d).noKit)) recusa(numbering::kMsgExcluirEmUso);
    };
    // validaFaixa returns an optional message. Any message refuses the post, and that message is
    // what the user sees.
    ds->beforePost = [t, recusa](forms::Dataset& d) {
        if (auto falha = numbering::validaFaixa(*t, faixaDoRegistro(d))) recusa(*falha);
    };
    return ds;
}

} // namespace ui
