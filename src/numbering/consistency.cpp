/*
 * Checks the number blocks of mov_numera_kit. Blocks are grouped into numberings by company, model
 * and series, and lowestOverlapping finds, for each block, its lowest-key overlapping block.
 * findInconsistencies joins that with the trips to build finding lines in key order.
 * findLostNumbers walks the same groups for gaps between blocks and asks mov_nf_comercio which gap
 * numbers documents carry. The entry points read each table once and pass the vectors to these
 * checks, which overlappingBlock reuses on a list with one range changed.
 */
#include "numbering/consistency.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

namespace numbering {

namespace {

// A null column becomes nullopt, so a missing company, model or kit keeps a block out of the
// numbering groups instead of grouping it under 0.
std::optional<int> optInt(const db::Statement& q, const char* n) {
    db::Value v = q.field(n);
    if (v.isNull()) return std::nullopt;
    return static_cast<int>(v.asInt());
}

std::optional<db::Timestamp> optTs(const db::Statement& q, const char* n) {
    db::Value v = q.field(n);
    if (v.isNull()) return std::nullopt;
    return v.asTimestamp();
}

// The overlap condition of the register, exactly: the other block starts inside, ends inside or
// encloses [f, l].
bool overlapsExactly(const Block& other, std::int64_t f, std::int64_t l) {
    // With reversed bounds only the enclosing test can hold for the range: for [f, l] = [8, 5], a
    // block [6, 9] matches because 6 < 8 and 9 > 5.
    return (other.primeiro >= f && other.primeiro <= l) || (other.ultimo >= f && other.ultimo <= l) ||
           (other.primeiro < f && other.ultimo > l);
}

// For every block, the overlapping block of its numbering with the lowest key (the order fixed for
// "the first row" of the overlap lookup).
std::map<int, const Block*> lowestOverlapping(const std::vector<Block>& blocks) {
    using Key = std::tuple<int, int, std::string>;
    // Blocks lacking company, model or series are never grouped, so they get no entry and are
    // never anyone's partner.
    std::map<Key, std::vector<const Block*>> groups;
    for (const auto& b : blocks)
        if (b.idEmpresa && b.idModeloDoc && b.dsSerieNf)
            groups[Key{*b.idEmpresa, *b.idModeloDoc, *b.dsSerieNf}].push_back(&b);

    std::map<int, const Block*> lowest;
    auto note = [&](const Block* of, const Block* other) {
        // Keeps, per block, the partner with the lowest key, whatever order the pairs are noted
        // in.
        auto& cur = lowest[of->idNumeraKit];
        if (!cur || other->idNumeraKit < cur->idNumeraKit) cur = other;
    };
    for (auto& [key, group] : groups) {
        std::vector<const Block*> regular, reversed;
        for (const Block* b : group)
            (b->primeiro <= b->ultimo ? regular : reversed).push_back(b);
        // Regular blocks: a sweep in order of first number; every block still open when another starts
        // shares numbers with it.
        std::sort(regular.begin(), regular.end(), [](const Block* a, const Block* b) {
            return std::tie(a->primeiro, a->idNumeraKit) < std::tie(b->primeiro, b->idNumeraKit);
        });
        std::multiset<std::pair<std::int64_t, const Block*>> open; // by last number
        for (const Block* b : regular) {
            // A block ending before b starts cannot meet b or any later block, since later blocks
            // start no earlier; one ending exactly at b's first number stays, as they share it.
            // Example: for [1,10], [5,8], [9,12], at [9,12] the block [5,8] is dropped and only
            // [1,10] is paired with it.
            while (!open.empty() && open.begin()->first < b->primeiro)
                open.erase(open.begin());
            for (const auto& [last, o] : open) {
                note(b, o);
                note(o, b);
            }
            open.insert({b->ultimo, b});
        }
        // A block whose numbers run backwards matches by the literal condition only; such rows are rare,
        // so they are compared with every block of the numbering.
        for (const Block* r : reversed)
            for (const Block* o : group) {
                // Both directions are tested because the literal condition is written from one
                // block's side; note tolerates a pair being seen twice.
                if (o == r) continue;
                if (overlapsExactly(*o, r->primeiro, r->ultimo)) note(r, o);
                if (overlapsExactly(*r, o->primeiro, o->ultimo)) note(o, r);
            }
    }
    return lowest;
}

} // namespace

std::string findingPrefix(const Block& b) {
    // Missing names or series print as empty text, and the numbers print as stored even when the
    // first exceeds the last.
    return "Encontrada inconsistência de numeração da empresa " + b.nmPesquisa.value_or("") + ", Modelo " +
           b.cdModeloDoc.value_or("") + ", Série " + b.dsSerieNf.value_or("") + ", faixa de numeração " +
           std::to_string(b.primeiro) + " a " + std::to_string(b.ultimo);
}

std::vector<Finding> findInconsistencies(const std::vector<Block>& blocks,
                                         const std::vector<TripTimes>& trips, bool overlapsOnly) {
    // Trips by kit and start; with several, the lowest key answers the lookup.
    std::map<std::pair<int, db::Timestamp>, const TripTimes*> tripAt;
    for (const auto& t : trips) {
        auto& cur = tripAt[{t.noKit, t.dhInicial}];
        // Several trips of one kit may share a start time; the one with the lowest idAtualizaKit
        // is matched.
        if (!cur || t.idAtualizaKit < cur->idAtualizaKit) cur = &t;
    }
    const auto lowest = lowestOverlapping(blocks);

    std::vector<const Block*> checked;
    // Only blocks whose company and model rows were both found produce lines, though the others
    // still take part in the overlap search as partners.
    for (const auto& b : blocks)
        if (b.nmPesquisa && b.cdModeloDoc) checked.push_back(&b);
    std::sort(checked.begin(), checked.end(),
              [](const Block* a, const Block* b) { return a->idNumeraKit < b->idNumeraKit; });

    std::vector<Finding> out;
    for (const Block* b : checked) {
        const std::string prefix = findingPrefix(*b);
        if (!overlapsOnly) {
            const TripTimes* trip = nullptr;
            // A block with a start time but no kit number, or with no trip at that kit and time,
            // gets the no-trip line.
            if (b->noKit && b->dhInicial)
                if (auto it = tripAt.find({*b->noKit, *b->dhInicial}); it != tripAt.end()) trip = it->second;
            if (b->dhInicial && !trip)
                out.push_back({FindingKind::SemViagem, b->idNumeraKit,
                               prefix + " .Não encontrada a viagem correspondente."});
            // A block without a start time has no trip, so for it only the closed-block line can
            // arise.
            if (b->dhFinal && !(trip && trip->dhFinal))
                out.push_back({FindingKind::KitNaoFinalizado, b->idNumeraKit,
                               prefix + " .Kit não finalizado com numeração finalizada."});
            if (!b->dhFinal && trip && trip->dhFinal)
                out.push_back({FindingKind::NumeracaoNaoFinalizada, b->idNumeraKit,
                               prefix + " .Kit finalizado com numeração não finalizada"});
        }
        // A block gets a conflict line only when its lowest-key partner has a lower key: for
        // overlapping keys 3 and 7 alone, block 7 names 3 and block 3 gets nothing.
        if (auto it = lowest.find(b->idNumeraKit);
            it != lowest.end() && it->second->idNumeraKit < b->idNumeraKit)
            out.push_back({FindingKind::Conflito, b->idNumeraKit,
                           prefix + " conflitando com " + std::to_string(it->second->primeiro) + " a " +
                               std::to_string(it->second->ultimo) + "."});
    }
    return out;
}

std::optional<Block> overlappingBlock(const std::vector<Block>& blocks, int idNumeraKit,
                                      std::optional<std::pair<std::int64_t, std::int64_t>> numbers) {
    // Works on a copy, so the caller's blocks keep their stored numbers; an absent idNumeraKit
    // yields nullopt. Each call sweeps the whole list again.
    std::vector<Block> copy = blocks;
    for (Block& b : copy)
        if (b.idNumeraKit == idNumeraKit && numbers) std::tie(b.primeiro, b.ultimo) = *numbers;
    const auto lowest = lowestOverlapping(copy);
    const auto it = lowest.find(idNumeraKit);
    if (it == lowest.end()) return std::nullopt;
    return *it->second;
}

namespace {

// A block with the company's search name and the model's code where both exist.
constexpr const char* kBlockColumns =
    "select a.*, p.nm_pesquisa, doc.cd_modelo_doc, "
    "(case when p.id_pessoa is not null and doc.id_modelo_doc is not null then 1 else 0 end) as lido "
    "from mov_numera_kit a "
    "left join cad_pessoa p on p.id_pessoa = a.id_empresa "
    "left join fix_modelo_doc doc on doc.id_modelo_doc = a.id_modelo_doc";

Block blockOf(const db::Statement& q) {
    Block b;
    b.idNumeraKit = static_cast<int>(q.asInt("ID_NUMERA_KIT"));
    b.idEmpresa = optInt(q, "ID_EMPRESA");
    b.idModeloDoc = optInt(q, "ID_MODELO_DOC");
    if (!q.isNull("DS_SERIE_NF")) b.dsSerieNf = q.asText("DS_SERIE_NF");
    b.primeiro = q.asInt("NO_PRIMEIRO_NUM");
    b.ultimo = q.asInt("NO_ULTIMO_NUM");
    b.noKit = optInt(q, "NO_KIT");
    b.dhInicial = optTs(q, "DH_ATUALIZA_INICIAL");
    b.dhFinal = optTs(q, "DH_ATUALIZA_FINAL");
    // LIDO is 1 only when both joins found a row, so the two names are read together or not at
    // all.
    if (q.asInt("LIDO") == 1) {
        b.nmPesquisa = q.asText("NM_PESQUISA");
        // The model code is a fixed five-character text: its blanks are part of the line.
        std::string cd = q.asText("CD_MODELO_DOC");
        // Padded on the right: "55" becomes "55" followed by three blanks; longer codes stay as
        // read.
        if (cd.size() < 5) cd.append(5 - cd.size(), ' ');
        b.cdModeloDoc = cd;
    }
    return b;
}

std::vector<Block> blocksOf(db::Statement& q) {
    q.open();
    std::vector<Block> out;
    while (q.fetch())
        out.push_back(blockOf(q));
    q.close();
    return out;
}

} // namespace

std::vector<Block> readBlocks(db::Transaction& tx) {
    db::Statement q(tx, kBlockColumns);
    return blocksOf(q);
}

std::vector<Block> readBlocksNear(db::Transaction& tx, int idNumeraKit,
                                  std::optional<std::pair<std::int64_t, std::int64_t>> numbers) {
    db::Statement own(tx, std::string(kBlockColumns) + " where a.id_numera_kit = :id");
    own.set("id", idNumeraKit);
    std::vector<Block> out = blocksOf(own);
    // A missing block, or one outside any numbering, is returned alone, since lowestOverlapping
    // would give it no partner anyway.
    if (out.empty() || !out[0].idEmpresa || !out[0].idModeloDoc || !out[0].dsSerieNf) return out;
    const Block b = out[0];
    // A reversed pair such as (20, 10) becomes lo 10 and hi 20 below, as kMeetsRange needs lo <=
    // hi.
    const auto [f, l] = numbers.value_or(std::pair<std::int64_t, std::int64_t>{b.primeiro, b.ultimo});
    db::Statement near(tx, std::string(kBlockColumns) +
                               " where a.id_empresa = :e and a.id_modelo_doc = :m and a.ds_serie_nf = :s"
                               " and a.id_numera_kit <> :id and " + kMeetsRange);
    near.set("e", *b.idEmpresa)
        .set("m", *b.idModeloDoc)
        .set("s", *b.dsSerieNf)
        .set("id", idNumeraKit)
        .set("lo", std::min(f, l))
        .set("hi", std::max(f, l));
    for (Block& o : blocksOf(near))
        out.push_back(std::move(o));
    return out;
}

std::vector<TripTimes> readTrips(db::Transaction& tx) {
    // Trips without a start time are left out; they could never match a block's start.
    db::Statement q(
        tx, "select id_atualiza_kit, no_kit, dh_atualiza_inicial, dh_atualiza_final from mov_atualiza_kit "
            "where dh_atualiza_inicial is not null");
    q.open();
    std::vector<TripTimes> out;
    while (q.fetch())
        out.push_back({static_cast<int>(q.asInt("NO_KIT")), q.asTimestamp("DH_ATUALIZA_INICIAL"),
                       optTs(q, "DH_ATUALIZA_FINAL"), static_cast<int>(q.asInt("ID_ATUALIZA_KIT"))});
    return out;
}

std::vector<Finding> findInconsistencies(db::Transaction& tx, bool overlapsOnly) {
    // The final check reads no trips, since only conflicts are looked for then.
    return findInconsistencies(readBlocks(tx), overlapsOnly ? std::vector<TripTimes>{} : readTrips(tx),
                               overlapsOnly);
}

std::vector<LostRange> findLostNumbers(db::Transaction& tx, const std::vector<Block>& blocks) {
    using Key = std::tuple<int, int, std::string>;
    std::map<Key, std::vector<const Block*>> groups;
    // Reversed blocks and blocks without names stay out of the gap search.
    for (const auto& b : blocks)
        if (b.idEmpresa && b.idModeloDoc && b.dsSerieNf && b.nmPesquisa && b.cdModeloDoc &&
            b.primeiro <= b.ultimo)
            groups[Key{*b.idEmpresa, *b.idModeloDoc, *b.dsSerieNf}].push_back(&b);

    // The numbers of a numbering that documents carry inside one range.
    db::Statement docs(
        tx, "select distinct nr_nota_fiscal from mov_nf_comercio where id_empresa = :EMPRESA and "
            "id_modelo_doc = :MODELO and ds_serie_nf = :SERIE and nr_nota_fiscal between :DE and :ATE "
            "order by 1");
    std::vector<LostRange> out;
    for (auto& [key, group] : groups) {
        std::sort(group.begin(), group.end(), [](const Block* a, const Block* b) {
            return std::tie(a->primeiro, a->idNumeraKit) < std::tie(b->primeiro, b->idNumeraKit);
        });
        // Each lost range copies the numbering's names from its first block, with key 0 and no kit
        // or times, so findingPrefix prints it like a block.
        auto perdido = [&](std::int64_t de, std::int64_t ate) {
            LostRange r{*group.front()};
            r.numbering.idNumeraKit = 0;
            r.numbering.primeiro = de;
            r.numbering.ultimo = ate;
            r.numbering.noKit.reset();
            r.numbering.dhInicial.reset();
            r.numbering.dhFinal.reset();
            out.push_back(std::move(r));
        };
        // coberto is the highest last number seen so far, so a block nested inside an earlier one
        // opens no false gap. Numbers below the first block or above the highest last are never
        // examined, and a single-block numbering yields nothing.
        std::int64_t coberto = group.front()->ultimo;
        for (std::size_t i = 1; i < group.size(); ++i) {
            const Block* b = group[i];
            // Example: with coberto 100 and the next block starting at 111, the gap is 101 to 110;
            // documents 103 and 104 leave 101 to 102 and 105 to 110 as lost.
            if (b->primeiro > coberto + 1) {
                // A gap: what no document carries is lost.
                std::int64_t de = coberto + 1;
                const std::int64_t ate = b->primeiro - 1;
                docs.set("EMPRESA", std::get<0>(key))
                    .set("MODELO", std::get<1>(key))
                    .set("SERIE", std::get<2>(key));
                docs.set("DE", de).set("ATE", ate);
                docs.open();
                while (docs.fetch()) {
                    const std::int64_t n = docs.field("NR_NOTA_FISCAL").asInt();
                    // Numbers arrive distinct and ascending, so de only grows; a document right at
                    // de just moves it on.
                    if (n > de) perdido(de, n - 1);
                    de = n + 1;
                }
                docs.close();
                if (de <= ate) perdido(de, ate);
            }
            coberto = std::max(coberto, b->ultimo);
        }
    }
    return out;
}

namespace {

std::vector<Finding> lostNumberFindings(db::Transaction& tx, const std::vector<Block>& blocks) {
    std::vector<Finding> out;
    for (const LostRange& r : findLostNumbers(tx, blocks))
        out.push_back({FindingKind::NumerosPerdidos, 0, findingPrefix(r.numbering) + kSufixoNumerosPerdidos});
    return out;
}

} // namespace

std::vector<Finding> findLostNumbers(db::Transaction& tx) {
    return lostNumberFindings(tx, readBlocks(tx));
}

std::vector<Finding> findAllInconsistencies(db::Transaction& tx) {
    // One read of the blocks serves both checks.
    const std::vector<Block> blocks = readBlocks(tx);
    // Block findings come first, in key order, then the lost ranges, in numbering order.
    std::vector<Finding> out = findInconsistencies(blocks, readTrips(tx));
    for (Finding& f : lostNumberFindings(tx, blocks))
        out.push_back(std::move(f));
    return out;
}

} // namespace numbering
