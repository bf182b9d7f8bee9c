#pragma once
// The final remittance: the last transfer database a kit sends when the seller closes the trip. The daily
// update looks for it after the daily files, imports it, and closes the trip: the numbering is checked,
// the numbers the kit did not use are given back, the trip is stamped with the kit's closing moment and
// vehicle readings and marked finished, and the remittance leaves the FTP server.

#include <string>

namespace intake {

class AtualizacaoDiaria;

// Looks for the kit's final remittance in its RemessaVendedor folder and, when there is one, imports it
// and closes the trip (setting the import context's itKitFinalizado). Nothing at all happens when neither
// a package nor a database is there.
void PcVerificaAtualizacaoFinal(AtualizacaoDiaria& diaria, const std::string& kit);

// The closing steps run by the import of a final remittance, once its records are imported and reconciled.
// Throws `Parada` when the kit's closing moment is refused: the trip stays open.
void fechamentoKit(AtualizacaoDiaria& diaria, const std::string& kit);

} // namespace intake
