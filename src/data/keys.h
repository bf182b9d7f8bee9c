#pragma once
// Key allocation in the central database and the trip situation change.

#include "db/db.h"

#include <functional>
#include <string>

namespace data {

// Next key by maximum: max(column) of table plus one (1 for an empty table).
int Fc_ultimoCodigo(db::Transaction& tx, const std::string& table, const std::string& column);

// Next key by generator procedure: runs the procedure and returns its output "ID".
int FProcedureIDGEnerator(db::Transaction& tx, const std::string& procedure);

// Key of a new trip: the current maximum plus one (1 for an empty table).
int nextTripKey(db::Transaction& tx);

// Inserts a row whose key is taken by maximum (`firstKey`, usually Fc_ultimoCodigo). Another workstation or
// the ERP may insert that same key meanwhile: its row, committed or not, makes the insert fail with a
// duplicate key or a lock conflict, and the insert is tried again with the next key (the failed statement
// leaves nothing in the transaction). `insert` executes the insert with the key given; the key written
// is returned. Other errors, and a conflict that persists over `attempts` keys, reach the caller.
int insertWithNextKey(db::Transaction& tx, int firstKey, const std::function<void(int key)>& insert,
                      int attempts = 50);
// Runs `write` (a short write on a shared row, committed at once, such as the parameter row or the
// seller's vehicle) again while another workstation holds that row, for at most `limitMs`; the conflict
// that outlasts it reaches the caller.
void whileLocked(const std::function<void()>& write, int limitMs = 10000);

// The same with the first key by maximum of table.column.
int insertWithNextKey(db::Transaction& tx, const std::string& table, const std::string& column,
                      const std::function<void(int key)>& insert, int attempts = 50);

// Whether the engine reads the maximum of table.column at once: an active descending index starts with the
// column. Without one, every maximum reads the whole table.
bool maximoIndexado(db::Transaction& tx, const std::string& table, const std::string& column);

// Sets the situation of a trip and commits, keeping the transaction open (without `commit` the
// caller commits).
void pc_Situacao(db::Transaction& tx, int situacao, int idAtualizaKit, bool commit = true);

} // namespace data
