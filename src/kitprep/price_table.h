#pragma once
// The price-table copy into a transfer database.

#include "db/batch_writer.h"
#include "db/db.h"

#include <memory>
#include <optional>
#include <set>

namespace kitprep {

// Copies price tables with its statements prepared once; for copies that touch many tables (one per
// person). The rows are queued and reach the database at `flush`; it does not commit: the caller
// flushes and commits when its step ends.
class PriceTableCopier {
public:
    PriceTableCopier(db::Transaction& central, db::Transaction& transfer);
    ~PriceTableCopier();

    // Copies the table's active rows of products on sale unless the transfer database already holds
    // rows of it. A null key does nothing. Returns the number of rows inserted.
    int copy(std::optional<int> idTabelaPreco);
    void flush();

private:
    db::Statement existing_, source_;
    db::BatchWriter insert_;
    // Tables in the transfer database already or queued by this copier: the rows queued are not asked
    // for in the transfer database, as they are not there before `flush`.
    std::set<int> present_;
};

// `PcInsertTabeladePrecoBancoVendedor`: copies one price table as above and, when it inserted rows,
// commits the transfer transaction keeping it open.
void PcInsertTabeladePrecoBancoVendedor(db::Transaction& central, std::optional<int> idTabelaPreco,
                                        db::Transaction& transfer);

} // namespace kitprep
