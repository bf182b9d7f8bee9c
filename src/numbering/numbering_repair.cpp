/*
 * Finds two kinds of damage in the number blocks and turns each into a proposed correction with a
 * line of text, then writes a single correction when asked. `propoeReparos` matches each block
 * lent to a kit, and not yet closed, to the trip that lent it, using the kit and the lending
 * moment. It then uses the highest invoice number already issued inside the block to choose
 * between freeing, closing or cutting the block. Ranges from `findLostNumbers` follow.
 * `aplicaReparo` repeats the proposal's conditions in its statements, so a row changed since the
 * proposal is left untouched and reported as false.
 */
#include "numbering/numbering_repair.h"

#include "data/keys.h"

#include <algorithm>
#include <map>

namespace numbering {

namespace {

// Trailing spaces of the model code are cut; an all-blank or missing code becomes empty, because
// `npos + 1` wraps to 0 and `erase(0)` clears the string.
std::string descricao(const Block& b) {
    std::string modelo = b.cdModeloDoc.value_or("");
    modelo.erase(modelo.find_last_not_of(' ') + 1);
    return "série " + b.dsSerieNf.value_or("") + " (Modelo " + modelo + ", empresa " +
           b.nmPesquisa.value_or("") + ")";
}

// Requires company, model and series to be set, because they are dereferenced. The search is
// limited to the block's own range, so the result never exceeds `ultimo`. No document in the range
// gives null, which becomes `nullopt`.
std::optional<std::int64_t> ultimoUsado(db::Transaction& tx, const Block& b) {
    const db::Value v =
        db::scalar(tx,
                   "select max(nr_nota_fiscal) from mov_nf_comercio where id_empresa = :EMPRESA and "
                   "id_modelo_doc = :MODELO and ds_serie_nf = :SERIE and nr_nota_fiscal between :DE "
                   "and :ATE",
                   {{"EMPRESA", *b.idEmpresa},
                    {"MODELO", *b.idModeloDoc},
                    {"SERIE", *b.dsSerieNf},
                    {"DE", b.primeiro},
                    {"ATE", b.ultimo}});
    if (v.isNull()) return std::nullopt;
    return v.asInt();
}

std::string faixa(std::int64_t de, std::int64_t ate) {
    return std::to_string(de) + " até " + std::to_string(ate);
}

// The key comes from `insertWithNextKey`, which runs the callback with it. The new block has no
// kit, so it is free. Its quantity is derived from the bounds: 41 to 100 stores 60.
void insereLivre(db::Transaction& tx, const Block& numeracao, std::int64_t de, std::int64_t ate,
                 const db::Value& natureza) {
    data::insertWithNextKey(tx, "MOV_NUMERA_KIT", "ID_NUMERA_KIT", [&](int chave) {
        db::Statement ins(
            tx, "insert into MOV_NUMERA_KIT (ID_NUMERA_KIT, ID_EMPRESA, ID_MODELO_DOC, DS_SERIE_NF, "
                "NO_PRIMEIRO_NUM, QT_NUMEROS, NO_ULTIMO_NUM, ID_NAT_OPERACAO) values (:ID, :EMPRESA, "
                ":MODELO, :SERIE, :DE, :QT, :ATE, :NAT)");
        ins.set("ID", chave).set("EMPRESA", *numeracao.idEmpresa).set("MODELO", *numeracao.idModeloDoc);
        ins.set("SERIE", *numeracao.dsSerieNf).set("DE", de).set("QT", ate - de + 1).set("ATE", ate);
        ins.set("NAT", natureza);
        ins.execute();
    });
}

} // namespace

// Two trips of one kit starting at the same moment are reduced to the one with the lowest key, so
// a block always maps to a single trip.
std::vector<Reparo> propoeReparos(db::Transaction& tx) {
    const std::vector<Block> blocos = readBlocks(tx);
    std::map<std::pair<int, db::Timestamp>, TripTimes> viagemEm;
    for (const TripTimes& t : readTrips(tx)) {
        auto it = viagemEm.find({t.noKit, t.dhInicial});
        if (it == viagemEm.end() || t.idAtualizaKit < it->second.idAtualizaKit)
            viagemEm[{t.noKit, t.dhInicial}] = t;
    }

    std::vector<Reparo> out;
    // Sorting pointers into `blocos`, which outlives the loop, orders the proposals by block key
    // while leaving the vector as `findLostNumbers` receives it.
    std::vector<const Block*> ordem;
    for (const Block& b : blocos)
        ordem.push_back(&b);
    std::sort(ordem.begin(), ordem.end(),
              [](const Block* a, const Block* b) { return a->idNumeraKit < b->idNumeraKit; });
    for (const Block* b : ordem) {
        // Only blocks that are lent, still open, fully identified and not inverted are candidates.
        // `ultimoUsado` and `descricao` rely on the identity fields being present.
        if (!b->noKit || !b->dhInicial || b->dhFinal || !b->idEmpresa || !b->idModeloDoc || !b->dsSerieNf ||
            !b->nmPesquisa || b->primeiro > b->ultimo)
            continue;
        const auto it = viagemEm.find({*b->noKit, *b->dhInicial});
        // A block whose trip is unknown or still running is not stranded, so it gets no proposal.
        if (it == viagemEm.end() || !it->second.dhFinal) continue;
        Reparo r;
        r.bloco = *b;
        r.fimViagem = it->second.dhFinal;
        const std::string inicio = "Faixa de " + descricao(*b) + " com numeração " +
                                   faixa(b->primeiro, b->ultimo) + " emprestada ao kit " +
                                   std::to_string(*b->noKit) + " na viagem " +
                                   std::to_string(it->second.idAtualizaKit) + ", já finalizada: ";
        const std::optional<std::int64_t> usado = ultimoUsado(tx, *b);
        if (!usado) {
            r.tipo = Reparo::Tipo::Libera;
            r.linha = inicio + "nenhum número com documento; liberada inteira";
        } else if (*usado >= b->ultimo) {
            r.tipo = Reparo::Tipo::Fecha;
            r.linha = inicio + "utilizada até " + std::to_string(b->ultimo) + "; finalizada como está";
        } else {
            r.tipo = Reparo::Tipo::Corta;
            r.ultimoUsado = *usado;
            r.linha = inicio + "utilizada até " + std::to_string(*usado) + "; liberada de " +
                      faixa(*usado + 1, b->ultimo);
        }
        out.push_back(std::move(r));
    }
    for (const LostRange& p : findLostNumbers(tx, blocos)) {
        Reparo r;
        r.tipo = Reparo::Tipo::RegistraPerdidos;
        r.bloco = p.numbering;
        r.linha = "Números sem faixa e sem documento da " + descricao(p.numbering) + ": " +
                  faixa(p.numbering.primeiro, p.numbering.ultimo) + " registrados como faixa livre";
        out.push_back(std::move(r));
    }
    return out;
}

bool aplicaReparo(db::Transaction& tx, const Reparo& r) {
    const Block& b = r.bloco;
    switch (r.tipo) {
    case Reparo::Tipo::Libera: {
        // The condition on `no_kit` and the open final moment makes the update touch nothing if
        // the block was closed or lent elsewhere since the proposal.
        db::Statement u(
            tx, "update mov_numera_kit set no_kit = null, id_atualiza_kit = null, dh_atualiza_inicial = "
                "null where id_numera_kit = :ID and no_kit = :KIT and dh_atualiza_final is null");
        u.set("ID", b.idNumeraKit).set("KIT", *b.noKit);
        return u.execute() > 0;
    }
    case Reparo::Tipo::Fecha: {
        db::Statement u(tx,
                        "update mov_numera_kit set dh_atualiza_final = :FIM where id_numera_kit = :ID and "
                        "no_kit = :KIT and dh_atualiza_final is null");
        u.set("FIM", *r.fimViagem).set("ID", b.idNumeraKit).set("KIT", *b.noKit);
        return u.execute() > 0;
    }
    case Reparo::Tipo::Corta: {
        // `no_ultimo_num = :ANTES` also guards against the range having been edited, so the rest
        // block inserted below cannot overlap a changed block.
        db::Statement u(
            tx, "update mov_numera_kit set dh_atualiza_final = :FIM, no_ultimo_num = :ULTIMO, qt_numeros "
                "= :QT where id_numera_kit = :ID and no_kit = :KIT and dh_atualiza_final is null and "
                "no_ultimo_num = :ANTES");
        u.set("FIM", *r.fimViagem).set("ULTIMO", r.ultimoUsado).set("QT", r.ultimoUsado - b.primeiro + 1);
        u.set("ID", b.idNumeraKit).set("KIT", *b.noKit).set("ANTES", b.ultimo);
        if (u.execute() == 0) return false;
        // The nature is read after the update and copied onto the rest block, so both halves keep
        // the same nature.
        const db::Value nat =
            db::scalar(tx, "select id_nat_operacao from mov_numera_kit where id_numera_kit = :ID",
                       {{"ID", b.idNumeraKit}});
        insereLivre(tx, b, r.ultimoUsado + 1, b.ultimo, nat);
        return true;
    }
    case Reparo::Tipo::RegistraPerdidos: {
        // Still lost: no block of the numbering reaches into the range now.
        const db::Value cobertos = db::scalar(
            tx,
            "select count(*) from mov_numera_kit where id_empresa = :EMPRESA and id_modelo_doc = :MODELO "
            "and ds_serie_nf = :SERIE and no_primeiro_num <= :ATE and no_ultimo_num >= :DE",
            {{"EMPRESA", *b.idEmpresa},
             {"MODELO", *b.idModeloDoc},
             {"SERIE", *b.dsSerieNf},
             {"DE", b.primeiro},
             {"ATE", b.ultimo}});
        // Any block now touching the range means someone registered it after the proposal, so
        // nothing is inserted.
        if (cobertos.asInt() > 0) return false;
        // The nature of the block just before the range.
        const db::Value nat =
            db::scalar(tx,
                       "select first 1 id_nat_operacao from mov_numera_kit where id_empresa = :EMPRESA and "
                       "id_modelo_doc = :MODELO and ds_serie_nf = :SERIE and no_ultimo_num < :DE order by "
                       "no_ultimo_num desc",
                       {{"EMPRESA", *b.idEmpresa},
                        {"MODELO", *b.idModeloDoc},
                        {"SERIE", *b.dsSerieNf},
                        {"DE", b.primeiro}});
        insereLivre(tx, b, b.primeiro, b.ultimo, nat);
        return true;
    }
    }
    // Reached only for a `Tipo` value outside the four cases.
    return false;
}

} // namespace numbering
