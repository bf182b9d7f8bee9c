#pragma once
// Key allocation in the central database and the trip situation change.

#include "db/db.h"

#include <string>

namespace data {

// Next key by maximum: max(column) of table plus one (1 for an empty table).
int Fc_ultimoCodigo(db::Transaction& tx, const std::string& table, const std::string& column);

// Next key by generator procedure: runs the procedure and returns its output "ID".
int FProcedureIDGEnerator(db::Transaction& tx, const std::string& procedure);

// Key of a new trip: the current maximum plus one (1 for an empty table).
int nextTripKey(db::Transaction& tx);

// Sets the situation of a trip and commits, keeping the transaction open (without `commit` the
// caller commits).
void pc_Situacao(db::Transaction& tx, int situacao, int idAtualizaKit, bool commit = true);

} // namespace data
