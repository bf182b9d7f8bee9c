/*
 * Holds the register's database rules for document number blocks. Rows of `mov_numera_kit` become
 * `NumberBlock` values, with nullable columns turned into empty optionals. New blocks get a key
 * and a first number from the largest existing values. `validaFaixa` runs the field checks in
 * order and finishes with the overlap query of `conflitaComOutraFaixa`. The rest builds the
 * statements for the register's lists and reads a model's free blocks.
 */
#include "numbering/ranges.h"

#include "app/paths.h"
#include "data/keys.h"

namespace numbering {

namespace {

// A null column gives `nullopt`, so a free block (no kit, no trip) is told apart from one with kit
// 0.
std::optional<int> optInt(const db::Statement& q, const char* name) {
    db::Value v = q.field(name);
    if (v.isNull()) return std::nullopt;
    return static_cast<int>(v.asInt());
}

std::optional<db::Timestamp> optTs(const db::Statement& q, const char* name) {
    db::Value v = q.field(name);
    if (v.isNull()) return std::nullopt;
    return v.asTimestamp();
}

// Expects a row holding every named column, as from `select *`. The non-nullable columns are read
// directly.
data::NumberBlock faixaDaLinha(const db::Statement& q) {
    data::NumberBlock b;
    b.idNumeraKit = static_cast<int>(q.asInt("ID_NUMERA_KIT"));
    b.idEmpresa = static_cast<int>(q.asInt("ID_EMPRESA"));
    b.idModeloDoc = static_cast<int>(q.asInt("ID_MODELO_DOC"));
    b.dsSerieNf = q.asText("DS_SERIE_NF");
    b.noPrimeiroNum = static_cast<int>(q.asInt("NO_PRIMEIRO_NUM"));
    b.noUltimoNum = static_cast<int>(q.asInt("NO_ULTIMO_NUM"));
    b.qtNumeros = static_cast<int>(q.asInt("QT_NUMEROS"));
    b.noKit = optInt(q, "NO_KIT");
    b.idAtualizaKit = optInt(q, "ID_ATUALIZA_KIT");
    b.idNatOperacao = optInt(q, "ID_NAT_OPERACAO");
    b.dhAtualizaInicial = optTs(q, "DH_ATUALIZA_INICIAL");
    b.dhAtualizaFinal = optTs(q, "DH_ATUALIZA_FINAL");
    return b;
}

} // namespace

std::optional<std::string> serieDoModelo(int idModeloDoc) {
    if (idModeloDoc == data::kModeloNf) return "1";
    if (idModeloDoc == data::kModeloPedido) return "PV";
    return std::nullopt;
}

int proximaChave(db::Transaction& tx) {
    return data::Fc_ultimoCodigo(tx, "MOV_NUMERA_KIT", "ID_NUMERA_KIT");
}

std::int64_t proximoNumero(db::Transaction& tx, int idEmpresa, int idModeloDoc, const std::string& serie) {
    db::Statement q(tx, " select max(no_ultimo_num) from mov_numera_kit "
                        " where id_empresa =:id_empresa                 "
                        " and id_modelo_doc =:idmodelo                  "
                        " and ds_serie_nf =:serie                       ");
    q.set("id_empresa", idEmpresa).set("idmodelo", idModeloDoc).set("serie", serie);
    q.open();
    // With no row fetched the result is 0 + 1 = 1. Blocks ending at 500 give 501 for the next
    // block.
    return (q.fetch() ? q.field(0).asInt() : 0) + 1;
}

// The match is limited to the block's own numbering. Example against 100..200: 150..250 starts
// inside, 50..120 ends inside, 50..250 encloses it. A block sharing an end is caught by the first
// two tests, so the strict comparisons of the third lose nothing.
bool conflitaComOutraFaixa(db::Transaction& tx, const data::NumberBlock& b) {
    // Starts inside, ends inside or encloses another block: together every block sharing a number.
    db::Statement q(tx, " select first 1 id_numera_kit from mov_numera_kit     "
                        " where     "
                        " (( :priNum  >= no_primeiro_num         and :priNum <= no_ultimo_num)"
                        " or ( :ultNum  >= no_primeiro_num       and :ultNum <= no_ultimo_num)"
                        " or ( :priNum  < no_primeiro_num        and :ultNum > no_ultimo_num))"
                        " and  id_empresa = :idempresa     "
                        " and  id_modelo_doc =:idModDoc     "
                        " and  ds_serie_nf =:Serie      "
                        " and  id_numera_kit <> :idNumeraKit");
    // Excluding the block's own key stops an edited block from conflicting with its stored self.
    // For a new block the key is one no row has yet.
    q.set("priNum", b.noPrimeiroNum)
        .set("ultNum", b.noUltimoNum)
        .set("idempresa", b.idEmpresa)
        .set("idModDoc", b.idModeloDoc)
        .set("Serie", b.dsSerieNf)
        .set("idNumeraKit", b.idNumeraKit);
    q.open();
    return q.fetch();
}

std::optional<std::string> validaFaixa(db::Transaction& tx, const data::NumberBlock& b) {
    // The field checks run before the overlap query, so the database is queried only once the
    // fields are filled.
    if (b.qtNumeros < 1) return kMsgQuantidade;
    if (b.noPrimeiroNum < 1) return kMsgNumeroInicial;
    if (b.noUltimoNum < 1) return kMsgNumeroFinal;
    if (b.idModeloDoc == 0) return kMsgModelo;
    if (app::trimmed(b.dsSerieNf).empty()) return kMsgSerie;
    if (conflitaComOutraFaixa(tx, b)) return kMsgConflito;
    return std::nullopt;
}

// Natures 12 and 34 give "12,34". This text is placed verbatim inside the `in (...)` of
// `sqlModelos` and `sqlNaturezas`.
std::string listaNaturezas(int natNfVendedor, int natPedidoVendedor) {
    return std::to_string(natNfVendedor) + "," + std::to_string(natPedidoVendedor);
}

std::string sqlEmpresas() {
    return "select nm_pessoa, id_pessoa, NO_CNPJ_CPF  from cad_pessoa"
           " where "
           " ct_empresa ='S'"
           " and ID_REGIME_TRIBUTARIO is not null";
}

std::string sqlModelos(const std::string& naturezas) {
    return "select doc.id_modelo_doc, ope.ds_serie_nf, doc.ds_modelo_doc from fix_modelo_doc doc"
           " inner join tab_nat_operacao Ope on ope.id_modelo_doc = doc.id_modelo_doc"
           " where ope.id_nat_operacao in (" +
           naturezas + ")";
}

std::string sqlNaturezas(const std::string& naturezas) {
    return "select id_nat_operacao, nm_natureza_interno, id_modelo_doc, ds_serie_nf from tab_nat_operacao"
           " where id_nat_operacao in (" +
           naturezas + ")";
}

// Any series is included. `no_kit is null` selects blocks never lent or released whole, not those
// closed by a kit.
std::vector<data::NumberBlock> Pc_verificaMov_numeraKit(db::Transaction& tx, int idEmpresa, int idModeloDoc) {
    db::Statement q(tx, "select * from mov_numera_kit               "
                        " where id_empresa = :idempresa"
                        " and id_modelo_doc =:idDoc"
                        " and no_kit is null                         "
                        " order by no_primeiro_num");
    q.set("idempresa", idEmpresa).set("idDoc", idModeloDoc);
    q.open();
    std::vector<data::NumberBlock> out;
    while (q.fetch())
        out.push_back(faixaDaLinha(q));
    return out;
}

} // namespace numbering
