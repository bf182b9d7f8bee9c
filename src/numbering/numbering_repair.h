#pragma once
// The repair of what interrupted or refused closings of earlier versions left in the document number
// blocks: blocks still lent to a trip that is closed, and numbers that no block covers and no document
// carries. Each correction is proposed as a line of text before anything is written; a number that a
// document already carries is never given back.

#include "numbering/consistency.h"

#include <optional>
#include <string>
#include <vector>

namespace numbering {

struct Reparo {
    enum class Tipo {
        Libera,          // a stranded block of which no number was used: free again
        Fecha,           // a stranded block used to its last number: closed as it is
        Corta,           // a stranded block used up to `ultimoUsado`: closed there, its rest a new free block
        RegistraPerdidos // lost numbers: registered as a new free block
    };
    Tipo tipo = Tipo::Libera;
    Block bloco; // the stranded block, or the lost range (first and last numbers) of its numbering
    std::int64_t ultimoUsado = 0;
    std::optional<db::Timestamp> fimViagem; // the closing moment of the stranded block's trip
    std::string linha;                      // what the correction does, in the words of the closing notes
};

// Every correction the blocks need now, stranded blocks first (by key), then lost ranges.
std::vector<Reparo> propoeReparos(db::Transaction& tx);

// Writes one correction in the open transaction (the caller commits). False when the block or the range
// changed since the proposal (another user, a kit being prepared): nothing is written then.
bool aplicaReparo(db::Transaction& tx, const Reparo& r);

} // namespace numbering
