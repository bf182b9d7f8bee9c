#pragma once
// The numbering side of closing a trip: the overlap check written into the trip's closing notes, the count
// of the kit's blocks still lent and open, and the release of the numbers the kit did not use.

#include "app/interaction.h"
#include "db/db.h"

#include <string>

namespace numbering {

// The keys of the four blocks the kit's transfer database names.
struct FaixasKit {
    int nf1 = 0, nf2 = 0, ped1 = 0, ped2 = 0;
};

// The overlap check of a final remittance ("I" the initial one, any other text the final one): its lines
// go into the trip's closing notes. Returns how many overlaps were found.
int PcVerificaInconsistenciaNotas(db::Transaction& central, app::Interaction& ui, const std::string& tipo,
                                  int idAtualizaKit);

// How many of the four blocks are still lent to the kit and open.
int Fc_QtdNumeracaoAberto(db::Transaction& central, int noKit, const FaixasKit& faixas);

// The block is still lent to the kit and open.
bool PcMontaSelectVerificaRegistro(db::Transaction& central, int idNumeraKit, int noKit);

// Gives back the numbers the kit did not use, invoices first, then orders, reading the kit's next numbers
// from its transfer database; each change writes its line into the closing notes of `idAtualizaKitNotas`.
// Blocks no longer lent to the kit and open are left alone, so a release run again changes nothing.
void PcInsercaoFaixaNaousada(db::Transaction& central, db::Transaction& transfer, int noKit,
                             const FaixasKit& faixas, int idAtualizaKitNotas);

} // namespace numbering
