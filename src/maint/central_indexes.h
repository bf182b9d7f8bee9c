#pragma once
// The indexes the program's own queries need on the ERP's central database and that the ERP does not
// create: descending indexes for the keys taken as the maximum plus one (the engine reads a maximum from a
// descending index only), the trip on occurrences and mail, the occurrence on its reasons, and the person
// with the settlement date for the open receivables. Without them those queries read whole tables, which
// grow with every trip. The program creates the missing ones, named with its own prefix, at start and
// with `corvana db-check --apply`; an index the database already has under another name (same table,
// direction and leading columns) counts as present.

#include "db/db.h"

#include <optional>
#include <string>
#include <vector>

namespace maint {

struct IndiceNecessario {
    std::string nome;
    std::string tabela;
    std::vector<std::string> colunas;
    bool descendente = false;
    // "create [descending] index NOME on TABELA (COLUNAS)"
    std::string comando() const;
};

// Every index the program needs, in the order they are created.
const std::vector<IndiceNecessario>& indicesNecessarios();

// The needed indexes the database lacks (a table the database does not have needs none).
std::vector<IndiceNecessario> indicesFaltando(db::Connection& conexao);

struct CriacaoIndice {
    IndiceNecessario indice;
    std::optional<std::string> erro; // the engine's reason when it could not be created (no rights, say)
};

// Creates each missing index, each committed on its own. An index that cannot be created is reported,
// never raised: the program works without it, only slower.
std::vector<CriacaoIndice> criaIndicesFaltando(db::Connection& conexao);

} // namespace maint
