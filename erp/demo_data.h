#pragma once
// Demo data of the central database: one company (and its twin for orders), two sellers with their
// users, two sales regions, customers, products, prices, accounts, free number blocks and a complete
// parameter row. The keys below are fixed so that tests, the kit simulator and the demo can refer to them.
//
// Region kCleanRegion passes every pre-flight check of the initial update; region kProblemRegion holds
// at least one customer, account or price table for each problem those checks report.

#include "db/db.h"

namespace erp {

// Fills a central database that holds the schema and nothing else. `scale` (1 or more) multiplies the
// scalable part (see DemoShape); the fixed part stays the same.
void fillDemo(db::Connection& conn, int scale = 1);

// What one unit of scale adds.
struct DemoShape {
    static constexpr int kCustomersPerUnit = 40;     // active customers of the clean region
    static constexpr int kInactivePerUnit = 2;       // inactive customers of the clean region
    static constexpr int kProductsPerUnit = 30;      // products for sale, each in price tables 1, 2 and 3
    static constexpr int kOpenItemsPerCustomer = 2;  // open receivables (one overdue, one not yet due)
    static constexpr int kMessagesPerSellerUnit = 3; // unread messages to each seller
    static constexpr int kBlocksPerModelUnit = 4;    // free number blocks per document model
    // Numbers per block: 500, more from scale 41 on, so that two blocks always hold the numbers the
    // region's invoice customers need (the initial update refuses fewer).
    static constexpr int numbersPerBlock(int scale) { return 500 * ((scale + 39) / 40); }
};

namespace demo {

// Login of the demo administrator (group 1, every right).
inline constexpr const char* kAdminLogin = "admin";
inline constexpr const char* kAdminPassword = "corvana";
inline constexpr int kAdminUser = 1;
inline constexpr int kAdminGroup = 1;
inline constexpr int kSellerGroup = 2;
inline constexpr int kBillingGroup = 3;

// Companies: the issuing company has a tax regime and issues invoices; its twin (same CNPJ, no regime)
// issues orders and receives the customers registered on the road.
inline constexpr int kCompany = 1;
inline constexpr int kCompanyOrders = 2;
inline constexpr int kOtherCompany = 3;
inline constexpr const char* kCompanyCnpj = "12345678000195";
inline constexpr const char* kCompanyName = "Distribuidora Águia D'Oeste Ltda";

// Sellers and their users (each seller has exactly one user).
inline constexpr int kSeller1 = 10;
inline constexpr int kSeller2 = 11;
inline constexpr int kSeller1User = 2;
inline constexpr int kSeller2User = 3;
inline constexpr const char* kSeller1Login = "joao";
inline constexpr const char* kSeller2Login = "ana";
inline constexpr const char* kSellerPassword = "vendas";

inline constexpr int kCleanRegion = 1;
inline constexpr int kProblemRegion = 2;

// Natures of operation: the five of the sellers, the kit's shipment and return, and one sellers may
// not use.
inline constexpr int kNatNf = 1;
inline constexpr int kNatNfFora = 2;
inline constexpr int kNatPedido = 3;
inline constexpr int kNatPedidoNfe = 4;
inline constexpr int kNatBonificacao = 5;
inline constexpr int kNatRemessa = 6;
inline constexpr int kNatRetorno = 7;
inline constexpr int kNatConsumidor = 8;

inline constexpr int kModelNf = 83;
inline constexpr int kModelPedido = 87;
inline constexpr const char* kSeriesNf = "1";
inline constexpr const char* kSeriesPedido = "PV";

// Price tables: 1 default, 2 new customers, 3 wholesale; 4 inactive, 5 empty, 6 with a zero price.
inline constexpr int kTablePadrao = 1;
inline constexpr int kTableClienteNovo = 2;
inline constexpr int kTableAtacado = 3;
inline constexpr int kTableInativa = 4;
inline constexpr int kTableVazia = 5;
inline constexpr int kTablePrecoZero = 6;

// Bank accounts: 1 complete (the company's), 2 missing boleto data, 3 with collection model 13.
inline constexpr int kAccountComplete = 1;
inline constexpr int kAccountIncomplete = 2;
inline constexpr int kAccountModel13 = 3;

inline constexpr int kPlanDebitCard = 4;
inline constexpr int kPlanCreditCard = 5;

// Keys of the clean region's customers start here, in the order they are generated.
inline constexpr int kFirstCleanCustomer = 1000;

} // namespace demo
} // namespace erp
