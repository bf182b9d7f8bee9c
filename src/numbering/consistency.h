#pragma once
// The consistency check of the document number blocks: blocks that share numbers with another block of
// their numbering, and blocks whose lending and return times do not agree with a trip.

#include "db/db.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace numbering {

enum class FindingKind {
    SemViagem /* A */,
    KitNaoFinalizado /* B */,
    NumeracaoNaoFinalizada /* C */,
    Conflito /* D */,
    NumerosPerdidos /* numbers of no block and no document */
};

struct Finding {
    FindingKind kind;
    int idNumeraKit;
    std::string line;
};

// One block as the check reads it.
struct Block {
    int idNumeraKit = 0;
    std::optional<int> idEmpresa, idModeloDoc;
    std::optional<std::string> dsSerieNf;
    std::int64_t primeiro = 0, ultimo = 0;
    std::optional<int> noKit;
    std::optional<db::Timestamp> dhInicial, dhFinal;
    // From the company and the model; only blocks that have both are checked.
    std::optional<std::string> nmPesquisa, cdModeloDoc;
};

struct TripTimes {
    int noKit = 0;
    db::Timestamp dhInicial;
    std::optional<db::Timestamp> dhFinal;
    int idAtualizaKit = 0;
};

// The start of every finding line.
std::string findingPrefix(const Block& b);

// Every finding, in block key order. `overlapsOnly` looks for conflicts only (the final remittance's
// check). One read of the blocks and one of the trips; overlaps are found in one sorted pass per numbering.
std::vector<Finding> findInconsistencies(const std::vector<Block>& blocks,
                                         const std::vector<TripTimes>& trips, bool overlapsOnly = false);

// The block of the same numbering (company, model, series) that shares numbers with block `idNumeraKit`,
// the one with the lowest key when several do; nothing when none does. `numbers` replaces the block's own
// first and last numbers when given (a change not yet written).
std::optional<Block> overlappingBlock(const std::vector<Block>& blocks, int idNumeraKit,
                                      std::optional<std::pair<std::int64_t, std::int64_t>> numbers = {});

// Reads the blocks and trips of the central database and runs the check.
std::vector<Finding> findInconsistencies(db::Transaction& tx, bool overlapsOnly = false);

// Numbers lost to a numbering: between the first and the last number of its blocks, covered by no block
// and carried by no document of the central database (an interrupted release, a rest never registered).
// One finding per lost range, named by the range; `idNumeraKit` is 0.
struct LostRange {
    Block numbering; // company, model, series and their names; first and last: the lost range
};
std::vector<LostRange> findLostNumbers(db::Transaction& tx, const std::vector<Block>& blocks);
std::vector<Finding> findLostNumbers(db::Transaction& tx);

// The full check of the register and the command line: every finding above, then the lost numbers.
std::vector<Finding> findAllInconsistencies(db::Transaction& tx);

inline constexpr const char* kSufixoNumerosPerdidos = " .Números sem faixa de numeração e sem documento.";

// The condition (on alias "a", parameters :lo and :hi, lo <= hi) that a block's numbers, in either order,
// meet [lo, hi]: every block sharing a number with that range satisfies it. Each half reads from :lo on
// through one of the numbering's indexes (by last number, by first number; "+ 0" keeps the other bound off
// the index), so that the numbering's older blocks below are never read.
inline constexpr const char* kMeetsRange = "((a.no_ultimo_num >= :lo and a.no_primeiro_num + 0 <= :hi)"
                                           " or (a.no_primeiro_num >= :lo and a.no_ultimo_num + 0 <= :hi))";

// Reading helpers, shared with the per-block form used to verify this one.
std::vector<Block> readBlocks(db::Transaction& tx);
// Block `idNumeraKit` and the blocks of its numbering that may share numbers with it (or with `numbers`,
// its first and last numbers after a change not yet written): enough for `overlappingBlock` to answer
// for it, without reading the numbering's older blocks.
std::vector<Block> readBlocksNear(db::Transaction& tx, int idNumeraKit,
                                  std::optional<std::pair<std::int64_t, std::int64_t>> numbers = {});
std::vector<TripTimes> readTrips(db::Transaction& tx);

inline constexpr const char* kNadaEncontrado =
    "Não encontrado nenhuma inconsistência na tabela de numeração de documentos";

} // namespace numbering
