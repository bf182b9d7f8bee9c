// Interim: replaced by the new-customer registration.
#include "intake/new_customers.h"

namespace intake {
struct NewCustomers::Impl {};
NewCustomers::NewCustomers(ImportLinks) {}
NewCustomers::~NewCustomers() = default;
bool NewCustomers::FcVerificaClienteNovo(int, int) { return false; }
db::Value NewCustomers::cidadeClienteNovo() const { return {}; }
void NewCustomers::FcInsereTarefa(int, int) {}
} // namespace intake
