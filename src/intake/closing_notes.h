#pragma once
// The trip's closing notes and the count reconciliation written into them after each imported file.

#include "data/trip_notes.h"
#include "db/db.h"

#include <string>

namespace intake {

using data::PcAtualizaTxFechamento;

// Compares, for documents, financial movements, occurrence reasons and messages, the trip's rows in the
// transfer database with those in the central database and appends a line for each shortfall, naming the
// file's archive name. The import kind is accepted and not used.
void PcVerificaRegistro(db::Transaction& central, db::Transaction& transfer, int idAtualizaKit, char modo,
                        const std::string& arquivo);

} // namespace intake
