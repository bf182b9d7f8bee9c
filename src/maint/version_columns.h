#pragma once
// The two version columns the updates keep in the ERP's parameter table: SCRIPT_RODADO (the last update
// script run on the database) and VERSAO_ERP (the version text).

#include "db/db.h"

namespace maint {

// Adds the columns when VERSAO_ERP is missing, with SCRIPT_RODADO set to the highest update log number
// and VERSAO_ERP to "Versao Inicial". True when they were added. A failing statement raises db::Error;
// the two columns are added together or not at all.
bool criaColunasVersao(db::Connection& connection);

} // namespace maint
