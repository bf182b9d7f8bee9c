#pragma once
// The pre-flight checks run on the central database before a kit or a daily package is built. Each
// logs its findings through the pre-flight state; none stops by itself. Database errors propagate.

#include "db/db.h"
#include "kitprep/parameters.h"
#include "kitprep/preflight.h"

#include <string>

namespace kitprep {

// Active customers of the region without an active price table; then, for billing and then for
// collection, customers with several addresses flagged "S", with none at all, or with every address
// flagged "N".
void PcValidaTabelaPrecoEnderecos(db::Transaction& central, int idRegiao, const std::string& origem,
                                  Preflight& pf);
// Persons of the region, active or not, without a company.
void PcValidaEmpresaCliente(db::Transaction& central, int idRegiao, const std::string& origem, Preflight& pf);
// Customers whose payment type does not fit their nature of operation (five statements in order).
void PcValidaFormaPagamento(db::Transaction& central, int idRegiao, const std::string& origem,
                            const Parametros& par, Preflight& pf);
// Accounts of the region's boleto customers (bonus customers excepted) with missing boleto data.
void PcValidaContaBoleto(db::Transaction& central, int idRegiao, const std::string& origem,
                         const Parametros& par, Preflight& pf);
// Invoice customers whose company has no tax regime.
void PcValidaRegimeNf(db::Transaction& central, int idRegiao, const std::string& origem,
                      const Parametros& par, Preflight& pf);
// Order and bonus customers whose company has a tax regime.
void PcValidaRegimePedido(db::Transaction& central, int idRegiao, const std::string& origem,
                          const Parametros& par, Preflight& pf);
// Order and bonus customers of a company whose CNPJ is not the trip company's.
void PcValidaPedidoOutraEmpresa(db::Transaction& central, int idRegiao, const std::string& origem,
                                const Parametros& par, const std::string& cnpjEmpresa, Preflight& pf);
// Persons of the region paying by boleto without an account.
void PcValidaContaClienteBoleto(db::Transaction& central, int idRegiao, const std::string& origem,
                                Preflight& pf);
// Active customers whose nature is none of the five seller natures (an empty nature is not found).
void PcValidaNaturezaCliente(db::Transaction& central, int idRegiao, const std::string& origem,
                             const Parametros& par, Preflight& pf);
// Invoice natures without CFOP.
void PcValidaCfopNatureza(db::Transaction& central, const std::string& origem, Preflight& pf);
// Price tables of the region's persons (first region only) without products or with zero prices.
// Logs only for the origin "I"; returns the last problem found, empty when none.
std::string PcValidaTabelasPreco(db::Transaction& central, int idRegiao, const std::string& origem,
                                 Preflight& pf);
// The products for sale: type, origin, NCM and its IBPT rate (only when ST_TAG_VTOTTRIB is "S") and
// ICMS group. Initial update only: logs into the initial update window's log.
void validateProducts(db::Transaction& central, const Parametros& par, Preflight& pf);

} // namespace kitprep
