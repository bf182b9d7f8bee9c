#pragma once
// The records of one received transfer database, in the order the daily update takes them: each new
// sales document with its items, movements and event log (a document already imported only has its
// missing movements repaired), then the occurrences, the mail and the expenses.

#include "intake/import_context.h"

namespace intake {

// The document loop. Returns how many documents were new. A new document's rows are committed together
// (commit retaining) while the import has not failed. Errors the steps leave unhandled reach the caller.
int importaDocumentos(ImportLinks l);

// Occurrences, mail and expenses; each commits its own work. Errors reach the caller.
void importaOcorrenciasComunicacaoDespesas(ImportLinks l);

} // namespace intake
