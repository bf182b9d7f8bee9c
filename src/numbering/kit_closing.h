#pragma once
// The numbering side of closing a trip: the overlap check written into the trip's closing notes, the count
// of the kit's blocks still lent and open, and the release of the numbers the kit did not use.

#include "app/interaction.h"
#include "db/db.h"

#include <cstdint>
#include <optional>
#include <string>

namespace numbering {

// The keys of the four blocks the kit's transfer database names.
struct FaixasKit {
    int nf1 = 0, nf2 = 0, ped1 = 0, ped2 = 0;
};

// The overlap check of a final remittance ("I" the initial one, any other text the final one): its lines
// go into the trip's closing notes, each committed at once unless `commit` is false (the closing commits
// them with its blocks). Returns how many overlaps were found.
int PcVerificaInconsistenciaNotas(db::Transaction& central, app::Interaction& ui, const std::string& tipo,
                                  int idAtualizaKit, bool commit = true);

// How many of the four blocks are still lent to the kit and open.
int Fc_QtdNumeracaoAberto(db::Transaction& central, int noKit, const FaixasKit& faixas);

// The block is still lent to the kit and open.
bool PcMontaSelectVerificaRegistro(db::Transaction& central, int idNumeraKit, int noKit);

// The first number of a block that the closing may give back: after the kit's next number `proximo` and
// after the highest number of the block already carried by an imported document of the trip (`importado`).
// `divergente` tells that the imported documents went further than the kit says.
struct ProximoLivre {
    std::int64_t numero = 0;
    bool divergente = false;
};
ProximoLivre proximoLivre(std::int64_t proximo, std::optional<std::int64_t> importado);

// Gives back the numbers the kit did not use, invoices first, then orders, reading the kit's next numbers
// from its transfer database; each change writes its line into the closing notes of trip `idAtualizaKit`.
// A number already carried by a document of the trip imported into the central database is never given
// back, whatever the kit says. Blocks no longer lent to the kit and open are left alone, so a release run
// again changes nothing. Nothing is committed: the closing commits the release with the rest of it.
void PcInsercaoFaixaNaousada(db::Transaction& central, db::Transaction& transfer, int noKit,
                             const FaixasKit& faixas, int idAtualizaKit);

} // namespace numbering
