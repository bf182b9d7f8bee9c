#pragma once
// The price-table copy into a transfer database.

#include "db/db.h"

#include <memory>
#include <optional>
#include <set>

namespace kitprep {

// Copies price tables with its statements prepared once; for copies that touch many tables (one per
// person). Does not commit: the caller commits when its step ends.
class PriceTableCopier {
public:
    PriceTableCopier(db::Transaction& central, db::Transaction& transfer);
    ~PriceTableCopier();

    // Copies the table's active rows of products on sale unless the transfer database already holds
    // rows of it. A null key does nothing. Returns the number of rows inserted.
    int copy(std::optional<int> idTabelaPreco);

private:
    db::Statement existing_, source_, insert_;
    std::set<int> present_; // tables known to be in the transfer database already
};

// `PcInsertTabeladePrecoBancoVendedor`: copies one price table as above and, when it inserted rows,
// commits the transfer transaction keeping it open.
void PcInsertTabeladePrecoBancoVendedor(db::Transaction& central, std::optional<int> idTabelaPreco,
                                        db::Transaction& transfer);

} // namespace kitprep
