#pragma once
// A received file and the central database it goes into: the kit preparation fixture's databases with
// the base rows, the company's card settings, payment plans and reasons, and helpers that write the
// kit's documents, items and movements into the transfer database.

#include "fixture.h"

#include "intake/import_context.h"

#include <string>
#include <vector>

namespace intake_test {

using kitprep_test::Row;

inline constexpr int kTrip = 5;          // the trip of the file
inline constexpr int kContaEmpresa = 7;  // the company's own account
inline constexpr int kPlanoDebito = 40;  // 30 days, 2.5 % fee
inline constexpr int kPlanoCredito = 41; // 45 days, 1.99 % fee
inline constexpr int kMotivoReceber = 3; // a receivable (kind 2)
inline constexpr int kMotivoDespesa = 8; // an expense (kind 1)

// "dd/mm/yyyy".
db::Date date(const std::string& dmy);
db::Decimal dec(const std::string& text);
// `base` with the columns of `extra` replaced or added.
Row with(Row base, const Row& extra);

class IntakeTest : public kitprep_test::KitprepTest {
public:
    // The base rows, the card plans in the parameter row, the company's account, the reasons.
    void seedIntake();
    intake::ImportLinks links() { return {*central, *transfer, ui, ctx}; }

    // Kit rows; `extra` overrides the defaults (customer 1000 of company 100, boleto, total 150.00).
    void kitDoc(int id, int numero, const Row& extra = {});
    void kitItem(int id, int doc, const Row& extra = {});
    void kitMov(int id, const db::Value& doc, const Row& extra = {});
    void kitCustomer(int id, const db::Value& opcaoPreco, const db::Value& nota = nullptr);
    void commitKit() { transfer->commitRetaining(); }

    // The document loop as the daily update runs it.
    int importa();

    // A central row's columns, as text joined by "|" ("<null>" for null), read in the central transaction.
    std::string central1(const std::string& sql);
    std::vector<std::string> centralRows(const std::string& sql) { return kitprep_test::rows(*central, sql); }
    long long count(const std::string& sql) { return kitprep_test::scalar(*central, sql).asInt(); }

    intake::ImportContext ctx;
};

} // namespace intake_test
