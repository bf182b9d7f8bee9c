#pragma once
// Reprocessing a received transfer database by hand (one left in a kit's "erros" folder, say): the import
// of the daily update in its reprocessing kind, with the trip taken from the file itself.

#include "app/central.h"
#include "app/interaction.h"

#include <string>

namespace intake {

enum class DesfechoReprocessamento { Sucesso, NaoEncontrado, Incompativel, SemConexao, Erro };

struct ResultadoReprocessamento {
    DesfechoReprocessamento desfecho = DesfechoReprocessamento::Erro;
    std::string motivo; // the error behind "Erro no reprocessamento do Arquivo"
};

// "Reprocessar": checks the path, connects the template connection to the file and imports it; on success
// the file is renamed in its folder with the trip key in front. Every outcome is told to the user.
ResultadoReprocessamento reprocessaArquivo(app::Central& central, app::Interaction& ui, const std::string& caminho);

} // namespace intake
