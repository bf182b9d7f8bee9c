#pragma once
// Customers registered on the road: the check run by the header import, the registration of the
// customer with its contacts and address, and the two follow-up tasks.

#include "intake/import_context.h"

#include <memory>

namespace intake {

class NewCustomers {
public:
    explicit NewCustomers(ImportLinks links);
    ~NewCustomers();
    NewCustomers(const NewCustomers&) = delete;
    NewCustomers& operator=(const NewCustomers&) = delete;

    // True exactly when a new-customer row exists for the kit document and the customer was registered:
    // then ctx.idNovoCodigoCliente and ctx.idNovoCodigoEndereco are set, ctx.FClienteNovo is set and
    // ctx.idEmpresaPedido may change. Errors reach the caller (the header import handles them).
    bool FcVerificaClienteNovo(int idKitDocumento, int idEmpresa);
    // The city of the new customer's record (for the document's address columns).
    db::Value cidadeClienteNovo() const;
    // The two follow-up tasks of the document for the new customer.
    void FcInsereTarefa(int idNfComercio, int idCliente);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace intake
