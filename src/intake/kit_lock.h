#pragma once
// One daily update per kit at a time, across every workstation of the database server: each run holds
// an attachment of its own to the central database named after the kit, and only the oldest such
// attachment may work. The server drops the attachment of a program that dies, so no lock outlives it.

#include "db/db.h"

#include <memory>
#include <string>

namespace intake {

class TravaKit {
public:
    // Attaches and checks. Empty when another daily update of the kit holds the kit.
    static std::unique_ptr<TravaKit> adquire(const db::ConnectParams& central, const std::string& kit);

    explicit TravaKit(db::Connection c) : connection_(std::move(c)) {}

    // "Já existe uma Atualização Diária em andamento para o Kit n …"
    static std::string mensagemEmUso(const std::string& kit);

private:
    db::Connection connection_;
};

} // namespace intake
