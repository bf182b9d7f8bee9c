#pragma once
// The daily package: the central's answer to a kit at the end of a daily update, built from the empty
// template with the region's current customers and prices, the open receivables, the seller's unread mail,
// accounts, financial reasons, payment types and the trip's parameter row, packed and sent to the kit's
// AtualizacaoCentral folder.

#include "app/central.h"
#include "app/interaction.h"
#include "transport/ftp_client.h"

#include <functional>
#include <string>

namespace intake {

struct PacoteDiario {
    std::string kit;             // kit number without leading zeros
    std::string vencimento;      // due date of the bank slips as typed, dd/mm/yyyy
    int itIDAtualizakitRota = 0; // the route trip (mail written for the seller is tied to it)
    std::string pastaLog;        // folder of "LogErros.txt" (the executable's folder)
    // Reloads the daily window's list of open trips once the package has been sent (or refused by the
    // server's size); may be empty.
    std::function<void()> recarregarViagens;
};

inline constexpr const char* kMsgFalhaGravacao =
    "Erro ao gravar o banco de dados do Vendedor. Atualização Diária não gerada.";

enum class DesfechoPacoteDiario {
    Enviado,        // "Atualização feita com sucesso."
    ErrosPreFlight, // error log written and shown, nothing sent
    Parado,         // the transfer commit failed: kMsgFalhaGravacao with the engine's reason, nothing sent
    FalhaEnvio,     // sizes differ: "Erro na transferencia. Atualização Díaria não gerada."
};

// Builds, sends and cleans up the daily package of the kit on the template connection of `central`
// (which it re-points at the new database and closes). FTP and database errors not handled by the
// steps reach the caller; so does a kit without an open trip or a due date that is not a date.
DesfechoPacoteDiario PcGeraArquivoDiaria(app::Central& central, app::Interaction& ui,
                                         transport::FtpClient& ftp, const PacoteDiario& pacote);

// Stamps the seller's mail not yet transmitted with the current moment and commits the central
// transaction (a full commit). Returns the number of messages stamped.
long PcAtualizaDataTransmissao(db::Transaction& central, int idUsuarioVendedor);

} // namespace intake
