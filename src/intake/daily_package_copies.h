#pragma once
// The copies that only the daily package makes, from the central database into its transfer database,
// and the trip settings it writes there. They read through the central transaction and write through
// the transfer transaction without committing: the package commits once its rows are all written.
// Database errors propagate.

#include "db/db.h"

namespace intake {

// The seller's unread messages (`DT_RECEB` empty), each tied to its central message (`ID_CENTRAL`)
// and to the trip `idAtualizaKit`. Subject and text as texts, the message date as a date (an empty
// one becomes 30/12/1899), the reading date and the transmission moment only where the central
// message has them. Returns the number of messages copied.
int copyDailyMail(db::Transaction& central, db::Transaction& transfer, int idUsuarioVendedor,
                  int idAtualizaKit);

// Every bank account: instruction, day, holder, bank and collection model keys as whole numbers (empty
// becomes 0), the interest rate as a currency value, the other values as texts (empty becomes the empty
// text). Returns the number of accounts copied.
int copyDailyAccounts(db::Transaction& central, db::Transaction& transfer);

// The financial reasons marked for sellers. Returns the number copied.
int copyDailyFinancialReasons(db::Transaction& central, db::Transaction& transfer);

// Every payment type. Returns the number copied.
int copyDailyPaymentTypes(db::Transaction& central, db::Transaction& transfer);

// Writes the due date of the bank slips and the central working hours into the transfer parameter row.
void writeTripSettings(db::Transaction& central, db::Transaction& transfer, const db::Date& vencimento);

} // namespace intake
