#pragma once
// The trip's closing notes: the one way to write them.

#include "db/db.h"

#include <string>

namespace data {

// Appends one line to the trip's closing notes (a carriage return before it unless the notes are blank,
// which are replaced) and commits the central transaction, retaining it. A trip key without a trip row
// changes nothing. Without `commit` the line stays in the open transaction, with whatever unit of work it
// belongs to (the closing of a trip commits its lines together with its blocks).
void PcAtualizaTxFechamento(db::Transaction& central, const std::string& texto, int idAtualizaKit,
                            bool commit = true);

} // namespace data
