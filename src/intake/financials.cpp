// Interim: replaced by the financial import.
#include "intake/financials.h"

namespace intake {
struct FinancialImport::Impl {};
FinancialImport::FinancialImport(ImportLinks) {}
FinancialImport::~FinancialImport() = default;
void FinancialImport::Pc_InsertMovFinanceiro(const KitRow&) {}
void FinancialImport::pc_VerificaMovimentosFinanceiros(int, int) {}
void FinancialImport::Pc_InsertDepesas() {}
} // namespace intake
