#pragma once
// The trip's closing notes: the one way to write them.

#include "db/db.h"

#include <string>

namespace data {

// Appends one line to the trip's closing notes (a carriage return before it unless the notes are blank,
// which are replaced) and commits the central transaction, retaining it. A trip key without a trip row
// changes nothing.
void PcAtualizaTxFechamento(db::Transaction& central, const std::string& texto, int idAtualizaKit);

} // namespace data
