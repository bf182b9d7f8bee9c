#pragma once
// Persons with their contacts, addresses and price tables, the open financial items and the parameter
// row, written into a transfer database. Central reads go through the central transaction; nothing is
// written centrally. Database errors propagate to the caller.

#include "db/db.h"
#include "kitprep/parameters.h"
#include "kitprep/price_table.h"

#include <memory>
#include <optional>
#include <string>

namespace kitprep {

inline constexpr const char* kModoClientes = "S"; // the region's active customers
inline constexpr const char* kModoVendedor = "V"; // the seller, the current company, the new-customer company
inline constexpr const char* kModoTitular = "T";  // one person, an account holder

// Which persons `PcCopiaPessoas` copies. The mode is compared exactly: "V", then "T"; any other
// letter selects the region's customers, and only "S" applies the nature and company rules and marks
// the persons as customers.
struct SelecaoPessoas {
    std::string modo = kModoClientes;
    int idRegiao = 0;             // "S"
    std::string cnpjEmpresa;      // "S": CNPJ of the trip's company
    int idEmpresa = 0;            // "S": the trip's company; "V": the current company
    int idVendedor = 0;           // "V"
    int idEmpresaClienteNovo = 0; // "V": the company for new customers
    int idPessoa = 0;             // "T"
};

// Copies persons with statements prepared once; used by the person copy and by the bank account copy
// for the account holders. Does not commit: its caller commits when the step ends.
class PersonCopier {
public:
    PersonCopier(db::Transaction& central, db::Transaction& transfer, const Parametros& par);
    ~PersonCopier();

    // Copies the selected persons, each followed by its price table, contacts and addresses.
    void copy(const SelecaoPessoas& sel);
    // Copies a person in mode "T" unless the transfer database already has a person of that key.
    // Returns whether it copied.
    bool copyHolder(int idPessoa);
    void copyContacts(int idPessoa);
    void copyAddresses(int idPessoa);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// `PcCopiaPessoas`: copies the persons the selection names and commits the transfer transaction.
void PcCopiaPessoas(db::Transaction& central, db::Transaction& transfer, const Parametros& par,
                    const SelecaoPessoas& sel);
// `PcCopiaTitularConta`: copies an account holder in mode "T" unless already there, and commits.
void PcCopiaTitularConta(db::Transaction& central, int idPessoa, db::Transaction& transfer);
// `PcCopiaContatos`, `PcCopiaEnderecos`: a person's contact or address rows, committed.
void PcCopiaContatos(db::Transaction& central, int idPessoa, db::Transaction& transfer);
void PcCopiaEnderecos(db::Transaction& central, int idPessoa, db::Transaction& transfer);

// `PcCopiaFinanceiroPendente`: the unpaid receivables of the region's customers with credit situation
// 3, due before today plus QT_DIAS_ATRASO_BLOQ_CRED days; committed when there was any. Returns how
// many were copied.
int PcCopiaFinanceiroPendente(db::Transaction& central, int idRegiao, db::Transaction& transfer);

// `PcAtualizaParametroKit`: writes the central parameter row into row 1 of the transfer database
// (each central row in turn; the last wins) with the given company, due date of the boletos, trip,
// seller and the seller's user, and commits. `idEmpresaClienteNovo`, when given, is the company for new
// customers this run found for its kit (`PcDefineEmpresaClienteNovo`): the central row's column is
// shared, and another kit's run may have written its own meanwhile.
void PcAtualizaParametroKit(db::Transaction& central, db::Transaction& transfer, int idEmpresa,
                            const db::Date& dtVenctoBoleto, int idAtualizaKit, int idVendedor,
                            int idUsuarioVendedor, std::optional<int> idEmpresaClienteNovo = std::nullopt);

} // namespace kitprep
