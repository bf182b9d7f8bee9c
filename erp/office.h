#pragma once
// What the head office does in the ERP between trips, for the demo and the tests: invoicing the orders
// the kits brought in, and the stock documents of a trip (the load that leaves with the kit and what
// comes back).

#include "db/db.h"

#include <optional>
#include <string>
#include <vector>

namespace erp {

struct ApprovedDocument {
    std::string serie;
    int numero = 0;
    db::Date emissao;
};

// Invoices every pending sale (situation 1 "Aberto", 2 "Pendente" or 6 "Em processamento") issued up to
// `ate`, of one seller or of all: situation 5 "Faturado". Returns the documents invoiced, in date and
// number order. Nothing is committed here.
std::vector<ApprovedDocument> approveOrders(db::Transaction& tx, const db::Date& ate,
                                            std::optional<int> vendedor);

struct StockDocument {
    int idNfComercio = 0; // 0: nothing to write (no products, or nothing came back)
    int numero = 0;
    int itens = 0;
    db::Decimal quantidade{0, 4};
};

// Stock documents move goods at no commercial value (totals 0).
// The shipment of a trip: one document of the company's shipment nature (ST_REMESSA 'S') to the trip's
// seller, issued at the trip's start, holding `quantidade` units of every product of the trip's price
// tables. Refused when the trip has a shipment already or there is no shipment nature.
StockDocument shipTrip(db::Transaction& tx, int viagem, int quantidade);

// The return of a closed trip: one document of the return nature (ST_RETORNO 'S'), issued at the trip's
// end, holding for each product what was shipped less what the trip's documents that were not cancelled
// took (sales, orders, bonus), so that every product of the trip balances. Refused while the trip is
// open or when it has a return already.
StockDocument returnTrip(db::Transaction& tx, int viagem);

} // namespace erp
