#pragma once
// Customers registered on the road: the check run by the header import, the registration of the
// customer with its contacts and address, and the two follow-up tasks.

#include "intake/import_context.h"

#include <memory>
#include <set>
#include <string>

namespace intake {

class NewCustomers {
public:
    // Prepares its statements once per file (the kit's new-customer query once the table is known to
    // exist: older kits have none).
    explicit NewCustomers(ImportLinks links);
    ~NewCustomers();
    NewCustomers(const NewCustomers&) = delete;
    NewCustomers& operator=(const NewCustomers&) = delete;

    // True exactly when a new-customer row exists for the kit document and the customer was registered:
    // then ctx.idNovoCodigoCliente and ctx.idNovoCodigoEndereco are set, ctx.FClienteNovo is set and
    // ctx.idEmpresaPedido may change. A transfer database without the new-customer table has none.
    // Errors reach the caller (the header import handles them); nothing is committed here.
    bool FcVerificaClienteNovo(int idKitDocumento, int idEmpresa);
    // The kit documents that name a customer registered on the road (none when the transfer database
    // has no new-customer table); read once per file.
    const std::set<std::int64_t>& documentosComClienteNovo();
    // The city of the new customer's record (for the document's address columns).
    db::Value cidadeClienteNovo() const;
    // The two follow-up tasks of the document for the new customer.
    void FcInsereTarefa(int idNfComercio, int idCliente);

    // Whether the transfer database has a table of that name.
    bool FcvericaCamposCriados(const std::string& tabela);
    // The company to which a company person belongs (0 when none is recorded).
    int FcIdEmpresaPedido(int idEmpresa);
    // A new customer code from the central generator.
    std::string FcNovoCdPEssoa();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace intake
