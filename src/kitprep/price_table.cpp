/*
 * Copies a price table's rows from the central database into the transfer database, skipping any
 * table the transfer database or this copier already has. copy queues the rows in a batch writer,
 * flush writes them, and the caller commits; PcInsertTabeladePrecoBancoVendedor wraps one copy
 * with its flush and commit.
 */
#include "kitprep/price_table.h"

namespace kitprep {

PriceTableCopier::PriceTableCopier(db::Transaction& central, db::Transaction& transfer)
    : existing_(
          transfer,
          "select first 1 tab.id_preco_tabela from tab_preco_tabela tab where tab.id_tabela_preco = :id"),
      source_(central, "select tab.* from tab_preco_tabela tab"
                       " inner join cad_produto prod on prod.id_produto = tab.id_produto"
                       " where id_tabela_preco = :id"
                       " and prod.st_venda='S'"
                       " and tab.st_ativo='S'"),
      insert_(transfer, "TAB_PRECO_TABELA",
              {"ID_PRECO_TABELA", "ID_TABELA_PRECO", "ID_PRODUTO", "VL_PRECO"}) {}

PriceTableCopier::~PriceTableCopier() = default;

int PriceTableCopier::copy(std::optional<int> idTabelaPreco) {
    if (!idTabelaPreco) return 0;
    const int id = *idTabelaPreco;
    // Checked before the query because queued rows are not in the transfer database until flush,
    // and asking there would copy the table twice.
    if (present_.count(id)) return 0;
    existing_.set("id", id);
    // Any one row counts as the whole table being present.
    existing_.open();
    const bool there = existing_.fetch();
    existing_.close();
    if (there) {
        present_.insert(id);
        return 0;
    }
    int rows = 0;
    source_.set("id", id);
    source_.open();
    while (source_.fetch()) {
        for (const char* c : {"ID_PRECO_TABELA", "ID_TABELA_PRECO", "ID_PRODUTO", "VL_PRECO"})
            insert_.set(c, source_.field(c));
        insert_.add();
        ++rows;
    }
    source_.close();
    // A table with no qualifying rows is not remembered, so a later call asks the database again.
    if (rows > 0) present_.insert(id);
    return rows;
}

void PriceTableCopier::flush() {
    insert_.flush();
}

void PcInsertTabeladePrecoBancoVendedor(db::Transaction& central, std::optional<int> idTabelaPreco,
                                        db::Transaction& transfer) {
    if (!idTabelaPreco) return;
    PriceTableCopier copier(central, transfer);
    const int rows = copier.copy(idTabelaPreco);
    copier.flush();
    // Flushes first; it commits only when rows were queued.
    if (rows > 0) transfer.commitRetaining();
}

} // namespace kitprep
