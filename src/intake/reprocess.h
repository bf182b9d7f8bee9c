#pragma once
// Reprocessing a received transfer database by hand (one left in a kit's "erros" folder, say): the import
// of the daily update in its reprocessing kind, with the trip taken from the file itself.

#include "app/central.h"
#include "app/interaction.h"

#include <string>

namespace intake {

enum class DesfechoReprocessamento {
    Sucesso,
    NaoEncontrado,
    Incompativel,
    SemConexao,
    Recusado,  // a file of no trip, of a trip that does not exist or of another kit; or the kit is busy
    Cancelado, // the user did not confirm the file's trip
    Erro,
};

struct ResultadoReprocessamento {
    DesfechoReprocessamento desfecho = DesfechoReprocessamento::Erro;
    std::string motivo; // the error behind "Erro no reprocessamento do Arquivo"
};

// "Reprocessar": checks the path, connects the template connection to the file, checks that the file's
// trip is a trip of the kit it came from, asks the user to confirm that trip, takes the kit's claim (the
// daily update's) and imports it; on success the file is filed with the trip key in front, in "lidos"
// when it came from "erros". Every outcome is told to the user.
ResultadoReprocessamento reprocessaArquivo(app::Central& central, app::Interaction& ui, const std::string& caminho);

} // namespace intake
