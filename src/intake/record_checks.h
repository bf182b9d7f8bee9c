#pragma once
// What a record of a received file must be before anything of it is written into the central database,
// and the closing-notes line of a record that was not taken in. A record of the kit is taken in whole or
// not at all: a text the central column cannot hold as it is, a text the kit's character set does not
// define, or a write the central database refuses leaves nothing of the record behind, and the record is
// named in the notes so that it can be looked at; the kit sends it again with its next file.

#include "intake/import_context.h"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace intake {

// The texts of kit rows against the central columns that take them.
class ConferenciaTextos {
public:
    explicit ConferenciaTextos(db::Transaction& central) : central_(central) {}
    // The first text of `row`, among the columns the central `tabela` also has (but those in `exceto`),
    // that holds a character the kit's character set does not define or is longer than its central
    // column.
    std::optional<FalhaGravacao> confere(const std::string& tabela, const KitRow& row,
                                         const std::set<std::string>& exceto = {});

private:
    // Characters of the table's text columns (0: a text blob, no limit), by upper-case column name.
    const std::map<std::string, int>& larguras(const std::string& tabela);
    db::Transaction& central_;
    std::map<std::string, std::map<std::string, int>> larguras_;
};

// The failure of a write as the notes name it: the table, the column when known and the engine's reason
// on one line.
FalhaGravacao falhaDe(const std::string& tabela, const std::exception& e);

// Closing-notes lines of records not taken in.
std::string linhaDocumentoRecusado(const KitRow& doc, const FalhaGravacao& f);
std::string linhaRegistroRecusado(const std::string& registro, const FalhaGravacao& f);

// A record of the file left out before anything of it was written: its line goes to ctx.recusas (once);
// a final remittance with such a record does not close the trip.
void recusaRegistro(ImportLinks l, const std::string& registro, const FalhaGravacao& f);

// Runs the writes of one record of the file (an occurrence, a message, a read mark, an expense) under a
// savepoint: when any of them fails nothing of the record stays, its line goes to ctx.recusas and the
// import goes on with the next record. `escreve` must not commit. True when the record was written.
bool gravaRegistro(ImportLinks l, const std::string& registro, const std::string& tabela,
                   const std::function<void()>& escreve);

} // namespace intake
