#pragma once
// Small rules of the start-up: the locator window's choice and the executable's date label.

#include "db/db.h"

#include <string>

namespace app {

// The database settings file beside a chosen database file: double quotes removed and the
// three-character extension replaced by "ini" (C:\ERP\DADOS\ERP.FDB gives C:\ERP\DADOS\ERP.ini).
std::string iniForDatabaseFile(const std::string& chosen);

// The locator window's warning when that file does not exist.
std::string iniNotFoundMessage(const std::string& iniFile);

// "Atualização: " + the file's date and time without the seconds, e.g. "Atualização: 21/03/2018 14:05".
std::string executableDateLabel(const std::string& executable);
// The executable's date and time with the seconds, e.g. "21/03/2018 14:05:12".
std::string executableDate(const std::string& executable);

// Parameters loaded by the daily update command (zeros and "" when the table is empty).
struct ExchangeParameters {
    int it_natOperacaoNf = 0, it_natOperacaoPedido = 0, it_natOperacaoNfFora = 0, it_natOperacaoPedidoNfe = 0;
    int id_natOperacaoBonificacao = 0, it_TabelaPrecoPadrao = 0, it_usuarioCentral = 0, it_empresa = 0;
    std::string itST_TAG_VTOTTRIB;
};
ExchangeParameters loadExchangeParameters(db::Transaction& tx);

} // namespace app
