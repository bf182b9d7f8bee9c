#pragma once
// Real Firebird databases for the kit preparation tests: a central database from the ERP schema and a
// transfer database from the empty template, fresh for every test, plus a small set of base rows.

#include "db/db.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kitprep_test {

using Row = std::vector<std::pair<std::string, db::Value>>;

// A test name made of the letters and digits of a case's description.
std::string caseName(const std::string& description);

// Inserts one row through a parameterised statement.
void insertRow(db::Transaction& tx, const std::string& table, const Row& row);
void exec(db::Transaction& tx, const std::string& sql);
// The first field of the first row, null when there is none.
db::Value scalar(db::Transaction& tx, const std::string& sql);
// All rows of a query, each field as text ("<null>" for null), fields joined by "|".
std::vector<std::string> rows(db::Transaction& tx, const std::string& sql);

// Keys of the base rows.
namespace base {
inline constexpr int natNf = 1, natPedido = 2, natFora = 3, natPedidoNfe = 4, natBonificacao = 5,
                     natSemUso = 9;
inline constexpr int empresa = 100;       // the trip's company (has a tax regime)
inline constexpr int empresaPedido = 101; // same CNPJ, no tax regime: the company for new customers
inline constexpr int outraEmpresa = 102;  // another CNPJ
inline constexpr const char* cnpjEmpresa = "11111111000111";
inline constexpr const char* cnpjOutra = "22222222000122";
inline constexpr int regiao = 10, outraRegiao = 20;
inline constexpr int vendedor = 500, usuarioVendedor = 700, usuarioCentral = 900;
inline constexpr int cliente = 1000; // "Mercearia D'Ávila", passes every check
} // namespace base

// Members are public so that tables of cases can set up their rows from plain functions.
class KitprepTest : public ::testing::Test {
public:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // The base rows: parameters, natures, companies, seller and users, a region customer with its
    // addresses, price tables, a product with its tax data.
    void seedBase();
    // A customer like the base one (key, code, region 10, company 100, invoice nature, credit card,
    // price table 1, one address flagged "S" for everything); `extra` overrides or adds columns.
    void addCustomer(int id, const Row& extra = {}, bool withAddress = true);
    void addAddress(int id, int idPessoa, const std::string& fatura, const std::string& cobranca,
                    int cidade = 1);
    // Rows of the transfer database as another connection sees them: only what was committed.
    std::vector<std::string> committed(const std::string& sql);
    // The same for the central database.
    std::vector<std::string> centralCommitted(const std::string& sql);

    testsupport::TempDir dir;
    db::Connection centralDb, transferDb;
    std::unique_ptr<db::Transaction> central, transfer;
    testsupport::RecordingInteraction ui;

private:
    static std::unique_ptr<testsupport::TempDir> shared_;
};

} // namespace kitprep_test
